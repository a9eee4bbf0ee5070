// The diagnostics report's text: it says at the top what it holds, then holds exactly that, section
// by section, with only the log's latest lines.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/uDiagnostics.h"
#include "protocol/uCatalogue.h"

namespace brevak {
namespace {

// Fills every field, so each section of the report has something to show. It holds two interfaces,
// one in use with read and write access and one not in use, without access and with a length note.
// It also holds one hidraw node, settings and profile text with a note, and 700 log lines plus
// 1234 skipped ones, which is more than the 500 lines a report carries.
TDiagnostics Sample() {
  TDiagnostics d;
  // A fixed UTC time, so the heading line's timestamp is known exactly and ends in Z.
  d.written = QDateTime(QDate(2026, 12, 13), QTime(7, 0, 0), Qt::UTC);
  d.programVersion = "1.0.0.0";
  d.qtVersion = "6.4.2 (built with 6.4.2)";
  d.hidLibrary = "hidapi 0.13.1 (built with 0.13.1)";
  d.operatingSystem = "Debian GNU/Linux 12 (bookworm); linux 6.1.0; x86_64";
  d.protocolTraceFile = "/home/user/.local/state/brevak-config/trace-20261213-070000-000.txt";
  THidDeviceInfo command;
  command.path = "/dev/hidraw3";
  command.vendorId = VendorId;
  command.productId = WheelBaseProductId;
  command.interfaceNumber = 0;
  command.productName = "Wheel Base";
  command.outputReportByteLength = 64;
  command.readWriteAccess = true;
  // The shifter starts as a copy of the command interface, so its vendor id, interface number 0
  // and 64-byte output report carry over into its Devices line.
  THidDeviceInfo shifter = command;
  shifter.path = "/dev/hidraw5";
  shifter.productId = ShifterProductId;
  shifter.productName = "Shifter";
  shifter.readWriteAccess = false;
  // This note appears in parentheses after the shifter's byte count in the Devices section.
  shifter.outputReportByteLengthNote = "report descriptor unreadable";
  // Each interface is paired with whether it is in use; false gives the "not in use" ending.
  d.interfaces = {{command, true}, {shifter, false}};
  d.wheelBaseFirmware = "1.2.3.4";
  d.shifterFirmware = "0.0.0.0";
  THidrawNode node;
  node.node = "/dev/hidraw3";
  node.productId = WheelBaseProductId;
  node.owner = "root";
  node.group = "input";
  // An octal mode, which the report prints as the four digits "0660".
  node.mode = 0660;
  node.readWrite = true;
  // hidrawNodes can be reset to empty. With it reset and no interfaces, the second test's Devices
  // section has neither the node list nor the udev rule line.
  d.hidrawNodes = std::vector<THidrawNode>{node};
  d.settingsPath = "/opt/brevak/brevak-config.ini";
  d.settings = "[Themes]\nActive=1\n";
  d.profile = "{\n    \"formatVersion\": 1\n}\n";
  d.profileNotes = {"Q Factor: 'abc' is not a valid number"};
  for (int i = 0; i < 700; ++i) d.log << QStringLiteral("[07:00:00] line %1").arg(i);
  // This count becomes the "left out" line that opens the Log section, ahead of the kept lines.
  d.logSkipped = 1234;
  return d;
}

// The text of the section under `title`, up to the next section.
QString SectionText(const QString& report, const QString& title) {
  // The leading newline means only a heading at the start of a line matches, not the same words
  // inside a line.
  const QString heading = "\n== " + title + " ==\n";
  const qsizetype start = report.indexOf(heading);
  // A missing section returns a marker naming it, so a failing EXPECT_EQ shows which heading was
  // absent.
  if (start < 0) return "(no section " + title + ")";
  // The search starts past this heading, so it finds the next heading. If none follows, as for
  // Log, end is -1 and mid takes the rest of the report.
  const qsizetype end = report.indexOf("\n== ", start + heading.size());
  // The length is the distance from the end of this heading to the newline that opens the next
  // heading.
  return report.mid(start + heading.size(), end < 0 ? -1 : end - start - heading.size());
}

TEST(DiagnosticsReportTest, SaysWhatItHoldsThenHoldsItInThatOrder) {
  const QString report = DiagnosticsReport(Sample());

  EXPECT_TRUE(report.startsWith("Brevak Configuration diagnostics report, written 2026-12-13T07:00:00Z\n"));
  // The preamble is everything before the first heading. One phrase contains a newline, so the
  // test also fixes where that sentence wraps.
  const QString preamble = report.left(report.indexOf("\n== "));
  for (const char* part : {"versions of the program, Qt and the HID library", "operating system",
                           "interfaces, access and firmware versions", "whether\nthe protocol trace is on", "settings", "current profile",
                           "last 500 lines of the program's log", "Nothing else is collected"})
    EXPECT_TRUE(preamble.contains(part)) << part;

  QStringList titles;
  // MultilineOption lets ^ and $ match at every line. Comparing the whole list checks the order of
  // the sections and that there are no others.
  const QRegularExpression heading(QStringLiteral("^== (.*) ==$"), QRegularExpression::MultilineOption);
  for (auto match = heading.globalMatch(report); match.hasNext();) titles << match.next().captured(1);
  EXPECT_EQ(titles,
            QStringList({"Versions", "Operating system", "Devices", "Settings file", "Current profile", "Log"}));

  EXPECT_EQ(SectionText(report, "Versions"),
            "Program: Brevak Configuration 1.0.0.0\nQt: 6.4.2 (built with 6.4.2)\n"
            "HID library: hidapi 0.13.1 (built with 0.13.1)\n");
  EXPECT_EQ(SectionText(report, "Operating system"), "Debian GNU/Linux 12 (bookworm); linux 6.1.0; x86_64\n");
  EXPECT_EQ(SectionText(report, "Devices"),
            "Wheel base firmware, as the status bar shows it: 1.2.3.4\n"
            "Shifter firmware, as the Shifter tab shows it: 0.0.0.0\n"
            "wheel base 6699:6000, interface 0, \"Wheel Base\", /dev/hidraw3\n"
            "  output report 64 bytes, read and write, in use\n"
            "shifter 6699:7000, interface 0, \"Shifter\", /dev/hidraw5\n"
            "  output report 64 bytes (report descriptor unreadable), no read and write access, not in use\n"
            "Hidraw nodes:\n"
            "  /dev/hidraw3 wheel base root:input 0660 read and write\n"
            "Udev rule: not installed\n"
            "Protocol trace: on, writing /home/user/.local/state/brevak-config/trace-20261213-070000-000.txt\n");
  EXPECT_EQ(SectionText(report, "Settings file"), "Path: /opt/brevak/brevak-config.ini\n[Themes]\nActive=1\n");
  EXPECT_EQ(SectionText(report, "Current profile"),
            "{\n    \"formatVersion\": 1\n}\nNot in the profile: Q Factor: 'abc' is not a valid number\n");

  // SkipEmptyParts drops the empty piece after the final newline, so only real lines are counted.
  QStringList log = SectionText(report, "Log").split('\n', Qt::SkipEmptyParts);
  // The skipped-line note comes first; takeFirst removes it so the 500 kept lines can be counted
  // alone.
  EXPECT_EQ(log.takeFirst(), "(left out: 1234 hex lines of the reports the wheel base streamed in this time)");
  ASSERT_EQ(log.size(), 500);
  EXPECT_EQ(log.first(), "[07:00:00] line 200");
  EXPECT_EQ(log.last(), "[07:00:00] line 699");
}

// Each missing piece has its own wording: no interfaces gives "No wheel base or shifter found.",
// an empty trace path gives "off", and settingsError replaces the settings text under the Path
// line. With logSkipped at zero, the Log section has no "left out" line.
TEST(DiagnosticsReportTest, SaysWhatItCouldNotFind) {
  TDiagnostics d = Sample();
  d.interfaces.clear();
  d.hidrawNodes.reset();  // not on Linux
  d.settingsError = "Could not read \"/opt/brevak/brevak-config.ini\": No such file or directory";
  d.log = {"[07:00:00] only line"};
  d.logSkipped = 0;
  d.protocolTraceFile.clear();
  const QString report = DiagnosticsReport(d);

  EXPECT_EQ(SectionText(report, "Devices"),
            "Wheel base firmware, as the status bar shows it: 1.2.3.4\n"
            "Shifter firmware, as the Shifter tab shows it: 0.0.0.0\nNo wheel base or shifter found.\n"
            "Protocol trace: off\n");
  EXPECT_EQ(SectionText(report, "Settings file"),
            "Path: /opt/brevak/brevak-config.ini\n"
            "Could not read \"/opt/brevak/brevak-config.ini\": No such file or directory\n");
  EXPECT_EQ(SectionText(report, "Log"), "[07:00:00] only line\n");
}

// The log a report carries: a script of lines, each "s" a streamed report's hex line and anything
// else a line kept; then the lines kept and the streamed ones among and after them.
struct TLogCase {
  const char* name;
  std::vector<std::pair<int, QString>> script;  // that many times the line
  // The number of lines Lines() should return; first and last are compared only when this is above
  // zero.
  int kept;
  QString first, last;
  // The streamed lines SkippedLines() should report.
  int64_t skipped;
};

class DiagnosticsLogTest : public ::testing::TestWithParam<TLogCase> {};

// n counts every added line, streamed or kept, so a kept line reads as its script text followed by
// its position in the whole run. Streamed lines all share one hex text and are passed with the
// flag set.
TEST_P(DiagnosticsLogTest, KeepsTheLatestLinesAndCountsTheStreamedOnesAmongThem) {
  const TLogCase& c = GetParam();
  TDiagnosticsLog log;
  int n = 0;
  for (const auto& [times, line] : c.script)
    for (int i = 0; i < times; ++i, ++n) log.Add(line == "s" ? QStringLiteral("[07:00:00] 01 02 ") : line + QString::number(n), line == "s");
  const QStringList lines = log.Lines();
  ASSERT_EQ(lines.size(), c.kept);
  // With nothing kept, first() and last() would read an empty list, so they are only checked when
  // lines were kept.
  if (c.kept > 0) {
    EXPECT_EQ(lines.first(), c.first);
    EXPECT_EQ(lines.last(), c.last);
  }
  EXPECT_EQ(log.SkippedLines(), c.skipped);
}

// In StreamedBeforeAmongAndAfter, positions 0–4 are streamed, "a" lands at 5, seven more are
// streamed, "b" lands at 13 and two more follow, so 5+7+2 = 14 are counted. In
// MoreLinesThanAReportCarries, "first" lands at 10+100+4 = 114 and the last "new" at 616. Only the
// 3 streamed lines after "first" and the 6 at the end count, giving 9. When exactly 500 are kept,
// the 2 streamed lines before them still count, giving 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosticsLogTest,
    ::testing::Values(
        TLogCase{"NothingYet", {}, 0, "", "", 0},
        TLogCase{"OnlyStreamed", {{3000, "s"}}, 0, "", "", 3000},
        TLogCase{"StreamedBeforeAmongAndAfter", {{5, "s"}, {1, "a"}, {7, "s"}, {1, "b"}, {2, "s"}}, 2, "a5", "b13", 14},
        // 600 lines: the report starts at the 101st, and the streamed lines before it aren't its to count.
        TLogCase{"MoreLinesThanAReportCarries",
                 {{10, "s"}, {100, "old"}, {4, "s"}, {1, "first"}, {3, "s"}, {499, "new"}, {6, "s"}},
                 500, "first114", "new616", 9},
        TLogCase{"ExactlyAsManyAsAReportCarries", {{2, "s"}, {500, "l"}, {1, "s"}}, 500, "l2", "l501", 3}),
    [](const ::testing::TestParamInfo<TLogCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brevak
