// Profile files through the File menu: an export imported again gives back every control exactly,
// with nothing sent until Apply; the difference table marks exactly the changed fields; unknown
// and missing fields are named and change nothing; every bad file is refused with its message and
// changes nothing; an export that can't be written says so and leaves nothing behind.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <limits>

#include "LoadConfigs.h"
#include "WindowFixture.h"
#include "views/controls/TDecimalSpinEdit.h"
#include "settings/uRecentFolders.h"
#include "views/fProfileImport.h"
#include "views/fSettings.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using namespace brevak::testkit;

namespace {

// The file dialogs answer with `path`.
void PickFile(const QString& path) {
  // Every kind of file dialog gets the same path, whatever folder or name it suggests.
  SetFileNameHandler(
      [path](QWidget*, TFileDialogKind, const QString&, const QString&, const QString&) { return path; });
}

void Trigger(TWindowFixture& f, const char* action) {
  // The action is looked up by its object name, as the menu defines it.
  f.form->findChild<QAction*>(QString::fromLatin1(action))->trigger();
}

// Answers the next difference table: `inspect` reads it, then it is accepted or canceled.
class TAnswerImport {
 public:
  // The difference table runs modally and blocks the caller, so a 10 ms poll answers it from
  // inside its own event loop. The object must be declared before the triggering action and
  // outlive it, since the timer's lambda captures this.
  TAnswerImport(bool accept, std::function<void(TFormProfileImport&)> inspect = {}) {
    QObject::connect(&FPoll, &QTimer::timeout, [this, accept, inspect] {
      auto* dialog = qobject_cast<TFormProfileImport*>(QApplication::activeModalWidget());
      // Until the table appears, or while another modal widget such as an error box is active, the
      // poll keeps running.
      if (!dialog) return;
      // The timer stops before the table is answered, so each TAnswerImport acts on one table
      // only.
      FPoll.stop();
      shown = true;
      if (inspect) inspect(*dialog);
      if (accept)
        dialog->findChild<QPushButton*>(QStringLiteral("btnFillControls"))->click();
      else
        dialog->reject();
    });
    FPoll.start(10);
  }
  // Stays false if the import was refused before a table appeared, which the refusal tests check.
  bool shown = false;

 private:
  QTimer FPoll;
};

// The profile the controls hold, without the moment it was taken.
QByteArray ControlsProfile(TWindowFixture& f) {
  QStringList unreadable;
  QString leftOut;
  // The lists of unreadable and left-out fields that CurrentProfile fills are not checked here.
  QString profile = QString::fromUtf8(f.form->ProfileService().CurrentProfile(unreadable, leftOut));
  // The export date differs between two snapshots taken at different moments; removing it lets two
  // snapshots of the same controls compare equal.
  profile.remove(QRegularExpression(QStringLiteral("\"date\": \"[^\"]*\"")));
  return profile.toUtf8();
}

// Exports the controls' profile to `path`; false if it didn't get there.
bool Export(TWindowFixture& f, const QString& path) {
  PickFile(path);
  Trigger(f, "ExportProfile1");
  // startsWith is used because the status may add a note after the path, as it does when the
  // Preferences are left out.
  return TWindowFixture::WaitFor([&] { return f.Status().startsWith(QStringLiteral("Profile exported to ") + path); });
}

}  // namespace

class ProfileFilesTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs after each test function, so a file-name handler left by one test cannot answer another
  // test's dialogs.
  void cleanup() { SetFileNameHandler({}); }

  void exportThenImportGivesBackEveryControl_data() {
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {1u, 2u, 3u}) QTest::addRow("seed %u", seed) << seed;
  }
  void exportThenImportGivesBackEveryControl() {
    QFETCH(quint32, seed);
    // A fixed seed per row makes the random configurations the same on every run.
    QRandomGenerator random(seed);
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    TConfigs exported, other;
    // exported ends up holding the configurations that should go out again, since every payload
    // below is compared with it.
    QVERIFY(LoadAny(f, random, exported));
    const QString path = f.FilePath(QStringLiteral("profile.json"));
    QVERIFY(Export(f, path));
    // A second random set replaces the controls, so the import has values to restore.
    QVERIFY(LoadAny(f, random, other));
    f.Show("TabDebug");
    f.wheel->ClearReceived();

    PickFile(path);
    // The table is accepted, which only fills the controls.
    TAnswerImport answer(true);
    Trigger(f, "ImportProfile1");
    QTRY_VERIFY(f.Status().startsWith(QStringLiteral("Profile imported from ") + path));
    QCOMPARE(f.WheelRequests(), QStringList());  // nothing goes out until Apply

    // An Apply whose writes fail, a re-plug of the wheel base, showing the tabs and the
    // Preferences keep what the file brought instead of reading the wheel base over it.
    f.wheel->SetFailWrites(true);
    f.Control<QPushButton>("btnApply")->click();
    f.Show("TabHardware");
    f.Control<QPushButton>("btnHardwareApply")->click();
    f.Show("TabDebug");
    f.wheel->SetFailWrites(false);
    f.wheel->Unplug();
    // The test waits for the wheel base to show as disconnected before plugging it in, so the plug
    // is seen as a new connection and reads the wheel base again.
    QTRY_COMPARE(f.Panel(WheelBaseLight), QStringLiteral("Disconnected"));
    f.wheel->Plug();
    QVERIFY(f.Settle());
    // Only what goes out after the reconnect is compared.
    f.wheel->ClearReceived();
    f.Show("TabHardware");
    f.Control<QPushButton>("btnHardwareApply")->click();
    f.Show("TabBase");
    f.form->DevMonTimer();
    f.Control<QPushButton>("btnApply")->click();
    f.form->FormSettings().show();
    f.form->FormSettings().SendGeneralConfig();
    f.form->FormSettings().hide();
    // Exactly these five writes, in this order: each record of the file goes out once, and no load
    // or read got in between.
    QCOMPARE(f.WheelRequests(), QStringList({"Joystick", "Motor", "Wheelbase", "User effect", "GeneralConfig"}));
    // Each payload equals the exported record, so nothing the wheel base held before the import
    // slipped in.
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("Joystick"))), TWindowFixture::Encoded(exported.joystick));
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("Motor"))), TWindowFixture::Encoded(exported.motor));
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("Wheelbase"))), TWindowFixture::Encoded(exported.wheelBase));
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("User effect"))), TWindowFixture::Encoded(exported.userEffect));
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("GeneralConfig"))), TWindowFixture::Encoded(exported.general));
    // No message box appeared anywhere in the sequence.
    QVERIFY(f.messages.empty());
  }

  void differenceTableMarksExactlyTheChangedFields() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    const QString path = f.FilePath(QStringLiteral("profile.json"));
    // The control is given the float 33.8068 widened to a double, the value the file will hold.
    f.Control<TDecimalSpinEdit>("edtKp")->setValue(double(33.8068f));
    QVERIFY(Export(f, path));
    auto* stopForce = f.Control<QSlider>("sStopForce");
    const int stop = stopForce->value();
    stopForce->setValue(stop + 1);
    // Both values show as 33.81, but the table still marks the row, because stored values are
    // compared and not the shown text.
    f.Control<TDecimalSpinEdit>("edtKp")->setValue(double(33.8069f));  // shows 33.81 as before
    auto* reverseForce = f.Control<QCheckBox>("chkReverseForce");
    const bool reverse = reverseForce->isChecked();
    reverseForce->toggle();
    auto* pwmFreq = f.Control<QComboBox>("pwmFreq");
    const int freq = pwmFreq->currentIndex();
    // The next index wraps around: with 9 entries, index 8 becomes 0.
    pwmFreq->setCurrentIndex((freq + 1) % pwmFreq->count());
    // This snapshot must still match after the import is canceled.
    const QByteArray edited = ControlsProfile(f);

    QStringList changed;
    int rows = 0;
    PickFile(path);
    // A bold first column marks a changed row. Each row is read as name, key, current value and
    // file value.
    TAnswerImport answer(false, [&](TFormProfileImport& dialog) {
      const auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("gridChanges"));
      rows = grid->rowCount();
      for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 0)->font().bold())
          changed << QStringLiteral("%1 [%2]: %3 -> %4")
                         .arg(grid->item(row, 0)->text(), grid->item(row, 1)->text(), grid->item(row, 2)->text(),
                              grid->item(row, 3)->text());
    });
    Trigger(f, "ImportProfile1");
    QTRY_VERIFY(answer.shown);

    // 65 rows in all, and exactly four of them are marked.
    QCOMPARE(rows, 24 + 16 + 12 + 13);  // every field of the records but the Preferences', not read yet
    const auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    // Each marked row runs from the control's current value to the file's value. The float pair is
    // printed as doubles, so a difference hidden by the two-decimal text is visible.
    QCOMPARE(changed,
             QStringList({QStringLiteral("Force Settings › Stop Force [wheelBase.stopForce]: %1 -> %2").arg(stop + 1).arg(stop),
                          QStringLiteral("Game Effects › Reverse Force [wheelBase.reverseForce]: %1 -> %2").arg(onOff(!reverse), onOff(reverse)),
                          QStringLiteral("PWM › Frequency [motor.pwmFreq]: %1 -> %2")
                              .arg(IndexToPwmFreq((freq + 1) % pwmFreq->count()))
                              .arg(IndexToPwmFreq(freq)),
                          QStringLiteral("PID Controller › Kp [motor.Kp]: 33.80690002441406 -> 33.806800842285156")}));
    // Canceling changes nothing in the controls; the snapshot matches the one taken before the
    // import.
    QTRY_COMPARE(f.Status(), QStringLiteral("Profile import canceled"));
    QCOMPARE(ControlsProfile(f), edited);
  }

  // Each file dialog starts in the folder last used for its kind of file, the documents folder the
  // first time; the settings file keeps the folder for the next start.
  void fileDialogsStartWhereTheirKindWasLastUsed() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    QStringList asked;
    QString answer;
    // The fourth argument is the path or folder the dialog suggests. It is recorded, and the test
    // chooses the answer.
    SetFileNameHandler([&](QWidget*, TFileDialogKind, const QString&, const QString& suggested, const QString&) {
      asked << suggested;
      return answer;
    });
    QDir(f.folder.path()).mkpath(QStringLiteral("kept"));
    const QString kept = f.FilePath(QStringLiteral("kept"));

    // Exporting into the "kept" folder makes it the last folder used for profiles.
    answer = kept + QStringLiteral("/mine.json");
    Trigger(f, "ExportProfile1");
    QTRY_VERIFY(f.Status().startsWith(QStringLiteral("Profile exported to ") + answer));
    // An empty answer cancels the dialog, so the next two dialogs only record their suggestions.
    answer.clear();  // cancelled from here on
    Trigger(f, "ImportProfile1");
    Trigger(f, "SaveDiagnostics1");
    QCOMPARE(asked.size(), 3);
    // The first profile dialog suggests a file name in the documents folder.
    QCOMPARE(asked[0], UserDocumentsFolder() + QStringLiteral("/profile-1.json"));
    // Import and export share the profiles folder, so import starts where the export went.
    QCOMPARE(asked[1], kept);
    // Diagnostics keep a folder of their own, which is still the documents folder here.
    QVERIFY2(asked[2].startsWith(UserDocumentsFolder() + QStringLiteral("/brevak-diagnostics-")), qPrintable(asked[2]));
    // The folder is saved to the settings file under [Folders], with CRLF line ends, for the next
    // start.
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("[Folders]\r\nProfiles=" + kept.toUtf8()));
  }

  void preferencesAreExportedOnceReadFromTheWheelBase() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    const QString path = f.FilePath(QStringLiteral("profile.json"));
    QVERIFY(Export(f, path));
    QCOMPARE(f.Status(), QStringLiteral("Profile exported to %1, without the Preferences, not read from the wheel "
                                        "base yet: open them once to include them")
                             .arg(path));
    // Until the Preferences are read, the file has no "general" record at all.
    QVERIFY(!f.ReadFile(QStringLiteral("profile.json")).contains("\"general\""));

    f.form->FormSettings().show();
    // Acknowledging request 230 means the general configuration has been read from the wheel base.
    QTRY_VERIFY(Acknowledged(f, {230}));
    f.form->FormSettings().hide();
    QVERIFY(Export(f, path));
    QCOMPARE(f.Status(), QStringLiteral("Profile exported to ") + path);
    QVERIFY(f.ReadFile(QStringLiteral("profile.json")).contains("\"general\""));
  }

  void unknownAndMissingFieldsAreNamedAndChangeNothing() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    // The file holds one known field, one unknown field in a known record, and one whole unknown
    // record.
    const QString path = f.WriteFile(QStringLiteral("profile.json"), R"({"formatVersion": 1, "wheelBase": {"steeringAngle": 540, "rumble": 3}, "pedals": {}})");
    QVERIFY(!path.isEmpty());
    const QByteArray before = ControlsProfile(f);

    QString notes;
    PickFile(path);
    TAnswerImport answer(true, [&](TFormProfileImport& dialog) {
      notes = dialog.findChild<QLabel*>(QStringLiteral("lblNotes"))->text();
    });
    Trigger(f, "ImportProfile1");
    QTRY_VERIFY(f.Status().startsWith(QStringLiteral("Profile imported")));

    // The notes list the unknown names first, then the fields that are missing and keep their
    // values.
    QVERIFY2(notes.startsWith(QStringLiteral("Not known to this program, ignored: pedals, wheelBase.rumble\n"
                                             "Not in the file, kept as they are: wheelBase.stopForce, ")),
             qPrintable(notes));
    QVERIFY(f.Logged(QStringLiteral("Profile import: Not known to this program, ignored: pedals, wheelBase.rumble")));
    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), 540);
    // Only steeringAngle changes, from the controls' 900 to the file's 540. The ignored names
    // leave no trace.
    QCOMPARE(ControlsProfile(f), QByteArray(before).replace("\"steeringAngle\": 900", "\"steeringAngle\": 540"));
  }

  // Imported while the wheel base is away, a profile stays in the controls when it first connects:
  // the profile load that follows shows and writes back the rest, and only Apply sends the file's.
  void importWithoutTheWheelBaseOutlivesItsFirstConnection() {
    // The fixture starts without the wheel base; it is plugged in further down.
    TWindowFixture f(TWindowFixture::Devices(false, true));
    QVERIFY(f.Settle());
    const QString path = f.WriteFile(QStringLiteral("profile.json"), R"({"formatVersion": 1, "wheelBase": {"steeringAngle": 540}, "joystick": {"xAxisMax": 1234}})");
    QVERIFY(!path.isEmpty());
    PickFile(path);
    TAnswerImport answer(true);
    Trigger(f, "ImportProfile1");
    QTRY_VERIFY(f.Status().startsWith(QStringLiteral("Profile imported")));
    // The wheel base's own angle must differ from 540, or the checks below could not tell the two
    // sources apart.
    const uint16_t deviceAngle =
        TWheelBaseConfig::Decode(f.wheel->Object(ObjectType::WheelBaseConfig)).steeringAngle;
    QVERIFY(deviceAngle != 540);

    f.wheel->Plug();
    // The first connection loads the profile, yet the file's values stay in the controls.
    QVERIFY(f.SettleFirstConnection());
    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), 540);
    QCOMPARE(f.Control<TDecimalSpinEdit>("xAxisMax")->value(), 1234.0);
    // The load's write-back carries the wheel base's own steering range.
    QCOMPARE(TWheelBaseConfig::Decode(Payload(f.LastWheelPacket(QStringLiteral("Wheelbase")))).steeringAngle,
             deviceAngle);
    // The load sends no joystick write, so the file's xAxisMax has not reached the wheel base.
    QVERIFY(f.LastWheelPacket(QStringLiteral("Joystick")).empty());

    f.Control<QPushButton>("btnApply")->click();
    // Apply is what sends the file's angle.
    QCOMPARE(TWheelBaseConfig::Decode(Payload(f.LastWheelPacket(QStringLiteral("Wheelbase")))).steeringAngle, 540);
  }

  // A file that sets part of the Preferences before they were ever read: the rest are the wheel
  // base's, in the difference table and in what OK sends, never the form's defaults.
  void partialPreferencesTakeTheRestFromTheWheelBase() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    TGeneralConfig device;
    device.forceMultiplier = 2.5f;
    device.enableEncoderPosFix = true;
    device.enableDebug = true;
    // The wheel base holds a configuration that differs from the form's defaults in all three
    // fields.
    f.wheel->SetObject(ObjectType::GeneralConfig, TWindowFixture::Encoded(device));
    // The file sets only the multiplier.
    const QString path = f.WriteFile(QStringLiteral("profile.json"), R"({"formatVersion": 1, "general": {"forceMultiplier": 3}})");
    QVERIFY(!path.isEmpty());

    QStringList rows;
    PickFile(path);
    TAnswerImport answer(true, [&](TFormProfileImport& dialog) {
      const auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("gridChanges"));
      for (int row = 0; row < grid->rowCount(); ++row)
        rows << QStringLiteral("%1 [%2]: %3 -> %4")
                    .arg(grid->item(row, 0)->text(), grid->item(row, 1)->text(), grid->item(row, 2)->text(),
                         grid->item(row, 3)->text());
    });
    Trigger(f, "ImportProfile1");
    QTRY_VERIFY(f.Status().startsWith(QStringLiteral("Profile imported")));
    // One row only: its current value, 2.5, is the wheel base's, and the unchanged boolean fields
    // make no rows.
    QCOMPARE(rows, QStringList({QStringLiteral("Options › Force Multiplier [general.forceMultiplier]: 2.5 -> 3")}));

    TFormSettings& dialog = f.form->FormSettings();
    dialog.open();
    QTRY_VERIFY(Acknowledged(f, {230}));
    // Opening the dialog reads the wheel base, yet the file's multiplier survives the read while
    // the two boxes take the wheel base's values.
    QCOMPARE(f.Control<TDecimalSpinEdit>("forceMultiplier")->value(), 3.0);
    QVERIFY(f.Control<QCheckBox>("chkEnableEncoderPosFix")->isChecked());
    QVERIFY(f.Control<QCheckBox>("chkEnableDebug")->isChecked());
    f.wheel->ClearReceived();
    QTest::mouseClick(f.Control<QPushButton>("btnOK"), Qt::LeftButton);
    // The expected write is the wheel base's configuration with only the multiplier replaced.
    TGeneralConfig sent = device;
    sent.forceMultiplier = 3.0f;
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("GeneralConfig"))), TWindowFixture::Encoded(sent));
  }

  void badFileIsRefusedAndChangesNothing_data() {
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("error");
    // QByteArray::replace changes every "{", so text now comes before the first brace.
    QTest::newRow("not JSON") << QByteArray("{") << QByteArray("steeringAngle=900\n{") << "The file is not JSON text: ";
    // An empty "to" means the file is cut just before "from", so the JSON ends partway through.
    QTest::newRow("truncated") << QByteArray("\"userEffects\"") << QByteArray() << "The file is not JSON text: ";
    QTest::newRow("wrong type") << QByteArray("\"steeringAngle\": 900") << QByteArray("\"steeringAngle\": \"900\"")
                                << "wheelBase.steeringAngle: a number was expected, not text.";
    QTest::newRow("out of range") << QByteArray("\"steeringAngle\": 900") << QByteArray("\"steeringAngle\": 1081")
                                  << "wheelBase.steeringAngle: 1081 is outside the range 180 to 1080.";
    QTest::newRow("code not listed")
        << QByteArray("\"pwmFreq\": 16800") << QByteArray("\"pwmFreq\": 16000")
        << "motor.pwmFreq: 16000 is none of 16800, 8400, 5600, 4200, 3360, 2100, 1000, 500, 250.";
    // A format version higher than 1 is refused, and the message names the version the file was
    // written with.
    QTest::newRow("newer format")
        << QByteArray("\"formatVersion\": 1") << QByteArray("\"formatVersion\": 7")
        << "The profile has format version 7, written by version 1.0.0.0 of the program; "
           "this version reads format 1 and older. Import it with a newer version of the program.";
  }
  void badFileIsRefusedAndChangesNothing() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, error);
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    const QString path = f.FilePath(QStringLiteral("profile.json"));
    QVERIFY(Export(f, path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    QVERIFY(text.contains(from));
    // Every occurrence of "from" is replaced, or, for an empty "to", the text is cut at its first
    // occurrence.
    text = to.isEmpty() ? text.left(text.indexOf(from)) : text.replace(from, to);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    f.Control<QSlider>("sStopForce")->setValue(4321);  // a value of the user's, not in the file
    // Snapshot of the controls, including the user's value, to compare after the refusal.
    const QByteArray before = ControlsProfile(f);
    f.wheel->ClearReceived();

    PickFile(path);
    TAnswerImport answer(true);
    Trigger(f, "ImportProfile1");
    // The fixture records message boxes instead of showing them; exactly one error is expected.
    QTRY_COMPARE(f.messages.size(), size_t(1));

    QCOMPARE(f.messages[0].kind, TMessageKind::Error);
    QVERIFY2(f.messages[0].text.startsWith(
                 QStringLiteral("The profile in \"%1\" was not imported; nothing was changed.\n\n%2").arg(path, error)),
             qPrintable(f.messages[0].text));
    // The file is refused before any difference table is shown.
    QVERIFY(!answer.shown);
    QCOMPARE(ControlsProfile(f), before);
    // A refused file sends nothing to the wheel base.
    QCOMPARE(f.WheelRequests(), QStringList());
  }

  void importDuringAProfileLoadIsRefused() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    const QString path = f.FilePath(QStringLiteral("profile.json"));
    f.Control<QSlider>("sMaxAngle")->setValue(540);
    QVERIFY(Export(f, path));
    f.Control<QSlider>("sMaxAngle")->setValue(900);
    f.wheel->DropNextReplies(3);  // the load's replies never come: it stays under way
    f.Control<QPushButton>("btnLoadProfile")->click();
    // The profile load is still under way when the import is tried.
    QCOMPARE(f.form->ProfileLoading().Value(QStringLiteral("Loading")), QStringLiteral("1"));

    PickFile(path);
    TAnswerImport answer(true);
    Trigger(f, "ImportProfile1");
    QTRY_COMPARE(f.messages.size(), size_t(1));

    QVERIFY2(f.messages[0].text.endsWith(QStringLiteral("A profile is being loaded from the wheel base; import the "
                                                        "file when it has finished.")),
             qPrintable(f.messages[0].text));
    // The file's 540 was not applied; the controls keep 900.
    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), 900);
  }

  void fileThatCantBeReadIsRefused() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    // The file is never written, so reading it fails.
    const QString path = f.FilePath(QStringLiteral("none.json"));
    PickFile(path);
    Trigger(f, "ImportProfile1");
    QTRY_COMPARE(f.messages.size(), size_t(1));
    QVERIFY2(f.messages[0].text.contains(QStringLiteral("Could not read \"%1\": ").arg(path)),
             qPrintable(f.messages[0].text));
  }

  // Erased flash reads as NaN: the controls keep it, to write it back unchanged, but a profile
  // file has no such number, and an export that dropped it would not import again.
  void exportOfAValueThatIsNoNumberIsRefused() {
    QRandomGenerator random(4);
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    TConfigs configs;
    // The hook sets Kp to NaN in the configuration that is loaded.
    QVERIFY(LoadAny(f, random, configs,
                    [](TConfigs& c) { c.motor.Kp = std::numeric_limits<float>::quiet_NaN(); }));
    const QString path = f.FilePath(QStringLiteral("profile.json"));

    PickFile(path);
    Trigger(f, "ExportProfile1");
    QTRY_COMPARE(f.messages.size(), size_t(1));
    QCOMPARE(f.messages[0].text,
             QStringLiteral("The profile was not exported.\n\nmotor.Kp: nan is not a number a profile file can hold"));
    // A refused export creates no file.
    QVERIFY(!QFile::exists(path));
  }

  // A folder the user may not write to (which a privileged user may, so that row may not apply),
  // and one that isn't there.
  void exportThatCantBeWrittenSaysSoAndLeavesNothing_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("missing folder") << false;
  }
  void exportThatCantBeWrittenSaysSoAndLeavesNothing() {
    QFETCH(bool, readOnly);
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    const QString folder = f.FilePath(QStringLiteral("profiles"));
    QVERIFY(QDir().mkpath(folder));
    const QString path =
        QDir(folder).filePath(readOnly ? QStringLiteral("profile.json") : QStringLiteral("gone/profile.json"));
    if (readOnly) {
      // Read and execute rights only, so creating a file in the folder should fail.
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
      QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
      // If a probe file can still be created here, the user is privileged. The permissions are
      // restored and the row is skipped.
      if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("this user may write into a read-only folder");
      }
    }

    PickFile(path);
    Trigger(f, "ExportProfile1");
    QTRY_COMPARE(f.messages.size(), size_t(1));
    // Write permission comes back before the checks, so the temporary folder can be removed even
    // if a check fails.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(f.messages[0].kind, TMessageKind::Error);
    QVERIFY2(f.messages[0].text.startsWith(
                 QStringLiteral("The profile was not exported. Could not write \"%1\": ").arg(path)),
             qPrintable(f.messages[0].text));
    // The folder must be empty afterwards: no partial or temporary file from the failed write is
    // left behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
  }
};

// QTEST_MAIN builds the application and runs each private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ProfileFilesTest)
#include "ProfileFilesTest.moc"
