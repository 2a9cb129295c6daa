#!/usr/bin/env bash
# Real48 on Linux and on Windows, bit for bit. Builds the bound check of the C
# library's functions and the seeded differential driver for Linux (preset
# default) and Windows (preset mingw), runs the Windows programs under wine, and
# fails when a trusted function breaks its bound on either platform or when any
# operation's digest differs; for each one that differs, the first case that
# does is shown from both sides.
#
#   scripts/cross_differential.sh [seed [cases per operation]]   (48, 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
seed=${1:-48}
cases=${2:-1000000}

for preset in default mingw; do
  cmake --preset "$preset" -DLAB_CROSS=ON >/dev/null
  cmake --build --preset "$preset" --target real48_cross libm_bound_check
done
linux=build/default/tests/cross
windows=build/mingw/tests/cross
export WINEPREFIX="${WINEPREFIX:-$PWD/build/mingw/wineprefix}" WINEDEBUG=-all

echo "== the C library's error bounds, Linux"
"$linux/libm_bound_check"
echo "== the C library's error bounds, Windows (wine)"
wine "$windows/libm_bound_check.exe" | tr -d '\r'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$linux/real48_cross" "$seed" "$cases" >"$work/linux"
# The Windows program writes its standard output in text mode: CR LF.
wine "$windows/real48_cross.exe" "$seed" "$cases" | tr -d '\r' >"$work/windows"
echo "== seed $seed: operation, cases, Linux digest, Windows digest"
awk 'NR == FNR { cases[$1] = $2; linux[$1] = $3; order[++n] = $1; next }
     { windows[$1] = $3 }
     END { for (i = 1; i <= n; ++i) { op = order[i]
             printf "%-9s %s %s %s%s\n", op, cases[op], linux[op], windows[op], linux[op] == windows[op] ? "" : "  DIFFERENT" } }' \
  "$work/linux" "$work/windows" | tee "$work/table"
different=$(awk '/DIFFERENT$/ { print $1 }' "$work/table")
if [ -z "$different" ] && [ -s "$work/linux" ] && [ "$(wc -l <"$work/linux")" -eq "$(wc -l <"$work/windows")" ]; then
  echo "same bits on both platforms"
  exit 0
fi
[ -n "$different" ] || echo "the two drivers did not report the same operations" >&2

for op in $different; do
  "$linux/real48_cross" --dump "$op" "$seed" "$cases" >"$work/$op.linux"
  wine "$windows/real48_cross.exe" --dump "$op" "$seed" "$cases" | tr -d '\r' >"$work/$op.windows"
  line=$( (cmp "$work/$op.linux" "$work/$op.windows" || true) | sed -n 's/.* line \([0-9]*\).*/\1/p')
  echo "$op differs; first at case line ${line:-?} (index, arguments = result):"
  [ -n "$line" ] && { echo "  Linux:   $(sed -n "${line}p" "$work/$op.linux")"; echo "  Windows: $(sed -n "${line}p" "$work/$op.windows")"; }
done
exit 1
