#!/usr/bin/env bash
# Real48 gives the same bits everywhere. Builds the seeded differential driver
# for Linux (preset default) and for Windows (preset mingw, run under wine).
# Fails when any operation's digest differs from Linux's; for each one that
# differs, the first case that does is shown from both sides.
#
#   scripts/cross_differential.sh [seed [cases per operation]]   (48, 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seed=${1:-48}
cases=${2:-1000000}
targets=(real48_cross)

for preset in default mingw; do
  cmake --preset "$preset" -DLAB_CROSS=ON >/dev/null
  cmake --build --preset "$preset" --target "${targets[@]}"
done
# The Windows programs run as the mingw build's tests do, through its emulator.
IFS=';' read -ra wine < <(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' build/mingw/CMakeCache.txt)

# side <name> <program> [arguments]: runs a side's program; the Windows one
# under wine, whose text-mode standard output ends lines with CR LF.
side() {
  local name=$1 program=$2
  shift 2
  case $name in
    linux) build/default/tests/cross/"$program" "$@" ;;
    windows) "${wine[@]}" build/mingw/bin/"$program".exe "$@" | tr -d '\r' ;;
  esac
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sides=(linux windows)
for s in "${sides[@]}"; do side "$s" real48_cross "$seed" "$cases" >"$work/$s"; done

echo "== seed $seed: operation, cases, digests on Linux, on Windows"
awk 'FNR == 1 { ++file }
     file == 1 { order[++n] = $1; cases[$1] = $2 }
     { digest[file, $1] = $3 }
     END { for (i = 1; i <= n; ++i) { op = order[i]; mark = ""
             for (f = 2; f <= file; ++f) if (digest[f, op] != digest[1, op]) mark = "  DIFFERENT"
             printf "%-9s %s %s %s%s\n", op, cases[op], digest[1, op], digest[2, op], mark } }' \
  "$work/linux" "$work/windows" | tee "$work/table"
different=$(awk '/DIFFERENT$/ { print $1 }' "$work/table")
operations=$(wc -l <"$work/linux")
if [ -z "$different" ] && [ "$operations" -gt 0 ] &&
   [ "$(wc -l <"$work/windows")" -eq "$operations" ]; then
  echo "the same bits on every side ($SECONDS s)"
  exit 0
fi
[ -n "$different" ] || echo "the sides did not report the same operations" >&2

for op in $different; do
  side linux real48_cross --dump "$op" "$seed" "$cases" >"$work/$op.linux"
  for s in windows; do
    side "$s" real48_cross --dump "$op" "$seed" "$cases" >"$work/$op.$s"
    line=$( (cmp "$work/$op.linux" "$work/$op.$s" || true) | sed -n 's/.* line \([0-9]*\).*/\1/p')
    [ -n "$line" ] || continue
    echo "$op on $s differs from Linux; first at line $line (index, arguments = result):"
    echo "  linux: $(sed -n "${line}p" "$work/$op.linux")"
    echo "  $s: $(sed -n "${line}p" "$work/$op.$s")"
  done
done
exit 1
