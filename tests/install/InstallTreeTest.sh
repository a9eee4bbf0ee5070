#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installed tree: exactly the expected
# files, a desktop entry and metainfo the validators accept, and programs that answer their
# command line without a display. Usage: InstallTreeTest.sh <build folder>
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/brevak-config
  bin/brevak-config-demo
  lib/udev/rules.d/70-brevak.rules
  share/applications/brevak-config.desktop
  share/brevak-config/themes/bg_dark.png
  share/brevak-config/themes/bg_light.png
  share/doc/brevak-config/LICENSE
  share/metainfo/com.brevak.Configuration.metainfo.xml
)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/brevak-config.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
  { echo "installed tree differs (< expected, > installed)"; exit 1; }

for program in brevak-config brevak-config-demo; do
  [ -x "$prefix/bin/$program" ] || { echo "$program is not executable"; exit 1; }
done
grep -qx 'KERNEL=="hidraw\*", ATTRS{idVendor}=="6699", TAG+="uaccess"' "$prefix/lib/udev/rules.d/70-brevak.rules"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$prefix/share/doc/brevak-config/LICENSE"
grep -q '<project_license>GPL-3.0-or-later</project_license>' \
  "$prefix/share/metainfo/com.brevak.Configuration.metainfo.xml"

desktop-file-validate "$prefix/share/applications/brevak-config.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/com.brevak.Configuration.metainfo.xml"

# No display and no Qt platform: the command line must not need one.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
version=$("$prefix/bin/brevak-config" --version)
[[ $version == "Brevak Configuration "* ]] || { echo "unexpected --version: $version"; exit 1; }
list=$("$prefix/bin/brevak-config-demo" --list --json)
grep -q '"kind": "wheel base"' <<<"$list" || { echo "the demo lists no wheel base: $list"; exit 1; }
set +e
"$prefix/bin/brevak-config" --json >/dev/null 2>&1
[ $? -eq 2 ] || { echo "--json without --list must fail with 2"; exit 1; }
echo "installed tree ok"
