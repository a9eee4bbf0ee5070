#!/usr/bin/python3
# What a game sees: the wheel base's command interface is an input device (/dev/input/eventN) whose
# X axis follows the emulated wheel: read its events for two seconds.
import glob, os, select, struct, sys, time

EV_ABS, ABS_X = 3, 0
event = struct.Struct("llHHi")
nodes = []
for path in glob.glob("/sys/class/input/event*"):
    name = open(path + "/device/name").read().strip()
    ids = open(path + "/device/id/vendor").read().strip(), open(path + "/device/id/product").read().strip()
    if ids == ("6699", "6000"):
        nodes.append("/dev/input/" + os.path.basename(path))
        print("  wheel base input device:", name, "/dev/input/" + os.path.basename(path))
if len(nodes) != 1:
    print("  expected one wheel base input device, found", nodes); sys.exit(1)
fd = os.open(nodes[0], os.O_RDONLY | os.O_NONBLOCK)
xs = []
end = time.time() + 2
while time.time() < end:
    if select.select([fd], [], [], 0.2)[0]:
        data = os.read(fd, event.size * 64)
        for i in range(0, len(data) - event.size + 1, event.size):
            _, _, kind, code, value = event.unpack_from(data, i)
            if kind == EV_ABS and code == ABS_X: xs.append(value)
print(f"  {len(xs)} X events, from {min(xs, default=0)} to {max(xs, default=0)}")
sys.exit(0 if len(set(xs)) > 5 and all(-100000 <= x <= 100000 for x in xs) else 1)
