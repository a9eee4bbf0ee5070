// The Preferences dialog: it reads the wheel base's general configuration when it shows, writes
// and saves it on OK, and sends nothing on Cancel or Escape.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include "WindowFixture.h"
#include "links/TWheelBaseLink.h"
#include "views/controls/TDecimalSpinEdit.h"
#include "views/fSettings.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::Payload;
using brevak::testkit::TPacketBytes;
using brevak::testkit::TWindowFixture;

namespace {

// Encodes a general configuration from a default TGeneralConfig with only these three fields set.
// The same bytes serve as what the emulated wheel base holds and as the payload a test expects to
// see written back.
std::vector<uint8_t> GeneralConfig(float forceMultiplier, bool positionFix, bool debug) {
  TGeneralConfig c;
  c.forceMultiplier = forceMultiplier;
  c.enableEncoderPosFix = positionFix;
  c.enableDebug = debug;
  return TWindowFixture::Encoded(c);
}

// A click on a check box's indicator, where the user clicks.
void ClickCheckBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

bool GeneralConfigAnswered(TWindowFixture& f) {
  // The request queue keeps an entry under "230" while the general configuration is being read. It
  // reads "1" while the read is outstanding (see the second open below) and "0" once the wheel
  // base has answered, so polling this tells when the dialog has its values.
  return f.form->RequestQ().Value(QStringLiteral("230")) == QLatin1String("0");
}

}  // namespace

class PreferencesTest : public QObject {
  Q_OBJECT
 private slots:
  void showingReadsTheGeneralConfigEveryTime() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    f.wheel->SetObject(ObjectType::GeneralConfig, GeneralConfig(2.5f, true, true));
    // Another profile is selected before opening, yet the expected read request below is the same
    // fixed bytes, so the read does not follow the profile choice.
    f.Control<QComboBox>("cProfiles")->setCurrentText(QStringLiteral("Profile 4"));
    f.wheel->ClearReceived();
    TFormSettings& dialog = f.form->FormSettings();

    dialog.open();

    // The first packet after ClearReceived must be the read request, byte for byte.
    QCOMPARE(testkit::ReceivedPackets(*f.wheel).at(0), TPacketBytes({20, 9, 9, 0, 6, 230, 3, 0, 0}));
    QTRY_VERIFY(GeneralConfigAnswered(f));
    QCOMPARE(f.Control<TDecimalSpinEdit>("forceMultiplier")->value(), 2.5);
    QVERIFY(f.Control<QCheckBox>("chkEnableEncoderPosFix")->isChecked());
    QVERIFY(f.Control<QCheckBox>("chkEnableDebug")->isChecked());
    // The read is followed by its acknowledgement and by nothing else, so opening the dialog
    // writes nothing.
    QCOMPARE(f.WheelRequests(), QStringList({"LoadGeneralConfig", "Ack-230"}));

    // Shown again, it asks again and shows what the wheel base holds now.
    dialog.reject();
    // The wheel base's stored copy changes while the dialog is closed, so the next open can only
    // show 4.0 and the cleared box if it reads again.
    f.wheel->SetObject(ObjectType::GeneralConfig, GeneralConfig(4.0f, false, true));
    dialog.open();
    // Right after open the entry is already back to "1": the read is made again rather than served
    // from the first answer.
    QCOMPARE(f.form->RequestQ().Value(QStringLiteral("230")), QStringLiteral("1"));
    QTRY_VERIFY(GeneralConfigAnswered(f));
    QCOMPARE(f.Control<TDecimalSpinEdit>("forceMultiplier")->value(), 4.0);
    QVERIFY(!f.Control<QCheckBox>("chkEnableEncoderPosFix")->isChecked());
  }

  void okWritesTheGeneralConfigSavesItAndCloses() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    f.wheel->SetObject(ObjectType::GeneralConfig, GeneralConfig(2.5f, true, true));
    TFormSettings& dialog = f.form->FormSettings();
    dialog.open();
    QTRY_VERIFY(GeneralConfigAnswered(f));
    // Debug goes from on to off. ClearReceived after the click leaves only OK's traffic to be
    // checked.
    ClickCheckBox(f.Control<QCheckBox>("chkEnableDebug"));
    f.wheel->ClearReceived();

    QTest::mouseClick(f.Control<QPushButton>("btnOK"), Qt::LeftButton);

    // OK sends exactly one write followed by one save, in that order.
    QCOMPARE(f.WheelRequests(), QStringList({"GeneralConfig", "Save-11"}));
    const std::vector<TPacketBytes> packets = testkit::ReceivedPackets(*f.wheel);
    const TPacketBytes& write = packets[0];
    QCOMPARE(write.size(), size_t(15));
    // The write's framing is checked separately from its payload: total length, the four leading
    // bytes, two fixed bytes and a trailing byte tied to byte 8.
    QCOMPARE(TPacketBytes(write.begin(), write.begin() + 4), TPacketBytes({20, 15, 6, 1}));
    QCOMPARE(write[6], uint8_t(5));
    QCOMPARE(write[7], uint8_t(6));
    QCOMPARE(write[14], uint8_t(write[8] ^ 0x69));
    // Only the clicked box differs from what was read; the multiplier and the position fix go back
    // unchanged.
    QCOMPARE(Payload(write), GeneralConfig(2.5f, true, false));
    QCOMPARE(packets[1], TPacketBytes({20, 9, 11, 3, 0, 254, 255, 0, 0}));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The wheel base took the write and keeps it.
    QCOMPARE(f.wheel->Object(ObjectType::GeneralConfig, 6, EmulatedWheelBase::TCopy::Saved),
             GeneralConfig(2.5f, true, false));
  }

  // The multiplier shows two decimals and goes back exactly as the wheel base reported it, even
  // beyond the range the edit would let the user type.
  void forceMultiplierGoesBackAsItCame_data() {
    QTest::addColumn<float>("reported");
    QTest::addColumn<QString>("shown");
    // A float of 33.8068 is shown rounded to two decimals but must be sent back as the same float,
    // not as 33.81.
    QTest::newRow("four decimals") << 33.8068f << "33.81";
    // 1.005f is stored as a float a little under 1.005, so it rounds down to 1.00 rather than up.
    QTest::newRow("just below a rounding edge") << 1.005f << "1.00";
    // A value above the edit's range is shown whole and not clamped, so the test can check it goes
    // back unchanged.
    QTest::newRow("beyond the range") << 150.25f << "150.25";
  }
  void forceMultiplierGoesBackAsItCame() {
    QFETCH(float, reported);
    QFETCH(QString, shown);
    // The C locale fixes the decimal point as a dot, so the shown text can be compared with the
    // expected strings.
    QLocale::setDefault(QLocale::c());
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    f.wheel->SetObject(ObjectType::GeneralConfig, GeneralConfig(reported, false, true));
    TFormSettings& dialog = f.form->FormSettings();
    dialog.open();
    QTRY_VERIFY(GeneralConfigAnswered(f));
    QCOMPARE(f.Control<TDecimalSpinEdit>("forceMultiplier")->text(), shown);
    f.wheel->ClearReceived();

    QTest::mouseClick(f.Control<QPushButton>("btnOK"), Qt::LeftButton);

    // OK without any edit sends the reported float bit for bit, whatever the text shows.
    QCOMPARE(Payload(f.LastWheelPacket(QStringLiteral("GeneralConfig"))), GeneralConfig(reported, false, true));
  }

  void cancelAndEscapeCloseWithoutSending_data() {
    QTest::addColumn<bool>("escape");
    QTest::addColumn<int>("result");
    QTest::newRow("Cancel") << false << int(QDialog::Rejected);
    // Escape is expected to leave a result code of its own, different from the Cancel button's
    // Rejected.
    QTest::newRow("Escape") << true << 3;
  }
  void cancelAndEscapeCloseWithoutSending() {
    QFETCH(bool, escape);
    QFETCH(int, result);
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    TFormSettings& dialog = f.form->FormSettings();
    dialog.open();
    QTRY_VERIFY(GeneralConfigAnswered(f));
    // The box's state as read from the wheel base, before the click flips it.
    const bool debug = f.Control<QCheckBox>("chkEnableDebug")->isChecked();
    ClickCheckBox(f.Control<QCheckBox>("chkEnableDebug"));
    f.wheel->ClearReceived();

    if (escape)
      QTest::keyClick(f.Control<QCheckBox>("chkEnableDebug"), Qt::Key_Escape);
    else
      QTest::mouseClick(f.Control<QPushButton>("btnCancel"), Qt::LeftButton);

    // Neither way of closing sends anything, not even the debug change.
    QCOMPARE(f.WheelRequests(), QStringList());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);
    // What the user changed is dropped: the box shows the wheel base's value again, and nothing
    // is left to hold a game's switch back.
    QCOMPARE(f.Control<QCheckBox>("chkEnableDebug")->isChecked(), debug);
    // The link must hold no edited or pending general configuration, or a later write could still
    // carry the dropped change.
    QVERIFY(!f.form->WheelBaseLink().Edited(ObjectType::GeneralConfig));
    QVERIFY(!f.form->WheelBaseLink().HasPending(ObjectType::GeneralConfig));
  }

  void menuShowsTheDialogModally() {
    TWindowFixture f;
    QVERIFY(f.SettleFirstConnection());
    f.wheel->ClearReceived();
    TFormSettings& dialog = f.form->FormSettings();
    bool wasModal = false;
    // trigger() below runs the dialog modally and does not return until it closes. A zero-delay
    // timer is the way to act from inside that modal loop.
    QTimer::singleShot(0, &dialog, [&] {
      // A failing QTRY returns from the lambda early; the guard still rejects the dialog, so
      // trigger() returns instead of hanging the test.
      const auto closeAnyway = qScopeGuard([&] { dialog.reject(); });
      QTRY_VERIFY(dialog.isVisible());
      wasModal = dialog.isModal();
      QTRY_VERIFY(GeneralConfigAnswered(f));
      QTest::mouseClick(f.Control<QPushButton>("btnOK"), Qt::LeftButton);
    });

    // The P1 action opens the dialog; the lambda above clicks OK.
    f.Control<QAction>("P1")->trigger();  // returns when the dialog closes

    QVERIFY(wasModal);
    // Through the menu, the whole round trip happens: read, acknowledge, write, save.
    QCOMPARE(f.WheelRequests(), QStringList({"LoadGeneralConfig", "Ack-230", "GeneralConfig", "Save-11"}));
  }

  void okWithoutAWheelBaseStillCloses() {
    // With no devices, OK still closes the dialog. Its failure shows only as a message in panel 0.
    TWindowFixture f(TWindowFixture::NoDevices());
    TFormSettings& dialog = f.form->FormSettings();
    dialog.open();
    QTest::mouseClick(f.Control<QPushButton>("btnOK"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(f.Panel(0).endsWith(QLatin1String("] Failed to send data to device")));
    // No read was ever queued, so the "230" entry stays empty rather than "0" or "1".
    QCOMPARE(f.form->RequestQ().Value(QStringLiteral("230")), QString());
  }
};

// QTEST_MAIN builds the application and runs each private slot as a test. The moc include is
// needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(PreferencesTest)
#include "PreferencesTest.moc"
