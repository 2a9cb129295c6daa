#!/usr/bin/env bash
# download_check.sh <unpacked zip folder> <work> <wine.sh> <prefix>: the Windows
# download as its user meets it, in folders whose names hold a space, "&" and
# Cyrillic letters: README.txt's console steps in cmd.exe, as written, with
# the unpacked folder's path put in and a user folder of such a name; then
# run-main-job.cmd from such a folder, and alone, as Explorer's view of the
# zip extracts it; a solution built with pkg-config's line. (PowerShell's
# steps need a PowerShell, which wine lacks.)
set -euo pipefail
kit=$1 work=$2
shift 2
wine=("$@")
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
folder="$work/Лаб & работа (48)"
home="$work/Студент & Co"
mkdir -p "$folder" "$home"
cp -r "$kit" "$folder/"
unpacked="$folder/$(basename "$kit")"
windows() { printf 'Z:%s' "${1//\//\\}"; }

# The manual as a browser shows it: no blank line between the lines of an
# example, the pages linked to one another and from index.html, the zip's
# own paths, and no program that the zip lacks.
manual=$kit/manual
for page in Fillgen.1 lab_a.1 lab_b.1 lab48.3; do
  ! awk '/<pre>/ {p = 1} p && /<br\/>/ {bad = 1} /<\/pre>/ {p = 0} END {exit !bad}' "$manual/$page.html" ||
    { echo "$page.html has <br/> inside <pre>"; exit 1; }
  grep -q "href=\"$page.html\"" "$manual/index.html" || { echo "index.html does not link $page.html"; exit 1; }
done
grep -q 'href="lab48.3.html"' "$manual/lab_b.1.html" && grep -q 'href="Fillgen.1.html"' "$manual/lab_a.1.html" ||
  { echo "the pages do not link to one another"; exit 1; }
! grep -l 'lab48-report\|/usr/local' "$manual"/*.html || { echo "a page names the teacher's tool or a Linux path"; exit 1; }
grep -qF 'win64\include\lab48\' "$manual/lab48.3.html" || { echo "lab48.3.html does not name the zip's include folder"; exit 1; }
# Each program with its version and its manifest.
for program in Fillgen lab_a lab_b; do
  grep -qa 'longPathAware' "$kit/bin/$program.exe" || { echo "$program.exe has no manifest"; exit 1; }
  LC_ALL=C grep -qaP 'F\x00i\x00l\x00e\x00V\x00e\x00r\x00s\x00i\x00o\x00n' "$kit/bin/$program.exe" ||
    { echo "$program.exe has no version resource"; exit 1; }
done

# The steps of "The same by hand" for cmd.exe, the unpacked folder's path
# taken from the environment: cmd.exe reads a batch file in a code page of
# its own, which holds no Cyrillic letter under wine; the expansion of a
# variable is where a name's "&" and spaces bite.
steps=$(tr -d '\r' <"$unpacked/README.txt" |
        awk '/^In cmd.exe:$/ {f = 1; next} f && /^$/ && n {exit} f && /^  / {n = 1; sub(/^  /, ""); print}')
[ "$(printf '%s\n' "$steps" | grep -c Fillgen)" -eq 8 ] || { echo "no cmd.exe steps in README.txt"; exit 1; }
{
  printf '@echo off\r\nset "USERPROFILE=%%LAB48_HOME%%"\r\n'
  printf '%s\n' "$steps" | sed -e 's/C:\\the unpacked folder/%LAB48_KIT%/' -e 's/$/\r/'
  printf 'exit /b %%errorlevel%%\r\n'
} >"$work/steps.cmd"
# The first program reads the pipe to its end (a buffered reader): lab_a, the
# last, finds no surname, and its report has none.
(cd "$work" && printf 'Ivanov\r\n\r\n' |
   LAB48_KIT=$(windows "$unpacked") LAB48_HOME=$(windows "$home") "${wine[@]}" cmd /c steps.cmd >"$work/steps.txt")
[ "$(ls "$home/lab48-work" | tr '\n' ' ')" = \
  "isx108.isx isx110.isx isx1115.isx isx1124.isx isx158.isx isx649.isx isx650.isx isx712.isx rezr.pas " ] ||
  { echo "README.txt's steps left $(ls "$home/lab48-work" | tr '\n' ' ')"; exit 1; }
# Nothing beside the work folder: no stray folder of a name cut at a blank.
[ "$(ls "$home")" = lab48-work ] || { echo "stray folders in $home: $(ls "$home")"; exit 1; }
[ "$(iconv -f CP866 -t UTF-8 "$home/lab48-work/rezr.pas" | grep -c 'ПO ПУHKTУ')" -eq 10 ]

# run-main-job.cmd beside bin\, in the folder of such a name: the whole job,
# and the result README.txt calls right.
(cd "$unpacked" && printf 'Ivanov\r\n\r\n' | "${wine[@]}" cmd /c run-main-job.cmd >"$work/main-job.txt")
grep -qa '^Done: lab_b judges 7 of its 8 items right, lab_a 7 of its 10' "$work/main-job.txt"
grep -qa "^The main job, in \"Z:.*(48).*work\"" "$work/main-job.txt" || { cat "$work/main-job.txt"; exit 1; }
iconv -f CP866 -t UTF-8 "$unpacked/work/rezr.pas" | grep -q 'ИЗ 10 ПУHKTOB'
iconv -f CP866 -t UTF-8 "$unpacked/work/rezr.pas" | grep -q 'ПPABИЛЬHO PEШEHЫ   7'

# Alone, as the zip's view in Explorer extracts it: told to unpack the zip.
mkdir "$work/alone"
cp "$unpacked/run-main-job.cmd" "$work/alone/"
status=0
(cd "$work/alone" && printf '\r\n' | "${wine[@]}" cmd /c run-main-job.cmd >"$work/alone.txt") || status=$?
[ "$status" -eq 2 ] || { echo "run-main-job.cmd alone ended with $status"; exit 1; }
grep -qa 'unpack the zip' "$work/alone.txt"
! [ -e "$work/alone/work" ] || { echo "run-main-job.cmd alone made a work folder"; exit 1; }
# A solution built with pkg-config's one line against the kit, in a folder
# whose name has no blank (pkg-config's line splits a name at its blanks): it
# links (no sanitizer run-time needed), statically (no DLL of MinGW), and an
# integer division by zero is error 200 at its line.
slips=$here/../kit/student_slips.cpp
mkdir "$work/plain"
cp -r "$kit" "$work/plain/lab48"
PKG_CONFIG_PATH="$work/plain/lab48/lib/pkgconfig" pkg-config --cflags --libs lab48 >"$work/pc.txt"
# shellcheck disable=SC2046
x86_64-w64-mingw32-g++-posix "$slips" $(cat "$work/pc.txt") -o "$work/slips.exe"
! x86_64-w64-mingw32-objdump -p "$work/slips.exe" | grep -E "DLL Name: lib(stdc|gcc|winpthread)" ||
  { echo "the solution needs MinGW's DLLs"; exit 1; }
name=student_slips.cpp hash=2166136261
for ((i = 0; i < ${#name}; i++)); do
  printf -v c '%d' "'${name:i:1}"
  hash=$(( ((hash ^ c) * 16777619) & 0xFFFFFFFF ))
done
line=$(grep -n '// slip: integer_divide$' "$slips" | cut -d: -f1)
status=0
(cd "$work" && "${wine[@]}" ./slips.exe integer_divide >"$work/divide.txt") || status=$?
[ "$status" -eq 200 ] || { echo "integer_divide: status $status"; exit 1; }
printf 'k = Runtime error 200 at %04X:%04X.\r\n' $(( (hash ^ (hash >> 16)) & 0xFFFF )) "$line" | cmp - "$work/divide.txt"
echo "the download's steps and its main job run in folders named with blanks, & and Cyrillic letters"
