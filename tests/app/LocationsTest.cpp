// Where the settings and the logs go: beside a program in a writable folder, else in the XDG
// per-user folders.

#include <gtest/gtest.h>

#include "app/uLocations.h"

namespace brevak {
namespace {

struct TLocationCase {
  const char* name;
  bool writable;
  const char* xdgConfig;
  const char* xdgState;
  const char* home;
  bool portable;
  const char* settingsFile;
  const char* logFolder;
};

class LocationRule : public testing::TestWithParam<TLocationCase> {};

TEST_P(LocationRule, PicksTheFolders) {
  const TLocationCase& c = GetParam();
  TLocationInputs inputs;
  inputs.executablePath = QStringLiteral("/opt/brevak/bin/brevak-config");
  inputs.executableFolderWritable = c.writable;
  inputs.workingFolder = QStringLiteral("/home/ann/games");
  inputs.home = QString::fromUtf8(c.home);
  inputs.xdgConfigHome = QString::fromUtf8(c.xdgConfig);
  inputs.xdgStateHome = QString::fromUtf8(c.xdgState);
  const TLocations locations = ResolveLocations(inputs);
  EXPECT_EQ(locations.portable, c.portable);
  EXPECT_EQ(locations.settingsFile.toStdString(), c.settingsFile);
  EXPECT_EQ(locations.logFolder.toStdString(), c.logFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocationRule,
    testing::Values(
        TLocationCase{"WritableFolderIsPortable", true, "/x/config", "/x/state", "/home/ann", true,
                      "/opt/brevak/bin/brevak-config.ini", "/home/ann/games"},
        TLocationCase{"ReadOnlyFolderUsesXdgDefaults", false, "", "", "/home/ann", false,
                      "/home/ann/.config/brevak-config/brevak-config.ini", "/home/ann/.local/state/brevak-config"},
        TLocationCase{"XdgVariablesAreHonoured", false, "/x/config/", "/x/state", "/home/ann", false,
                      "/x/config/brevak-config/brevak-config.ini", "/x/state/brevak-config"},
        // A relative XDG path is invalid and ignored.
        TLocationCase{"RelativeXdgVariablesAreIgnored", false, "config", "state", "/home/ann", false,
                      "/home/ann/.config/brevak-config/brevak-config.ini", "/home/ann/.local/state/brevak-config"},
        // Nowhere per-user to go: the program stays portable rather than writing to "/.config".
        TLocationCase{"NoHomeFallsBackToPortable", false, "", "", "", true, "/opt/brevak/bin/brevak-config.ini",
                      "/home/ann/games"}),
    [](const testing::TestParamInfo<TLocationCase>& info) { return std::string(info.param.name); });

TEST(LocationRule, TheDemoKeepsItsOwnFiles) {
  TLocationInputs inputs;
  inputs.executablePath = QStringLiteral("/usr/bin/brevak-config-demo");
  inputs.home = QStringLiteral("/home/ann");
  const TLocations locations = ResolveLocations(inputs);
  EXPECT_EQ(locations.settingsFile, QStringLiteral("/home/ann/.config/brevak-config-demo/brevak-config-demo.ini"));
  EXPECT_EQ(locations.logFolder, QStringLiteral("/home/ann/.local/state/brevak-config-demo"));
}

}  // namespace
}  // namespace brevak
