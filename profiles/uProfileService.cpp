#include "profiles/uProfileService.h"

#include <QDateTime>
#include <QFileInfo>
#include <cmath>
#include <string>

#include "links/TWheelBaseLink.h"
#include "links/uCommandChannel.h"
#include "protocol/uCatalogue.h"
#include "settings/uMarlConfigFile.h"

namespace brevak {

namespace {

// Far beyond any rules file.
constexpr qint64 MaxRulesFileBytes = 1024 * 1024;
const QString ProfilesSection = QStringLiteral("Profiles");
const QString ActiveProfileKey = QStringLiteral("ActiveProfile");

// Where there is nobody to notify: the status line says it all.
class TNoNotifier : public INotifier {
 public:
  void Notify(const QString&, const QString&) override {}
};

TProfileLayout Layout(const std::vector<TProfileBinding>& bindings) {
  TProfileLayout layout;
  for (const TProfileBinding& b : bindings) layout.push_back({b.section, b.field, b.binding.domain()});
  return layout;
}

QString Key(const TProfileBinding& b) { return ProfileKey(b.section, b.field); }

// What the fields hold, in the units they show; a field holding no number is named in
// `unreadable` instead. So is a float the wheel base sent as NaN or infinity (erased flash reads
// as NaN): the field keeps it to write it back unchanged, but JSON has no such number.
TProfileValues Values(const std::vector<TProfileBinding>& bindings, QStringList& unreadable) {
  TProfileValues values;
  for (const TProfileBinding& b : bindings) {
    try {
      const double value = b.binding.read() / b.binding.wirePerShown;
      if (std::isfinite(value))
        values[Key(b)] = value;
      else
        unreadable << QStringLiteral("%1: %2 is not a number a profile file can hold").arg(Key(b), QString::number(value));
    } catch (const std::exception& e) {
      unreadable << QString::fromUtf8(e.what());
    }
  }
  return values;
}

// The record of `section` as its fields hold it; whatever a field raises ends the read.
template <class R>
R ReadRecord(const std::vector<TProfileBinding>& bindings, const QString& section) {
  std::vector<std::string> names;
  names.reserve(bindings.size());  // the table's names point into it
  std::vector<typename TFieldTable<R>::TField> fields;
  for (const TProfileBinding& b : bindings) {
    if (b.section != section) continue;
    names.push_back(b.field.toStdString());
    fields.push_back({names.back(), b.binding});
  }
  return TFieldTable<R>(std::move(fields)).Read();
}

// The filters' cut-offs (overAllFilter, damperFilter, ...), which end at half the force-feedback
// frequency.
bool IsFilterCutOff(const TProfileField& field) {
  return field.section == ProfileSection::WheelBase && field.name.endsWith(QLatin1String("Filter"));
}

// The force-feedback frequency a file sets, if it sets a valid one.
std::optional<uint16_t> FileFfbFrequency(const QByteArray& text, const TProfileLayout& layout,
                                         const TProfileValues& current) {
  for (const TProfileField& field : layout) {
    if (field.section != ProfileSection::Motor || field.name != QLatin1String("ffbFreq")) continue;
    const TProfileReading reading = ReadProfile(text, {field}, current);
    if (reading.Accepted()) return static_cast<uint16_t>(reading.values.at(field.Key()));
  }
  return std::nullopt;
}

// The file sets at least one field of the Preferences.
bool SetsPreferences(const QByteArray& text, const TProfileLayout& layout) {
  TProfileLayout general;
  for (const TProfileField& field : layout)
    if (field.section == ProfileSection::General) general.push_back(field);
  return !ReadProfile(text, general, {}).values.empty();
}

QString ListNote(const QString& what, const QStringList& fields) {
  return fields.isEmpty() ? QString() : what + fields.join(QStringLiteral(", "));
}

}  // namespace

int ReadActiveProfile(TMarlConfig& settings) {
  const int index = settings.ReadInteger(ProfilesSection, ActiveProfileKey, 0);
  return index >= 0 && index < DeviceProfileCount ? index : 0;
}

void TProfileService::RememberProfile(int profile) {
  FSettings.WriteInteger(ProfilesSection, ActiveProfileKey, profile - 1);
}

TProfileService::TProfileService(TWheelBaseLink& link, TCommandChannel& channel, TMarlConfig& settings,
                                 TProfileServiceHooks hooks, TProfileServiceOptions options)
    : FLink(link),
      FChannel(channel),
      FSettings(settings),
      FHooks(std::move(hooks)),
      FLibrary(options.libraryFolder, options.trashFolder),
      FGameRulesFile(options.gameRulesFile),
      FProgramVersion(options.programVersion),
      FProcessSource(std::move(options.processSource)),
      FNotifier(std::move(options.notifier)) {
  if (!FNotifier) FNotifier = std::make_unique<TNoNotifier>();
  // Also the tray menu's picks, with or without games to watch.
  FGameSwitcher = std::make_unique<TGameSwitcher>(static_cast<IGameSwitchTarget&>(*this), *FNotifier);
  GameWatch.setParent(this);
  GameWatch.setObjectName(QStringLiteral("GameWatch"));
  GameWatch.setInterval(1000);  // the watcher asks at most once a second
  connect(&GameWatch, &QTimer::timeout, this, [this] {
    try {
      GameWatchTimer();
    } catch (const std::exception& e) {
      FHooks.log(QString::fromUtf8(e.what()));
    }
  });
  if (FProcessSource) FGameWatcher = std::make_unique<TGameWatcher>(*FProcessSource);
}

TProfileService::~TProfileService() = default;

void TProfileService::RunOnFileWorker(std::function<std::function<void()>()> work) {
  FHooks.runFileWork(std::move(work));
}

void TProfileService::ShowStatus(const QString& text) { FHooks.record(text); }

QHash<QString, QString> TProfileService::FieldCaptions() {
  QHash<QString, QString> captions;
  for (const TProfileBinding& b : FHooks.fields()) captions.insert(Key(b), b.Caption());
  return captions;
}

QByteArray TProfileService::CurrentProfile(QStringList& unreadable, QString& leftOut) {
  std::vector<TProfileBinding> bindings = FHooks.fields();
  // The Preferences are read from the wheel base when they are first shown; until then they hold
  // the form's defaults, which are nobody's settings.
  if (!FLink.Knows(ObjectType::GeneralConfig) && !FLink.HasPending(ObjectType::GeneralConfig)) {
    std::erase_if(bindings, [](const TProfileBinding& b) { return b.section == ProfileSection::General; });
    leftOut = QStringLiteral("the Preferences, not read from the wheel base yet: open them once to include them");
  }
  const TProfileValues values = Values(bindings, unreadable);
  TProfileHeader header;
  header.programVersion = FProgramVersion;
  header.firmwareVersion = FLink.FirmwareVersion();
  header.date = QDateTime::currentDateTimeUtc();
  return ProfileJson(header, Layout(bindings), values);
}

QByteArray TProfileService::CurrentProfileText(QString& problem) {
  QStringList unreadable;
  QString leftOut;
  const QByteArray profile = CurrentProfile(unreadable, leftOut);
  if (!unreadable.isEmpty()) {
    problem = unreadable.join(QLatin1Char('\n'));
    return {};
  }
  return profile;
}

void TProfileService::Import(const QString& name, const TFileContent& content, std::optional<int> sendTo,
                             std::function<void(const QString& error)> done) {
  Import(name, content, sendTo, std::move(done), false);
}

void TProfileService::Import(const QString& name, const TFileContent& content, std::optional<int> sendTo,
                             std::function<void(const QString& error)> done, bool generalAsked) {
  const QString refused =
      sendTo ? QStringLiteral("The library entry \"%1\" was not sent to the wheel base; nothing was changed.\n\n")
                   .arg(name)
             : QStringLiteral("The profile in \"%1\" was not imported; nothing was changed.\n\n").arg(name);
  const auto fail = [&](const QString& why) {
    FHooks.error(refused + why);
    if (done) done(why);
  };
  if (!content.error.isEmpty()) return fail(content.error);
  // The fields are read when the file is there, so the table compares with what they hold now.
  const std::vector<TProfileBinding> bindings = FHooks.fields();
  TProfileLayout layout = Layout(bindings);
  // The Preferences a file sets are compared with the wheel base's, and those it leaves out are the
  // wheel base's too, never the form's defaults: they are read first when they never were. The
  // import goes on with the reply, or without it once a profile load would have given up.
  if (!generalAsked && FLink.Command() && !FLink.Knows(ObjectType::GeneralConfig) &&
      !FLink.HasPending(ObjectType::GeneralConfig) && SetsPreferences(content.bytes, layout)) {
    auto* wait = new QObject(this);
    const auto resume = [this, wait, name, content, sendTo, done] {
      if (wait->property("done").toBool()) return;
      wait->setProperty("done", true);
      wait->deleteLater();
      try {
        Import(name, content, sendTo, done, true);
      } catch (const std::exception& e) {
        FHooks.error(QString::fromUtf8(e.what()));
      }
    };
    // Queued: the reply is shown in the Preferences and acknowledged before the import goes on.
    connect(
        &FLink, &TWheelBaseLink::configurationArrived, wait,
        [resume](uint8_t type) {
          if (type == ObjectType::GeneralConfig) resume();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(TWheelBaseLink::ProfileLoadTimeLimit, wait, resume);
    FLink.Read(ObjectType::GeneralConfig);
    return;
  }
  QStringList unreadable;
  const TProfileValues current = Values(bindings, unreadable);
  // The filters are checked against the force-feedback frequency they will work with: the file's,
  // when it sets one.
  const std::optional<uint16_t> ffbFreq = FileFfbFrequency(content.bytes, layout, current);
  if (ffbFreq)
    for (TProfileField& field : layout)
      if (IsFilterCutOff(field)) field.domain.maximum = *ffbFreq >> 1;
  const TProfileReading reading = ReadProfile(content.bytes, layout, current);
  if (!reading.Accepted()) return fail(reading.errors.join(QLatin1Char('\n')));
  QStringList notes;
  for (const QString& note : {ListNote(QStringLiteral("Not known to this program, ignored: "), reading.unknownFields),
                              ListNote(QStringLiteral("Not in the file, kept as they are: "), reading.missingFields)})
    if (!note.isEmpty()) notes << note;
  for (const QString& note : notes) FHooks.log(QStringLiteral("Profile import: ") + note);

  if (!sendTo && FHooks.confirmImport &&
      !FHooks.confirmImport(name, ProfileDifferences(layout, current, reading.values), notes, FieldCaptions())) {
    FHooks.status(QStringLiteral("Profile import canceled"));
    if (done) done(QStringLiteral("canceled"));
    return;
  }
  // A profile load ends by writing the Base tab to the wheel base: imported values would be read
  // over, or sent without an Apply.
  if (FLink.ProfileLoading())
    return fail(QStringLiteral("A profile is being loaded from the wheel base; import the file when it has finished."));
  // Before the filters are shown, which their track bars would cap.
  if (ffbFreq && FHooks.limitFilterCutOffs) FHooks.limitFilterCutOffs(*ffbFreq);
  bool preferences = false;
  for (const TProfileBinding& b : bindings) {
    const auto value = reading.values.find(Key(b));
    if (value == reading.values.end()) continue;
    b.binding.show(value->second * b.binding.wirePerShown);
    preferences = preferences || b.section == ProfileSection::General;
    if (const TObjectRow* object = FindProfileSection(b.section.toStdString()))
      FLink.MarkPending(object->type, b.field.toStdString());
  }
  if (sendTo) {
    SendFilled(bindings, *sendTo, preferences);
    FLink.SetActiveEntry(name);
    FHooks.status(*sendTo == 0 ? QStringLiteral("Library entry \"%1\" applied to the wheel base").arg(name)
                               : QStringLiteral("Library entry \"%1\" stored in profile %2").arg(name).arg(*sendTo));
  } else {
    FHooks.status(
        QStringLiteral("Profile imported from %1: press Apply or Save to send it to the wheel base").arg(name));
  }
  if (done) done({});
}

void TProfileService::SendFilled(const std::vector<TProfileBinding>& fields, int slot, bool preferences) {
  const TCompoundScope action(&FChannel);
  if (slot > 0) FHooks.selectProfile(slot);
  FLink.ApplyHardware(ReadRecord<TJoystickConfig>(fields, ProfileSection::Joystick),
                      ReadRecord<TMotorConfig>(fields, ProfileSection::Motor));
  if (preferences) FLink.ApplyGeneral(ReadRecord<TGeneralConfig>(fields, ProfileSection::General));
  const TWheelBaseConfig wheelBase = ReadRecord<TWheelBaseConfig>(fields, ProfileSection::WheelBase);
  const TUserEffectConfig userEffect = ReadRecord<TUserEffectConfig>(fields, ProfileSection::UserEffects);
  if (slot == 0)
    FLink.ApplyBase(wheelBase, userEffect);
  else
    SaveProfile(slot, wheelBase, userEffect);
}

void TProfileService::LoadProfile(int profile) {
  FHooks.selectProfile(profile);
  FLink.LoadProfile(FChannel, FLink.Command(), static_cast<uint8_t>(profile + FirstProfileSlot - 1));
  RememberProfile(profile);
}

// Without a wheel base each step reports its failure, and the profile is remembered all the same.
void TProfileService::SaveProfile(int profile, const TWheelBaseConfig& wheelBase, const TUserEffectConfig& userEffect) {
  const TCompoundScope action(&FChannel);
  FHooks.selectProfile(profile);
  FLink.ApplyBase(wheelBase, userEffect);
  FLink.Save(static_cast<uint8_t>(profile + FirstProfileSlot - 1));
  RememberProfile(profile);
}

void TProfileService::KeepSelectedProfile() { RememberProfile(FLink.ProfileSlot() - FirstProfileSlot + 1); }

void TProfileService::UseProfile(const QString& name, const TFileContent& content, int slot) {
  // Checked before anything is filled: nothing may wait in the fields for a wheel base that isn't there.
  if (!FLink.Command()) {
    FHooks.error(QStringLiteral("The library entry \"%1\" was not sent: the wheel base is not connected.").arg(name));
    return;
  }
  Import(name, content, slot);
}

std::vector<TProfileDifference> TProfileService::Differences(const QByteArray* first, const QByteArray& second,
                                                             QString& error) {
  const std::vector<TProfileBinding> bindings = FHooks.fields();
  const TProfileLayout layout = Layout(bindings);
  QStringList unreadable;
  TProfileValues current = Values(bindings, unreadable);
  if (first) {
    const TProfileReading reading = ReadProfile(*first, layout, current);
    if (!reading.Accepted()) {
      error = reading.errors.join(QLatin1Char('\n'));
      return {};
    }
    current = reading.values;
  }
  const TProfileReading reading = ReadProfile(second, layout, current);
  if (!reading.Accepted()) {
    error = reading.errors.join(QLatin1Char('\n'));
    return {};
  }
  return ProfileDifferences(layout, current, reading.values);
}

// Read where no game is watched too: the library window edits the rules the file holds.
void TProfileService::StartGameSwitching() {
  FHooks.runFileWork([this, path = FGameRulesFile]() -> std::function<void()> {
    if (!QFileInfo::exists(path)) return [] {};  // no rules: nothing is watched
    const TFileContent content = ReadWholeFile(path, MaxRulesFileBytes);
    return [this, path, content] { UseGameRules(path, content); };
  });
}

void TProfileService::UseGameRules(const QString& path, const TFileContent& content) {
  if (!content.error.isEmpty()) {
    const QString error = QStringLiteral("The game rules in %1 were not read: %2").arg(path, content.error);
    FGameRules.errors = QStringList{error};  // the rules switched by stay
    FHooks.status(error);
    return;
  }
  FGameRules = ReadGameRules(content.bytes);
  for (const QString& error : FGameRules.errors) FHooks.status(QStringLiteral("Game rules in %1: %2").arg(path, error));
  FGameSwitcher->Reset();
  if (!FGameWatcher) return;
  FGameWatcher->SetRules(TGameRules(FGameRules.rules));
  if (FGameRules.rules.empty()) {
    GameWatch.stop();
    return;
  }
  FHooks.log(QStringLiteral("Game rules: %1 read from %2").arg(FGameRules.rules.size()).arg(path));
  GameWatch.start();
}

void TProfileService::GameWatchTimer() {
  for (const TGameEvent& event : FGameWatcher->Poll())
    FGameSwitcher->GameEvent(event, FGameWatcher->Rules().Rules()[size_t(event.rule)]);
}

void TProfileService::WheelBaseReady() {
  if (WheelBaseConnected() && !ProfileLoading()) FGameSwitcher->WheelBaseReady();
}

// The values filled in from a profile, or changed by the user, and not sent since.
bool TProfileService::HasUnsentEdits() const {
  for (const uint8_t type : {ObjectType::JoystickConfig, ObjectType::MotorConfig, ObjectType::WheelBaseConfig,
                             ObjectType::UserEffectConfig, ObjectType::GeneralConfig})
    if (FLink.HasPending(type)) return true;
  return false;
}

bool TProfileService::WheelBaseConnected() const { return FLink.Command() != nullptr; }

// A profile load must end first: it writes the Base tab back to the wheel base when it does.
bool TProfileService::ProfileLoading() const { return FLink.ProfileLoading(); }

TProfileChoice TProfileService::ActiveProfile() const {
  if (!FLink.ActiveEntry().isEmpty()) return {FLink.ActiveEntry(), 0};
  return {{}, FLink.ProfileSlot() - FirstProfileSlot + 1};
}

// An entry is read on the file worker and then sent: whether it was is known only then.
void TProfileService::Activate(const TProfileChoice& profile, std::function<void(const QString& error)> done) {
  if (profile.IsEntry()) {
    FHooks.runFileWork([this, library = FLibrary, name = profile.entry, done]() -> std::function<void()> {
      const TFileContent content = library.Load(name);
      return [this, name, content, done] {
        if (!FLink.Command()) {
          done(QStringLiteral("the wheel base is not connected."));
          return;
        }
        Import(name, content, 0, done);
      };
    });
    return;
  }
  LoadProfile(profile.slot);
  done({});
}

}  // namespace brevak
