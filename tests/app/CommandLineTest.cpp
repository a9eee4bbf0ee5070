// The command line: --list [--json] with the emulated devices, and the options that need no device.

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

struct TRun {
  std::optional<int> exitCode;
  QString out, err;
  int backendsMade = 0;
};

TRun RunWith(const QStringList& arguments, bool refuseReadWrite = false) {
  TRun run;
  QTextStream out(&run.out), err(&run.err);
  auto wheel = std::make_shared<EmulatedWheelBase>();
  auto shifter = std::make_shared<EmulatedShifter>();
  wheel->SetRefuseReadWrite(refuseReadWrite);
  run.exitCode = RunCommandLine(
      arguments, QStringLiteral("brevak-config"), QStringLiteral("1.2.3.4"),
      [&] {
        ++run.backendsMade;
        auto backend = std::make_unique<EmulatedHidBackend>();
        backend->Attach(wheel);
        backend->Attach(shifter);
        return backend;
      },
      out, err);
  out.flush();
  err.flush();
  return run;
}

TEST(CommandLine, ListJsonDescribesEveryInterface) {
  const TRun run = RunWith({QStringLiteral("--list"), QStringLiteral("--json")});
  ASSERT_EQ(run.exitCode, 0);
  const QJsonArray devices = QJsonDocument::fromJson(run.out.toUtf8()).object()[QStringLiteral("devices")].toArray();
  ASSERT_EQ(devices.size(), 3);
  struct TExpected {
    const char* kind;
    int interface;
    const char* access;
    QJsonValue firmware;
  };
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

TEST(CommandLine, AWheelBaseThatRefusesWritingIsListedWithoutFirmware) {
  const TRun run = RunWith({QStringLiteral("--list")}, true);
  ASSERT_EQ(run.exitCode, 0);
  const QString first = run.out.section(QLatin1Char('\n'), 0, 0);
  EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^wheel base 6699:6000 interface 0  emulated/\d+/if0  read-only  "Brevak Wheel Base"$)"))
                  .match(first)
                  .hasMatch())
      << first.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("Help > Device access...")));
}

TEST(CommandLine, AReportingInterfaceOpenOnlyForReadingNeedsNoHint) {
  const TRun run = RunWith({QStringLiteral("--list")});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.contains(QStringLiteral("interface 1  emulated/")));
  EXPECT_FALSE(run.out.contains(QStringLiteral("Help > Device access..."))) << run.out.toStdString();
}

TEST(CommandLine, OptionsThatNeedNoDevice) {
  struct TCase {
    QStringList arguments;
    std::optional<int> exitCode;
    const char* outStart;
    const char* errStart;
  };
  const TCase cases[] = {
      {{}, std::nullopt, "", ""},
      {{QStringLiteral("-platform"), QStringLiteral("offscreen")}, std::nullopt, "", ""},  // Qt's own
      {{QStringLiteral("--version")}, 0, "Brevak Configuration 1.2.3.4\n", ""},
      {{QStringLiteral("--help")}, 0, "Usage: brevak-config [--list [--json]]", ""},
      {{QStringLiteral("--json")}, 2, "", "brevak-config: --json goes with --list"},
  };
  for (const TCase& c : cases) {
    const TRun run = RunWith(c.arguments);
    const std::string label = c.arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(run.exitCode, c.exitCode) << label;
    const QString outStart = QString::fromUtf8(c.outStart), errStart = QString::fromUtf8(c.errStart);
    EXPECT_EQ(run.out.left(outStart.size()), outStart) << label;
    EXPECT_EQ(run.err.left(errStart.size()), errStart) << label;
    if (outStart.isEmpty()) {
      EXPECT_TRUE(run.out.isEmpty()) << label;
    }
    EXPECT_EQ(run.backendsMade, 0) << label;  // no device is touched
  }
}

// A program's own options (the demo's) go into the usage line and the option list.
TEST(CommandLine, HelpListsTheProgramsOwnOptions) {
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  const auto exitCode = RunCommandLine({QStringLiteral("--help")}, QStringLiteral("brevak-config-demo"),
                                       QStringLiteral("1.2.3.4"), [] { return std::make_unique<EmulatedHidBackend>(); },
                                       outStream, errStream, {QStringLiteral(" [--replay TRACE]"),
                                                              QStringLiteral("  --replay TRACE   play a trace\n")});
  outStream.flush();
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: brevak-config-demo [--list [--json]] [--replay TRACE] [--version] [--help]\n")))
      << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("with --list: the same as JSON\n  --replay TRACE   play a trace\n  --version")))
      << out.toStdString();
}

}  // namespace
}  // namespace brevak
