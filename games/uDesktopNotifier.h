#pragma once
// Desktop notifications on Linux: the desktop's notification service on the session bus. Where there
// is no session bus or no such service, notifications go nowhere; the status line still has them.

#include "games/uGameSwitcher.h"

namespace brevak {

class TDesktopNotifier : public INotifier {
 public:
  // Sends without waiting for an answer; the service shows it when it can. Needs the application
  // object and the thread's event loop, as every D-Bus call does.
  void Notify(const QString& summary, const QString& body) override;
};

}  // namespace brevak
