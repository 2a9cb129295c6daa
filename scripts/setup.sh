#!/usr/bin/env bash
# Installs, with apt-get, what a fresh Debian 12 machine lacks for building and
# testing the project. Does nothing when everything is there.
#
#   scripts/setup.sh [<profile>...]
#
# With no profile, what the default preset's build and its tests need (the
# README's two commands); a profile adds the tools of one more kind of build
# (a preset's name stands for its profile, as scripts/test.sh gives it), and
# each holds the default's:
#   default        the default preset (and release, sanitize, avx2)
#   clang          clang++ and its sanitizers and libFuzzer; GCC for 32-bit x86,
#                  for the compile test that x87 arithmetic is refused
#   package        the Debian packages (scripts/package.sh)
#   windows        the Windows build under wine (mingw, wine; scripts/windows_test.sh)
#   cross          the aarch64 and armhf builds under qemu-user (aarch64, armhf)
#   differential   Real48 on every side, bit for bit (scripts/cross_differential.sh)
#   viewers        Chromium and LibreOffice Calc, for the tests labelled viewers
#   all            every one of them
#   fresh-machine  debootstrap alone, for CI's stage that runs the README's
#                  commands on a fresh machine (.ci/fresh_machine.sh)
set -euo pipefail

# The default preset: its build, its benchmarks, the kit's tests (pkg-config,
# python3), the tables regenerated with mpmath, the pages' lint (groff, mandoc),
# lab48-report's sandbox (bubblewrap), the faults tests' delayed and
# interrupted system calls (strace).
default=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev libgmp-dev
         python3 python3-mpmath groff-base mandoc bubblewrap strace)
clang=(clang libclang-rt-14-dev g++-i686-linux-gnu)
# dpkg-buildpackage and debhelper, lintian, make for the template's test.
package=(dpkg-dev debhelper lintian make)
# The cross compiler, wine to run its programs, GoogleTest's sources to build
# for it, zip and unzip for its package, tmux for its console.
windows=(g++-mingw-w64-x86-64-posix wine wine64 googletest zip unzip tmux)
# The cross compilers, qemu-user to run their static programs, and MPFR and GMP
# for them: Debian's multiarch packages, with their architectures added to dpkg.
cross=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user googletest
       libmpfr-dev:arm64 libgmp-dev:arm64 libmpfr-dev:armhf libgmp-dev:armhf)
# The sides of the differential: libc++, 32-bit x86, Windows, aarch64 and armhf.
differential=(libc++-14-dev libc++abi-14-dev "${clang[@]}" "${windows[@]}" "${cross[@]}")
# lab48-report's page in headless Chromium and its CSV in LibreOffice Calc.
viewers=(chromium libreoffice-calc-nogui)

packages=()
[ $# -gt 0 ] || packages=("${default[@]}")
for profile in "$@"; do
  case $profile in
    default | release | sanitize | avx2) packages+=("${default[@]}") ;;
    clang) packages+=("${default[@]}" "${clang[@]}") ;;
    package) packages+=("${default[@]}" "${package[@]}") ;;
    windows | mingw | wine) packages+=("${default[@]}" "${windows[@]}") ;;
    cross | aarch64 | armhf) packages+=("${default[@]}" "${cross[@]}") ;;
    differential) packages+=("${default[@]}" "${differential[@]}") ;;
    viewers) packages+=("${default[@]}" "${viewers[@]}") ;;
    all) packages+=("${default[@]}" "${clang[@]}" "${package[@]}" "${differential[@]}" "${viewers[@]}") ;;
    fresh-machine) packages+=(debootstrap) ;;
    *)
      echo "setup.sh: no profile $profile (default, clang, package, windows, cross, differential, viewers, all, fresh-machine)" >&2
      exit 2
      ;;
  esac
done

missing=()
native=$(dpkg --print-architecture)
installed=$(dpkg-query -W -f='${binary:Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)
for p in "${packages[@]}"; do
  # A package that several architectures can hold is named with its own.
  grep -qxF -e "$p ii " -e "$p:$native ii " <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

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
for p in "${missing[@]}"; do
  case $p in
    *:*)
      a=${p#*:}
      grep -qx "$a" <<<"$architectures" || { "${sudo[@]}" dpkg --add-architecture "$a"; architectures+=$'\n'$a; }
      ;;
  esac
done
apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
