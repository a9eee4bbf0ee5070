#include "views/fGuide.h"

#include <QDialogButtonBox>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

// The guide is compiled into a static library; registering it keeps the linker from dropping it.
static void InitGuideResources() { Q_INIT_RESOURCE(guide); }

namespace brevak {

TGuideBrowser::TGuideBrowser(QWidget* parent) : QTextBrowser(parent) {}

QVariant TGuideBrowser::loadResource(int type, const QUrl& name) {
  QVariant resource = QTextBrowser::loadResource(type, name);
  if (type != QTextDocument::ImageResource) return resource;
  QImage picture = resource.canConvert<QImage>() ? resource.value<QImage>() : QImage::fromData(resource.toByteArray());
  if (picture.width() > MaxPictureWidth) picture = picture.scaledToWidth(MaxPictureWidth, Qt::SmoothTransformation);
  return picture.isNull() ? resource : QVariant(picture);
}

void TGuideBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
  QTextBrowser::doSetSource(name, type);
  document()->setDocumentMargin(16);
  QTextCursor cursor(document());
  for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
    if (block.blockFormat().nonBreakableLines()) continue;  // a code block's lines stay together
    QTextBlockFormat spacing;
    const bool heading = block.blockFormat().headingLevel() > 0;
    spacing.setTopMargin(heading ? 14 : 0);
    spacing.setBottomMargin(heading ? 4 : 6);
    cursor.setPosition(block.position());
    cursor.mergeBlockFormat(spacing);
  }
}

TFormGuide::TFormGuide(QWidget* parent) : QDialog(parent), FBrowser(new TGuideBrowser(this)) {
  InitGuideResources();
  setObjectName(QStringLiteral("FormGuide"));
  setWindowTitle(QStringLiteral("Brevak Configuration help"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  FBrowser->setObjectName(QStringLiteral("GuideText"));
  FBrowser->setAccessibleName(QStringLiteral("Guide"));
  FBrowser->setOpenExternalLinks(true);
  FBrowser->setMinimumSize(TGuideBrowser::MaxPictureWidth + 60, 560);
  FBrowser->setSource(QUrl(QString::fromLatin1(GuideSource)), QTextDocument::MarkdownResource);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FBrowser);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

}  // namespace brevak
