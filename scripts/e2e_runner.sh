#!/usr/bin/env bash
# The end-to-end tests' runner (LAB_E2E_RUNNER) for another build's programs:
# runs that build's program of the name of $1, with the arguments that follow,
#   - under wine: LAB_WINE_PROGRAMS names the folder of the Windows programs
#     (<name>.exe), LAB_WINE_PREFIX the prefix they run in (tests/CMakeLists.txt);
#   - under qemu-user: LAB_QEMU_BUILD names another Linux architecture's build,
#     whose emulator runs its program (scripts/cross_differential.sh; the tests
#     are told so by LAB_E2E_PLATFORM=posix).
# Asked by a test that runs as root for a run as another user
# (LAB_E2E_UNPRIVILEGED), it runs as the user nobody, from a copy of the
# program in a folder that user reaches (the build may lie in one it cannot);
# under wine in that user's own prefix, LAB_WINE_NOBODY/prefix, with its copy
# of wine.sh beside it, which the test windows.wine_prefix_nobody makes.
set -u
program=$(basename "$1")
shift
if [ -n "${LAB_WINE_PROGRAMS:-}" ]; then
  file=$LAB_WINE_PROGRAMS/$program.exe
  run=("$(dirname "$0")/wine.sh" "$LAB_WINE_PREFIX")
  as_nobody=(env HOME="$LAB_WINE_NOBODY/prefix" "$LAB_WINE_NOBODY/wine.sh" "$LAB_WINE_NOBODY/prefix")
  mode=644
elif [ -n "${LAB_QEMU_BUILD:-}" ]; then
  case $program in
    Fillgen) folder=fillgen ;;
    *) folder=$program ;;
  esac
  file=$LAB_QEMU_BUILD/$folder/$program
  # The emulator's words, as CMake lists them.
  IFS=';' read -ra run < <(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$LAB_QEMU_BUILD/CMakeCache.txt")
  [ ${#run[@]} -gt 0 ] || { echo "e2e_runner.sh: $LAB_QEMU_BUILD names no emulator" >&2; exit 125; }
  as_nobody=("${run[@]}")
  mode=755
else
  echo "e2e_runner.sh: neither LAB_WINE_PROGRAMS nor LAB_QEMU_BUILD names the programs to run" >&2
  exit 125
fi
[ -n "${LAB_E2E_UNPRIVILEGED:-}" ] || exec "${run[@]}" "$file" "$@"
copy=$(mktemp -d) || exit 125
name=$(basename "$file")
if ! { chmod 755 "$copy" && cp "$file" "$copy/" && chmod "$mode" "$copy/$name"; }; then
  rm -rf "$copy"
  exit 125
fi
status=0
setpriv --reuid=65534 --regid=65534 --clear-groups "${as_nobody[@]}" "$copy/$name" "$@" || status=$?
rm -rf "$copy"
exit $status
