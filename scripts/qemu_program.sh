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
# shellcheck disable=SC2086 # the emulator's words, split as CMake lists them
exec $emulator "$LAB_QEMU_BUILD/$folder/$program" "$@"
