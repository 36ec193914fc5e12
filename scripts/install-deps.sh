#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
#   scripts/install-deps.sh                 for this machine
#   scripts/install-deps.sh --arch ARCH     also the cross build for ARCH (arm64, armhf): Debian's
#                                           cross compiler, ARCH's libraries, and qemu-user to run
#                                           ARCH's programs here
#   scripts/install-deps.sh --windows       also the Windows builds: Debian's mingw-w64 (posix
#                                           threads) for Win32 and Win64, and Wine (wine64,
#                                           and wine32 through the i386 architecture) for the tests
set -euo pipefail
packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libncurses-dev sharutils tmux clang clang-format libclang-rt-dev lintian
          inetutils-telnet socat binkd libxml2-utils jq nftables vde-switch vde-wirefilter espeak-ng)
arch= foreign=
if [ "${1:-}" = --windows ]; then
  foreign=i386
  packages+=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64 wine32:i386)
elif [ "${1:-}" = --arch ]; then
  arch=${2:?--arch needs arm64 or armhf}
  case $arch in
    arm64) qemu=aarch64 ;;
    armhf) qemu=arm ;;
    *) echo "install-deps: unknown architecture $arch (arm64 or armhf)" >&2; exit 2 ;;
  esac
  packages+=(crossbuild-essential-"$arch" qemu-user-static binfmt-support
             libgtest-dev:"$arch" libgmock-dev:"$arch" libncurses-dev:"$arch" libstdc++6:"$arch")
  foreign=$arch
fi
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
# Another install running (unattended upgrades, a second shell) holds the package manager's
# lock: apt waits for it, up to half an hour, instead of failing at once.
# apt-get update does not wait on the lock of the package lists: it is tried again while a lock
# is what it could not get. APT_LOCK_PAUSE is the seconds between tries.
apt_get() {
  local err tries=0 status
  err=$(mktemp)
  while :; do
    status=0
    $SUDO apt-get -o DPkg::Lock::Timeout=1800 "$@" 2>"$err" || status=$?
    if [ $status -eq 0 ] || ! grep -q 'Could not get lock\|Unable to lock\|Unable to acquire' "$err" ||
      [ $((tries += 1)) -gt 180 ]; then
      cat "$err" >&2
      rm -f "$err"
      return $status
    fi
    echo "install-deps: waiting for the package manager (another install is running)" >&2
    sleep "${APT_LOCK_PAUSE:-10}"
  done
}
updated=
if [ -n "$foreign" ] && ! dpkg --print-foreign-architectures | grep -qx "$foreign"; then
  $SUDO dpkg --add-architecture "$foreign"
  apt_get update -qq
  updated=1
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  [ -n "$updated" ] || apt_get update -qq
  DEBIAN_FRONTEND=noninteractive apt_get install -y -qq "${missing[@]}"
fi
if [ -n "$arch" ]; then
  # The kernel starts ARCH's programs through qemu-user: the tests start the built programs as
  # they are, and so do the programs themselves.
  binfmt=/proc/sys/fs/binfmt_misc
  [ -e "$binfmt/register" ] || $SUDO mount -t binfmt_misc binfmt_misc "$binfmt" || true
  [ -e "$binfmt/qemu-$qemu" ] || $SUDO update-binfmts --import "qemu-$qemu" >/dev/null 2>&1 || true
  [ -e "$binfmt/qemu-$qemu" ] && $SUDO update-binfmts --enable "qemu-$qemu" >/dev/null 2>&1 || true
  if ! grep -qx enabled "$binfmt/qemu-$qemu" 2>/dev/null; then
    echo "install-deps: the kernel cannot start $arch programs through qemu-$qemu-static" \
         "(binfmt_misc is not available here)" >&2
    exit 1
  fi
fi
