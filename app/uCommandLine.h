#pragma once
// The program's command line: --help, --version and --list [--json]. These run without a window
// and without a display; anything else starts the window (Qt's own options included).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "device/HidBackend.h"

class QTextStream;

namespace brevak {

// One interface of a wheel base or shifter, as --list shows it.
struct TListedInterface {
  QString kind;  // "wheel base", "shifter" or "unknown" (another product of the same maker)
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  int interfaceNumber = -1;
  QString productName;
  std::string path;
  QString hidrawNode;                   // "/dev/hidrawN", empty when the path is no hidraw node
  QString access;                       // "read-write", "read-only" or "none"
  uint16_t outputReportByteLength = 0;  // report id included
  QString firmware;                     // empty when not asked or not answered
};

// Every interface with the maker's vendor id, in listing order. Each is opened to find out the
// access the user has; the wheel base's command interface and the shifter are asked for their
// firmware version, waiting at most `replyTimeoutMs` for each answer.
std::vector<TListedInterface> ListDevices(IHidBackend& backend, int replyTimeoutMs = 500);

QString ListText(const std::vector<TListedInterface>& list);
QString ListJson(const std::vector<TListedInterface>& list);

using TBackendFactory = std::function<std::unique_ptr<IHidBackend>()>;

// Options of one program beyond the shared ones (the demo's), for --help; the program reads
// them itself.
struct TOwnOptions {
  QString usage;  // put into the usage line, e.g. " [--replay TRACE]"
  QString help;   // lines of the option list, each ending in "\n"
};

// Runs what the arguments (argv[1..]) ask for, writing to `out` and `err`, and returns the exit
// code; nullopt when they ask for the window. `program` is the executable's name for the usage
// line; the backend is only made for --list.
std::optional<int> RunCommandLine(const QStringList& arguments, const QString& program, const QString& version,
                                  const TBackendFactory& makeBackend, QTextStream& out, QTextStream& err,
                                  const TOwnOptions& own = {});

}  // namespace brevak
