#!/usr/bin/env bash
# The road of a typical event, with the programs in <bin> and in the fresh work
# folder <work>: Fillgen writes the eight data files, lab_b computes its answers
# and has them judged, then lab_a does the same from the built-in data. Screens
# and reports are shown converted from code page 866 to UTF-8.
set -euo pipefail
bin=$(cd "$1" && pwd)
slices=$(bash "$(dirname "$0")/lab_b_slices.sh")
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
surname=${SURNAME:-Ivanov}

show() { iconv -f CP866 -t UTF-8 | tr -d '\r'; }

echo "== Fillgen, in $work"
while read -r nc kc; do
  "$bin/Fillgen" "$nc" "$kc" </dev/null | show
done <<<"$slices"
echo
echo "== lab_b, with the surname $surname"
printf '%s\r\n\r\n' "$surname" | "$bin/lab_b" | show
echo
echo "== rezr.pas"
show < rezr.pas

echo
echo "== lab_a, with the surname $surname"
printf '%s\r\n' "$surname" | "$bin/lab_a" | show
echo
echo "== rezr.pas"
show < rezr.pas
