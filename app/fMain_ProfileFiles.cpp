// Profile files: the File menu's export and import of what the Base and Hardware tabs and the
// Preferences hold, and the profile library's entries applied or stored in an on-device profile. The file's text, its checks and the difference table's rows come from
// uProfileFile; the fields and their controls from the records' field tables.

#include <QDateTime>
#include <QTimer>
#include <cmath>
#include <optional>

#include "app/fMain.h"
#include "views/uDialogs.h"
#include "app/uVersion.h"
#include "links/TWheelBaseLink.h"
#include "log/uThreadUtilities.h"
#include "protocol/uCatalogue.h"
#include "settings/uRecentFolders.h"
#include "ui_TabBase.h"
#include "views/TBaseView.h"
#include "views/THardwareView.h"
#include "views/fProfileImport.h"
#include "views/fSettings.h"
#include "views/uConfigFields.h"
#include "wheelbase/uProfileFile.h"

namespace brevak {

namespace {

const QString ProfileFilter = QStringLiteral("Profiles (*.json);;All files (*)");
// Far beyond any profile; a bigger file is something else and isn't read.
constexpr qint64 MaxProfileFileBytes = 1024 * 1024;

TProfileLayout Layout(const std::vector<TProfileBinding>& bindings) {
  TProfileLayout layout;
  for (const TProfileBinding& b : bindings) layout.push_back({b.section, b.field, b.binding.domain()});
  return layout;
}

QString Key(const TProfileBinding& b) { return ProfileKey(b.section, b.field); }

// What the controls hold, in the units they show; a control holding no number is named in
// `unreadable` instead. So is a float the wheel base sent as NaN or infinity (erased flash reads
// as NaN): the control keeps it to write it back unchanged, but JSON has no such number.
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

std::vector<TProfileBinding> TMainForm::ProfileControls() {
  FHardwareView->Build();  // a tab not shown yet is built with the wheel base's values
  return ProfileBindings(*uiBase, FHardwareView->Form(), FFormSettings->Form());
}

QHash<QString, QString> TMainForm::FieldCaptions() {
  QHash<QString, QString> captions;
  for (const TProfileBinding& b : ProfileControls()) captions.insert(Key(b), b.Caption());
  return captions;
}

QByteArray TMainForm::CurrentProfile(QStringList& unreadable, QString& leftOut) {
  std::vector<TProfileBinding> bindings = ProfileControls();
  // The Preferences are read from the wheel base when they are first shown; until then they hold
  // the form's defaults, which are nobody's settings.
  if (!FFormSettings->HoldsConfig()) {
    std::erase_if(bindings, [](const TProfileBinding& b) { return b.section == ProfileSection::General; });
    leftOut = QStringLiteral("the Preferences, not read from the wheel base yet: open them once to include them");
  }
  const TProfileValues values = Values(bindings, unreadable);
  TProfileHeader header;
  header.programVersion = GetFileVersion();
  header.firmwareVersion = FWheelBaseLink->FirmwareVersion();
  header.date = QDateTime::currentDateTimeUtc();
  return ProfileJson(header, Layout(bindings), values);
}

void TMainForm::RunFileWork(std::function<std::function<void()>()> work) {
  FFileWork->Add([this, work = std::move(work)] {
    std::function<void()> done = work();
    QMetaObject::invokeMethod(
        this, [done = std::move(done)] { RunGuarded(done); }, Qt::QueuedConnection);
  });
}

void TMainForm::ExportProfile1Click() {
  TRecentFolders folders(*FMarlConfig);
  const QString fileName = AskFileName(this, TFileDialogKind::Save, folders, TFileKind::Profile,
                                       QStringLiteral("Export profile"),
                                       QStringLiteral("profile-%1.json").arg(uiBase->cProfiles->currentIndex() + 1),
                                       ProfileFilter);
  if (fileName.isEmpty()) return;
  // As with Apply, a control holding no number stops the export with nothing written.
  QStringList unreadable;
  QString leftOut;
  const QByteArray json = CurrentProfile(unreadable, leftOut);
  if (!unreadable.isEmpty()) {
    ShowMessage(this, TMessageKind::Error, windowTitle(),
                QStringLiteral("The profile was not exported.\n\n") + unreadable.join(QLatin1Char('\n')));
    return;
  }
  RunFileWork([this, fileName, json, leftOut]() -> std::function<void()> {
    const QString error = SaveFileAtomically(fileName, json);
    return [this, fileName, error, leftOut] {
      if (!error.isEmpty())
        ShowMessage(this, TMessageKind::Error, windowTitle(), QStringLiteral("The profile was not exported. ") + error);
      else if (leftOut.isEmpty())
        SetAppStatus(QStringLiteral("Profile exported to ") + fileName);
      else
        SetAppStatus(QStringLiteral("Profile exported to %1, without %2").arg(fileName, leftOut));
    };
  });
}

void TMainForm::ImportProfile1Click() {
  TRecentFolders folders(*FMarlConfig);
  const QString fileName = AskFileName(this, TFileDialogKind::Open, folders, TFileKind::Profile,
                                       QStringLiteral("Import profile"), QString(), ProfileFilter);
  if (!fileName.isEmpty()) OpenProfileFile(fileName);
}

void TMainForm::OpenProfileFile(const QString& fileName) {
  RunFileWork([this, fileName]() -> std::function<void()> {
    const TFileContent content = ReadWholeFile(fileName, MaxProfileFileBytes);
    return [this, fileName, content] { ImportProfile(fileName, content, std::nullopt); };
  });
}

void TMainForm::ImportProfile(const QString& fileName, const TFileContent& content, std::optional<int> sendTo,
                              bool generalAsked) {
  const QString refused =
      sendTo ? QStringLiteral("The library entry \"%1\" was not sent to the wheel base; nothing was changed.\n\n")
                   .arg(fileName)
             : QStringLiteral("The profile in \"%1\" was not imported; nothing was changed.\n\n").arg(fileName);
  if (!content.error.isEmpty()) {
    ShowMessage(this, TMessageKind::Error, windowTitle(), refused + content.error);
    return;
  }
  // The controls are read when the file is there, so the table compares with what they hold now.
  const std::vector<TProfileBinding> bindings = ProfileControls();
  TProfileLayout layout = Layout(bindings);
  // The Preferences a file sets are compared with the wheel base's, and those it leaves out are the
  // wheel base's too, never the form's defaults: they are read first when they never were. The
  // import goes on with the reply, or without it once a profile load would have given up.
  if (!generalAsked && FWheelBaseLink->Command() && !FWheelBaseLink->Knows(ObjectType::GeneralConfig) &&
      SetsPreferences(content.bytes, layout)) {
    auto* wait = new QObject(this);
    const auto resume = [this, wait, fileName, content, sendTo] {
      if (wait->property("done").toBool()) return;
      wait->setProperty("done", true);
      wait->deleteLater();
      ImportProfile(fileName, content, sendTo, true);
    };
    // Queued: the reply is shown in the Preferences and acknowledged before the import goes on.
    connect(
        FWheelBaseLink.get(), &TWheelBaseLink::configurationArrived, wait,
        [resume](uint8_t type) {
          if (type == ObjectType::GeneralConfig) RunGuarded(resume);
        },
        Qt::QueuedConnection);
    QTimer::singleShot(TWheelBaseLink::ProfileLoadTimeLimit, wait, [resume] { RunGuarded(resume); });
    Recv(FWheelBaseLink->Command(), WheelBaseObject(ObjectType::GeneralConfig));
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
  if (!reading.Accepted()) {
    ShowMessage(this, TMessageKind::Error, windowTitle(), refused + reading.errors.join(QLatin1Char('\n')));
    return;
  }
  QStringList notes;
  for (const QString& note : {ListNote(QStringLiteral("Not known to this program, ignored: "), reading.unknownFields),
                              ListNote(QStringLiteral("Not in the file, kept as they are: "), reading.missingFields)})
    if (!note.isEmpty()) notes << note;
  for (const QString& note : notes) SetSysLog(QStringLiteral("Profile import: ") + note);

  if (!sendTo) {
    TFormProfileImport dialog(this, fileName, ProfileDifferences(layout, current, reading.values), notes,
                              FieldCaptions());
    if (dialog.exec() != QDialog::Accepted) {
      SetAppStatus(QStringLiteral("Profile import canceled"));
      return;
    }
  }
  // A profile load ends by writing the Base tab to the wheel base: imported values would be read
  // over, or sent without an Apply.
  if (FWheelBaseLink->ProfileLoading()) {
    ShowMessage(this, TMessageKind::Error, windowTitle(),
                refused + QStringLiteral("A profile is being loaded from the wheel base; import the file when it "
                                         "has finished."));
    return;
  }
  if (ffbFreq) LimitFilterCutOffs(*ffbFreq);  // before the filters are shown, which their track bars would cap
  bool preferences = false;
  for (const TProfileBinding& b : bindings) {
    const auto value = reading.values.find(Key(b));
    if (value == reading.values.end()) continue;
    b.binding.show(value->second * b.binding.wirePerShown);
    preferences = preferences || b.section == ProfileSection::General;
    if (const TObjectRow* object = FindProfileSection(b.section.toStdString()))
      FWheelBaseLink->MarkPending(object->type, b.field.toStdString());
  }
  if (sendTo) {
    SendFilledProfile(*sendTo, preferences);
    FActiveEntry = fileName;
    SetAppStatus(*sendTo == 0 ? QStringLiteral("Library entry \"%1\" applied to the wheel base").arg(fileName)
                              : QStringLiteral("Library entry \"%1\" stored in profile %2").arg(fileName).arg(*sendTo));
    return;
  }
  SetAppStatus(
      QStringLiteral("Profile imported from %1: press Apply or Save to send it to the wheel base").arg(fileName));
}

void TMainForm::SendFilledProfile(int slot, bool preferences) {
  const TCompoundAction action(*this);
  if (slot > 0) uiBase->cProfiles->setCurrentIndex(slot - 1);
  FHardwareView->btnHardwareApplyClick();
  if (preferences) FFormSettings->SendGeneralConfig();
  if (slot > 0)
    FBaseView->btnSaveProfileClick();
  else
    FBaseView->btnApplyClick();
}

void TMainForm::ProfileLibrary1Click() {
  if (!FLibraryWindow) {
    FLibraryWindow = new TFormProfileLibrary(this, *this, TProfileLibrary(FProfileLibraryFolder, FTrashFolder));
    FLibraryWindow->setObjectName(QStringLiteral("FormProfileLibrary"));
  }
  FLibraryWindow->Refresh();
  FLibraryWindow->show();
  FLibraryWindow->raise();
  FLibraryWindow->activateWindow();
}

QByteArray TMainForm::CurrentProfileText(QString& problem) {
  QStringList unreadable;
  QString leftOut;
  const QByteArray profile = CurrentProfile(unreadable, leftOut);
  if (!unreadable.isEmpty()) {
    problem = unreadable.join(QLatin1Char('\n'));
    return {};
  }
  return profile;
}

void TMainForm::UseProfile(const QString& name, const TFileContent& content, int slot) {
  // Checked before anything is filled: nothing may wait in the controls for a wheel base that isn't there.
  if (!FWheelBaseLink->Command()) {
    ShowMessage(this, TMessageKind::Error, windowTitle(),
                QStringLiteral("The library entry \"%1\" was not sent: the wheel base is not connected.").arg(name));
    return;
  }
  ImportProfile(name, content, slot);
}

std::vector<TProfileDifference> TMainForm::Differences(const QByteArray* first, const QByteArray& second,
                                                       QString& error) {
  const std::vector<TProfileBinding> bindings = ProfileControls();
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

}  // namespace brevak
