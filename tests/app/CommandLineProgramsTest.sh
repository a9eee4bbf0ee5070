#!/usr/bin/env bash
# The built programs answer or refuse their command line without a display: a refusal is one line
# on standard error and status 2, a failed write to standard output is status 1, and standard
# output is one JSON document whenever --json is given.
# Usage: CommandLineProgramsTest.sh <brevak-config> <brevak-config-demo>
set -uo pipefail
config=$1
demo=$2
# No display and no Qt platform: anything that reached the window would abort.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# program | standard output goes to | expected status | expected standard output | arguments...
# (output: "empty", "json", "any"; standard error must be one line unless the status is 0)
check() {
  local program=$1 target=$2 status=$3 output=$4
  shift 4
  local label="${program##*/} $* >$target" out=$target
  [ "$target" = file ] && out=$work/out
  timeout 20 "$program" "$@" >"$out" 2>"$work/err"
  local got=$?
  if [ "$got" -ne "$status" ]; then
    echo "FAIL $label: status $got, not $status; stderr: $(head -c 300 "$work/err")"
    failed=1
    return
  fi
  if [ "$status" -ne 0 ] && [ "$(wc -l <"$work/err")" -ne 1 ]; then
    echo "FAIL $label: standard error is not one line:"
    cat "$work/err"
    failed=1
  fi
  case $output in
    empty) [ ! -s "$work/out" ] || { echo "FAIL $label: standard output not empty"; failed=1; } ;;
    json) /usr/bin/python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$work/out" 2>/dev/null ||
            { echo "FAIL $label: standard output is no JSON document:"; head -5 "$work/out"; failed=1; } ;;
  esac
  rm -f "$work/out"
}

check "$config" file 2 empty --bogus
check "$config" file 2 empty --list --bogus
check "$config" file 2 empty -platform
check "$config" file 2 empty --stream-rate 5
check "$demo" file 2 empty --bogus
check "$demo" file 2 empty --stream-rate abc
check "$demo" file 2 empty --replay
check "$demo" file 2 empty --replay "$work/no such trace.txt"
check "$config" file 2 empty --store Rally
check "$config" file 2 empty --load-profile 9
check "$config" file 2 empty --with-profile Rally
check "$demo" file 2 empty --apply Rally --status
check "$demo" file 0 json --list --json --version
check "$demo" file 0 json --version --list --json -platform offscreen
check "$config" /dev/full 1 any --help
check "$config" /dev/full 1 any --version
check "$demo" /dev/full 1 any --list
check "$demo" /dev/full 1 any --list --json
[ "$failed" -eq 0 ] && echo "command lines ok"
exit "$failed"
