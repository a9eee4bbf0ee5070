#pragma once
// The tray icon as the window uses it: shown or hidden, its tool tip, its menu, a click on it and a
// message beside it. The desktop's icon is TQtTray (app/uQtTray.h); tests put a fake in its place.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "games/uGameRules.h"

namespace brevak {

// One line of the tray icon's menu: a separator (no text), a line nobody can pick (no `picked`),
// or something to pick, marked when `checked`.
struct TTrayMenuEntry {
  QString text;
  std::function<void()> picked;
  bool checked = false;
};

class ITray {
 public:
  virtual ~ITray() = default;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetToolTip(const QString& text) = 0;
  virtual void SetMenu(std::vector<TTrayMenuEntry> entries) = 0;
  // `opening` runs just before the menu opens; it may set the entries again.
  virtual void OnMenuOpening(std::function<void()> opening) = 0;
  // `activated` runs when the icon is clicked.
  virtual void OnActivated(std::function<void()> activated) = 0;
  // A message beside the icon, shown once.
  virtual void ShowMessage(const QString& title, const QString& text) = 0;
};

// Makes the tray icon; nothing where the desktop has no tray.
using TTrayMaker = std::function<std::unique_ptr<ITray>()>;

// What the tray menu's lines do.
struct TTrayMenuActions {
  std::function<void(const TProfileChoice&)> pick;
  std::function<void()> showWindow;
  std::function<void()> quit;
};

// The tray menu: the active profile (not to be picked), the library's `entries`, the on-device
// profiles, "Show window" and "Quit"; the active one of the entries and profiles is checked.
std::vector<TTrayMenuEntry> TrayMenu(const TProfileChoice& active, const QStringList& entries,
                                     const TTrayMenuActions& actions);

}  // namespace brevak
