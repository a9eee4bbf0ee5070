#include "app/uWindowInstance.h"

#include "app/fMain.h"
#include "views/uDialogs.h"

namespace brevak {

void TWindowInstanceHost::Activate() {
  RunGuarded([this] { FForm.ShowFromTray(); });
}

void TWindowInstanceHost::OpenFiles(const QStringList& files) {
  for (const QString& file : files) RunGuarded([&] { FForm.OpenProfileFile(file); });
}

void TWindowInstanceHost::RunCommand(const TCommandCall&, TCommandDone done) {
  done({ExitRefused, QStringLiteral("not yet"), {}});
}

void TWindowInstanceHost::BeginProfileRun(const QString&, const TCommandCall&, TCommandDone done) {
  done({ExitRefused, QStringLiteral("not yet"), {}});
}

void TWindowInstanceHost::EndProfileRun(const QString&, TCommandDone done) {
  if (done) done({ExitRefused, QStringLiteral("not yet"), {}});
}

}  // namespace brevak
