// Brevak Configuration: the configuration utility for the wheel base and the shifter.

#include "app/uProgram.h"
#include "app/uVersion.h"
#include "device/HidapiBackend.h"
#include "wheelbase/uPacket.h"

int main(int argc, char* argv[]) {
  const brevak::TBackendFactory makeBackend = [] {
    // The command interfaces' output report size stands in where a report descriptor can't be read.
    return std::make_unique<brevak::THidapiBackend>(brevak::VendorId, brevak::CatalogueOutputReports());
  };
  // The command line is answered before any application object exists: no display is needed.
  const auto answer =
      brevak::AnswerCommandLine(argc, argv, brevak::TProgram::Config, brevak::GetFileVersion(), makeBackend);
  if (const int* exitCode = std::get_if<int>(&answer)) return *exitCode;
  const brevak::TArguments& arguments = std::get<brevak::TArguments>(answer);
  if (arguments.command != brevak::TCommandKind::None)
    return brevak::RunCommandLineCommand(argv, brevak::TProgram::Config, arguments, makeBackend);
  return brevak::RunWindow(argv, brevak::TProgram::Config, arguments, makeBackend);
}
