#!/usr/bin/env bash
# Runs the Windows builds' tests under Wine: scripts/wine-tests.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR...
# The Linux build (dwxdoor, chargen, barter, localbbs, tests/session_bbs) gives the bytes the
# Windows programs must give too; each Windows build dir is a finished Windows build with its zip
# (./make.sh windows). Wine runs in
# a prefix of its own in a temporary directory, which goes away with its wineserver at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEDEBUG=-all WINEPREFIX
WINEPREFIX=$(mktemp -d)
work=$(mktemp -d)
finish() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$work"
}
trap finish EXIT
failed=0
check() {  # name, command...: counts a failure
  local name=$1; shift
  if "$@"; then echo "ok    $name"; else echo "FAIL  $name" >&2; failed=$((failed + 1)); fi
}

# Every byte value, CR, LF and CR LF through the line's pipe ends comes back as it went in: no
# line end translation, no byte lost at the end of input.
line_pipe_bytes() {  # build dir
  local input=$work/bytes.in output=$work/bytes.out
  { for i in $(seq 0 255); do printf "\\$(printf %03o "$i")"; done; printf 'a\r\nb\nc\r'; } >"$input"
  cat "$input" | wine "$1/tests/line_echo.exe" | cat >"$output" && cmp -s "$input" "$output"
}

# A started program gets its words as given (blanks, quotes and backslashes quoted for it), the
# caller's standard output, and its exit code comes back; what it writes to standard error is a
# line of DWX.LOG; a program that is not there is not started.
started_program() {  # build dir
  local run=$work/exec-${1##*/}
  mkdir -p "$run"
  cp "$1/tests/exec_probe.exe" "$1/tests/args_echo.exe" "$run/"
  (cd "$run" && wine exec_probe.exe) >"$run/out" || return 1
  printf '%s\r\n' '[one]' '[two]' '[with blank]' '[quote"d]' '[back\slash\]' '[]' '[end\"s]' \
    'exit 7, missing -1' >"$run/expected"
  cmp -s "$run/expected" "$run/out" && grep -q ' args_echo.EXE: trouble on stderr$' "$run/DWX.LOG"
}

# A game directory as localbbs prepares it, for caller 5, JANE (made below): its path is longer
# than the 30 characters DWX.CFG holds, so DWX.CFG names it `.` and every copy is a game of its own.
game=$work/the-game-directory-for-every-copy

# The same game directory with a zip's programs and help texts instead of the Linux ones.
windows_game() {  # windows build dir, new directory
  local zip
  zip=$(ls "$1"/dustwhistler-*-win*.zip)
  rm -rf "$2" "$2.zip"
  mkdir -p "$2.zip"
  (cd "$2.zip" && cmake -E tar xf "$zip")
  cp -r "$game" "$2"
  rm -f "$2"/*.EXE "$2"/*.COM "$2"/*.txt
  cp "$2.zip"/dustwhistler/* "$2/"
  rm -rf "$2.zip"
}

# The door on keys from a file gives the caller the same bytes and the same exit code under Wine
# as on Linux: the docs, a character view, the creator started and the caller gone inside it,
# and a caller gone at once.
door_cases=('4\r1\r\r\r\r\r5\r' '3\r\r5\r' '1\r' '')
door_files() {  # windows build dir
  local run=$work/door-${1##*/} i status=0
  mkdir -p "$run"
  windows_game "$1" "$run/game"
  for i in "${!door_cases[@]}"; do
    printf "${door_cases[$i]}" >"$run/keys$i"
    cp -r "$game" "$run/linux$i"
    cp -r "$run/game" "$run/windows$i"
    { (cd "$run/linux$i" && "$linux/bin/dwxdoor" -D CHAIN.TXT) <"$run/keys$i" >"$run/linux$i.out" 2>&1
      echo $? >"$run/linux$i.code"; } &
    { (cd "$run/windows$i" && wine DWXDOOR.EXE -D CHAIN.TXT) <"$run/keys$i" >"$run/wine$i.out" 2>&1
      echo $? >"$run/wine$i.code"; } &
  done
  wait
  for i in "${!door_cases[@]}"; do
    if ! cmp -s "$run/linux$i.code" "$run/wine$i.code" || ! cmp -s "$run/linux$i.out" "$run/wine$i.out"; then
      echo "  case $((i + 1)): exit $(cat "$run/linux$i.code") on Linux, $(cat "$run/wine$i.code") under Wine;" \
        "bytes $(cmp "$run/linux$i.out" "$run/wine$i.out" 2>&1)" >&2
      status=1
    fi
  done
  return $status
}

# Six nodes writing one record of a character file at once, twenty times each: each write waits
# for the others' (LockFileEx), so the record is always one writer's whole record and the others
# stay as they were.
concurrent_saves() {  # windows build dir
  local run=$work/saves-${1##*/} i failed=0
  mkdir -p "$run"
  cp "$1/tests/record_tool.exe" "$run/"
  : >"$run/G1.DAT"
  (cd "$run" && wine record_tool.exe write G1.DAT 0 OLD 1 && wine record_tool.exe write G1.DAT 1 OLD 1) || return 1
  for i in 1 2 3 4 5 6; do
    (cd "$run" && wine record_tool.exe write G1.DAT 1 "NAME$i" 20 >"w$i.out" 2>&1) &
  done
  for i in 1 2 3 4 5 6; do wait -n || failed=1; done
  [ "$failed" -eq 0 ] || { cat "$run"/w*.out >&2; return 1; }
  (cd "$run" && wine record_tool.exe read G1.DAT) >"$run/records"
  grep -qx $'0 OLD OLD\r' "$run/records" && grep -Eqx $'1 (NAME[1-6]) \\1\r' "$run/records" &&
    [ "$(wc -l <"$run/records")" -eq 2 ]
}

# A save killed at each of its writes and syncs in turn, the last write torn halfway: the next
# reader finds the record as it was before that save or as the save wrote it, whole, by the
# journal beside the file.
killed_saves() {  # windows build dir
  local run=$work/killed-${1##*/} k code before=OLD
  mkdir -p "$run"
  cp "$1/tests/record_tool.exe" "$run/"
  : >"$run/G1.DAT"
  (cd "$run" && wine record_tool.exe write G1.DAT 0 OLD 1) || return 1
  for k in 1 2 3 4 5 6; do
    code=0
    (cd "$run" && wine record_tool.exe write G1.DAT 0 "KILLED$k" 1 "$k") || code=$?
    [ "$code" -eq 0 ] || [ "$code" -eq 86 ] || return 1
    (cd "$run" && wine record_tool.exe read G1.DAT) >"$run/records"
    if grep -qx "0 KILLED$k KILLED$k"$'\r' "$run/records"; then
      before=KILLED$k
    elif ! grep -qx "0 $before $before"$'\r' "$run/records"; then
      echo "  killed after $k: $(cat "$run/records")" >&2
      return 1
    fi
  done
}

# A caller's session with the door started as a BBS starts it: session_bbs (tests/windows) plays
# it on the line, and the Windows door must give the bytes and the exit code that the Linux door
# gives in the same session. On pipes a Windows BBS made (CreatePipe, CreateProcess), on the Unix
# pipes of a Linux program that runs the door under Wine, and on a TCP connection named in
# DOOR32.SYS. The sessions (tests/windows/sessions/): keys typed slowly and late, all typed
# ahead, a hang-up at the menu, in the creator and in the trading post.
sessions=$PWD/tests/windows/sessions
pipe_sessions=(slowly ahead help_ahead menu_hangup creator_hangup trading_hangup)
# A Unix pipe under Wine cannot say what it holds: whether a key typed ahead stops a help text's
# listing depends on how soon Wine's read brings it, so help_ahead is left out there.
unix_sessions=(slowly ahead menu_hangup creator_hangup trading_hangup)
socket_sessions=(slowly telnet_ahead creator_hangup trading_hangup)

# Plays a session in a copy of a game directory with the Linux session_bbs or a Windows build's:
# $work/played/NAME.bytes (what the caller got), NAME.code (`exit N`) and NAME.err.
play() {  # name, game dir, mode (pipes|socket), session, linux|windows build dir, door words...
  local name=$1 from=$2 mode=$3 session=$4 bbs=$5 run=$work/played/$1; shift 5
  local launcher=("$linux/tests/session_bbs")
  [ "$bbs" = linux ] || launcher=(wine "$bbs/tests/session_bbs.exe")
  rm -rf "$run"
  mkdir -p "$work/played"
  cp -r "$from" "$run"
  cp "$sessions/$session.txt" "$run/session.txt"
  (cd "$run" && "${launcher[@]}" "$mode" session.txt caller.bytes "$@" >"$run.code" 2>"$run.err") ||
    true
  mv "$run/caller.bytes" "$run.bytes" 2>/dev/null || true
}

# The Linux door's sessions, once for every Windows build.
play_linux_sessions() {
  local s
  for s in "${pipe_sessions[@]}"; do
    play "linux-pipes-$s" "$game" pipes "$s" linux "$linux/bin/dwxdoor" &
  done
  for s in "${socket_sessions[@]}"; do
    play "linux-socket-$s" "$game" socket "$s" linux "$linux/bin/dwxdoor" &
  done
  wait
}

# A session's bytes and exit code against the Linux door's; a difference is told on stderr.
same_as_linux() {  # played name, Linux's played name
  local p=$work/played/$1 l=$work/played/$2
  if [ -f "$p.bytes" ] && [ -f "$l.bytes" ] && cmp -s "$p.bytes" "$l.bytes" &&
      cmp -s "$p.code" "$l.code" && grep -q '^exit [0-9]' "$p.code"; then
    return 0
  fi
  echo "  $1: $(cat "$p.code" 2>/dev/null) against $(cat "$l.code" 2>/dev/null) on Linux;" \
    "bytes: $(cmp "$p.bytes" "$l.bytes" 2>&1)" >&2
  sed 's/^/    /' "$l.err" "$p.err" >&2
  return 1
}

door_sessions() {  # windows build dir, kind (pipes|unix|socket)
  local name=${1##*/} kind=$2 win s status=0 list
  win=$work/game-$name
  [ -d "$win" ] || windows_game "$1" "$win"
  case $kind in
    pipes) list=("${pipe_sessions[@]}") ;;
    unix) list=("${unix_sessions[@]}") ;;
    socket) list=("${socket_sessions[@]}") ;;
  esac
  for s in "${list[@]}"; do
    case $kind in
      pipes) play "$name-pipes-$s" "$win" pipes "$s" "$1" DWXDOOR.EXE & ;;
      unix) play "$name-unix-$s" "$win" pipes "$s" linux wine DWXDOOR.EXE & ;;
      socket) play "$name-socket-$s" "$win" socket "$s" "$1" DWXDOOR.EXE & ;;
    esac
  done
  wait
  for s in "${list[@]}"; do
    if [ "$kind" = socket ]; then
      same_as_linux "$name-socket-$s" "linux-socket-$s" || status=1
    else
      same_as_linux "$name-$kind-$s" "linux-pipes-$s" || status=1
    fi
  done
  return $status
}

# The sysop's nightly tools from the zip, on the character the Linux door's typed-ahead session
# made, as on Linux: the roster's bulletin (but for the line with the time it was made), a
# backup whose files are the game's and that a new game directory takes back, and the check's
# lines and exit code, on the file as it is and with a partial record at its end.
nightly_tools() {  # windows build dir
  local run=$work/nightly-${1##*/} made=$work/played/linux-pipes-ahead side
  rm -rf "$run"
  mkdir -p "$run"
  cp -r "$made" "$run/linux"
  windows_game "$1" "$run/windows"
  cp "$made/G1.DAT" "$run/windows/"
  run_tool() {  # side, name, words...: the Linux program or the zip's under Wine
    if [ "$1" = linux ]; then "$linux/bin/$2" "${@:3}"; else wine "$run/windows/${2^^}.EXE" "${@:3}"; fi
  }
  for side in linux windows; do
    (cd "$run/$side" &&
      { run_tool $side dwxroster --sort cash --output ROSTER.ANS; echo "roster $?"; } &&
      { run_tool $side dwxbackup "../backup-$side" >/dev/null; echo "backup $?"; } &&
      { run_tool $side dwxcheck; echo "check $?"; } &&
      { head -c 100 G1.DAT >>G1.DAT; run_tool $side dwxcheck; echo "check $?"; }) 2>&1 |
      tr -d '\r' >"$run/$side.out"
    mkdir -p "$run/restored-$side"
    (cd "$run/restored-$side" && run_tool $side dwxbackup --restore "../backup-$side" >/dev/null 2>&1)
  done
  if ! cmp -s "$run/linux.out" "$run/windows.out"; then
    diff "$run/linux.out" "$run/windows.out" | sed 's/^/    /' >&2
    return 1
  fi
  if ! cmp -s <(grep -av 'Sorted by' "$run/linux/ROSTER.ANS") \
      <(grep -av 'Sorted by' "$run/windows/ROSTER.ANS"); then
    echo "  the rosters differ" >&2
    return 1
  fi
  cmp -s "$run/backup-windows/G1.DAT" "$made/G1.DAT" &&
    cmp -s "$run/restored-windows/G1.DAT" "$made/G1.DAT" &&
    cmp -s "$run/restored-windows/DWX.CFG" "$game/DWX.CFG" ||
    { echo "  the backup or the restored set differs from the game's files" >&2; return 1; }
}

linux=$(cd "$1" && pwd)
shift
"$linux/bin/localbbs" --prepare "$game" >/dev/null
printf '5\r\nJANE\r\nJane Doe\r\n' >"$game/CHAIN.TXT"
play_linux_sessions &
linux_sessions=$!
wineboot -i >/dev/null 2>&1 || true
wait "$linux_sessions"
for dir in "$@"; do
  dir=$(cd "$dir" && pwd)
  name=$(basename "$dir")
  check "$name: the line's pipe ends pass every byte" line_pipe_bytes "$dir"
  check "$name: a started program's words, output, exit code and standard error" started_program "$dir"
  check "$name: the door's keys from a file give the bytes they give on Linux" door_files "$dir"
  check "$name: sessions on a BBS's pipes give the Linux bytes and exit codes" door_sessions "$dir" pipes
  check "$name: sessions on Unix pipes under Wine give the Linux bytes and exit codes" door_sessions "$dir" unix
  check "$name: sessions on a socket in DOOR32.SYS give the Linux bytes and exit codes" door_sessions "$dir" socket
  check "$name: the nightly tools give the Linux tools' lines and files" nightly_tools "$dir"
  check "$name: six nodes saving one record at once" concurrent_saves "$dir"
  check "$name: a save killed at each step, then the journal's recovery" killed_saves "$dir"
done
[ "$failed" -eq 0 ] || { echo "$failed Wine test(s) failed" >&2; exit 1; }
