#!/usr/bin/env bash
# The Windows programs in a console as a user has one: wine's cmd in a terminal
# (tmux), whose own Ctrl-C handling is off (stty -isig), so that Ctrl-C reaches
# the console as a key, as it does on Windows. Fillgen shows a Cyrillic name
# as the file it writes has it. A Cyrillic surname is shown and
# stored in code page 866; Ctrl-C at the surname prompt ends lab_a and lab_b
# with 130, and an earlier report stays as it was.
#
#   windows_console_test.sh <folder of Fillgen.exe, lab_a.exe, lab_b.exe> <runner...>
#
# The runner runs a Windows program under wine: scripts/wine.sh <prefix>.
set -euo pipefail
programs=$(cd "$1" && pwd)
shift
work=$(mktemp -d)
socket=lab48-console-$$
export LANG=C.UTF-8 LC_ALL=C.UTF-8
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
for slice in "10 8" "15 8" "6 50" "7 12" "1 10" "11 15" "11 24" "6 49"; do
  # shellcheck disable=SC2086
  (cd "$work" && "$@" "$programs/Fillgen.exe" $slice >/dev/null)
done
printf 'OLD\r\n' >"$work/old.pas"

screen() { tmux -L "$socket" capture-pane -p -t console; }
# Waits until the screen's last line that is not empty is `pattern` (grep -E).
wait_for() {
  local pattern=$1
  for _ in $(seq 300); do
    if screen | grep -v '^ *$' | tail -1 | grep -qE -- "$pattern"; then return 0; fi
    sleep 0.1
  done
  echo "waited in vain for /$pattern/; the screen:"
  screen
  return 1
}
type_line() { tmux -L "$socket" send-keys -t console -l "$1"; tmux -L "$socket" send-keys -t console Enter; }
# The exit code of the last program, as the console shows it.
last_code() {
  tmux -L "$socket" send-keys -t console 'cls' Enter
  wait_for '>$'
  type_line 'echo code=%ERRORLEVEL%'
  wait_for '>$'
  screen | sed -n 's/^code=\([0-9]*\).*/\1/p' | tail -1
}
fail() { echo "FAIL: $*"; screen; exit 1; }

tmux -L "$socket" new-session -d -s console -x 100 -y 50 -c "$work" \
  "stty -isig; $(printf '%q ' "$@") cmd"
wait_for '>$'

# A Fillgen parameter in Cyrillic, and beyond code page 866: the file has the
# name as typed, and the console shows that name.
type_line "$programs/Fillgen.exe Жä 0"
for _ in $(seq 300); do screen | grep -q '^File Name=>' && break; sleep 0.1; done
wait_for '>$'
screen | grep -qx 'File Name=> isxЖä0.isx' || fail "Fillgen does not show the name it wrote"
[ -f "$work/isxЖä0.isx" ] || fail "Fillgen did not write isxЖä0.isx"

# A surname in Cyrillic: shown as typed, and in the report in code page 866.
cp "$work/old.pas" "$work/rezr.pas"
type_line "$programs/lab_a.exe"
wait_for 'фамилию|-----'
type_line 'Студент Иванов'
wait_for '>$'
screen | grep -qx 'Студент Иванов' || fail "the typed surname is not shown as typed"
[ "$(last_code)" = 0 ] || fail "lab_a did not end with 0"
iconv -f CP866 -t UTF-8 "$work/rezr.pas" | grep -qF 'студ.  Студент Иванов' || fail "the report lacks the surname"

# Ctrl-C at the surname prompt: 130, and the earlier report as it was.
for program in lab_a lab_b; do
  cp "$work/old.pas" "$work/rezr.pas"
  tmux -L "$socket" send-keys -t console 'cls' Enter
  wait_for '>$'
  type_line "$programs/$program.exe"
  wait_for '^-+$'
  sleep 0.5
  tmux -L "$socket" send-keys -t console C-c
  wait_for '>$'
  code=$(last_code)
  [ "$code" = 130 ] || fail "Ctrl-C at $program's prompt gave $code, not 130"
  cmp -s "$work/old.pas" "$work/rezr.pas" || fail "Ctrl-C at $program's prompt did not keep the earlier report"
done
# Ctrl-C at lab_b's last prompt, its Enter: 130, and the report whole.
cp "$work/old.pas" "$work/rezr.pas"
tmux -L "$socket" send-keys -t console 'cls' Enter
wait_for '>$'
type_line "$programs/lab_b.exe"
wait_for '^-+$'
type_line 'Петров'
wait_for 'ENTER|Enter|-{10,}'
sleep 0.5
tmux -L "$socket" send-keys -t console C-c
wait_for '>$'
code=$(last_code)
[ "$code" = 130 ] || fail "Ctrl-C at lab_b's Enter gave $code, not 130"
iconv -f CP866 -t UTF-8 "$work/rezr.pas" | grep -qF 'студ.  Петров' || fail "the report of lab_b is not there"
iconv -f CP866 -t UTF-8 "$work/rezr.pas" | tail -1 | grep -q -- '-----' || fail "the report of lab_b is not whole"

echo "the console shows and stores a Cyrillic surname; Ctrl-C at a prompt gives 130 and keeps the report"
