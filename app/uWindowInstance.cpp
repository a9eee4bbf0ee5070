#include "app/uWindowInstance.h"

#include "app/fMain.h"
#include "app/uCommandRun.h"
#include "links/TWheelBaseLink.h"
#include "profiles/uProfileService.h"
#include "wheelbase/uProfileFile.h"
#include "views/uDialogs.h"

namespace brevak {

TWindowInstanceHost::TWindowInstanceHost(TMainForm& form)
    : FForm(form),
      FCommands(std::make_unique<TCommandService>(form.WheelBaseLink(), &form.ShifterLink(),
                                                  static_cast<ICommandProfiles&>(*this),
                                                  [&form](const QString& line) { form.ShowStatus(line); })) {}

TWindowInstanceHost::~TWindowInstanceHost() = default;

void TWindowInstanceHost::Activate() {
  RunGuarded([this] { FForm.ShowFromTray(); });
}

void TWindowInstanceHost::OpenFiles(const QStringList& files) {
  for (const QString& file : files) RunGuarded([&] { FForm.OpenProfileFile(file); });
}

void TWindowInstanceHost::RunCommand(const TCommandCall& call, TCommandDone done) {
  FCommands->Run(call, std::move(done));
}

void TWindowInstanceHost::BeginProfileRun(const QString& caller, const TCommandCall& call, TCommandDone done) {
  FCommands->BeginProfileRun(caller, call, std::move(done));
}

void TWindowInstanceHost::EndProfileRun(const QString& caller, TCommandDone done) {
  FCommands->EndProfileRun(caller, std::move(done));
}

bool TWindowInstanceHost::HasUnsentEdits() const { return FForm.ProfileService().HasUnsentEdits(); }

QString TWindowInstanceHost::ActiveProfileText() const { return FForm.ProfileService().ActiveProfile().Text(); }

void TWindowInstanceHost::SendProfile(const QString& name, const std::optional<QByteArray>& file, int slot,
                                      TDone done) {
  TProfileService& profiles = FForm.ProfileService();
  // The refusal is the command's answer: no box waits in the window for someone to close it.
  const auto import = [&profiles, name, slot, done](const TFileContent& content) {
    const TNoMessageBoxes quiet;
    profiles.Import(name, content, slot, done);
  };
  if (file) {
    import(TFileContent{*file, {}});
    return;
  }
  // A library entry (or the file a command applied before, coming back) is read off the window's
  // thread, as the library window reads its entries.
  profiles.RunOnFileWorker([library = profiles.Library(), name, import]() -> std::function<void()> {
    const TFileContent content = NamesProfileFile(name) ? ReadWholeFile(name, ProfileFileMaxBytes) : library.Load(name);
    return [import, content] { import(content); };
  });
}

void TWindowInstanceHost::LoadProfile(int profile, TDone done) {
  TWheelBaseLink& link = FForm.WheelBaseLink();
  // The load is done once its records are in and written back; a load that ends otherwise got no
  // answer in time, or lost its wheel base.
  auto* wait = new QObject(&link);
  auto loaded = std::make_shared<bool>(false);
  QObject::connect(&link, &TWheelBaseLink::profileLoaded, wait, [loaded] { *loaded = true; });
  QObject::connect(&link, &TWheelBaseLink::profileLoadEnded, wait, [wait, loaded, done] {
    wait->deleteLater();
    QObject::disconnect(wait, nullptr, nullptr, nullptr);
    done(*loaded ? QString() : QStringLiteral("the wheel base did not answer in time."));
  });
  FForm.ProfileService().LoadProfile(profile);
}

std::function<void(ICommandProfiles::TDone)> TWindowInstanceHost::RestorePoint() {
  const TProfileChoice active = FForm.ProfileService().ActiveProfile();
  return [this, active](TDone done) {
    if (active.IsEntry())
      SendProfile(active.entry, std::nullopt, 0, std::move(done));
    else
      LoadProfile(active.slot, std::move(done));
  };
}

}  // namespace brevak
