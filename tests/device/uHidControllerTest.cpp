// The controller over a scripted backend: device events and their order, check-out and check-in,
// report delivery from the reader threads, writes.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

#include "device/uHidController.h"

using namespace brevak;

namespace {

enum class TAccess { ReadWrite, ReadOnly, None };

// What one scripted interface holds: input reports waiting to be read, what was written to it.
struct TFakeLine {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::vector<uint8_t>> reports;
  bool failReads = false;
  bool throwOnRead = false;
  std::optional<int> writeResult;  // unset: every byte goes out
  bool cancellable = false;        // its reads can be cancelled
  bool cancelled = false;
  std::vector<std::vector<uint8_t>> written;

  void Push(std::vector<uint8_t> report) {
    std::lock_guard guard(lock);
    reports.push_back(std::move(report));
    changed.notify_all();
  }
  void WaitDrained() {
    std::unique_lock guard(lock);
    changed.wait(guard, [this] { return reports.empty(); });
  }
};

class TFakeConnection final : public IHidConnection {
 public:
  explicit TFakeConnection(std::shared_ptr<TFakeLine> line) : FLine(std::move(line)) {}

  int Read(std::span<uint8_t> buffer, int timeoutMs) override {
    std::unique_lock guard(FLine->lock);
    FLine->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] {
      return FLine->failReads || FLine->throwOnRead || FLine->cancelled || !FLine->reports.empty();
    });
    if (FLine->cancelled) return 0;
    if (FLine->throwOnRead) throw std::runtime_error("the driver broke");
    if (FLine->failReads) return -1;
    if (FLine->reports.empty()) return 0;
    const std::vector<uint8_t> report = std::move(FLine->reports.front());
    FLine->reports.pop_front();
    FLine->changed.notify_all();
    const std::size_t count = std::min(report.size(), buffer.size());
    std::copy_n(report.begin(), count, buffer.begin());
    return static_cast<int>(count);
  }

  bool ReadCancellable() const override {
    std::lock_guard guard(FLine->lock);
    return FLine->cancellable;
  }
  void CancelRead() override {
    std::lock_guard guard(FLine->lock);
    FLine->cancelled = FLine->cancellable;
    FLine->changed.notify_all();
  }

  int Write(std::span<const uint8_t> report) override {
    std::lock_guard guard(FLine->lock);
    FLine->written.emplace_back(report.begin(), report.end());
    return FLine->writeResult.value_or(static_cast<int>(report.size()));
  }

 private:
  std::shared_ptr<TFakeLine> FLine;
};

class TFakeBackend final : public IHidBackend {
 public:
  explicit TFakeBackend(std::vector<THidDeviceInfo> devices) : FDevices(std::move(devices)) {}

  std::vector<THidDeviceInfo> EnumerateDevices() override {
    std::lock_guard guard(FLock);
    ++FScansOfCurrentList;
    if (FFailingScans > 0) {
      --FFailingScans;
      throw std::runtime_error("the device list is unreadable");
    }
    return FDevices;
  }

  std::unique_ptr<IHidConnection> Open(const std::string& path, bool readWrite) override {
    std::lock_guard guard(FLock);
    ++FOpens[path];
    const auto access = FAccess.contains(path) ? FAccess[path] : TAccess::ReadWrite;
    const bool allowed = readWrite ? access == TAccess::ReadWrite : access != TAccess::None;
    if (!allowed) return nullptr;
    return std::make_unique<TFakeConnection>(LineLocked(path));
  }

  // Notices come, but the tests also count on the quick periodic scan (an access granted later).
  bool WatchDevices(std::function<void()> changed) override {
    FChanged = std::move(changed);
    return false;
  }

  // Replaces the listing and gives the controller notice, as a hotplug monitor would.
  void SetDevices(std::vector<THidDeviceInfo> devices) {
    {
      std::lock_guard guard(FLock);
      FDevices = std::move(devices);
      FScansOfCurrentList = 0;
    }
    FChanged();
  }
  // How many scans have taken the listing since SetDevices. Once two have, the controller has
  // been handed the first one: the watcher hands a list over before it scans again.
  int ScansOfCurrentList() {
    std::lock_guard guard(FLock);
    return FScansOfCurrentList;
  }
  void FailScans(int count) {
    std::lock_guard guard(FLock);
    FFailingScans = count;
  }
  int Opens(const std::string& path) {
    std::lock_guard guard(FLock);
    return FOpens[path];
  }
  void SetAccess(const std::string& path, TAccess access) {
    std::lock_guard guard(FLock);
    FAccess[path] = access;
  }
  std::shared_ptr<TFakeLine> Line(const std::string& path) {
    std::lock_guard guard(FLock);
    return LineLocked(path);
  }

 private:
  std::shared_ptr<TFakeLine> LineLocked(const std::string& path) {
    auto& line = FLines[path];
    if (!line) line = std::make_shared<TFakeLine>();
    return line;
  }

  std::mutex FLock;
  std::vector<THidDeviceInfo> FDevices;
  int FScansOfCurrentList = 0;
  int FFailingScans = 0;
  std::map<std::string, int> FOpens;
  std::map<std::string, TAccess> FAccess;
  std::map<std::string, std::shared_ptr<TFakeLine>> FLines;
  std::function<void()> FChanged;
};

THidDeviceInfo Info(const std::string& path, uint16_t productId = 0x6000) {
  THidDeviceInfo info;
  info.path = path;
  info.vendorId = 0x6699;
  info.productId = productId;
  info.interfaceNumber = 0;
  info.productName = QString::fromStdString("Device " + path);
  info.outputReportByteLength = 64;
  return info;
}

QByteArray Bytes(std::initializer_list<uint8_t> bytes) {
  QByteArray result;
  for (uint8_t byte : bytes) result.append(static_cast<char>(byte));
  return result;
}

bool OnMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// A controller over a fake backend, with every device event written to `log` as it is raised.
struct TRig {
  explicit TRig(std::vector<THidDeviceInfo> devices, THidController::TDeviceFilter ours = {}) {
    auto fake = std::make_unique<TFakeBackend>(std::move(devices));
    backend = fake.get();
    controller = std::make_unique<THidController>(std::move(fake), std::move(ours));
    QObject::connect(controller.get(), &THidController::OnError, [this](const QString& message) {
      errors << message;
    });
    QObject::connect(controller.get(), &THidController::OnReportsDropped, [this](quint64 count) { dropped += count; });
    QObject::connect(controller.get(), &THidController::OnArrival, [this](THidDevice* device) {
      log << "arrival:" + QString::fromStdString(device->Path());
      allOnMainThread = allOnMainThread && OnMainThread();
    });
    QObject::connect(controller.get(), &THidController::OnDeviceUnplug, [this](THidDevice* device) {
      log << QString("unplug:%1:%2").arg(QString::fromStdString(device->Path())).arg(int{device->IsPluggedIn()});
      allOnMainThread = allOnMainThread && OnMainThread();
    });
    QObject::connect(controller.get(), &THidController::OnDeviceChange, [this] {
      log << "change";
      allOnMainThread = allOnMainThread && OnMainThread();
    });
    QObject::connect(controller.get(), &THidController::OnDeviceData,
                     [this](THidDevice* device, quint8 reportId, const QByteArray& data) {
                       reports.push_back({device, reportId, data});
                       allOnMainThread = allOnMainThread && OnMainThread();
                     });
  }

  // Waits for the first scan's events and forgets them.
  bool Started() {
    if (!QTest::qWaitFor([this] { return log.contains("change"); })) return false;
    log.clear();
    return true;
  }

  THidDevice* CheckOut(int idx) {
    THidDevice* device = nullptr;
    controller->CheckOutByIndex(device, idx);
    return device;
  }

  struct TReport {
    THidDevice* device;
    quint8 reportId;
    QByteArray data;
  };

  TFakeBackend* backend = nullptr;
  std::unique_ptr<THidController> controller;
  QStringList log;
  QStringList errors;
  quint64 dropped = 0;
  std::vector<TReport> reports;
  bool allOnMainThread = true;
};

}  // namespace

class THidControllerTest : public QObject {
  Q_OBJECT

 private slots:
  void devicesPresentAtStartArriveOnceTheLoopRuns_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("none") << QStringList{} << QStringList{"change"};
    QTest::newRow("two") << QStringList{"A", "B"} << QStringList{"arrival:A", "arrival:B", "change"};
    // hidapi lists an interface once per collection, all with the same path.
    QTest::newRow("same path twice") << QStringList{"A", "A"} << QStringList{"arrival:A", "change"};
  }
  void devicesPresentAtStartArriveOnceTheLoopRuns() {
    QFETCH(QStringList, paths);
    QFETCH(QStringList, events);
    std::vector<THidDeviceInfo> devices;
    for (const QString& path : paths) devices.push_back(Info(path.toStdString()));
    TRig rig(devices);
    QVERIFY(rig.log.isEmpty());  // nothing is raised before the event loop runs
    QTRY_VERIFY(rig.log.contains("change"));
    QCOMPARE(rig.log, events);
    QCOMPARE(rig.controller->Count(), events.size() - 1);
    QVERIFY(rig.allOnMainThread);
  }

  void listChangeRaisesUnplugsThenArrivalsThenOneChange() {
    TRig rig({Info("A"), Info("B")});
    QVERIFY(rig.Started());

    rig.backend->SetDevices({Info("B"), Info("C")});
    QTRY_VERIFY(rig.log.contains("change"));
    QCOMPARE(rig.log, (QStringList{"unplug:A:0", "arrival:C", "change"}));
    QVERIFY(rig.allOnMainThread);

    QStringList enumerated;
    rig.controller->OnEnumerate = [&](THidDevice* device, int idx) {
      enumerated << QString("%1@%2").arg(QString::fromStdString(device->Path())).arg(idx);
      return true;
    };
    rig.controller->Enumerate();
    QCOMPARE(enumerated, (QStringList{"B@0", "C@1"}));

    enumerated.clear();
    rig.controller->OnEnumerate = [&](THidDevice* device, int) {
      enumerated << QString::fromStdString(device->Path());
      return false;
    };
    rig.controller->Enumerate();
    QCOMPARE(enumerated, QStringList{"B"});
  }

  void changedListingUnderTheSamePathIsAReplug() {
    TRig rig({Info("A", 0x6000)});
    QVERIFY(rig.Started());
    rig.backend->SetDevices({Info("A", 0x7000)});
    QTRY_VERIFY(rig.log.contains("change"));
    QCOMPARE(rig.log, (QStringList{"unplug:A:0", "arrival:A", "change"}));
  }

  // A handler may run the event loop (the shifter's configuration load does): a list change that
  // comes in meanwhile must not move or free the devices under the running enumeration.
  void listChangeWaitsForARunningEnumeration() {
    TRig rig({Info("A"), Info("B")});
    QVERIFY(rig.Started());
    QStringList seen;
    bool handedOver = false;
    rig.controller->OnEnumerate = [&](THidDevice* device, int idx) {
      if (idx == 0) {
        rig.backend->SetDevices({});
        handedOver = QTest::qWaitFor([&] { return rig.backend->ScansOfCurrentList() >= 2; });
        QCoreApplication::processEvents();
      }
      seen << QString("%1@%2:%3").arg(QString::fromStdString(device->Path())).arg(idx).arg(int{device->IsPluggedIn()});
      return true;
    };
    rig.controller->Enumerate();
    QVERIFY(handedOver);
    QCOMPARE(seen, (QStringList{"A@0:1", "B@1:1"}));
    QVERIFY(rig.log.isEmpty());
    QTRY_VERIFY(rig.log.contains("change"));
    QCOMPARE(rig.log, (QStringList{"unplug:A:0", "unplug:B:0", "change"}));
    QCOMPARE(rig.controller->Count(), 0);
  }

  void aCheckedOutDeviceOutlivesItsUnplug() {
    TRig rig({Info("A")});
    QVERIFY(rig.Started());
    THidDevice* old = rig.CheckOut(0);
    QVERIFY(old != nullptr);

    rig.backend->SetDevices({});
    QTRY_VERIFY(rig.log.contains("change"));
    QVERIFY(!old->IsPluggedIn());
    QCOMPARE(old->Path(), std::string("A"));

    rig.log.clear();
    rig.backend->SetDevices({Info("A")});
    QTRY_VERIFY(rig.log.contains("change"));
    THidDevice* replugged = rig.CheckOut(0);
    QVERIFY(replugged != nullptr);
    QVERIFY(replugged != old);
    QVERIFY(replugged->IsPluggedIn());
    QVERIFY(!old->IsPluggedIn());

    rig.controller->CheckIn(old);
    QCOMPARE(old, nullptr);
    QCOMPARE(rig.controller->Count(), 1);
  }

  void aDeviceIsHandedOutOnlyOnce() {
    TRig rig({Info("A")});
    QVERIFY(rig.Started());
    THidDevice* first = rig.CheckOut(0);
    QVERIFY(first != nullptr);

    THidDevice* second = first;
    QVERIFY(!rig.controller->CheckOutByIndex(second, 0));
    QCOMPARE(second, nullptr);
    THidDevice* outOfRange = first;
    QVERIFY(!rig.controller->CheckOutByIndex(outOfRange, 1));
    QCOMPARE(outOfRange, nullptr);

    rig.controller->CheckIn(first);
    QCOMPARE(first, nullptr);
    QVERIFY(rig.controller->CheckOutByIndex(second, 0));
    QVERIFY(second != nullptr);
  }

  void checkOutFallsBackToReadOnly_data() {
    QTest::addColumn<TAccess>("access");
    QTest::addColumn<bool>("checkedOut");
    QTest::addColumn<bool>("readWrite");
    QTest::newRow("read/write") << TAccess::ReadWrite << true << true;
    QTest::newRow("read only") << TAccess::ReadOnly << true << false;
    QTest::newRow("refused") << TAccess::None << false << false;
  }
  void checkOutFallsBackToReadOnly() {
    QFETCH(TAccess, access);
    QFETCH(bool, checkedOut);
    QFETCH(bool, readWrite);
    TRig rig({Info("A")});
    QVERIFY(rig.Started());
    rig.backend->SetAccess("A", access);
    THidDevice* device = nullptr;
    QCOMPARE(rig.controller->CheckOutByIndex(device, 0), checkedOut);
    QCOMPARE(device != nullptr, checkedOut);
    if (device) QCOMPARE(device->HasReadWriteAccess(), readWrite);
  }

  // Right after a plug-in the system may not yet let the user write to the device; once it does,
  // the interface is listed again, now writable, so the window can take it as the command channel.
  void writeAccessGrantedLaterIsNoticed() {
    TRig rig({});
    QVERIFY(rig.Started());
    auto listedWritable = [&] {
      bool writable = false;
      rig.controller->OnEnumerate = [&](THidDevice* hidDev, int) {
        writable = hidDev->HasReadWriteAccess();
        return true;
      };
      rig.controller->Enumerate();
      return writable;
    };
    rig.backend->SetAccess("A", TAccess::ReadOnly);
    rig.backend->SetDevices({Info("A")});
    QTRY_COMPARE(rig.log, QStringList({"arrival:A", "change"}));
    QVERIFY(!listedWritable());
    rig.log.clear();

    rig.backend->SetAccess("A", TAccess::ReadWrite);
    rig.backend->SetDevices({Info("A")});  // the same listing, looked at again
    QTRY_COMPARE(rig.log, QStringList({"unplug:A:0", "arrival:A", "change"}));
    QVERIFY(listedWritable());
  }

  void reportsArriveInOrderOnTheMainThread_data() {
    QTest::addColumn<TAccess>("access");
    QTest::newRow("read/write") << TAccess::ReadWrite;
    QTest::newRow("read only") << TAccess::ReadOnly;
  }
  void reportsArriveInOrderOnTheMainThread() {
    QFETCH(TAccess, access);
    TRig rig({Info("A")});
    QVERIFY(rig.Started());
    rig.backend->SetAccess("A", access);
    THidDevice* device = rig.CheckOut(0);
    QVERIFY(device != nullptr);

    constexpr int kCount = 300;
    auto line = rig.backend->Line("A");
    line->Push({65});  // a report without data bytes
    for (int i = 0; i < kCount; ++i) line->Push({1, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0xEE});
    QTRY_COMPARE(static_cast<int>(rig.reports.size()), kCount + 1);

    QCOMPARE(rig.reports[0].reportId, quint8{65});
    QVERIFY(rig.reports[0].data.isEmpty());
    for (int i = 0; i < kCount; ++i) {
      const auto& report = rig.reports[static_cast<std::size_t>(i) + 1];
      QCOMPARE(report.device, device);
      QCOMPARE(report.reportId, quint8{1});
      QCOMPARE(report.data, Bytes({static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0xEE}));
    }
    QVERIFY(rig.allOnMainThread);

    // Reports still in flight when the controller goes must not reach anything.
    for (int i = 0; i < kCount; ++i) line->Push({1, 0, 0, 0});
  }

  // The line for a report is made on its reader thread and handed over with that report.
  void reportLinesAreMadeOffTheMainThreadAndDeliveredWithTheirReport() {
    TRig rig({Info("A")});
    std::atomic<bool> madeOnMainThread = false;
    rig.controller->SetReportLines([&](const THidDevice& device, quint8 reportId, const QByteArray& data) {
      if (OnMainThread()) madeOnMainThread = true;
      return reportId == 1 ? QString::fromStdString(device.Path()) + QString::fromLatin1(data.toHex()) : QString();
    });
    QStringList lines;
    QObject::connect(rig.controller.get(), &THidController::OnDeviceData,
                     [&](THidDevice*, quint8, const QByteArray&, const QString& line) { lines << line; });
    QVERIFY(rig.Started());
    QVERIFY(rig.CheckOut(0) != nullptr);
    auto line = rig.backend->Line("A");
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
      line->Push({static_cast<uint8_t>(i % 3 == 0 ? 65 : 1), static_cast<uint8_t>(i)});
      expected << (i % 3 == 0 ? QString() : QStringLiteral("A%1").arg(i, 2, 16, QLatin1Char('0')));
    }
    QTRY_COMPARE(lines.size(), expected.size());
    QCOMPARE(lines, expected);
    QVERIFY(!madeOnMainThread);
  }

  // Reports read before a check-in but delivered after it belong to the old check-out; a new
  // check-out of the same device must not receive them either.
  void noReportsAfterCheckIn() {
    TRig rig({Info("A")});
    QVERIFY(rig.Started());
    THidDevice* device = rig.CheckOut(0);
    auto line = rig.backend->Line("A");
    for (uint8_t i = 0; i < 50; ++i) line->Push({65, i});
    line->WaitDrained();             // read and handed over, but not delivered: no event loop ran
    rig.controller->CheckIn(device);  // the last one is handed over before the reader is joined
    device = rig.CheckOut(0);
    QVERIFY(device != nullptr);
    QCoreApplication::sendPostedEvents(rig.controller.get());
    QCOMPARE(static_cast<int>(rig.reports.size()), 0);

    line->Push({65, 99});
    QTRY_COMPARE(static_cast<int>(rig.reports.size()), 1);
    QCOMPARE(rig.reports[0].data, Bytes({99}));
  }

  // A connection whose read can be cancelled has it cancelled when the device is checked in, rather
  // than left to run out its (long) time-out while the main thread waits.
  void checkInCancelsAWaitingRead() {
    TRig rig({Info("A")});
    QVERIFY(rig.Started());
    auto line = rig.backend->Line("A");
    line->cancellable = true;
    THidDevice* device = rig.CheckOut(0);
    line->Push({65, 1});
    QTRY_COMPARE(static_cast<int>(rig.reports.size()), 1);  // the reader runs and waits for the next
    rig.controller->CheckIn(device);
    std::lock_guard guard(line->lock);
    QVERIFY(line->cancelled);
  }

  void aReadErrorEndsDeliveryWithoutHarm() {
    TRig rig({Info("A")});
    QVERIFY(rig.Started());
    THidDevice* device = rig.CheckOut(0);
    auto line = rig.backend->Line("A");
    rig.backend->SetDevices({});
    {
      std::lock_guard guard(line->lock);
      line->failReads = true;
    }
    line->changed.notify_all();
    // The failed read asks for a scan of its own; a device already gone raises nothing more.
    QVERIFY(QTest::qWaitFor([&] { return rig.backend->ScansOfCurrentList() >= 3; }));
    QCoreApplication::sendPostedEvents(rig.controller.get());
    QCOMPARE(rig.log, QStringList({"unplug:A:0", "change"}));
    rig.controller->CheckIn(device);
    QCOMPARE(device, nullptr);

    {
      std::lock_guard guard(line->lock);
      line->failReads = false;
    }
    rig.log.clear();
    rig.backend->SetDevices({Info("A")});
    QTRY_VERIFY(rig.log.contains("change"));
    device = rig.CheckOut(0);
    QVERIFY(device != nullptr);
    line->Push({65, 7});
    QTRY_COMPARE(static_cast<int>(rig.reports.size()), 1);
  }

  // Only our devices are opened to find out whether they can be written; the others are listed.
  void onlyOurDevicesAreOpened() {
    THidDeviceInfo mouse = Info("mouse");
    mouse.vendorId = 0x046D;
    TRig rig({Info("ours"), mouse}, [](const THidDeviceInfo& info) { return info.vendorId == 0x6699; });
    QVERIFY(rig.Started());
    QCOMPARE(rig.controller->Count(), 2);
    QCOMPARE(rig.backend->Opens("mouse"), 0);
    QVERIFY(rig.backend->Opens("ours") > 0);
  }

  // The main thread is busy while a device streams: beyond the bound, the oldest droppable
  // reports make room and are counted; the others all arrive, everything in the order read.
  void whenTheWindowFallsBehindOnlyDroppableReportsAreDropped() {
    TRig rig({Info("A")});
    rig.controller->SetDroppableReports([](const THidDevice&, quint8 reportId, const QByteArray&) { return reportId == 1; });
    QVERIFY(rig.Started());
    QVERIFY(rig.CheckOut(0) != nullptr);
    auto line = rig.backend->Line("A");
    constexpr int kStreamed = 3000;
    for (int i = 0; i < kStreamed; ++i) {
      line->Push({1, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
      if (i % 100 == 0) line->Push({65, static_cast<uint8_t>(i / 100)});
    }
    line->WaitDrained();  // all read while the main thread did nothing
    QVERIFY(rig.controller->PendingReports() <= THidController::MaxPendingReports);
    const quint64 dropped = rig.controller->DroppedReports();
    QVERIFY(dropped > 0);
    QTRY_COMPARE(rig.reports.size(), std::size_t(kStreamed + kStreamed / 100 - dropped));
    QCOMPARE(rig.dropped, dropped);

    std::vector<int> streamed;
    int replies = 0;
    for (const auto& report : rig.reports) {
      if (report.reportId == 65) {
        QCOMPARE(int(uint8_t(report.data[0])), replies++);
      } else {
        streamed.push_back(uint8_t(report.data[0]) | uint8_t(report.data[1]) << 8);
      }
    }
    QCOMPARE(replies, kStreamed / 100);
    // The newest streamed reports, without a gap.
    for (std::size_t i = 0; i < streamed.size(); ++i) QCOMPARE(streamed[i], int(kStreamed - streamed.size() + i));
  }

  // A device that floods the window with reports that aren't droppable (a shifter streaming its
  // position far faster than the window takes them) can't make the queue grow without end: beyond
  // its bound the newest are dropped and counted, and the ones kept arrive in order.
  void aFloodOfReportsThatArentDroppableIsBounded() {
    TRig rig({Info("A")});
    QVERIFY(rig.Started());
    QVERIFY(rig.CheckOut(0) != nullptr);
    auto line = rig.backend->Line("A");
    constexpr int kSent = int(THidController::MaxQueuedReports) + 500;
    for (int i = 0; i < kSent; ++i) line->Push({65, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
    line->WaitDrained();  // all read while the main thread did nothing
    QCOMPARE(rig.controller->PendingReports(), THidController::MaxQueuedReports);
    QCOMPARE(rig.controller->DroppedReports(), quint64(500));
    QTRY_COMPARE(rig.reports.size(), THidController::MaxQueuedReports);
    QCOMPARE(rig.dropped, quint64(500));
    for (std::size_t i = 0; i < rig.reports.size(); ++i)
      QCOMPARE(int(uint8_t(rig.reports[i].data[0]) | uint8_t(rig.reports[i].data[1]) << 8), int(i & 0xFFFF));
  }

  // A failing scan is reported and the next one works; a reader that throws ends, is reported,
  // and its device counts as unplugged and arrives again.
  void exceptionsOnTheWatcherAndTheReadersAreReported() {
    TRig rig({Info("A")});
    QVERIFY(rig.Started());
    rig.backend->FailScans(3);
    rig.backend->SetDevices({Info("A"), Info("B")});
    QTRY_COMPARE(rig.controller->Count(), 2);
    QCOMPARE(rig.errors, QStringList{"Looking for HID devices failed: the device list is unreadable"});

    rig.log.clear();
    QVERIFY(rig.CheckOut(0) != nullptr);
    auto line = rig.backend->Line("A");
    {
      std::lock_guard guard(line->lock);
      line->throwOnRead = true;
    }
    line->changed.notify_all();
    QTRY_COMPARE(rig.errors.size(), 2);
    QCOMPARE(rig.errors[1], QStringLiteral("Reading from A failed: the driver broke"));
    QTRY_VERIFY(rig.log.contains("arrival:A"));
    QCOMPARE(rig.log.first(), QStringLiteral("unplug:A:0"));
  }

  // Unplugged and plugged in again between two scans, a device lists as before, but the connection
  // of its check-out is dead: it is raised as unplugged, and the listed one arrives anew.
  void aDeadConnectionIsAReplug() {
    TRig rig({Info("A"), Info("B")});
    QVERIFY(rig.Started());
    THidDevice* old = rig.CheckOut(0);
    auto line = rig.backend->Line("A");
    {
      std::lock_guard guard(line->lock);
      line->failReads = true;
    }
    line->changed.notify_all();
    QTRY_VERIFY(rig.log.contains("change"));
    QCOMPARE(rig.log, (QStringList{"unplug:A:0", "arrival:A", "change"}));
    QVERIFY(!old->IsPluggedIn());

    {
      std::lock_guard guard(line->lock);
      line->failReads = false;
    }
    THidDevice* replugged = rig.CheckOut(0);
    QVERIFY(replugged != nullptr);
    QVERIFY(replugged != old);
    QCOMPARE(replugged->Path(), std::string("A"));
    rig.controller->CheckIn(old);
    line->Push({65, 7});
    QTRY_COMPARE(static_cast<int>(rig.reports.size()), 1);
    QCOMPARE(rig.reports[0].device, replugged);
    QCOMPARE(rig.controller->Count(), 2);
  }

  void writeFile_data() {
    QTest::addColumn<bool>("checkOut");
    QTest::addColumn<TAccess>("access");
    QTest::addColumn<int>("writeResult");  // what the connection answers; -2: every byte
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("writesSeen");
    QTest::newRow("all bytes out") << true << TAccess::ReadWrite << -2 << true << 4 << 1;
    QTest::newRow("not checked out") << false << TAccess::ReadWrite << -2 << false << 0 << 0;
    QTest::newRow("read-only") << true << TAccess::ReadOnly << -2 << false << 0 << 0;
    QTest::newRow("write failed") << true << TAccess::ReadWrite << -1 << false << 0 << 1;
    QTest::newRow("short write") << true << TAccess::ReadWrite << 3 << false << 3 << 1;
  }
  void writeFile() {
    QFETCH(bool, checkOut);
    QFETCH(TAccess, access);
    QFETCH(int, writeResult);
    QFETCH(bool, ok);
    QFETCH(int, written);
    QFETCH(int, writesSeen);
    TRig rig({Info("A")});
    QVERIFY(rig.Started());
    rig.backend->SetAccess("A", access);
    auto line = rig.backend->Line("A");
    if (writeResult != -2) line->writeResult = writeResult;
    THidDevice* device = nullptr;
    if (checkOut) {
      device = rig.CheckOut(0);
    } else {
      rig.controller->OnEnumerate = [&](THidDevice* listed, int) {
        device = listed;
        return false;
      };
      rig.controller->Enumerate();
    }
    QVERIFY(device != nullptr);

    const std::vector<uint8_t> report{20, 1, 2, 3};
    uint32_t writtenCount = 99;
    QCOMPARE(device->WriteFile(report.data(), static_cast<uint32_t>(report.size()), writtenCount), ok);
    QCOMPARE(static_cast<int>(writtenCount), written);
    std::lock_guard guard(line->lock);
    QCOMPARE(static_cast<int>(line->written.size()), writesSeen);
    if (writesSeen > 0) QVERIFY(line->written[0] == report);
  }
};

QTEST_GUILESS_MAIN(THidControllerTest)
#include "uHidControllerTest.moc"
