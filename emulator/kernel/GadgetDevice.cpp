/*
 * Builds a USB HID gadget in configfs for one emulated device, binds it to a USB device controller
 * and serves each HID function's /dev/hidgN node as an IKernelInterface. The constructor makes the
 * gadget's folders, attributes and function links, recording each path in FMade; any failure
 * removes what was made and throws TKernelError. Connect writes the controller's name to UDC, then
 * opens every function's node. Disconnect closes the nodes and unbinds. RemoveAll, also run by the
 * destructor, does both and then undoes FMade in reverse. Each TFunction keeps its node in a
 * shared TNode, so a read or write in progress keeps the descriptor open while Close drops it.
 */
#include "emulator/kernel/GadgetDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace brevak {

std::string ErrorText(int error) { return std::strerror(error); }

namespace {

namespace fs = std::filesystem;

// Eight bytes hold "0x", four hex digits and the terminator; e.g. 0x1234 gives "0x1234".
std::string Hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04x", value);
  return text;
}

// A missing or unreadable file gives an empty string. The trailing newline sysfs and configfs add
// is stripped, so values compare as plain text.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Writes a configfs attribute in one write, as configfs wants; errno on failure, else 0.
int WriteAttribute(const std::string& path, std::span<const uint8_t> bytes) {
  // Returns errno when the open fails.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  // A short write counts as EIO.
  const int error = written < 0 ? errno : (static_cast<size_t>(written) == bytes.size() ? 0 : EIO);
  ::close(fd);
  return error;
}

int WriteAttribute(const std::string& path, const std::string& text) {
  return WriteAttribute(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// One open /dev/hidgN, shared by the two pumps of its interface and closed when the last lets go.
struct TNode {
  // Takes ownership of the descriptor; the destructor closes it.
  explicit TNode(int fd) : fd(fd) {}
  ~TNode() { ::close(fd); }
  TNode(const TNode&) = delete;
  TNode& operator=(const TNode&) = delete;
  const int fd;
};

}  // namespace

// A controller is taken when any gadget under gadgetRoot names it in its UDC file; the others come
// back sorted by name. Missing folders give no entries, as errors go to error_code rather than
// throwing.
std::vector<std::string> FreeDeviceControllers(const std::string& gadgetRoot) {
  std::vector<std::string> taken;
  std::error_code error;
  for (const auto& gadget : fs::directory_iterator(gadgetRoot, error))
    if (const std::string udc = ReadText((gadget.path() / "UDC").string()); !udc.empty()) taken.push_back(udc);
  std::vector<std::string> free;
  for (const auto& udc : fs::directory_iterator("/sys/class/udc", error)) {
    const std::string name = udc.path().filename().string();
    if (std::ranges::find(taken, name) == taken.end()) free.push_back(name);
  }
  std::ranges::sort(free);
  return free;
}

// One f_hid function: its /dev/hidgN while the gadget is connected.
class TGadgetDevice::TFunction final : public IKernelInterface {
 public:
  explicit TFunction(std::string dir) : FDir(std::move(dir)) {}

  // The node of the function, found through the device number configfs shows.
  void Open() {
    // "dev" holds the character device's "major:minor", whose sysfs entry has a uevent with
    // DEVNAME.
    const std::string number = ReadText(FDir + "/dev");
    const std::string uevent = ReadText("/sys/dev/char/" + number + "/uevent");
    const size_t at = uevent.find("DEVNAME=");
    if (number.empty() || at == std::string::npos)
      throw TKernelError("no device node for " + FDir + " (device number \"" + number + "\")");
    // If no newline follows, find gives npos and substr stops at the end of the text.
    const std::string name = uevent.substr(at + 8, uevent.find('\n', at) - at - 8);
    const std::string node = "/dev/" + name;
    // devtmpfs makes the node as the function binds; give a slow machine a moment.
    int fd = -1;
    // Up to 50 tries 20 ms apart, about a second. Any error but ENOENT stops the loop at once.
    for (int attempt = 0; attempt < 50 && fd < 0; ++attempt) {
      fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0 && errno != ENOENT) break;
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (fd < 0) throw TKernelError("cannot open " + node + ": " + ErrorText(errno));
    // The pumps read FNode through Node() from other threads, so it changes only under the lock.
    std::lock_guard lock(FMutex);
    FNode = std::make_shared<TNode>(fd);
  }
  void Close() {
    std::lock_guard lock(FMutex);
    FNode.reset();
  }

  // Returns the bytes written. It returns 0, a dropped report rather than an error, when there is
  // no node, the host isn't listening, or the timeout passes; -1 for any other failure.
  int SendInput(std::span<const uint8_t> report, int timeoutMs) override {
    const std::shared_ptr<TNode> node = Node();
    if (!node) return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const ssize_t written = ::write(node->fd, report.data(), report.size());
      if (written >= 0) return static_cast<int>(written);
      // Not configured by the host yet, or gone: nobody listens.
      if (errno == ESHUTDOWN || errno == ENODEV) return 0;
      if (errno != EAGAIN && errno != EINTR) return -1;
      // The report before this one is still waiting for the host to fetch it.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // The deadline covers all retries, so several EAGAINs never wait longer than timeoutMs in
      // total.
      if (left.count() <= 0) return 0;
      pollfd wait = {node->fd, POLLOUT, 0};
      ::poll(&wait, 1, static_cast<int>(left.count()));
    }
  }

  int ReceiveOutput(std::span<uint8_t> buffer, int timeoutMs) override {
    const std::shared_ptr<TNode> node = Node();
    if (!node) {
      // Without a node it waits up to 50 ms, so a pump polling this does not spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 50)));
      return 0;
    }
    pollfd wait = {node->fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, timeoutMs);
    // A timeout or an interrupted poll reads as nothing received; only other poll failures give
    // -1.
    if (ready <= 0) return ready < 0 && errno != EINTR ? -1 : 0;
    const ssize_t read = ::read(node->fd, buffer.data(), buffer.size());
    // ESHUTDOWN, like EAGAIN and EINTR, counts as nothing read rather than as a failure.
    if (read < 0) return (errno == EAGAIN || errno == EINTR || errno == ESHUTDOWN) ? 0 : -1;
    return static_cast<int>(read);
  }

 private:
  // Copies the pointer under the lock, so the descriptor stays open for the whole call even if
  // Close runs meanwhile.
  std::shared_ptr<TNode> Node() {
    std::lock_guard lock(FMutex);
    return FNode;
  }

  const std::string FDir;
  std::mutex FMutex;
  std::shared_ptr<TNode> FNode;
};

// E.g. product id 0x1234 gives "<gadgetRoot>/brevak-1234". The layout's interfaces become
// functions in their order, and Interface(i) returns the i-th.
TGadgetDevice::TGadgetDevice(const TKernelDeviceLayout& layout, std::string udc, const std::string& gadgetRoot)
    : FDir(gadgetRoot + "/brevak-" + Hex4(layout.productId).substr(2)), FUdc(std::move(udc)) {
  if (::access(gadgetRoot.c_str(), F_OK) != 0)
    throw TKernelError("no " + gadgetRoot + ": load libcomposite (modprobe libcomposite) and mount configfs "
                       "(mount -t configfs none /sys/kernel/config)");
  // Every folder made is recorded so RemoveAll can undo it. errno is saved first, since RemoveAll
  // may change it.
  const auto makeDir = [this](const std::string& dir, const std::string& hint) {
    if (::mkdir(dir.c_str(), 0755) != 0) {
      const int error = errno;
      std::string message = "cannot make " + dir + ": " + ErrorText(error);
      if (error == EACCES || error == EPERM) message += " (making a USB gadget needs root)";
      else if (error == EEXIST) message += " (another emulator runs, or one ended without cleaning up: "
                                           "remove the gadget's folders or reboot)";
      else if (!hint.empty()) message += " (" + hint + ")";
      RemoveAll();
      throw TKernelError(message);
    }
    FMade.push_back(dir);
  };
  // value is a string or a byte span (the report descriptor); either picks the matching
  // WriteAttribute.
  const auto write = [this](const std::string& path, const auto& value) {
    if (const int error = WriteAttribute(path, value)) {
      RemoveAll();
      throw TKernelError("cannot write " + path + ": " + ErrorText(error));
    }
  };

  makeDir(FDir, {});
  write(FDir + "/idVendor", Hex4(layout.vendorId));
  write(FDir + "/idProduct", Hex4(layout.productId));
  write(FDir + "/bcdDevice", std::string("0x0100"));
  write(FDir + "/bcdUSB", std::string("0x0200"));
  makeDir(FDir + "/strings/0x409", {});
  write(FDir + "/strings/0x409/manufacturer", layout.manufacturer);
  write(FDir + "/strings/0x409/product", layout.product);
  write(FDir + "/strings/0x409/serialnumber", layout.serial);
  const std::string config = FDir + "/configs/c.1";
  makeDir(config, {});
  makeDir(config + "/strings/0x409", {});
  write(config + "/strings/0x409/configuration", std::string("HID"));
  write(config + "/MaxPower", std::string("100"));
  // Interfaces are numbered in the order their functions are linked into the configuration.
  for (const TKernelInterfaceLayout& interface : layout.interfaces) {
    // The function's folder is named after the interface number, e.g. "hid.if0".
    const std::string function = FDir + "/functions/hid.if" + std::to_string(interface.number);
    makeDir(function, "the kernel has no HID gadget function: modprobe usb_f_hid");
    write(function + "/protocol", std::string("0"));
    write(function + "/subclass", std::string("0"));
    write(function + "/report_length", std::to_string(interface.reportLength));
    write(function + "/report_desc", interface.reportDescriptor);
    const std::string link = config + "/hid.if" + std::to_string(interface.number);
    // Linking the function into c.1 is what puts it in the configuration; the link is recorded
    // like the folders.
    if (::symlink(function.c_str(), link.c_str()) != 0) {
      const int error = errno;
      RemoveAll();
      throw TKernelError("cannot link " + function + " into " + config + ": " + ErrorText(error));
    }
    FMade.push_back(link);
    FFunctions.push_back(std::make_unique<TFunction>(function));
  }
}

TGadgetDevice::~TGadgetDevice() { RemoveAll(); }

// Binding must come first: the nodes exist only once the functions are bound.
void TGadgetDevice::Connect() {
  if (const int error = WriteAttribute(FDir + "/UDC", FUdc)) {
    throw TKernelError("cannot bind " + FDir + " to the USB device controller " + FUdc + ": " + ErrorText(error) +
                       (error == EBUSY ? " (another gadget has it)" : ""));
  }
  try {
    for (const auto& function : FFunctions) function->Open();
  } catch (const TKernelError&) {
    // If a node cannot be opened, it unbinds again before rethrowing, so a failed Connect leaves
    // the gadget unbound.
    Disconnect();
    throw;
  }
}

// The nodes close first. A gadget that is already unbound (empty UDC) is not written; writing "\n"
// to UDC unbinds it.
void TGadgetDevice::Disconnect() {
  for (const auto& function : FFunctions) function->Close();
  if (!ReadText(FDir + "/UDC").empty()) {
    if (const int error = WriteAttribute(FDir + "/UDC", std::string("\n")))
      throw TKernelError("cannot unbind " + FDir + ": " + ErrorText(error));
  }
}

// at() throws std::out_of_range for an index past the interfaces.
IKernelInterface& TGadgetDevice::Interface(size_t index) { return *FFunctions.at(index); }

std::string TGadgetDevice::Describe() const { return "USB gadget " + FDir + " on " + FUdc; }

// Ignores every error, so it can run from the constructor's failure paths and the destructor. If
// nothing was made, UDC is not touched.
void TGadgetDevice::RemoveAll() noexcept {
  for (const auto& function : FFunctions) function->Close();
  if (!FMade.empty() && !ReadText(FDir + "/UDC").empty()) WriteAttribute(FDir + "/UDC", std::string("\n"));
  // configfs takes folders away with rmdir only, in the reverse order of their making.
  for (auto it = FMade.rbegin(); it != FMade.rend(); ++it) {
    struct stat info{};
    // Entries already gone are skipped. Links are unlinked and folders removed with rmdir.
    if (::lstat(it->c_str(), &info) != 0) continue;
    if (S_ISLNK(info.st_mode)) ::unlink(it->c_str());
    else ::rmdir(it->c_str());
  }
  // Cleared, so a second call, e.g. from the destructor, removes nothing.
  FMade.clear();
}

}  // namespace brevak
