#!/usr/bin/env bash
# The Windows programs in a console as a user has one: wine's cmd in a terminal
# (tmux), whose own Ctrl-C handling is off (stty -isig), so that Ctrl-C reaches
# the console as a key, as it does on Windows. Fillgen shows a Cyrillic name
# as the file it writes has it. A Cyrillic surname is shown and
# stored in code page 866; Ctrl-C at the surname prompt ends lab_a and lab_b
# with 130, with the earlier report as it was and no temporary file left, and
# at lab_b's Enter prompt after its report, whole.
#
# wine's console ends a read at a typed Ctrl-C, yet calls no handler of the
# program's (nor keeps the key while no read is pending), and has no
# Ctrl-Break: ctrl_event delivers those events as the console of Windows does,
# by a thread of the program at kernelbase's CtrlRoutine. Ctrl-Break at
# lab_a's prompt and Ctrl-C while a solution computes end it with 130, the
# earlier report kept.
#
#   windows_console_test.sh <folder> <runner...>
#
# The folder holds Fillgen.exe, lab_a.exe, lab_b.exe and the test's own
# ctrl_event.exe, computing_solution.exe and keyboard_slip.exe. The runner runs a Windows program
# under wine: scripts/wine.sh <prefix>.
set -euo pipefail
programs=$(cd "$1" && pwd)
shift
for program in Fillgen lab_a lab_b ctrl_event computing_solution keyboard_slip; do
  [ -e "$programs/$program.exe" ] || { echo "no $program.exe in $programs"; exit 1; }
done
# The folder as cmd's start names it: a path with a slash is a switch there.
windows_programs=Z:${programs//\//\\}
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
# Waits until the screen's last line that is not empty is `pattern` (grep -E),
# for `tenths` tenths of a second (300).
wait_for() {
  local pattern=$1 tenths=${2:-300}
  for _ in $(seq "$tenths"); do
    if screen | grep -v '^ *$' | tail -1 | grep -qE -- "$pattern"; then return 0; fi
    sleep 0.1
  done
  echo "waited in vain for /$pattern/; the screen:"
  screen
  return 1
}
type_line() { tmux -L "$socket" send-keys -t console -l "$1"; tmux -L "$socket" send-keys -t console Enter; }
# An empty screen, with cmd's prompt.
clear_screen() {
  tmux -L "$socket" send-keys -t console 'cls' Enter
  wait_for '>$'
}
# The exit code of the last program, as the console shows it.
last_code() {
  clear_screen
  type_line 'echo code=%ERRORLEVEL%'
  wait_for '>$'
  screen | sed -n 's/^code=\(-\{0,1\}[0-9]*\).*/\1/p' | tail -1
}
fail() { echo "FAIL: $*"; screen; exit 1; }
# The program ended by `what` ended with 130 and left the earlier report as it
# was, and no temporary file of its own.
expect_kept() {
  local what=$1 code
  code=$(last_code)
  [ "$code" = 130 ] || fail "$what gave ${code:-no code}, not 130"
  cmp -s "$work/old.pas" "$work/rezr.pas" || fail "$what did not keep the earlier report"
  if compgen -G "$work/.lab48-*.tmp" >/dev/null; then fail "$what left $(cd "$work" && echo .lab48-*.tmp)"; fi
}
# Runs `program`, with ctrl_event started before it from the same line, to
# deliver `event` (c or break) to it at deliver_event.
run_with_event() {
  local event=$1 program=$2
  rm -f "$work/event.go"
  type_line "start /b $windows_programs\\ctrl_event.exe $event $program.exe event.go & $programs/$program.exe"
}
deliver_event() {
  touch "$work/event.go"
  for _ in $(seq 100); do
    [ -e "$work/event.go" ] || return 0
    sleep 0.1
  done
  fail "ctrl_event delivered nothing"
}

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

# A solution's own read before the check, by scanf, std::cin or Read: the
# rest of the line it stopped in is no surname, the next line typed is. One
# that reads nothing takes its first line.
for how in scanf cin read none; do
  clear_screen
  type_line "$programs/keyboard_slip.exe $how"
  if [ "$how" != none ]; then
    sleep 0.5
    type_line '5 0.25'
  fi
  wait_for '^-+$'
  type_line 'Петров'
  wait_for '>$'
  [ "$(last_code)" = 0 ] || fail "keyboard_slip $how did not end with 0"
  iconv -f CP866 -t UTF-8 "$work/rezr.pas" | tr -d '\r' | grep -qxF '            студ.  Петров' ||
    fail "keyboard_slip $how: the report's surname is $(iconv -f CP866 -t UTF-8 "$work/rezr.pas" | sed -n 6p)"
done

# Ctrl-C at the surname prompt: 130, and the earlier report as it was.
for program in lab_a lab_b; do
  cp "$work/old.pas" "$work/rezr.pas"
  clear_screen
  type_line "$programs/$program.exe"
  wait_for '^-+$'
  sleep 0.5
  tmux -L "$socket" send-keys -t console C-c
  wait_for '>$'
  expect_kept "Ctrl-C at $program's prompt"
done

# Ctrl-Break at lab_a's surname prompt. It ends no read here, as a key's would,
# so Enter follows: a surname left empty, which lab_a must not take (and which
# leaves cmd's code as it was, had lab_a ended already).
cp "$work/old.pas" "$work/rezr.pas"
clear_screen
run_with_event break lab_a
wait_for '^-+$'
deliver_event
tmux -L "$socket" send-keys -t console Enter
wait_for '>$'
expect_kept "Ctrl-Break at lab_a's prompt"

# Ctrl-C while a solution computes, before its check: it ends at once, not
# when it is done computing (20 seconds) and asks for the surname.
cp "$work/old.pas" "$work/rezr.pas"
clear_screen
run_with_event c computing_solution
wait_for '^computing$'
deliver_event
wait_for '>$' 50 || fail "Ctrl-C while computing_solution computes did not end it at once"
expect_kept "Ctrl-C while computing_solution computes"

# Ctrl-C at lab_b's last prompt, its Enter: 130, and the report whole.
cp "$work/old.pas" "$work/rezr.pas"
clear_screen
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

echo "the console shows and stores a Cyrillic surname; Ctrl-C at a prompt or while computing and Ctrl-Break give 130 and keep the report"
