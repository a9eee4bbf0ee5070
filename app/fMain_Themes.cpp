// The dark and the light theme: the skin of every window, the info panel's background picture and
// the colour of the wheel picture, chosen from Setup > Themes and remembered in the settings.

#include <optional>
#include <stdexcept>

#include <QImage>

#include "app/fMain.h"
#include "views/controls/TImage32.h"
#include "views/controls/TScrollingText.h"
#include "settings/uMarlConfigFile.h"
#include "settings/uThemes.h"
#include "ui_TabBase.h"
#include "ui_fMain.h"

namespace brevak {

namespace {
const QString ThemesSection = QStringLiteral("Themes");
const QString ActiveKey = QStringLiteral("Active");
}  // namespace

void TMainForm::D1Click() { ApplyTheme(TTheme::Dark, true); }

void TMainForm::L1Click() { ApplyTheme(TTheme::Light, true); }

// Another stored value than the two themes is no theme: the window keeps its first look and no
// item is checked.
std::optional<TTheme> TMainForm::StoredTheme() const {
  switch (FMarlConfig->ReadInteger(ThemesSection, ActiveKey, 0)) {
    case 0:
      return TTheme::Dark;
    case 1:
      return TTheme::Light;
    default:
      return std::nullopt;
  }
}

void TMainForm::ApplyStoredTheme() {
  if (const std::optional<TTheme> theme = StoredTheme()) ApplyTheme(*theme, false);
}

void TMainForm::ApplyTheme(TTheme theme, bool chosen) {
  ApplySkin(theme);
  ui->D1->setChecked(theme == TTheme::Dark);
  ui->L1->setChecked(theme == TTheme::Light);
  if (chosen) FMarlConfig->WriteInteger(ThemesSection, ActiveKey, static_cast<int>(theme));

  // The working folder first; an installed program started from the desktop menu runs in the
  // user's home, so the program's own folder and the installed data folder come next.
  const QString relative = ThemeBackgroundFile(theme);
  const QStringList folders = ThemePictureFolders();
  const QString picture = LocateThemePicture(relative, folders);
  if (picture.isEmpty())
    throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". No such file in %2.")
                                 .arg(relative, folders.join(QStringLiteral(", ")))
                                 .toStdString());
  if (!uiBase->InfoText->loadBackground(picture))
    throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". Not a readable picture.").arg(picture).toStdString());

  RotateWheelImage(theme == TTheme::Dark ? *uiBase->SrcDark : *uiBase->SrcWhite, 0);
}

}  // namespace brevak
