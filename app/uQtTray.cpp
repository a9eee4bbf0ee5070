/*
 * Puts a QSystemTrayIcon and its own QMenu behind the ITray interface. A click on the icon runs
 * the handler stored by OnActivated. SetMenu rebuilds the menu's actions from scratch on every
 * call.
 */
#include "app/uQtTray.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace brevak {

TQtTray::TQtTray(const QIcon& icon)
    : menu_(std::make_unique<QMenu>()), icon_(std::make_unique<QSystemTrayIcon>(icon)) {
  icon_->setContextMenu(menu_.get());
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     // Only a single or double click runs the handler. Other reasons, such as a
                     // context-menu request, are ignored.
                     if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && activated_)
                       activated_();
                   });
}

TQtTray::~TQtTray() = default;

std::unique_ptr<ITray> TQtTray::Make(const QIcon& icon) {
  // Callers get null here and must check before use.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
  return std::make_unique<TQtTray>(icon);
}

void TQtTray::SetVisible(bool visible) { icon_->setVisible(visible); }

void TQtTray::SetToolTip(const QString& text) { icon_->setToolTip(text); }

void TQtTray::SetMenu(std::vector<TTrayMenuEntry> entries) {
  // Let go of later: the menu may be set again from within a line's own handler.
  for (QAction* old : menu_->actions()) {
    menu_->removeAction(old);
    old->deleteLater();
  }
  for (TTrayMenuEntry& entry : entries) {
    // A default-built entry, as TrayMenu pushes between groups, has empty text and so becomes a
    // separator.
    if (entry.text.isEmpty()) {
      menu_->addSeparator();
      continue;
    }
    // An entry's name is shown as it is: a single & would underline the letter after it.
    QAction* action = menu_->addAction(QString(entry.text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // An entry without a handler stays visible but greyed out.
    action->setEnabled(bool(entry.picked));
    action->setCheckable(entry.checked);
    action->setChecked(entry.checked);
    // The connection's context is the menu, so the handler goes with the menu.
    if (entry.picked) QObject::connect(action, &QAction::triggered, menu_.get(), std::move(entry.picked));
  }
}

void TQtTray::OnMenuOpening(std::function<void()> opening) {
  // Each call adds one more connection, and earlier handlers keep running.
  QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), std::move(opening));
}

// Replaces any handler given before.
void TQtTray::OnActivated(std::function<void()> activated) { activated_ = std::move(activated); }

void TQtTray::ShowMessage(const QString& title, const QString& text) { icon_->showMessage(title, text); }

}  // namespace brevak
