// The Profile library window with the emulated wheel base: an entry saved from the controls comes
// back to the wheel base exactly, applied or stored in an on-device profile; an entry that doesn't
// fit the wheel base, or a wheel base that isn't there, sends nothing; the entries are renamed,
// duplicated, annotated, imported, exported and deleted on disk; two entries are compared field by
// field.

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>

#include "LoadConfigs.h"
#include "views/fProfileLibrary.h"

using namespace brevak;
using namespace brevak::testkit;

namespace {

// The library window, opened from the File menu, once it shows its entries.
TFormProfileLibrary* OpenLibrary(TWindowFixture& f) {
  f.form->findChild<QAction*>(QStringLiteral("ProfileLibrary1"))->trigger();
  auto* library = f.Control<TFormProfileLibrary>("FormProfileLibrary");
  // The spy is created only after the menu action fires. A five-second wait with no refresh gives
  // nullptr, so every caller checks the pointer with QVERIFY before using it.
  QSignalSpy refreshed(library, &TFormProfileLibrary::refreshed);
  return refreshed.wait(5000) ? library : nullptr;
}

QStringList Names(const TFormProfileLibrary& library) {
  QStringList names;
  for (const TLibraryEntry& entry : library.Entries()) names << entry.name;
  return names;
}

// Selects the entries `names` alone.
void Select(TFormProfileLibrary& library, const QStringList& names) {
  auto* grid = library.findChild<QTableWidget*>(QStringLiteral("gridEntries"));
  // Any earlier selection is dropped first, so only the rows whose first column matches one of
  // `names` end up selected. Each match selects its whole row, which is what the window's buttons
  // act on.
  grid->clearSelection();
  for (int row = 0; row < grid->rowCount(); ++row)
    if (names.contains(grid->item(row, 0)->text()))
      grid->selectionModel()->select(grid->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Clicks `button` and waits for the entries read again after it.
bool ClickAndRefresh(TFormProfileLibrary& library, const char* button) {
  // The spy exists before the click, so a refresh caused by the click is caught. The result is
  // false if no refresh comes within five seconds.
  QSignalSpy refreshed(&library, &TFormProfileLibrary::refreshed);
  library.findChild<QPushButton*>(QString::fromLatin1(button))->click();
  return refreshed.wait(5000);
}

// Saves the controls as the entry `name`.
bool SaveCurrent(TFormProfileLibrary& library, const QString& name) {
  // The text prompt is answered with `name`. The handler stays installed until cleanup() resets it
  // or a test installs another. The result is true only when a refresh came and the list then
  // holds `name`.
  SetTextHandler([name](QWidget*, const QString&, const QString&, const QString&) { return std::optional(name); });
  return ClickAndRefresh(library, "btnSaveCurrent") && Names(library).contains(name);
}

}  // namespace

class ProfileLibraryTest : public QObject {
  Q_OBJECT
 private slots:
  // Each handler is reset after every test function, so canned answers never carry over into the
  // next test.
  void cleanup() {
    SetTextHandler({});
    SetQuestionHandler({});
    SetFileNameHandler({});
  }

  void savedEntryReachesTheWheelBaseExactly_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QStringList>("requests");
    // Applying an entry is expected to send these five writes in exactly this order. Storing it in
    // a slot adds one save request after them.
    const QStringList apply = {"Joystick", "Motor", "GeneralConfig", "Wheelbase", "User effect"};
    QTest::newRow("applied") << 1u << 0 << apply;
    // Slot 3 is expected as Save-8. In ProfilesTest the combo box maps the same way: index 2
    // ("Profile 3") gives Load-8.
    QTest::newRow("stored in slot 3") << 2u << 3 << apply + QStringList{"Save-8"};
  }
  void savedEntryReachesTheWheelBaseExactly() {
    QFETCH(quint32, seed);
    QFETCH(int, slot);
    QFETCH(QStringList, requests);
    // Each row's seed makes LoadAny load the same random configurations on every run.
    QRandomGenerator random(seed);
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    TConfigs saved, other;
    QVERIFY(LoadAny(f, random, saved));
    TFormProfileLibrary* library = OpenLibrary(f);
    QVERIFY(library);
    QVERIFY(SaveCurrent(*library, QStringLiteral("Rally 540")));
    // A second random load overwrites the controls after "Rally 540" is saved. The packets checked
    // below can then equal `saved` only if they came from the library entry, not from the
    // controls.
    QVERIFY(LoadAny(f, random, other));
    // Received traffic is cleared here, so WheelRequests() holds only what the apply or store
    // sends.
    f.wheel->ClearReceived();

    Select(*library, {QStringLiteral("Rally 540")});
    if (slot > 0) {
      // The slot combo box counts from zero, so slot 3 selects index 2.
      library->findChild<QComboBox*>(QStringLiteral("cSlot"))->setCurrentIndex(slot - 1);
      library->findChild<QPushButton*>(QStringLiteral("btnStoreEntry"))->click();
      QTRY_COMPARE(f.Status(), QStringLiteral("Library entry \"Rally 540\" stored in profile %1").arg(slot));
    } else {
      library->findChild<QPushButton*>(QStringLiteral("btnApplyEntry"))->click();
      QTRY_COMPARE(f.Status(), QStringLiteral("Library entry \"Rally 540\" applied to the wheel base"));
    }
    QCOMPARE(f.WheelRequests(), requests);
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("Joystick"))), TWindowFixture::Encoded(saved.joystick));
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("Motor"))), TWindowFixture::Encoded(saved.motor));
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("Wheelbase"))), TWindowFixture::Encoded(saved.wheelBase));
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("User effect"))), TWindowFixture::Encoded(saved.userEffect));
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("GeneralConfig"))), TWindowFixture::Encoded(saved.general));
    QVERIFY(f.messages.empty());
  }

  void entryThatCantBeSentSendsNothing_data() {
    QTest::addColumn<bool>("unplugged");
    QTest::addColumn<QString>("error");
    QTest::newRow("out of range") << false
                                  << "The library entry \"Bad\" was not sent to the wheel base; nothing was changed.\n\n"
                                     "wheelBase.steeringAngle: 1081 is outside the range 180 to 1080.";
    QTest::newRow("wheel base unplugged")
        << true << "The library entry \"Bad\" was not sent: the wheel base is not connected.";
  }
  void entryThatCantBeSentSendsNothing() {
    QFETCH(bool, unplugged);
    QFETCH(QString, error);
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    TFormProfileLibrary* library = OpenLibrary(f);
    QVERIFY(library);
    // Setting 900 makes the saved file contain the text "steeringAngle": 900. The out-of-range row
    // rewrites that exact text to 1081, which is one past the 1080 upper bound named in the
    // expected error.
    f.Control<QSlider>("sMaxAngle")->setValue(900);
    QVERIFY(SaveCurrent(*library, QStringLiteral("Bad")));
    QFile file(f.FilePath(QStringLiteral("profiles/Bad.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    // The file is truncated and rewritten. The unplugged row writes the original text back
    // unchanged, so its entry stays valid and only the missing wheel base stops it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(unplugged ? text : QByteArray(text).replace("\"steeringAngle\": 900", "\"steeringAngle\": 1081"));
    file.close();
    if (unplugged) {
      f.wheel->Unplug();
      QTRY_COMPARE(f.Panel(WheelBaseLight), QStringLiteral("Disconnected"));
    }
    // The slider is moved to 720 after the save. The check that it still reads 720 shows a refused
    // entry never reaches the controls.
    f.Control<QSlider>("sMaxAngle")->setValue(720);
    f.wheel->ClearReceived();

    Select(*library, {QStringLiteral("Bad")});
    library->findChild<QPushButton*>(QStringLiteral("btnApplyEntry"))->click();
    QTRY_COMPARE(f.messages.size(), size_t(1));
    QCOMPARE(f.messages[0].text, error);
    QCOMPARE(f.Control<QSlider>("sMaxAngle")->value(), 720);
    QCOMPARE(f.WheelRequests(), QStringList());
  }

  void entriesAreKeptOnDisk() {
    // No devices are attached: the disk operations below need no wheel base.
    TWindowFixture f(TWindowFixture::NoDevices());
    TFormProfileLibrary* library = OpenLibrary(f);
    QVERIFY(library);
    QVERIFY(SaveCurrent(*library, QStringLiteral("Road")));

    Select(*library, {QStringLiteral("Road")});
    QVERIFY(ClickAndRefresh(*library, "btnDuplicate"));
    // A duplicate takes the original name plus " (2)". The list comes back sorted by name: after
    // the rename, "Drift" is listed before "Road".
    QCOMPARE(Names(*library), QStringList({"Road", "Road (2)"}));

    Select(*library, {QStringLiteral("Road (2)")});
    SetTextHandler([](QWidget*, const QString&, const QString&, const QString&) { return std::optional<QString>("Drift"); });
    QVERIFY(ClickAndRefresh(*library, "btnRename"));
    QCOMPARE(Names(*library), QStringList({"Drift", "Road"}));

    // The note is edited in place and kept in the file.
    auto* grid = library->findChild<QTableWidget*>(QStringLiteral("gridEntries"));
    QSignalSpy refreshed(library, &TFormProfileLibrary::refreshed);
    // Column 3 holds the note. Editing the cell is expected to write the file and refresh the
    // list. Row 0 is "Drift", the first entry by name.
    grid->item(0, 3)->setText(QStringLiteral("soft filters"));
    QVERIFY(refreshed.wait(5000));
    QCOMPARE(library->Entries().front().header.note, QStringLiteral("soft filters"));

    // Exported and imported again: a file of its own, and a new entry with the same text.
    const QString path = f.FilePath(QStringLiteral("exported.json"));
    // The file dialog handler returns the same path for both the export and the import that
    // follow.
    SetFileNameHandler([path](QWidget*, TFileDialogKind, const QString&, const QString&, const QString&) { return path; });
    Select(*library, {QStringLiteral("Drift")});
    QVERIFY(ClickAndRefresh(*library, "btnExport"));
    QCOMPARE(f.ReadFile(QStringLiteral("exported.json")), f.ReadFile(QStringLiteral("profiles/Drift.json")));
    QVERIFY(ClickAndRefresh(*library, "btnImport"));
    // The imported entry takes its name from the file's base name, "exported".
    QCOMPARE(Names(*library), QStringList({"Drift", "exported", "Road"}));

    // No trash here: the user is asked, and "no" keeps the entry.
    QStringList questions;
    bool answer = false;
    // The handler captures `answer` by reference, so changing `answer` later changes the reply to
    // the next delete question.
    SetQuestionHandler([&](QWidget*, const QString&, const QString& text) {
      questions << text;
      return answer;
    });
    Select(*library, {QStringLiteral("Road")});
    // Even when the user answers "no", the list is still read again, so ClickAndRefresh succeeds
    // while "Road" stays listed.
    QVERIFY(ClickAndRefresh(*library, "btnDelete"));
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions[0].endsWith(QStringLiteral("Delete \"Road\" for good?")));
    QCOMPARE(Names(*library), QStringList({"Drift", "exported", "Road"}));
    answer = true;
    QVERIFY(ClickAndRefresh(*library, "btnDelete"));
    // The deletion is polled for rather than read once after the refresh.
    QVERIFY(QTest::qWaitFor([&] { return !Names(*library).contains(QStringLiteral("Road")); }));
    QVERIFY(!QFile::exists(f.FilePath(QStringLiteral("profiles/Road.json"))));
    QVERIFY(f.messages.empty());
  }

  void twoEntriesAreComparedFieldByField() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    TFormProfileLibrary* library = OpenLibrary(f);
    QVERIFY(library);
    auto* steering = f.Control<QSlider>("sMaxAngle");
    steering->setValue(900);
    QVERIFY(SaveCurrent(*library, QStringLiteral("A")));
    steering->setValue(540);
    QVERIFY(SaveCurrent(*library, QStringLiteral("B")));

    Select(*library, {QStringLiteral("A"), QStringLiteral("B")});
    library->findChild<QPushButton*>(QStringLiteral("btnCompare"))->click();
    QDialog* dialog = nullptr;
    // The dialog is looked up by object name among the library window's children. The assignment
    // inside the predicate keeps the pointer once it is found.
    QVERIFY(QTest::qWaitFor([&] { return (dialog = library->findChild<QDialog*>(QStringLiteral("FormProfileDifferences"))); }));
    const auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("gridChanges"));
    QStringList changed;
    for (int row = 0; row < table->rowCount(); ++row)
      if (table->item(row, 0)->font().bold())
        changed << table->item(row, 1)->text() + ": " + table->item(row, 2)->text() + " -> " + table->item(row, 3)->text();
    QCOMPARE(changed, QStringList{"wheelBase.steeringAngle: 900 -> 540"});
  }

  // One entry is compared with what the window holds, which is the wheel base's only while nothing
  // changed by hand waits to be sent.
  void oneEntryIsComparedWithWhatTheWindowHolds() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    TFormProfileLibrary* library = OpenLibrary(f);
    QVERIFY(library);
    QVERIFY(SaveCurrent(*library, QStringLiteral("A")));
    const auto compared = [&]() -> QString {
      Select(*library, {QStringLiteral("A")});
      library->findChild<QPushButton*>(QStringLiteral("btnCompare"))->click();
      QDialog* dialog = nullptr;
      if (!QTest::qWaitFor([&] { return (dialog = library->findChild<QDialog*>(QStringLiteral("FormProfileDifferences"))); }))
        return {};
      // The third column's header names what the entry was compared with. Deleting the dialog
      // keeps the next call's findChild from finding this old one.
      const QString column = dialog->findChild<QTableWidget*>(QStringLiteral("gridChanges"))->horizontalHeaderItem(2)->text();
      delete dialog;
      return column;
    };
    QCOMPARE(compared(), QStringLiteral("Wheel base"));

    library->hide();
    f.Show("TabBase");
    // One key press moves the stop-force slider by hand without sending it. The window then holds
    // a value the wheel base doesn't have.
    QTest::keyClick(f.Control<QSlider>("sStopForce"), Qt::Key_Right);
    QCOMPARE(compared(), QStringLiteral("This window (not sent)"));

    f.Control<QPushButton>("btnApply")->click();
    // After Apply, Settle waits until the wheel base has taken the change. The comparison target
    // goes back to "Wheel base".
    QVERIFY(f.Settle());
    QCOMPARE(compared(), QStringLiteral("Wheel base"));
  }
};

QTEST_MAIN(ProfileLibraryTest)
#include "ProfileLibraryTest.moc"
