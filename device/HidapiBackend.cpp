#include "device/HidapiBackend.h"

#include <hidapi.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "device/uReportDescriptor.h"
#include "protocol/uCatalogue.h"

#if defined(__linux__)
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "device/uHidrawReader.h"
#include "device/uUdevMonitor.h"
#elif defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX  // keep std::min and std::max usable
#endif
#include <windows.h>
// windows.h first: the HID headers rely on its types.
#include <hidpi.h>
#include <hidsdi.h>
#endif

namespace brevak {

std::vector<TKnownOutputReport> CatalogueOutputReports() {
  std::vector<TKnownOutputReport> known;
  for (const TDeviceRow& row : Devices) known.push_back({row.productId, row.reportSize});
  return known;
}

namespace {

// hidapi keeps one global error string that enumeration and every open rewrite; calls that touch
// it run one at a time. Reads and writes only touch their own handle's error string.
std::mutex& LibraryLock() {
  static std::mutex lock;
  return lock;
}

#if defined(__linux__)

// "/dev/hidraw3" -> "hidraw3"; empty for anything that is not a hidraw node.
std::string HidrawNodeName(std::string_view path) {
  constexpr std::string_view kDevPrefix = "/dev/";
  constexpr std::string_view kNodePrefix = "hidraw";
  if (!path.starts_with(kDevPrefix)) return {};
  const std::string_view node = path.substr(kDevPrefix.size());
  const std::string_view number = node.substr(std::min(node.size(), kNodePrefix.size()));
  if (!node.starts_with(kNodePrefix) || number.empty() ||
      !std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; })) {
    return {};
  }
  return std::string(node);
}

std::optional<TReportDescriptorFacts> DescriptorFacts(const std::string& path, QString* why = nullptr) {
  const std::string node = HidrawNodeName(path);
  const std::string file = "/sys/class/hidraw/" + node + "/device/report_descriptor";
  const auto fail = [&](const QString& reason) {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (node.empty()) return fail(QStringLiteral("not a hidraw node"));
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(QStringLiteral("cannot read ") + QString::fromStdString(file));
  const std::vector<uint8_t> descriptor{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto facts = ParseReportDescriptor(descriptor);
  if (!facts) return fail(QString::fromStdString(file) + QStringLiteral(" is malformed"));
  return facts;
}

#elif defined(_WIN32)

// Numbered input reports show as a non-zero report id in the input caps.
bool UsesReportIds(PHIDP_PREPARSED_DATA preparsed, const HIDP_CAPS& caps) {
  std::vector<HIDP_BUTTON_CAPS> buttons(caps.NumberInputButtonCaps);
  USHORT buttonCount = caps.NumberInputButtonCaps;
  if (buttonCount > 0 &&
      HidP_GetButtonCaps(HidP_Input, buttons.data(), &buttonCount, preparsed) == HIDP_STATUS_SUCCESS) {
    buttons.resize(std::min<std::size_t>(buttonCount, buttons.size()));
    if (std::ranges::any_of(buttons, [](const HIDP_BUTTON_CAPS& c) { return c.ReportID != 0; })) return true;
  }
  std::vector<HIDP_VALUE_CAPS> values(caps.NumberInputValueCaps);
  USHORT valueCount = caps.NumberInputValueCaps;
  if (valueCount > 0 &&
      HidP_GetValueCaps(HidP_Input, values.data(), &valueCount, preparsed) == HIDP_STATUS_SUCCESS) {
    values.resize(std::min<std::size_t>(valueCount, values.size()));
    if (std::ranges::any_of(values, [](const HIDP_VALUE_CAPS& c) { return c.ReportID != 0; })) return true;
  }
  return false;
}

std::optional<TReportDescriptorFacts> DescriptorFacts(const std::string& path, QString* why = nullptr) {
  if (why) *why = QStringLiteral("the HID class driver gave no caps");
  // No access rights are needed to read the caps, so this works for keyboards and mice as well.
  const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<TReportDescriptorFacts> facts;
  PHIDP_PREPARSED_DATA preparsed = nullptr;
  if (HidD_GetPreparsedData(handle, &preparsed)) {
    HIDP_CAPS caps{};
    if (HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS) {
      facts = TReportDescriptorFacts{UsesReportIds(preparsed, caps), caps.OutputReportByteLength};
    }
    HidD_FreePreparsedData(preparsed);
  }
  CloseHandle(handle);
  return facts;
}

#else

std::optional<TReportDescriptorFacts> DescriptorFacts(const std::string&, QString* why = nullptr) {
  if (why) *why = QStringLiteral("report descriptors can't be read on this platform");
  return std::nullopt;
}

#endif

// Without a readable descriptor, take byte 0 of a read as hidapi hands it over: the report id.
TReportDescriptorFacts DescriptorFactsOrGuess(const std::string& path) {
  return DescriptorFacts(path).value_or(TReportDescriptorFacts{true, 0});
}

// Unnumbered reports arrive without an id byte; a 0 is put in front so that byte 0 is the report
// id everywhere above this layer. `read` fills the span it is given and answers like hid_read.
template <typename ReadFn>
int ReadReport(std::span<uint8_t> buffer, bool usesReportIds, ReadFn read) {
  if (usesReportIds) return read(buffer);
  if (buffer.size() < 2) return -1;
  const int count = read(buffer.subspan(1));
  if (count <= 0) return count;
  buffer[0] = 0;
  return count + 1;
}

#if !defined(__linux__)
// hidapi 0.13 is not safe with a read on one thread and a write on another on the same handle,
// so the interface is opened twice.
class THidapiConnection final : public IHidConnection {
 public:
  THidapiConnection(hid_device* reader, hid_device* writer, bool usesReportIds)
      : FReader(reader), FWriter(writer), FUsesReportIds(usesReportIds) {}
  ~THidapiConnection() override {
    hid_close(FReader);
    hid_close(FWriter);
  }
  THidapiConnection(const THidapiConnection&) = delete;
  THidapiConnection& operator=(const THidapiConnection&) = delete;

  int Read(std::span<uint8_t> buffer, int timeoutMs) override {
    return ReadReport(buffer, FUsesReportIds, [&](std::span<uint8_t> into) {
      return hid_read_timeout(FReader, into.data(), into.size(), timeoutMs);
    });
  }

  int Write(std::span<const uint8_t> report) override {
    if (report.empty()) return -1;
    const int written = hid_write(FWriter, report.data(), report.size());
    if (written < 0) return -1;
    // Some platforms pad the report to its full length and count the padding.
    return static_cast<int>(std::min(static_cast<std::size_t>(written), report.size()));
  }

 private:
  hid_device* FReader;
  hid_device* FWriter;
  bool FUsesReportIds;
};
#endif

#if defined(__linux__)

// A hidraw node read on the reader thread straight from the node, so that a read waiting for a
// report can be ended at once; written (when `writer` is given) through hidapi on a handle of
// its own, as hidapi 0.13 wants.
class THidrawConnection final : public IHidConnection {
 public:
  THidrawConnection(int readFd, hid_device* writer, bool usesReportIds)
      : FReader(readFd), FWriter(writer), FUsesReportIds(usesReportIds) {}
  ~THidrawConnection() override {
    if (FWriter) hid_close(FWriter);
  }
  THidrawConnection(const THidrawConnection&) = delete;
  THidrawConnection& operator=(const THidrawConnection&) = delete;

  int Read(std::span<uint8_t> buffer, int timeoutMs) override {
    return ReadReport(buffer, FUsesReportIds, [&](std::span<uint8_t> into) { return FReader.Read(into, timeoutMs); });
  }
  bool ReadCancellable() const override { return true; }
  void CancelRead() override { FReader.Cancel(); }

  int Write(std::span<const uint8_t> report) override {
    if (!FWriter || report.empty()) return -1;
    const int written = hid_write(FWriter, report.data(), report.size());
    if (written < 0) return -1;
    return static_cast<int>(std::min(static_cast<std::size_t>(written), report.size()));
  }

 private:
  THidrawReader FReader;
  hid_device* FWriter;  // none: the node could only be opened for reading
  bool FUsesReportIds;
};

int OpenNodeForReading(const std::string& path) {
  if (HidrawNodeName(path).empty()) return -1;
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

std::unique_ptr<IHidConnection> OpenReadOnly(const std::string& path, bool usesReportIds) {
  const int fd = OpenNodeForReading(path);
  if (fd < 0) return nullptr;
  return std::make_unique<THidrawConnection>(fd, nullptr, usesReportIds);
}

#else

// hidapi has no read-only open.
std::unique_ptr<IHidConnection> OpenReadOnly(const std::string&, bool) { return nullptr; }

#endif

}  // namespace

#if defined(__linux__)
struct THidapiBackend::TWatch {
  explicit TWatch(std::function<void()> changed)
      : monitor([changed = std::move(changed)](const TUdevEvent&) { changed(); }) {}
  TUdevMonitor monitor;
};

bool THidapiBackend::WatchDevices(std::function<void()> changed) {
  FWatch = std::make_unique<TWatch>(std::move(changed));
  return FWatch->monitor.IsRunning();
}
#else
struct THidapiBackend::TWatch {};

bool THidapiBackend::WatchDevices(std::function<void()> changed) {
  (void)changed;
  return false;
}
#endif

THidapiBackend::~THidapiBackend() = default;

QString THidapiBackend::LibraryVersion() const {
  // The library loaded may be newer than the headers the program was built with.
  return QStringLiteral("hidapi %1 (built with %2)")
      .arg(QString::fromLatin1(hid_version_str()), QLatin1String(HID_API_VERSION_STR));
}

THidapiBackend::THidapiBackend(uint16_t vendorId, std::vector<TKnownOutputReport> known)
    : FVendorId(vendorId), FKnown(std::move(known)) {
  static std::once_flag initialised;
  std::call_once(initialised, [] {
    std::lock_guard lock(LibraryLock());
    hid_init();
  });
}

std::vector<THidDeviceInfo> THidapiBackend::EnumerateDevices() {
  std::vector<THidDeviceInfo> list;
  {
    std::lock_guard lock(LibraryLock());
    const std::unique_ptr<hid_device_info, decltype(&hid_free_enumeration)> all(hid_enumerate(0, 0),
                                                                                &hid_free_enumeration);
    // hidapi lists an interface once per top-level collection, all with the same path.
    std::unordered_set<std::string> seen;
    for (const hid_device_info* entry = all.get(); entry != nullptr; entry = entry->next) {
      if (entry->path == nullptr || !seen.insert(entry->path).second) continue;
      THidDeviceInfo info;
      info.path = entry->path;
      info.vendorId = entry->vendor_id;
      info.productId = entry->product_id;
      info.interfaceNumber = entry->interface_number;
      if (entry->product_string != nullptr) info.productName = QString::fromWCharArray(entry->product_string);
      list.push_back(std::move(info));
    }
  }
  for (THidDeviceInfo& info : list) {
    if (info.vendorId != FVendorId) continue;
    QString why;
    const auto facts = DescriptorFacts(info.path, &why);
    SetOutputReportSize(info, facts ? std::optional(facts->outputReportByteLength) : std::nullopt, why, FKnown);
  }
  return list;
}

void THidapiBackend::SetOutputReportSize(THidDeviceInfo& info, std::optional<uint16_t> fromDescriptor,
                                         const QString& why, const std::vector<TKnownOutputReport>& known) {
  info.outputReportByteLength = 0;
  info.outputReportByteLengthNote.clear();
  if (fromDescriptor) {
    info.outputReportByteLength = *fromDescriptor;
    return;
  }
  const auto size = std::ranges::find(known, info.productId, &TKnownOutputReport::productId);
  if (size == known.end()) return;
  info.outputReportByteLength = size->outputReportByteLength;
  info.outputReportByteLengthNote = QStringLiteral("No readable report descriptor for %1 (%2): taking the known %3-byte output report of %4:%5")
                                        .arg(QString::fromStdString(info.path), why)
                                        .arg(size->outputReportByteLength)
                                        .arg(info.vendorId, 4, 16, QLatin1Char('0'))
                                        .arg(info.productId, 4, 16, QLatin1Char('0'));
}

std::unique_ptr<IHidConnection> THidapiBackend::Open(const std::string& path, bool readWrite) {
  if (!readWrite) return OpenReadOnly(path, DescriptorFactsOrGuess(path).usesReportIds);

#if defined(__linux__)
  hid_device* writer = nullptr;
  {
    std::lock_guard lock(LibraryLock());
    writer = hid_open_path(path.c_str());
  }
  if (writer == nullptr) return nullptr;
  const int readFd = OpenNodeForReading(path);
  if (readFd < 0) {
    std::lock_guard lock(LibraryLock());
    hid_close(writer);
    return nullptr;
  }
  // The descriptor is read only for an interface that could be opened: the access layer tries
  // the ones it can't write to again on every scan.
  return std::make_unique<THidrawConnection>(readFd, writer, DescriptorFactsOrGuess(path).usesReportIds);
#else
  hid_device* reader = nullptr;
  hid_device* writer = nullptr;
  {
    std::lock_guard lock(LibraryLock());
    reader = hid_open_path(path.c_str());
    if (reader != nullptr) writer = hid_open_path(path.c_str());
  }
  if (writer == nullptr) {
    if (reader != nullptr) hid_close(reader);
    return nullptr;
  }
  // The descriptor is read only for an interface that could be opened: the access layer tries
  // the ones it can't write to again on every scan.
  return std::make_unique<THidapiConnection>(reader, writer, DescriptorFactsOrGuess(path).usesReportIds);
#endif
}

}  // namespace brevak
