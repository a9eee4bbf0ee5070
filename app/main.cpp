// Brevak Configuration: the configuration utility for the wheel base and the shifter.

#include "app/uProgram.h"
#include "device/HidapiBackend.h"
#include "wheelbase/uPacket.h"

int main(int argc, char* argv[]) {
  return brevak::RunProgram(argc, argv, [] {
    // The command interfaces' output report size stands in where a report descriptor can't be read.
    return std::make_unique<brevak::THidapiBackend>(brevak::VendorId, brevak::CatalogueOutputReports());
  });
}
