// Plug and unplug reach the window at once through the backend's notice, not through the
// periodic scan, which is only a slow safety net when notices come.

#include <atomic>

#include <QSignalSpy>
#include <QTest>

#include "device/uHidController.h"
#include "emulator/Emulator.h"

namespace brevak {

namespace {
// The emulated backend, counting the scans of the device list.
class TCountingBackend final : public IHidBackend {
 public:
  explicit TCountingBackend(std::unique_ptr<EmulatedHidBackend> inner) : FInner(std::move(inner)) {}
  std::vector<THidDeviceInfo> EnumerateDevices() override {
    ++scans;
    return FInner->EnumerateDevices();
  }
  std::unique_ptr<IHidConnection> Open(const std::string& path, bool readWrite) override {
    return FInner->Open(path, readWrite);
  }
  bool WatchDevices(std::function<void()> changed) override { return FInner->WatchDevices(std::move(changed)); }

  std::atomic<int> scans = 0;

 private:
  std::unique_ptr<EmulatedHidBackend> FInner;
};
}  // namespace

class HotPlugTest : public QObject {
  Q_OBJECT
 private slots:
  void plugAndUnplugAreNoticedWithoutWaitingForAScan() {
    auto wheel = std::make_shared<EmulatedWheelBase>();
    wheel->Unplug();
    auto inner = std::make_unique<EmulatedHidBackend>();
    inner->Attach(wheel);
    auto backend = std::make_unique<TCountingBackend>(std::move(inner));
    TCountingBackend* counting = backend.get();
    THidController controller(std::move(backend));
    QSignalSpy changes(&controller, &THidController::OnDeviceChange);
    QTRY_COMPARE(changes.size(), 1);  // the first scan, with nothing plugged in
    const int scansAtStart = counting->scans;

    QSignalSpy arrivals(&controller, &THidController::OnArrival);
    QSignalSpy unplugs(&controller, &THidController::OnDeviceUnplug);
    wheel->Plug();
    QTRY_COMPARE(arrivals.size(), 2);  // both interfaces
    wheel->Unplug();
    QTRY_COMPARE(unplugs.size(), 2);
    // One scan per notice: the safety-net scan (seconds apart) played no part.
    QCOMPARE(counting->scans - scansAtStart, 2);
  }
};

}  // namespace brevak

QTEST_GUILESS_MAIN(brevak::HotPlugTest)
#include "HotPlugTest.moc"
