#!/usr/bin/env bash
# The kit as a student and a packager meet it, one check a run, for the tests
# kit.* (tests/kit/kit_tests.cmake), which give every folder:
#
#   kit_check.sh install <build> <prefix>       cmake --install of the build into <prefix>
#   kit_check.sh one_include <prefix> <work>    no header of the operating system through the one include
#   kit_check.sh student_build <prefix> <work>  tests/kit built on the kit under <prefix>
#   kit_check.sh student_solution <prefix> <work>
#   kit_check.sh student_slips <work>
#   kit_check.sh keyboard <prefix> <work>       student_keyboard.cpp with pkg-config's line, on a pipe
#   kit_check.sh package <folder> <root>        every .deb in <folder> unpacked into <root>
#   kit_check.sh main_job <root> <bin> <work>   the main job with the package's programs and those in <bin>
#   kit_check.sh template <kit> <work> [<root>] the solution template against <kit> (template_check.sh)
#   kit_check.sh bare_configure <work>          a configure that finds no test library
#   kit_check.sh quick_start <work> <build>     README.md's quick start as written, in <work>
#
# A check against the package ends with status 77 (skipped) when there is none.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
check=$1
shift

skip_without_package() {  # skip_without_package <root>
  [ -e "$1/unpacked" ] || { echo "no package in build/package: bash scripts/package.sh makes it"; exit 77; }
}

case $check in
install)
  build=$1 prefix=$2
  rm -rf "$prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  for f in bin/Fillgen bin/lab_a bin/lab_b share/man/man1/lab_b.1.gz share/man/man3/lab48.3.gz \
           include/lab48/lab48.hpp include/lab48/real48.hpp \
           lib/cmake/lab48/lab48Config.cmake lib/cmake/lab48/lab48ConfigVersion.cmake \
           share/doc/lab48/examples/solution/CMakeLists.txt; do
    [ -e "$prefix/$f" ] || { echo "missing $f"; exit 1; }
  done
  # Only the four programs are installed: no test and no benchmark.
  programs=$(cd "$prefix/bin" && ls | tr '\n' ' ')
  [ "$programs" = "Fillgen lab48-report lab_a lab_b " ] || { echo "bin/ holds $programs"; exit 1; }
  # The system's own layers stay out of the kit (the test installed_headers lists them all).
  for f in include/lab48/os.hpp include/lab48/console_coding.hpp include/lab48/os_error.hpp \
           include/lab48/text_io.hpp include/lab48/record_file.hpp; do
    [ ! -e "$prefix/$f" ] || { echo "installed $f"; exit 1; }
  done
  ;;

one_include)
  # Every header that a header of the kit under <prefix> includes is the kit's
  # own or one of the C++ library's (<unistd.h>, <sys/uio.h> and the like would show).
  prefix=$1 work=$2
  mkdir -p "$work"
  echo '#include <lab48/lab48.hpp>' >"$work/one_include.cpp"
  c++ -std=c++20 -fsyntax-only -H -I"$prefix/include" "$work/one_include.cpp" 2>"$work/one_include.txt"
  grep -q "$prefix/include/lab48/lab48.hpp" "$work/one_include.txt" || { echo "the kit's header was not read"; exit 1; }
  awk -v kit="$prefix/include/lab48/" '
    /^\.+ / {
      depth = length($1); parent[depth] = $2
      if (depth > 1 && index(parent[depth - 1], kit) == 1 && index($2, kit) != 1 &&
          ($2 ~ /\.h$/ || $2 !~ /\/c\+\+\//)) {
        print parent[depth - 1] " includes " $2; bad = 1
      }
    }
    END { exit bad }' "$work/one_include.txt"
  ;;

student_build)
  # A student's solution of variant 3 and a student's slips, with one include
  # and one target.
  prefix=$1 work=$2
  rm -rf "$work"
  mkdir -p "$work"
  cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF >"$work/configure.log"
  grep -qF "lab48_DIR:PATH=$prefix/" "$work/build/CMakeCache.txt" || { echo "lab48 was not found in $prefix"; exit 1; }
  cmake --build "$work/build"
  # Starting processes is lab48-report's alone: nothing a solution links
  # brings it along.
  for program in student_solution student_slips; do
    if nm "$work/build/$program" | grep -wE 'fork|execv|mkdtemp|sigtimedwait'; then
      echo "$program links the starting of processes"
      exit 1
    fi
  done
  ;;

stdlib_mismatch)
  # The kit's C++ standard library against another one in the solution's
  # build: refused when the solution's build is configured, with the remedy.
  prefix=$1 work=$2
  rm -rf "$work"
  mkdir -p "$work"
  grep -qs '_lab48_kit_library "libstdc++"' "$prefix"/lib*/cmake/lab48/lab48Config.cmake ||
    { echo "the kit in $prefix is not built with libstdc++"; exit 77; }
  echo 'int main() {}' | clang++ -stdlib=libc++ -x c++ - -o "$work/libcxx" 2>/dev/null || { echo "no libc++ for clang++"; exit 77; }
  ! cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF >"$work/configure.log" 2>&1 ||
    { echo "a solution of the other standard library was configured"; exit 1; }
  # CMake folds the message into lines.
  tr -s ' \n' '  ' <"$work/configure.log" |
    grep -q "is built with libstdc++, and this build uses libc++ .*: build the solution without -stdlib=libc++" ||
    { cat "$work/configure.log"; exit 1; }
  ;;

student_solution)
  # Its data files from the kit's Fillgen; its screen and its report, byte for
  # byte, against texts worked out apart from the kit, made afresh by expected_texts.py.
  # Each run of the student's programs in a folder of its own: the slips write
  # a report too, and the two checks run at once.
  prefix=$1 work=$2
  rm -rf "$work/solution"
  mkdir -p "$work/solution"
  cd "$work/solution"
  python3 "$here/expected_texts.py" "$work"
  "$prefix/bin/Fillgen" 10 8 >/dev/null
  "$prefix/bin/Fillgen" 11 20 >/dev/null
  printf 'Ivanov\r\n\r\n' | ../build/student_solution >screen.txt
  iconv -f UTF-8 -t CP866 "$work/student_screen.txt" | cmp - screen.txt
  iconv -f UTF-8 -t CP866 "$work/student_report.txt" | cmp - rezr.pas
  ;;

keyboard)
  # Built without CMake, with the one line lab48(3) gives, and run on a pipe
  # that holds the three lines it reads and then the surname: its screen and
  # report byte for byte, the surname whole.
  prefix=$1 work=$2
  rm -rf "$work"
  mkdir -p "$work"
  cd "$work"
  python3 "$here/expected_texts.py" "$work"
  pc=$(find "$prefix" -name lab48.pc)
  [ -n "$pc" ] || { echo "no lab48.pc under $prefix"; exit 1; }
  export PKG_CONFIG_PATH=$(dirname "$pc")
  g++ -std=c++20 "$here/student_keyboard.cpp" $(pkg-config --cflags --libs lab48) -o student_keyboard
  { printf '9\n33.5238\n'; echo 'группа 5'; echo 'Петров-Водкин'; echo; } | iconv -f UTF-8 -t CP866 >input.txt
  ./student_keyboard <input.txt | cat >screen.txt
  iconv -f UTF-8 -t CP866 keyboard_screen.txt | cmp - screen.txt
  iconv -f UTF-8 -t CP866 keyboard_report.txt | cmp - rezr.pas
  ;;

student_slips)
  # An index outside an array is error 201; what std::cout holds comes out,
  # piped, before a division by zero's message, synchronised with stdio or
  # not; a printf line before the check comes before its prompt; an integer
  # division by zero is error 200 at the slip's line, as any other error; a
  # number that cannot be read is 106.
  work=$1
  rm -rf "$work/slips"
  mkdir -p "$work/slips"
  cd "$work/slips"
  # location <marker>: what a run-time error at the statement marked "// slip:
  # <marker>" in student_slips.cpp shows: the checksum of the file's name
  # (FNV-1a, its halves combined) and the line, both in hexadecimal.
  location() {
    local name=student_slips.cpp line hash=2166136261 i c
    line=$(grep -n "// slip: $1\$" "$here/$name" | cut -d: -f1)
    for ((i = 0; i < ${#name}; i++)); do
      printf -v c '%d' "'${name:i:1}"
      hash=$(( ((hash ^ c) * 16777619) & 0xFFFFFFFF ))
    done
    printf '%04X:%04X' $(( (hash ^ (hash >> 16)) & 0xFFFF )) "$line"
  }
  status=0
  ../build/student_slips index >index.txt || status=$?
  [ "$status" -eq 201 ] || { echo "index: status $status"; exit 1; }
  printf 'Runtime error 201 at %s.\r\n' "$(location index)" | cmp - index.txt
  for slip in divide unsynchronised; do
    { status=0; ../build/student_slips "$slip" || status=$?; echo "$status" >"$slip.status"; } | cat >"$slip.txt"
    [ "$(cat "$slip.status")" -eq 200 ] || { echo "$slip: status $(cat "$slip.status")"; exit 1; }
  done
  printf 'Variant 3, task 1:\nthe sum is Runtime error 200 at %s.\r\n' "$(location divide)" | cmp - divide.txt
  { status=0; ../build/student_slips integer_divide || status=$?; echo "$status" >integer_divide.status; } | cat >integer_divide.txt
  [ "$(cat integer_divide.status)" -eq 200 ] || { echo "integer_divide: status $(cat integer_divide.status)"; exit 1; }
  printf 'k = Runtime error 200 at %s.\r\n' "$(location integer_divide)" | cmp - integer_divide.txt
  status=0
  echo 'abc' | ../build/student_slips read >read.txt || status=$?
  [ "$status" -eq 106 ] || { echo "read: status $status"; exit 1; }
  printf 'a number: Runtime error 106 at %s.\r\n' "$(location read)" | cmp - read.txt
  printf 'the sum is Runtime error 200 at %s.\r\n' "$(location unsynchronised)" | cmp - unsynchronised.txt
  printf '\r\n' | ../build/student_slips printf >printf.txt
  line=$(printf '%038d' 0 | tr 0 -)
  { printf 'Variant 3\n'
    printf '%s\r\n' "$line" "$(echo ' укажите, пожалуйста, свою фамилию    ' | iconv -f UTF-8 -t CP866)" "$line"
  } | cmp - printf.txt
  ;;

package)
  # Whatever packages scripts/package.sh left: the programs' and the kit's.
  folder=$1 root=$2
  rm -rf "$root"
  mkdir -p "$root"
  debs=("$folder"/*.deb)
  [ -e "${debs[0]}" ] || { echo "no package in $folder: bash scripts/package.sh makes it"; exit 77; }
  for deb in "${debs[@]}"; do
    dpkg-deb -I "$deb" >/dev/null
    dpkg-deb -x "$deb" "$root"
  done
  [ -x "$root/usr/bin/lab_b" ] || { echo "no usr/bin/lab_b in ${debs[*]}"; exit 1; }
  [ -e "$root/usr/share/man/man1/Fillgen.1.gz" ] || { echo "no Fillgen(1) in ${debs[*]}"; exit 1; }
  touch "$root/unpacked"
  ;;

template)
  # template <kit> <work> [<package root>]: skipped without the package.
  [ $# -lt 3 ] || skip_without_package "$3"
  bash "$here/template_check.sh" "$1" "$2"
  ;;

main_job)
  # The road of a typical event with the package's programs and with the
  # installed ones: the same screens and reports, seven answers right.
  root=$1 installed=$2 work=$3
  skip_without_package "$root"
  mkdir -p "$work"
  # One work folder for both, as the road names it.
  bash "$src/scripts/road.sh" "$root/usr/bin" "$work" >"$work.package.txt"
  bash "$src/scripts/road.sh" "$installed" "$work" >"$work.installed.txt"
  diff "$work.package.txt" "$work.installed.txt"
  grep -q 'ПPABИЛЬHO PEШEHЫ   7' "$work.package.txt" || { echo "the main job's report is not seven right"; exit 1; }
  ;;

bare_configure)
  # Without GoogleTest the tests are left out, with a status line; what is left
  # is what the package builds.
  work=$1
  rm -rf "$work"
  mkdir -p "$work"
  cmake -S "$src" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work.txt"
  grep -q "tests not built" "$work.txt" || { echo "no status line on the missing tests"; exit 1; }
  ! [ -e "$work/tests" ] || { echo "the tests' folder was configured"; exit 1; }
  ! grep -q real48_test "$work/build.ninja" || { echo "a unit test was configured"; exit 1; }
  ;;

quick_start)
  # The README's quick start, its shell block run as written by bash -e, in a
  # clean folder: a copy of the source tree without its builds, a home of its
  # own, an environment with nothing of this build's; the surname and Enter
  # typed on standard input. The kit built and installed, the template copied,
  # its data file written, the solution built and run: its printed answer, and
  # a report of Petrov's with every unfilled answer wrong.
  work=$1 build=$2
  rm -rf "$work"
  mkdir -p "$work/home" "$work/lab48"
  # The copy leaves out the builds, this one wherever it lies in the tree.
  leave_out=(--exclude=./build --exclude=./.git)
  case $build in "$src"/*) leave_out+=(--exclude="./${build#"$src"/}") ;; esac
  tar -C "$src" "${leave_out[@]}" -cf - . | tar -C "$work/lab48" -xf -
  awk '/^<!-- the quick start/ { marked = 1; next }
       marked && /^```sh$/ { inside = 1; next }
       inside && /^```$/ { exit }
       inside { print }' "$src/README.md" >"$work/quick_start.sh"
  [ -s "$work/quick_start.sh" ] || { echo "README.md has no quick start"; exit 1; }
  status=0
  (cd "$work/lab48" && printf 'Petrov\n\n' |
     env -i HOME="$work/home" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 bash -e "$work/quick_start.sh") \
    >"$work/screen.txt" 2>"$work/errors.txt" || status=$?
  [ "$status" -eq 0 ] || { tail -n 20 "$work/screen.txt" "$work/errors.txt"; echo "the quick start ended with $status"; exit 1; }
  solution=$work/home/my-solution
  [ -x "$work/home/lab48/bin/Fillgen" ] || { echo "no Fillgen in the quick start's prefix"; exit 1; }
  [ "$(stat -c %s "$solution/isx110.isx")" -eq 60 ] || { echo "no isx110.isx of ten records"; exit 1; }
  LC_ALL=C grep -qF "$(echo "Ответ #2 =     0.0000" | iconv -f UTF-8 -t CP866)" "$work/screen.txt" ||
    { echo "the template's printed answer is missing from its screen"; exit 1; }
  iconv -f CP866 -t UTF-8 "$solution/rezr.pas" >"$work/report.txt"
  grep -q 'Petrov' "$work/report.txt" || { echo "the report is not Petrov's"; exit 1; }
  wrong=$(grep -c 'O Ш И Б K A' "$work/report.txt" || true)
  [ "$wrong" -eq 8 ] || { echo "the report judges $wrong answers wrong, not 8"; exit 1; }
  ;;

*)
  echo "kit_check.sh: no check $check" >&2
  exit 2
  ;;
esac
