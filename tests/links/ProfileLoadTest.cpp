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
    QVERIFY(kit->Open());
    channel = std::make_unique<TCommandChannel>([](const QString&) {}, [](const QString&) {});
    link = std::make_unique<TWheelBaseLink>();
    statuses.clear();
    connect(link.get(), &TWheelBaseLink::status, this, [this](const QString& s) { statuses << s; });
    connect(kit->controller.get(), &THidController::OnDeviceUnplug, link.get(), &TWheelBaseLink::DeviceUnplugged);
    // What the program does with a reply on the command interface: the link takes it, and the
    // request it answers is acknowledged.
    router = connect(kit->controller.get(), &THidController::OnDeviceData, this,
                     [this](THidDevice* dev, quint8 reportId, const QByteArray& data) {
                       if (dev != kit->device || reportId != ReplyReportId || data.size() < 2) return;
                       const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
                       const uint8_t type = bytes[0], id = bytes[1];
                       if (!channel->RequestQ().IsSet(QString::number(id))) return;
                       link->TakeReply(type, std::span(bytes + 2, size_t(data.size() - 2)));
                       channel->SendAck(dev, Slot, id);
                       link->Acknowledged(id);
                     });
    kit->wheel->ClearReceived();
  }
  void cleanup() {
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

    link->LoadProfile(*channel, kit->device, Slot);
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
    link->LoadProfile(*channel, kit->device, Slot);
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

  // Without a wheel base the load is asked of nobody: nothing is under way, nothing times out.
  void loadWithoutAWheelBaseStartsNothing() {
    link->LoadProfile(*channel, nullptr, Slot);
    QVERIFY(!link->ProfileLoading());
    QVERIFY(!TimeOut()->isActive());
    QVERIFY(kit->Packets().empty());
  }
};

QTEST_GUILESS_MAIN(ProfileLoadTest)
#include "ProfileLoadTest.moc"
