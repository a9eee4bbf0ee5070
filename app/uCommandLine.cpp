/*
 * Answers the options that need no window: --help, --version and --list, the last of which
 * enumerates the HID interfaces with the maker's vendor id, tries to open each to find the user's
 * access and asks the wheel base's command interface and the shifter for their firmware.
 * ListDevices builds the records, and ListText or ListJson renders them. RunCommandLine parses the
 * arguments and decides what to print, handing the parsed arguments back when the window or a
 * command is wanted. AnswerCommandLine gathers all output in strings first and only then writes
 * it, so a failing standard output becomes an exit code.
 */
#include "app/uCommandLine.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include "app/uOptionDocs.h"
#include "protocol/uCatalogue.h"
#include "wheelbase/uPacket.h"
#include "wheelbase/uWheelBase.h"

namespace brevak {

namespace {

// The timeout of each Read while AskFirmware polls; the overall deadline is checked between these
// slices.
constexpr int ReadSliceMs = 20;

// A vendor and product pair the device catalogue lacks reads "unknown".
QString KindOf(const THidDeviceInfo& info) {
  const TDeviceRow* row = FindDevice(info.vendorId, info.productId);
  return row ? QString::fromLatin1(row->name.data(), qsizetype(row->name.size())) : QStringLiteral("unknown");
}

// Keeps the path only when it is "/dev/hidraw" followed by one or more digits: "/dev/hidraw3"
// stays, while "/dev/hidraw" alone or "/dev/hidraw3x" gives an empty string.
QString HidrawNodeOf(const std::string& path) {
  const QString p = QString::fromStdString(path);
  static const QString prefix = QStringLiteral("/dev/hidraw");
  if (!p.startsWith(prefix) || p.size() == prefix.size()) return {};
  for (qsizetype i = prefix.size(); i < p.size(); ++i)
    if (!p.at(i).isDigit()) return {};
  return p;
}

// Sends one read request and waits for the reply of type `replyType` carrying `requestId` (the
// wheel base answers with its request id, the shifter with its own); the payload's version, or
// empty when nothing fitting came in time.
QString AskFirmware(IHidConnection& connection, const TPacket& request, uint8_t replyType,
                    std::optional<uint8_t> requestId, int timeoutMs) {
  // The packet is copied into a zeroed buffer of the full command report size, so every byte past
  // its length goes out as zero; a short or failed write gives up at once.
  std::array<uint8_t, CommandReportSize> report{};
  std::copy_n(request.bytes.begin(), request.length, report.begin());
  if (connection.Write(report) != static_cast<int>(report.size())) return {};

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::array<uint8_t, 4096> buffer{};
  while (std::chrono::steady_clock::now() < deadline) {
    const int count = connection.Read(buffer, ReadSliceMs);
    // A read error ends the wait. A slice with nothing read, or anything shorter than report id,
    // type and request id, or any other report, just loops on.
    if (count < 0) return {};
    if (count < 3 || buffer[0] != ReplyReportId) continue;
    // The body drops the report id, so body[0] is the reply type, body[1] the request id and the
    // version starts at body[2].
    const std::span<const uint8_t> body(buffer.data() + 1, static_cast<size_t>(count) - 1);
    // Without a request id, as for the shifter, only the type has to match.
    if (body[0] != replyType || (requestId && body[1] != *requestId)) continue;
    return QString::fromStdString(TFirmwareVersion::Decode(body.subspan(2)).ToString());
  }
  return {};
}

QString Hex4(uint16_t value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')); }

}  // namespace

// Interfaces other vendors make are skipped.
std::vector<TListedInterface> ListDevices(IHidBackend& backend, int replyTimeoutMs) {
  std::vector<TListedInterface> list;
  for (const THidDeviceInfo& info : backend.EnumerateDevices()) {
    if (info.vendorId != VendorId) continue;
    // hidapi may list an interface once per collection.
    if (std::ranges::any_of(list, [&](const TListedInterface& seen) { return seen.path == info.path; })) continue;
    TListedInterface item;
    item.kind = KindOf(info);
    item.vendorId = info.vendorId;
    item.productId = info.productId;
    item.interfaceNumber = info.interfaceNumber;
    item.productName = info.productName;
    item.path = info.path;
    item.hidrawNode = HidrawNodeOf(info.path);
    item.outputReportByteLength = info.outputReportByteLength;

    // A successful open with true is shown as read-write; only when it fails is an open with false
    // tried, shown as read-only, and a second failure as none.
    auto connection = backend.Open(info.path, true);
    if (connection) {
      item.access = QStringLiteral("read-write");
      // Only the wheel base interface whose output report has the command size is asked; its other
      // interfaces are listed with no firmware.
      if (info.productId == WheelBaseProductId && info.outputReportByteLength == CommandReportSize) {
        item.firmware = AskFirmware(*connection,
                                    MakePacket(HardwareSlot, TOperation::Read, ObjectType::FirmwareVersion,
                                               FirmwareRequestId, 255),
                                    ObjectType::FirmwareVersion, FirmwareRequestId, replyTimeoutMs);
      } else if (info.productId == ShifterProductId) {
        // The shifter's reply is matched on its type alone, since it answers with its own id
        // rather than the request's.
        item.firmware = AskFirmware(*connection, MakePacket(0, TOperation::Read, 0, ShifterRequestId, 0),
                                    ShifterReportKind::FirmwareVersion, std::nullopt, replyTimeoutMs);
      }
    } else {
      item.access = backend.Open(info.path, false) ? QStringLiteral("read-only") : QStringLiteral("none");
    }
    list.push_back(std::move(item));
  }
  return list;
}

QString ListText(const std::vector<TListedInterface>& list) {
  if (list.empty()) return QStringLiteral("No wheel base or shifter found.\n");
  QString text;
  QTextStream out(&text);
  bool refused = false;
  for (const TListedInterface& item : list) {
    out << item.kind << " " << Hex4(item.vendorId) << ":" << Hex4(item.productId) << " interface "
        << item.interfaceNumber << "  " << (item.hidrawNode.isEmpty() ? QString::fromStdString(item.path) : item.hidrawNode)
        << "  " << item.access;
    if (!item.firmware.isEmpty()) out << "  firmware " << item.firmware;
    if (!item.productName.isEmpty()) out << "  \"" << item.productName << "\"";
    out << "\n";
    // The wheel base's reporting interface is only read; the command interfaces are written too.
    const bool written = item.productId == ShifterProductId || item.outputReportByteLength == CommandReportSize;
    // Gathered over every item: any interface that can't be opened at all, or a written one
    // without read-write access (a shifter listed read-only, say), adds the hint; a read-only
    // reporting interface does not.
    refused = refused || item.access == QLatin1String("none") || (written && item.access != QLatin1String("read-write"));
  }
  if (refused)
    out << "This user may not open every interface for reading and writing: the window's "
           "Help > Device access... shows how to install the udev rule.\n";
  return text;
}

// An absent hidraw node or firmware becomes JSON null, not an empty string; the version key
// appears only when a version is passed.
QString ListJson(const std::vector<TListedInterface>& list, const QString& version) {
  QJsonArray devices;
  for (const TListedInterface& item : list) {
    QJsonObject entry;
    entry[QStringLiteral("kind")] = item.kind;
    entry[QStringLiteral("vendorId")] = Hex4(item.vendorId);
    entry[QStringLiteral("productId")] = Hex4(item.productId);
    entry[QStringLiteral("interface")] = item.interfaceNumber;
    entry[QStringLiteral("productName")] = item.productName;
    entry[QStringLiteral("path")] = QString::fromStdString(item.path);
    entry[QStringLiteral("hidraw")] = item.hidrawNode.isEmpty() ? QJsonValue() : QJsonValue(item.hidrawNode);
    entry[QStringLiteral("access")] = item.access;
    entry[QStringLiteral("outputReportLength")] = item.outputReportByteLength;
    entry[QStringLiteral("firmware")] = item.firmware.isEmpty() ? QJsonValue() : QJsonValue(item.firmware);
    devices.append(entry);
  }
  QJsonObject answer{{QStringLiteral("devices"), devices}};
  if (!version.isEmpty()) answer[QStringLiteral("version")] = version;
  return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Indented));
}

// Order of precedence: a parse error beats --help, --help beats --version and --list, and only
// arguments that ask for neither of those are handed back.
std::variant<int, TArguments> RunCommandLine(const QStringList& arguments, TProgram program, const QString& version,
                                             const TBackendFactory& makeBackend, QTextStream& out, QTextStream& err) {
  const QString name = ProgramName(program);
  const TParsedArguments parsed = ParseArguments(arguments, program);
  if (!parsed.error.isEmpty()) {
    err << name << ": " << parsed.error << "\n";
    return ExitBadArguments;
  }
  const TArguments& asked = parsed.arguments;
  if (asked.help) {
    out << HelpText(program);
    return ExitDone;
  }
  if (!asked.list && !asked.version) return asked;
  // With --json the version goes into the JSON: the output stays one JSON document.
  if (asked.version && !asked.json) out << "Brevak Configuration " << version << "\n";
  if (asked.list) {
    // The backend is made only here, so --version alone never touches the devices.
    const std::unique_ptr<IHidBackend> backend = makeBackend();
    const auto devices = ListDevices(*backend);
    // With --version and --json together, the version goes into the JSON; with --json alone the
    // version key is left out.
    out << (asked.json ? ListJson(devices, asked.version ? version : QString()) : ListText(devices));
  }
  return ExitDone;
}

std::variant<int, TArguments> AnswerCommandLine(int argc, char* argv[], TProgram program, const QString& version,
                                                const TBackendFactory& makeBackend) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QString outText, errText;
  std::variant<int, TArguments> answer;
  {
    // The streams live in their own block so that their destruction flushes everything into the
    // strings before these are converted.
    QTextStream out(&outText), err(&errText);
    answer = RunCommandLine(arguments, program, version, makeBackend, out, err);
  }
  const QByteArray outBytes = outText.toUtf8(), errBytes = errText.toUtf8();
  // Standard output may be a full disk or /dev/full: the write or the flush fails then.
  const bool written = std::fwrite(outBytes.data(), 1, static_cast<size_t>(outBytes.size()), stdout) ==
                           static_cast<size_t>(outBytes.size()) &&
                       std::fflush(stdout) == 0;
  // errno is saved right after the standard output write, before the standard error write can
  // change it.
  const int writeError = errno;
  std::fwrite(errBytes.data(), 1, static_cast<size_t>(errBytes.size()), stderr);
  if (!written) {
    std::fprintf(stderr, "%s: could not write to standard output: %s\n", qPrintable(ProgramName(program)),
                 std::strerror(writeError));
    // Whatever RunCommandLine returned is replaced by ExitOutputFailed.
    return ExitOutputFailed;
  }
  return answer;
}

}  // namespace brevak
