#pragma once
// The desktop's pieces the window talks to, as tests stand them in: a tray icon whose menu is picked
// from by text, and notifications kept in a list.

#include <functional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/uTray.h"
#include "games/uGameSwitcher.h"

namespace brevak::testkit {

class TFakeTray : public ITray {
 public:
  void SetVisible(bool v) override { visible = v; }
  void SetToolTip(const QString& text) override { toolTip = text; }
  void SetMenu(std::vector<TTrayMenuEntry> e) override { entries = std::move(e); }
  void OnMenuOpening(std::function<void()> f) override { opening = std::move(f); }
  void OnActivated(std::function<void()> f) override { activated = std::move(f); }
  void ShowMessage(const QString& title, const QString& text) override { messages << title + QStringLiteral(": ") + text; }

  // The menu's lines, a checked one marked "* ", a line nobody can pick "- ".
  QStringList Lines() const {
    QStringList lines;
    for (const TTrayMenuEntry& e : entries)
      lines << (e.checked ? QStringLiteral("* ") : !e.picked && !e.text.isEmpty() ? QStringLiteral("- ") : QString()) +
                   e.text;
    return lines;
  }
  void OpenMenu() {
    if (opening) opening();
  }
  // The entry a user can pick by its text; none while the menu has no such entry.
  const TTrayMenuEntry* Find(const QString& text) const {
    for (const TTrayMenuEntry& e : entries)
      if (e.text == text && e.picked) return &e;
    return nullptr;
  }
  bool Pick(const QString& text) {
    const TTrayMenuEntry* entry = Find(text);
    if (entry) entry->picked();
    return entry != nullptr;
  }

  bool visible = false;
  QString toolTip;
  std::vector<TTrayMenuEntry> entries;
  std::function<void()> opening, activated;
  QStringList messages;
};

class TRecordingNotifier : public INotifier {
 public:
  void Notify(const QString& summary, const QString& body) override { shown << summary + QStringLiteral(": ") + body; }
  QStringList shown;
};

}  // namespace brevak::testkit
