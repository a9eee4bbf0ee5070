#pragma once
// The diagnostics report: one text file a user can attach to a bug report. It says at the top
// what it holds, and holds only that: versions, the operating system, our devices and their
// access, the settings file, the current profile and the log's latest lines. Assembled here
// from values the window and a worker thread gather; no widget, no disk.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "device/HidBackend.h"
#include "device/uDeviceAccess.h"

namespace brevak {

// The most log lines a report carries; the latest ones.
inline constexpr int DiagnosticsLogLines = 500;

// The log as a report carries it: the latest lines, apart from the hex lines of the reports the
// wheel base streams on its own (a thousand a second would leave room for nothing else). Those
// are only counted: the ones among or after the lines kept.
class TDiagnosticsLog {
 public:
  void Add(const QString& line, bool streamedReport);
  QStringList Lines() const;  // oldest first, at most DiagnosticsLogLines
  int64_t SkippedLines() const { return FSkipped; }

 private:
  struct TLine {
    QString text;
    int64_t streamedBefore;  // streamed-report lines between the line kept before and this one
  };
  std::deque<TLine> FLines;
  int64_t FStreamedSinceLast = 0;
  int64_t FSkipped = 0;
};

struct TDiagnosticsInterface {
  THidDeviceInfo info;  // readWriteAccess as opened while in use
  bool inUse = false;
};

struct TDiagnostics {
  QDateTime written;
  QString programVersion;
  QString qtVersion;
  QString hidLibrary;  // the HID library and its version, or what stands in for it
  QString operatingSystem;
  std::vector<TDiagnosticsInterface> interfaces;  // the wheel bases' and shifters' only
  QString wheelBaseFirmware;                      // as the window shows it
  QString shifterFirmware;
  // Linux: the hidraw nodes of our devices and the udev rule; nothing elsewhere.
  std::optional<std::vector<THidrawNode>> hidrawNodes;
  QString installedUdevRule;
  QString protocolTraceFile;  // the trace being written; empty while the trace is off
  QString settingsPath;
  QString settings;          // the file's content
  QString settingsError;     // why the content is missing
  QByteArray profile;        // the current profile, as a profile file holds it
  QStringList profileNotes;  // fields the controls hold no value for
  QStringList log;           // oldest first; only the last DiagnosticsLogLines are written
  int64_t logSkipped = 0;    // streamed-report lines left out among and after them
};

// The report's text. Its sections start with lines "== <title> ==".
QString DiagnosticsReport(const TDiagnostics& diagnostics);

}  // namespace brevak
