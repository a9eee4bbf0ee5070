// The command line's commands carried out without a running copy: the window made on the emulated
// devices and never shown, as brevak-config does it. The exit status of each outcome, the exact
// packets the wheel base gets, and what it holds afterwards; --with-profile brings back the profile
// that was active. (The same commands through a running copy: SingleInstanceTest.)

#include <QRegularExpression>
#include <QSignalSpy>

#include "WindowFixture.h"
#include "app/uHeadless.h"
#include "app/uWindowInstance.h"
#include "profiles/uProfileService.h"
#include "settings/uMarlConfigFile.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using namespace brevak::testkit;

namespace {

constexpr int Slot1 = FirstProfileSlot;

// The emulated devices, a folder for the settings and the library, and the commands carried out on
// windows made there one after the other, as brevak-config makes them without a running copy.
struct THeadlessRig {
  THeadlessRig() {
    QDir::setCurrent(folder.path());
    SetMessageBoxHandler([this](QWidget*, TMessageKind, const QString&, const QString& text) { boxes << text; });
  }
  ~THeadlessRig() {
    SetMessageBoxHandler({});
    QDir::setCurrent(QDir::tempPath());
  }

  std::unique_ptr<TMainForm> MakeForm() {
    auto backend = std::make_unique<EmulatedHidBackend>();
    backend->Attach(wheel);
    backend->Attach(shifter);
    TMainFormOptions options;
    options.hidBackend = std::move(backend);
    options.settingsPath = folder.filePath(QStringLiteral("brevak.ini"));
    options.profileLibrary = folder.filePath(QStringLiteral("profiles"));
    options.loadStoredProfile = false;
    return std::make_unique<TMainForm>(std::move(options));
  }
  QString WriteFile(const QString& name, const QByteArray& content) {
    QDir().mkpath(QFileInfo(folder.filePath(name)).path());
    QFile file(folder.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() ? file.fileName() : QString();
  }

  // The command's packets at the wheel base, as the program names them, from the first one the
  // command sent: what the window reads when it takes the wheel base up comes before.
  QStringList CommandPackets() const {
    QStringList names;
    for (const TPacketBytes& packet : ReceivedPackets(*wheel)) names << RequestName(packet);
    const qsizetype last = names.lastIndexOf(QStringLiteral("Ack-226"));  // the motor's, the last read
    return names.mid(last + 1);
  }

  QTemporaryDir folder;
  std::shared_ptr<EmulatedWheelBase> wheel = std::make_shared<EmulatedWheelBase>();
  std::shared_ptr<EmulatedShifter> shifter = std::make_shared<EmulatedShifter>();
  THeadlessCommands commands{[this] { return MakeForm(); }};
  QStringList boxes;
};

const QByteArray Rally540 = R"({"formatVersion": 1, "wheelBase": {"steeringAngle": 540}})";

TWheelBaseConfig WheelBaseIn(const EmulatedWheelBase& wheel, int slot, EmulatedWheelBase::TCopy copy) {
  return TWheelBaseConfig::Decode(wheel.Object(ObjectType::WheelBaseConfig, slot, copy));
}

}  // namespace

class CommandLineCommandsTest : public QObject {
  Q_OBJECT
 private slots:
  // Each command's packets, and the wheel base's profiles afterwards.
  void eachCommandSendsWhatItsButtonSends() {
    THeadlessRig rig;
    const QString file = rig.WriteFile(QStringLiteral("rally.json"), Rally540);
    const TWheelBaseConfig saved = WheelBaseIn(*rig.wheel, Slot1, EmulatedWheelBase::TCopy::Saved);
    QVERIFY(saved.steeringAngle != 540);

    const TCommandResult applied = rig.commands.Run({TCommandKind::Apply, file, Rally540, 0});
    QCOMPARE(applied.exitCode, ExitDone);
    QCOMPARE(applied.message, QStringLiteral("rally.json applied to the wheel base."));
    // As Apply and the Hardware tab's Apply send the window's fields, the file's value among them;
    // then the wheel base is asked for its firmware, and answers.
    QCOMPARE(rig.CommandPackets(), (QStringList{"Joystick", "Motor", "Wheelbase", "User effect", "Firmware", "Ack-224"}));
    TWheelBaseConfig expected = saved;
    expected.steeringAngle = 540;
    QCOMPARE(rig.wheel->Object(ObjectType::WheelBaseConfig, Slot1), TWindowFixture::Encoded(expected));
    QCOMPARE(WheelBaseIn(*rig.wheel, Slot1, EmulatedWheelBase::TCopy::Saved).steeringAngle, saved.steeringAngle);

    rig.wheel->ClearReceived();
    const TCommandResult stored = rig.commands.Run({TCommandKind::Store, file, Rally540, 2});
    QCOMPARE(stored.exitCode, ExitDone);
    QCOMPARE(stored.message, QStringLiteral("rally.json stored in profile 2."));
    QCOMPARE(rig.CommandPackets(),
             (QStringList{"Joystick", "Motor", "Wheelbase", "User effect", "Save-7", "Firmware", "Ack-224"}));
    QCOMPARE(WheelBaseIn(*rig.wheel, Slot1 + 1, EmulatedWheelBase::TCopy::Saved).steeringAngle, 540);
    // Profile 2 is the active one now, for the program and for the next command.
    TMarlConfig settings;
    settings.setPath(rig.folder.filePath(QStringLiteral("brevak.ini")));
    QCOMPARE(ReadActiveProfile(settings), 1);

    rig.wheel->ClearReceived();
    const TCommandResult loaded = rig.commands.Run({TCommandKind::LoadProfile, {}, std::nullopt, 1});
    QCOMPARE(loaded.exitCode, ExitDone);
    QCOMPARE(loaded.message, QStringLiteral("Profile 1 loaded."));
    // As the Load button's: the records read, and written back once they are in (their replies are
    // the wheel base's answer).
    QCOMPARE(rig.CommandPackets(), (QStringList{"Load-6", "LoadWheelBase", "LoadUserEffect", "LoadTelemetry", "Ack-227",
                                                "Ack-228", "Ack-229", "Wheelbase", "User effect"}));
    QCOMPARE(rig.wheel->ActiveSlot(), Slot1);
    QCOMPARE(WheelBaseIn(*rig.wheel, Slot1, EmulatedWheelBase::TCopy::Working).steeringAngle, saved.steeringAngle);

    rig.wheel->ClearReceived();
    const TCommandResult status = rig.commands.Run({TCommandKind::Status, {}, std::nullopt, 0});
    QCOMPARE(status.exitCode, ExitDone);
    QCOMPARE(status.message, QStringLiteral("Wheel base connected, firmware 1.0.12.0; shifter connected, firmware "
                                            "2.1.0.3; active profile: Profile 1; no changes wait to be sent."));
    QCOMPARE(rig.CommandPackets(), (QStringList{"Firmware", "Ack-224"}));
    QVERIFY2(rig.boxes.isEmpty(), qPrintable(rig.boxes.join('\n')));
  }

  // The exit status of each outcome; a refused command sends nothing.
  void exitStatusOfEachOutcome_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QByteArray>("file");  // empty: `profile` is a library entry
    QTest::addColumn<QString>("arrange");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const int apply = int(TCommandKind::Apply);
    QTest::newRow("an entry") << apply << "Rally" << QByteArray() << "library" << ExitDone
                              << "\"Rally\" applied to the wheel base.";
    QTest::newRow("no such entry") << apply << "Drift" << QByteArray() << "library" << ExitRefused
                                   << "\"Drift\" was not sent: ";
    QTest::newRow("no profile") << apply << "/x/a.json" << QByteArray("{\"x\": 1}") << "" << ExitRefused
                                << "a.json was not sent: The file holds no profile: it has no format version.";
    QTest::newRow("out of range") << apply << "/x/a.json"
                                  << QByteArray(R"({"formatVersion": 1, "wheelBase": {"steeringAngle": 5400}})") << ""
                                  << ExitRefused << "a.json was not sent: wheelBase.steeringAngle: 5400 is outside";
    QTest::newRow("no wheel base") << apply << "/x/a.json" << Rally540 << "unplugged" << ExitNoWheelBase
                                   << "No wheel base found: nothing was sent.";
    QTest::newRow("no answer") << apply << "/x/a.json" << Rally540 << "silent" << ExitNoAnswer
                               << "The wheel base did not answer";
    QTest::newRow("load, no answer") << int(TCommandKind::LoadProfile) << "" << QByteArray() << "silent"
                                     << ExitNoAnswer << "Profile 3 was not loaded: the wheel base did not answer";
    QTest::newRow("status, no wheel base") << int(TCommandKind::Status) << "" << QByteArray() << "unplugged"
                                           << ExitNoWheelBase << "Wheel base not connected; shifter connected";
  }
  void exitStatusOfEachOutcome() {
    QFETCH(int, kind);
    QFETCH(QString, profile);
    QFETCH(QByteArray, file);
    QFETCH(QString, arrange);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    THeadlessRig rig;
    if (arrange == QLatin1String("library"))
      QVERIFY(!rig.WriteFile(QStringLiteral("profiles/Rally.json"), Rally540).isEmpty());
    if (arrange == QLatin1String("unplugged")) rig.wheel->Unplug();
    if (arrange == QLatin1String("silent")) rig.wheel->DropNextReplies(1000);
    std::optional<QByteArray> content;
    if (!file.isEmpty()) content = file;
    const TCommandResult result = rig.commands.Run({TCommandKind(kind), profile, content, kind == int(TCommandKind::LoadProfile) ? 3 : 0});
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.message.startsWith(message), qPrintable(result.message));
    if (exitCode != ExitDone && kind == int(TCommandKind::Apply))
      for (const TPacketBytes& packet : ReceivedPackets(*rig.wheel)) QVERIFY(packet[3] != 1);  // no write
  }
};

QTEST_MAIN(CommandLineCommandsTest)
#include "CommandLineCommandsTest.moc"
