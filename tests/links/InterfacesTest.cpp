// The wheel base link's hold on the wheel base's two interfaces, with the emulated wheel base and
// no window: taking them into use, letting go for a sleep, and giving both back when it is gone.

#include <QtTest>

#include "EmulatedWheelBaseKit.h"
#include "links/TWheelBaseLink.h"

using namespace brevak;

class InterfacesTest : public QObject {
  Q_OBJECT

 private slots:
  void takenUpLetGoAndGone() {
    testkit::TEmulatedWheelBaseKit kit;
    QVERIFY(kit.List());
    TWheelBaseLink link;
    std::vector<TUse> uses;
    kit.controller->OnEnumerate = [&](THidDevice* hidDev, int idx) {
      uses.push_back(hidDev->InterfaceNumber() == EmulatedWheelBase::CommandInterface
                         ? link.TakeUpCommand(*kit.controller, hidDev, idx)
                         : link.TakeUpData(*kit.controller, hidDev, idx));
      return true;
    };
    QVERIFY(!link.CheckPresence(*kit.controller));

    kit.controller->Enumerate();
    QCOMPARE(uses, (std::vector<TUse>{TUse::New, TUse::New}));
    QVERIFY(link.Command() && link.Data());
    QCOMPARE(link.Command()->InterfaceNumber(), EmulatedWheelBase::CommandInterface);
    QVERIFY(link.CheckPresence(*kit.controller));
    // A later enumeration keeps the connections the replies are on their way to.
    THidDevice* const command = link.Command();
    kit.controller->Enumerate();
    QCOMPARE(uses, (std::vector<TUse>{TUse::New, TUse::New, TUse::Kept, TUse::Kept}));
    QCOMPARE(link.Command(), command);

    // Letting go for a sleep returns the command interface; the enumeration after it takes it
    // up again.
    link.LetGo(*kit.controller);
    QVERIFY(!link.Command() && link.Data());
    QVERIFY(!link.CheckPresence(*kit.controller));
    uses.clear();
    kit.controller->Enumerate();
    QVERIFY(link.CheckPresence(*kit.controller));
    QVERIFY(std::ranges::count(uses, TUse::New) == 1);

    // Gone: both go back to the HID layer.
    connect(kit.controller.get(), &THidController::OnDeviceUnplug, &link,
            [&](THidDevice* hidDev) { link.Gone(*kit.controller, hidDev); });
    kit.wheel->Unplug();
    QTRY_VERIFY(!link.Command() && !link.Data());
    QVERIFY(!link.CheckPresence(*kit.controller));
  }
};

QTEST_GUILESS_MAIN(InterfacesTest)
#include "InterfacesTest.moc"
