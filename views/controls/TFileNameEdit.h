#pragma once
// A file name edit: a line edit with a browse button beside it. It takes a file dropped on it from
// the desktop. A name longer than the edit holds is refused rather than cut short, so the text
// never names a different file than the one the user chose.

#include <functional>

#include <QString>
#include <QWidget>

class QLineEdit;
class QMimeData;
class QToolButton;

namespace brevak {

class TFileNameEdit : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)
  Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)

 public:
  static constexpr int DefaultMaxLength = 255;

  explicit TFileNameEdit(QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);
  int maxLength() const;
  void setMaxLength(int length);

  QLineEdit* lineEdit() const { return FEdit; }

  // How the browse button asks for a file, given the current text; empty when cancelled. Unset: a
  // save dialog at the current text that doesn't ask before an existing file (it is added to).
  using TAskFile = std::function<QString(const QString& current)>;
  void setAskFile(TAskFile ask) { FAskFile = std::move(ask); }

 signals:
  void textChanged(const QString& text);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The first local file of a drop, or empty when the drop holds none that fits.
  QString droppedFileName(const QMimeData* mime) const;
  void browse();

  QLineEdit* FEdit;
  QToolButton* FBrowse;
  TAskFile FAskFile;
};

}  // namespace brevak
