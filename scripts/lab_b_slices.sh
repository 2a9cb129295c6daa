#!/usr/bin/env bash
# Prints the slices of the data table that lab_b reads, "nc kc" one a line, in
# the order its tasks read them: Fillgen writes lab_b's data files when run with
# each. Taken from the program's own list, lab_b/data_slices.hpp.
set -euo pipefail
header="$(dirname "$0")/../lab_b/data_slices.hpp"
sed -n 's/^inline constexpr DataSlice k[A-Za-z0-9]*{\([0-9]*\), \([0-9]*\)};.*/\1 \2/p' "$header" | grep . ||
  { echo "no slices found in $header" >&2; exit 1; }
