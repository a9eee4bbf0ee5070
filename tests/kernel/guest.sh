#!/bin/bash
# Runs inside the guest (run-guest.sh boots it) as root: loads the USB gadget and HID modules,
# starts udevd with the project's rule, puts the emulated devices on the kernel with
# brevak-device-emulator --gadget and checks the real brevak-config against them:
#   guest.sh BUILD_DIR OUT_DIR
# One line per check in OUT_DIR/summary.txt; exit 1 when one failed.
set -u
build=$1
out=$2
source=$(cd "$(dirname "$0")/../.." && pwd)
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/runtime QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
summary=$out/summary.txt
: > "$summary"
failed=0
note() { echo "$*" | tee -a "$summary"; }
pass() { note "PASS $*"; }
fail() { note "FAIL $*"; failed=1; }
started=$(date +%s.%N)
elapsed() { python3 -c "import time; print(f'{time.time() - $started:.1f} s')"; }

emulator=$build/emulator/kernel/brevak-device-emulator
config=$build/app/brevak-config

busybox modprobe -a configfs libcomposite usb_f_hid usbhid hid_generic evdev joydev || fail "modules: could not load the USB and HID modules"
busybox modprobe dummy_hcd num=2 || fail "modules: could not load dummy_hcd"
mount -t configfs none /sys/kernel/config
mkdir -p /run/udev/rules.d
cp "$source/packaging/70-brevak.rules" /run/udev/rules.d/
/usr/lib/systemd/systemd-udevd --daemon
note "guest ready after $(elapsed): kernel $(uname -r), USB device controllers: $(ls /sys/class/udc | tr '\n' ' ')"

# --- the emulator's errors without a controller are plain
rmmod_out=$(busybox rmmod dummy_hcd 2>&1; timeout 20 "$emulator" --gadget 2>&1; echo "exit $?")
busybox modprobe dummy_hcd num=2
if echo "$rmmod_out" | grep -q "free USB device controllers, found 0" && echo "$rmmod_out" | grep -q "exit 1"; then
  pass "emulator without a controller: $(echo "$rmmod_out" | grep controllers)"
else
  fail "emulator without a controller said: $rmmod_out"
fi

# --- 1, 6, 7 against brevak-device-emulator, streaming at a rate the emulated machine carries (at
# 1000 a second its gadgets fall a second behind, and --list waits half a second for a firmware reply)
timeout 120 "$emulator" --gadget --stream-rate 200 --control-socket /tmp/emulator.sock > "$out/emulator.log" 2>&1 &
emulator_pid=$!
for _ in $(seq 100); do [ "$(ls /dev/hidraw* 2>/dev/null | wc -l)" -ge 3 ] && break; sleep 0.2; done
udevadm settle -t 30
note "devices up after $(elapsed): $(ls /dev/hidraw* 2>/dev/null | tr '\n' ' ')"

# 1: --list --json
timeout 60 "$config" --list --json > "$out/list.json" 2> "$out/list.err"
if python3 "$source/tests/kernel/check_list.py" "$out/list.json" >> "$summary" 2>&1; then pass "1 --list --json"; else fail "1 --list --json"; fi
for node in /dev/hidraw*; do
  tags=$(udevadm info --query=property --name="$node" | sed -n 's/^TAGS=//p')
  case $tags in *uaccess*) pass "1 the rule tags $node ($tags)";; *) fail "1 $node has no uaccess tag ($tags)";; esac
done

# 7: what a game sees: the command interface as a joystick whose X follows the wheel
if python3 "$source/tests/kernel/check_evdev.py" >> "$summary" 2>&1; then pass "7 evdev joystick"; else fail "7 evdev joystick"; fi

# 6: two copies of the program on the same devices
for copy in 1 2; do
  mkdir -p "/tmp/copy$copy"
  (cd "/tmp/copy$copy" && exec timeout 60 "$config" > "/tmp/copy$copy/out.log" 2>&1) &
  eval "copy${copy}_pid=\$!"
  sleep 1
done
sleep 15
opened() { ls -l "/proc/$1/fd" 2>/dev/null | grep -c hidraw; }
open1=$(opened "$(pgrep -P "$copy1_pid")")
open2=$(opened "$(pgrep -P "$copy2_pid")")
running=$(pgrep -c -x brevak-config)
if [ "$open1" -gt 0 ] && [ "$open2" -gt 0 ]; then
  fail "6 two copies: both hold the hidraw nodes open (first $open1 descriptors, second $open2; $running running)"
else
  pass "6 two copies: hidraw descriptors $open1 and $open2, $running running"
fi
kill -TERM "$copy1_pid" "$copy2_pid"
wait "$copy1_pid" "$copy2_pid" 2>/dev/null

ask() {  # one line to the emulator's control socket, its answer on stdout
  timeout 10 python3 -c "
import socket, sys
s = socket.socket(socket.AF_UNIX); s.connect('/tmp/emulator.sock'); s.sendall(sys.argv[1].encode() + b'\n')
print(s.recv(200).decode().strip())" "$1"
}
nodes() { ls /dev/hidraw* 2>/dev/null | wc -l; }
wait_nodes() { for _ in $(seq 150); do [ "$(nodes)" = "$1" ] && return 0; sleep 0.2; done; return 1; }

# Unplugging and plugging in again through the control socket.
answer=$(ask "unplug shifter")
if [ "$answer" = ok ] && wait_nodes 2; then pass "control socket: unplug shifter"; else fail "control socket: unplug shifter ($answer, $(nodes) nodes)"; fi
answer=$(ask "plug")
if [ "$answer" = ok ] && wait_nodes 3; then pass "control socket: plug"; else fail "control socket: plug ($answer, $(nodes) nodes)"; fi
note "emulator $(ask counts)"
kill -TERM "$emulator_pid"
wait "$emulator_pid"
emulator_exit=$?
left=$(ls /sys/kernel/config/usb_gadget 2>/dev/null | wc -l)
if [ "$emulator_exit" = 0 ] && [ "$left" = 0 ] && wait_nodes 0; then pass "emulator ends on SIGTERM and leaves no gadget"; else fail "emulator exit $emulator_exit, gadgets left: $left"; fi

# --- the same devices through uhid: no interface numbers, no USB attributes
busybox modprobe uhid
timeout 60 "$emulator" --uhid --stream-rate 200 > "$out/emulator-uhid.log" 2>&1 &
emulator_pid=$!
wait_nodes 3; udevadm settle -t 30
timeout 60 "$config" --list --json > "$out/list-uhid.json" 2> "$out/list-uhid.err"
if python3 "$source/tests/kernel/check_list.py" --uhid "$out/list-uhid.json" >> "$summary" 2>&1; then pass "uhid --list --json"; else fail "uhid --list --json"; fi
for node in /dev/hidraw*; do
  tags=$(udevadm info --query=property --name="$node" | sed -n 's/^TAGS=//p')
  case $tags in *uaccess*) pass "uhid: the rule tags $node ($tags)";; *) fail "uhid: $node has no uaccess tag ($tags)";; esac
done
emulator_child=$(pgrep -P "$emulator_pid")  # the signal goes to the emulator, not to timeout
kill -USR1 "$emulator_child"
if wait_nodes 0; then pass "SIGUSR1 unplugs"; else fail "SIGUSR1 left $(nodes) nodes"; fi
kill -USR1 "$emulator_child"
if wait_nodes 3; then pass "SIGUSR1 plugs in again"; else fail "the second SIGUSR1 gave $(nodes) nodes"; fi
kill -TERM "$emulator_pid"
wait "$emulator_pid"
emulator_exit=$?
if [ "$emulator_exit" = 0 ] && wait_nodes 0; then pass "uhid emulator ends on SIGTERM and takes its devices"; else fail "uhid emulator exit $emulator_exit, $(nodes) nodes left"; fi

# 2, 3, 4, 5: the window on the real devices
if [ -x "$build/tests/kernel/KernelWindowTest" ]; then
  if timeout 150 "$build/tests/kernel/KernelWindowTest" > "$out/window.log" 2>&1; then pass "2-5 window on the real devices"; else fail "2-5 window on the real devices (window.log)"; fi
  grep -E "^(PASS|FAIL|MEASURE)" "$out/window.log" | sed 's/^/  /' >> "$summary"
fi
note "guest done after $(elapsed)"
exit $failed
