#!/usr/bin/env bash
# The project as a consumer and a packager meet it: a plain build with no preset
# at -O3 and its tests; a build with nothing but a compiler and CMake; the
# installed kit and the Debian package, each with the solution template built
# against it; the manual pages. Ends with "N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.."
src=$PWD
out=$src/build/kit
rm -rf "$out"
mkdir -p "$out"
passed=0
failed=0
log=$out/log

check() {  # check <name> <command...>: runs the command, its output into the log
  local name=$1
  shift
  echo "== $name" >>"$log"
  if "$@" >>"$log" 2>&1; then
    echo "ok - $name"
    passed=$((passed + 1))
  else
    echo "FAILED - $name (see $log)"
    failed=$((failed + 1))
  fi
}

plain_build() {
  cmake -S "$src" -B "$out/plain" -DCMAKE_BUILD_TYPE=Release -DLAB_TESTS=ON &&
    cmake --build "$out/plain" -j "$(nproc)" &&
    ctest --test-dir "$out/plain" -j 8 --output-on-failure
}

# Without GoogleTest the tests are left out, with a status line, and the rest builds.
bare_build() {
  cmake -S "$src" -B "$out/bare" -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$out/bare.txt" &&
    grep -q "tests not built" "$out/bare.txt" &&
    cmake --build "$out/bare" -j "$(nproc)" &&
    ! [ -e "$out/bare/tests" ]
}

# solution <prefix> <folder>: the template, copied as a student would, built
# against the kit under <prefix> and run on the data file that the kit's Fillgen
# writes; its one printed answer shows, and its unfilled answers are all wrong.
solution() {
  rm -rf "$2" && cp -r "$src/examples/solution" "$2" && cd "$2" &&
    cmake -S . -B build -DCMAKE_PREFIX_PATH="$1" -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF &&
    grep -q "lab48_DIR:PATH=$1" build/CMakeCache.txt &&
    cmake --build build &&
    "$1/bin/Fillgen" 1 10 >/dev/null &&
    ./build/solution </dev/null >screen.txt &&
    LC_ALL=C grep -qF "$(echo "Ответ #2 =     0.0000" | iconv -f UTF-8 -t CP866)" screen.txt &&
    iconv -f CP866 -t UTF-8 rezr.pas >report.txt &&
    [ "$(grep -c 'O Ш И Б K A' report.txt)" -eq 8 ] &&
    grep -q 'З A Д A H И E   H E   B Ы П O Л H E H O.' report.txt
}

# No header of the operating system reaches a solution through the one include:
# every header that a header of the kit under <prefix> includes is the kit's own
# or one of the C++ library's (<unistd.h>, <sys/uio.h> and the like would show).
clean_include() {
  echo '#include <lab48/lab48.hpp>' >"$out/one_include.cpp" &&
    c++ -std=c++20 -fsyntax-only -H -I"$1/include" "$out/one_include.cpp" 2>"$out/one_include.txt" &&
    grep -q "$1/include/lab48/lab48.hpp" "$out/one_include.txt" &&
    awk -v kit="$1/include/lab48/" '
      /^\.+ / {
        depth = length($1); parent[depth] = $2
        if (depth > 1 && index(parent[depth - 1], kit) == 1 && index($2, kit) != 1 && ($2 ~ /\.h$/ || $2 !~ /\/c\+\+\//)) {
          print parent[depth - 1] " includes " $2; bad = 1
        }
      }
      END { exit bad }' "$out/one_include.txt"
}

# A student's solution of variant 3 and a student's slips (tests/kit/), built on
# the kit under <prefix> with one include and one target.
student_build() {
  rm -rf "$out/student" && mkdir -p "$out/student/run" &&
    cmake -S "$src/tests/kit" -B "$out/student/build" -DCMAKE_PREFIX_PATH="$1" \
          -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF &&
    grep -q "lab48_DIR:PATH=$1" "$out/student/build/CMakeCache.txt" &&
    cmake --build "$out/student/build"
}

# Its data files from the kit's Fillgen; its screen and its report, byte for byte,
# against texts worked out apart from the kit (tests/kit/expected_texts.py).
student_solution() {
  (cd "$out/student/run" &&
    "$1/bin/Fillgen" 10 8 >/dev/null && "$1/bin/Fillgen" 11 20 >/dev/null &&
    printf 'Ivanov\r\n\r\n' | ../build/student_solution >screen.txt &&
    iconv -f UTF-8 -t CP866 "$src/tests/kit/student_screen.txt" | cmp - screen.txt &&
    iconv -f UTF-8 -t CP866 "$src/tests/kit/student_report.txt" | cmp - rezr.pas)
}

# location <marker>: what a run-time error at the statement marked "// slip:
# <marker>" in student_slips.cpp shows: the checksum of the file's name (FNV-1a,
# its halves combined) and the line, both in hexadecimal.
location() {
  local name=student_slips.cpp line hash=2166136261 i c
  line=$(grep -n "// slip: $1\$" "$src/tests/kit/$name" | cut -d: -f1)
  for ((i = 0; i < ${#name}; i++)); do
    printf -v c '%d' "'${name:i:1}"
    hash=$(( ((hash ^ c) * 16777619) & 0xFFFFFFFF ))
  done
  printf '%04X:%04X' $(( (hash ^ (hash >> 16)) & 0xFFFF )) "$line"
}

# The slips: an index outside an array is error 201; what std::cout holds comes
# out, piped, before a division by zero's message, synchronised with stdio or
# not; a printf line before the check comes before its prompt.
student_slips() {
  (cd "$out/student/run" &&
    { ../build/student_slips index >index.txt; [ $? -eq 201 ]; } &&
    printf 'Runtime error 201 at %s.\r\n' "$(location index)" | cmp - index.txt &&
    { ../build/student_slips divide | cat >divide.txt; [ "${PIPESTATUS[0]}" -eq 200 ]; } &&
    printf 'Variant 3, task 1:\nthe sum is Runtime error 200 at %s.\r\n' "$(location divide)" | cmp - divide.txt &&
    { ../build/student_slips unsynchronised | cat >unsynchronised.txt; [ "${PIPESTATUS[0]}" -eq 200 ]; } &&
    printf 'the sum is Runtime error 200 at %s.\r\n' "$(location unsynchronised)" | cmp - unsynchronised.txt &&
    printf '\r\n' | ../build/student_slips printf >printf.txt &&
    { printf 'Variant 3\n'; printf '%s\r\n' "$(printf '%038d' 0 | tr 0 -)" \
        "$(echo ' укажите, пожалуйста, свою фамилию    ' | iconv -f UTF-8 -t CP866)" "$(printf '%038d' 0 | tr 0 -)"
    } | cmp - printf.txt)
}

# The slips that must not build, each stopped with a message that says what is
# wrong, against the headers under <prefix>; without them the file builds.
student_refusals() {
  local build=(c++ -std=c++20 -fsyntax-only -I"$1/include" "$src/tests/kit/student_slips.cpp")
  "${build[@]}" &&
    ! "${build[@]}" -DSLIP_ITEM_LIST >"$out/student/item_list.txt" 2>&1 &&
    grep -q 'ItemCodeOutside11To90' "$out/student/item_list.txt" &&
    ! "${build[@]}" -DSLIP_DOUBLE >"$out/student/double.txt" 2>&1 &&
    grep -q '0\.65_r48' "$out/student/double.txt"
}

# The main job with the programs in <bin>, against the same road with the programs
# just built.
main_job() {
  bash "$src/scripts/road.sh" "$1" "$out/road.$2" >"$out/road.$2.txt" &&
    mkdir -p "$out/built" && for p in fillgen/Fillgen lab_a/lab_a lab_b/lab_b; do cp "$out/plain/$p" "$out/built/"; done &&
    bash "$src/scripts/road.sh" "$out/built" "$out/road.$2" >"$out/road.built.txt" &&
    diff "$out/road.$2.txt" "$out/road.built.txt" && grep -q 'ПPABИЛЬHO PEШEHЫ   7' "$out/road.$2.txt"
}

install_tree() {
  cmake --install "$out/plain" --prefix "$out/prefix" &&
    for f in bin/Fillgen bin/lab_a bin/lab_b share/man/man1/lab_b.1.gz share/man/man3/lab48.3.gz \
             include/lab48/lab48.hpp include/lab48/real48.hpp \
             lib/cmake/lab48/lab48Config.cmake lib/cmake/lab48/lab48ConfigVersion.cmake; do
      [ -e "$out/prefix/$f" ] || { echo "missing $f"; return 1; }
    done &&
    # The system's own layers stay out of the kit (ctest's installed_headers lists them all).
    for f in include/lab48/os.hpp include/lab48/console_coding.hpp include/lab48/os_error.hpp \
             include/lab48/text_io.hpp include/lab48/record_file.hpp; do
      [ ! -e "$out/prefix/$f" ] || { echo "installed $f"; return 1; }
    done
}

deb_package() {
  bash "$src/scripts/package.sh" "$out/package" &&
    deb=$(ls "$out"/package/lab48_*.deb) &&
    dpkg-deb -I "$deb" | grep -q "Package: lab48" &&
    dpkg-deb -x "$deb" "$out/root" &&
    [ -x "$out/root/usr/bin/lab_b" ] && [ -e "$out/root/usr/share/man/man1/Fillgen.1.gz" ]
}

man_lint() {
  for page in "$src"/man/*.[13]; do
    warnings=$(groff -man -ww -z "$page" 2>&1) || return 1
    [ -z "$warnings" ] || { echo "$page: $warnings"; return 1; }
    mandoc -T lint "$page" || return 1
  done
}

check "plain build at -O3 with its tests" plain_build
check "configure with no test libraries" bare_build
check "install into a prefix" install_tree
check "solution template against the installed prefix" solution "$out/prefix" "$out/solution.prefix"
check "the one include brings no header of the operating system" clean_include "$out/prefix"
check "a student's solution and slips build on the installed prefix" student_build "$out/prefix"
check "the student's solution: screen and report byte for byte" student_solution "$out/prefix"
check "the student's slips: errors 201 and 200, pending output first" student_slips
check "the student's slips that must not build" student_refusals "$out/prefix"
check "Debian package" deb_package
check "main job with the package's programs" main_job "$out/root/usr/bin" deb
check "solution template against the package's CMake files" solution "$out/root/usr" "$out/solution.deb"
check "manual pages lint cleanly" man_lint

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
