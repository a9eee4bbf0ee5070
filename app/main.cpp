// Brevak Configuration: the configuration utility for the wheel base and the shifter.

#include "app/uProgram.h"
#include "device/HidapiBackend.h"

int main(int argc, char* argv[]) {
  return brevak::RunProgram(argc, argv, [] { return std::make_unique<brevak::THidapiBackend>(); });
}
