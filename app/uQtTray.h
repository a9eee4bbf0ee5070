#pragma once
// The desktop's tray icon over QSystemTrayIcon.

#include <QIcon>
#include <memory>

#include "app/uTray.h"

class QMenu;
class QSystemTrayIcon;

namespace brevak {

class TQtTray : public ITray {
 public:
  explicit TQtTray(const QIcon& icon);
  ~TQtTray() override;
  // The icon `icon`, or nothing where the desktop has no tray.
  static std::unique_ptr<ITray> Make(const QIcon& icon);

  void SetVisible(bool visible) override;
  void SetToolTip(const QString& text) override;
  void SetMenu(std::vector<TTrayMenuEntry> entries) override;
  void OnMenuOpening(std::function<void()> opening) override;
  void OnActivated(std::function<void()> activated) override;
  void ShowMessage(const QString& title, const QString& text) override;

 private:
  // The menu before the icon: the icon lets go of it first.
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::function<void()> activated_;
};

}  // namespace brevak
