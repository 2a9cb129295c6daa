#!/usr/bin/env bash
# The Debian package of the checked-out commit, built reproducibly: only what is
# installed (no tests), on every core, with the prefix /usr.
#
#   scripts/package.sh [<folder> [<cmake options>...]]
#                                   builds <folder>/lab48_<version>_<arch>.deb
#                                   (build/package by default) and runs lintian;
#                                   the options go to the configure step, as
#                                   -DLAB_PACKAGE_MAINTAINER="Name <address>"
#   scripts/package.sh --check      builds the last commit twice, from two clones in
#                                   two folders one after the other, compares the
#                                   two packages byte for byte, runs lintian, and
#                                   has dpkg install and remove the package in an
#                                   empty root
#
# Every time stamp in the package is the last commit's (SOURCE_DATE_EPOCH, unless
# it is set already), and the build folders' names are cut from the programs
# (-ffile-prefix-map).
set -euo pipefail
shopt -s inherit_errexit  # a failing step inside $( ) stops the script there
src=$(cd "$(dirname "$0")/.." && pwd)

build() {  # build <source> <folder> [<cmake options>...]
  local source=$1 folder=$2
  shift 2
  # A time given from outside stands, as the convention has it.
  SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct)}
  export SOURCE_DATE_EPOCH
  if [ -n "$(ls -A "$folder" 2>/dev/null)" ] && ! [ -e "$folder/CMakeCache.txt" ]; then
    echo "package.sh: $folder is neither empty nor a build folder" >&2
    return 1
  fi
  rm -rf "$folder"
  mkdir -p "$folder"
  folder=$(cd "$folder" && pwd)
  # The build folder's map comes last, as GCC tries the last given first: it
  # may lie inside the source folder.
  cmake -S "$source" -B "$folder" -DCMAKE_BUILD_TYPE=Release -DLAB_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
        -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$source/= -ffile-prefix-map=$folder/=" "$@" >"$folder/configure.log"
  cmake --build "$folder" --parallel "$(nproc)" >"$folder/build.log"
  (cd "$folder" && cpack -G DEB >"$folder/cpack.log")
  ls "$folder"/lab48_*.deb
}

lint() {  # lint <deb>: no error and no warning; the notes are shown
  local out
  command -v lintian >/dev/null || { echo "lintian is missing: bash scripts/setup.sh installs it"; return 1; }
  out=$(lintian --info --display-info --pedantic "$1" 2>&1 | grep -v '^running with root privileges') || true
  [ -z "$out" ] || echo "$out"
  ! grep -q '^[EW]: ' <<<"$out"
}

install_remove() {  # install_remove <deb> <scratch>: dpkg installs it into an empty root and removes it without a trace
  local root=$2 dpkg=(dpkg --root="$2" --force-not-root --force-script-chrootless)
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  "${dpkg[@]}" -i "$1" >/dev/null
  [ -x "$root/usr/bin/lab_b" ] || { echo "dpkg did not install /usr/bin/lab_b"; return 1; }
  "${dpkg[@]}" -L lab48 | grep -qx /usr/share/man/man1/lab_b.1.gz || { echo "dpkg -L misses a manual page"; return 1; }
  "${dpkg[@]}" -r lab48 >/dev/null
  local left
  left=$(find "$root" -mindepth 1 -path "$root/var" -prune -o -print)
  [ -z "$left" ] || { echo "left after removal: $left"; return 1; }
}

if [ "${1-}" = --check ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  for run in first second; do
    git clone -q "$src" "$work/$run/lab48"
    build "$work/$run/lab48" "$work/$run/lab48/build/package" >"$work/$run.deb.path"
  done
  first=$(cat "$work/first.deb.path")
  second=$(cat "$work/second.deb.path")
  sha256sum "$first" "$second"
  cmp "$first" "$second"
  lint "$first"
  install_remove "$first" "$work/root"
  echo "reproducible, lintian-clean, installs and removes: $(basename "$first")"
else
  folder=${1:-$src/build/package}
  shift || true
  deb=$(build "$src" "$folder" "$@")
  lint "$deb"
  echo "$deb"
fi
