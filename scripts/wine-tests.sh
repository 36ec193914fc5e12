#!/usr/bin/env bash
# Runs the Windows builds' tests under Wine: scripts/wine-tests.sh BUILD_DIR...
# Each build dir is a finished Windows build (./make.sh windows). Wine runs in a prefix of its
# own in a temporary directory, which goes away with its wineserver at the end.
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

for dir in "$@"; do
  name=$(basename "$dir")
  check "$name: the line's pipe ends pass every byte" line_pipe_bytes "$dir"
  check "$name: a started program's words, output, exit code and standard error" started_program "$dir"
done
[ "$failed" -eq 0 ] || { echo "$failed Wine test(s) failed" >&2; exit 1; }
