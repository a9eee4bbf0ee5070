// The dark and the light theme: which one the window starts with, the menu switch and what it
// stores, where the background pictures are found, and what a missing picture or an unwritable
// settings file leaves behind.

#include <QAction>
#include <QApplication>

#include "WindowFixture.h"
#include "views/controls/TImage32.h"
#include "views/controls/TScrollingText.h"
#include "settings/uThemes.h"

using namespace brevak;
using brevak::testkit::TWindowFixture;

namespace {

enum class TLook { Dark, Light, DesignTime };

// A point of the wheel pictures outside the wheel: the picture's background colour, which tells the
// dark picture from the white one, and stays where it is at angle 0 however the rotation samples.
const QPoint Background(20, 20);

QImage Picture(const char* relative) { return QImage(QStringLiteral(BREVAK_FIXTURES_DIR "/../../") + QLatin1String(relative)); }

QRgb WheelPixel(TWindowFixture& f, const char* image) { return f.Control<TImage32>(image)->bitmap().pixel(Background); }

QColor WindowColour() { return QApplication::palette().color(QPalette::Active, QPalette::Window); }

void CheckLook(TWindowFixture& f, TLook look) {
  const bool dark = look == TLook::Dark, light = look == TLook::Light;
  QCOMPARE(f.Control<QAction>("D1")->isChecked(), dark);
  QCOMPARE(f.Control<QAction>("L1")->isChecked(), light);
  QCOMPARE(WindowColour(), ThemePalette(light ? TTheme::Light : TTheme::Dark).color(QPalette::Window));
  const QImage background = f.Control<TScrollingText>("InfoText")->background().convertToFormat(QImage::Format_ARGB32);
  const QImage expected = look == TLook::DesignTime ? QImage(QStringLiteral(":/images/info_bg.png"))
                          : light                   ? Picture("themes/bg_light.png")
                                                    : Picture("themes/bg_dark.png");
  QCOMPARE(background, expected.convertToFormat(QImage::Format_ARGB32));
  if (look == TLook::DesignTime)
    QCOMPARE(qAlpha(WheelPixel(f, "DstImg")), 0);  // not drawn
  else
    QCOMPARE(WheelPixel(f, "DstImg"), WheelPixel(f, light ? "SrcWhite" : "SrcDark"));
}

void Choose(TWindowFixture& f, const char* item) { f.Control<QAction>(item)->trigger(); }

}  // namespace

class ThemesTest : public QObject {
  Q_OBJECT
 private slots:
  void startsWithTheStoredTheme_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("look");
    QTest::newRow("no settings file") << QByteArray() << int(TLook::Dark);
    QTest::newRow("dark") << QByteArray("[Themes]\r\nActive=0\r\n") << int(TLook::Dark);
    QTest::newRow("light") << QByteArray("[Themes]\r\nActive=1\r\n") << int(TLook::Light);
    QTest::newRow("another value") << QByteArray("[Themes]\r\nActive=5\r\n") << int(TLook::DesignTime);
  }
  void startsWithTheStoredTheme() {
    QFETCH(QByteArray, settings);
    QFETCH(int, look);
    // A light look left behind by an earlier window must not pass for this one's.
    ApplySkin(TTheme::Light);
    TWindowFixture f(TWindowFixture::NoDevices(settings));
    f.form->show();
    CheckLook(f, TLook(look));
    QCOMPARE(f.ReadFile(QStringLiteral("brevak.ini")), settings);  // showing writes nothing
    QVERIFY(f.messages.empty());
  }

  void menuChoiceIsAppliedAndStoredAtOnce() {
    TWindowFixture f(TWindowFixture::NoDevices());
    f.form->show();
    Choose(f, "L1");
    CheckLook(f, TLook::Light);
    QCOMPARE(f.ReadFile(QStringLiteral("brevak.ini")), QByteArray("[Themes]\r\nActive=1\r\n\r\n"));
    Choose(f, "D1");
    Choose(f, "D1");  // the theme already in use: all again, and still one item checked
    CheckLook(f, TLook::Dark);
    QCOMPARE(f.ReadFile(QStringLiteral("brevak.ini")), QByteArray("[Themes]\r\nActive=0\r\n\r\n"));
    QVERIFY(f.messages.empty());
  }

  void noThemePicturesAnywhere() {
    TWindowFixture::TOptions options = TWindowFixture::NoDevices();
    options.themePictures = false;
    TWindowFixture f(options);
    f.form->show();
    QCOMPARE(f.messages.size(), size_t(1));
    QCOMPARE(f.messages[0].kind, TMessageKind::Error);
    QVERIFY(f.messages[0].text.startsWith(QLatin1String("Cannot open file \"themes/bg_dark.png\"")));
    // Skin and check marks came first; the wheel waits for a theme that can be shown.
    QVERIFY(f.Control<QAction>("D1")->isChecked());
    QCOMPARE(WindowColour(), ThemePalette(TTheme::Dark).color(QPalette::Window));
    QCOMPARE(qAlpha(WheelPixel(f, "DstImg")), 0);

    Choose(f, "L1");  // the choice is stored even though its picture is missing too
    QCOMPARE(f.messages.size(), size_t(2));
    QVERIFY(f.Control<QAction>("L1")->isChecked());
    QVERIFY(f.ReadFile(QStringLiteral("brevak.ini")).contains("Active=1"));
  }

  void unwritableSettingsStopBeforeThePictures() {
    // The settings file's folder is a plain file: every write fails.
    TWindowFixture f(TWindowFixture::NoDevices({}, QStringLiteral("blocker/brevak.ini")));
    QFile blocker(f.FilePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.form->show();
    CheckLook(f, TLook::Dark);
    Choose(f, "L1");
    QCOMPARE(f.messages.size(), size_t(1));
    QCOMPARE(f.messages[0].kind, TMessageKind::Error);
    QVERIFY(f.Control<QAction>("L1")->isChecked());
    QCOMPARE(WindowColour(), ThemePalette(TTheme::Light).color(QPalette::Window));
    // Background and wheel stay as they were.
    QCOMPARE(f.Control<TScrollingText>("InfoText")->background().convertToFormat(QImage::Format_ARGB32),
             Picture("themes/bg_dark.png").convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(WheelPixel(f, "DstImg"), WheelPixel(f, "SrcDark"));
  }

  void picturesAreLookedForInOrder_data() {
    QTest::addColumn<QList<bool>>("holds");  // which of the three folders holds the picture
    QTest::addColumn<int>("found");          // index of the folder expected, -1 none
    QTest::newRow("working folder first") << QList<bool>{true, true, true} << 0;
    QTest::newRow("then beside the program") << QList<bool>{false, true, true} << 1;
    QTest::newRow("then the data folder") << QList<bool>{false, false, true} << 2;
    QTest::newRow("nowhere") << QList<bool>{false, false, false} << -1;
  }
  void picturesAreLookedForInOrder() {
    QFETCH(QList<bool>, holds);
    QFETCH(int, found);
    QTemporaryDir root;
    QStringList folders;
    for (int i = 0; i < holds.size(); ++i) {
      const QString folder = root.filePath(QString::number(i));
      QDir().mkpath(folder + QStringLiteral("/themes"));
      if (holds[i]) QVERIFY(QFile::copy(QStringLiteral(BREVAK_FIXTURES_DIR "/../../themes/bg_dark.png"), folder + QStringLiteral("/themes/bg_dark.png")));
      folders << folder;
    }
    QDir().mkpath(root.filePath(QStringLiteral("0/themes/bg_light.png")));  // a folder is no picture
    QCOMPARE(LocateThemePicture(QStringLiteral("themes/bg_dark.png"), folders),
             found < 0 ? QString() : folders[found] + QStringLiteral("/themes/bg_dark.png"));
    QCOMPARE(LocateThemePicture(QStringLiteral("themes/bg_light.png"), folders), QString());
  }
};

QTEST_MAIN(ThemesTest)
#include "ThemesTest.moc"
