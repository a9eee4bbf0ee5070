#pragma once
// The HID backend for real hardware, over hidapi (hidraw on Linux).

#include <memory>
#include <optional>
#include <vector>

#include "device/HidBackend.h"

namespace brevak {

// A device whose output report size is known without its report descriptor.
struct TKnownOutputReport {
  uint16_t productId = 0;
  uint16_t outputReportByteLength = 0;  // report id byte included
};

// The command report size of each device in the catalogue.
std::vector<TKnownOutputReport> CatalogueOutputReports();

class THidapiBackend final : public IHidBackend {
 public:
  // Only the interfaces of `vendorId` are looked at beyond their listing: their report
  // descriptors are read, and `known` sizes stand in where a descriptor can't be read.
  THidapiBackend(uint16_t vendorId, std::vector<TKnownOutputReport> known);

  // One entry per interface path. Output report sizes come from the report descriptor, which
  // hidapi does not hand out: on Linux from sysfs, on Windows from the HID class driver's caps.
  // Other vendors' interfaces are listed with size 0.
  std::vector<THidDeviceInfo> EnumerateDevices() override;
  // Read/write opens the interface twice, one handle for the reader and one for writes. Read-only
  // is offered on Linux only (the hidraw node opened for reading); elsewhere it gives nullptr.
  std::unique_ptr<IHidConnection> Open(const std::string& path, bool readWrite) override;
  // On Linux a udev monitor on the hidraw subsystem gives notice of every plug and unplug.
  bool WatchDevices(std::function<void()> changed) override;
  QString LibraryVersion() const override;  // "hidapi 0.13.1 (built with 0.13.1)"
  ~THidapiBackend() override;

  // The output report size of a listed interface of our vendor: the descriptor's, or else the
  // size known for its product id with the reason in the note (`why` says what failed).
  static void SetOutputReportSize(THidDeviceInfo& info, std::optional<uint16_t> fromDescriptor,
                                  const QString& why, const std::vector<TKnownOutputReport>& known);

 private:
  struct TWatch;
  const uint16_t FVendorId;
  const std::vector<TKnownOutputReport> FKnown;
  std::unique_ptr<TWatch> FWatch;
};

}  // namespace brevak
