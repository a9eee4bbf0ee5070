// A profile load carried through by the wheel base link with the emulated wheel base and no
// window: the packets the wheel base receives, its replies taken and acknowledged, the signal
// that the load is complete, and the ways a load ends without one.

#include <QSignalSpy>
#include <QtTest>

#include "EmulatedWheelBaseKit.h"
#include "links/TWheelBaseLink.h"
#include "links/uCommandChannel.h"
#include "protocol/uCatalogue.h"

using namespace brevak;

namespace {
using TBytes = std::vector<uint8_t>;
constexpr uint8_t Slot = 7;  // the second profile
}  // namespace

class ProfileLoadTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testkit::TEmulatedWheelBaseKit> kit;
  std::unique_ptr<TCommandChannel> channel;
  std::unique_ptr<TWheelBaseLink> link;
  QStringList statuses;
  QMetaObject::Connection router;

  QString Mark(const char* name) const { return link->ProfileLoadMarks().Value(QString::fromLatin1(name)); }
  QTimer* TimeOut() const { return link->findChild<QTimer*>(QStringLiteral("ProfileLoadTimeout")); }

 private slots:
  void init() {
    kit = std::make_unique<testkit::TEmulatedWheelBaseKit>();
    QVERIFY(kit->List());
    channel = std::make_unique<TCommandChannel>([](const QString&) {}, [](const QString&) {});
    link = std::make_unique<TWheelBaseLink>();
    link->UseChannel(*channel, [] { return Slot; });
    statuses.clear();
    connect(link.get(), &TWheelBaseLink::status, this, [this](const QString& s) { statuses << s; });
    connect(kit->controller.get(), &THidController::OnDeviceUnplug, link.get(), &TWheelBaseLink::DeviceUnplugged);
    // Every report of the command interface goes to the link, which takes, checks and
    // acknowledges the replies itself.
    router = connect(kit->controller.get(), &THidController::OnDeviceData, this,
                     [this](THidDevice* dev, quint8 reportId, const QByteArray& data) {
                       if (dev != link->Command()) return;
                       link->TakeReport(reportId, std::span(reinterpret_cast<const uint8_t*>(data.constData()),
                                                            size_t(data.size())), 0);
                     });
    kit->controller->OnEnumerate = [this](THidDevice* dev, int idx) {
      link->TakeUp(*kit->controller, dev, idx);
      return true;
    };
    kit->controller->Enumerate();
    QVERIFY(link->Command());
    QTRY_COMPARE(link->FirmwareVersion() != QStringLiteral("0.0.0.0"), true);
    kit->wheel->ClearReceived();
  }
  void cleanup() {
    if (link->Command() || link->Data()) link->Gone(*kit->controller, link->Data());
    link.reset();
    channel.reset();
    kit.reset();
  }

  // The wheel base loads the slot and its three records are read back; the load is complete, with
  // every record in, once all three replies are acknowledged, and then it is over.
  void loadCompletesWhenAllThreeRepliesAreAcknowledged() {
    TWheelBaseConfig profile = TWheelBaseConfig::Decode(kit->wheel->Object(ObjectType::WheelBaseConfig, Slot));
    profile.steeringAngle = 540;
    kit->wheel->SetObject(ObjectType::WheelBaseConfig, profile.Encode(), Slot);
    QStringList marksWhenLoaded;
    std::optional<TBytes> recordWhenLoaded;
    QSignalSpy loaded(link.get(), &TWheelBaseLink::profileLoaded);
    connect(link.get(), &TWheelBaseLink::profileLoaded, this, [&] {
      marksWhenLoaded = link->ProfileLoadMarks().Lines();
      recordWhenLoaded = link->DeviceRecord(ObjectType::WheelBaseConfig);
    });

    link->LoadProfile(*channel, link->Command(), Slot);
    // Read here, before any reply is handled: nothing is acknowledged yet.
    QCOMPARE(kit->Packets(), (std::vector<TBytes>{{20, 9, Slot, 2, 0, 254, 255, 0, 0},
                                              {20, 9, Slot, 0, 3, 227, 0, 0, 0},
                                              {20, 9, Slot, 0, 5, 228, 3, 0, 0},
                                              {20, 9, Slot, 0, 4, 229, 4, 0, 0}}));
    QVERIFY(link->ProfileLoading());
    QVERIFY(TimeOut()->isActive());

    QTRY_COMPARE(loaded.count(), 1);
    QCOMPARE(marksWhenLoaded, QStringList({"WheelBase=0", "UserEffect=0", "Telemetry=0", "Loading=1"}));
    QVERIFY(recordWhenLoaded);
    QCOMPARE(TWheelBaseConfig::Decode(*recordWhenLoaded).steeringAngle, 540);
    QVERIFY(!link->ProfileLoading());
    QVERIFY(!TimeOut()->isActive());
    QCOMPARE(statuses, QStringList());
    for (const uint8_t id : {227, 228, 229}) QCOMPARE(channel->RequestQ().Value(QString::number(id)), QStringLiteral("0"));
  }

  // A load whose replies don't all come ends at its time-out or when its wheel base goes away,
  // says why, and never signals completion, not even for a late acknowledgement.
  void loadEndsWithoutCompletion_data() {
    QTest::addColumn<bool>("unplug");
    QTest::addColumn<QString>("status");
    QTest::newRow("time-out") << false << QStringLiteral("Profile load timed out: the wheel base did not answer");
    QTest::newRow("unplugged") << true << QStringLiteral("Profile load canceled: the wheel base was removed");
  }
  void loadEndsWithoutCompletion() {
    QFETCH(bool, unplug);
    QFETCH(QString, status);
    disconnect(router);  // the replies go unanswered
    QSignalSpy loaded(link.get(), &TWheelBaseLink::profileLoaded);
    link->LoadProfile(*channel, link->Command(), Slot);
    QVERIFY(TimeOut()->isActive());
    link->Acknowledged(WheelBaseRequestId);

    if (unplug) {
      kit->wheel->Unplug();
      QTRY_VERIFY(!link->ProfileLoading());
    } else {
      TimeOut()->stop();  // the test says when the time is up
      link->ProfileLoadTimeoutTimer();
    }
    QVERIFY(!link->ProfileLoading());
    QVERIFY(!TimeOut()->isActive());
    QCOMPARE(statuses, QStringList({status}));
    for (const uint8_t id : {UserEffectRequestId, TelemetryRequestId}) link->Acknowledged(id);
    QCOMPARE(loaded.count(), 0);
    link->ProfileLoadTimeoutTimer();  // a time-out after the end says nothing more
    QCOMPARE(statuses.size(), 1);
  }

  // Without a wheel base the load is asked of nobody, and a load or read that didn't reach the
  // wheel base will get no answer: nothing is under way, nothing times out, and the status keeps
  // the failure rather than saying two seconds later that the wheel base did not answer.
  void loadThatIsNotSentStartsNothing_data() {
    QTest::addColumn<bool>("device");
    QTest::newRow("no wheel base") << false;
    QTest::newRow("not sent") << true;
  }
  void loadThatIsNotSentStartsNothing() {
    QFETCH(bool, device);
    disconnect(router);
    kit->wheel->SetFailWrites(device);
    QSignalSpy loaded(link.get(), &TWheelBaseLink::profileLoaded);
    link->LoadProfile(*channel, device ? link->Command() : nullptr, Slot);
    QVERIFY(!link->ProfileLoading());
    QVERIFY(!TimeOut()->isActive());
    QCOMPARE(statuses, QStringList());
    if (!device) QVERIFY(kit->Packets().empty());
  }

  // A load asks again for records whose earlier reads (a re-plug's, a tab shown just before, an
  // earlier load's) are still unanswered. The wheel base answers in turn, so the first replies are
  // the earlier slot's: the load completes on its own slot's records only, and every reply is
  // acknowledged, the second of a record read twice too.
  void loadCompletesOnItsOwnSlotsRepliesOnly() {
    constexpr uint8_t OldSlot = 6;
    for (const auto& [slot, angle] : {std::pair{OldSlot, 900}, std::pair{Slot, 540}}) {
      TWheelBaseConfig config = TWheelBaseConfig::Decode(kit->wheel->Object(ObjectType::WheelBaseConfig, slot));
      config.steeringAngle = uint16_t(angle);
      kit->wheel->SetObject(ObjectType::WheelBaseConfig, config.Encode(), slot);
    }
    std::vector<int> anglesWhenLoaded;
    connect(link.get(), &TWheelBaseLink::profileLoaded, this, [&] {
      anglesWhenLoaded.push_back(TWheelBaseConfig::Decode(*link->DeviceRecord(ObjectType::WheelBaseConfig)).steeringAngle);
    });
    // Both go out before any reply is handled.
    QVERIFY(link->ReadProfileConfig(*channel, link->Command(), OldSlot));
    link->LoadProfile(*channel, link->Command(), Slot);

    QTRY_VERIFY(!link->ProfileLoading());
    QCOMPARE(anglesWhenLoaded, std::vector<int>{540});
    QCOMPARE(statuses, QStringList());
    int acks = 0;
    for (const TBytes& packet : kit->Packets()) acks += packet[3] == 0x90 && packet[5] == WheelBaseRequestId ? 1 : 0;
    QCOMPARE(acks, 2);
    for (const uint8_t id : {227, 228, 229}) QCOMPARE(channel->RequestQ().Value(QString::number(id)), QStringLiteral("0"));
  }
};

QTEST_GUILESS_MAIN(ProfileLoadTest)
#include "ProfileLoadTest.moc"
