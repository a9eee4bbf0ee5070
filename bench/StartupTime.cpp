// Start-up to the first shown window: starts the program's main window (over hidapi, as the
// program does), or with --bare a bare Qt main window (with --bare --text, one holding a line of
// text, which is what any window with text pays for reading the fonts), and ends the process the
// moment the window is first painted. Time whole runs from outside, e.g.
//   time (for i in $(seq 10); do QT_QPA_PLATFORM=offscreen brevak-startup-time; done)

#include <unistd.h>

#include <memory>
#include <string_view>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>

#include "app/fMain.h"
#include "device/HidapiBackend.h"
#include "wheelbase/uPacket.h"

namespace {

// Ends the process at the first paint, without tearing anything down.
class TFirstPaint : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) _exit(0);
    return false;
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const bool bare = app.arguments().contains(QStringLiteral("--bare"));
  TFirstPaint firstPaint;
  std::unique_ptr<QMainWindow> window;
  if (bare) {
    window = std::make_unique<QMainWindow>();
    window->resize(1081, 600);
    if (argc > 2 && std::string_view(argv[2]) == "--text")
      window->setCentralWidget(new QLabel(QStringLiteral("Brevak Configuration")));
  } else {
    brevak::TMainFormOptions options;
    options.hidBackend = std::make_unique<brevak::THidapiBackend>(
        brevak::VendorId, brevak::CatalogueOutputReports());
    options.completeAfterFirstPaint = true;  // as the program starts it
    options.buildTabsWhenShown = true;
    window = std::make_unique<brevak::TMainForm>(std::move(options));
  }
  window->installEventFilter(&firstPaint);
  window->show();
  return app.exec();
}
