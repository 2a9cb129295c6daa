#!/usr/bin/env bash
# Prints the slices of the data table that lab_b reads, "nc kc" one a line, in
# the order its tasks read them: Fillgen writes lab_b's data files when run with
# each. Taken from the one list, datafile/data_slices.txt.
set -euo pipefail
list="$(dirname "$0")/../datafile/data_slices.txt"
awk '!/^#/ { print $1, $2 }' "$list" | grep . || { echo "no slices found in $list" >&2; exit 1; }
