#pragma once
// The real main window with the emulated wheel base and shifter plugged in, in a working folder of
// its own (logs, settings), with every message box answered and recorded instead of shown.

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/fMain.h"
#include "profiles/uProfileService.h"
#include "views/uDialogs.h"
#include "device/uHidController.h"
#include "emulator/Emulator.h"

namespace brevak::testkit {

using TBytes = std::vector<uint8_t>;
inline constexpr int CommandInterface = EmulatedWheelBase::CommandInterface;
inline constexpr int DataInterface = EmulatedWheelBase::DataInterface;

// One command packet as a device received it: the output report cut to the packet's length byte.
using TPacketBytes = std::vector<uint8_t>;

// The command packets a device received since its last clear, in order.
inline std::vector<TPacketBytes> ReceivedPackets(const EmulatedDevice& device) {
  std::vector<TPacketBytes> packets;
  for (const TReceivedReport& report : device.Received()) {
    const size_t length = report.bytes.size() > 1 ? std::min<size_t>(report.bytes[1], report.bytes.size()) : 0;
    packets.emplace_back(report.bytes.begin(), report.bytes.begin() + std::ptrdiff_t(length));
  }
  return packets;
}

// The payload of a write packet (bytes 8 .. 7 + payload length).
inline std::vector<uint8_t> Payload(const TPacketBytes& packet) {
  if (packet.size() < 9 || size_t(packet[7]) + 9 > packet.size()) return {};
  return std::vector<uint8_t>(packet.begin() + 8, packet.begin() + 8 + packet[7]);
}

// The request a packet carries, under the name the program gives it in its status messages
// ("Firmware", "Load-7", "Wheelbase", ...); an acknowledgement reads "Ack-" + the id it answers.
inline QString RequestName(const TPacketBytes& p) {
  if (p.size() < 9 || p[0] != 20) return QStringLiteral("?");
  const QString slot = QString::number(p[2]);
  switch (p[3]) {
    case 0:
      switch (p[5]) {
        case 224: return QStringLiteral("Firmware");
        case 225: return QStringLiteral("LoadJoy");
        case 226: return QStringLiteral("LoadMotor");
        case 227: return QStringLiteral("LoadWheelBase");
        case 228: return QStringLiteral("LoadUserEffect");
        case 229: return QStringLiteral("LoadTelemetry");
        case 230: return QStringLiteral("LoadGeneralConfig");
        default: return QStringLiteral("Read-%1/%2").arg(p[5]).arg(p[4]);
      }
    case 1:
      if (p[4] == 3 && p[6] == 0) return QStringLiteral("Wheelbase");
      if (p[4] == 5 && p[6] == 3) return QStringLiteral("User effect");
      if (p[4] == 1 && p[6] == 1) return QStringLiteral("Joystick");
      if (p[4] == 2 && p[6] == 2) return QStringLiteral("Motor");
      if (p[6] == 5) return QStringLiteral("GeneralConfig");
      if (p[4] == 0 && p[6] == 6) return QStringLiteral("Shifter");
      return QStringLiteral("Write-%1/%2").arg(p[4]).arg(p[6]);
    case 2: return QStringLiteral("Load-") + slot;
    case 3: return QStringLiteral("Save-") + slot;
    case 4: return QStringLiteral("FactoryReset");
    case 5: return QStringLiteral("Centerize");
    case 6: return QStringLiteral("Calibrate");
    case 0x90: return QStringLiteral("Ack-%1").arg(p[5]);
    case 0xFF: return QStringLiteral("Restart");
    default: return QStringLiteral("Op-%1").arg(p[3]);
  }
}

struct TShownMessage {
  TMessageKind kind;
  QString text;
};

// One input report as the window's device-data handler got it (recorded right after the handler).
struct TDelivery {
  uint16_t productId = 0;
  int interfaceNumber = -1;
  uint8_t reportId = 0;
  QByteArray data;
};

class TWindowFixture {
 public:
  struct TOptions {
    bool wheelBase = true;
    bool shifter = true;
    QByteArray settings;  // the settings file's content before the window starts (its folder made)
    QString settingsName = QStringLiteral("brevak.ini");  // inside the working folder
    // Runs once the settings file is written, just before the window starts.
    std::function<void(const QString& settingsPath)> beforeStart;
    bool themePictures = true;  // the "themes" folder in the working folder, as the program finds it
    // Started as the program starts it: shown at once, the rest built after the first paint.
    bool completeAfterFirstPaint = false;
    bool buildTabsWhenShown = false;  // as the program does: each hidden tab built when it first shows
    TFreeSpace freeSpace;  // of the disk a trace or a recording goes to; empty: the real disk's
    // Changes the window's options last, just before it starts.
    std::function<void(TMainFormOptions&)> adjust;
    bool demo = false;     // started as the demo program
  };
  static TOptions Devices(bool wheelBase, bool shifter, QByteArray settings = {},
                          QString settingsName = QStringLiteral("brevak.ini")) {
    TOptions options;
    options.wheelBase = wheelBase;
    options.shifter = shifter;
    options.settings = std::move(settings);
    options.settingsName = std::move(settingsName);
    return options;
  }
  static TOptions NoDevices(QByteArray settings = {}, QString settingsName = QStringLiteral("brevak.ini")) {
    return Devices(false, false, std::move(settings), std::move(settingsName));
  }

  TWindowFixture() : TWindowFixture(TOptions{}) {}
  explicit TWindowFixture(const TOptions& options)
      : settingsName(options.settingsName),
        wheel(std::make_shared<EmulatedWheelBase>()),
        shifter(std::make_shared<EmulatedShifter>()) {
    QDir::setCurrent(folder.path());
    if (options.themePictures) {
      QDir(folder.path()).mkdir(QStringLiteral("themes"));
      for (const char* picture : {"themes/bg_dark.png", "themes/bg_light.png"})
        QFile::copy(QStringLiteral(BREVAK_FIXTURES_DIR "/../../") + QLatin1String(picture), FilePath(QLatin1String(picture)));
    }
    if (!options.settings.isEmpty()) {
      QDir().mkpath(QFileInfo(SettingsPath()).path());
      QFile file(SettingsPath());
      if (file.open(QIODevice::WriteOnly)) file.write(options.settings);
    }
    if (options.beforeStart) options.beforeStart(SettingsPath());
    SetMessageBoxHandler([this](QWidget*, TMessageKind kind, const QString&, const QString& text) {
      messages.push_back({kind, text});
    });
    auto backend = std::make_unique<EmulatedHidBackend>();
    this->backend = backend.get();
    if (!options.wheelBase) wheel->Unplug();
    if (!options.shifter) shifter->Unplug();
    backend->Attach(wheel);
    backend->Attach(shifter);
    TMainFormOptions formOptions;
    formOptions.hidBackend = std::move(backend);
    formOptions.settingsPath = SettingsPath();
    formOptions.completeAfterFirstPaint = options.completeAfterFirstPaint;
    formOptions.buildTabsWhenShown = options.buildTabsWhenShown;
    formOptions.freeSpace = options.freeSpace;
    if (options.adjust) options.adjust(formOptions);
    formOptions.demo = options.demo;
    form = std::make_unique<TMainForm>(std::move(formOptions));
    if (options.completeAfterFirstPaint) {
      debugTabBuiltBeforeShow = form->findChild<QPlainTextEdit*>(QStringLiteral("sysLog")) != nullptr;
      form->show();
      // The start is complete once its timers run.
      WaitFor([this] { return form->findChild<QTimer*>(QStringLiteral("DevMon"))->isActive(); });
    }
    // Connected after the window's own handler, so a recorded report has been handled.
    QObject::connect(&form->HIDCtl(), &THidController::OnDeviceData, form.get(),
                     [this](THidDevice* dev, quint8 reportId, const QByteArray& data) {
                       delivered.push_back({dev->Attributes().ProductID, dev->InterfaceNumber(), reportId, data});
                     });
  }

  ~TWindowFixture() {
    form.reset();
    SetMessageBoxHandler({});
    QDir::setCurrent(QDir::tempPath());
  }

  QString SettingsPath() const { return folder.filePath(settingsName); }
  QString FilePath(const QString& name) const { return folder.filePath(name); }

  QByteArray ReadFile(const QString& name) const {
    QFile file(FilePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Writes `content` to the test folder's file `name` and returns its path; empty when it can't.
  QString WriteFile(const QString& name, const QByteArray& content) const {
    QFile file(FilePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() ? file.fileName() : QString();
  }

  // Every line the memo "Log" shows, the ones still waiting for it included.
  QStringList LogLines() {
    form->FlushLogView();
    return form->findChild<QPlainTextEdit*>(QStringLiteral("sysLog"))->toPlainText().split(QLatin1Char('\n'));
  }
  // Log lines without their "[hh:nn:ss] " prefix.
  QStringList LogMessages() {
    QStringList messagesOnly;
    for (const QString& line : LogLines()) messagesOnly << line.mid(line.indexOf(QLatin1String("] ")) + 2);
    return messagesOnly;
  }
  bool Logged(const QString& message) { return LogMessages().contains(message); }

  QString Panel(int index) { return form->StatusPanels().Text(index); }
  // A status message as panel 0 shows it, without the "[hh:nn:ss] " prefix.
  QString Status() { return Panel(0).mid(Panel(0).indexOf(QLatin1String("] ")) + 2); }

  // A report of `size` bytes: `packet`, then zeros (what the window writes for a packet).
  static std::vector<uint8_t> Report(std::initializer_list<uint8_t> packet, size_t size = 64) {
    std::vector<uint8_t> report(packet);
    report.resize(std::max(size, report.size()), 0);
    return report;
  }
  // Every output report a device received since its last ClearReceived, in order.
  static std::vector<std::vector<uint8_t>> Sent(const EmulatedDevice& device) {
    std::vector<std::vector<uint8_t>> reports;
    for (const TReceivedReport& r : device.Received()) reports.push_back(r.bytes);
    return reports;
  }

  // A record as it travels: its Encode() bytes.
  template <class TRecord>
  static std::vector<uint8_t> Encoded(const TRecord& record) {
    const auto bytes = record.Encode();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }

  // Shows a tab as the user would, by its objectName ("TabHardware").
  void Show(const char* tab) {
    form->findChild<QTabWidget*>(QStringLiteral("PageControl"))->setCurrentWidget(Control<QWidget>(tab));
  }

  // Marks `id` pending in RequestQ with a read of an object the wheel base doesn't have, so that
  // it never answers: the test sends the reply itself.
  static constexpr uint8_t NoSuchObject = 0x63;
  void MarkPending(uint8_t id) {
    form->Recv(form->CurrentWheelBase(), 11, NoSuchObject, 0, id, QStringLiteral("Pending"));
  }

  // Waits, running the event loop, until `done` holds; false after `timeoutMs`.
  template <class F>
  static bool WaitFor(F done, int timeoutMs = 5000) {
    return QTest::qWaitFor(done, timeoutMs);
  }

  // Report id of the marker that Sync sends: the window ignores it on every interface and tab (on
  // the wheel base's second interface it reads as a reply to a request id nobody uses).
  static constexpr uint8_t SyncReportId = 0x7F;
  static constexpr uint8_t UnusedRequestId = 200;
  // Sends a marker report on `interfaceNumber` of `device` and waits until the window has handled
  // it: every report the device queued on that interface before has been handled too.
  bool Sync(EmulatedDevice& device, int interfaceNumber) {
    const size_t from = delivered.size();
    const uint8_t marker[] = {SyncReportId, 0x5A, 7, UnusedRequestId};
    device.InjectInputReport(interfaceNumber, marker);
    return WaitFor([&] {
      for (size_t i = from; i < delivered.size(); ++i)
        if (delivered[i].reportId == SyncReportId && delivered[i].productId == device.ProductId() &&
            delivered[i].interfaceNumber == interfaceNumber)
          return true;
      return false;
    });
  }

  // Waits until the devices plugged in have been taken into use and the wheel base's hardware
  // reads are answered, then until every reply still on its way has been handled.
  bool Settle() {
    if (wheel->IsPlugged()) {
      const auto acknowledged = [this] {
        for (const char* id : {"224", "225", "226"})
          if (form->RequestQ().Value(QString::fromLatin1(id)) != QLatin1String("0")) return false;
        return Panel(3) == QLatin1String("Connected");
      };
      if (!WaitFor(acknowledged) || !Sync(*wheel, EmulatedWheelBase::CommandInterface) ||
          !Sync(*wheel, EmulatedWheelBase::DataInterface))
        return false;
    }
    if (shifter->IsPlugged())
      return WaitFor([this] { return Panel(5) == QLatin1String("Connected"); }) && Sync(*shifter, EmulatedShifter::Interface);
    return true;
  }

  template <class T>
  T* Control(const char* name) {
    return form->findChild<T*>(QString::fromLatin1(name));
  }

  // The names of the requests the wheel base received since its last clear, in order.
  QStringList WheelRequests() const {
    QStringList names;
    for (const TPacketBytes& packet : ReceivedPackets(*wheel)) names << RequestName(packet);
    return names;
  }
  // The last packet the wheel base received under `request`; empty if none.
  TPacketBytes LastWheelPacket(const QString& request) const {
    const std::vector<TPacketBytes> packets = ReceivedPackets(*wheel);
    for (auto it = packets.rbegin(); it != packets.rend(); ++it)
      if (RequestName(*it) == request) return *it;
    return {};
  }

  // Waits until the profile load that the wheel base's first connection starts has ended with its
  // Apply, and the hardware reads that follow it are answered; false on time-out.
  bool SettleFirstConnection(int timeoutMs = 5000) {
    return QTest::qWaitFor(
               [this] { return form->ProfileLoading().Value(QStringLiteral("Loading")) == QLatin1String("0"); },
               timeoutMs) &&
           Settle();
  }

  // A reply as the wheel base sends it on its command interface: report 65, object type, request
  // id, payload, zero-filled to the input report size.
  void InjectWheelReply(uint8_t objectType, uint8_t requestId, std::span<const uint8_t> payload) {
    std::vector<uint8_t> report = {65, objectType, requestId};
    report.insert(report.end(), payload.begin(), payload.end());
    report.resize(std::max(report.size(), EmulatedInputReportSize), 0);
    wheel->InjectInputReport(EmulatedWheelBase::CommandInterface, report);
  }

  QTemporaryDir folder;
  QString settingsName;
  std::shared_ptr<EmulatedWheelBase> wheel;
  std::shared_ptr<EmulatedShifter> shifter;
  std::vector<TShownMessage> messages;
  EmulatedHidBackend* backend = nullptr;  // owned by the window's HID controller; attach more devices here
  std::vector<TDelivery> delivered;       // every input report the window handled, in order
  std::unique_ptr<TMainForm> form;
  bool debugTabBuiltBeforeShow = false;  // started as the program starts it
};

}  // namespace brevak::testkit
