// Where the settings and the logs go: beside a program in a writable folder that is not one of the
// system's, else in the XDG per-user folders; root always in its own.

#include <gtest/gtest.h>

#include "app/uLocations.h"

namespace brevak {
namespace {

// One row of the location rule: what the program sees (its path, whether its folder is writable,
// root or not, the XDG variables and HOME) and the folders it should choose.
struct TLocationCase {
  const char* name;
  const char* executable;
  bool writable;
  bool root;
  const char* xdgConfig;
  const char* xdgState;
  const char* home;
  // The expected mode: true when settings sit beside the executable and logs go to the working
  // folder.
  bool portable;
  const char* settingsFile;
  const char* logFolder;
};

// Lets gtest print a failing row by its name rather than as raw bytes.
void PrintTo(const TLocationCase& c, std::ostream* out) { *out << c.name; }

class LocationRule : public testing::TestWithParam<TLocationCase> {};

TEST_P(LocationRule, PicksTheFolders) {
  const TLocationCase& c = GetParam();
  TLocationInputs inputs;
  inputs.executablePath = QString::fromUtf8(c.executable);
  inputs.executableFolderWritable = c.writable;
  // The same working folder for every case; portable cases expect it as their log folder.
  inputs.workingFolder = QStringLiteral("/home/ann/games");
  inputs.home = QString::fromUtf8(c.home);
  inputs.xdgConfigHome = QString::fromUtf8(c.xdgConfig);
  inputs.xdgStateHome = QString::fromUtf8(c.xdgState);
  inputs.runningAsRoot = c.root;
  // For root, the account's own home is /root while HOME may still be the user's, as under sudo
  // -E. The root cases expect /root paths whatever HOME and XDG say.
  inputs.accountHome = c.root ? QStringLiteral("/root") : QString::fromUtf8(c.home);
  const TLocations locations = ResolveLocations(inputs);
  EXPECT_EQ(locations.portable, c.portable);
  EXPECT_EQ(locations.settingsFile.toStdString(), c.settingsFile);
  EXPECT_EQ(locations.logFolder.toStdString(), c.logFolder);
  // A warning is expected exactly when running as root, and for no other case.
  EXPECT_EQ(locations.warning.isEmpty(), !c.root) << locations.warning.toStdString();
}

// Under /opt, which counts as a system folder, so a writable folder here still means an installed
// copy.
constexpr const char* Installed = "/opt/brevak/bin/brevak-config";
// Under a home folder, so a writable folder here means a portable copy.
constexpr const char* Unpacked = "/home/ann/apps/brevak/brevak-config";
// The XDG default when the variable is empty or relative: HOME plus .config, then a folder named
// after the executable, holding an ini of the same name.
constexpr const char* UserConfig = "/home/ann/.config/brevak-config/brevak-config.ini";
// The default state folder, HOME plus .local/state plus the executable's name, used for logs.
constexpr const char* UserState = "/home/ann/.local/state/brevak-config";

// In XdgVariablesAreHonoured the trailing slash on "/x/config/" adds no double slash to the path.
// In NoHomeFallsBackToPortable the settings file is named after the executable and sits in its
// folder, "/opt/brevak/bin".
INSTANTIATE_TEST_SUITE_P(
    Cases, LocationRule,
    testing::Values(
        TLocationCase{"WritableFolderIsPortable", Unpacked, true, false, "/x/config", "/x/state", "/home/ann", true,
                      "/home/ann/apps/brevak/brevak-config.ini", "/home/ann/games"},
        TLocationCase{"ReadOnlyFolderUsesXdgDefaults", Installed, false, false, "", "", "/home/ann", false, UserConfig,
                      UserState},
        TLocationCase{"XdgVariablesAreHonoured", Installed, false, false, "/x/config/", "/x/state", "/home/ann", false,
                      "/x/config/brevak-config/brevak-config.ini", "/x/state/brevak-config"},
        // A relative XDG path is invalid and ignored.
        TLocationCase{"RelativeXdgVariablesAreIgnored", Installed, false, false, "config", "state", "/home/ann", false,
                      UserConfig, UserState},
        // Nowhere per-user to go: the program stays portable rather than writing to "/.config".
        TLocationCase{"NoHomeFallsBackToPortable", Installed, false, false, "", "", "", true,
                      "/opt/brevak/bin/brevak-config.ini", "/home/ann/games"},
        // A system folder the program may write to is still an installation, not a portable copy.
        TLocationCase{"WritableUsrBinIsInstalled", "/usr/bin/brevak-config", true, false, "", "", "/home/ann", false,
                      UserConfig, UserState},
        TLocationCase{"WritableOptIsInstalled", Installed, true, false, "", "", "/home/ann", false, UserConfig, UserState},
        TLocationCase{"WritableUsrLocalIsInstalled", "/usr/local/bin/brevak-config", true, false, "", "", "/home/ann", false,
                      UserConfig, UserState},
        // Under sudo (-E keeps the user's HOME and XDG variables): root's own folders, and a warning.
        TLocationCase{"RootInUsrBinUsesRootsFolders", "/usr/bin/brevak-config", true, true, "/home/ann/.cfg",
                      "/home/ann/.st", "/home/ann", false, "/root/.config/brevak-config/brevak-config.ini",
                      "/root/.local/state/brevak-config"},
        TLocationCase{"RootIsNeverPortable", Unpacked, true, true, "", "", "/root", false,
                      "/root/.config/brevak-config/brevak-config.ini", "/root/.local/state/brevak-config"}),
    [](const testing::TestParamInfo<TLocationCase>& info) { return std::string(info.param.name); });

// Only the executable path and home are set. The folder and file names come from the executable's
// name, so the demo's files never mix with the main program's.
TEST(LocationRule, TheDemoKeepsItsOwnFiles) {
  TLocationInputs inputs;
  inputs.executablePath = QStringLiteral("/usr/bin/brevak-config-demo");
  inputs.home = QStringLiteral("/home/ann");
  const TLocations locations = ResolveLocations(inputs);
  EXPECT_EQ(locations.settingsFile, QStringLiteral("/home/ann/.config/brevak-config-demo/brevak-config-demo.ini"));
  EXPECT_EQ(locations.logFolder, QStringLiteral("/home/ann/.local/state/brevak-config-demo"));
}

// The profile library follows the settings: beside a portable copy, else in the XDG data folder; the
// trash is the user's whichever copy runs.
TEST(LocationRule, ProfileLibraryAndTrash) {
  // Each row gives the executable, whether its folder is writable, root or not, XDG_DATA_HOME, and
  // the expected library and trash folders.
  struct TCase {
    const char* executable;
    bool writable;
    bool root;
    const char* xdgData;
    const char* library;
    const char* trash;
  };
  // The XDG data folder gets the same handling as config: "/x/data/" drops its trailing slash and
  // the relative "data" falls back to HOME/.local/share. The trash sits in that data folder, and
  // for root it is in /root.
  for (const TCase& c : {
           TCase{"/home/ann/apps/brevak/brevak-config", true, false, "", "/home/ann/apps/brevak/profiles",
                 "/home/ann/.local/share/Trash"},
           TCase{"/usr/bin/brevak-config", false, false, "", "/home/ann/.local/share/brevak-config/profiles",
                 "/home/ann/.local/share/Trash"},
           TCase{"/usr/bin/brevak-config", false, false, "/x/data/", "/x/data/brevak-config/profiles", "/x/data/Trash"},
           TCase{"/usr/bin/brevak-config", false, false, "data", "/home/ann/.local/share/brevak-config/profiles",
                 "/home/ann/.local/share/Trash"},
           TCase{"/usr/bin/brevak-config-demo", false, false, "", "/home/ann/.local/share/brevak-config-demo/profiles",
                 "/home/ann/.local/share/Trash"},
           TCase{"/usr/bin/brevak-config", true, true, "/home/ann/.data", "/root/.local/share/brevak-config/profiles",
                 "/root/.local/share/Trash"},
       }) {
    TLocationInputs inputs;
    inputs.executablePath = QString::fromUtf8(c.executable);
    inputs.executableFolderWritable = c.writable;
    inputs.home = QStringLiteral("/home/ann");
    inputs.xdgDataHome = QString::fromUtf8(c.xdgData);
    inputs.runningAsRoot = c.root;
    inputs.accountHome = c.root ? QStringLiteral("/root") : inputs.home;
    const TLocations locations = ResolveLocations(inputs);
    EXPECT_EQ(locations.profileLibrary.toStdString(), c.library) << c.executable << " " << c.xdgData;
    EXPECT_EQ(locations.trashFolder.toStdString(), c.trash) << c.executable << " " << c.xdgData;
  }
  // With no home at all, the library stays beside the executable, as portable settings do, and
  // there is no trash folder.
  TLocationInputs homeless;
  homeless.executablePath = QStringLiteral("/opt/brevak/bin/brevak-config");
  const TLocations locations = ResolveLocations(homeless);
  EXPECT_EQ(locations.profileLibrary, QStringLiteral("/opt/brevak/bin/profiles"));
  EXPECT_EQ(locations.trashFolder, QString());
}

// Matching works on whole path components after the path is normalised. "/home/../usr/bin" counts
// as a system folder, while "/usrlocal", "/optional" and "/usr/../home/..." do not. A trailing
// slash is accepted, and "/" alone is not a system folder.
TEST(SystemFolder, TheSystemsFoldersAndBelowOnly) {
  for (const char* folder : {"/usr", "/usr/bin", "/usr/local/bin/", "/opt/brevak/bin", "/bin", "/sbin", "/lib/brevak",
                             "/etc/brevak", "/var/lib/brevak", "/home/../usr/bin"})
    EXPECT_TRUE(IsSystemFolder(QString::fromUtf8(folder))) << folder;
  for (const char* folder : {"/", "/usrlocal/bin", "/optional/brevak", "/library", "/home/ann/usr/bin", "/usr/../home/ann"})
    EXPECT_FALSE(IsSystemFolder(QString::fromUtf8(folder))) << folder;
}

}  // namespace
}  // namespace brevak
