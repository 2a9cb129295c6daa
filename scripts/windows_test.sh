#!/usr/bin/env bash
# The Windows build, tested under wine: the mingw preset's build and unit tests;
# the end-to-end tests against its programs (preset wine); the package
# lab48-<version>-win64.zip, whose solution template is built with the cross
# compiler against the unpacked kit and run. Prints how long each part took.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
bash scripts/setup.sh windows
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

part() {  # part <name> <command...>
  local start=$SECONDS
  echo "== $1"
  shift
  "$@"
  echo "-- $((SECONDS - start)) s"
}

mingw() {
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw
  ctest --preset mingw
}

# The default preset's end-to-end tests, run against the Windows programs.
end_to_end() {
  cmake --preset default >/dev/null
  cmake --build --preset wine
  ctest --preset wine
}

# The zip as scripts/windows_package.sh makes it, twice, compared byte for byte.
# Its README.txt is for Notepad; its run-main-job.cmd runs the whole main job
# from a folder whose name holds a space and Cyrillic letters, as a user's
# folder does. Its template, as a student on Windows takes it, is built against
# the kit beside it and run (tests/kit/template_check.sh).
package() {
  local build=$src/build/zip
  local out=$build/unpacked
  bash scripts/windows_package.sh --check
  local zip
  zip=$(ls "$build"/lab48-*-win64.zip)
  rm -rf "$out"
  mkdir -p "$out/Студент Иванов"
  unzip -q "$zip" -d "$out/Студент Иванов"
  local kit
  kit=$(ls -d "$out/Студент Иванов"/lab48-*-win64)
  if grep -laF "$src/" "$kit"/bin/*.exe "$kit"/lib/*.a; then
    echo "the programs or libraries of $zip hold the checkout's folder name"
    return 1
  fi
  for f in README.txt run-main-job.cmd bin/Fillgen.exe bin/lab_a.exe bin/lab_b.exe bin/lab48-report.exe \
           include/lab48/lab48.hpp \
           lib/liblab48_real48.a lib/cmake/lab48/lab48Config.cmake manual/lab_b.1.html manual/lab48.3.html \
           share/man/man1/lab_b.1.gz share/doc/lab48/examples/solution/CMakeLists.txt; do
    [ -e "$kit/$f" ] || { echo "missing in $zip: $f"; return 1; }
  done
  # UTF-8 with its byte-order mark, every line ended by CR LF, the codes' table filled in.
  [ "$(head -c 3 "$kit/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ]
  if grep -qav $'\r$' "$kit/README.txt" "$kit/run-main-job.cmd"; then
    echo "a line of README.txt or run-main-job.cmd does not end with CR LF"
    return 1
  fi
  grep -qa '^  130  Ctrl-C' "$kit/README.txt"
  local wine=("$src/scripts/wine.sh" "$src/build/mingw/wineprefix")
  # The first run's standard input is a pipe, which lab_b reads to its end:
  # lab_a, the last, finds no surname.
  (cd "$kit" && printf 'Ivanov\r\n\r\n' | "${wine[@]}" cmd /c run-main-job.cmd >"$out/main-job.txt")
  grep -qa '^Done: lab_b judges 7 of its 8 items right' "$out/main-job.txt"
  grep -qa 'Press any key' "$out/main-job.txt"
  [ "$(ls "$kit/work" | tr '\n' ' ')" = \
    "isx108.isx isx110.isx isx1115.isx isx1124.isx isx158.isx isx649.isx isx650.isx isx712.isx rezr.pas " ]
  # lab_a's report: its ten items judged.
  [ "$(iconv -f CP866 -t UTF-8 "$kit/work/rezr.pas" | grep -c 'ПO ПУHKTУ')" -eq 10 ]
  # The teacher's tool reads the report by items; its rerun says it needs Linux.
  (cd "$kit" && "${wine[@]}" bin/lab48-report.exe --items work/rezr.pas >"$out/items.txt")
  grep -qa '^right per item' "$out/items.txt"
  if (cd "$kit" && "${wine[@]}" bin/lab48-report.exe --rerun bin/lab_a.exe work/rezr.pas 2>"$out/rerun.txt"); then
    echo "lab48-report.exe --rerun ran"
    return 1
  fi
  grep -qa 'the rerun needs Linux' "$out/rerun.txt"
  bash tests/kit/template_check.sh "$kit" "$out/template" "$src/cmake/mingw-w64-x86_64.cmake" "${wine[@]}"
  # README.txt's steps and run-main-job.cmd in folders named with blanks, "&"
  # and Cyrillic letters; a solution built with pkg-config's line.
  bash tests/windows/download_check.sh "$kit" "$out/download" "${wine[@]}"
  echo "$zip: reproducible, its main job runs, its template builds against its kit and runs"
}

total=$SECONDS
part "the Windows build and its unit tests under wine (preset mingw)" mingw
part "the end-to-end tests against the Windows programs under wine (preset wine)" end_to_end
part "the Windows package and its solution template" package
echo "== the Windows part took $((SECONDS - total)) s"
