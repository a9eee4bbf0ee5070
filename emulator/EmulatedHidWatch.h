#pragma once
// The backend's device-list watch, shared with the devices attached to it: a device calls
// Notify when it is plugged or unplugged; the backend clears it when it goes away, so a device
// that outlives its backend calls nothing.

#include <functional>
#include <mutex>

namespace brevak {

class EmulatedHidWatch {
 public:
  void Set(std::function<void()> changed) {
    std::lock_guard lock(FMutex);
    FChanged = std::move(changed);
  }
  // Held while the callback runs, so Set returns only once no call is in flight. The callback
  // must therefore not plug or unplug a device of the same backend itself.
  void Notify() {
    std::lock_guard lock(FMutex);
    if (FChanged) FChanged();
  }

 private:
  std::mutex FMutex;
  std::function<void()> FChanged;
};

}  // namespace brevak
