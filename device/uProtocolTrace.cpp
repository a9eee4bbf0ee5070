/*
 * Writes HID reports to a trace file through a threaded file log and reads such a file back for
 * replay. Start queues the title and header lines, Record formats each report on the calling
 * thread under FLock and queues it as droppable, and Stop queues a closing line. The log's worker
 * hands every line to TWriter, which checks disk and file room before each report line and ends
 * the file with a "# stopped" remark when room runs out. On reading, ParseProtocolTrace and
 * ReadProtocolTrace feed lines to TTraceParser, which needs a title first line, refuses newer
 * formats and joins traces restarted in the same file into one timeline.
 */
#include "device/uProtocolTrace.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "log/uLineReader.h"

namespace brevak {

namespace {

// Lines waiting for a disk that has fallen behind; beyond this, report lines are left out (and
// counted) rather than memory growing until the program dies.
constexpr qint64 MaxQueuedTraceBytes = qint64(256) << 20;

// Marks the first line of a trace: TWriter treats a line starting with it as a new trace, even in
// the same file, and TitleFormat expects it followed by the format number.
const QString TitleStart = QStringLiteral("# Brevak Configuration protocol trace, format ");

// Both ReportLine and ParseReportLine use this table, so every name written is one that reading
// accepts.
constexpr std::array<std::pair<TTraceDirection, std::string_view>, 3> DirectionNames = {{
    {TTraceDirection::In, "in"},
    {TTraceDirection::Out, "out"},
    {TTraceDirection::OutFailed, "out-failed"},
}};

std::string_view DirectionName(TTraceDirection direction) {
  for (const auto& [known, name] : DirectionNames)
    if (known == direction) return name;
  // No direction is written as "?", which the parser refuses.
  return "?";
}

// Built as Latin-1 bytes: a reader thread formats every report, so this stays cheap.
QString ReportLine(int64_t timeUs, const TTraceDevice& device, TTraceDirection direction,
                   std::span<const uint8_t> report) {
  // Worked line: time 1500, In, ids 0x1234:0x0001, interface 2, bytes {0x01, 0xff} gives "1500 in
  // 1234:0001 2 01 ff".
  static constexpr char Hex[] = "0123456789abcdef";
  QByteArray line;
  // Each report byte adds three characters: a space and two hex digits.
  line.reserve(48 + 3 * qsizetype(report.size()));
  line.append(QByteArray::number(qlonglong(timeUs)));
  line.append(' ');
  const std::string_view name = DirectionName(direction);
  line.append(name.data(), qsizetype(name.size()));
  line.append(' ');
  const auto appendId = [&](uint16_t id) {
    // Always four lowercase digits, zero-padded and most significant first: 0x1a gives "001a".
    for (int shift = 12; shift >= 0; shift -= 4) line.append(Hex[(id >> shift) & 0xF]);
  };
  appendId(device.vendorId);
  line.append(':');
  appendId(device.productId);
  line.append(' ');
  line.append(QByteArray::number(device.interfaceNumber));
  for (uint8_t byte : report) {
    line.append(' ');
    line.append(Hex[byte >> 4]);
    line.append(Hex[byte & 0xF]);
  }
  return QString::fromLatin1(line);
}

template <class T>
bool ParseNumber(QByteArrayView text, T& value, int base = 10) {
  if (text.isEmpty()) return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // The whole field must be the number: "12x" fails, as does "-1" for an unsigned type; from_chars
  // also takes no leading '+' or spaces.
  return error == std::errc() && stop == end;
}

// Exactly two digits, so "f" and "0ff" fail even though their values fit.
bool ParseHexByte(QByteArrayView text, uint8_t& value) { return text.size() == 2 && ParseNumber(text, value, 16); }

// One report line into `record`; an empty result, or what is wrong with it.
QString ParseReportLine(QByteArrayView line, TTraceRecord& record) {
  // Splits on single spaces, so a doubled space makes an empty field, which ParseNumber refuses;
  // five fields are needed, so a report needs at least one byte.
  const QList<QByteArray> fields = line.toByteArray().split(' ');
  if (fields.size() < 5) return QStringLiteral("a report line needs time, direction, device, interface and bytes");
  if (!ParseNumber(fields[0], record.timeUs) || record.timeUs < 0) return QStringLiteral("time is not a number of microseconds");
  bool known = false;
  const std::string_view directionField(fields[1].constData(), std::size_t(fields[1].size()));
  // No break: the names differ, so at most one matches.
  for (const auto& [direction, name] : DirectionNames) {
    if (directionField == name) {
      record.direction = direction;
      known = true;
    }
  }
  if (!known) return QStringLiteral("direction is not in, out or out-failed");
  const QList<QByteArray> ids = fields[2].split(':');
  if (ids.size() != 2 || ids[0].size() != 4 || ids[1].size() != 4 ||
      !ParseNumber(ids[0], record.device.vendorId, 16) || !ParseNumber(ids[1], record.device.productId, 16))
    return QStringLiteral("device is not vendor:product in hexadecimal");
  // -1 is accepted as an interface number; anything below it is not.
  if (!ParseNumber(fields[3], record.device.interfaceNumber) || record.device.interfaceNumber < -1)
    return QStringLiteral("interface is not a number");
  // Sized first, then each byte is parsed into its slot; on error the record is left part-filled
  // and the caller discards it.
  record.bytes.resize(std::size_t(fields.size() - 4));
  for (qsizetype i = 4; i < fields.size(); ++i)
    if (!ParseHexByte(fields[i], record.bytes[std::size_t(i - 4)]))
      return QStringLiteral("byte %1 is not two hexadecimal digits").arg(i - 4);
  return {};
}

}  // namespace

// Used on the logger's worker only. Report lines go to the file while its disk has room; when it
// has none, the trace ends there with a remark that says why, and its later lines are passed over.
// The free space is looked up on this thread, a few times a second at most.
class TProtocolTrace::TWriter {
 public:
  // Without a freeSpace function the free space is looked up with FreeSpaceAt.
  TWriter(TStoppedEvent onStopped, TDiskLimits limits, TFreeSpace freeSpace)
      : FOnStopped(std::move(onStopped)),
        FLimits(limits),
        FFreeSpace(freeSpace ? std::move(freeSpace) : TFreeSpace(FreeSpaceAt)) {}

  void Write(const QString& fileName, const QString& text) {
    // A new file name or a new title resets the room check, the report count and the ended state,
    // so a trace restarted in a file that filled up is written again.
    if (fileName != FFileName || text.startsWith(TitleStart)) {
      FFileName = fileName;
      // The room starts from the file's present size, so the size limit counts what earlier traces
      // left in it.
      FRoom.emplace(FLimits, [freeSpace = FFreeSpace, fileName] { return freeSpace(fileName); }, QFileInfo(fileName).size());
      FReports = 0;
      FEnded = false;
    }
    if (FEnded) return;
    // Example: a 20-character line counts as 22 bytes on disk.
    const int64_t bytes = text.size() + 2;  // Latin-1 and CR LF
    // Remark lines (title, header, drop notes, closing line) are never refused for room; only
    // report lines are checked.
    const bool report = !text.startsWith(u'#');
    if (report) {
      // Low disk is checked before file size, so its reason is the one given when both apply.
      const QString why = FRoom->DiskLow() ? FRoom->DiskLowText()
                          : bytes > FRoom->FileRoom() ? FRoom->FileFullText()
                                                      : QString();
      if (!why.isEmpty()) {
        FEnded = true;
        if (FOnStopped) FOnStopped(fileName, why, FReports);
        // The remark is not counted against the room; after it, every line of this file, the
        // closing line from Stop included, is skipped until a new title.
        FFiles.Write(fileName, QStringLiteral("# stopped: %1 reports; ").arg(FReports) + why);
        return;
      }
    }
    FFiles.Write(fileName, text);
    FRoom->Wrote(bytes);
    // Counts reports written to this file, which can be fewer than TProtocolTrace's FCount when
    // the log dropped some.
    if (report) ++FReports;
  }

 private:
  const TStoppedEvent FOnStopped;
  const TDiskLimits FLimits;
  const TFreeSpace FFreeSpace;
  TLogFiles FFiles;
  QString FFileName;  // the trace being written
  std::optional<TDiskRoom> FRoom;
  uint64_t FReports = 0;
  bool FEnded = false;  // for want of room
};

// The writer is made now; the log that calls it is made on the first Start.
TProtocolTrace::TProtocolTrace(TThreadFileLogOptions::TWriteFailedEvent onWriteFailed, TStoppedEvent onStopped,
                               TDiskLimits limits, TFreeSpace freeSpace)
    : FOnWriteFailed(std::move(onWriteFailed)),
      FLimits(limits),
      FWriter(std::make_unique<TWriter>(std::move(onStopped), limits, std::move(freeSpace))) {}

TProtocolTrace::~TProtocolTrace() { Stop(); }

void TProtocolTrace::Start(const QString& fileName, const QString& program) {
  // A running trace gets its closing line before the next one begins.
  Stop();
  // The log is made once and kept across traces; each of its lines reaches TWriter::Write on the
  // log's worker.
  if (!FLog) {
    TThreadFileLogOptions options;
    options.timePrefix = false;
    options.maxQueuedBytes = MaxQueuedTraceBytes;
    options.droppedNotePrefix = QStringLiteral("# ");
    options.onWriteFailed = FOnWriteFailed;
    options.writeLine = [writer = FWriter.get()](const QString& name, const QString& text) { writer->Write(name, text); };
    FLog = std::make_unique<TThreadFileLog>(std::move(options));
  }
  // Under the lock so Record, called from reader threads, never sees a half-set file name or start
  // time.
  std::lock_guard lock(FLock);
  FFileName = fileName;
  FCount = 0;
  // Report times are microseconds since this point.
  FStart = std::chrono::steady_clock::now();
  const QString started = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  for (const QString& line :
       {TitleStart + QString::number(ProtocolTraceFormat), QStringLiteral("# program: ") + program,
        QStringLiteral("# started: ") + started + QStringLiteral("; times are microseconds on a steady clock since then"),
        QStringLiteral("# lines: <microseconds> <in|out|out-failed> <vendor:product> <interface> "
                       "<report bytes, report id first>"),
        QStringLiteral("# reports are left out only if the disk falls %1 MB behind; a line \"# n report lines "
                       "dropped\" says where and how many").arg(MaxQueuedTraceBytes >> 20),
        QStringLiteral("# the trace stops before the file passes %1 or once its disk has less than %2 free; its last line says so")
            .arg(SizeText(FLimits.maxFileBytes), SizeText(FLimits.minFreeBytes))})
    FLog->Log(FFileName, line);
  // Set only after the header lines are queued, so no report can come before them.
  FOn = true;
}

uint64_t TProtocolTrace::Stop() {
  // Without a running trace Stop does nothing and returns 0, so calling it twice is harmless.
  if (!FOn) return 0;
  std::lock_guard lock(FLock);
  FOn = false;
  FLog->Log(FFileName, QStringLiteral("# stopped: %1 reports").arg(FCount));
  return FCount;
}

void TProtocolTrace::Record(const TTraceDevice& device, TTraceDirection direction, std::span<const uint8_t> report) {
  // The unlocked check keeps the idle case cheap; the check again under the lock is needed because
  // Stop may have run in between.
  if (!FOn) return;
  std::lock_guard lock(FLock);
  if (!FOn) return;
  const auto timeUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - FStart);
  // Droppable, so when the disk falls behind reports are left out but remark lines are kept.
  FLog->Log(FFileName, ReportLine(timeUs.count(), device, direction, report), TLogLine::Droppable);
  ++FCount;
}

namespace {

// Reads a trace a line at a time. The first line says whether the file is a trace at all, before
// anything else is read. A trace started again in the same file follows the one before it: its
// title starts its times again from 0, so they count on from the last report above it.
class TTraceParser {
 public:
  // False once the rest of the file is of no use.
  bool Line(QByteArrayView line);
  // A line longer than MaxTraceLineBytes, left unread; false as Line.
  bool LongLine();
  TTraceContent Finish();

 private:
  void Fail(const QString& why);
  // The format a title line names; nothing when the line is no title.
  static std::optional<int> TitleFormat(QByteArrayView line);
  static QString NewerFormat(int format);
  static QString NotATrace();

  TTraceContent FContent;
  qsizetype FLineNumber = 0;
  qsizetype FBadLines = 0;
  int64_t FSectionStart = 0;  // the time the current trace in the file starts at
  int64_t FPreviousUs = 0;    // the line above's time, as written
};

std::optional<int> TTraceParser::TitleFormat(QByteArrayView line) {
  static const QRegularExpression titlePattern(QRegularExpression::escape(TitleStart) + QStringLiteral(R"((\d{1,9})$)"));
  const QRegularExpressionMatch match = titlePattern.match(QString::fromLatin1(line).trimmed());
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toInt();
}

QString TTraceParser::NewerFormat(int format) {
  return QStringLiteral("The trace is in format %1, written by a newer program; this one reads format %2")
      .arg(format)
      .arg(ProtocolTraceFormat);
}

QString TTraceParser::NotATrace() {
  return QStringLiteral("Not a protocol trace: the first line is not \"%1<number>\"").arg(TitleStart);
}

void TTraceParser::Fail(const QString& why) {
  if (++FBadLines <= MaxTraceErrors) FContent.errors << QStringLiteral("line %1: ").arg(FLineNumber) + why;
}

bool TTraceParser::Line(QByteArrayView line) {
  ++FLineNumber;
  // Only a line starting with '#', or the first line, is tried as a title.
  const std::optional<int> format = line.startsWith('#') || FLineNumber == 1 ? TitleFormat(line) : std::nullopt;
  if (FLineNumber == 1 && !format) {
    FContent.errors << NotATrace();
    return false;
  }
  // A newer format ends reading; records already read are kept. On the first line the error isn't
  // counted as a bad line.
  if (format && *format > ProtocolTraceFormat) {
    if (FLineNumber == 1)
      FContent.errors << NewerFormat(*format);
    else
      Fail(NewerFormat(*format));
    return false;
  }
  if (format) {
    // A trace started again in the same file: its times follow the last report above.
    FSectionStart = FContent.records.empty() ? 0 : FContent.records.back().timeUs;
    FPreviousUs = 0;
    return true;
  }
  // Blank lines and other remarks are skipped.
  if (line.isEmpty() || line.startsWith('#')) return true;
  TTraceRecord record;
  QString error = ParseReportLine(line, record);
  // Compared with the time as written, so the order holds within each section.
  if (error.isEmpty() && record.timeUs < FPreviousUs)
    error = QStringLiteral("time %1 is before the line above (%2)").arg(record.timeUs).arg(FPreviousUs);
  // Subtracting the section start keeps the stored time, record time plus FSectionStart, at most
  // MaxTraceTimeUs.
  if (error.isEmpty() && record.timeUs > MaxTraceTimeUs - FSectionStart)
    error = QStringLiteral("time %1 is beyond the %2 microseconds (a week) a trace can last")
                .arg(record.timeUs)
                .arg(MaxTraceTimeUs - FSectionStart);
  if (!error.isEmpty()) {
    Fail(error);
    // A bad line is reported but reading goes on.
    return true;
  }
  FPreviousUs = record.timeUs;
  record.timeUs += FSectionStart;
  FContent.records.push_back(std::move(record));
  return true;
}

bool TTraceParser::LongLine() {
  ++FLineNumber;
  if (FLineNumber == 1) {
    FContent.errors << NotATrace();
    return false;
  }
  // Skipped like a bad line, unless it is the first line, which then can't be a title.
  Fail(QStringLiteral("longer than the %1 bytes a report line can be").arg(MaxTraceLineBytes));
  return true;
}

TTraceContent TTraceParser::Finish() {
  // Empty input still runs the first-line check, so it is reported as not a trace.
  if (FLineNumber == 0) Line({});
  // Only the first MaxTraceErrors bad lines are listed; the rest are summed in one line.
  if (FBadLines > MaxTraceErrors)
    FContent.errors << QStringLiteral("%1 more lines could not be read").arg(FBadLines - MaxTraceErrors);
  return std::move(FContent);
}

}  // namespace

// Splits in memory with no length limits; a CR before each LF is stripped, and a final newline
// adds no empty line.
TTraceContent ParseProtocolTrace(const QByteArray& text) {
  TTraceParser parser;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = text.indexOf('\n', start);
    if (end < 0) end = text.size();
    QByteArrayView line(text.constData() + start, end - start);
    start = end + 1;
    if (line.endsWith('\r')) line.chop(1);
    if (!parser.Line(line)) break;
  }
  return parser.Finish();
}

TTraceContent ReadProtocolTrace(QIODevice& device, const QString& name) {
  const auto failed = [](const QString& why) {
    TTraceContent content;
    content.errors << why;
    return content;
  };
  // Reads a line at a time with limits on line length and on the whole file.
  TLineReader lines(device, MaxTraceLineBytes, MaxTraceBytes);
  TTraceParser parser;
  for (;;) {
    const TLineReader::TLine line = lines.Next();
    switch (line.kind) {
      case TLineReader::TKind::Line:
        if (!parser.Line(line.text)) return parser.Finish();
        continue;
      case TLineReader::TKind::TooLong:
        if (!parser.LongLine()) return parser.Finish();
        continue;
      case TLineReader::TKind::End:
        return parser.Finish();
      case TLineReader::TKind::TooLarge:
        // Too large or unreadable files give only the error; records parsed so far are discarded.
        return failed(QStringLiteral("\"%1\" is too large to replay: a trace can be at most %2 MB")
                          .arg(name)
                          .arg(MaxTraceBytes >> 20));
      case TLineReader::TKind::Failed:
        return failed(QStringLiteral("Cannot read \"%1\": %2").arg(name, device.errorString()));
    }
  }
}

TTraceContent ReadProtocolTrace(const QString& fileName) {
  QFile file(fileName);
  // A file that can't be opened gives its error as the only content.
  if (!file.open(QIODevice::ReadOnly)) {
    TTraceContent content;
    content.errors << QStringLiteral("Cannot read \"%1\": %2").arg(fileName, file.errorString());
    return content;
  }
  return ReadProtocolTrace(file, fileName);
}

}  // namespace brevak
