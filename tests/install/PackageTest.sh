#!/usr/bin/env bash
# Builds the Debian package from the build's programs with CPack, in a folder of its own, and checks
# it the way a distribution would: lintian with no error, no warning and no lack of hardening, the
# metainfo through `appstreamcli validate --pedantic`, the desktop entry through
# desktop-file-validate, and each screenshot's address naming one of the README's pictures.
# Usage: PackageTest.sh <build folder> <source folder>. Exits 77 (skipped) without lintian and
# appstreamcli.
set -euo pipefail
build=$1
source=$2
# The one remark the project's naming forces: the metainfo id carries the capital of the
# program's name (com.brevak.Configuration), which installed systems already know it by.
allowed_appstream='cid-contains-uppercase-letter'

have_lintian=1 have_appstream=1
command -v lintian >/dev/null || { have_lintian=0; echo "lintian is not installed: the package is not linted (skipped)"; }
command -v appstreamcli >/dev/null ||
  { have_appstream=0; echo "appstreamcli is not installed: the metainfo is not validated (skipped)"; }
[ $have_lintian -eq 1 ] || [ $have_appstream -eq 1 ] || exit 77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "cpack failed"; exit 1; }
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "cpack made no single .deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}
root=$work/root
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb --field "$deb" Version)
[[ $version =~ ^[0-9.]+-[0-9]+$ ]] || { echo "the package's version has no Debian revision: $version"; exit 1; }
changelog=$(zcat "$root/usr/share/doc/brevak-config/changelog.Debian.gz" 2>/dev/null | head -1) || true
[[ $changelog == "brevak-config ($version) "* ]] ||
  { echo "the Debian changelog starts at \"$changelog\", not at the package's version $version"; exit 1; }
dpkg-deb --info "$deb" postrm >/dev/null 2>&1 || { echo "the package has no postrm"; exit 1; }

failed=0
for entry in brevak-config brevak-config-demo; do
  desktop-file-validate "$root/usr/share/applications/$entry.desktop" || failed=1
done

if [ $have_lintian -eq 1 ]; then
  # Root gets a notice on stderr that is no finding; the findings are on stdout.
  lintian --fail-on error,warning --display-info "$deb" 2>/dev/null | tee "$work/lintian.log" || failed=1
  ! grep -E '^[EW]: ' "$work/lintian.log" >/dev/null || { echo "lintian: errors or warnings above"; failed=1; }
  # Missing hardening is only a remark of lintian's; the programs are built with all of it.
  ! grep -E '^I: .* hardening-no-' "$work/lintian.log" >/dev/null ||
    { echo "lintian: the programs lack hardening (above)"; failed=1; }
fi

metainfo=$root/usr/share/metainfo/com.brevak.Configuration.metainfo.xml
if [ $have_appstream -eq 1 ]; then
  appstreamcli validate --pedantic --no-net "$metainfo" | tee "$work/appstream.log" || failed=1
  if grep -E '^[EWIP]: ' "$work/appstream.log" | grep -vE ": ($allowed_appstream)( |$)"; then
    echo "appstreamcli: remarks above beyond the allowed ones ($allowed_appstream)"
    failed=1
  fi
fi

# Each screenshot lies on the project's homepage at the path of a picture in the source.
homepage=$(dpkg-deb --field "$deb" Homepage)
shots=$(grep -o '<image>[^<]*</image>' "$metainfo" | sed 's/<[^>]*>//g')
[ -n "$shots" ] || { echo "the metainfo has no screenshots"; failed=1; }
for shot in $shots; do
  path=${shot#"$homepage/"}
  [ "$path" != "$shot" ] && [ -f "$source/$path" ] ||
    { echo "screenshot $shot is no picture of the source under $homepage"; failed=1; }
done
[ $failed -eq 0 ] || exit 1
echo "package $(basename "$deb") ok"
