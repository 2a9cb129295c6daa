#!/usr/bin/env bash
# Installs, with apt-get, what a fresh Debian 12 machine lacks for building and
# testing the project. Does nothing when everything is there.
set -euo pipefail

packages=(cmake ninja-build g++ clang libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev libgmp-dev
          libclang-rt-14-dev libc-bin groff-base lintian mandoc python3
          # The functions' tables made afresh; the faults tests' slow disk and interrupted calls.
          python3-mpmath strace
          # The Debian packages: dpkg-buildpackage and debhelper, make for the template's test.
          dpkg-dev debhelper make
          # The Windows build: the cross compiler, wine to run its programs, GoogleTest's
          # sources to build for it, zip and unzip for its package, tmux for its console.
          g++-mingw-w64-x86-64-posix wine wine64 googletest zip unzip tmux
          # The cross differential's other sides: libc++, the Linux cross compilers and
          # qemu-user to run their static programs.
          libc++-14-dev libc++abi-14-dev g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-i686-linux-gnu
          qemu-user)
# The aarch64 and armhf builds' tests: MPFR and GMP for them, Debian's multiarch
# packages, with their architectures added to dpkg.
foreign=(libmpfr-dev:arm64 libgmp-dev:arm64 libmpfr-dev:armhf libgmp-dev:armhf)
missing=()
installed=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)
for p in "${packages[@]}"; do
  grep -qx "$p ii " <<<"$installed" || missing+=("$p")
done
installed=$(dpkg-query -W -f='${binary:Package} ${db:Status-Abbrev}\n' "${foreign[@]}" 2>/dev/null || true)
for p in "${foreign[@]}"; do
  grep -qx "$p ii " <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

# apt_get <arguments...>: apt-get, waiting up to five minutes for the lock that
# another apt-get or dpkg (an unattended upgrade, say) may hold; apt's own
# wait covers the dpkg lock, this one the package lists' lock too.
apt_get() {
  local log deadline=$((SECONDS + 300))
  log=$(mktemp)
  until "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=300 "$@" </dev/null 2>"$log"; do
    cat "$log" >&2
    if ! grep -q 'Could not get lock' "$log" || [ $SECONDS -ge $deadline ]; then
      rm -f "$log"
      return 1
    fi
    echo "setup.sh: another package manager holds the lock; waiting" >&2
    sleep 5
  done
  cat "$log" >&2
  rm -f "$log"
}
architectures=$(dpkg --print-foreign-architectures)
for a in arm64 armhf; do
  grep -qx "$a" <<<"$architectures" || "${sudo[@]}" dpkg --add-architecture "$a"
done
apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
