#pragma once
// Where the program keeps its settings file, its log files and its profile library.
//
// A copy run from a folder it may write to (unpacked or built by the user) is portable: the
// settings file lies beside the executable and the logs go to the working folder, as always. An
// installed copy (its folder read-only to the user, or a system folder such as /usr/bin or /opt,
// which root may write to) uses the per-user folders instead: the settings under the XDG config
// folder, the logs under the XDG state folder, the profile library under the XDG data folder, each
// in a subfolder named after the executable.
// It never writes into the home folder itself. Run as root, the program is never portable and
// uses root's own folders, found from the account, not from variables `sudo` may have kept: it
// leaves no root-owned files where the user keeps theirs.

#include <QString>

namespace brevak {

struct TLocationInputs {
  QString executablePath;     // the program's full path
  bool executableFolderWritable = false;
  QString workingFolder;      // the current folder at start
  QString home;               // $HOME
  QString xdgConfigHome;      // $XDG_CONFIG_HOME, empty when unset
  QString xdgStateHome;       // $XDG_STATE_HOME, empty when unset
  QString xdgDataHome;        // $XDG_DATA_HOME, empty when unset
  bool runningAsRoot = false;
  QString accountHome;        // the home folder of the account the program runs as (password database)
};

struct TLocations {
  bool portable = false;
  QString settingsFile;  // full path of the settings file
  QString logFolder;     // where "application.log" and a relative debug log name go
  QString profileLibrary;  // the folder of the profile library: "profiles" beside a portable copy
  QString trashFolder;   // the user's trash (XDG data folder's "Trash"), empty where there is none
  QString warning;       // a line for the log about the choice, empty when there is nothing to say
};

// Whether `folder` is one of the system's own: /usr, /opt, /bin, /sbin, /lib, /etc, /var or
// below one of them.
bool IsSystemFolder(const QString& folder);

// The rule itself, without looking at the disk or the environment.
TLocations ResolveLocations(const TLocationInputs& inputs);

// The inputs of this process: its executable, whether that folder can be written, its
// environment. Needs the application object (for the executable's path).
TLocationInputs CurrentLocationInputs();

// Whether a file could be created in `folder` (an existing folder the user may write to).
bool FolderIsWritable(const QString& folder);

}  // namespace brevak
