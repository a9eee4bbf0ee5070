#pragma once
// Emulated devices for tests and the demo: the wheel base and the shifter speak the device side
// of the protocol byte for byte behind an emulated HID backend.
//
// Plugging in:
//   auto wheel = std::make_shared<EmulatedWheelBase>();   // plugged in from the start
//   auto shifter = std::make_shared<EmulatedShifter>();
//   auto backend = std::make_unique<EmulatedHidBackend>();
//   backend->Attach(wheel);
//   backend->Attach(shifter);
//   THidController controller(std::move(backend));        // keep `wheel` and `shifter`
//
// Unplugging and plugging again (each calls the backend's watch at once; open connections fail
// from the unplug on, reads return -1 at once):
//   wheel->Unplug();  wheel->Plug();
//   wheel->Vanish(std::chrono::milliseconds(200));         // gone now, back on its own later
//   wheel->WaitUntilPlugged(std::chrono::seconds(5));
//
// What a device received (every output report, as written, in order):
//   wheel->WaitForReceived(3, std::chrono::seconds(1));
//   for (const TReceivedReport& r : wheel->Received()) ... r.bytes ...
//   wheel->AcknowledgedIds();  wheel->ClearReceived();
//
// Sending something of your own (queued for every connection open on that interface):
//   wheel->InjectInputReport(EmulatedWheelBase::CommandInterface, bytes);
//   wheel->InjectGarbageReport(EmulatedWheelBase::CommandInterface, ReplyReportId, 64, /*seed*/ 7);
//
// Driving the devices: EmulatedWheelBase::StartStreaming / SetObject / SetWheelPosition;
// EmulatedShifter::SetPosition / SetGear / SetMode / StartDriving / StartStreaming.
// Misbehaviour: EmulatedDevice::DropNextReplies, SetDuplicateReplies, SetShortReplies,
// SetFailWrites, SetRefuseReadWrite, Vanish.

#include "emulator/EmulatedDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "emulator/EmulatedShifter.h"
#include "emulator/EmulatedWheelBase.h"
