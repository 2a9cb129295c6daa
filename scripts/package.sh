#!/usr/bin/env bash
# The Debian packages lab48 (the programs and their pages) and liblab48-dev
# (the kit), built from debian/ by dpkg-buildpackage, and checked by lintian.
#
#   scripts/package.sh           builds the work tree's files into
#                                build/package/lab48_<version>_<arch>.deb and
#                                build/package/liblab48-dev_<version>_<arch>.deb
#   scripts/package.sh --check   builds the last commit twice: from a git archive
#                                tarball at umask 0002, and from a clone in a
#                                deeper folder at umask 0022, in another time zone
#                                and locale, one after the other; compares the
#                                packages byte for byte, runs lintian, installs
#                                both into an empty root, runs debian/tests there,
#                                and purges them without a trace; the first
#                                build's packages are left in build/package
#
# Every time stamp in the packages is the date of debian/changelog's last entry,
# which dpkg-buildpackage takes as SOURCE_DATE_EPOCH; one given from outside is
# dropped, so that every tree of a commit, a clone or a tarball, gives the same
# bytes. Lintian must print no error, warning or note (E:, W:, I:).
set -euo pipefail
shopt -s inherit_errexit  # a failing step inside $( ) stops the script there
src=$(cd "$(dirname "$0")/.." && pwd)
unset SOURCE_DATE_EPOCH

# The version kept twice by hand, in the changelog and in the project, must agree.
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
project=$(sed -n 's/^project(lab48 VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ "$version" = "$project" ] || {
  echo "package.sh: debian/changelog has $version, CMakeLists.txt $project" >&2
  exit 1
}

build() {  # build <tree>: dpkg-buildpackage in <tree>; the packages land beside it
  (cd "$1" && dpkg-buildpackage -us -uc -b >"$1.log" 2>&1) || { tail -30 "$1.log"; return 1; }
}

lint() {  # lint <changes>: nothing but what lintian says of itself
  local out
  command -v lintian >/dev/null || { echo "lintian is missing: bash scripts/setup.sh package installs it"; return 1; }
  out=$(lintian --pedantic --display-info "$1" 2>&1 | grep -v '^running with root privileges') || true
  [ -z "$out" ] || echo "$out"
  ! grep -q '^[EWI]: ' <<<"$out"
}

install_test_purge() {  # install_test_purge <root> <deb>...: in an empty root, without a trace after
  local root=$1 dpkg=(dpkg --root="$1" --force-not-root --force-script-chrootless)
  shift
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  # The root holds no C library: what the programs load is the machine's, and
  # dpkg's word on the missing dependencies is shown only if it fails.
  "${dpkg[@]}" --force-depends -i "$@" >"$root.log" 2>&1 || { cat "$root.log"; return 1; }
  "${dpkg[@]}" -L lab48 | grep -qx /usr/share/man/man1/lab48-report.1.gz || { echo "dpkg -L misses a manual page"; return 1; }
  (cd "$src" && LAB48_ROOT=$root sh debian/tests/main-job >/dev/null && LAB48_ROOT=$root sh debian/tests/template)
  "${dpkg[@]}" -P liblab48-dev lab48 >/dev/null
  local left
  left=$(find "$root" -mindepth 1 -path "$root/var" -prune -o -print)
  [ -z "$left" ] || { echo "left after purging: $left"; return 1; }
}

if [ "${1-}" = --check ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  tree=lab48-$version
  mkdir -p "$work/first" "$work/second/a/much/longer/folder"
  git -C "$src" archive --prefix="$tree/" -o "$work/first/$tree.tar.gz" HEAD
  (umask 0002 && tar -xzf "$work/first/$tree.tar.gz" -C "$work/first" && TZ=UTC LC_ALL=C build "$work/first/$tree")
  git clone -q "$src" "$work/second/a/much/longer/folder/$tree"
  (umask 0022 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 build "$work/second/a/much/longer/folder/$tree")
  for deb in "$work"/first/*.deb; do
    other=$work/second/a/much/longer/folder/$(basename "$deb")
    sha256sum "$deb" "$other"
    cmp "$deb" "$other"
  done
  lint "$work"/first/*.changes
  install_test_purge "$work/root" "$work"/first/*.deb
  # Left where the plain build leaves its packages, for the kit's tests.
  mkdir -p "$src/build/package"
  rm -f "$src"/build/package/*.deb
  cp "$work"/first/*.deb "$src/build/package/"
  echo "reproducible, lintian-clean, installed, tested and purged: $(cd "$work/first" && echo *.deb), left in build/package"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  tree=$work/lab48-$version
  mkdir -p "$tree"
  # The files of the work tree as they are, committed or not; from a tarball,
  # all of it but the build folders.
  if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$src" && git ls-files -z --cached --others --exclude-standard |
       tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$tree"
  else
    tar -C "$src" --exclude=./build --exclude='./obj-*' -cf - . | tar -xf - -C "$tree"
  fi
  build "$tree"
  lint "$work"/*.changes
  mkdir -p "$src/build/package"
  rm -f "$src"/build/package/*.deb
  cp "$work"/*.deb "$src/build/package/"
  ls "$src"/build/package/*.deb
fi
