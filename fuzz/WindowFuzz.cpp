// The real main window, offscreen, with the emulated wheel base and shifter plugged in, fed
// arbitrary input reports on every interface while any tab shows. An input is a run of chunks:
//
//   control byte   bits 0-1 source: 0 the wheel base's command interface, 1 its second
//                           interface, 2 the shifter (3 reads as 0)
//                  bits 2-3 tab shown: Base, Hardware, Shifter, Debug (the first chunk's tab
//                           shows for the whole input: showing a tab reads the device again and
//                           flushes the log view, which would cost more than the rest together)
//                  bit 4    first mark the reply's request id pending, as a read request would
//                           (for the shifter: ask for its configuration)
//                  bit 5    switch the wheel animation over
//   length byte    n
//   n bytes        the report: report id, then its body
//
// Each report goes to the window's device-data handler as the reader thread hands it over; the
// event loop then runs once, so the devices' answers and the window's timers come in between.
// The window must stay up, keep both devices in use and shown as connected.

#include <cstdint>
#include <cstdlib>
#include <span>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>

#include "widgets/window/WindowFixture.h"
#include "device/uHidController.h"
#include "wheelbase/uPacket.h"

namespace {

using namespace brevak;
using testkit::TWindowFixture;

TWindowFixture* Fixture = nullptr;

void Require(bool condition) {
  if (!condition) std::abort();
}

// Millions of reports would fill the disk with their hex lines, and a log view kept full costs
// more per line than everything else together: the logs are emptied now and then. The files are
// appended to, so whoever writes them carries on at the new end.
void EmptyLogs(TWindowFixture& f) {
  for (const char* name : {"application.log", "debug.log"}) QFile::resize(f.FilePath(QLatin1String(name)), 0);
  f.form->FlushLogView();
  f.Control<QPlainTextEdit>("sysLog")->clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(*argc, *argv);
  (void)app;
  Fixture = new TWindowFixture();
  Require(Fixture->Settle());
  // The window is closed before Qt's own statics go (they were all made by now): its reader
  // threads must not outlive what they hand reports to.
  std::atexit([] {
    delete Fixture;
    Fixture = nullptr;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TWindowFixture& f = *Fixture;
  static constexpr const char* Tabs[] = {"TabBase", "TabHardware", "TabShifter", "TabDebug"};

  size_t pos = 0;
  while (pos + 2 <= size) {
    const uint8_t control = data[pos];
    const size_t length = std::min<size_t>(data[pos + 1], size - pos - 2);
    const std::span<const uint8_t> report(data + pos + 2, length);
    const bool firstChunk = pos == 0;
    pos += 2 + length;

    if (firstChunk) f.Show(Tabs[(control >> 2) & 3]);
    if (control & 0x20) {
      QCheckBox* animate = f.Control<QCheckBox>("chkAnimate");
      animate->setChecked(!animate->isChecked());
    }
    const int source = (control & 3) % 3;
    THidDevice* device = source == 0   ? f.form->CurrentWheelBase()
                         : source == 1 ? f.form->DataDevice()
                                       : f.form->CurrentShifter();
    Require(device != nullptr);

    // The request id sits after the report id and the object type, one byte later on the wheel
    // base's second interface.
    const size_t idAt = source == 1 ? 3 : 2;
    if (control & 0x10) {
      if (source == 2)
        f.form->LoadShifterConfig();
      else if (report.size() > idAt)
        f.MarkPending(report[idAt]);
    }

    const uint8_t reportId = report.empty() ? 0 : report[0];
    const QByteArray body = report.empty() ? QByteArray()
                                           : QByteArray(reinterpret_cast<const char*>(report.data()) + 1,
                                                        qsizetype(report.size() - 1));
    f.form->HIDCtlDeviceData(device, reportId, body, ReportLogLine(*device, reportId, body));
  }
  QCoreApplication::processEvents();

  Require(f.form->CurrentWheelBase() && f.form->DataDevice() && f.form->CurrentShifter());
  Require(f.Panel(WheelBaseLight) == QLatin1String("Connected") && f.Panel(ShifterLight) == QLatin1String("Connected"));
  // What the fixture and the devices record would otherwise grow with every input.
  f.delivered.clear();
  f.messages.clear();
  f.wheel->ClearReceived();
  f.shifter->ClearReceived();
  static unsigned inputs = 0;
  if (++inputs % 128 == 0) EmptyLogs(f);
  return 0;
}
