// The decimal spin edit keeps the value it was given, however few decimals it shows, and never
// changes what the user typed: text that is no number within the range stays as typed and is an
// error naming the field when the value is asked for.

#include <cmath>
#include <limits>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QtTest>

#include "views/controls/TDecimalSpinEdit.h"

using brevak::EConvertError;
using brevak::TDecimalSpinEdit;

namespace {

const QString Field = QStringLiteral("Kp");

// The message of the conversion error `read` raises; empty if it raises none.
template <class F>
QString ConvertError(F read) {
  try {
    read();
  } catch (const EConvertError& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

bool SameNumber(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Types over everything shown, presses Enter and leaves the edit, as a user would.
void Type(TDecimalSpinEdit& edit, const QString& text) {
  edit.selectAll();
  if (text.isEmpty())
    QTest::keyClick(&edit, Qt::Key_Backspace);
  else
    QTest::keyClicks(&edit, text);
  QTest::keyClick(&edit, Qt::Key_Return);
  QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&edit, &focusOut);
}

}  // namespace

class DecimalSpinEditTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { QLocale::setDefault(QLocale::c()); }

  void keepsTheValueItWasGiven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("textIsANumber");
    QTest::newRow("a reported float") << double(33.8068f) << 2 << "33.81" << true;
    QTest::newRow("1/sqrt(2)") << 1 / std::sqrt(2.0) << 4 << "0.7071" << true;
    QTest::newRow("smallest int32") << -2147483648.0 << 0 << "-2147483648" << true;
    QTest::newRow("beyond the range") << 150.25 << 2 << "150.25" << true;
    QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << 2 << "nan" << false;
  }
  void keepsTheValueItWasGiven() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    QFETCH(bool, textIsANumber);
    TDecimalSpinEdit edit;
    edit.setDecimals(decimals);
    edit.setRange(-100, 100);  // the user's range: not applied to what the program sets
    edit.setValue(value);

    QCOMPARE(edit.text(), shown);
    QVERIFY(SameNumber(edit.value(), value));
    QVERIFY(SameNumber(edit.Number(Field), value));
    // The text read back is the shown number, rounded to the decimals shown.
    if (textIsANumber)
      QCOMPARE(edit.TextNumber(Field), shown.toDouble());
    else
      QCOMPARE(ConvertError([&] { edit.TextNumber(Field); }), QStringLiteral("Kp: 'nan' is not a valid number"));
  }

  void typedTextIsTakenAsTypedOrRefused_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("number");  // the value the text gives; NaN where it gives an error
    QTest::addColumn<QString>("error");
    const double none = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("more decimals than shown") << "12.345" << 12.345 << QString();
    QTest::newRow("blanks around") << " 7 " << 7.0 << QString();
    QTest::newRow("exponent") << "1e2" << 100.0 << QString();
    QTest::newRow("decimal comma") << "0,5" << none << "Kp: '0,5' is not a valid number";
    QTest::newRow("group separator") << "1,000" << none << "Kp: '1,000' is not a valid number";
    QTest::newRow("letters") << "abc" << none << "Kp: 'abc' is not a valid number";
    QTest::newRow("empty") << "" << none << "Kp: '' is not a valid number";
    QTest::newRow("no number") << "nan" << none << "Kp: 'nan' is not a valid number";
    QTest::newRow("above the range") << "150" << none << "Kp: '150' is outside the range -100 to 100";
  }
  void typedTextIsTakenAsTypedOrRefused() {
    QFETCH(QString, typed);
    QFETCH(double, number);
    QFETCH(QString, error);
    TDecimalSpinEdit edit;
    edit.setRange(-100, 100);
    edit.setValue(double(33.8068f));

    Type(edit, typed);

    QCOMPARE(edit.text(), typed);  // neither corrected nor cut nor capped
    if (error.isEmpty()) {
      QCOMPARE(edit.value(), number);
      QCOMPARE(edit.Number(Field), number);
    } else {
      QCOMPARE(ConvertError([&] { edit.Number(Field); }), error);
      QCOMPARE(ConvertError([&] { edit.TextNumber(Field); }), error);
    }
  }

  void typingBackWhatWasShownRestoresTheExactValue() {
    TDecimalSpinEdit edit;
    edit.setValue(double(33.8068f));
    Type(edit, QStringLiteral("5"));
    QCOMPARE(edit.value(), 5.0);
    Type(edit, QStringLiteral("33.81"));
    QCOMPARE(edit.Number(Field), double(33.8068f));
  }

  void stepsAndLocalesShowTheValueAnew() {
    TDecimalSpinEdit edit;
    edit.setRange(0, 40);
    edit.setSingleStep(5);
    edit.setValue(double(33.8068f));

    edit.setLocale(QLocale(QLocale::German));
    QCOMPARE(edit.text(), QStringLiteral("33,81"));
    QCOMPARE(edit.Number(Field), double(33.8068f));

    edit.stepBy(-1);
    QCOMPARE(edit.value(), double(33.8068f) - 5);
    QCOMPARE(edit.text(), QStringLiteral("28,81"));
    edit.stepBy(3);  // stops at the top of the range
    QCOMPARE(edit.value(), 40.0);
    QCOMPARE(edit.text(), QStringLiteral("40,00"));
  }
};

QTEST_MAIN(DecimalSpinEditTest)
#include "DecimalSpinEditTest.moc"
