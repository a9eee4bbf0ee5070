// The controller with the emulated wheel base plugged in: what a checked-out interface reports
// reaches the main thread in the order it was sent, and nothing does after the check-in.

#include <QThread>
#include <QtTest>

#include "device/uHidController.h"
#include "emulator/Emulator.h"

using namespace brevak;

class EmulatedDeliveryTest : public QObject {
  Q_OBJECT
 private slots:
  void reportsArriveInOrderOnTheMainThreadAndNoneAfterCheckIn() {
    auto wheel = std::make_shared<EmulatedWheelBase>();
    auto backend = std::make_unique<EmulatedHidBackend>();
    backend->Attach(wheel);
    THidController controller(std::move(backend));
    QTRY_COMPARE(controller.Count(), 2);

    THidDevice* device = nullptr;
    for (int idx = 0; idx < controller.Count() && !device; ++idx) {
      QVERIFY(controller.CheckOutByIndex(device, idx));
      if (device->InterfaceNumber() != EmulatedWheelBase::CommandInterface) controller.CheckIn(device);
    }
    QVERIFY(device);
    QVERIFY(device->HasReadWriteAccess());

    std::vector<int> numbers;
    bool offTheMainThread = false;
    connect(&controller, &THidController::OnDeviceData, this,
            [&](THidDevice*, quint8 reportId, const QByteArray& data) {
              offTheMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
              if (reportId == ReplyReportId) numbers.push_back(uint8_t(data[0]) | uint8_t(data[1]) << 8);
            });
    constexpr int Count = 200;  // within the emulated interface's queue
    for (int n = 0; n < Count; ++n) {
      const uint8_t report[] = {ReplyReportId, uint8_t(n), uint8_t(n >> 8)};
      wheel->InjectInputReport(EmulatedWheelBase::CommandInterface, report);
    }
    QTRY_COMPARE(int(numbers.size()), Count);
    for (int n = 0; n < Count; ++n) QCOMPARE(numbers[size_t(n)], n);
    QVERIFY(!offTheMainThread);

    // Reports the reader has taken but not yet handed over when the device is checked in are
    // dropped: check in before the event loop runs again, then let it run.
    for (int n = 0; n < Count; ++n) {
      const uint8_t report[] = {ReplyReportId, 0xFF, 0xFF};
      wheel->InjectInputReport(EmulatedWheelBase::CommandInterface, report);
    }
    QTRY_VERIFY(wheel->OpenConnectionCount(EmulatedWheelBase::CommandInterface) == 1);
    controller.CheckIn(device);
    QVERIFY(!device);
    QCOMPARE(wheel->OpenConnectionCount(EmulatedWheelBase::CommandInterface), 0);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(int(numbers.size()), Count);
  }
};

QTEST_MAIN(EmulatedDeliveryTest)
#include "EmulatedDeliveryTest.moc"
