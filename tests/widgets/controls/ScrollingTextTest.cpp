// The scrolling text draws each line once and copies the pictures at every step of the roll. After
// any change of what the lines look like, it must paint exactly what a control made that way from
// the start paints, never the pictures of before.

#include <functional>

#include <QtTest>

#include "views/controls/TScrollingText.h"

using brevak::TScrollingText;
using TChange = std::function<void(TScrollingText&)>;
Q_DECLARE_METATYPE(TChange)

namespace {

void MakeFirst(TScrollingText& text) {
  text.resize(240, 36);
  text.setLines({QStringLiteral("Brevak Configuration"), QStringLiteral("Thank you")});
}

QImage Painted(TScrollingText& text) {
  QImage image(text.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::gray);
  text.render(&image);
  return image;
}

}  // namespace

class ScrollingTextTest : public QObject {
  Q_OBJECT

 private slots:
  void paintsLikeANewControlAfterAChange_data() {
    QTest::addColumn<TChange>("change");
    QTest::newRow("lines") << TChange([](TScrollingText& t) { t.setLines({QStringLiteral("Other title")}); });
    QTest::newRow("same number of lines") << TChange([](TScrollingText& t) {
      t.setLines({QStringLiteral("Other title"), QStringLiteral("Thank you")});
    });
    QTest::newRow("size") << TChange([](TScrollingText& t) { t.resize(300, 40); });
    QTest::newRow("text colour") << TChange([](TScrollingText& t) {
      QPalette palette = t.palette();
      palette.setColor(QPalette::WindowText, Qt::white);
      t.setPalette(palette);
    });
    QTest::newRow("font") << TChange([](TScrollingText& t) {
      QFont font = t.font();
      font.setPointSize(font.pointSize() + 4);
      t.setFont(font);
    });
  }

  void paintsLikeANewControlAfterAChange() {
    QFETCH(TChange, change);
    TScrollingText changed;
    MakeFirst(changed);
    const QImage before = Painted(changed);
    change(changed);

    TScrollingText made;
    MakeFirst(made);
    change(made);
    const QImage expected = Painted(made);
    QCOMPARE(Painted(changed), expected);
    QVERIFY(expected != before);
  }

  void drawsTheTitle() {
    TScrollingText text;
    MakeFirst(text);
    const QImage withLines = Painted(text);
    text.setLines({});
    QVERIFY(Painted(text) != withLines);
  }
};

QTEST_MAIN(ScrollingTextTest)
#include "ScrollingTextTest.moc"
