#include "views/controls/TDecimalSpinEdit.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace brevak {

namespace {
// The most characters of a bound that count for the width, as with the toolkit's own spin boxes.
constexpr int MaxWidthCharacters = 18;
}  // namespace

TDecimalSpinEdit::TDecimalSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  connect(lineEdit(), &QLineEdit::textEdited, this, &TDecimalSpinEdit::TextEdited);
  Show(0);
}

void TDecimalSpinEdit::setDecimals(int decimals) {
  FDecimals = std::clamp(decimals, 0, 323);
  if (lineEdit()->text() == FShownText) Show(FShownValue);
  updateGeometry();
}

void TDecimalSpinEdit::setMinimum(double minimum) {
  FMinimum = minimum;
  FMaximum = std::max(FMaximum, minimum);
  updateGeometry();
}

void TDecimalSpinEdit::setMaximum(double maximum) {
  FMaximum = maximum;
  FMinimum = std::min(FMinimum, maximum);
  updateGeometry();
}

void TDecimalSpinEdit::setValue(double value) { Show(value); }

double TDecimalSpinEdit::Number(const QString& field) const {
  const QString text = lineEdit()->text();
  if (text == FShownText) return FShownValue;
  return TextNumber(field);
}

double TDecimalSpinEdit::TextNumber(const QString& field) const {
  const QString text = lineEdit()->text();
  const std::optional<double> number = Parse(text);
  if (!number)
    throw EConvertError(QStringLiteral("%1: '%2' is not a valid number").arg(field, text).toStdString(), const_cast<TDecimalSpinEdit*>(this));
  // A value the program showed goes back as shown even outside the range: the range is the user's.
  if (text != FShownText && !InRange(*number)) {
    const QLocale locale = NumberLocale();
    throw EConvertError(QStringLiteral("%1: '%2' is outside the range %3 to %4")
                            .arg(field, text, locale.toString(FMinimum), locale.toString(FMaximum))
                            .toStdString(),
                        const_cast<TDecimalSpinEdit*>(this));
  }
  return *number;
}

void TDecimalSpinEdit::stepBy(int steps) {
  const double from = Interpret(lineEdit()->text()).value_or(FValue);
  Show(std::clamp(from + steps * FSingleStep, FMinimum, FMaximum));
  if (style()->styleHint(QStyle::SH_SpinBox_SelectOnStep, nullptr, this, nullptr)) selectAll();
  emit userEdited();
}

QValidator::State TDecimalSpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

QSize TDecimalSpinEdit::sizeHint() const {
  ensurePolished();
  const QFontMetrics metrics(fontMetrics());
  int width = 0;
  for (const double bound : {FMinimum, FMaximum}) {
    QString text = Format(bound);
    text.truncate(MaxWidthCharacters);
    width = std::max(width, metrics.horizontalAdvance(text + QLatin1Char(' ')));
  }
  width += 2;  // room for the blinking cursor
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(width, lineEdit()->sizeHint().height()), this);
}

QAbstractSpinBox::StepEnabled TDecimalSpinEdit::stepEnabled() const {
  if (isReadOnly()) return StepNone;
  StepEnabled enabled = StepNone;
  if (FValue < FMaximum) enabled |= StepUpEnabled;
  if (FValue > FMinimum) enabled |= StepDownEnabled;
  return enabled;
}

void TDecimalSpinEdit::changeEvent(QEvent* event) {
  // A new locale shows the value with its separator, unless the user has typed over it.
  if (event->type() == QEvent::LocaleChange && lineEdit()->text() == FShownText) Show(FShownValue);
  QAbstractSpinBox::changeEvent(event);
}

QLocale TDecimalSpinEdit::NumberLocale() const {
  // Numbers are shown without group separators, and a typed one is ambiguous ("1,000" may mean
  // one in another locale): it is no number here.
  QLocale numberLocale = locale();
  numberLocale.setNumberOptions(numberLocale.numberOptions() | QLocale::OmitGroupSeparator |
                                QLocale::RejectGroupSeparator);
  return numberLocale;
}

QString TDecimalSpinEdit::Format(double value) const {
  const QLocale numberLocale = NumberLocale();
  return std::isfinite(value) ? numberLocale.toString(value, 'f', FDecimals) : numberLocale.toString(value);
}

std::optional<double> TDecimalSpinEdit::Parse(const QString& text) const {
  bool ok = false;
  const double number = NumberLocale().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(number)) return std::nullopt;
  return number;
}

std::optional<double> TDecimalSpinEdit::Interpret(const QString& text) const {
  if (text == FShownText) return FShownValue;
  const std::optional<double> number = Parse(text);
  if (!number || !InRange(*number)) return std::nullopt;
  return number;
}

void TDecimalSpinEdit::TextEdited(const QString& text) {
  emit userEdited();
  // Typing back the text the program showed restores the exact value behind it.
  const std::optional<double> number = Interpret(text);
  if (!number || *number == FValue) return;
  FValue = *number;
  emit valueChanged(FValue);
}

void TDecimalSpinEdit::Show(double value) {
  const bool changed = !(value == FValue);
  FValue = FShownValue = value;
  FShownText = Format(value);
  lineEdit()->setText(FShownText);
  if (changed) emit valueChanged(FValue);
}

}  // namespace brevak
