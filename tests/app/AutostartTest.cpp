// The autostart entry's place and the quoting of the program's path in its Exec line.

#include <gtest/gtest.h>

#include "app/uAutostart.h"

namespace brevak {
namespace {

// The entry goes under XDG_CONFIG_HOME/autostart when that is set and absolute, and under the
// home's .config/autostart otherwise. Its file name is the third argument plus .desktop.
TEST(Autostart, EntryPathFollowsXdgConfigHome) {
  EXPECT_EQ(AutostartEntryPath("/cfg", "/home/u", "brevak-config"), "/cfg/autostart/brevak-config.desktop");
  EXPECT_EQ(AutostartEntryPath("", "/home/u", "brevak-config"), "/home/u/.config/autostart/brevak-config.desktop");
  // A relative XDG_CONFIG_HOME is no valid one.
  EXPECT_EQ(AutostartEntryPath("cfg", "/home/u", "brevak-config"), "/home/u/.config/autostart/brevak-config.desktop");
}

// Each C++ literal doubles its backslashes. The expected Exec text shows a double backslash before
// a quote, dollar or backquote, and four for one backslash. A path is quoted only when it holds
// such characters, a space or an apostrophe. % is doubled even unquoted, and a newline or tab has
// no Exec form.
TEST(Autostart, ExecArgumentIsQuotedAndEscapedAsDesktopEntriesRequire) {
  struct TCase {
    const char* argument;
    std::optional<QString> exec;
  };
  const TCase cases[] = {
      {"/usr/bin/brevak-config", QStringLiteral("/usr/bin/brevak-config")},
      {"/home/a b/brevak-config", QStringLiteral("\"/home/a b/brevak-config\"")},
      {"/opt/it's/x", QStringLiteral("\"/opt/it's/x\"")},
      {"/opt/say\"hi\"/x", QStringLiteral("\"/opt/say\\\\\"hi\\\\\"/x\"")},
      {"/opt/$HOME/x", QStringLiteral("\"/opt/\\\\$HOME/x\"")},
      {"/opt/back\\slash", QStringLiteral("\"/opt/back\\\\\\\\slash\"")},
      {"/opt/a`b`", QStringLiteral("\"/opt/a\\\\`b\\\\`\"")},
      {"/opt/100%/x", QStringLiteral("/opt/100%%/x")},
      {"/opt/new\nline", std::nullopt},
      {"/opt/tab\there", std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(ExecArgument(QString::fromUtf8(c.argument)), c.exec) << c.argument;
}

// A path with no Exec form gives no entry text at all. A spaced path appears quoted in Exec,
// followed by the option.
TEST(Autostart, APathNoExecLineCanHoldGivesNoEntry) {
  EXPECT_FALSE(AutostartEntryText({"Brevak Configuration", "/opt/new\nline", "--tray", "brevak-config"}));
  const std::optional<QByteArray> text = AutostartEntryText({"Brevak Configuration", "/a b/c", "--tray", "brevak-config"});
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->contains("\nExec=\"/a b/c\" --tray\n")) << text->toStdString();
}

}  // namespace
}  // namespace brevak
