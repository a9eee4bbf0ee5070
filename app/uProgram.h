#pragma once
// What the program and the demo program share once the command line asks for the window: the
// settings and log locations, the main window and the message loop.

#include <functional>

#include "app/uCommandLine.h"

namespace brevak {

class TMainForm;

// Opens the window on the devices of `makeBackend` and runs until it ends; `windowCreated` runs
// once the window exists. Qt gets argv[0] and the Qt options among `arguments`; `program` says
// whether the devices are the demo's emulated ones.
int RunWindow(char* argv[], TProgram program, const TArguments& arguments, const TBackendFactory& makeBackend,
              const std::function<void(TMainForm& window)>& windowCreated = {});

// Carries out the command of `arguments` (--apply, --load-profile, --store, --status,
// --with-profile): through the running copy when one owns the bus name, else without a window on
// the devices of `makeBackend`. Needs no display. Prints one line (or JSON) and returns the exit
// status.
int RunCommandLineCommand(char* argv[], TProgram program, const TArguments& arguments,
                          const TBackendFactory& makeBackend);

}  // namespace brevak
