// Device input is untrusted: reports of every length, with any report id and any content, from
// both wheel base interfaces and from the shifter, never bring the window down, and it goes on
// working with both devices afterwards.

#include <QLabel>
#include <QRandomGenerator>

#include "WindowFixture.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::TWindowFixture;

namespace {

using testkit::TBytes;

struct TSource {
  const char* name;
  EmulatedDevice* device;
  int interfaceNumber;
  const char* tab;          // where the window reads this source's reports
  TBytes replyHead;         // what comes before a reply's type byte
  TBytes types;             // reply types the window knows, and one it doesn't
  TBytes requestIds;        // ids of the replies the window takes (while pending, or 255)
};

TBytes RandomBytes(QRandomGenerator& random, size_t count) {
  TBytes bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random.bounded(256));
  return bytes;
}

}  // namespace

class GarbageTest : public QObject {
  Q_OBJECT
 private slots:
  void garbageNeverBreaksTheWindow() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    QRandomGenerator random(20240607);
    const TBytes wheelTypes = {0, 1, 2, 3, 4, 5, 6, 7, 160, 161, 175, 176, 254};
    const TBytes wheelIds = {255, 224, 225, 226, 227, 228, 229, 230};
    const TSource sources[] = {
        {"wheel base, command interface", f.wheel.get(), EmulatedWheelBase::CommandInterface, "TabBase",
         {ReplyReportId}, wheelTypes, wheelIds},
        {"wheel base, second interface", f.wheel.get(), EmulatedWheelBase::DataInterface, "TabBase",
         {EmulatedWheelBase::DataInterfaceReportId, EmulatedWheelBase::DataInterfaceLeadByte}, wheelTypes, wheelIds},
        {"shifter", f.shifter.get(), EmulatedShifter::Interface, "TabShifter", {ReplyReportId},
         {ShifterReportKind::Position, ShifterReportKind::Config, ShifterReportKind::FirmwareVersion, 0x42},
         {EmulatedShifter::ShifterRequestId}},
    };

    for (const TSource& source : sources) {
      f.Show(source.tab);
      QVERIFY2(f.Sync(*source.device, source.interfaceNumber), source.name);

      // Any report id, any length.
      const uint8_t someId = static_cast<uint8_t>(random.bounded(256));
      source.device->InjectInputReport(source.interfaceNumber, TBytes());
      for (const uint8_t reportId : {uint8_t(1), ReplyReportId, someId})
        for (size_t length = 1; length <= EmulatedInputReportSize; ++length)
          source.device->InjectGarbageReport(source.interfaceNumber, reportId, length, random.generate());
      QVERIFY2(f.Sync(*source.device, source.interfaceNumber), source.name);

      // Replies the window takes, with random bodies of every length.
      for (const uint8_t type : source.types) {
        if (source.device == f.wheel.get())
          for (const uint8_t id : source.requestIds)
            if (id != 255) f.MarkPending(id);
        for (size_t length = source.replyHead.size(); length <= EmulatedInputReportSize; ++length) {
          TBytes report = source.replyHead;
          report.push_back(type);
          report.push_back(source.requestIds[length % source.requestIds.size()]);
          const TBytes body = RandomBytes(random, EmulatedInputReportSize);
          report.insert(report.end(), body.begin(), body.end());
          report.resize(length);
          source.device->InjectInputReport(source.interfaceNumber, report);
        }
        QVERIFY2(f.Sync(*source.device, source.interfaceNumber), source.name);
      }
    }

    // Both devices still answer and are understood.
    f.Show("TabBase");
    QVERIFY(f.Sync(*f.wheel, EmulatedWheelBase::CommandInterface));  // the tab's own reads are answered
    f.wheel->SetObject(ObjectType::FirmwareVersion, TBytes{4, 3, 2, 1});
    f.wheel->ClearReceived();
    f.form->RequestFirmware();
    QTRY_COMPARE(f.Panel(9), QStringLiteral("4.3.2.1"));
    QCOMPARE(f.wheel->AcknowledgedIds(), TBytes{224});
    QCOMPARE(f.Panel(3), QStringLiteral("Connected"));

    f.form->show();
    f.Show("TabShifter");
    const uint8_t version[] = {ReplyReportId, ShifterReportKind::FirmwareVersion, 241, 5, 6, 7, 8};
    f.shifter->InjectInputReport(EmulatedShifter::Interface, version);
    QTRY_COMPARE(f.Control<QLabel>("shifterFWVersion")->text(), QStringLiteral("5.6.7.8"));
    QCOMPARE(f.Panel(5), QStringLiteral("Connected"));
  }
};

QTEST_MAIN(GarbageTest)
#include "GarbageTest.moc"
