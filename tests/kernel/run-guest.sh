#!/usr/bin/env bash
# Boots Debian's own kernel under QEMU with this machine's root read-only over 9p (a tmpfs laid
# over it), and runs guest.sh in it as root:
#   run-guest.sh BUILD_DIR LOG_DIR
# The guest's console and every check's output land in LOG_DIR; on failure they are printed too,
# so CI shows them. Exit 0 when every check passed, 77 (a skip, with the reason) when QEMU or the
# kernel can't be had here, 1 otherwise. Bounded: the boot and the checks get BREVAK_GUEST_SECONDS
# (default 300) under `timeout`.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
logs=$2
limit=${BREVAK_GUEST_SECONDS:-300}
cache=${BREVAK_KERNEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brevak-kernel}

skip() { echo "SKIP: the real-kernel test: $*"; exit 77; }
for tool in qemu-system-x86_64 timeout python3 gzip; do
  command -v "$tool" >/dev/null || skip "no $tool here (scripts/setup installs qemu-system-x86)"
done
[ -x /bin/busybox ] && /bin/busybox --list | grep -qx switch_root || skip "no static busybox at /bin/busybox (package busybox-static)"
[ -x /usr/lib/systemd/systemd-udevd ] || skip "no systemd-udevd (package udev)"
kernel=$("$here/fetch-kernel.sh" "$cache") || skip "Debian's kernel package can't be had (see above)"
version=$(basename "$kernel")

rm -rf "$logs"
mkdir -p "$logs"
logs=$(cd "$logs" && pwd)

# The initramfs: busybox, the modules that reach the host's root over virtio 9p, and /init.
initramfs=$logs/initramfs
mkdir -p "$initramfs/bin" "$initramfs/lib/modules"
cp /bin/busybox "$initramfs/bin/busybox"
modules=(virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci netfs fscache 9pnet 9pnet_virtio 9p overlay)
for module in "${modules[@]}"; do
  found=$(find "$kernel/modules/lib/modules/$version" -name "$module.ko" | head -n1)
  [ -n "$found" ] && cp "$found" "$initramfs/lib/modules/"
done
cat > "$initramfs/init" <<INIT
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mkdir -p /proc /sys /dev /host /ovl
mount -t proc proc /proc; mount -t sysfs sys /sys; mount -t devtmpfs dev /dev
for m in ${modules[*]}; do [ -f /lib/modules/\$m.ko ] && insmod /lib/modules/\$m.ko; done
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose hostroot /host
mount -t tmpfs tmpfs /ovl
mkdir -p /ovl/upper /ovl/work /ovl/root
mount -t overlay overlay -o lowerdir=/host,upperdir=/ovl/upper,workdir=/ovl/work /ovl/root
mkdir -p /ovl/root/mnt/brevak
mount -t 9p -o trans=virtio,version=9p2000.L brevak /ovl/root/mnt/brevak
for d in proc sys dev; do mount --move /\$d /ovl/root/\$d; done
exec switch_root /ovl/root /bin/busybox sh /mnt/brevak/boot.sh
INIT
chmod +x "$initramfs/init"
(cd "$initramfs" && find . | /bin/busybox cpio -o -H newc 2>/dev/null | gzip -1) > "$logs/initramfs.cpio.gz"
rm -rf "$initramfs"

# What the new root runs: the guest's own set-up, then guest.sh; its exit code on the console.
cat > "$logs/boot.sh" <<BOOT
mkdir -p /lib/modules
mount --bind "$kernel/modules/lib/modules" /lib/modules
# A fresh /run for udevd; the rest of the root is the host's, written to a tmpfs laid over it
# (so a checkout under /tmp stays visible).
mount -t tmpfs tmpfs /run
mkdir -p /dev/pts /dev/shm; mount -t devpts devpts /dev/pts; mount -t tmpfs tmpfs /dev/shm
cd /mnt/brevak
/bin/bash "$here/guest.sh" "$build" /mnt/brevak > /mnt/brevak/guest.log 2>&1
echo "BREVAK-GUEST-EXIT \$?"
sync
/bin/busybox poweroff -f
BOOT

accel=(-accel tcg,thread=multi -cpu max)
# Hardware KVM where the processor offers it; the software hypervisors some machines show as
# /dev/kvm without vmx/svm run this kernel far too slowly.
if grep -qw -e vmx -e svm /proc/cpuinfo && [ -w /dev/kvm ]; then accel=(-accel kvm -cpu host); fi

start=$(date +%s)
timeout --kill-after=10 "$limit" qemu-system-x86_64 "${accel[@]}" -m 1536 -smp 2 \
  -nographic -no-reboot -nodefaults -serial "file:$logs/console.log" \
  -kernel "$kernel/vmlinux" -initrd "$logs/initramfs.cpio.gz" \
  -append "console=ttyS0 panic=-1 quiet loglevel=4" \
  -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
  -virtfs "local,path=$logs,mount_tag=brevak,security_model=none,multidevs=remap" \
  -device virtio-rng-pci
qemu=$?
seconds=$(( $(date +%s) - start ))

result=$(sed -n 's/.*BREVAK-GUEST-EXIT \([0-9]*\).*/\1/p' "$logs/console.log" | tail -n1)
echo "the guest ran ${seconds} s (${accel[*]}), QEMU exit $qemu, guest exit ${result:-none}"
[ -f "$logs/summary.txt" ] && cat "$logs/summary.txt"
if [ "$result" = 0 ]; then exit 0; fi
[ "$qemu" = 124 ] && echo "the guest did not finish within $limit s"
for log in console.log guest.log; do
  echo "===== $log"
  [ -f "$logs/$log" ] && tail -n 200 "$logs/$log"
done
exit 1
