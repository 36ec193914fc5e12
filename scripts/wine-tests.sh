#!/usr/bin/env bash
# Runs the Windows builds' tests under Wine: scripts/wine-tests.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR...
# The Linux build (dwxdoor, chargen, barter, localbbs) gives the bytes the Windows programs must
# give too; each Windows build dir is a finished Windows build (./make.sh windows). Wine runs in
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
wineboot -i >/dev/null 2>&1 || true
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
  wine "$1/tests/line_echo.exe" <"$input" >"$output" && cmp -s "$input" "$output"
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

# The door on pipes, from a game directory localbbs prepared, gives the caller the same bytes and
# the same exit code under Wine as on Linux: the docs, a character view, the creator started and
# the caller gone inside it, and a caller gone at once.
door_cases=('4\r1\r\r\r\r\r5\r' '3\r\r5\r' '1\r' '')
door_pipes() {  # windows build dir
  local run=$work/door-${1##*/} i=0 keys
  mkdir -p "$run"
  "$linux/bin/localbbs" --prepare "$run/game" >/dev/null
  printf '5\r\nJANE\r\nJane Doe\r\n' >"$run/game/CHAIN.TXT"
  for keys in "${door_cases[@]}"; do
    i=$((i + 1))
    rm -rf "$run/linux" "$run/windows"
    cp -r "$run/game" "$run/linux"
    cp -r "$run/game" "$run/windows"
    rm -f "$run/windows"/*.EXE "$run/windows"/*.COM
    cp "$1"/bin/*.EXE "$1"/bin/*.COM "$run/windows/"
    printf "$keys" >"$run/keys"
    local linux_code=0 wine_code=0
    (cd "$run/linux" && "$linux/bin/dwxdoor" -D CHAIN.TXT) <"$run/keys" >"$run/linux.out" 2>&1 ||
      linux_code=$?
    (cd "$run/windows" && wine DWXDOOR.EXE -D CHAIN.TXT) <"$run/keys" >"$run/wine.out" 2>&1 ||
      wine_code=$?
    if [ "$linux_code" != "$wine_code" ] || ! cmp -s "$run/linux.out" "$run/wine.out"; then
      echo "  case $i: exit $linux_code on Linux, $wine_code under Wine; bytes $(cmp "$run/linux.out" "$run/wine.out" 2>&1)" >&2
      return 1
    fi
  done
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

linux=$(cd "$1" && pwd)
shift
for dir in "$@"; do
  name=$(basename "$dir")
  check "$name: the line's pipe ends pass every byte" line_pipe_bytes "$dir"
  check "$name: a started program's words, output, exit code and standard error" started_program "$dir"
  check "$name: the door's pipe cases give the bytes they give on Linux" door_pipes "$dir"
  check "$name: six nodes saving one record at once" concurrent_saves "$dir"
  check "$name: a save killed at each step, then the journal's recovery" killed_saves "$dir"
done
[ "$failed" -eq 0 ] || { echo "$failed Wine test(s) failed" >&2; exit 1; }
