#include "settings/uThemes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace brevak {

namespace {
// Fusion paints tab pages and group boxes from the Window and Button colours; these are chosen so
// that both match the wheel pictures' backgrounds (#3A3A3A dark, #EBEBEB light).
struct TColors {
  QColor window, windowText, base, alternateBase, text, button, buttonText, highlight,
      highlightedText, toolTipBase, toolTipText, placeholder, link, light, midlight, mid, dark, shadow,
      disabledText;
};

constexpr QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }

TColors Colors(TTheme theme) {
  if (theme == TTheme::Dark)
    return {rgb(0x3A, 0x3A, 0x3A), rgb(0xE6, 0xE6, 0xE6), rgb(0x2B, 0x2B, 0x2B), rgb(0x33, 0x33, 0x33),
            rgb(0xE6, 0xE6, 0xE6), rgb(0x2E, 0x2E, 0x2E), rgb(0xE6, 0xE6, 0xE6), rgb(0x2F, 0x80, 0xC8),
            rgb(0xFF, 0xFF, 0xFF), rgb(0xFF, 0xFF, 0xDC), rgb(0x1E, 0x1E, 0x1E), rgb(0x8C, 0x8C, 0x8C),
            rgb(0x5A, 0xB0, 0xF0), rgb(0x5C, 0x5C, 0x5C), rgb(0x4E, 0x4E, 0x4E), rgb(0x30, 0x30, 0x30),
            rgb(0x24, 0x24, 0x24), rgb(0x14, 0x14, 0x14), rgb(0x80, 0x80, 0x80)};
  return {rgb(0xEB, 0xEB, 0xEB), rgb(0x1E, 0x1E, 0x1E), rgb(0xFF, 0xFF, 0xFF), rgb(0xF4, 0xF4, 0xF4),
          rgb(0x1E, 0x1E, 0x1E), rgb(0xE3, 0xE3, 0xE3), rgb(0x1E, 0x1E, 0x1E), rgb(0x2F, 0x80, 0xC8),
          rgb(0xFF, 0xFF, 0xFF), rgb(0xFF, 0xFF, 0xDC), rgb(0x1E, 0x1E, 0x1E), rgb(0x80, 0x80, 0x80),
          rgb(0x1A, 0x5F, 0xB4), rgb(0xFF, 0xFF, 0xFF), rgb(0xF0, 0xF0, 0xF0), rgb(0xB4, 0xB4, 0xB4),
          rgb(0x9B, 0x9B, 0x9B), rgb(0x69, 0x69, 0x69), rgb(0x9B, 0x9B, 0x9B)};
}

// The frame of a check box's indicator: between the text and the window colour, so that an
// unchecked box is plainly visible on the window.
QColor CheckBoxFrame(const QPalette& palette, bool enabled) {
  const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
  const QColor text = palette.color(group, QPalette::WindowText), window = palette.color(group, QPalette::Window);
  constexpr double TextShare = 0.55;
  const auto mix = [&](int a, int b) { return qRound(TextShare * a + (1 - TextShare) * b); };
  return QColor(mix(text.red(), window.red()), mix(text.green(), window.green()), mix(text.blue(), window.blue()));
}

// Fusion, with check boxes (plain ones and those in group box captions) framed so that an unchecked
// box stands out from the window in both themes: Fusion's own frame is a shade of the window colour,
// which on the dark window is grey on grey.
class TThemeStyle : public QProxyStyle {
 public:
  TThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(CheckBoxFrame(option->palette, option->state & State_Enabled));
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
  }
};
}  // namespace

QPalette ThemePalette(TTheme theme) {
  const TColors c = Colors(theme);
  QPalette p;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    p.setColor(group, QPalette::Window, c.window);
    p.setColor(group, QPalette::WindowText, disabled ? c.disabledText : c.windowText);
    p.setColor(group, QPalette::Base, disabled ? c.window : c.base);
    p.setColor(group, QPalette::AlternateBase, c.alternateBase);
    p.setColor(group, QPalette::Text, disabled ? c.disabledText : c.text);
    p.setColor(group, QPalette::Button, c.button);
    p.setColor(group, QPalette::ButtonText, disabled ? c.disabledText : c.buttonText);
    p.setColor(group, QPalette::BrightText, Qt::red);
    p.setColor(group, QPalette::Highlight, disabled ? c.mid : c.highlight);
    p.setColor(group, QPalette::HighlightedText, c.highlightedText);
    p.setColor(group, QPalette::ToolTipBase, c.toolTipBase);
    p.setColor(group, QPalette::ToolTipText, c.toolTipText);
    p.setColor(group, QPalette::PlaceholderText, c.placeholder);
    p.setColor(group, QPalette::Link, c.link);
    p.setColor(group, QPalette::LinkVisited, c.link);
    p.setColor(group, QPalette::Light, c.light);
    p.setColor(group, QPalette::Midlight, c.midlight);
    p.setColor(group, QPalette::Mid, c.mid);
    p.setColor(group, QPalette::Dark, c.dark);
    p.setColor(group, QPalette::Shadow, c.shadow);
  }
  return p;
}

void ApplySkin(TTheme theme) {
  // Setting the style or the palette again repolishes every control even when nothing changes.
  if (!dynamic_cast<TThemeStyle*>(QApplication::style())) QApplication::setStyle(new TThemeStyle);
  const QPalette palette = ThemePalette(theme);
  if (palette != QApplication::palette()) QApplication::setPalette(palette);
}

QString ThemeBackgroundFile(TTheme theme) {
  return theme == TTheme::Dark ? QStringLiteral("themes/bg_dark.png") : QStringLiteral("themes/bg_light.png");
}

QStringList ThemePictureFolders() {
  const QString programFolder = QCoreApplication::applicationDirPath();
  return {QDir::currentPath(), programFolder,
          QDir::cleanPath(programFolder + QStringLiteral("/../share/brevak-config"))};
}

QString LocateThemePicture(const QString& relativeFile, const QStringList& folders) {
  for (const QString& folder : folders) {
    const QFileInfo candidate(QDir(folder), relativeFile);
    if (candidate.isFile()) return candidate.absoluteFilePath();
  }
  return {};
}

}  // namespace brevak
