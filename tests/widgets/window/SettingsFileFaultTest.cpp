// Settings files the window can't use as it would like: corrupt, unreadable, or in a folder it
// can't write to. The window starts and works with the wheel base whatever the file holds, says
// what it can't store, and leaves the file the user had as it was (or, when corrupt, keeps the
// settings it could read).

#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>

#include "PermissionsApply.h"
#include "WindowFixture.h"

using namespace brevak;
using brevak::testkit::TPermissionsApply;
using brevak::testkit::TWindowFixture;

namespace {

// Junk around the settings, a broken section header, a value that is no number, a zero byte.
const char Corrupt[] = "\x01\x02 garbage\r\n[Profiles\r\n=\r\n[Profiles]\r\nActiveProfile=2x\r\n"
                       "[Themes]\r\nActive=1\r\n\x7f\x00\x01";
const QByteArray Stored = "[Profiles]\r\nActiveProfile=2\r\n\r\n[Themes]\r\nActive=1\r\n\r\n";
constexpr QFile::Permissions ReadWrite = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions FolderOpen = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

}  // namespace

class SettingsFileFaultTest : public QObject {
  Q_OBJECT
 private slots:
  void windowWorksWhateverTheSettingsFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("filePermissions");
    QTest::addColumn<int>("folderPermissions");
    QTest::addColumn<int>("firstProfile");  // the profile the first connection loads
    QTest::addColumn<bool>("writable");
    QTest::newRow("corrupt") << QByteArray(Corrupt, sizeof Corrupt - 1)
                             << int(ReadWrite) << int(FolderOpen) << 0 << true;
    QTest::newRow("unreadable") << Stored << 0 << int(FolderOpen) << 0 << false;
    QTest::newRow("unreadable but writable") << Stored << int(QFile::WriteOwner) << int(FolderOpen) << 0 << false;
    QTest::newRow("read-only folder") << Stored << int(ReadWrite) << int(QFile::ReadOwner | QFile::ExeOwner) << 2
                                      << false;
  }
  void windowWorksWhateverTheSettingsFile() {
    QFETCH(QByteArray, content);
    QFETCH(int, filePermissions);
    QFETCH(int, folderPermissions);
    QFETCH(int, firstProfile);
    QFETCH(bool, writable);
    const TPermissionsApply permissionsApply;
    QString folder;
    TWindowFixture::TOptions options = TWindowFixture::Devices(true, true, content, QStringLiteral("settings/brevak.ini"));
    options.beforeStart = [&](const QString& path) {
      folder = QFileInfo(path).path();
      QFile::setPermissions(path, QFile::Permissions(filePermissions));
      QFile::setPermissions(folder, QFile::Permissions(folderPermissions));
    };
    TWindowFixture f(options);
    const auto openUp = [&] {
      QFile::setPermissions(folder, FolderOpen);
      QFile::setPermissions(f.SettingsPath(), ReadWrite);
    };
    const auto openUpAtTheEnd = qScopeGuard(openUp);

    // The first connection loads the stored profile, or the first one if none can be read.
    QVERIFY(f.SettleFirstConnection());
    QCOMPARE(f.Control<QComboBox>("cProfiles")->currentIndex(), firstProfile);
    QCOMPARE(f.LastWheelPacket(QStringLiteral("Wheelbase"))[2], uint8_t(firstProfile + 6));

    // Saving a profile reaches the wheel base whatever the settings file allows.
    f.Control<QComboBox>("cProfiles")->setCurrentText(QStringLiteral("Profile 4"));
    f.wheel->ClearReceived();
    f.messages.clear();
    f.Control<QPushButton>("btnSaveProfile")->click();
    QCOMPARE(f.WheelRequests(), QStringList({"Wheelbase", "User effect", "Save-9"}));
    f.Control<QPushButton>("btnLoadProfile")->click();
    QTRY_COMPARE(f.form->ProfileLoading().Value(QStringLiteral("Loading")), QStringLiteral("0"));

    f.form.reset();  // the window's end, which stores what it still holds
    openUp();
    const QByteArray after = f.ReadFile(QStringLiteral("settings/brevak.ini"));
    if (writable) {
      QVERIFY(f.messages.empty());
      QVERIFY2(after.contains("[Profiles]\r\nActiveProfile=3\r\n"), after.constData());
      QVERIFY2(after.contains("[Themes]\r\nActive=1\r\n"), after.constData());
    } else {
      // Each store that failed was shown, naming the file, and the file is as it was.
      QVERIFY(!f.messages.empty());
      QCOMPARE(f.messages[0].kind, TMessageKind::Error);
      QVERIFY2(f.messages[0].text.contains(QStringLiteral("brevak.ini")), qPrintable(f.messages[0].text));
      QCOMPARE(after, content);
    }
  }
};

QTEST_MAIN(SettingsFileFaultTest)
#include "SettingsFileFaultTest.moc"
