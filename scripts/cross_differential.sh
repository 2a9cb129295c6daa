#!/usr/bin/env bash
# Real48 gives the same bits everywhere. Builds the seeded differential driver
# tests/cross/real48_cross for each side and runs it there:
#
#   linux     x86-64, GCC (preset default)
#   libc++    x86-64, clang++ with libc++
#   haswell   x86-64, GCC with -march=haswell -std=gnu++20 -ffp-contract=fast:
#             FMA, AVX2 and contraction in the inline code
#   windows   x86-64 Windows, MinGW-w64 (preset mingw), under wine
#   aarch64   aarch64 Linux, Debian's cross GCC, under qemu-aarch64
#   armhf     armhf Linux (long double is double, no __int128), under qemu-arm
#   i686      32-bit x86 Linux with SSE2 (no __int128), under qemu-i386
#
# Then the end-to-end tests of the three programs run against the aarch64 and
# armhf programs under qemu (scripts/e2e_runner.sh as their runner).
#
# The cross programs are linked statically (cmake/linux-cross.cmake). Fails
# when a side cannot be built or run, or when any operation's digest differs
# from Linux's; for each one that differs, the first case that does is shown
# from both sides. A side that cannot run here (haswell without AVX2 and FMA)
# is built and reported as not run.
#
#   scripts/cross_differential.sh [seed [cases per operation]]   (48, 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh differential
seed=${1:-48}
cases=${2:-1000000}
target=real48_cross
sides=(linux libc++ haswell windows aarch64 armhf i686)

# configure <side>: the side's build folder, configured for the driver only.
configure() {
  local plain=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DLAB_TESTS=OFF -DLAB_CROSS=ON)
  local cross=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/linux-cross.cmake")
  case $1 in
    linux) cmake --preset default -DLAB_CROSS=ON ;;
    windows) cmake --preset mingw -DLAB_CROSS=ON ;;
    libc++) cmake -S . -B build/cross-libc++ "${plain[@]}" -DCMAKE_CXX_COMPILER=clang++ \
                  -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ ;;
    haswell) cmake -S . -B build/cross-haswell "${plain[@]}" -DCMAKE_CXX_COMPILER=g++ -DCMAKE_CXX_EXTENSIONS=ON \
                   "-DCMAKE_CXX_FLAGS=-march=haswell -ffp-contract=fast" ;;
    aarch64) cmake -S . -B build/cross-aarch64 "${plain[@]}" "${cross[@]}" -DLAB_CROSS_TRIPLE=aarch64-linux-gnu ;;
    armhf) cmake -S . -B build/cross-armhf "${plain[@]}" "${cross[@]}" -DLAB_CROSS_TRIPLE=arm-linux-gnueabihf ;;
    i686) cmake -S . -B build/cross-i686 "${plain[@]}" "${cross[@]}" -DLAB_CROSS_TRIPLE=i686-linux-gnu ;;
  esac
}
folder() {
  case $1 in
    linux) echo build/default ;;
    windows) echo build/mingw ;;
    *) echo "build/cross-$1" ;;
  esac
}

runnable=()
for s in "${sides[@]}"; do
  echo "== $s: building $target"
  start=$SECONDS
  configure "$s" >/dev/null
  cmake --build "$(folder "$s")" --target "$target"
  echo "   built in $((SECONDS - start)) s"
  if [ "$s" = haswell ] && ! { grep -qw avx2 /proc/cpuinfo && grep -qw fma /proc/cpuinfo; }; then
    echo "   not run: this processor has no AVX2 and FMA"
    continue
  fi
  runnable+=("$s")
done

# side <name> [arguments]: runs a side's driver, through the emulator its build
# names (wine, qemu), as its own tests would be run. Windows's text-mode
# standard output ends lines with CR LF.
side() {
  local name=$1 dir emulator=()
  shift
  dir=$(folder "$name")
  IFS=';' read -ra emulator < <(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$dir/CMakeCache.txt") || true
  if [ "$name" = windows ]; then
    "${emulator[@]}" "$dir/bin/$target.exe" "$@" | tr -d '\r'
  else
    "${emulator[@]}" "$dir/tests/cross/$target" "$@"
  fi
}

# The three programs' end-to-end tests (the default build's) against the
# aarch64 and armhf programs, under qemu-user: the same screens, reports and
# codes as on x86-64.
e2e() {
  local tests
  cmake --build build/default --target e2e_tests_qemu >/dev/null
  mapfile -t tests <build/default/tests/e2e_tests_qemu.txt
  local pids=() s
  for s in aarch64 armhf; do
    cmake --build "$(folder "$s")" --target Fillgen lab_a lab_b >/dev/null
  done
  for s in aarch64 armhf; do  # side by side: the tests mostly wait for the programs
    (
      start=$SECONDS
      for t in "${tests[@]}"; do
        LAB_E2E_RUNNER=$PWD/scripts/e2e_runner.sh LAB_E2E_PLATFORM=posix LAB_QEMU_BUILD=$PWD/$(folder "$s") \
          build/default/tests/"$t" --gtest_brief=1 >"$work/$s.$t" 2>&1 || { cat "$work/$s.$t"; echo "$t failed on $s" >&2; exit 1; }
      done
      echo "== the end-to-end tests of the three programs on $s, under qemu: passed ($((SECONDS - start)) s)"
    ) &
    pids+=($!)
  done
  local failed=0 pid
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  return $failed
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every side at once, each timed on its own.
pids=()
for s in "${runnable[@]}"; do
  (start=$SECONDS; side "$s" "$seed" "$cases" >"$work/$s"; echo $((SECONDS - start)) >"$work/$s.time") &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { echo "${runnable[$i]}: the driver failed" >&2; failed=1; }
done
[ "$failed" -eq 0 ] || exit 1

echo "== seed $seed, $cases cases: operation, then each side's digest (${runnable[*]}); seconds per side:"
for s in "${runnable[@]}"; do printf ' %s %s' "$s" "$(cat "$work/$s.time")"; done
echo
files=()
for s in "${runnable[@]}"; do files+=("$work/$s"); done
awk 'FNR == 1 { ++file }
     file == 1 { order[++n] = $1 }
     { digest[file, $1] = $3 }
     END { for (i = 1; i <= n; ++i) { op = order[i]; line = sprintf("%-9s", op); mark = ""
             for (f = 1; f <= file; ++f) {
               line = line " " digest[f, op]
               if (digest[f, op] != digest[1, op]) mark = "  DIFFERENT"
             }
             print line mark } }' "${files[@]}" | tee "$work/table"
different=$(awk '/DIFFERENT$/ { print $1 }' "$work/table")
operations=$(wc -l <"$work/linux")
same_count=1
for s in "${runnable[@]}"; do [ "$(wc -l <"$work/$s")" -eq "$operations" ] || same_count=0; done
if [ -z "$different" ] && [ "$operations" -gt 0 ] && [ "$same_count" -eq 1 ]; then
  echo "the same bits on every side (${#runnable[@]} of ${#sides[@]} run; $SECONDS s)"
  e2e || exit 1
  exit 0
fi
[ -n "$different" ] || echo "the sides did not report the same operations" >&2

for op in $different; do
  side linux --dump "$op" "$seed" "$cases" >"$work/$op.linux"
  for s in "${runnable[@]}"; do
    [ "$s" = linux ] && continue
    side "$s" --dump "$op" "$seed" "$cases" >"$work/$op.$s"
    line=$( (cmp "$work/$op.linux" "$work/$op.$s" || true) | sed -n 's/.* line \([0-9]*\).*/\1/p')
    [ -n "$line" ] || continue
    echo "$op on $s differs from Linux; first at line $line (index, arguments = result):"
    echo "  linux: $(sed -n "${line}p" "$work/$op.linux")"
    echo "  $s: $(sed -n "${line}p" "$work/$op.$s")"
  done
done
exit 1
