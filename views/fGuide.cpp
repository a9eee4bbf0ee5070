/*
 * Shows a Markdown guide from compiled-in resources in a read-only text view, with a list of its
 * headings beside it. TGuideBrowser loads a page and evens out the spacing of its blocks. It
 * resolves pictures against the page's address, shrinks wide ones, and opens web links outside the
 * program. TFormGuide fills the contents list from the heading blocks of the loaded document and
 * stores each heading's position, so ShowPage must run before ListHeadings. Choosing an entry
 * moves the caret to its heading and scrolls it to the top.
 */
#include "views/fGuide.h"

#include <QAbstractTextDocumentLayout>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "views/uDialogs.h"

// The guide is compiled into a static library; registering it keeps the linker from dropping it.
static void InitGuideResources() { Q_INIT_RESOURCE(guide); }

namespace brevak {

TGuideBrowser::TGuideBrowser(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  // A caret the arrow keys move, line by line, which a screen reader follows and reads.
  setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
}

void TGuideBrowser::ShowPage(const QUrl& source) {
  FSource = source;
  // The URL's path is read as a resource path: "/guide/index.md" becomes ":/guide/index.md"; a
  // file that can't be opened gives an empty page.
  QFile page(QLatin1Char(':') + source.path());
  setMarkdown(page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString());
  document()->setDocumentMargin(16);
  QTextCursor cursor(document());
  // Headings get 14 pixels above and 4 below, other blocks 6 below; blocks whose lines must not
  // break keep their own format.
  for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
    if (block.blockFormat().nonBreakableLines()) continue;  // a code block's lines stay together
    QTextBlockFormat spacing;
    const bool heading = block.blockFormat().headingLevel() > 0;
    spacing.setTopMargin(heading ? 14 : 0);
    spacing.setBottomMargin(heading ? 4 : 6);
    cursor.setPosition(block.position());
    // Merging changes only the margins, so heading levels and other block formatting stay.
    cursor.mergeBlockFormat(spacing);
  }
  // The caret starts at the top of the page, where reading begins.
  setTextCursor(QTextCursor(document()));
}

QVariant TGuideBrowser::loadResource(int type, const QUrl& name) {
  if (type != QTextDocument::ImageResource) return QTextEdit::loadResource(type, name);
  // A picture named relative to the page resolves against the page's address: "img/a.png" in
  // qrc:/guide/index.md becomes qrc:/guide/img/a.png.
  const QUrl address = FSource.resolved(name);
  // A qrc address is turned into a ":" resource path; any other address is read as a local file.
  QImage picture(address.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + address.path() : address.toLocalFile());
  // Shrunk to MaxPictureWidth, keeping its aspect ratio; the browser's minimum width is that plus
  // 60, so a picture fits beside the margins.
  if (picture.width() > MaxPictureWidth) picture = picture.scaledToWidth(MaxPictureWidth, Qt::SmoothTransformation);
  // An unreadable picture gives an empty QVariant.
  return picture.isNull() ? QVariant() : QVariant(picture);
}

void TGuideBrowser::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  const QString link = anchorAt(event->position().toPoint());
  // The base class handles the release first; only a left click on an address starting with "http"
  // is opened, and other links are left alone here.
  if (event->button() == Qt::LeftButton && link.startsWith(QLatin1String("http"))) OpenWebPage(link);
}

TFormGuide::TFormGuide(QWidget* parent)
    : QDialog(parent), FBrowser(new TGuideBrowser(this)), FContents(new QListWidget(this)) {
  // Registers the resources before ShowPage reads the guide from them.
  InitGuideResources();
  setObjectName(QStringLiteral("FormGuide"));
  setWindowTitle(QStringLiteral("Brevak Configuration help"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  FBrowser->setObjectName(QStringLiteral("GuideText"));
  FBrowser->setAccessibleName(QStringLiteral("Guide"));
  FBrowser->setMinimumSize(TGuideBrowser::MaxPictureWidth + 60, 560);
  FBrowser->ShowPage(QUrl(QString::fromLatin1(GuideSource)));

  FContents->setObjectName(QStringLiteral("GuideContents"));
  FContents->setAccessibleName(QStringLiteral("Contents"));
  FContents->setAccessibleDescription(QStringLiteral("The guide's headings: Enter goes to one, Tab to the text"));
  FContents->setFixedWidth(230);
  ListHeadings();
  connect(FContents, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    GoToHeading(FContents->row(item));
    // Activation, such as Enter, also moves focus to the text so reading can go on from the
    // heading; a plain click only scrolls.
    FBrowser->setFocus();
  });
  connect(FContents, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { GoToHeading(FContents->row(item)); });

  auto* contentsLabel = new QLabel(QStringLiteral("&Contents"), this);
  contentsLabel->setBuddy(FContents);
  auto* side = new QVBoxLayout;
  side->addWidget(contentsLabel);
  side->addWidget(FContents);
  auto* pages = new QHBoxLayout;
  pages->addLayout(side);
  pages->addWidget(FBrowser, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Enter in the contents goes to a heading; it must not close the window as a default button
  // would. Escape closes it.
  buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(pages);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  setTabOrder(FContents, FBrowser);
}

void TFormGuide::ListHeadings() {
  FContents->clear();
  for (QTextBlock block = FBrowser->document()->firstBlock(); block.isValid(); block = block.next()) {
    const int level = block.blockFormat().headingLevel();
    if (level == 0) continue;
    // Sections indented under their chapter, as the guide nests them.
    auto* item = new QListWidgetItem(QString(2 * (level - 1), QLatin1Char(' ')) + block.text(), FContents);
    // A screen reader reads the heading without the indenting spaces.
    item->setData(Qt::AccessibleTextRole, block.text());
    // The heading's position in the document, which GoToHeading moves the caret to.
    item->setData(Qt::UserRole, block.position());
  }
}

void TFormGuide::GoToHeading(int row) {
  const QListWidgetItem* item = FContents->item(row);
  // A row with no item, such as -1, does nothing.
  if (!item) return;
  QTextCursor cursor(FBrowser->document());
  cursor.setPosition(item->data(Qt::UserRole).toInt());
  FBrowser->setTextCursor(cursor);
  const QRectF heading = FBrowser->document()->documentLayout()->blockBoundingRect(cursor.block());
  // setTextCursor only scrolls the caret into view; this puts the heading's top at the top of the
  // view.
  FBrowser->verticalScrollBar()->setValue(int(heading.top()));
}

}  // namespace brevak
