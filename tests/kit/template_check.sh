#!/usr/bin/env bash
# The solution template as a student takes it from a kit: copied out of
# <kit>/share/doc/lab48/examples/solution, built against <kit> and run on the
# data file that the kit's own Fillgen writes. Its one printed answer shows,
# and its unfilled answers are all wrong. For Windows, give the toolchain file
# and the runner of its programs (scripts/wine.sh <prefix>).
#
#   template_check.sh <kit> <work folder> [<toolchain file> <runner...>]
set -euo pipefail
kit=$(cd "$1" && pwd)
work=$2
configure=()
run=()
exe=
if [ $# -gt 2 ]; then
  configure=(-DCMAKE_TOOLCHAIN_FILE="$3")
  run=("${@:4}")
  exe=.exe
fi

rm -rf "$work"
mkdir -p "$work"
cp -r "$kit/share/doc/lab48/examples/solution" "$work/solution"
cd "$work/solution"
cmake -S . -B build -G Ninja "${configure[@]}" -DCMAKE_PREFIX_PATH="$kit" \
      -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF >configure.log
# The kit given, not another one installed on the machine.
grep -qF "lab48_DIR:PATH=$kit/" build/CMakeCache.txt || { echo "lab48 was not found in $kit"; exit 1; }
cmake --build build
"${run[@]}" "$kit/bin/Fillgen$exe" 1 10 </dev/null >/dev/null
"${run[@]}" "build/solution$exe" </dev/null >screen.txt
LC_ALL=C grep -qF "$(echo "Ответ #2 =     0.0000" | iconv -f UTF-8 -t CP866)" screen.txt ||
  { echo "the template's printed answer is missing from its screen"; exit 1; }
iconv -f CP866 -t UTF-8 rezr.pas >report.txt
wrong=$(grep -c 'O Ш И Б K A' report.txt || true)
[ "$wrong" -eq 8 ] || { echo "the report judges $wrong answers wrong, not 8"; exit 1; }
grep -q 'З A Д A H И E   H E   B Ы П O Л H E H O.' report.txt || { echo "the report lacks its verdict"; exit 1; }
echo "the template builds against $kit and runs"
