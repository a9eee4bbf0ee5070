// The five profiles: the load conversation with the wheel base whatever order its replies come
// in, a load whose replies don't all come or whose Apply fails, the load at the first connection
// and none at a reconnection, saving, and the index remembered in the settings.

#include <algorithm>
#include <limits>

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "WindowFixture.h"
#include "UserActions.h"
#include "links/TWheelBaseLink.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::Payload;
using brevak::testkit::TPacketBytes;
using brevak::testkit::TWindowFixture;

namespace {

QString Loading(TWindowFixture& f) { return f.form->ProfileLoading().Value(QStringLiteral("Loading")); }
QString Pending(TWindowFixture& f, int id) { return f.form->RequestQ().Value(QString::number(id)); }

// The object type each profile read asks for, by request id.
uint8_t ObjectTypeOf(int id) {
  return id == 227 ? ObjectType::WheelBaseConfig : id == 228 ? ObjectType::UserEffectConfig : ObjectType::Telemetry;
}

// Waits until the window has handled every reply the wheel base sent so far.
bool AllRepliesHandled(TWindowFixture& f) { return f.Sync(*f.wheel, EmulatedWheelBase::CommandInterface); }

QStringList WithoutAcks(const QStringList& requests) {
  QStringList others;
  for (const QString& name : requests)
    if (!name.startsWith(QLatin1String("Ack-"))) others << name;
  return others;
}

// The requests of the profile conversation: loads, saves, the profile's reads and its writes (the
// firmware and hardware reads that every enumeration repeats left out).
QStringList ProfileTraffic(const QStringList& requests) {
  static const QStringList profileRequests = {"LoadWheelBase", "LoadUserEffect", "LoadTelemetry", "Wheelbase",
                                              "User effect"};
  QStringList kept;
  for (const QString& name : requests)
    if (profileRequests.contains(name) || name.startsWith(QLatin1String("Load-")) ||
        name.startsWith(QLatin1String("Save-")))
      kept << name;
  return kept;
}

// Loads "Profile 2" with the wheel base's replies held back, so that the test gives them.
void LoadProfile2WithoutReplies(TWindowFixture& f) {
  QVERIFY(f.Settle());  // the first connection's hardware reads are answered and acknowledged
  f.Control<QComboBox>("cProfiles")->setCurrentText(QStringLiteral("Profile 2"));
  f.wheel->DropNextReplies(3);
  f.wheel->ClearReceived();
  f.Control<QPushButton>("btnLoadProfile")->click();
}

}  // namespace

class ProfilesTest : public QObject {
  Q_OBJECT
 private slots:
  void loadCompletesWhateverTheReplyOrder_data() {
    QTest::addColumn<QList<int>>("order");
    QList<int> order = {227, 228, 229};
    do {
      QTest::addRow("%d %d %d", order[0], order[1], order[2]) << order;
    } while (std::next_permutation(order.begin(), order.end()));
  }
  void loadCompletesWhateverTheReplyOrder() {
    QFETCH(QList<int>, order);
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    LoadProfile2WithoutReplies(f);

    const std::vector<TPacketBytes> requests = testkit::ReceivedPackets(*f.wheel);
    QCOMPARE(requests, std::vector<TPacketBytes>({{20, 9, 7, 2, 0, 254, 255, 0, 0},
                                                  {20, 9, 7, 0, 3, 227, 0, 0, 0},
                                                  {20, 9, 7, 0, 5, 228, 3, 0, 0},
                                                  {20, 9, 7, 0, 4, 229, 4, 0, 0}}));
    QCOMPARE(Loading(f), QStringLiteral("1"));
    QCOMPARE(Pending(f, 254), QStringLiteral("1"));

    for (const int id : order) f.InjectWheelReply(ObjectTypeOf(id), uint8_t(id), f.wheel->Object(ObjectTypeOf(id), 7));
    QTRY_COMPARE(Loading(f), QStringLiteral("0"));
    QVERIFY(AllRepliesHandled(f));

    // The Base tab goes back to the device right after the third acknowledgement, and only then.
    QStringList expected = {"Load-7", "LoadWheelBase", "LoadUserEffect", "LoadTelemetry"};
    for (const int id : order) expected << QStringLiteral("Ack-%1").arg(id);
    expected << "Wheelbase" << "User effect";
    QCOMPARE(f.WheelRequests(), expected);
    const TPacketBytes wheelBase = f.LastWheelPacket(QStringLiteral("Wheelbase"));
    QCOMPARE(wheelBase[2], uint8_t(7));
    QCOMPARE(Payload(wheelBase), f.wheel->Object(ObjectType::WheelBaseConfig, 7));
    QCOMPARE(f.LastWheelPacket(QStringLiteral("User effect"))[2], uint8_t(7));
    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), 540);  // the emulated profile 2's range
  }

  void repliesThatComeTwiceCompleteTheLoadOnce() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    f.wheel->SetDuplicateReplies(true);
    f.Control<QComboBox>("cProfiles")->setCurrentText(QStringLiteral("Profile 2"));
    f.wheel->ClearReceived();
    f.Control<QPushButton>("btnLoadProfile")->click();
    QTRY_COMPARE(Loading(f), QStringLiteral("0"));
    QVERIFY(AllRepliesHandled(f));

    QCOMPARE(WithoutAcks(f.WheelRequests()), testkit::ProfileLoadRequests(7));
    QCOMPARE(f.WheelRequests().mid(4, 3), QStringList({"Ack-227", "Ack-228", "Ack-229"}));
  }

  void loadWithAReplyMissingEndsAtItsTimeOutWithoutApplying() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    LoadProfile2WithoutReplies(f);
    auto* timeOut = f.form->WheelBaseLink().findChild<QTimer*>(QStringLiteral("ProfileLoadTimeout"));
    QVERIFY(timeOut->isActive());
    timeOut->stop();  // the test says when the time is up
    for (const int id : {229, 227}) f.InjectWheelReply(ObjectTypeOf(id), uint8_t(id), f.wheel->Object(ObjectTypeOf(id), 7));
    QVERIFY(AllRepliesHandled(f));

    QCOMPARE(WithoutAcks(f.WheelRequests()),
             QStringList({"Load-7", "LoadWheelBase", "LoadUserEffect", "LoadTelemetry"}));
    QCOMPARE(Loading(f), QStringLiteral("1"));
    QCOMPARE(f.form->ProfileLoading().Value(QStringLiteral("UserEffect")), QStringLiteral("1"));

    // While the load is under way the Base tab doesn't read the profile again when it shows.
    f.Show("TabDebug");
    f.wheel->ClearReceived();
    f.Show("TabBase");
    QCOMPARE(f.WheelRequests(), QStringList());

    // Time is up: the load ends, says so, and writes nothing; the Base tab reads again and the
    // next load completes.
    f.form->ProfileLoadTimeoutTimer();
    QCOMPARE(Loading(f), QStringLiteral("0"));
    QCOMPARE(f.Status(), QStringLiteral("Profile load timed out: the wheel base did not answer"));
    QVERIFY(f.WheelRequests().isEmpty());
    f.Show("TabDebug");
    f.Show("TabBase");
    QCOMPARE(f.WheelRequests(), QStringList({"LoadWheelBase", "LoadUserEffect", "LoadTelemetry"}));
    QVERIFY(AllRepliesHandled(f));
    f.wheel->ClearReceived();
    f.Control<QPushButton>("btnLoadProfile")->click();
    QTRY_COMPARE(Loading(f), QStringLiteral("0"));
    QVERIFY(AllRepliesHandled(f));
    QCOMPARE(ProfileTraffic(f.WheelRequests()), QStringList({"Load-7", "LoadWheelBase", "LoadUserEffect",
                                                             "LoadTelemetry", "Wheelbase", "User effect"}));
    QVERIFY(!timeOut->isActive());
  }

  void firstConnectionLoadsTheStoredProfileAndReconnectionDoesNot() {
    TWindowFixture f(TWindowFixture::Devices(true, true, "[Profiles]\r\nActiveProfile=2\r\n"));
    QVERIFY(f.SettleFirstConnection());
    QCOMPARE(f.Control<QComboBox>("cProfiles")->currentText(), QStringLiteral("Profile 3"));
    const std::vector<TPacketBytes> first = testkit::ReceivedPackets(*f.wheel);
    QCOMPARE(testkit::RequestName(first[0]), QStringLiteral("Firmware"));
    QCOMPARE(first[3], TPacketBytes({20, 9, 8, 2, 0, 254, 255, 0, 0}));  // after the hardware reads
    QCOMPARE(ProfileTraffic(f.WheelRequests()), QStringList({"Load-8", "LoadWheelBase", "LoadUserEffect",
                                                             "LoadTelemetry", "Wheelbase", "User effect"}));
    QCOMPARE(f.LastWheelPacket(QStringLiteral("LoadWheelBase"))[2], uint8_t(8));
    QCOMPARE(f.LastWheelPacket(QStringLiteral("Wheelbase"))[2], uint8_t(8));
    const QStringList log = f.LogMessages();
    QVERIFY(log.indexOf(QStringLiteral("Wheel found and connected.")) >= 0);
    QVERIFY(log.indexOf(QStringLiteral("Applying profile configuration")) >
            log.indexOf(QStringLiteral("Wheel found and connected.")));
    QCOMPARE(log.count(QStringLiteral("Applying profile configuration")), 1);
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("ActiveProfile=2\r\n"));

    f.wheel->Unplug();
    QTRY_COMPARE(f.Panel(3), QStringLiteral("Disconnected"));
    f.wheel->ClearReceived();
    f.wheel->Plug();
    QTRY_VERIFY(f.WheelRequests().contains(QStringLiteral("Ack-226")));
    QVERIFY(AllRepliesHandled(f));

    // The re-plug reads the profile's objects and the hardware settings again, but loads no
    // profile and writes none back.
    const QStringList again = WithoutAcks(f.WheelRequests());
    QCOMPARE(again.mid(0, 6), QStringList({"Firmware", "LoadWheelBase", "LoadUserEffect", "LoadTelemetry", "LoadJoy",
                                           "LoadMotor"}));
    for (const QString& name : again)
      QVERIFY2(!name.startsWith(QLatin1String("Load-")) && name != QLatin1String("Wheelbase"), qPrintable(name));
    QCOMPARE(f.LastWheelPacket(QStringLiteral("LoadWheelBase"))[2], uint8_t(8));
    QCOMPARE(f.Control<QComboBox>("cProfiles")->currentText(), QStringLiteral("Profile 3"));
    QCOMPARE(f.LogMessages().count(QStringLiteral("Applying profile configuration")), 1);
  }

  void storedIndexThatNamesNoProfileLoadsProfile1_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("index");
    QTest::newRow("last profile") << QByteArray("4") << 4;
    QTest::newRow("one past the last") << QByteArray("5") << 0;
    QTest::newRow("far past") << QByteArray("7") << 0;
    QTest::newRow("negative") << QByteArray("-1") << 0;
    QTest::newRow("not a number") << QByteArray("two") << 0;
  }
  void storedIndexThatNamesNoProfileLoadsProfile1() {
    QFETCH(QByteArray, stored);
    QFETCH(int, index);
    TWindowFixture f(TWindowFixture::Devices(true, true, "[Profiles]\r\nActiveProfile=" + stored + "\r\n"));
    QVERIFY(f.SettleFirstConnection());
    QCOMPARE(f.Control<QComboBox>("cProfiles")->currentIndex(), index);
    QCOMPARE(ProfileTraffic(f.WheelRequests()).at(0), QStringLiteral("Load-%1").arg(index + 6));
    QCOMPARE(f.LastWheelPacket(QStringLiteral("Wheelbase"))[2], uint8_t(index + 6));
  }

  void loadAndSaveRememberTheProfileAndSaveKeepsTheBaseTab() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    auto* profiles = f.Control<QComboBox>("cProfiles");

    // Choosing a profile by itself tells nobody; the next write goes to its slot.
    f.wheel->ClearReceived();
    profiles->setCurrentText(QStringLiteral("Profile 4"));
    QCOMPARE(f.WheelRequests(), QStringList());
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("ActiveProfile=0\r\n"));
    f.Control<QPushButton>("btnApply")->click();
    QCOMPARE(f.LastWheelPacket(QStringLiteral("Wheelbase"))[2], uint8_t(9));

    profiles->setCurrentText(QStringLiteral("Profile 2"));
    f.Control<QPushButton>("btnLoadProfile")->click();
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("ActiveProfile=1\r\n"));
    QTRY_COMPARE(Loading(f), QStringLiteral("0"));

    profiles->setCurrentText(QStringLiteral("Profile 5"));
    f.Control<QSlider>("sStopForce")->setValue(4321);
    f.wheel->ClearReceived();
    f.Control<QPushButton>("btnSaveProfile")->click();

    QCOMPARE(f.WheelRequests(), QStringList({"Wheelbase", "User effect", "Save-10"}));
    const std::vector<TPacketBytes> packets = testkit::ReceivedPackets(*f.wheel);
    QCOMPARE(packets[0][2], uint8_t(10));
    QCOMPARE(packets[1][2], uint8_t(10));
    QCOMPARE(packets[2], TPacketBytes({20, 9, 10, 3, 0, 254, 255, 0, 0}));
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("ActiveProfile=4\r\n"));
    // The wheel base keeps in profile 5 what the Base tab showed.
    const std::vector<uint8_t> saved = f.wheel->Object(ObjectType::WheelBaseConfig, 10, EmulatedWheelBase::TCopy::Saved);
    QCOMPARE(saved, Payload(packets[0]));
    QCOMPARE(uint16_t(TWheelBaseConfig::Decode(saved).stopForce), uint16_t(4321));
    QCOMPARE(f.wheel->Object(ObjectType::UserEffectConfig, 10, EmulatedWheelBase::TCopy::Saved),
             Payload(packets[1]));
  }

  void loadWhoseApplyFailsEndsWithNothingWritten() {
    // The device event handler logs what the Apply at the end of the load raises; the load ends
    // there with a status message and nothing written.
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    TWheelBaseConfig broken = TWheelBaseConfig::Decode(f.wheel->Object(ObjectType::WheelBaseConfig, 7));
    broken.qFactor = std::numeric_limits<float>::infinity();
    f.wheel->SetObject(ObjectType::WheelBaseConfig, TWindowFixture::Encoded(broken), 7);
    f.Control<QComboBox>("cProfiles")->setCurrentText(QStringLiteral("Profile 2"));
    f.wheel->ClearReceived();
    f.messages.clear();

    f.Control<QPushButton>("btnLoadProfile")->click();
    QTRY_VERIFY(f.Logged(QStringLiteral("Q Factor: 'inf' is not a valid number")));
    QVERIFY(AllRepliesHandled(f));

    QCOMPARE(WithoutAcks(f.WheelRequests()),
             QStringList({"Load-7", "LoadWheelBase", "LoadUserEffect", "LoadTelemetry"}));
    QCOMPARE(Loading(f), QStringLiteral("0"));
    QCOMPARE(f.Status(), QStringLiteral("Profile load ended without writing the profile back"));
    QVERIFY(!f.form->WheelBaseLink().findChild<QTimer*>(QStringLiteral("ProfileLoadTimeout"))->isActive());
    QVERIFY(f.messages.empty());
    QCOMPARE(f.wheel->Object(ObjectType::WheelBaseConfig, 7), TWindowFixture::Encoded(broken));
  }

  void settingsThatCantBeWrittenDontHoldUpTheFirstConnection() {
    TWindowFixture f(TWindowFixture::Devices(false, true, {}, QStringLiteral("blocker/brevak.ini")));
    QFile blocker(f.FilePath(QStringLiteral("blocker")));  // a file where the settings' folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.wheel->Plug();
    QVERIFY(f.SettleFirstConnection());
    QVERIFY(AllRepliesHandled(f));

    // The wheel base is in use and its profile was loaded once, whatever the settings store says.
    QCOMPARE(f.Panel(3), QStringLiteral("Connected"));
    QCOMPARE(ProfileTraffic(f.WheelRequests()), QStringList({"Load-6", "LoadWheelBase", "LoadUserEffect",
                                                             "LoadTelemetry", "Wheelbase", "User effect"}));
    // A later change of the device list must not load the profile again: that would throw away
    // what was applied to the wheel base since.
    f.wheel->ClearReceived();
    f.shifter->Unplug();
    QTRY_VERIFY(f.Logged(QStringLiteral("Removal of Brevak Shifter")));
    QVERIFY(AllRepliesHandled(f));
    QVERIFY2(!f.WheelRequests().contains(QStringLiteral("Load-6")), qPrintable(f.WheelRequests().join(',')));
  }

  // A wheel base plugged in later, running at 4 kHz: its filters go up to 2000 Hz, and the
  // start-up load writes back the 1800 Hz it holds, not the 1250 Hz cap that the form's default
  // frequency had set on the Base tab until then.
  void filtersAreCappedByTheFrequencyOfTheWheelBaseConnected() {
    TWindowFixture f(TWindowFixture::Devices(false, true));
    f.form->DevMonTimer();
    QCOMPARE(f.Control<QSlider>("sOverallFilter")->maximum(), 1250);
    TMotorConfig motor =
        TMotorConfig::Decode(f.wheel->Object(ObjectType::MotorConfig, EmulatedWheelBase::HardwareSlot));
    motor.ffbFreq = 4000;
    f.wheel->SetObject(ObjectType::MotorConfig, TWindowFixture::Encoded(motor), EmulatedWheelBase::HardwareSlot);
    TWheelBaseConfig wheelBase = TWheelBaseConfig::Decode(f.wheel->Object(ObjectType::WheelBaseConfig));
    wheelBase.overAllFilter = 1800;
    f.wheel->SetObject(ObjectType::WheelBaseConfig, TWindowFixture::Encoded(wheelBase));

    f.wheel->Plug();
    QVERIFY(f.SettleFirstConnection());
    QCOMPARE(f.Control<QSlider>("sOverallFilter")->value(), 1800);
    QCOMPARE(TWheelBaseConfig::Decode(Payload(f.LastWheelPacket(QStringLiteral("Wheelbase")))).overAllFilter, 1800);
  }

  void loadWithoutAWheelBaseDoesNotStart() {
    // Nothing was asked, so nothing can end the load: it doesn't begin, and a wheel base plugged
    // in later gets no Apply of whatever the Base tab then shows.
    TWindowFixture f(TWindowFixture::NoDevices());
    f.Control<QPushButton>("btnLoadProfile")->click();
    QVERIFY(f.Panel(0).endsWith(QLatin1String("] Failed to send data to device")));
    QCOMPARE(Loading(f), QString());
    QCOMPARE(Pending(f, 254), QStringLiteral("1"));
    QCOMPARE(Pending(f, 227), QString());
  }
};

QTEST_MAIN(ProfilesTest)
#include "ProfilesTest.moc"
