#!/usr/bin/env bash
# The Windows zip of the checked-out sources, built reproducibly with the
# MinGW-w64 cross compiler: only what is installed (no tests), optimised,
# assertions off, on every core.
#
#   scripts/windows_package.sh [<folder>]   builds <folder>/lab48-<version>-win64.zip
#                                           (build/zip by default) and prints its path
#   scripts/windows_package.sh --check      builds the last commit twice, from two
#                                           clones in two folders one after the other,
#                                           at umask 0002 and then 0022, compares the
#                                           two zips byte for byte, and leaves the
#                                           first in build/zip
#
# Every time in the zip is the last commit's (SOURCE_DATE_EPOCH, unless it is set
# already), written as UTC, and so is the programs' link time stamp; they carry no
# folder name of the build (LAB_REPRODUCIBLE); every entry has a fixed mode and
# the entries a fixed order.
set -euo pipefail
shopt -s inherit_errexit  # a failing step inside $( ) stops the script there
src=$(cd "$(dirname "$0")/.." && pwd)

build() {  # build <source> <folder>: prints the zip's path
  local source=$1 folder=$2
  SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct)}
  export SOURCE_DATE_EPOCH
  if [ -n "$(ls -A "$folder" 2>/dev/null)" ] && ! [ -e "$folder/CMakeCache.txt" ]; then
    echo "windows_package.sh: $folder is neither empty nor a build folder" >&2
    return 1
  fi
  rm -rf "$folder"
  mkdir -p "$folder"
  folder=$(cd "$folder" && pwd)
  # The zip preset: optimised, assertions off, no tests, reproducible.
  (cd "$source" && cmake --preset zip -B "$folder" >"$folder/configure.log")
  cmake --build "$folder" --parallel "$(nproc)" >"$folder/build.log"
  local version name stage=$folder/stage
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$folder/CMakeCache.txt")
  name=lab48-$version-win64
  cmake --install "$folder" --prefix "$stage/$name" --strip >"$folder/install.log"
  # The modes a Windows user's unzip ignores, and a Linux user's should find
  # the same whatever the umask was: programs and the script executable.
  find "$stage" -type d -exec chmod 0755 {} +
  find "$stage" -type f -exec chmod 0644 {} +
  chmod 0755 "$stage/$name"/bin/*.exe "$stage/$name/run-main-job.cmd"
  find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  rm -f "$folder/$name.zip"
  # Files only, sorted, without the extra fields of Unix owners and times;
  # zip writes local times, so the zone is UTC.
  (cd "$stage" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D -9 -@ "$folder/$name.zip")
  echo "$folder/$name.zip"
}

if [ "${1-}" = --check ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  for run in first:0002 second:0022; do
    (umask "${run#*:}" && git clone -q "$src" "$work/${run%:*}/lab48" &&
     build "$work/${run%:*}/lab48" "$work/${run%:*}/lab48/build/zip" >"$work/${run%:*}.zip.path")
  done
  first=$(cat "$work/first.zip.path")
  second=$(cat "$work/second.zip.path")
  sha256sum "$first" "$second"
  cmp "$first" "$second"
  mkdir -p "$src/build/zip"
  rm -f "$src"/build/zip/lab48-*-win64.zip
  cp "$first" "$src/build/zip/"
  echo "reproducible: $src/build/zip/$(basename "$first")"
else
  build "$src" "${1:-$src/build/zip}"
fi
