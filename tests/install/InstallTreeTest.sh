#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installed tree: exactly the expected
# files, a desktop entry and metainfo the validators accept, programs that answer their command
# line without a display, and man pages and bash completions that name exactly the options of
# --help. Usage: InstallTreeTest.sh <build folder>
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/brevak-config
  bin/brevak-config-demo
  bin/brevak-device-emulator
  lib/udev/rules.d/70-brevak.rules
  share/applications/brevak-config.desktop
  share/applications/brevak-config-demo.desktop
  share/brevak-config/themes/bg_dark.png
  share/brevak-config/themes/bg_light.png
  share/doc/brevak-config/changelog.Debian.gz
  share/doc/brevak-config/changelog.gz
  share/doc/brevak-config/copyright
  share/metainfo/com.brevak.Configuration.metainfo.xml
  share/man/man1/brevak-config.1.gz
  share/man/man1/brevak-config-demo.1.gz
  share/man/man1/brevak-device-emulator.1.gz
  share/bash-completion/completions/brevak-config
  share/bash-completion/completions/brevak-config-demo
  share/bash-completion/completions/brevak-device-emulator
  share/icons/hicolor/scalable/apps/brevak-config.svg
  share/lintian/overrides/brevak-config
)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/brevak-config.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
  { echo "installed tree differs (< expected, > installed)"; exit 1; }

for program in brevak-config brevak-config-demo brevak-device-emulator; do
  [ -x "$prefix/bin/$program" ] || { echo "$program is not executable"; exit 1; }
done
grep -qx 'KERNEL=="hidraw\*", ATTRS{idVendor}=="6699", TAG+="uaccess"' "$prefix/lib/udev/rules.d/70-brevak.rules"
grep -qx 'KERNEL=="hidraw\*", KERNELS=="0003:6699:\*", TAG+="uaccess"' "$prefix/lib/udev/rules.d/70-brevak.rules"
# The copyright file names the licence and points to Debian's copy of its text, which must be
# the source's LICENSE.
grep -qx 'License: GPL-3+' "$prefix/share/doc/brevak-config/copyright"
grep -q '/usr/share/common-licenses/GPL-3' "$prefix/share/doc/brevak-config/copyright"
if [ -f /usr/share/common-licenses/GPL-3 ]; then
  cmp -s "$(dirname "$0")/../../LICENSE" /usr/share/common-licenses/GPL-3 ||
    { echo "LICENSE differs from /usr/share/common-licenses/GPL-3, which the copyright file names"; exit 1; }
fi
grep -q '<project_license>GPL-3.0-or-later</project_license>' \
  "$prefix/share/metainfo/com.brevak.Configuration.metainfo.xml"

for entry in brevak-config brevak-config-demo; do
  desktop-file-validate "$prefix/share/applications/$entry.desktop"
  grep -qx "Exec=$entry" "$prefix/share/applications/$entry.desktop"
done
appstreamcli validate --no-net "$prefix/share/metainfo/com.brevak.Configuration.metainfo.xml"

# No display and no Qt platform: the command line must not need one.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
version=$("$prefix/bin/brevak-config" --version)
[[ $version == "Brevak Configuration "* ]] || { echo "unexpected --version: $version"; exit 1; }
# The changelog's newest release is this program's version.
newest=$(zcat "$prefix/share/doc/brevak-config/changelog.gz" | head -1)
[ "Brevak Configuration ${newest%% *}" = "$version" ] || { echo "the changelog starts at $newest, not $version"; exit 1; }
list=$("$prefix/bin/brevak-config-demo" --list --json)
grep -q '"kind": "wheel base"' <<<"$list" || { echo "the demo lists no wheel base: $list"; exit 1; }
set +e
"$prefix/bin/brevak-config" --json >/dev/null 2>&1
[ $? -eq 2 ] || { echo "--json without --list must fail with 2"; exit 1; }
set -e

# The options each program's --help lists (its second paragraph), its man page's OPTIONS section
# and its bash completion offers, one a line, sorted.
help_options() { "$prefix/bin/$1" --help | awk -v RS= 'NR == 2' | grep '^  -' | sed 's/^  //; s/  .*//' | grep -oE -- '-[-a-z]+' | sort; }
man_options() {
  zcat "$prefix/share/man/man1/$1.1.gz" | sed -n '/^\.SH OPTIONS/,/^\.SH /p' | awk '/^\.TP/ { getline; print }' |
    sed 's/\\f[BIR]//g; s/\\-/-/g' | grep -oE -- '-[-a-z]+' | sort
}
# Completes `words...` (the last one being completed) as bash would, from the folder $2.
complete_words() {
  local file=$1 folder=$2
  shift 2
  (cd "$folder" && bash -c 'source "$1"; shift; function=$(complete -p "$1" | sed "s/.*-F \([^ ]*\) .*/\1/")
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); "$function"; printf "%s\n" "${COMPREPLY[@]}"' _ "$file" "$@")
}
empty=$(mktemp -d)
trap 'rm -rf "$prefix" "$empty"' EXIT
for program in brevak-config brevak-config-demo brevak-device-emulator; do
  completion=$prefix/share/bash-completion/completions/$program
  help=$(help_options "$program")
  [ "$(echo "$help" | wc -l)" -ge 4 ] || { echo "$program --help lists too few options: $help"; exit 1; }
  diff <(echo "$help") <(man_options "$program") ||
    { echo "$program: the man page's options differ from --help's (< --help, > man page)"; exit 1; }
  diff <(echo "$help") <(complete_words "$completion" "$empty" "$program" "" | sort) ||
    { echo "$program: the completion's options differ from --help's (< --help, > completion)"; exit 1; }
  if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$prefix/share/man/man1/$program.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$program's man page renders with warnings: $warnings"; exit 1; }
  else
    echo "man is not installed: the man pages' rendering is not checked"
  fi
done
# A file's name after --replay, spaces and all.
touch "$empty/trace one.txt"
replay=$(complete_words "$prefix/share/bash-completion/completions/brevak-config-demo" "$empty" brevak-config-demo --replay tr)
[ "$replay" = "trace one.txt" ] || { echo "--replay completes to: $replay"; exit 1; }
echo "installed tree ok"
