// Runs inside the guest (guest.sh), as root: the emulated wheel base and shifter as USB gadgets on
// dummy_hcd (the device code of brevak-device-emulator --gadget, in this process so that the test
// sees what reached the devices), and the real main window over hidapi, hidraw and the udev
// monitor, as brevak-config builds it. Lines "MEASURE ..." give the figures.

#include <cstdio>
#include <filesystem>

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include "UserActions.h"
#include "WindowFixture.h"
#include "app/fMain.h"
#include "device/HidapiBackend.h"
#include "emulator/kernel/GadgetDevice.h"
#include "emulator/kernel/KernelBridge.h"
#include "protocol/uCatalogue.h"
#include "views/controls/TDecimalSpinEdit.h"
#include "views/fSettings.h"
#include "views/uDialogs.h"

using namespace brevak;
using namespace brevak::testkit;

namespace {

// Everything is slower under software emulation: waits for the devices get this long.
constexpr int DeviceWaitMs = 60000;

int HidrawNodes() {
  std::error_code error;
  int count = 0;
  for ([[maybe_unused]] const auto& node : std::filesystem::directory_iterator("/sys/class/hidraw", error)) ++count;
  return count;
}

QStringList Names(const std::vector<TPacketBytes>& packets, bool acks) {
  QStringList names;
  for (const TPacketBytes& p : packets)
    if (acks || RequestName(p).left(4) != QLatin1String("Ack-")) names << RequestName(p);
  return names;
}

}  // namespace

class KernelWindowTest : public QObject {
  Q_OBJECT

  std::shared_ptr<EmulatedWheelBase> wheel = std::make_shared<EmulatedWheelBase>();
  std::shared_ptr<EmulatedShifter> shifter = std::make_shared<EmulatedShifter>();
  std::unique_ptr<TKernelBridge> bridge;
  QTemporaryDir folder;
  std::unique_ptr<TMainForm> form;
  std::vector<TDelivery> delivered;
  bool recording = false;

  QString Panel(int index) { return form->StatusPanels().Text(index); }
  bool Connected() {
    for (const char* id : {"224", "225", "226"})
      if (form->RequestQ().Value(QString::fromLatin1(id)) != QLatin1String("0")) return false;
    return Panel(3) == QLatin1String("Connected") && Panel(5) == QLatin1String("Connected") &&
           form->ProfileLoading().Value(QStringLiteral("Loading")) != QLatin1String("1");
  }
  template <class T>
  T* Control(const char* name) { return form->findChild<T*>(QString::fromLatin1(name)); }
  std::vector<TPacketBytes> WheelPackets() { return ReceivedPackets(*wheel); }
  // The wheel base's packets after `count` of them have come, without acknowledgements.
  QStringList WheelRequestsOnce(qsizetype count) {
    [[maybe_unused]] const bool came = QTest::qWaitFor([&] { return Names(WheelPackets(), false).size() >= count; }, DeviceWaitMs);
    QTest::qWait(500);  // anything more that would come
    return Names(WheelPackets(), false);
  }

 private slots:
  void initTestCase() {
    if (::geteuid() != 0 || !std::filesystem::exists(GadgetRoot)) QSKIP("needs root and configfs's usb_gadget (the guest)");
    wheel->SetStatisticsInterface(EmulatedWheelBase::DataInterface);
    const std::vector<std::string> controllers = FreeDeviceControllers();
    QVERIFY2(controllers.size() >= 2, "two USB device controllers (dummy_hcd num=2)");
    size_t next = 0;
    bridge = std::make_unique<TKernelBridge>(
        std::vector<std::shared_ptr<EmulatedDevice>>{wheel, shifter},
        [&](const TKernelDeviceLayout& layout) { return std::make_unique<TGadgetDevice>(layout, controllers.at(next++)); },
        [](const std::string& line) { std::printf("bridge: %s\n", line.c_str()); std::fflush(stdout); });
    QVERIFY(QTest::qWaitFor([] { return HidrawNodes() >= 3; }, DeviceWaitMs));
    QDir::setCurrent(folder.path());
    SetMessageBoxHandler([](QWidget*, TMessageKind, const QString&, const QString& text) {
      std::printf("message box: %s\n", qPrintable(text));
    });
    TMainFormOptions options;
    options.hidBackend = std::make_unique<THidapiBackend>(VendorId, CatalogueOutputReports());
    options.settingsPath = folder.filePath(QStringLiteral("brevak.ini"));
    form = std::make_unique<TMainForm>(std::move(options));
    form->show();
    QObject::connect(&form->HIDCtl(), &THidController::OnDeviceData, form.get(),
                     [this](THidDevice* dev, quint8 reportId, const QByteArray& data) {
                       if (recording) delivered.push_back({dev->Attributes().ProductID, dev->InterfaceNumber(), reportId, data});
                     });
  }

  void cleanupTestCase() {
    form.reset();
    bridge.reset();
  }

  // The window finds both devices, takes the command interface into use, reads the configuration
  // and shows it.
  void findsTheDevicesAndReadsThem() {
    QVERIFY(QTest::qWaitFor([this] { return Connected(); }, DeviceWaitMs));
    QCOMPARE(Control<QSlider>("sMaxAngle")->value(), 900);  // profile 1 of the wheel base
    QCOMPARE(Control<TDecimalSpinEdit>("PPR")->value(), 1000.0);
    QCOMPARE(Panel(9), QStringLiteral("1.0.12.0"));
    std::printf("PASS 2 found through the udev monitor and the first enumeration, Base and Hardware read\n");
  }

  // The bytes at the gadget, action by action.
  void bytesAtTheDevices() {
    QVERIFY(QTest::qWaitFor([this] { return Connected(); }, DeviceWaitMs));
    const uint8_t slot = 6;

    wheel->ClearReceived();
    Control<QPushButton>("btnApply")->click();
    QCOMPARE(WheelRequestsOnce(ApplyRequests.size()), ApplyRequests);
    VerifyWrite(WheelPackets()[0], QStringLiteral("Wheelbase"), slot);
    VerifyWrite(WheelPackets()[1], QStringLiteral("User effect"), slot);

    form->FormSettings().open();
    QVERIFY(QTest::qWaitFor([this] { return form->RequestQ().Value(QStringLiteral("230")) == QLatin1String("0"); }, DeviceWaitMs));
    wheel->ClearReceived();
    QTest::mouseClick(Control<QPushButton>("btnOK"), Qt::LeftButton);
    QCOMPARE(WheelRequestsOnce(PreferencesOkRequests.size()), PreferencesOkRequests);
    VerifyWrite(WheelPackets()[0], QStringLiteral("GeneralConfig"), slot);

    Control<QComboBox>("cProfiles")->setCurrentIndex(1);
    wheel->ClearReceived();
    Control<QPushButton>("btnLoadProfile")->click();
    QCOMPARE(WheelRequestsOnce(ProfileLoadRequests(7).size()), ProfileLoadRequests(7));
    QCOMPARE(Control<QSlider>("sMaxAngle")->value(), 540);  // profile 2

    shifter->ClearReceived();
    QTest::mouseClick(Control<QPushButton>("btnShifterSave"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([this] { return !ReceivedPackets(*shifter).empty(); }, DeviceWaitMs));
    const TPacketBytes shifterWrite = ReceivedPackets(*shifter).front();
    VerifyWrite(shifterWrite, QStringLiteral("Shifter"), 7);

    // Last, as it restarts the wheel base: it goes and comes back, and the window with it.
    wheel->ClearReceived();
    Control<QPushButton>("btnHardwareSave")->click();
    QCOMPARE(WheelRequestsOnce(HardwareSaveRequests.size()).mid(0, HardwareSaveRequests.size()), HardwareSaveRequests);
    VerifyWrite(WheelPackets()[0], QStringLiteral("Joystick"), 7);
    VerifyWrite(WheelPackets()[1], QStringLiteral("Motor"), 7);
    QVERIFY(QTest::qWaitFor([this] { return Panel(3) == QLatin1String("Disconnected") || !wheel->IsPlugged(); }, DeviceWaitMs));
    QVERIFY(QTest::qWaitFor([this] { return wheel->IsPlugged() && Connected(); }, DeviceWaitMs));
    std::printf("PASS 3 Apply, Preferences OK, profile Load, shifter Save, Hardware Save: the bytes at the gadgets\n");
  }

  // Streaming for ten seconds: every report a gadget sent reaches the window in order. At the
  // devices' highest rates the emulated machine can't keep up: what the window let go of while
  // behind it counts, and the figures are shown; at a rate the machine carries, nothing is lost.
  void streaming_data() {
    QTest::addColumn<int>("wheelRate");
    QTest::addColumn<int>("shifterRate");
    QTest::addColumn<bool>("everyReport");
    QTest::newRow("highest rates") << EmulatedWheelBase::MaxStreamRate << EmulatedShifter::MaxStreamRate << false;
    QTest::newRow("carried rates") << 200 << 100 << true;
  }
  void streaming() {
    QFETCH(int, wheelRate);
    QFETCH(int, shifterRate);
    QFETCH(bool, everyReport);
    QVERIFY(QTest::qWaitFor([this] { return Connected(); }, DeviceWaitMs));
    form->findChild<QTabWidget*>(QStringLiteral("PageControl"))->setCurrentWidget(Control<QWidget>("TabDebug"));
    delivered.clear();
    bridge->TakeSent();
    recording = true;
    bridge->RecordSent(true);
    const TKernelBridge::TCounts before = bridge->Counts();
    const uint64_t droppedBefore = form->HIDCtl().DroppedReports();
    wheel->StartStreaming(wheelRate);
    shifter->StartStreaming(shifterRate);
    QTest::qWait(10000);
    wheel->StopStreaming();
    shifter->StopStreaming();
    // Until the last report has come through.
    size_t seen = 0;
    while (QTest::qWaitFor([&] { return delivered.size() != seen; }, 2000)) seen = delivered.size();
    bridge->RecordSent(false);
    recording = false;
    const std::vector<TSentReport> sent = bridge->TakeSent();
    const TKernelBridge::TCounts after = bridge->Counts();
    std::printf("MEASURE streaming %d + %d a second asked of the wheel base and the shifter, for 10 s:\n", wheelRate, shifterRate);

    struct TKey { uint16_t product; int interface; };
    size_t sentTotal = 0, gotTotal = 0;
    bool inOrder = true;
    for (const TKey key : {TKey{WheelBaseProductId, 0}, TKey{WheelBaseProductId, 1}, TKey{ShifterProductId, 0}}) {
      std::vector<QByteArray> out, in;
      for (const TSentReport& r : sent)
        if (r.device->ProductId() == key.product && r.interfaceNumber == key.interface)
          out.push_back(QByteArray(reinterpret_cast<const char*>(r.bytes.data()), qsizetype(r.bytes.size())));
      for (const TDelivery& d : delivered)
        if (d.productId == key.product && d.interfaceNumber == key.interface) in.push_back(QByteArray(1, char(d.reportId)) + d.data);
      std::printf("MEASURE   %04x interface %d: the gadget sent %zu (%.0f a second), the window got %zu\n", key.product,
                  key.interface, out.size(), double(out.size()) / 10.0, in.size());
      // What the window got is what the gadget sent, in its order, with gaps at most.
      size_t at = 0;
      for (const QByteArray& report : in) {
        while (at < out.size() && out[at] != report) ++at;
        if (at == out.size()) inOrder = false;
        else ++at;
      }
      if (everyReport) QCOMPARE(in, out);
      sentTotal += out.size();
      gotTotal += in.size();
    }
    const uint64_t dropped = form->HIDCtl().DroppedReports() - droppedBefore;
    std::printf("MEASURE   the window let go of %llu streamed reports while behind; %lld were lost before it read "
                "them; %llu the host did not take\n",
                static_cast<unsigned long long>(dropped), static_cast<long long>(sentTotal) - static_cast<long long>(gotTotal + dropped),
                static_cast<unsigned long long>(after.notTaken - before.notTaken));
    QVERIFY2(inOrder, "a report reached the window out of order, or one the gadget never sent");
    QVERIFY(gotTotal + dropped <= sentTotal);
    if (everyReport) QCOMPARE(dropped, uint64_t(0));
    std::printf("PASS 4 streaming (%s): every report the window got came in order%s\n", QTest::currentDataTag(),
                everyReport ? ", none lost, none dropped" : "");
  }

  // Unplugged in the middle of a write, of a profile load and of a request: the window says so,
  // keeps what the user typed, and reads again once the device is back.
  void unplugMidway() {
    QVERIFY(QTest::qWaitFor([this] { return Connected(); }, DeviceWaitMs));
    form->findChild<QTabWidget*>(QStringLiteral("PageControl"))->setCurrentWidget(Control<QWidget>("TabBase"));
    Control<TDecimalSpinEdit>("PPR")->setValue(2048);  // the user's, not applied
    const auto replug = [this](const char* what) {
      QVERIFY2(QTest::qWaitFor([this] { return !wheel->IsPlugged(); }, DeviceWaitMs), what);
      QVERIFY2(QTest::qWaitFor([this] { return Panel(3) == QLatin1String("Disconnected"); }, DeviceWaitMs), what);
      QCOMPARE(Control<TDecimalSpinEdit>("PPR")->value(), 2048.0);  // the user's, while the wheel base is away
      wheel->ClearReceived();
      wheel->Plug();
      QVERIFY2(QTest::qWaitFor([this] { return Connected(); }, DeviceWaitMs), what);
      QVERIFY2(Names(WheelPackets(), true).contains(QStringLiteral("Firmware")), what);  // read again
      // Back, the window shows what the wheel base holds.
      QVERIFY2(QTest::qWaitFor([this] { return Control<TDecimalSpinEdit>("PPR")->value() == 1000.0; }, DeviceWaitMs), what);
      Control<TDecimalSpinEdit>("PPR")->setValue(2048);
    };
    wheel->UnplugAfterReceiving(1);  // between the two writes of Apply
    Control<QPushButton>("btnApply")->click();
    replug("during a write");
    wheel->UnplugAfterReceiving(2);  // after the load and its first read
    Control<QPushButton>("btnLoadProfile")->click();
    replug("during a profile load");
    QVERIFY(QTest::qWaitFor([this] { return form->ProfileLoading().Value(QStringLiteral("Loading")) != QLatin1String("1"); }, DeviceWaitMs));
    wheel->UnplugAfterReceiving(1);  // the read is received, its answer never leaves
    form->FormSettings().open();
    replug("during a request");
    form->FormSettings().reject();
    std::printf("PASS 5 unplugged during a write, a profile load and a request: said so, kept the user's value while away, read again\n");
  }
};

QTEST_MAIN(KernelWindowTest)
#include "KernelWindowTest.moc"
