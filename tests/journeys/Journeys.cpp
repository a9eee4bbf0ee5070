// Randomized journeys: from a seed, a sequence of what users and machines do to the program — edit
// a control by key or mouse, Apply, Save, Load a slot, show a tab, the Preferences with OK or
// Cancel, import a file, apply or store a library entry, pick from the tray, a game starting and
// ending, each device unplugged and plugged in again, sleep and resume, a cancelled logout, a
// library entry damaged, a reply lost or late — run against the real window (offscreen) with the
// emulated devices. After every step the window and the devices are held against the reference
// model (JourneyModel.h). A failing journey is shrunk to a shortest one that still fails and
// printed with its seed and its steps, both of which replay it.
//
// The window is driven as a user drives it: controls by objectName, keys and mouse clicks, menu
// actions, the tray's menu, the emulated devices, the system-event entry and a simulated source of
// programs. Every kind of step is one row of Actions(): a feature added later joins the journeys
// with a row.
//
//   brevak-journeys [--seed S] [--journeys N] [--steps K] [--seconds T] [--shrink-seconds T]
//                   [--actions load,tab,...] [--replay "load:2,tab:1~,..."] [--verbose]
// Without --seed the journeys take the seeds 1..N (--seed random: seeds of chance); --journeys 0
// runs until --seconds; --seconds stops starting new journeys after T seconds (0: no limit);
// --actions draws the steps from those rows only. A step written "name:arg~" is followed at once
// by the next one, without waiting for the program to settle or checking it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>

#include "JourneyModel.h"
#include "DesktopFakes.h"
#include "WindowFixture.h"
#include "app/uPowerEvents.h"
#include "app/uTray.h"
#include "games/uGameSwitcher.h"
#include "games/uSimulatedProcessSource.h"
#include "views/fProfileImport.h"
#include "views/fProfileLibrary.h"

using namespace brevak;
using namespace brevak::testkit;
using namespace brevak::journeys;

namespace {

// A library entry's file as a user keeps it: only the fields it sets.
QByteArray EntryFile(const TEntry& entry) {
  QByteArray fields = "\"steeringAngle\": " + QByteArray::number(entry.steeringAngle);
  if (entry.stopForce) fields += ", \"stopForce\": " + QByteArray::number(*entry.stopForce);
  return "{\"formatVersion\": 1, \"wheelBase\": {" + fields + "}}\n";
}

// The ways a library entry's file gets damaged, by a crash, a careless hand or a newer program.
const std::array<std::pair<const char*, QByteArray>, 4> Damages = {
    std::pair{"deleted", QByteArray()},
    std::pair{"cut short", QByteArray("{\"formatVersion\": 1, \"wheelB")},
    std::pair{"out of range", QByteArray("{\"formatVersion\": 1, \"wheelBase\": {\"steeringAngle\": 1081}}\n")},
    std::pair{"of a newer format", QByteArray("{\"formatVersion\": 99, \"wheelBase\": {\"steeringAngle\": 540}}\n")}};

// Waits for `done`, running the event loop; whether it came is for the checks to find out.
template <class F>
void WaitUpTo(F done, int timeoutMs) {
  static_cast<void>(QTest::qWaitFor(done, timeoutMs));
}

const std::array<const char*, 4> Tabs = {"TabBase", "TabHardware", "TabShifter", "TabDebug"};

QString EntryName(uint32_t arg) {
  auto it = TJourneyModel::Entries().begin();
  std::advance(it, arg % TJourneyModel::Entries().size());
  return it->first;
}

// One journey's window, devices, games and tray, and the model it is held against.
class TJourney {
 public:
  TJourney() {
    TWindowFixture::TOptions options;
    options.settings = "[Tray]\r\nKeepRunning=1\r\n";
    options.beforeStart = [](const QString& settingsPath) {
      QDir folder = QFileInfo(settingsPath).dir();
      folder.mkpath(QStringLiteral("profiles"));
      folder.mkpath(QStringLiteral("imports"));
      for (const auto& [name, entry] : TJourneyModel::Entries()) {
        for (const char* sub : {"profiles", "imports"}) {
          QFile file(folder.filePath(QStringLiteral("%1/%2.json").arg(QLatin1String(sub), name)));
          if (file.open(QIODevice::WriteOnly)) file.write(EntryFile(entry));
        }
      }
      QFile rules(folder.filePath(QStringLiteral("game-rules.json")));
      if (rules.open(QIODevice::WriteOnly)) rules.write(GameRulesFile);
    };
    options.adjust = [this](TMainFormOptions& form) {
      auto s = std::make_unique<TSimulatedProcessSource>();
      auto n = std::make_unique<TRecordingNotifier>();
      source = s.get();
      notifier = n.get();
      form.processSource = std::move(s);
      form.notifier = std::move(n);
      form.makeTray = [this]() -> std::unique_ptr<ITray> {
        auto made = std::make_unique<TFakeTray>();
        tray = made.get();
        return made;
      };
    };
    f = std::make_unique<TWindowFixture>(options);
  }

  // The window shown and the wheel base's first connection over; the model starts from what the
  // wheel base then holds.
  QString Begin() {
    f->form->show();
    if (!QTest::qWaitForWindowExposed(f->form.get())) return QStringLiteral("the window did not show");
    if (!f->SettleFirstConnection(10000)) return QStringLiteral("the wheel base's first connection did not settle");
    if (auto* watch = f->Control<QTimer>("GameWatch"))
      QObject::connect(watch, &QTimer::timeout, watch, [this] { ++watchTicks; });
    if (!QTest::qWaitFor([this] { return watchTicks > 0; }, 5000)) return QStringLiteral("the games are not watched");
    std::array<TProfileBytes, TJourneyModel::Slots> working, saved;
    for (int slot = 1; slot <= TJourneyModel::Slots; ++slot) {
      working[size_t(slot - 1)] = DeviceSlot(slot, EmulatedWheelBase::TCopy::Working);
      saved[size_t(slot - 1)] = DeviceSlot(slot, EmulatedWheelBase::TCopy::Saved);
    }
    model.Start(working, saved, f->Control<QComboBox>("cProfiles")->currentIndex() + 1);
    Settle();
    return Check();
  }

  TProfileBytes DeviceSlot(int slot, EmulatedWheelBase::TCopy copy) const {
    const int deviceSlot = slot + EmulatedWheelBase::FirstProfileSlot - 1;
    return {f->wheel->Object(ObjectType::WheelBaseConfig, deviceSlot, copy),
            f->wheel->Object(ObjectType::UserEffectConfig, deviceSlot, copy)};
  }

  // --- Driving the window as a user does.
  void ShowTab(const char* name) {
    auto* pages = f->Control<QTabWidget>("PageControl");
    const int index = pages->indexOf(f->Control<QWidget>(name));
    if (index < 0 || pages->currentIndex() == index) return;
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(index).center());
  }
  void Click(const char* button) { QTest::mouseClick(f->Control<QPushButton>(button), Qt::LeftButton); }
  void PickProfile(int slot) {  // in the drop-down list, with the arrow keys
    auto* profiles = f->Control<QComboBox>("cProfiles");
    profiles->setFocus();
    while (profiles->currentIndex() < slot - 1) QTest::keyClick(profiles, Qt::Key_Down);
    while (profiles->currentIndex() > slot - 1) QTest::keyClick(profiles, Qt::Key_Up);
  }
  void Trigger(const char* action) { f->form->findChild<QAction*>(QLatin1String(action))->trigger(); }
  void LoadByHand(int slot) {
    ShowTab("TabBase");
    PickProfile(slot);
    Click("btnLoadProfile");
  }
  bool WaitForLogLine(const QString& line, int timeoutMs) {
    return QTest::qWaitFor([&] { return f->LogMessages().mid(logSeen).contains(line); }, timeoutMs);
  }
  TFormProfileLibrary* OpenLibrary() {
    Trigger("ProfileLibrary1");
    auto* library = f->Control<TFormProfileLibrary>("FormProfileLibrary");
    QSignalSpy refreshed(library, &TFormProfileLibrary::refreshed);
    return refreshed.wait(5000) ? library : nullptr;
  }
  void WriteEntry(const QString& name, const QByteArray& content) {
    const QString path = f->FilePath(QStringLiteral("profiles/%1.json").arg(name));
    if (content.isEmpty()) {
      QFile::remove(path);
      return;
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(content);
  }
  // A game runs for longer than the second between two looks at the programs: one that started
  // is seen before it ends, and one that ended before the next starts.
  // The program learns of it at its next look, which the step waits for: that is when the game
  // starts or ends as far as anyone can tell.
  void StartGame(int game) {
    SeeGames();
    pids[size_t(game)] = source->Start(Games[size_t(game)].program);
    ++gameEvents;
    SeeGames();
  }
  void EndGame(int game) {
    SeeGames();
    source->End(pids[size_t(game)]);
    ++gameEvents;
    SeeGames();
  }
  // Waits until the log tells what the model says a switch tells. A library entry is read off the
  // window's thread and only then sent, and what comes next comes after that; an on-device profile
  // is told at once, its load still under way.
  void WaitForSwitch() {
    const QStringList lines = model.Telling().lines;
    WaitUpTo([&] {
      const QStringList logged = f->LogMessages().mid(logSeen);
      return std::all_of(lines.begin(), lines.end(), [&](const QString& want) {
        return std::any_of(logged.begin(), logged.end(), [&](const QString& line) { return Matches(line, want); });
      });
    }, 3000);
  }
  // Waits until the program has looked at the programs since the last game event.
  void SeeGames() {
    if (gameEvents == 0) return;
    const int after = watchTicks;
    WaitUpTo([&] { return watchTicks > after; }, 4000);
    gameEvents = 0;
  }
  void Dispatch(uint32_t message, uintptr_t wParam) {
    TMessage m{message, wParam, 0, 0};
    f->form->SystemMessage(m);
  }

  // Waits until the program has seen every game event and sends nothing more to the wheel base.
  void Settle() {
    SeeGames();
    int stable = 0;
    size_t last = f->wheel->ReceivedCount();
    QElapsedTimer elapsed;
    elapsed.start();
    while (stable < 3 && elapsed.elapsed() < 10000) {
      QTest::qWait(30);
      if (model.Connected()) SyncWheel();
      const size_t now = f->wheel->ReceivedCount();
      stable = now == last ? stable + 1 : 0;
      last = now;
    }
  }
  // A marker report through the wheel base's command interface: what came before it is handled.
  void SyncWheel() {
    const size_t from = f->delivered.size();
    const uint8_t marker[] = {TWindowFixture::SyncReportId, 0x5A, 7, TWindowFixture::UnusedRequestId};
    if (!f->wheel->InjectInputReport(CommandInterface, marker)) return;
    WaitUpTo([&] {
      for (size_t i = from; i < f->delivered.size(); ++i)
        if (f->delivered[i].reportId == TWindowFixture::SyncReportId) return true;
      return false;
    }, 1000);
  }

  // --- The window and the devices held against the model; empty when they agree.
  QString Check() {
    QStringList problems;
    const TJourneyModel::TTold told = model.Told();
    CheckTold(told, problems);
    if (!model.Asleep()) {
      const auto light = [&](int panel, bool plugged, const char* device) {
        const QString want = plugged ? QStringLiteral("Connected") : QStringLiteral("Disconnected");
        if (!QTest::qWaitFor([&] { return f->Panel(panel) == want; }, 2500))
          problems << QStringLiteral("the %1's light says \"%2\", not \"%3\"").arg(QLatin1String(device), f->Panel(panel), want);
      };
      light(WheelBaseLight, model.WheelPlugged(), "wheel base");
      light(ShifterLight, model.ShifterPlugged(), "shifter");
    }
    for (int slot = 1; slot <= TJourneyModel::Slots; ++slot) {
      for (const auto copy : {EmulatedWheelBase::TCopy::Working, EmulatedWheelBase::TCopy::Saved}) {
        const std::optional<TProfileBytes> want =
            copy == EmulatedWheelBase::TCopy::Working ? model.Working(slot) : model.Saved(slot);
        if (!want) continue;
        const TProfileBytes held = DeviceSlot(slot, copy);
        const char* which = copy == EmulatedWheelBase::TCopy::Working ? "working" : "saved";
        if (held.wheelBase != want->wheelBase)
          problems << QStringLiteral("slot %1 (%2 copy) holds the wheel base record %3, not %4")
                          .arg(slot).arg(QLatin1String(which), Describe(held.wheelBase), Describe(want->wheelBase));
        if (held.userEffect != want->userEffect)
          problems << QStringLiteral("slot %1 (%2 copy) holds another user-effect record than it should").arg(slot).arg(QLatin1String(which));
      }
    }
    if (const std::optional<TProfileBytes> window = model.Window()) {
      const TWheelBaseConfig want = TWheelBaseConfig::Decode(window->wheelBase);
      const auto control = [&](const char* name, int value) {
        const int shown = f->Control<QSlider>(name)->value();
        if (shown != value) problems << QStringLiteral("%1 shows %2, not %3").arg(QLatin1String(name)).arg(shown).arg(value);
      };
      control("sMaxAngle", want.steeringAngle);
      control("sStopForce", want.stopForce);
    }
    if (const std::optional<TChoice> active = model.Active()) {
      const QString want = QStringLiteral("Brevak Configuration: ") + active->Text();
      if (!QTest::qWaitFor([&] { return tray->toolTip == want; }, 1000))
        problems << QStringLiteral("the tray names \"%1\" as active, not %2").arg(tray->toolTip, active->Text());
    }
    return problems.join(QStringLiteral("; "));
  }

  static QString Describe(const TBytes& wheelBase) {
    const TWheelBaseConfig c = TWheelBaseConfig::Decode(wheelBase);
    return QStringLiteral("(%1°, stop force %2)").arg(c.steeringAngle).arg(c.stopForce);
  }
  static bool Matches(const QString& text, const QString& want) {
    return want.endsWith(QLatin1Char('*')) ? text.startsWith(want.chopped(1)) : text == want;
  }

  // What the user was told since the last check is what happened, and nothing else.
  void CheckTold(const TJourneyModel::TTold& told, QStringList& problems) {
    WaitUpTo([&] { return notifier->shown.size() - notificationsSeen >= told.notifications.size(); }, 1500);
    const QStringList shown = notifier->shown.mid(notificationsSeen);
    notificationsSeen = notifier->shown.size();
    bool same = shown.size() == told.notifications.size();
    for (qsizetype i = 0; same && i < shown.size(); ++i) same = Matches(shown[i], told.notifications[i]);
    if (!same)
      problems << QStringLiteral("the notifications were [%1], not [%2]")
                      .arg(shown.join(QStringLiteral(" | ")), told.notifications.join(QStringLiteral(" | ")));

    const QStringList lines = f->LogMessages().mid(logSeen);
    for (const QString& want : told.lines)
      if (std::none_of(lines.begin(), lines.end(), [&](const QString& line) { return Matches(line, want); }))
        problems << QStringLiteral("the log lacks \"%1\"").arg(want);
    for (const QString& line : lines) {
      const bool aboutASwitch = line.contains(QStringLiteral("Switched to ")) || line.contains(QStringLiteral(" was not applied")) ||
                                line.contains(QStringLiteral(" was not restored")) ||
                                line.contains(QStringLiteral("is applied when it connects")) ||
                                line.startsWith(QStringLiteral("Library entry "));
      // A damaged entry's refusal may be told in words of the program's own.
      const bool refusal = told.errorAllowed && line.contains(QStringLiteral(" not "));
      if (aboutASwitch && !refusal &&
          std::none_of(told.lines.begin(), told.lines.end(), [&](const QString& want) { return Matches(line, want); }))
        problems << QStringLiteral("the log says \"%1\", which didn't happen").arg(line);
    }
    logSeen = f->LogMessages().size();

    QStringList boxes;
    for (size_t i = messagesSeen; i < f->messages.size(); ++i) boxes << f->messages[i].text.left(200);
    messagesSeen = f->messages.size();
    if (!boxes.isEmpty() && !told.errorAllowed)
      problems << QStringLiteral("a message box said \"%1\"").arg(boxes.join(QStringLiteral("\" and \"")));
  }

  std::unique_ptr<TWindowFixture> f;
  TJourneyModel model;
  TSimulatedProcessSource* source = nullptr;
  TRecordingNotifier* notifier = nullptr;
  TFakeTray* tray = nullptr;
  std::array<qint64, Games.size()> pids{};
  int watchTicks = 0;
  int gameEvents = 0;  // games started or ended since the program last looked
  qsizetype notificationsSeen = 0, logSeen = 0;
  size_t messagesSeen = 0;
};

// --- The actions and events: one row each. `allowed` reads the model only, so a journey's steps
// follow from its seed alone; `run` drives the window, tells the model, and says what it did.
// `hurries`: the rows that may follow this one at once, before the program has settled (the
// overlaps a user or a machine makes happen); empty: none.
struct TActionRow {
  const char* name;
  int weight;
  std::function<bool(const TJourneyModel&)> allowed;
  std::function<QString(TJourney&, uint32_t arg)> run;
  QStringList hurries = {};
};

bool Awake(const TJourneyModel& m) { return !m.Asleep(); }
bool Connected(const TJourneyModel& m) { return m.Connected(); }

// A profile load whose reply is lost (`late`: held back, and sent once the load has given up).
QString UnansweredLoad(TJourney& j, uint32_t arg, bool late) {
  const int slot = int(arg % 5) + 1;
  if (late)
    j.f->wheel->HoldNextReplies(1);
  else
    j.f->wheel->DropNextReplies(1);
  j.LoadByHand(slot);
  j.WaitForLogLine(QStringLiteral("Profile load timed out: the wheel base did not answer"), 5000);
  // Whatever reply the misbehaviour took, it ends here.
  j.f->wheel->DropNextReplies(0);
  j.f->wheel->HoldNextReplies(0);
  if (late) j.f->wheel->ReleaseHeldReplies();
  j.model.LoadUnanswered(slot);
  return QStringLiteral("Load Profile %1, its first reply %2").arg(slot).arg(late ? QStringLiteral("late") : QStringLiteral("lost"));
}

const std::vector<TActionRow>& Actions() {
  static const std::vector<TActionRow> actions = {
      {"stop-force-key", 6, Awake,
       [](TJourney& j, uint32_t arg) {
         j.ShowTab("TabBase");
         auto* slider = j.f->Control<QSlider>("sStopForce");
         slider->setFocus();
         const bool up = arg % 2 == 0;
         QTest::keyClick(slider, up ? Qt::Key_PageUp : Qt::Key_PageDown);
         j.model.EditWheelBase(&TWheelBaseConfig::stopForce, uint16_t(slider->value()));
         return QStringLiteral("Stop Force by key %1 (now %2)").arg(up ? "PageUp" : "PageDown").arg(slider->value());
       }},
      {"angle-mouse", 4, Awake,
       [](TJourney& j, uint32_t arg) {
         j.ShowTab("TabBase");
         const bool up = arg % 2 == 0;
         j.Click(up ? "btnIncWheel" : "btnDecWheel");
         const int angle = j.f->Control<QSlider>("sMaxAngle")->value();
         j.model.EditWheelBase(&TWheelBaseConfig::steeringAngle, uint16_t(angle));
         return QStringLiteral("Steering angle %1 by mouse (now %2)").arg(up ? "+" : "-").arg(angle);
       }},
      {"apply", 4, Connected,
       [](TJourney& j, uint32_t) {
         j.ShowTab("TabBase");
         j.Click("btnApply");
         j.model.Apply();
         return QStringLiteral("Apply");
       }},
      {"save", 2, Connected,
       [](TJourney& j, uint32_t) {
         j.ShowTab("TabBase");
         j.Click("btnSaveProfile");
         j.model.Save();
         return QStringLiteral("Save");
       }},
      {"load", 5, Connected,
       [](TJourney& j, uint32_t arg) {
         const int slot = int(arg % 5) + 1;
         j.LoadByHand(slot);
         j.model.Load(slot);
         return QStringLiteral("Load Profile %1").arg(slot);
       },
       {"load", "tray", "game-start", "game-end", "tab"}},
      {"tab", 5, Awake,
       [](TJourney& j, uint32_t arg) {
         const char* tab = Tabs[arg % Tabs.size()];
         j.ShowTab(tab);
         return QStringLiteral("Show %1").arg(QLatin1String(tab));
       },
       {"load", "stop-force-key", "angle-mouse", "tray", "game-start", "game-end"}},
      {"preferences", 3, Connected,
       [](TJourney& j, uint32_t arg) {
         const bool ok = arg % 2 == 0;
         const auto generalReads = [&j] {  // the general configuration's reads answered so far
           const std::vector<uint8_t> acks = j.f->wheel->AcknowledgedIds();
           return std::count(acks.begin(), acks.end(), uint8_t(230));
         };
         const auto before = generalReads();
         QTimer::singleShot(0, j.f->form.get(), [&j, ok, generalReads, before] {
           QWidget* dialog = nullptr;
           WaitUpTo([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }, 3000);
           if (!dialog) return;
           const auto closeAnyway = qScopeGuard([&] {
             if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
           });
           // The key goes to what the wheel base answered, not to what the dialog showed before.
           WaitUpTo([&] { return generalReads() > before; }, 3000);
           auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("chkEnableDebug"));
           box->setFocus();
           QTest::keyClick(box, Qt::Key_Space);
           QTest::mouseClick(dialog->findChild<QPushButton*>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel")),
                             Qt::LeftButton);
         });
         j.Trigger("P1");  // returns when the dialog closes
         return QStringLiteral("Preferences: a check box by key, then %1").arg(ok ? "OK" : "Cancel");
       }},
      {"import", 3, Awake,
       [](TJourney& j, uint32_t arg) {
         const QString entry = EntryName(arg);
         const QString path = j.f->FilePath(QStringLiteral("imports/%1.json").arg(entry));
         SetFileNameHandler([path](QWidget*, TFileDialogKind, const QString&, const QString&, const QString&) { return path; });
         bool answered = false;
         QTimer poll;
         QObject::connect(&poll, &QTimer::timeout, [&] {
           auto* dialog = qobject_cast<TFormProfileImport*>(QApplication::activeModalWidget());
           if (!dialog) return;
           poll.stop();
           answered = true;
           dialog->findChild<QPushButton*>(QStringLiteral("btnFillControls"))->click();
         });
         poll.start(10);
         j.Trigger("ImportProfile1");
         WaitUpTo([&] { return answered; }, 5000);
         SetFileNameHandler({});
         if (answered) j.model.Import(entry);
         return QStringLiteral("Import %1.json, Fill the controls%2").arg(entry, answered ? "" : " (no table showed)");
       }},
      {"library", 4, Connected,
       [](TJourney& j, uint32_t arg) {
         const QString entry = EntryName(arg);
         const int storeIn = int((arg / 2) % 6);  // 0: apply
         TFormProfileLibrary* library = j.OpenLibrary();
         if (!library) return QStringLiteral("Profile library (did not open)");
         const auto closeIt = qScopeGuard([library] { library->close(); });
         auto* grid = library->findChild<QTableWidget*>(QStringLiteral("gridEntries"));
         const QList<QTableWidgetItem*> found = grid->findItems(entry, Qt::MatchExactly);
         if (found.isEmpty()) return QStringLiteral("Profile library: no entry %1 to pick").arg(entry);
         QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(found[0]).center());
         if (storeIn > 0) {
           auto* slot = library->findChild<QComboBox*>(QStringLiteral("cSlot"));
           slot->setFocus();
           while (slot->currentIndex() < storeIn - 1) QTest::keyClick(slot, Qt::Key_Down);
           while (slot->currentIndex() > storeIn - 1) QTest::keyClick(slot, Qt::Key_Up);
         }
         const qsizetype before = j.f->LogMessages().size();
         const size_t boxes = j.f->messages.size();
         QTest::mouseClick(library->findChild<QPushButton*>(storeIn > 0 ? QStringLiteral("btnStoreEntry")
                                                                        : QStringLiteral("btnApplyEntry")),
                           Qt::LeftButton);
         WaitUpTo([&] {
           return j.f->messages.size() > boxes ||
                  !j.f->LogMessages().mid(before).filter(QStringLiteral("Library entry \"")).isEmpty();
         }, 5000);
         j.model.UseEntry(entry, storeIn);
         return storeIn > 0 ? QStringLiteral("Profile library: store %1 in slot %2").arg(entry).arg(storeIn)
                            : QStringLiteral("Profile library: apply %1").arg(entry);
       }},
      {"tray", 4, Awake,
       [](TJourney& j, uint32_t arg) {
         const uint32_t pick = arg % 7;
         const TChoice choice = pick < 2 ? TChoice{EntryName(pick), 0} : TChoice{QString(), int(pick) - 1};
         const QString text = choice.entry.isEmpty() ? choice.Text() : choice.entry;
         j.tray->opening();
         if (!QTest::qWaitFor([&] { return j.tray->Find(text) != nullptr; }, 2000))
           return QStringLiteral("Tray menu: no line %1 to pick").arg(text);
         j.tray->Find(text)->picked();
         j.model.TrayPick(choice);
         j.WaitForSwitch();
         return QStringLiteral("Tray menu: pick %1").arg(text);
       },
       {"load", "tray", "game-start", "game-end"}},
      {"game-start", 4, [](const TJourneyModel& m) { return Awake(m) && !m.RunningGame() && m.Active(); },
       [](TJourney& j, uint32_t arg) {
         const int game = int(arg % Games.size());
         j.StartGame(game);
         j.model.GameStarts(game);
         j.WaitForSwitch();
         return QStringLiteral("%1 starts").arg(Games[size_t(game)].program);
       },
       {"load", "tray", "game-end", "plug-wheel"}},
      {"game-end", 4, [](const TJourneyModel& m) { return Awake(m) && m.RunningGame(); },
       [](TJourney& j, uint32_t) {
         const int game = *j.model.RunningGame();
         j.EndGame(game);
         j.model.GameEnds(game);
         j.WaitForSwitch();
         return QStringLiteral("%1 ends").arg(Games[size_t(game)].program);
       },
       {"load", "tray", "game-start", "plug-wheel"}},
      {"unplug-wheel", 3, [](const TJourneyModel& m) { return m.WheelPlugged(); },
       [](TJourney& j, uint32_t) {
         j.f->wheel->Unplug();
         j.model.WheelBasePlugged(false);
         return QStringLiteral("Wheel base unplugged");
       },
       {"plug-wheel", "game-start", "game-end"}},
      {"plug-wheel", 6, [](const TJourneyModel& m) { return !m.WheelPlugged(); },
       [](TJourney& j, uint32_t) {
         j.f->wheel->Plug();
         j.model.WheelBasePlugged(true);
         j.WaitForSwitch();  // one that waited for the wheel base
         return QStringLiteral("Wheel base plugged in");
       },
       {"load", "tray", "game-start", "game-end", "tab", "stop-force-key"}},
      {"unplug-shifter", 2, [](const TJourneyModel& m) { return m.ShifterPlugged(); },
       [](TJourney& j, uint32_t) {
         j.f->shifter->Unplug();
         j.model.ShifterPlugged(false);
         return QStringLiteral("Shifter unplugged");
       }},
      {"plug-shifter", 4, [](const TJourneyModel& m) { return !m.ShifterPlugged(); },
       [](TJourney& j, uint32_t) {
         j.f->shifter->Plug();
         j.model.ShifterPlugged(true);
         return QStringLiteral("Shifter plugged in");
       }},
      {"sleep", 2, Awake,
       [](TJourney& j, uint32_t) {
         j.Dispatch(PowerBroadcastMessage, PowerSuspendCode);
         j.model.Sleep();
         return QStringLiteral("The computer sleeps");
       }},
      {"resume", 8, [](const TJourneyModel& m) { return m.Asleep(); },
       [](TJourney& j, uint32_t) {
         j.Dispatch(PowerBroadcastMessage, PowerResumeSuspendCode);
         j.model.Resume();
         j.WaitForSwitch();  // one that waited for the wheel base
         return QStringLiteral("The computer wakes up");
       },
       {"load", "tray", "game-start", "game-end", "stop-force-key"}},
      {"cancelled-logout", 2, Awake,
       [](TJourney& j, uint32_t) {
         j.Dispatch(QueryEndSessionMessage, 0);
         j.Dispatch(EndSessionMessage, 0);  // the user cancelled the logout
         return QStringLiteral("A logout, cancelled");
       }},
      {"damage-entry", 2, Awake,
       [](TJourney& j, uint32_t arg) {
         const QString entry = EntryName(arg);
         const auto& [how, content] = Damages[(arg / 2) % Damages.size()];
         j.WriteEntry(entry, content);
         j.model.SetEntryDamaged(entry, true);
         return QStringLiteral("Library entry %1's file %2").arg(entry, QLatin1String(how));
       }},
      {"repair-entry", 2, [](const TJourneyModel& m) { return std::any_of(TJourneyModel::Entries().begin(), TJourneyModel::Entries().end(), [&](const auto& e) { return m.EntryDamaged(e.first); }); },
       [](TJourney& j, uint32_t arg) {
         const QString entry = EntryName(arg);
         j.WriteEntry(entry, EntryFile(TJourneyModel::Entries().at(entry)));
         j.model.SetEntryDamaged(entry, false);
         return QStringLiteral("Library entry %1's file written anew").arg(entry);
       }},
      {"reply-lost", 1, [](const TJourneyModel& m) { return m.Connected() && !m.UnsentChanges(); },
       [](TJourney& j, uint32_t arg) { return UnansweredLoad(j, arg, false); },
       {"load", "tab"}},
      {"reply-late", 1, [](const TJourneyModel& m) { return m.Connected() && !m.UnsentChanges(); },
       [](TJourney& j, uint32_t arg) { return UnansweredLoad(j, arg, true); },
       {"load", "tab"}},
  };
  return actions;
}

// --- Journeys: steps, runs, shrinking.
struct TStep {
  size_t action = 0;
  uint32_t arg = 0;
  bool quick = false;  // the next step follows at once
};

QString StepText(const TStep& step) {
  return QStringLiteral("%1:%2%3").arg(QLatin1String(Actions()[step.action].name)).arg(step.arg).arg(step.quick ? "~" : "");
}

std::optional<std::vector<TStep>> ParseSteps(const QString& text) {
  std::vector<TStep> steps;
  for (QString token : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    token = token.trimmed();
    TStep step;
    step.quick = token.endsWith(QLatin1Char('~'));
    if (step.quick) token.chop(1);
    const QStringList parts = token.split(QLatin1Char(':'));
    const auto row = std::find_if(Actions().begin(), Actions().end(), [&](const TActionRow& r) { return parts[0] == QLatin1String(r.name); });
    bool ok = parts.size() == 2;
    if (ok) step.arg = parts[1].toUInt(&ok);
    if (!ok || row == Actions().end()) return std::nullopt;
    step.action = size_t(row - Actions().begin());
    steps.push_back(step);
  }
  return steps;
}

struct TOutcome {
  bool failed = false;
  QString error;
  std::vector<TStep> ran;  // the steps that ran, up to the failing one
  QStringList told;        // what each step did
};

// The rows a journey draws its steps from; all of them unless --actions names some.
std::vector<bool> Drawn;

// Runs `steps`, or `length` steps drawn from `seed` when `steps` is empty. A step the model
// doesn't allow at its turn is passed over.
TOutcome RunJourney(const std::vector<TStep>& steps, uint64_t seed, int length, bool verbose) {
  TOutcome outcome;
  TJourney journey;
  const auto fail = [&](const QString& error) {
    outcome.failed = true;
    outcome.error = error;
    return outcome;
  };
  if (const QString error = journey.Begin(); !error.isEmpty()) return fail(QStringLiteral("at the start: ") + error);
  std::mt19937_64 random(seed);
  const QStringList* hurried = nullptr;
  const size_t count = steps.empty() ? size_t(length) : steps.size();
  for (size_t i = 0; i < count; ++i) {
    TStep step;
    if (steps.empty()) {
      // After a step that the next follows at once, only the rows it may hurry.
      const auto drawable = [&](size_t a) {
        return Drawn[a] && Actions()[a].allowed(journey.model) &&
               (!hurried || hurried->contains(QLatin1String(Actions()[a].name)));
      };
      const auto weights = [&] {
        int sum = 0;
        for (size_t a = 0; a < Actions().size(); ++a)
          if (drawable(a)) sum += Actions()[a].weight;
        return sum;
      };
      int total = weights();
      if (total == 0 && hurried) {  // nothing it may hurry is possible now: any step then
        hurried = nullptr;
        total = weights();
      }
      if (total == 0) break;
      int pick = int(random() % uint64_t(total));
      for (size_t a = 0; a < Actions().size(); ++a) {
        if (!drawable(a)) continue;
        if (pick < Actions()[a].weight) {
          step.action = a;
          break;
        }
        pick -= Actions()[a].weight;
      }
      step.arg = uint32_t(random() % 1000);
      const QStringList& hurries = Actions()[step.action].hurries;
      step.quick = random() % 4 == 0 && i + 1 < count && !hurries.isEmpty();
      hurried = step.quick ? &hurries : nullptr;
    } else {
      step = steps[i];
      if (!Actions()[step.action].allowed(journey.model)) continue;
    }
    const QString did = Actions()[step.action].run(journey, step.arg);
    outcome.ran.push_back(step);
    outcome.told << did + (step.quick ? QStringLiteral(" (at once the next)") : QString());
    if (verbose) std::printf("  %zu. %s\n", outcome.ran.size(), qPrintable(outcome.told.last()));
    if (step.quick && i + 1 < count) continue;
    journey.Settle();
    if (const QString error = journey.Check(); !error.isEmpty()) return fail(error);
  }
  // A journey that ends on a step the next would have followed at once is checked all the same.
  if (!outcome.ran.empty() && outcome.ran.back().quick) {
    journey.Settle();
    if (const QString error = journey.Check(); !error.isEmpty()) return fail(error);
  }
  return outcome;
}

// A shortest journey that still fails: drops chunks of steps, then single steps, for as long as
// the time allows.
std::vector<TStep> Shrink(std::vector<TStep> steps, QString& error, double seconds) {
  QElapsedTimer elapsed;
  elapsed.start();
  const auto stillFails = [&](const std::vector<TStep>& candidate) {
    const TOutcome outcome = RunJourney(candidate, 0, 0, false);
    if (outcome.failed) error = outcome.error;
    return outcome.failed ? std::optional(outcome.ran) : std::nullopt;
  };
  for (size_t chunk = std::max<size_t>(steps.size() / 2, 1); chunk >= 1; chunk /= 2) {
    bool removed = true;
    while (removed) {
      removed = false;
      for (size_t from = 0; from < steps.size() && elapsed.elapsed() < seconds * 1000; from += chunk) {
        std::vector<TStep> candidate = steps;
        candidate.erase(candidate.begin() + std::ptrdiff_t(from),
                        candidate.begin() + std::ptrdiff_t(std::min(from + chunk, candidate.size())));
        if (candidate.empty()) continue;
        if (const auto ran = stillFails(candidate)) {
          steps = *ran;
          removed = true;
          break;
        }
      }
    }
    if (chunk == 1) break;
  }
  // A quick step may fail only when it is followed at once, and a settled one only when it is not.
  for (size_t i = 0; i < steps.size() && elapsed.elapsed() < seconds * 1000; ++i) {
    std::vector<TStep> candidate = steps;
    candidate[i].quick = !candidate[i].quick;
    if (candidate[i].quick) continue;
    if (const auto ran = stillFails(candidate)) steps = *ran;
  }
  return steps;
}

QString StepsText(const std::vector<TStep>& steps) {
  QStringList texts;
  for (const TStep& step : steps) texts << StepText(step);
  return texts.join(QLatin1Char(','));
}

void Report(const QString& what, const std::vector<TStep>& steps, const QString& error) {
  // The steps' own descriptions, from a run of them.
  const TOutcome described = RunJourney(steps, 0, 0, false);
  std::printf("%s\n", qPrintable(what));
  for (qsizetype i = 0; i < described.told.size(); ++i) std::printf("  %lld. %s\n", static_cast<long long>(i + 1), qPrintable(described.told[i]));
  std::printf("  then: %s\n", qPrintable(described.failed ? described.error : QStringLiteral("(this run passed) ") + error));
  std::printf("  replay: brevak-journeys --replay \"%s\"\n", qPrintable(StepsText(steps)));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const auto option = [&](const char* name, const QString& fallback) {
    const qsizetype at = args.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
  };
  const bool verbose = args.contains(QStringLiteral("--verbose"));
  const int journeys = option("--journeys", QStringLiteral("10")).toInt();
  const int length = option("--steps", QStringLiteral("16")).toInt();
  const double seconds = option("--seconds", QStringLiteral("0")).toDouble();
  const double shrinkSeconds = option("--shrink-seconds", QStringLiteral("600")).toDouble();
  const QString seedText = option("--seed", QString());
  const QString replay = option("--replay", QString());
  const QStringList only = option("--actions", QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (const TActionRow& row : Actions()) Drawn.push_back(only.isEmpty() || only.contains(QLatin1String(row.name)));

  if (!replay.isEmpty()) {
    const std::optional<std::vector<TStep>> steps = ParseSteps(replay);
    if (!steps) {
      std::fprintf(stderr, "brevak-journeys: steps not understood: %s\n", qPrintable(replay));
      return 2;
    }
    const TOutcome outcome = RunJourney(*steps, 0, 0, true);
    std::printf("%s\n", outcome.failed ? qPrintable(QStringLiteral("FAILED: ") + outcome.error) : "passed");
    return outcome.failed ? 1 : 0;
  }

  QElapsedTimer elapsed;
  elapsed.start();
  std::random_device entropy;
  const bool randomSeeds = seedText == QLatin1String("random");
  int ran = 0;
  for (int n = 0; n < journeys || journeys == 0; ++n) {
    if (seconds > 0 && elapsed.elapsed() > seconds * 1000) break;
    const uint64_t seed = randomSeeds ? (uint64_t(entropy()) << 32 | entropy())
                          : seedText.isEmpty() ? uint64_t(n + 1)
                                               : seedText.toULongLong() + uint64_t(n);
    if (verbose) std::printf("journey, seed %llu:\n", static_cast<unsigned long long>(seed));
    const TOutcome outcome = RunJourney({}, seed, length, verbose);
    ++ran;
    if (!outcome.failed) continue;
    std::printf("Journey with seed %llu failed after %zu steps: %s\n", static_cast<unsigned long long>(seed),
                outcome.ran.size(), qPrintable(outcome.error));
    std::printf("  replay: brevak-journeys --seed %llu --journeys 1 --steps %d%s\n", static_cast<unsigned long long>(seed),
                length, only.isEmpty() ? "" : qPrintable(QStringLiteral(" --actions ") + only.join(QLatin1Char(','))));
    QString error = outcome.error;
    const std::vector<TStep> shrunk = Shrink(outcome.ran, error, shrinkSeconds);
    Report(QStringLiteral("Shrunk to %1 steps:").arg(shrunk.size()), shrunk, error);
    return 1;
  }
  std::printf("%d journeys of up to %d steps passed in %.1f s\n", ran, length, double(elapsed.elapsed()) / 1000);
  return 0;
}
