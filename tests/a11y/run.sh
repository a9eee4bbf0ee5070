#!/usr/bin/env bash
# Runs walk.py against the program on a private X server and session bus, with the accessibility
# bus up. Skips (exit 77) where the screen-reader stack is missing.
set -u
program=$1; mode=$2
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb dbus-run-session xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing; the accessibility walk needs it"; exit 77; }
done
[ -x "$launcher" ] || { echo "SKIP: at-spi2-core is missing; the accessibility walk needs it"; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  { echo "SKIP: gir1.2-atspi-2.0 is missing; the accessibility walk needs it"; exit 77; }
home=$(mktemp -d)
export HOME=$home XDG_CONFIG_HOME=$home/.config
# A copy of the program in a folder of its own keeps its settings, logs and profile library there
# (a program in a folder it may write to is portable), never in the build's.
mkdir -p "$home/bin"
cp "$program" "$home/bin/"
[ -d "$(dirname "$program")/themes" ] && cp -r "$(dirname "$program")/themes" "$home/bin/"
program=$home/bin/$(basename "$program")
cd "$home"
# Xvfb picks a free display itself and writes its number: no race with other X servers starting.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$home/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.1; done
[ -s "$home/display" ] || { echo "Xvfb did not start"; kill $xvfb; rm -rf "$home"; exit 1; }
export DISPLAY=:$(cat "$home/display")
dbus-run-session -- bash -c '
  '"$launcher"' --launch-immediately & launcher=$!
  sleep 1
  /usr/bin/python3 "$0" "$1" "$2"; rc=$?
  kill $launcher 2>/dev/null
  exit $rc' "$here/walk.py" "$program" "$mode"
rc=$?
kill $xvfb; wait $xvfb 2>/dev/null
rm -rf "$home"
exit $rc
