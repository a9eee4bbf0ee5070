// The shifter's factory reset, the one command of the Shifter tab that answers with a message box.

#include "app/fMain.h"
#include "app/uDialogs.h"
#include "wheelbase/uPacket.h"

namespace brevak {

void TMainForm::btnFactoryResetClick() {
  // The factory reset is the shifter's. Only a reset that reached it is reported as done; a failed
  // one keeps the status bar's reason and says plainly that nothing was reset.
  if (Send(FCurrentShifter, MakePacket(0, TOperation::FactoryReset), QStringLiteral("FactoryReset")))
    ShowMessage(this, TMessageKind::Information, windowTitle(), QStringLiteral("Device has been reset. Please re-plug."));
  else
    ShowMessage(this, TMessageKind::Warning, windowTitle(),
                QStringLiteral("The shifter could not be reached: it has not been reset."));
}

}  // namespace brevak
