// A live label paints over a picture of what lies behind it instead of over its parents: what the
// screen shows must be exactly what a plain label shows, after any run of texts and after the
// colours change, and the tab must not be laid out again for each text.

#include <memory>

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

#include "views/controls/TLiveLabel.h"

using brevak::TLiveLabel;

namespace {

QPalette Dark() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  p.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
  return p;
}

QPalette Light() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
  p.setColor(QPalette::WindowText, Qt::black);
  return p;
}

// A value label inside a group box inside a group box, as on the Debug tab; the group boxes draw
// see-through frames, so the colour behind the label is made of three layers.
struct TPanel {
  // A widget doesn't own the style it is given; declared first, it outlives the window.
  const std::unique_ptr<QStyle> style{QStyleFactory::create(QStringLiteral("Fusion"))};
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QLabel* value = nullptr;

  explicit TPanel(QLabel* label) : value(label) {
    window->setStyle(style.get());
    auto* outer = new QGroupBox(QStringLiteral("Statistics"), window.get());
    auto* inner = new QGroupBox(QStringLiteral("Encoder"), outer);
    auto* grid = new QGridLayout(inner);
    grid->addWidget(new QLabel(QStringLiteral("Speed"), inner), 0, 0);
    grid->addWidget(label, 0, 1);
    grid->setColumnStretch(2, 1);
    (new QGridLayout(outer))->addWidget(inner);
    (new QGridLayout(window.get()))->addWidget(outer);
    window->resize(260, 120);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  // What the window's backing store holds: the pixels the screen gets.
  QImage Screen() const {
    QCoreApplication::processEvents();
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }
};

}  // namespace

class LiveLabelTest : public QObject {
  Q_OBJECT

 private slots:
  void looksLikeAPlainLabel_data() {
    QTest::addColumn<QPalette>("first");
    QTest::addColumn<QPalette>("then");
    QTest::newRow("dark") << Dark() << Dark();
    QTest::newRow("light") << Light() << Light();
    QTest::newRow("dark, then light") << Dark() << Light();
    QTest::newRow("light, then dark") << Light() << Dark();
  }

  void looksLikeAPlainLabel() {
    QFETCH(QPalette, first);
    QFETCH(QPalette, then);
    const QStringList texts = {QStringLiteral("0"), QStringLiteral("-12345.67"), QStringLiteral("8.5"),
                               QStringLiteral("1024.00")};

    TPanel plain(new QLabel(QStringLiteral("0")));
    plain.window->setPalette(then);
    plain.value->setText(texts.last());

    auto* label = new TLiveLabel;
    label->setText(texts.first());
    TPanel live(label);
    live.window->setPalette(first);
    for (const QString& text : texts) {
      label->setLiveText(text);
      QTRY_VERIFY(label->isOpaque());
    }
    live.window->setPalette(then);
    QTRY_VERIFY(label->isOpaque());
    label->update();
    QCOMPARE(live.Screen(), plain.Screen());
  }

  void keepsItsSizeUnlessATextOutgrowsIt() {
    auto* label = new TLiveLabel;
    label->setText(QStringLiteral("0"));
    TPanel live(label);
    label->setLiveText(QStringLiteral("123.45"));
    const QSize first = label->size();
    label->setLiveText(QStringLiteral("1"));
    QCoreApplication::processEvents();
    QCOMPARE(label->size(), first);
    label->setLiveText(QStringLiteral("-123456789.25"));
    QCoreApplication::processEvents();
    QVERIFY(label->width() >= label->sizeHint().width());
    QCOMPARE(label->text(), QStringLiteral("-123456789.25"));
  }
};

QTEST_MAIN(LiveLabelTest)
#include "LiveLabelTest.moc"
