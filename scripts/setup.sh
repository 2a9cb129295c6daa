#!/usr/bin/env bash
# Installs, with apt-get, what a fresh Debian 12 machine lacks for building and
# testing the project. Does nothing when everything is there.
set -euo pipefail

packages=(cmake ninja-build g++ clang libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev libgmp-dev
          libclang-rt-14-dev libc-bin groff-base lintian mandoc
          # The Windows build: the cross compiler, wine to run its programs, GoogleTest's
          # sources to build for it, zip and unzip for its package, tmux for its console.
          g++-mingw-w64-x86-64-posix wine wine64 googletest zip unzip tmux)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q </dev/null
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
