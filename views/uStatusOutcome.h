#pragma once
// The outcome of an action made of several writes is the last status message the user sees. A
// profile switch (from the tray, by a game) is told as soon as the profile's load has started; the
// load's reads and its writing back each show their own delivery line after it, which would leave
// "[User effect]Data successfully sent (37) bytes" where "Switched to Profile 3." belongs. The
// outcome is held while the load runs and told again once its writes are done. Anything but a
// delivery line in between (a failure, an event) ends the hold: that is what the user must see.
// No widgets here: the window feeds it its status messages and shows what it hands back.

#include <optional>

#include <QString>

namespace brevak {

class TStatusOutcome {
 public:
  // `line`, as shown, is the outcome of writes still to come.
  void Hold(const QString& line) { FHeld = line; }
  // A status message was shown: a write's delivery keeps the hold, anything else ends it.
  void Shown(const QString& message);
  // The action's writes are done: the outcome to show again, if it is still the one to show.
  std::optional<QString> Release();
  // The action ends without its writes (the device went away).
  void Drop() { FHeld.clear(); }

 private:
  QString FHeld;
};

// Whether `message` is a write's delivery line: "[" + request + "]Data successfully sent (n) bytes".
bool IsDeliveryLine(const QString& message);

}  // namespace brevak
