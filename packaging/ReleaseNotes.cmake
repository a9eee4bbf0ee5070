# The program's releases, newest first, and what each brought (one short line a note). The
# metainfo's release history, the package's changelog and its Debian changelog are written from
# here; the newest release must be the project's version. A note holds no semicolon (CMake would
# split it in two).
set(BREVAK_RELEASES 1.0.0.0)

set(BREVAK_RELEASE_1.0.0.0_DATE 2026-12-12)
set(BREVAK_RELEASE_1.0.0.0_NOTES
  "Reads and writes the wheel base's settings and its five on-device profiles"
  "Calibrates the gear shifter on its grid and shows the engaged gear"
  "Live telemetry plots, with CSV recording and replay"
  "Profile files: export, and import with a table of the differences"
  "Diagnostics report, protocol trace and its replay in the demo"
  "Finds the devices as they are plugged in, and ships the udev rule for them")
