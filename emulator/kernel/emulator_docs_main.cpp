// Writes brevak-device-emulator's man page and bash completion from its option table, at build time:
//   brevak-device-emulator-docs VERSION FOLDER
// gives FOLDER/man1/brevak-device-emulator.1 and FOLDER/bash-completion/brevak-device-emulator.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "emulator/kernel/EmulatorOptions.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.flush();
  if (!out) std::fprintf(stderr, "brevak-device-emulator-docs: could not write %s\n", path.c_str());
  return bool(out);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: brevak-device-emulator-docs VERSION FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder(argv[2]);
  const std::string name(brevak::emulator::ProgramName);
  return WriteFile(folder / "man1" / (name + ".1"), brevak::emulator::ManPage(argv[1])) &&
                 WriteFile(folder / "bash-completion" / name, brevak::emulator::BashCompletion())
             ? 0
             : 1;
}
