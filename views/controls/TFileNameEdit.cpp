/*
 * Combines a line edit and a "..." button into one control for a file name. text, maxLength and
 * textChanged all pass straight through to the inner edit. A name comes from typing, from dropping
 * a local file, or from the browse dialog, or from FAskFile when it is set. Dropped and browsed
 * names get native separators, and a name longer than maxLength is refused outright rather than
 * cut short.
 */
#include "views/controls/TFileNameEdit.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

namespace brevak {

TFileNameEdit::TFileNameEdit(QWidget* parent)
    : QWidget(parent), FEdit(new QLineEdit(this)), FBrowse(new QToolButton(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(FEdit);
  layout->addWidget(FBrowse);

  FEdit->setMaxLength(DefaultMaxLength);
  FEdit->setObjectName(QStringLiteral("edit"));
  // The edit would paste a dropped file's URL as text; the drop is handled here instead.
  FEdit->setAcceptDrops(false);
  setAcceptDrops(true);
  // Focusing the control, for example from a label's buddy, puts the cursor in the edit.
  setFocusProxy(FEdit);
  // The pair stretches in layouts the way a plain line edit would.
  setSizePolicy(FEdit->sizePolicy());

  FBrowse->setObjectName(QStringLiteral("browse"));
  FBrowse->setText(QStringLiteral("..."));
  FBrowse->setToolTip(tr("Browse"));
  FBrowse->setAccessibleName(tr("Browse"));
  // Clicking the button leaves the focus in the edit; only Tab reaches it.
  FBrowse->setFocusPolicy(Qt::TabFocus);

  // Also fires for setText, so a drop or a browse is reported like typing.
  connect(FEdit, &QLineEdit::textChanged, this, &TFileNameEdit::textChanged);
  connect(FBrowse, &QToolButton::clicked, this, &TFileNameEdit::browse);
}

QString TFileNameEdit::text() const { return FEdit->text(); }

void TFileNameEdit::setText(const QString& text) { FEdit->setText(text); }

int TFileNameEdit::maxLength() const { return FEdit->maxLength(); }

void TFileNameEdit::setMaxLength(int length) { FEdit->setMaxLength(length); }

void TFileNameEdit::dragEnterEvent(QDragEnterEvent* event) {
  // Only a drag that carries a usable local file shows the drop cursor.
  if (!droppedFileName(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TFileNameEdit::dropEvent(QDropEvent* event) {
  const QString fileName = droppedFileName(event->mimeData());
  if (fileName.isEmpty()) return;
  setText(fileName);
  event->acceptProposedAction();
}

QString TFileNameEdit::droppedFileName(const QMimeData* mime) const {
  if (mime == nullptr || !mime->hasUrls()) return {};
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) continue;
    const QString fileName = QDir::toNativeSeparators(url.toLocalFile());
    // Only the first local file counts: with maxLength 255, a 300-character path makes the whole
    // drop yield nothing, even if later URLs would fit.
    return fileName.size() <= maxLength() ? fileName : QString();
  }
  return {};
}

void TFileNameEdit::browse() {
  // A save dialog, so the user can name a file that doesn't exist yet; the file is appended to,
  // so choosing an existing one needs no confirmation.
  const QString fileName = FAskFile ? FAskFile(text())
                                    : QFileDialog::getSaveFileName(this, tr("Select File"), text(), QString(),
                                                                   nullptr, QFileDialog::DontConfirmOverwrite);
  // An empty name means the dialog was cancelled. A name that is too long is ignored, because
  // setText would otherwise cut it to maxLength.
  if (!fileName.isEmpty() && fileName.size() <= maxLength())
    setText(QDir::toNativeSeparators(fileName));
}

}  // namespace brevak
