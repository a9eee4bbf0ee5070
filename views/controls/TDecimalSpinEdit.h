#pragma once
// Decimal spin edit: a number shown with a fixed count of decimals whose value is kept exactly as
// it was set. A value the wheel base reports shows rounded (33.8068 as "33.81") and goes back as it
// came. What the user types is never corrected, capped or thrown away by the control: the text
// stays as typed, becomes the value when it is a number of the edit's locale within the range,
// and otherwise makes Number() raise a conversion error that names the field.

#include <optional>
#include <stdexcept>

#include <QAbstractSpinBox>
#include <QPointer>

namespace brevak {

// Text in a control that is not the number the program needs from it. The control it names
// gets the focus back once the message has been shown, so the user can correct it at once.
class EConvertError : public std::runtime_error {
 public:
  EConvertError(const std::string& message, QWidget* control = nullptr)
      : std::runtime_error(message), FControl(control) {}
  QWidget* Control() const { return FControl; }

 private:
  QPointer<QWidget> FControl;
};

class TDecimalSpinEdit : public QAbstractSpinBox {
  Q_OBJECT
  Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
  Q_PROPERTY(double minimum READ minimum WRITE setMinimum)
  Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
  Q_PROPERTY(double singleStep READ singleStep WRITE setSingleStep)
  Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged USER true)

 public:
  explicit TDecimalSpinEdit(QWidget* parent = nullptr);

  int decimals() const { return FDecimals; }
  void setDecimals(int decimals);
  double minimum() const { return FMinimum; }
  void setMinimum(double minimum);
  double maximum() const { return FMaximum; }
  void setMaximum(double maximum);
  void setRange(double minimum, double maximum) {
    setMinimum(minimum);
    setMaximum(maximum);
  }
  double singleStep() const { return FSingleStep; }
  void setSingleStep(double step) { FSingleStep = step; }

  // The value last set, stepped to, or typed as a number within the range.
  double value() const { return FValue; }
  // Kept exactly and shown rounded to decimals(); the range is the user's, so a value from the
  // program is taken as it is.
  void setValue(double value);

  // The value to write: value() while the text is what the program showed or a number within the
  // range; otherwise raises EConvertError naming `field` and the text.
  double Number(const QString& field) const;
  // The number the text shows, read in the edit's locale (so a value set with more decimals than
  // shown goes out rounded to the shown ones); raises EConvertError naming `field` when the text is
  // no finite number or lies outside the range.
  double TextNumber(const QString& field) const;

  void stepBy(int steps) override;
  // Every text is acceptable while typing: nothing the user types is refused or changed.
  QValidator::State validate(QString& input, int& pos) const override;
  QSize sizeHint() const override;

 signals:
  void valueChanged(double value);
  // The user typed in the edit or stepped it (a key, the wheel, the arrows), whether or not the
  // value changed; never sent for setValue.
  void userEdited();

 protected:
  StepEnabled stepEnabled() const override;
  void changeEvent(QEvent* event) override;

 private:
  QLocale NumberLocale() const;
  QString Format(double value) const;
  std::optional<double> Parse(const QString& text) const;
  bool InRange(double value) const { return value >= FMinimum && value <= FMaximum; }
  // The text's number: the shown value while the text is the one shown, else the typed number.
  std::optional<double> Interpret(const QString& text) const;
  void TextEdited(const QString& text);
  void Show(double value);

  int FDecimals = 2;
  double FMinimum = 0;
  double FMaximum = 99.99;
  double FSingleStep = 1;
  double FValue = 0;
  double FShownValue = 0;  // the value the program last showed, as FShownText
  QString FShownText;
};

}  // namespace brevak
