/*
 * Builds the tray menu's lines from the active profile, the library entries and the device's
 * profile slots, wiring each pick to the given actions.
 */
#include "app/uTray.h"

namespace brevak {

std::vector<TTrayMenuEntry> TrayMenu(const TProfileChoice& active, const QStringList& entries,
                                     const TTrayMenuActions& actions) {
  std::vector<TTrayMenuEntry> menu;
  menu.push_back({QStringLiteral("Active: ") + active.Text(), {}, false});
  menu.push_back({});
  // Each line captures its profile by value and is checked when that profile equals the active
  // one.
  const auto choice = [&](const TProfileChoice& profile, const QString& text) {
    menu.push_back({text, [pick = actions.pick, profile] { pick(profile); }, profile == active});
  };
  for (const QString& entry : entries) choice({entry, 0}, entry);
  // The separator after the entries appears only when there are entries.
  if (!entries.isEmpty()) menu.push_back({});
  for (int slot = 1; slot <= DeviceProfileCount; ++slot) {
    const TProfileChoice profile{{}, slot};
    choice(profile, profile.Text());
  }
  menu.push_back({});
  menu.push_back({QStringLiteral("Show window"), actions.showWindow, false});
  menu.push_back({QStringLiteral("Quit"), actions.quit, false});
  return menu;
}

}  // namespace brevak
