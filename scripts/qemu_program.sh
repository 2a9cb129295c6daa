#!/bin/sh
# The end-to-end tests' runner (LAB_E2E_RUNNER) for another Linux
# architecture's programs: runs the program of the name of $1, from the cross
# build in $LAB_QEMU_BUILD, under the emulator that build names (qemu-user),
# with the arguments that follow. The tests are told so by LAB_E2E_PLATFORM=posix.
program=$(basename "$1")
shift
case $program in
  Fillgen) folder=fillgen ;;
  *) folder=$program ;;
esac
emulator=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$LAB_QEMU_BUILD/CMakeCache.txt" | tr ';' ' ')
# Asked by a test that runs as root for a run as another user
# (LAB_E2E_UNPRIVILEGED), it runs as the user nobody, from a copy of the
# program in a folder that user reaches: the build may lie in one it cannot.
if [ -n "$LAB_E2E_UNPRIVILEGED" ]; then
  copy=$(mktemp -d) || exit 125
  chmod 755 "$copy" && cp "$LAB_QEMU_BUILD/$folder/$program" "$copy/" && chmod 755 "$copy/$program" || exit 125
  # shellcheck disable=SC2086
  setpriv --reuid=65534 --regid=65534 --clear-groups $emulator "$copy/$program" "$@"
  status=$?
  rm -rf "$copy"
  exit $status
fi
# shellcheck disable=SC2086 # the emulator's words, split as CMake lists them
exec $emulator "$LAB_QEMU_BUILD/$folder/$program" "$@"
