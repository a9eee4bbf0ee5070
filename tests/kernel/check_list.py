#!/usr/bin/python3
# Checks brevak-config --list --json [--uhid] against the devices brevak-device-emulator makes: both
# devices, the wheel base's two interfaces with their numbers, the output report sizes its
# descriptors declare, the firmware versions, read-write access.
import json, sys

# --uhid: the devices have no USB parent, so no interface numbers: the wheel base's interfaces are
# told apart by their output report sizes.
uhid = sys.argv[1] == "--uhid"
listed = json.load(open(sys.argv[-1]))["devices"]
if uhid:
    seen = {(d["productId"], {64: 0, 8: 1}.get(d["outputReportLength"], -2) if d["interface"] == -1 else -3): d for d in listed}
else:
    seen = {(d["productId"], d["interface"]): d for d in listed}
print("  listed:", [(d["kind"], d["interface"], d["hidraw"], d["outputReportLength"], d["access"], d["firmware"]) for d in listed])
expected = {("6000", 0): (64, True), ("6000", 1): (8, False), ("7000", 0): (64, True)}
ok = len(listed) == 3
for key, (size, answers) in expected.items():
    d = seen.get(key)
    if d is None:
        print("  missing", key); ok = False; continue
    if d["outputReportLength"] != size or d["access"] != "read-write" or not d["hidraw"]:
        print("  wrong", key, d); ok = False
    if answers and not d["firmware"]:
        print("  no firmware from", key); ok = False
sys.exit(0 if ok else 1)
