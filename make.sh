#!/usr/bin/env bash
# The project's commands:
#   ./make.sh play   build everything and start a local game
#   ./make.sh test   install what is missing, build, and run every test (plain and sanitized)
#   ./make.sh bench  build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

configure_and_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "${1:-}" in
  play)
    scripts/install-deps.sh
    configure_and_build build
    exec build/bin/localbbs "${GAME_DIR:-$PWD/game}"
    ;;
  test)
    scripts/install-deps.sh
    configure_and_build build
    ctest --test-dir build -j "$jobs" --output-on-failure
    configure_and_build build-san -DDWX_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-san -j "$jobs" --output-on-failure
    ;;
  bench)
    scripts/install-deps.sh
    configure_and_build build
    cmake --build build --target bench-all
    ;;
  *)
    echo "usage: $0 play|test|bench" >&2
    exit 2
    ;;
esac
