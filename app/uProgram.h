#pragma once
// What the program and the demo program share from `main` on: the command line, the settings and
// log locations, the main window and the message loop.

#include <functional>

#include "app/uCommandLine.h"

namespace brevak {

// Answers a command-line request without a window, or opens the window on the devices of
// `makeBackend` and runs until it ends; `windowCreated` runs once the window exists. `own` are
// the program's own options, for --help.
int RunProgram(int argc, char* argv[], const TBackendFactory& makeBackend,
               const std::function<void()>& windowCreated = {}, const TOwnOptions& own = {});

}  // namespace brevak
