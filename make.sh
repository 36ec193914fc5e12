#!/usr/bin/env bash
# The project's commands:
#   ./make.sh play   build everything and start a local game
#   ./make.sh test   install what is missing, build, and run every test (plain, sanitized, fuzzed)
#   ./make.sh bench  build and run the benchmarks; each figure against its bound
#   ./make.sh package  build the Debian package build/dustwhistler_<version>_<arch>.deb
#   ./make.sh fuzz-long [seconds]  run every fuzz target longer (default 300 seconds each)
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)

# Builds the libFuzzer targets with clang and runs each for the given seconds on a copy of its
# seed corpus (the tree stays clean). A crash or a failed property fails the command; the input
# that did it is kept in build-fuzz/artifacts/.
run_fuzzers() {  # seconds
  local seconds=$1 dir=build-fuzz
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DDWX_FUZZ=ON -DDWX_TESTS=OFF >/dev/null
  cmake --build "$dir" -j "$jobs" --target fuzz-all
  mkdir -p "$dir/artifacts"
  local work target name status=0
  work=$(mktemp -d)
  for target in "$dir"/fuzz/fuzz_*; do
    name=${target##*/fuzz_}
    mkdir -p "$work/$name"
    cp fuzz/corpus/"$name"/* "$work/$name/" 2>/dev/null || true
    if TMPDIR="$work" ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix="$dir/artifacts/$name-" \
        "$work/$name" >"$work/$name.log" 2>&1; then
      echo "fuzz $name: ${seconds}s, $(grep -ao 'cov: [0-9]*' "$work/$name.log" | tail -1)"
    else
      echo "fuzz $name FAILED:" >&2
      tail -40 "$work/$name.log" >&2
      status=1
    fi
  done
  rm -rf "$work"
  return $status
}

configure_and_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The test builds are unoptimised: they build in half the time, and the tests time nothing.
test_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DDWX_BENCH=OFF "$@" >/dev/null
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
    test_build build-test
    ctest --test-dir build-test -j "$jobs" --output-on-failure
    test_build build-san -DDWX_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-san -j "$jobs" --output-on-failure
    run_fuzzers "${FUZZ_SECONDS:-5}"
    ;;
  bench)
    scripts/install-deps.sh
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$jobs" --target bench-build
    # Each benchmark ends with one line: its figure against its anchor, its bound, met or not.
    log=build/bench.log
    : >"$log"
    for b in bench/*.cpp; do
      name=$(basename "$b" .cpp)
      echo "== $name"
      (cd build && "bench/bench_$name") 2>&1 | tee -a "$log" || echo "$name: failed: NOT MET" | tee -a "$log"
    done
    echo
    echo "Benchmark figures:"
    sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -aE ': (met|NOT MET)$' | sed 's/^/  /'
    if [ "$(grep -acE ': (met|NOT MET)$' "$log")" -lt "$(ls bench/*.cpp | wc -l)" ]; then
      echo "a benchmark gave no figure" >&2
      exit 1
    fi
    if grep -aqE ': NOT MET$' "$log"; then
      echo "a bound is not met" >&2
      exit 1
    fi
    ;;
  package)
    scripts/install-deps.sh
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$jobs" --target programs
    (cd build && cpack -G DEB)
    ls build/*.deb
    ;;
  fuzz-long)
    scripts/install-deps.sh
    run_fuzzers "${2:-300}"
    ;;
  *)
    echo "usage: $0 play|test|bench|package|fuzz-long [seconds]" >&2
    exit 2
    ;;
esac
