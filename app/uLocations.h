#pragma once
// Where the program keeps its settings file and its log files.
//
// A copy run from a folder it may write to (unpacked or built by the user) is portable: the
// settings file lies beside the executable and the logs go to the working folder, as always. An
// installed copy (its folder read-only to the user) uses the per-user folders instead: the
// settings under the XDG config folder, the logs under the XDG state folder, each in a
// subfolder named after the executable. It never writes into the home folder itself.

#include <QString>

namespace brevak {

struct TLocationInputs {
  QString executablePath;     // the program's full path
  bool executableFolderWritable = false;
  QString workingFolder;      // the current folder at start
  QString home;               // $HOME
  QString xdgConfigHome;      // $XDG_CONFIG_HOME, empty when unset
  QString xdgStateHome;       // $XDG_STATE_HOME, empty when unset
};

struct TLocations {
  bool portable = false;
  QString settingsFile;  // full path of the settings file
  QString logFolder;     // where "application.log" and a relative debug log name go
};

// The rule itself, without looking at the disk or the environment.
TLocations ResolveLocations(const TLocationInputs& inputs);

// The inputs of this process: its executable, whether that folder can be written, its
// environment. Needs the application object (for the executable's path).
TLocationInputs CurrentLocationInputs();

// Whether a file could be created in `folder` (an existing folder the user may write to).
bool FolderIsWritable(const QString& folder);

}  // namespace brevak
