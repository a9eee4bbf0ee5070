#!/usr/bin/env bash
# Fetches Debian's own kernel (the package linux-image-amd64 depends on) into a cache folder
# outside the source tree, unpacks it and prepares what the guest boots:
#   fetch-kernel.sh CACHE
# leaves CACHE/<version>/{vmlinux,modules/lib/modules/<version>} and prints that folder. Run again,
# it only checks what is there. Exit 77 (with the reason on stderr) when the kernel can't be had.
set -euo pipefail
cache=$1
mkdir -p "$cache"
cd "$cache"

skip() { echo "fetch-kernel: $*" >&2; exit 77; }

command -v apt-get >/dev/null || skip "no apt-get here: Debian's kernel package can't be fetched"
# The package the metapackage names, e.g. linux-image-6.1.0-41-amd64.
package=$(apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^ *Depends: \(linux-image-[0-9].*\)/\1/p' | head -n1)
[ -n "$package" ] || skip "apt-cache knows no linux-image-amd64 (run apt-get update)"
version=${package#linux-image-}
dir=$cache/$version
if [ -s "$dir/vmlinux" ] && [ -f "$dir/modules/lib/modules/$version/modules.dep" ]; then
  echo "$dir"
  exit 0
fi
rm -rf "$dir.partial"
mkdir -p "$dir.partial"
(cd "$dir.partial" && apt-get download -q "$package" >&2) || skip "apt-get download $package failed"
deb=$(ls "$dir.partial"/*.deb)
dpkg-deb -x "$deb" "$dir.partial/root"
# The guest boots the uncompressed kernel (its PVH entry): it sits in vmlinuz after the xz magic.
python3 - "$dir.partial/root/boot/vmlinuz-$version" "$dir.partial/vmlinux" <<'PY'
import lzma, sys
data = open(sys.argv[1], "rb").read()
start = data.find(b"\xfd7zXZ\x00")
if start < 0:
    sys.exit("no xz stream in " + sys.argv[1])
out = lzma.LZMADecompressor(format=lzma.FORMAT_XZ).decompress(data[start:])
open(sys.argv[2], "wb").write(out)
PY
mkdir -p "$dir.partial/modules/lib"
mv "$dir.partial/root/lib/modules" "$dir.partial/modules/lib/modules"
busybox depmod -b "$dir.partial/modules" "$version"
rm -rf "$dir.partial/root" "$deb"
rm -rf "$dir"
mv "$dir.partial" "$dir"
echo "$dir"
