#pragma once
// The real main window with the emulated wheel base and shifter plugged in, in a working folder of
// its own (logs, settings), with every message box answered and recorded instead of shown.

#include <memory>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/fMain.h"
#include "app/uDialogs.h"
#include "emulator/Emulator.h"

namespace brevak::testkit {

struct TShownMessage {
  TMessageKind kind;
  QString text;
};

class TWindowFixture {
 public:
  struct TOptions {
    bool wheelBase = true;
    bool shifter = true;
    QByteArray settings;  // the settings file's content before the window starts
    QString settingsName = QStringLiteral("brevak.ini");  // inside the working folder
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
    if (!options.settings.isEmpty()) {
      QFile file(SettingsPath());
      if (file.open(QIODevice::WriteOnly)) file.write(options.settings);
    }
    SetMessageBoxHandler([this](QWidget*, TMessageKind kind, const QString&, const QString& text) {
      messages.push_back({kind, text});
    });
    auto backend = std::make_unique<EmulatedHidBackend>();
    if (!options.wheelBase) wheel->Unplug();
    if (!options.shifter) shifter->Unplug();
    backend->Attach(wheel);
    backend->Attach(shifter);
    TMainFormOptions formOptions;
    formOptions.hidBackend = std::move(backend);
    formOptions.settingsPath = SettingsPath();
    form = std::make_unique<TMainForm>(std::move(formOptions));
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

  template <class T>
  T* Control(const char* name) {
    return form->findChild<T*>(QString::fromLatin1(name));
  }

  QTemporaryDir folder;
  QString settingsName;
  std::shared_ptr<EmulatedWheelBase> wheel;
  std::shared_ptr<EmulatedShifter> shifter;
  std::vector<TShownMessage> messages;
  std::unique_ptr<TMainForm> form;
};

}  // namespace brevak::testkit
