#pragma once
// The program's command line: --help, --version and --list [--json] are answered without a
// window and without a display; a bad argument is refused before the window opens.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/uOptions.h"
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
// With a version, the JSON holds it too.
QString ListJson(const std::vector<TListedInterface>& list, const QString& version = {});

using TBackendFactory = std::function<std::unique_ptr<IHidBackend>()>;

// Answers what the arguments (argv[1..]) ask for without a window, writing to `out` and `err`:
// the exit code, or the arguments when they ask for the window. The backend is only made for
// --list.
std::variant<int, TArguments> RunCommandLine(const QStringList& arguments, TProgram program, const QString& version,
                                             const TBackendFactory& makeBackend, QTextStream& out, QTextStream& err);

// The same for main's arguments, on the process's standard output and error. An answer that
// can't be written all the way ends with ExitOutputFailed and says so on standard error.
std::variant<int, TArguments> AnswerCommandLine(int argc, char* argv[], TProgram program, const QString& version,
                                                const TBackendFactory& makeBackend);

}  // namespace brevak
