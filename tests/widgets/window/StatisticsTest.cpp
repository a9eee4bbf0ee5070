// The Debug tab's live statistics and the debug log, with the real window and the emulated wheel
// base: what each statistics reply shows, which records write a line and its exact text, and what
// happens when the log's folder goes away.

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>

#include "WindowFixture.h"
#include "views/controls/TFileNameEdit.h"
#include "wheelbase/uLittleEndian.h"
#include "wheelbase/uWheelBase.h"

using namespace brevak;
using brevak::testkit::TWindowFixture;
using testkit::TBytes;

namespace {

// Drives the main window's statistics handling through TWindowFixture: each test injects wheel
// replies under StatisticsRequestId with the Statistics helper, then reads the Debug tab labels or
// the debug log file. The namespace builders fill report structs with fixed values and encode them
// with TWindowFixture::Encoded. The data rows pair those payloads with the label texts they must
// produce. Labels are read only after FlushStatistics, since the window sets them at screen pace.
// Log lines are compared only after LoggedJson has checked and stripped their time prefix.
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();

// Fields not set here keep the struct's defaults. The values exercise sign, rounding and NaN:
// maxSpeed 12.345f must show as "12.35" and maxAcceleration -0.004f as "0.00".
TBytes Encoder(float speed) {
  TEncoderReport r;
  r.CurrentPos = -1234;
  r.MaxPos = 40000;
  r.Speed = speed;
  r.maxSpeed = 12.345f;
  r.maxAcceleration = -0.004f;
  r.zPositivePos = 2000;
  r.zNegativePos = -2000;
  r.PPR = 1000;
  r.CPR = 4000;
  return TWindowFixture::Encoded(r);
}

// Only mode, freq and period are set. The pwm rows also use a mode the window has no text for:
// mode 9 leaves dPWMMode empty.
TBytes Pwm(uint8_t mode, uint16_t freq, int16_t period) {
  TPWMReport r;
  r.mode = mode;
  r.freq = freq;
  r.period = period;
  return TWindowFixture::Encoded(r);
}

// The coefficients are fixed so every filter row expects the same texts. z1 is always NaN and z2
// is 1e6, which must show as "-1.00" and "1000000.00" with no exponent. filter picks the label
// row: 0 fills the o_ labels and 2 the i_ labels in labels_data, while 7 changes nothing.
TBytes Biquad(uint8_t filter, float q) {
  TBiquadReport r;
  r.filter = filter;
  r.a0 = 0.25f;
  r.a1 = 0.5f;
  r.a2 = 0.25f;
  r.b1 = -1.5f;
  r.b2 = 0.75f;
  r.Fc = 200;
  r.Q = q;
  r.z1 = Nan;
  r.z2 = 1e6f;
  return TWindowFixture::Encoded(r);
}

TBytes Calculated() {
  TCalculatedData r;
  r.totalForce = 1500.5f;
  r.stopForce = -250;
  r.totalForceGain = 0.3f;
  r.userForce = Nan;  // not replaced: shows as NAN
  return TWindowFixture::Encoded(r);
}

// Only constantForce, sawDownForce and totalForce are set, so the effects row expects every other
// effect label at "0.00". 12.005f rounds to "12.01".
TBytes Ffb() {
  TFFBReport r;
  r.constantForce = 1;
  r.sawDownForce = -11;
  r.totalForce = 12.005f;
  return TWindowFixture::Encoded(r);
}

// Builds the 36 biquad label names, 4 prefixes by 9 columns; for example, "i_" and "Fc" give
// "i_Fc". Only the overall row's Fc label is spelled "o_fc", so that one name is rewritten.
QStringList BiquadLabels() {
  QStringList names;
  for (const char* row : {"o_", "d_", "i_", "f_"})
    for (const char* column : {"a0", "a1", "a2", "b1", "b2", "z1", "z2", "Q", "Fc"})
      names << QString(QString::fromLatin1(row) + QString::fromLatin1(column)).replace(QStringLiteral("o_Fc"), QStringLiteral("o_fc"));
  return names;
}

using TTexts = QMap<QString, QString>;

}  // namespace

class StatisticsTest : public QObject {
  Q_OBJECT

  TTexts Labels(TWindowFixture& f, const QStringList& names) {
    // Applies the values queued at screen pace; without this, a reply just handled could still be
    // missing from the labels.
    f.form->FlushStatistics();
    TTexts texts;
    // A name that appears twice in the list maps to one entry, so duplicates don't change the
    // result.
    for (const QString& name : names) texts[name] = f.form->findChild<QLabel*>(name)->text();
    return texts;
  }
  TTexts AllLabels(TWindowFixture& f) {
    // The biquad names are listed explicitly. From GroupStatistics every label counts except those
    // whose name starts with "lbl", which the comparisons leave out.
    QStringList names = BiquadLabels();
    for (QLabel* label : f.Control<QWidget>("GroupStatistics")->findChildren<QLabel*>())
      if (!label->objectName().startsWith(QLatin1String("lbl"))) names << label->objectName();
    return Labels(f, names);
  }
  void Statistics(TWindowFixture& f, uint8_t type, const TBytes& payload) {
    // Sync must succeed before the labels or the log are checked. A QVERIFY in a helper returns
    // only from the helper, so a failed Sync is recorded while the calling test still goes on.
    f.InjectWheelReply(type, StatisticsRequestId, payload);
    QVERIFY(f.Sync(*f.wheel, testkit::CommandInterface));
  }
  void LogTo(TWindowFixture& f, const QString& fileName, bool on) {
    // The file name is set before the box is checked.
    // switchedOffOrRenamedTakesEffectAtTheNextReport shows that a rename made with logging on
    // applies from the next report.
    f.Control<TFileNameEdit>("LogfileSelector")->setText(fileName);
    f.Control<QGroupBox>("enableLogTofile")->setChecked(on);
  }
  // The lines of a log file without their "[hh:nn:ss] " prefix, which is checked on the way.
  static QStringList LoggedJson(TWindowFixture& f, const QString& fileName) {
    QStringList json;
    static const QRegularExpression prefix(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
    // Lines are split on LF, and each must then end with CR, so the file is expected to use CRLF
    // endings. An empty piece, such as the one after the final newline, is skipped.
    for (const QByteArray& line : f.ReadFile(fileName).split('\n')) {
      if (line.isEmpty()) continue;
      // On the first malformed line the whole result becomes a single "bad line: ..." entry, so
      // any size check or QCOMPARE fails and prints that line.
      if (!line.endsWith('\r') || !prefix.match(QString::fromLatin1(line)).hasMatch()) return {QStringLiteral("bad line: ") + QString::fromLatin1(line)};
      // Drops the 11-character "[hh:nn:ss] " prefix and the trailing CR; for example, "[12:03:45]
      // {\"period\":2}\r" becomes "{\"period\":2}".
      json << QString::fromLatin1(line.mid(11).chopped(1));
    }
    return json;
  }

 private slots:
  // The C locale gives '.' as the decimal point, so expected texts such as "1500.50" don't depend
  // on the machine's locale.
  void initTestCase() { QLocale::setDefault(QLocale::c()); }

  void labels_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<TBytes>("payload");
    QTest::addColumn<TTexts>("shown");

    // A NaN speed shows as "-1.00" here, while the calculated row's NaN userForce shows as "NAN".
    // Each row lists only the labels it changes.
    QTest::newRow("encoder, no speed") << 160 << Encoder(Nan)
                                       << TTexts{{"cPos", "-1234"}, {"mPos", "40000"}, {"dSpeed", "-1.00"},
                                                 {"dMaxSpeed", "12.35"}, {"dMaxAccel", "0.00"}, {"pZ", "2000"},
                                                 {"nZ", "-2000"}, {"dPPR", "1000"}, {"dCPR", "4000"}};
    QTest::newRow("pwm") << 161 << Pwm(2, 500, -5)
                         << TTexts{{"dPWMMode", "PWM & Dir"}, {"dPWMFreq", "500 Hz"}, {"dPWMPeriod", "-5"}};
    QTest::newRow("pwm, unknown mode and frequency")
        << 161 << Pwm(9, 12345, 32767) << TTexts{{"dPWMMode", ""}, {"dPWMFreq", "16.8 kHz"}, {"dPWMPeriod", "32767"}};
    QTest::newRow("calculated") << 175 << Calculated()
                                << TTexts{{"dTotalForce", "1500.50"}, {"dStopForce", "-250.00"},
                                          {"dTotalForceGain", "0.30"}, {"dUserForce", "NAN"}};
    QTest::newRow("effects") << 254 << Ffb()
                             << TTexts{{"dFFBConstantForce", "1.00"}, {"dFFBRampForce", "0.00"},
                                       {"dFFBSpringForce", "0.00"},   {"dFFBDamperForce", "0.00"},
                                       {"dFFBInertiaForce", "0.00"},  {"dFFBFrictionForce", "0.00"},
                                       {"dFFBSquareForce", "0.00"},   {"dFFBTriangleForce", "0.00"},
                                       {"dFFBSineForce", "0.00"},     {"dFFBSawUpForce", "0.00"},
                                       {"dFFBSawDownForce", "-11.00"}, {"dFFBTotalForce", "12.01"}};
    // A NaN Q shows as "-1.00", like z1, while the next row's 0.7071f rounds to "0.71". The
    // overall row expects its Fc under "o_fc".
    QTest::newRow("inertia filter, no Q")
        << 176 << Biquad(2, Nan)
        << TTexts{{"i_a0", "0.25"}, {"i_a1", "0.50"}, {"i_a2", "0.25"}, {"i_b1", "-1.50"}, {"i_b2", "0.75"},
                  {"i_z1", "-1.00"}, {"i_z2", "1000000.00"}, {"i_Q", "-1.00"}, {"i_Fc", "200.00"}};
    QTest::newRow("overall filter, no z1")
        << 176 << Biquad(0, 0.7071f)
        << TTexts{{"o_a0", "0.25"}, {"o_a1", "0.50"}, {"o_a2", "0.25"}, {"o_b1", "-1.50"}, {"o_b2", "0.75"},
                  {"o_z1", "-1.00"}, {"o_z2", "1000000.00"}, {"o_Q", "0.71"}, {"o_fc", "200.00"}};
  }

  void labels() {
    QFETCH(int, type);
    QFETCH(TBytes, payload);
    QFETCH(TTexts, shown);
    TWindowFixture f;
    QVERIFY(f.Settle());
    // The expectation starts from the settled screen and only the row's labels are overwritten, so
    // a reply that changes any other label fails the comparison.
    TTexts expected = AllLabels(f);
    for (auto it = shown.begin(); it != shown.end(); ++it) expected[it.key()] = it.value();
    // Clearing what the emulated wheel received means the check below sees only requests caused by
    // this reply.
    f.wheel->ClearReceived();
    Statistics(f, uint8_t(type), payload);
    QCOMPARE(AllLabels(f), expected);
    QVERIFY2(f.WheelRequests().isEmpty(), qPrintable(f.WheelRequests().join(u' ')));  // never acknowledged
  }

  void joystickAxes() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    TBytes report(1 + TJoystickReport::Size, 0);
    report[0] = JoystickReportId;
    // The int32 extremes must show unclipped as 2147483647 and -2147483648.
    const int32_t axes[] = {-100000, 1, -2, 3, 2147483647, -2147483647 - 1};
    // The id byte goes at index 0, and the six axes are written little-endian at offsets 5, 9, 13,
    // 17, 21 and 25.
    for (size_t i = 0; i < 6; ++i) le::Put<int32_t>(report, 5 + 4 * i, axes[i]);
    // Sent as an input report on the command interface, not as a statistics reply.
    f.wheel->InjectInputReport(testkit::CommandInterface, report);
    QVERIFY(f.Sync(*f.wheel, testkit::CommandInterface));
    QCOMPARE(Labels(f, {"wX", "wY", "wZ", "wRX", "wRY", "wRZ"}),
             (TTexts{{"wX", "-100000"}, {"wY", "1"}, {"wZ", "-2"}, {"wRX", "3"}, {"wRY", "2147483647"},
                     {"wRZ", "-2147483648"}}));
  }

  // Labels are set at screen pace: of the replies that came while the tab was hidden, the newest
  // shows as soon as the tab does.
  void hiddenTabShowsTheNewestValuesWhenShown() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    // Another tab is shown first so the three replies arrive while the Debug tab is hidden.
    f.Show("TabHardware");
    for (int16_t period : {7, 8, 9}) Statistics(f, 161, Pwm(1, 16800, period));
    f.Show("TabDebug");
    // Only 9, the last of 7, 8 and 9, is expected.
    QCOMPARE(f.Control<QLabel>("dPWMPeriod")->text(), QStringLiteral("9"));
    QCOMPARE(f.Control<QLabel>("dPWMFreq")->text(), QStringLiteral("16.8 kHz"));
  }

  void unknownFilterAndShifterTabChangeNothing() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    // Logging is on, so the final check also proves these replies write no log line.
    LogTo(f, QStringLiteral("debug.log"), true);
    const TTexts before = AllLabels(f);
    // Filter 7 matches none of the rows labels_data fills, so no label may change.
    Statistics(f, 176, Biquad(7, 1));
    QCOMPARE(AllLabels(f), before);

    // With the Shifter tab showing, encoder and PWM replies must leave both the labels and the log
    // untouched.
    f.Show("TabShifter");
    Statistics(f, 160, Encoder(5));
    Statistics(f, 161, Pwm(1, 8400, 7));
    QCOMPARE(AllLabels(f), before);
    QVERIFY(!QFile::exists(f.FilePath(QStringLiteral("debug.log"))));
  }

  void debugLogLines() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    LogTo(f, QStringLiteral("debug.log"), true);

    // Starts from the emulated wheel's stored objects so only the edited fields differ.
    TWheelBaseConfig wheelBase = TWheelBaseConfig::Decode(f.wheel->Object(ObjectType::WheelBaseConfig));
    wheelBase.qFactor = 0.7071f;
    TMotorConfig motor = TMotorConfig::Decode(f.wheel->Object(ObjectType::MotorConfig));
    // 4294967295, the uint32 maximum, must be logged as -1, as the first line's check shows.
    motor.PPR = 4294967295u;
    f.wheel->SetObject(ObjectType::MotorConfig, TWindowFixture::Encoded(motor));
    // The id is marked pending before a reply with the same id is injected. That motor config
    // reply becomes the first log line.
    f.MarkPending(226);
    f.InjectWheelReply(ObjectType::MotorConfig, 226, TWindowFixture::Encoded(motor));
    // The wheel base config arrives as a statistics reply and becomes the second line. Its qFactor
    // was edited only in this copy, not set on the wheel.
    Statistics(f, ObjectType::WheelBaseConfig, TWindowFixture::Encoded(wheelBase));
    Statistics(f, 176, Biquad(1, 1));  // never logged
    Statistics(f, 160, Encoder(Nan));
    Statistics(f, 161, Pwm(1, 16800, 0));
    Statistics(f, 175, Calculated());
    Statistics(f, 254, Ffb());

    QStringList json;
    // Waits for at least six lines, then requires exactly six, so a line for the biquad reply or
    // any extra line fails.
    QVERIFY(TWindowFixture::WaitFor([&] { return (json = LoggedJson(f, QStringLiteral("debug.log"))).size() >= 6; }));
    QCOMPARE(json.size(), 6);
    QVERIFY2(json[0].startsWith(QLatin1String("{\"PPR\":-1,\"reverseEncoder\":false,")), qPrintable(json[0]));
    QVERIFY2(json[1].startsWith(QLatin1String("{\"sineGain\":10000,")), qPrintable(json[1]));
    // Floats are logged widened to double with 15 significant digits, so 0.7071f becomes
    // 0.707099974155426.
    QVERIFY2(json[1].contains(QLatin1String(",\"qFactor\":0.707099974155426,")), qPrintable(json[1]));
    // Keys come in the logger's own order, not the struct's. The NaN speed is logged as -1, while
    // the calculated reply's NaN below stays NAN.
    QCOMPARE(json[2], QStringLiteral("{\"PPR\":1000,\"CPR\":4000,\"CurrentPos\":-1234,\"MaxPos\":40000,"
                                     "\"zNegativePos\":-2000,\"zPositivePos\":2000,"
                                     "\"maxAcceleration\":-0.00400000018998981,\"maxSpeed\":12.3450002670288,"
                                     "\"Speed\":-1}"));
    QCOMPARE(json[3], QStringLiteral("{\"period\":0,\"mode\":1,\"freq\":16800}"));
    QCOMPARE(json[4], QStringLiteral("{\"stopForce\":-250,\"totalForceGain\":0.300000011920929,"
                                     "\"userForce\":NAN,\"totalForce\":1500.5}"));
    QVERIFY2(json[5].startsWith(QLatin1String("{\"sineForce\":0,")), qPrintable(json[5]));
  }

  void switchedOffOrRenamedTakesEffectAtTheNextReport() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    // The name is set but logging is off, so the period 1 reply must reach no file.
    LogTo(f, QStringLiteral("debug.log"), false);
    Statistics(f, 161, Pwm(1, 16800, 1));
    // After renaming and switching on, only the next reply, period 2, goes to other.log, and
    // debug.log is never created.
    LogTo(f, QStringLiteral("other.log"), true);
    Statistics(f, 161, Pwm(1, 16800, 2));
    QVERIFY(TWindowFixture::WaitFor([&] { return LoggedJson(f, QStringLiteral("other.log")).size() == 1; }));
    QCOMPARE(LoggedJson(f, QStringLiteral("other.log")), QStringList{"{\"period\":2,\"mode\":1,\"freq\":16800}"});
    QVERIFY(!QFile::exists(f.FilePath(QStringLiteral("debug.log"))));
  }

  void folderVanishingWhileLogging() {
    TWindowFixture f;
    QVERIFY(f.Settle());
    // The log goes in a subfolder so that folder can be removed and recreated while the log is
    // open.
    QVERIFY(QDir(f.folder.path()).mkdir(QStringLiteral("logs")));
    const QString name = QStringLiteral("logs/debug.log");
    LogTo(f, name, true);
    Statistics(f, 161, Pwm(1, 16800, 1));
    QVERIFY(TWindowFixture::WaitFor([&] { return LoggedJson(f, name).size() == 1; }));

    QVERIFY(QDir(f.FilePath(QStringLiteral("logs"))).removeRecursively());
    // The logger looks the open file's name up again within a second: records keep coming until
    // it finds the folder gone and says so.
    const QString failure = QStringLiteral("Cannot write to \"logs/debug.log\": No such file or directory");
    // Each loop pass sends a new period, so the label check below can single out the last one.
    uint16_t period = 2;
    QVERIFY(TWindowFixture::WaitFor([&] {
      Statistics(f, 161, Pwm(1, 16800, period++));
      return f.Logged(failure);
    }));
    // period is incremented after each send, so period - 1 is the value sent last.
    const QString lastPeriod = QString::number(period - 1);  // the window goes on
    f.form->FlushStatistics();
    // The label must show the last period: replies kept updating the window while the log was
    // failing.
    QCOMPARE(f.Control<QLabel>("dPWMPeriod")->text(), lastPeriod);

    // Recreating the folder lets the logger write a new file under the same name.
    QVERIFY(QDir(f.folder.path()).mkdir(QStringLiteral("logs")));
    Statistics(f, 161, Pwm(1, 16800, 4000));
    QVERIFY(TWindowFixture::WaitFor([&] { return f.Logged(QStringLiteral("Writing to \"logs/debug.log\" again")); }));
    // A few records sent while the failure was on its way may land in the new file before it, and
    // the first of them may be what brought the logger back while the last is still queued.
    const QString last = QStringLiteral("{\"period\":4000,\"mode\":1,\"freq\":16800}");
    QVERIFY(TWindowFixture::WaitFor([&] {
      const QStringList lines = LoggedJson(f, name);
      return !lines.isEmpty() && lines.last() == last;
    }));
    const QStringList written = LoggedJson(f, name);
    // The line written before the folder vanished went with it.
    QVERIFY(!written.contains(QStringLiteral("{\"period\":1,\"mode\":1,\"freq\":16800}")));
    QCOMPARE(f.LogMessages().count(failure), 1);  // said once, not once per line
  }
};

QTEST_MAIN(StatisticsTest)
#include "StatisticsTest.moc"
