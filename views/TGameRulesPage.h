#pragma once
// The profile library window's "Game rules" page: the per-game rules as a table (pattern, what it
// is matched with, the profile it picks, whether the profile before comes back), edited and saved
// to the rules file on the file worker, after which the main window switches by them. The first
// rule that matches wins, so the rows can be moved.

#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "games/uGameRules.h"

namespace Ui {
class TGameRulesPage;
}

namespace brevak {

class IProfileLibraryHost;

class TGameRulesPage : public QWidget {
  Q_OBJECT
 public:
  TGameRulesPage(QWidget* parent, IProfileLibraryHost& host);
  ~TGameRulesPage() override;

  // Fills the table with the rules the main window has, and the line below it with what their file
  // held and could not be read.
  void ShowRules();
  // The library's entries, which the Profile column offers.
  void SetEntries(const QStringList& entries);
  // The rules as the table holds them, in order.
  std::vector<TGameRule> Rows() const;
  // The table holds other rules than the program switches by: changes not saved.
  bool Unsaved() const;

  void btnAddRuleClick();
  void btnRemoveRuleClick();
  void btnRuleUpClick();
  void btnRuleDownClick();
  void btnSaveRulesClick();

 private:
  void Fill(const std::vector<TGameRule>& rules);
  void SetRow(int row, const TGameRule& rule);
  // Swaps the current rule with the one `by` rows away.
  void Move(int by);
  void ShowUnread(const QStringList& messages);
  void Error(const QString& text);

  std::unique_ptr<Ui::TGameRulesPage> ui;
  IProfileLibraryHost& FHost;
  QStringList FEntries;
  QStringList FUnread;  // what the rules file held and could not be read: saving the table drops it
};

}  // namespace brevak
