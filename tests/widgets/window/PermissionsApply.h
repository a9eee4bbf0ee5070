#pragma once
// File permissions that hold for root too, for tests of files the window can't read or write.

#include <cstring>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brevak::testkit {

// Makes this thread (the window's) subject to file permissions even when the tests run as root,
// for as long as it lives; threads started meanwhile (the window's file worker) keep that.
class TPermissionsApply {
 public:
  TPermissionsApply() {
    if (syscall(SYS_capget, Header(), FSaved) != 0) return;
    __user_cap_data_struct lowered[2];
    std::memcpy(lowered, FSaved, sizeof lowered);
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      lowered[cap / 32].effective &= ~(1u << (cap % 32));
    FLowered = syscall(SYS_capset, Header(), lowered) == 0;
  }
  ~TPermissionsApply() {
    if (FLowered) syscall(SYS_capset, Header(), FSaved);
  }
  TPermissionsApply(const TPermissionsApply&) = delete;
  TPermissionsApply& operator=(const TPermissionsApply&) = delete;

 private:
  __user_cap_header_struct* Header() {
    FHeader = {_LINUX_CAPABILITY_VERSION_3, 0};
    return &FHeader;
  }
  __user_cap_header_struct FHeader{};
  __user_cap_data_struct FSaved[2]{};
  bool FLowered = false;
};

}  // namespace brevak::testkit
