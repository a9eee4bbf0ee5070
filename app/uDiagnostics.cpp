/*
 * Builds the diagnostics report's text from a TDiagnostics snapshot and keeps the bounded log that
 * feeds its last section. TDiagnosticsLog keeps at most DiagnosticsLogLines ordinary lines and
 * only counts the streamed-report lines. Each count is tied to the kept line that follows it, so
 * dropping the oldest line also drops the count that came with it. DiagnosticsReport writes a
 * fixed header, then its sections in a set order, each opened by Section. Interfaces fills the
 * devices section from the interface list and, when the hidraw nodes are set, adds those nodes and
 * the udev rule.
 */
#include "app/uDiagnostics.h"

#include <QTextStream>
#include <algorithm>

#include "protocol/uCatalogue.h"

namespace brevak {

namespace {

// Four lowercase hex digits, zero-padded: 0x1A2B gives "1a2b" and 0xFF gives "00ff".
QString Hex4(uint16_t value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')); }

// The name comes from the catalogue's device table for our vendor; an unknown product falls back
// to its id, e.g. "device 00ff".
QString DeviceName(uint16_t productId) {
  if (const TDeviceRow* row = FindDevice(VendorId, productId))
    return QString::fromLatin1(row->name.data(), qsizetype(row->name.size()));
  return QStringLiteral("device ") + Hex4(productId);
}

void Section(QTextStream& out, const QString& title) { out << "\n== " << title << " ==\n"; }

// The text as it is, ending with a line break.
void Block(QTextStream& out, const QString& text) {
  out << text;
  // A break is added only when the text lacks a trailing one; empty text writes nothing, not even
  // a blank line.
  if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) out << '\n';
}

void Interfaces(QTextStream& out, const TDiagnostics& d) {
  out << "Wheel base firmware, as the status bar shows it: " << d.wheelBaseFirmware << '\n'
      << "Shifter firmware, as the Shifter tab shows it: " << d.shifterFirmware << '\n';
  if (d.interfaces.empty()) out << "No wheel base or shifter found.\n";
  for (const TDiagnosticsInterface& i : d.interfaces) {
    out << DeviceName(i.info.productId) << " " << Hex4(i.info.vendorId) << ':' << Hex4(i.info.productId)
        << ", interface " << i.info.interfaceNumber << ", \"" << i.info.productName << "\", "
        << QString::fromStdString(i.info.path) << "\n  output report " << i.info.outputReportByteLength << " bytes";
    if (!i.info.outputReportByteLengthNote.isEmpty()) out << " (" << i.info.outputReportByteLengthNote << ")";
    // An interface in use that can't be written is open for reading: the wheel base's second one.
    out << ", " << (i.info.readWriteAccess ? "read and write" : i.inUse ? "read only" : "no read and write access")
        << ", " << (i.inUse ? "in use" : "not in use") << '\n';
  }
  // When the node list is unset, neither the nodes nor the udev rule line are written.
  if (!d.hidrawNodes) return;
  out << "Hidraw nodes:\n";
  // A list that is set but empty still gets a line, so a missing node is told apart from a
  // platform without nodes.
  if (d.hidrawNodes->empty()) out << "  none of vendor " << Hex4(VendorId) << '\n';
  for (const THidrawNode& node : *d.hidrawNodes) {
    out << "  " << node.node << ' ' << DeviceName(node.productId) << ' ';
    if (node.exists)
      out << node.owner << ':' << node.group << ' ' << QStringLiteral("%1").arg(node.mode, 4, 8, QLatin1Char('0'))
          << ' ' << (node.readWrite ? "read and write" : "no read and write access") << '\n';
    else
      out << "missing under /dev\n";
  }
  // Empty rule text stands for a rule that is not installed.
  out << "Udev rule: " << (d.installedUdevRule.isEmpty() ? QStringLiteral("not installed") : d.installedUdevRule)
      << '\n';
}

}  // namespace

void TDiagnosticsLog::Add(const QString& line, bool streamedReport) {
  if (streamedReport) {
    // A streamed line counts twice: toward the next kept line's count and toward the running
    // total.
    ++FStreamedSinceLast;
    ++FSkipped;
    return;
  }
  // The kept line carries the streamed lines since the previous kept one, and that count starts
  // again from zero.
  FLines.push_back({line, FStreamedSinceLast});
  FStreamedSinceLast = 0;
  // Up to DiagnosticsLogLines lines, nothing is dropped.
  if (FLines.size() <= size_t(DiagnosticsLogLines)) return;
  // The oldest line goes: the streamed lines before it and before the new oldest one now lie
  // before the report's log.
  const int64_t before = FLines.front().streamedBefore;
  FLines.pop_front();
  // Example: A holds 3, B holds 2 and the new line C holds 4, so the total is 9. Dropping A
  // subtracts A's 3 and B's 2, leaving 4, the ones between B and C. B's count is then cleared
  // because B is now first.
  FSkipped -= before + FLines.front().streamedBefore;
  FLines.front().streamedBefore = 0;
}

// Only the texts go out, oldest first; the per-line counts stay inside.
QStringList TDiagnosticsLog::Lines() const {
  QStringList lines;
  lines.reserve(qsizetype(FLines.size()));
  for (const TLine& line : FLines) lines << line.text;
  return lines;
}

// The header says what the file holds before any value is written; the sections follow in a fixed
// order.
QString DiagnosticsReport(const TDiagnostics& d) {
  QString text;
  QTextStream out(&text);
  out << "Brevak Configuration diagnostics report, written " << d.written.toUTC().toString(Qt::ISODate) << "\n\n"
      << "This file holds the versions of the program, Qt and the HID library; the operating system; the\n"
         "wheel bases and shifters found, with their interfaces, access and firmware versions, and whether\n"
         "the protocol trace is on; the settings file in use and its content; the current profile; and\n"
         "the last "
      << DiagnosticsLogLines
      << " lines of the program's log, leaving out the hex lines of the reports the wheel base\n"
         "streams. Nothing else is collected. Read it through before you attach it to a bug report.\n";

  Section(out, QStringLiteral("Versions"));
  out << "Program: Brevak Configuration " << d.programVersion << '\n'
      << "Qt: " << d.qtVersion << '\n'
      << "HID library: " << d.hidLibrary << '\n';

  Section(out, QStringLiteral("Operating system"));
  out << d.operatingSystem << '\n';

  Section(out, QStringLiteral("Devices"));
  Interfaces(out, d);
  out << "Protocol trace: " << (d.protocolTraceFile.isEmpty() ? QStringLiteral("off") : QStringLiteral("on, writing ") + d.protocolTraceFile) << '\n';

  Section(out, QStringLiteral("Settings file"));
  out << "Path: " << d.settingsPath << '\n';
  // Either the settings content or the reason it is missing is written, never both.
  if (d.settingsError.isEmpty())
    Block(out, d.settings);
  else
    out << d.settingsError << '\n';

  Section(out, QStringLiteral("Current profile"));
  Block(out, QString::fromUtf8(d.profile));
  for (const QString& note : d.profileNotes) out << "Not in the profile: " << note << '\n';

  const qsizetype first = std::max<qsizetype>(0, d.log.size() - DiagnosticsLogLines);
  Section(out, QStringLiteral("Log"));
  // This line is written only when something was left out.
  if (d.logSkipped > 0)
    out << "(left out: " << d.logSkipped << " hex lines of the reports the wheel base streamed in this time)\n";
  for (qsizetype i = first; i < d.log.size(); ++i) out << d.log[i] << '\n';
  return text;
}

}  // namespace brevak
