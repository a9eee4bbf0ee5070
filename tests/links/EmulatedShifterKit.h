#pragma once
// An emulated shifter behind a HID controller, taken into use by a shifter link that gets every
// report it sends: what the link tests talk to in place of the hardware, with no window.

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include <QStringList>
#include <QTest>

#include "device/uHidController.h"
#include "emulator/Emulator.h"
#include "links/TShifterLink.h"
#include "links/uCommandChannel.h"

namespace brevak::testkit {

struct TEmulatedShifterKit {
  static constexpr uint8_t Slot = 6;  // the selected wheel-base profile's, as writes carry it

  std::shared_ptr<EmulatedShifter> shifter = std::make_shared<EmulatedShifter>();
  std::unique_ptr<THidController> controller;
  QStringList statuses;
  TCommandChannel channel{[this](const QString& status) { statuses << status; }, [](const QString&) {}};
  TShifterLink link{channel, [] { return Slot; }};

  // Whether the shifter showed up and the link took it into use. The link takes every report of
  // the shifter, and gives the shifter back when it goes.
  bool Open() {
    auto backend = std::make_unique<EmulatedHidBackend>();
    backend->Attach(shifter);
    controller = std::make_unique<THidController>(std::move(backend));
    if (!QTest::qWaitFor([this] { return controller->Count() == 1; })) return false;
    controller->OnEnumerate = [this](THidDevice* hidDev, int idx) {
      link.TakeUp(*controller, hidDev, idx);
      return true;
    };
    QObject::connect(controller.get(), &THidController::OnDeviceData, &link,
                     [this](THidDevice*, quint8 reportId, const QByteArray& data) {
                       link.TakeReport(reportId, std::span(reinterpret_cast<const uint8_t*>(data.constData()),
                                                           size_t(data.size())));
                     });
    QObject::connect(controller.get(), &THidController::OnDeviceUnplug, &link,
                     [this](THidDevice*) { link.Gone(*controller); });
    QObject::connect(controller.get(), &THidController::OnArrival, &link, [this] { controller->Enumerate(); });
    controller->Enumerate();
    return link.Device() != nullptr;
  }
  // Whether the first read was answered and the shifter's mode is known: the first gear report
  // tells of a mode, which has the shifter reloaded and read again.
  bool Settle() {
    if (!QTest::qWaitFor([this] { return LoadMark() == QLatin1String("0"); })) return false;
    shifter->SendGearReport();
    return QTest::qWaitFor([this] { return link.Gears() == shifter->GearWord(); }) &&
           QTest::qWaitFor([this] { return LoadMark() == QLatin1String("0"); });
  }
  ~TEmulatedShifterKit() {
    if (controller) link.LetGo(*controller);
  }

  // The packets the shifter received since its last clear: each report cut to its length byte.
  std::vector<std::vector<uint8_t>> Packets() const {
    std::vector<std::vector<uint8_t>> packets;
    for (const TReceivedReport& report : shifter->Received())
      packets.emplace_back(report.bytes.begin(),
                           report.bytes.begin() + std::min<size_t>(report.bytes[1], report.bytes.size()));
    return packets;
  }
  QString LoadMark() const { return link.Marks().Value(ShifterLoadingKey); }
};

}  // namespace brevak::testkit
