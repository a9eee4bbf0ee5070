/*
 * Makes each interface of an emulated USB device a separate uhid device, each on its own open of
 * the uhid node. Each TInterface builds its UHID_CREATE2 event once, at construction, from the
 * layout's ids, strings and report descriptor. Connect writes those events and Disconnect writes
 * UHID_DESTROY, so the host's HID devices appear and vanish with them. The output side answers the
 * kernel's report requests with errors and hands on only the host's output reports.
 */
#include "emulator/kernel/UhidDevice.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace brevak {

class TUhidDevice::TInterface final : public IKernelInterface {
 public:
  TInterface(const TKernelDeviceLayout& layout, const TKernelInterfaceLayout& interface, const std::string& node)
      : FFd(::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {
    // The open failing is turned into one line naming the node, errno's text and, for the usual
    // errnos, what to do about it.
    if (FFd < 0) {
      const int error = errno;
      std::string message = "cannot open " + node + ": " + ErrorText(error);
      if (error == EACCES || error == EPERM) message += " (uhid needs root: sudo brevak-device-emulator --uhid)";
      else if (error == ENOENT || error == ENODEV) message += " (load the uhid module: modprobe uhid)";
      throw TKernelError(message);
    }
    // Zeroing first leaves every unused field 0 and ends each string snprintf truncates to its
    // field with a NUL.
    std::memset(&FCreate, 0, sizeof FCreate);
    FCreate.type = UHID_CREATE2;
    std::snprintf(reinterpret_cast<char*>(FCreate.u.create2.name), sizeof FCreate.u.create2.name, "%s %s",
                  layout.manufacturer.c_str(), layout.product.c_str());
    // The interface number makes phys differ between the interfaces of one device, so the host can
    // tell them apart.
    std::snprintf(reinterpret_cast<char*>(FCreate.u.create2.phys), sizeof FCreate.u.create2.phys,
                  "brevak-device-emulator/input%d", interface.number);
    std::snprintf(reinterpret_cast<char*>(FCreate.u.create2.uniq), sizeof FCreate.u.create2.uniq, "%s",
                  layout.serial.c_str());
    FCreate.u.create2.bus = BUS_USB;
    FCreate.u.create2.vendor = layout.vendorId;
    FCreate.u.create2.product = layout.productId;
    FCreate.u.create2.version = 0x0100;
    // The descriptor is copied whole, with no bound of its own: the wheel base's command
    // descriptor fills 91 bytes of rd_data and the shifter's 56.
    FCreate.u.create2.rd_size = static_cast<uint16_t>(interface.reportDescriptor.size());
    std::copy(interface.reportDescriptor.begin(), interface.reportDescriptor.end(), FCreate.u.create2.rd_data);
  }
  ~TInterface() override { ::close(FFd); }

  void Create() {
    if (FCreated) return;
    // FCreated is set only after uhid took the event, so a failed Connect can be tried again.
    if (::write(FFd, &FCreate, sizeof FCreate) < 0)
      throw TKernelError(std::string("uhid refused to make the device: ") + ErrorText(errno));
    FCreated = true;
  }
  void Destroy() {
    if (!FCreated) return;
    // Clearing the flag first makes SendInput on the pump thread answer 0 from here on; the
    // destroy event needs only its type field.
    FCreated = false;
    uhid_event event{};
    event.type = UHID_DESTROY;
    [[maybe_unused]] const ssize_t written = ::write(FFd, &event, sizeof event.type);
  }

  // A uhid write hands the report on at once, so the time-out is not used; a report longer than
  // input2.data is cut to fit.
  int SendInput(std::span<const uint8_t> report, int) override {
    if (!FCreated) return 0;
    uhid_event event{};
    event.type = UHID_INPUT2;
    const size_t size = std::min(report.size(), sizeof event.u.input2.data);
    event.u.input2.size = static_cast<uint16_t>(size);
    std::copy_n(report.begin(), size, event.u.input2.data);
    return ::write(FFd, &event, sizeof event) < 0 ? -1 : static_cast<int>(size);
  }

  int ReceiveOutput(std::span<uint8_t> buffer, int timeoutMs) override {
    pollfd wait = {FFd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, timeoutMs);
    // A time-out or an interrupted poll counts as no report; other failures give -1, on which the
    // bridge's output pump sleeps before trying again.
    if (ready <= 0) return ready < 0 && errno != EINTR ? -1 : 0;
    uhid_event event{};
    if (::read(FFd, &event, sizeof event) < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    switch (event.type) {
      case UHID_OUTPUT: {
        // Bounded by the size uhid gave, the event's data field and the caller's buffer, whichever
        // is smallest.
        const size_t size = std::min<size_t>({event.u.output.size, sizeof event.u.output.data, buffer.size()});
        std::copy_n(event.u.output.data, size, buffer.begin());
        return static_cast<int>(size);
      }
      // The devices answer no feature requests; the kernel waits for an answer all the same.
      case UHID_GET_REPORT: {
        uhid_event reply{};
        reply.type = UHID_GET_REPORT_REPLY;
        reply.u.get_report_reply.id = event.u.get_report.id;
        reply.u.get_report_reply.err = EIO;
        [[maybe_unused]] const ssize_t written = ::write(FFd, &reply, sizeof reply);
        return 0;
      }
      case UHID_SET_REPORT: {
        uhid_event reply{};
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = event.u.set_report.id;
        reply.u.set_report_reply.err = EIO;
        [[maybe_unused]] const ssize_t written = ::write(FFd, &reply, sizeof reply);
        return 0;
      }
      default:  // start, stop, open, close
        return 0;
    }
  }

 private:
  const int FFd;
  uhid_event FCreate;
  // Atomic because SendInput, ReceiveOutput and Create or Destroy run on different threads.
  std::atomic<bool> FCreated{false};
};

TUhidDevice::TUhidDevice(const TKernelDeviceLayout& layout, const std::string& node) : FProduct(layout.product) {
  for (const TKernelInterfaceLayout& interface : layout.interfaces)
    FInterfaces.push_back(std::make_unique<TInterface>(layout, interface, node));
}

// The body runs before the interfaces are destroyed, so each uhid device is destroyed while its
// descriptor is still open.
TUhidDevice::~TUhidDevice() { Disconnect(); }

void TUhidDevice::Connect() {
  for (const auto& interface : FInterfaces) interface->Create();
}

void TUhidDevice::Disconnect() {
  for (const auto& interface : FInterfaces) interface->Destroy();
}

IKernelInterface& TUhidDevice::Interface(size_t index) { return *FInterfaces.at(index); }

std::string TUhidDevice::Describe() const { return "uhid device \"" + FProduct + "\""; }

}  // namespace brevak
