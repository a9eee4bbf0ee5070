// The command line: --list [--json] with the emulated devices, the options that need no device
// and the arguments that are refused.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

#include "app/uCommandLine.h"
#include "emulator/Emulator.h"

namespace brevak {
namespace {

// What one call of RunCommandLine leaves. RunWith sets exactly one of exitCode and window from the
// variant. backendsMade counts calls of the backend factory.
struct TRun {
  std::optional<int> exitCode;  // nothing when the window is to open
  std::optional<TArguments> window;
  QString out, err;
  int backendsMade = 0;
};

// Runs the command line against an emulated wheel base and shifter, which are attached only if
// RunCommandLine calls the factory. refuseReadWrite makes the wheel base refuse writing, and
// program picks whose options are parsed.
TRun RunWith(const QStringList& arguments, bool refuseReadWrite = false, TProgram program = TProgram::Config) {
  TRun run;
  QTextStream out(&run.out), err(&run.err);
  auto wheel = std::make_shared<EmulatedWheelBase>();
  auto shifter = std::make_shared<EmulatedShifter>();
  // Set before any backend can be made, so every backend the factory makes sees the refusing wheel
  // base.
  wheel->SetRefuseReadWrite(refuseReadWrite);
  const std::variant<int, TArguments> answer = RunCommandLine(
      arguments, program, QStringLiteral("1.2.3.4"),
      [&] {
        // Counted on each call, so a case answered without a device can show that no backend was
        // ever made.
        ++run.backendsMade;
        auto backend = std::make_unique<EmulatedHidBackend>();
        backend->Attach(wheel);
        backend->Attach(shifter);
        return backend;
      },
      out, err);
  // QTextStream buffers its writes; without these flushes run.out and run.err could miss the end
  // of the output.
  out.flush();
  err.flush();
  // An int is the process's exit status; TArguments means the window is to open with them.
  if (const int* exitCode = std::get_if<int>(&answer)) run.exitCode = *exitCode;
  else run.window = std::get<TArguments>(answer);
  return run;
}

// The wheel base's two interfaces and the shifter's one must give three device objects, in this
// order.
TEST(CommandLine, ListJsonDescribesEveryInterface) {
  const TRun run = RunWith({QStringLiteral("--list"), QStringLiteral("--json")});
  ASSERT_EQ(run.exitCode, 0);
  // Unparseable output yields an empty object and so an empty array, which the size check below
  // catches.
  const QJsonArray devices = QJsonDocument::fromJson(run.out.toUtf8()).object()[QStringLiteral("devices")].toArray();
  ASSERT_EQ(devices.size(), 3);
  struct TExpected {
    const char* kind;
    int interface;
    const char* access;
    QJsonValue firmware;
  };
  // firmware is a string on an interface that takes writes, and JSON null on the read-only one, as
  // QJsonValue() is Null.
  const TExpected expected[] = {
      {"wheel base", 0, "read-write", QStringLiteral("1.0.12.0")},
      {"wheel base", 1, "read-only", QJsonValue()},  // the reporting interface takes no writes
      {"shifter", 0, "read-write", QStringLiteral("2.1.0.3")},
  };
  for (int i = 0; i < 3; ++i) {
    const QJsonObject d = devices[i].toObject();
    EXPECT_EQ(d[QStringLiteral("kind")].toString().toStdString(), expected[i].kind) << i;
    EXPECT_EQ(d[QStringLiteral("interface")].toInt(), expected[i].interface) << i;
    EXPECT_EQ(d[QStringLiteral("access")].toString().toStdString(), expected[i].access) << i;
    EXPECT_EQ(d[QStringLiteral("firmware")], expected[i].firmware) << i;
    EXPECT_EQ(d[QStringLiteral("vendorId")].toString(), QStringLiteral("6699")) << i;
    EXPECT_TRUE(d[QStringLiteral("hidraw")].isNull()) << i;  // emulated paths are no hidraw nodes
  }
}

// A wheel base refusing read-write opening is listed read-only with no firmware, and the text
// listing adds a hint naming the Help menu entry.
TEST(CommandLine, AWheelBaseThatRefusesWritingIsListedWithoutFirmware) {
  const TRun run = RunWith({QStringLiteral("--list")}, true);
  ASSERT_EQ(run.exitCode, 0);
  // The text before the first newline: the wheel base's interface 0 comes first in the listing.
  const QString first = run.out.section(QLatin1Char('\n'), 0, 0);
  // Fields are separated by two spaces. \d+ accepts any number in the emulated path, and the $
  // anchor allows nothing after the quoted name, so no firmware field.
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^wheel base 6699:6000 interface 0  emulated/\d+/if0  read-only  "Brevak Wheel Base"$)"))
                  .match(first)
                  .hasMatch())
      << first.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("Help > Device access...")));
}

// Interface 1 takes no writes anyway, so unlike the refusing wheel base it must not bring the
// access hint.
TEST(CommandLine, AReportingInterfaceOpenOnlyForReadingNeedsNoHint) {
  const TRun run = RunWith({QStringLiteral("--list")});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.contains(QStringLiteral("interface 1  emulated/")));
  EXPECT_FALSE(run.out.contains(QStringLiteral("Help > Device access..."))) << run.out.toStdString();
}

// Each program's --help lists its own options (the demo's only in the demo's), the range and default
// of a number, and Qt's options, in lines that fit a terminal of 80 columns.
TEST(CommandLine, HelpListsEachProgramsOptions) {
  // One help text per program. The demo's alone names --stream-rate, --replay and --simulate-game.
  const QString config = RunWith({QStringLiteral("--help")}).out;
  const QString demo = RunWith({QStringLiteral("--help")}, false, TProgram::Demo).out;
  EXPECT_FALSE(config.contains(QStringLiteral("--stream-rate"))) << config.toStdString();
  EXPECT_FALSE(config.contains(QStringLiteral("--replay"))) << config.toStdString();
  EXPECT_TRUE(demo.contains(QStringLiteral("\n  --stream-rate N           the emulated"))) << demo.toStdString();
  // simplified() turns the line breaks and runs of spaces into single spaces, so the range and
  // default match however the description was wrapped.
  EXPECT_TRUE(demo.simplified().contains(QStringLiteral("(N: 0 to 2000, 500 unless given)"))) << demo.toStdString();
  EXPECT_TRUE(demo.contains(QStringLiteral("\n  --replay TRACE            play"))) << demo.toStdString();
  EXPECT_TRUE(demo.contains(QStringLiteral("\n  --simulate-game NAME      a program named NAME"))) << demo.toStdString();
  EXPECT_FALSE(config.contains(QStringLiteral("--simulate-game"))) << config.toStdString();
  for (const QString& help : {config, demo}) {
    EXPECT_TRUE(help.contains(QStringLiteral("\n  -h, --help"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("-platform NAME[:OPTIONS],"))) << help.toStdString();
    // At most 79 characters, so each line with its newline fits 80 columns.
    for (const QString& line : help.split(QLatin1Char('\n'))) EXPECT_LE(line.size(), 79) << line.toStdString();
  }
}

// Every argument list is answered, refused or handed to the window without a display and
// without touching a device; a refusal is one line on standard error and status 2.
TEST(CommandLine, OptionsThatNeedNoDevice) {
  // outStart is a prefix standard output must start with, and an empty one means no output at all.
  // errLine is all of standard error without its newline, and an empty one means none.
  struct TCase {
    TProgram program;
    QStringList arguments;
    std::optional<int> exitCode;  // nothing: the window opens
    const char* outStart;
    const char* errLine;
  };
  const TProgram config = TProgram::Config, demo = TProgram::Demo;
  // Qt's options reach the window in either spelling, with a separate value. --platform=offscreen
  // is refused, though. --help wins over clashing commands but not over an unknown option, and a
  // value with a leading space is refused.
  const TCase cases[] = {
      {config, {}, std::nullopt, "", ""},
      {config, {"-platform", "offscreen"}, std::nullopt, "", ""},  // Qt's own
      {config, {"--platform", "offscreen", "-style=Fusion", "-reverse", "-session", "1a2b"}, std::nullopt, "", ""},
      {config, {"--version"}, 0, "Brevak Configuration 1.2.3.4\n", ""},
      {config, {"--help"}, 0, "Usage: brevak-config [OPTION]...\n", ""},
      {config, {"-h"}, 0, "Usage: brevak-config [OPTION]...\n", ""},
      {demo, {"--help"}, 0, "Usage: brevak-config-demo [OPTION]...\n", ""},
      {config, {"--json"}, 2, "", "brevak-config: --json goes with --list or --status"},
      {config, {"--version", "--json"}, 2, "", "brevak-config: --json goes with --list or --status"},
      // The commands: one at a time, each with what it needs.
      {config, {"--apply"}, 2, "", "brevak-config: --apply needs a value (NAME|FILE)"},
      {config, {"--load-profile", "6"}, 2, "", "brevak-config: --load-profile takes a whole number from 1 to 5, not '6'"},
      {config, {"--load-profile", "0"}, 2, "", "brevak-config: --load-profile takes a whole number from 1 to 5, not '0'"},
      {config, {"--store", "Rally"}, 2, "", "brevak-config: --store needs --slot N"},
      {config, {"--slot", "2"}, 2, "", "brevak-config: --slot goes with --store"},
      {config, {"--load-profile", "1", "--slot", "2"}, 2, "", "brevak-config: --slot goes with --store"},
      {config, {"--apply", "a", "--status"}, 2, "", "brevak-config: --apply and --status don't go together"},
      {config, {"--list", "--status"}, 2, "", "brevak-config: --list and --status don't go together"},
      {config, {"--status", "--tray"}, 2, "", "brevak-config: --status doesn't go with --tray"},
      {config, {"--status", "--version"}, 2, "", "brevak-config: --status doesn't go with --version"},
      {config, {"--apply", "a", "--json"}, 2, "", "brevak-config: --json goes with --list or --status"},
      {config, {"--with-profile", "Rally"}, 2, "",
       "brevak-config: --with-profile needs a command: --with-profile NAME -- COMMAND [ARGS]..."},
      {config, {"--with-profile", "Rally", "--"}, 2, "",
       "brevak-config: --with-profile needs a command: --with-profile NAME -- COMMAND [ARGS]..."},
      {config, {"--", "true"}, 2, "", "brevak-config: a command after -- goes with --with-profile"},
      {config, {"--help", "--apply", "a", "--status"}, 0, "Usage: brevak-config [OPTION]...\n", ""},
      {config, {"--bogus"}, 2, "", "brevak-config: unknown option '--bogus' (--help lists the options)"},
      {config, {"--list", "--bogus"}, 2, "", "brevak-config: unknown option '--bogus' (--help lists the options)"},
      {config, {"--help", "-x"}, 2, "", "brevak-config: unknown option '-x' (--help lists the options)"},
      {config, {"bogus"}, 2, "", "brevak-config: unexpected argument 'bogus' (--help lists the options)"},
      {config, {"--list=yes"}, 2, "", "brevak-config: --list takes no value"},
      {config, {"-platform"}, 2, "", "brevak-config: -platform needs a value (NAME[:OPTIONS])"},
      {config, {"--platform=offscreen"}, 2, "", "brevak-config: unknown option '--platform=offscreen' (--help lists the options)"},
      // The demo's options are the demo's alone.
      {config, {"--stream-rate", "5"}, 2, "", "brevak-config: unknown option '--stream-rate' (--help lists the options)"},
      {demo, {"--stream-rate", "5"}, std::nullopt, "", ""},
      {demo, {"--stream-rate", "abc"}, 2, "", "brevak-config-demo: --stream-rate takes a whole number from 0 to 2000, not 'abc'"},
      {demo, {"--stream-rate=2001"}, 2, "", "brevak-config-demo: --stream-rate takes a whole number from 0 to 2000, not '2001'"},
      {demo, {"--stream-rate", "-1"}, 2, "", "brevak-config-demo: --stream-rate takes a whole number from 0 to 2000, not '-1'"},
      {demo, {"--stream-rate", " 5"}, 2, "", "brevak-config-demo: --stream-rate takes a whole number from 0 to 2000, not ' 5'"},
      {demo, {"--stream-rate"}, 2, "", "brevak-config-demo: --stream-rate needs a value (N)"},
      {demo, {"--replay"}, 2, "", "brevak-config-demo: --replay needs a value (TRACE)"},
      {demo, {"--replay="}, 2, "", "brevak-config-demo: --replay needs a value (TRACE)"},
  };
  for (const TCase& c : cases) {
    const TRun run = RunWith(c.arguments, false, c.program);
    // Names the program and arguments, so a failed expectation shows its case.
    const std::string label = ProgramName(c.program).toStdString() + " " + c.arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(run.exitCode, c.exitCode) << label;
    // The window is to open exactly when the case expects no exit status.
    EXPECT_EQ(run.window.has_value(), !c.exitCode.has_value()) << label;
    const QString outStart = QString::fromUtf8(c.outStart), errLine = QString::fromUtf8(c.errLine);
    // Only the start is compared, since help and version texts go on; an empty outStart instead
    // requires empty output.
    EXPECT_EQ(run.out.left(outStart.size()), outStart) << label;
    if (outStart.isEmpty()) {
      EXPECT_TRUE(run.out.isEmpty()) << label;
    }
    // A refusal is exactly one line, message and newline. An accepted list writes nothing to
    // standard error.
    EXPECT_EQ(run.err, errLine.isEmpty() ? QString() : errLine + QLatin1Char('\n')) << label;
    EXPECT_EQ(run.backendsMade, 0) << label;  // no device is touched
  }
}

// What the window gets: the demo's values, and where Qt's options and their values stand so that
// Qt gets exactly those.
TEST(CommandLine, TheWindowGetsTheValuesAndQtsOptions) {
  // qtArgumentIndexes are the positions handed to Qt, an option and its separate value each taking
  // one. In the fourth case -platform offscreen gives 0 and 1, and --stream-rate 7 at 2 and 3 is
  // left out.
  struct TCase {
    QStringList arguments;
    int streamRate;
    std::optional<QString> replay;
    std::vector<int> qtArgumentIndexes;
  };
  // streamRate is 500 when not given, and the last --stream-rate given counts.
  const TCase cases[] = {
      {{}, 500, std::nullopt, {}},
      {{"--stream-rate", "0", "--replay=a b.txt"}, 0, QStringLiteral("a b.txt"), {}},
      {{"--stream-rate=7", "--stream-rate", "2000"}, 2000, std::nullopt, {}},  // the last one counts
      {{"-platform", "offscreen", "--stream-rate", "7", "--style=Fusion", "-reverse", "--qwindowtitle", "t"},
       7, std::nullopt, {0, 1, 4, 5, 6, 7}},
      // A value that looks like an option is the option's value, not Qt's option.
      {{"--replay", "-reverse"}, 500, QStringLiteral("-reverse"), {}},
  };
  for (const TCase& c : cases) {
    const TRun run = RunWith(c.arguments, false, TProgram::Demo);
    const std::string label = c.arguments.join(QLatin1Char(' ')).toStdString();
    // ASSERT stops a refused case before window is dereferenced, and shows standard error.
    ASSERT_TRUE(run.window) << label << ": " << run.err.toStdString();
    EXPECT_EQ(run.window->streamRate, c.streamRate) << label;
    EXPECT_EQ(run.window->replay, c.replay) << label;
    EXPECT_EQ(run.window->qtArgumentIndexes, c.qtArgumentIndexes) << label;
  }
}

// A command and what it carries: everything after "--" is the command of --with-profile, options
// and Qt's options included.
TEST(CommandLine, CommandsAndWhatTheyCarry) {
  // profile holds the --apply or --store value or the --with-profile name. slot holds the
  // --load-profile or --slot number, 0 when there is none. commandLine holds what follows the
  // first --.
  struct TCase {
    QStringList arguments;
    TCommandKind command;
    QString profile;
    int slot;
    QStringList commandLine;
    bool json;
  };
  // After the first -- nothing is parsed: --list, -platform and a second -- go to the command as
  // they stand.
  const TCase cases[] = {
      {{"--apply", "Rally"}, TCommandKind::Apply, "Rally", 0, {}, false},
      {{"--apply=./rally.json"}, TCommandKind::Apply, "./rally.json", 0, {}, false},
      {{"--load-profile=2"}, TCommandKind::LoadProfile, "", 2, {}, false},
      {{"--slot", "5", "--store", "Rally 540"}, TCommandKind::Store, "Rally 540", 5, {}, false},
      {{"--status", "--json"}, TCommandKind::Status, "", 0, {}, true},
      {{"--with-profile", "Rally", "--", "game", "--list", "-platform", "--"}, TCommandKind::WithProfile, "Rally", 0,
       {"game", "--list", "-platform", "--"}, false},
  };
  for (const TCase& c : cases) {
    const TRun run = RunWith(c.arguments);
    const std::string label = c.arguments.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(run.window) << label << ": " << run.err.toStdString();
    EXPECT_EQ(run.window->command, c.command) << label;
    EXPECT_EQ(run.window->profile, c.profile) << label;
    EXPECT_EQ(run.window->slot, c.slot) << label;
    EXPECT_EQ(run.window->commandLine, c.commandLine) << label;
    EXPECT_EQ(run.window->json, c.json) << label;
    // None of the command's words count as Qt's options, and no backend is made: the command is
    // handed to the window without a device being touched.
    EXPECT_TRUE(run.window->qtArgumentIndexes.empty()) << label;
    EXPECT_EQ(run.backendsMade, 0) << label;
  }
}

// With --json the output is one JSON document, whatever else is asked; --version goes into it.
TEST(CommandLine, VersionWithJsonGoesIntoTheJson) {
  // --version before or after the others must give one parseable document holding both the version
  // and the three devices.
  for (const QStringList& arguments : {QStringList{"--list", "--json", "--version"}, QStringList{"--version", "--json", "--list"}}) {
    const TRun run = RunWith(arguments);
    const std::string label = arguments.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(run.exitCode, 0) << label;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << label << ": " << run.out.toStdString();
    EXPECT_EQ(document.object()[QStringLiteral("version")].toString(), QStringLiteral("1.2.3.4")) << label;
    EXPECT_EQ(document.object()[QStringLiteral("devices")].toArray().size(), 3) << label;
  }
  // Without --version the JSON holds no version key.
  const TRun plain = RunWith({QStringLiteral("--list"), QStringLiteral("--json")});
  EXPECT_FALSE(QJsonDocument::fromJson(plain.out.toUtf8()).object().contains(QStringLiteral("version")));
  // As text, the version line comes first and the wheel base's line follows it directly.
  const TRun text = RunWith({QStringLiteral("--list"), QStringLiteral("--version")});
  EXPECT_TRUE(text.out.startsWith(QStringLiteral("Brevak Configuration 1.2.3.4\nwheel base 6699:6000"))) << text.out.toStdString();
}

}  // namespace
}  // namespace brevak
