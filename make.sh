#!/usr/bin/env bash
# The project's commands:
#   ./make.sh play   build the programs (not the tests) and start a local game
#   ./make.sh test   install what is missing, build, and run every test (sanitized, fuzzed, the
#                    armhf suite, the Windows builds under Wine)
#   ./make.sh bench  build and run the benchmarks; each figure against its bound
#   ./make.sh package  build the Debian package build/dustwhistler_<version>_<arch>.deb
#   ./make.sh test|package --arch arm64|armhf   the same for that architecture (cross-built, the
#                    suite run under qemu-user); ./make.sh test --all-arch  both ARM suites too
#   ./make.sh windows  cross-build the Windows programs (Win32 and Win64) with Debian's mingw-w64
#                    and make a zip of each
#   ./make.sh test --windows  only the Windows builds and their tests under Wine
#   ./make.sh format  reformat the C++ sources in .clang-format's style (the test command checks it)
#   ./make.sh costs  run the test command's suite and write its slow cases' seconds into
#                    tests/ctest_costs.txt (COST_SECONDS=n: the least a case listed takes, 1.5)
#   ./make.sh fuzz-long [seconds]  run every fuzz target longer (default 300 seconds each)
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)
# Every build here fails on a compiler warning: its compilers are those the tests are built with,
# and the tree builds without one on each (a warning GCC 12 gives wrongly is mended in the code).
werror=-DDWX_WERROR=ON

# Builds the libFuzzer targets with clang and runs each for the given seconds on a copy of its
# seed corpus (the tree stays clean), FUZZ_JOBS of them side by side (all cores by default). A
# crash or a failed property fails the command; the input that did it is kept in
# build-fuzz/artifacts/.
build_fuzzers() {
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DDWX_FUZZ=ON -DDWX_TESTS=OFF "$werror" >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz-all
}
fuzz_one() {  # target, name, seconds, work dir: writes name.result there
  local target=$1 name=$2 seconds=$3 work=$4
  mkdir -p "$work/$name"
  cp fuzz/corpus/"$name"/* "$work/$name/" 2>/dev/null || true
  if TMPDIR="$work" ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix="build-fuzz/artifacts/$name-" \
      "$work/$name" >"$work/$name.log" 2>&1; then
    echo "fuzz $name: ${seconds}s, $(grep -ao 'cov: [0-9]*' "$work/$name.log" | tail -1)" >"$work/$name.result"
  else
    { echo "fuzz $name FAILED:"; tail -40 "$work/$name.log"; } >"$work/$name.failed"
  fi
}
run_fuzzers() {  # seconds
  local seconds=$1 parallel=${FUZZ_JOBS:-$jobs} work target name status=0
  mkdir -p build-fuzz/artifacts
  work=$(mktemp -d)
  for target in build-fuzz/fuzz/fuzz_*; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    fuzz_one "$target" "${target##*/fuzz_}" "$seconds" "$work" &
  done
  wait
  for target in build-fuzz/fuzz/fuzz_*; do
    name=${target##*/fuzz_}
    if [ -f "$work/$name.result" ]; then
      cat "$work/$name.result"
    else
      cat "$work/$name.failed" >&2 2>/dev/null || echo "fuzz $name: no result" >&2
      status=1
    fi
  done
  rm -rf "$work"
  return $status
}

configure_and_build() {  # dir, extra build args (a --target)...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror" >/dev/null
  cmake --build "$dir" -j "$jobs" "$@"
}

# What each step of the test command cost: the CPU time (user + system) of the shell and all it
# ran, and the wall time. `times` counts this shell's finished children, so it must run here, not
# in a $(...) subshell.
cost_lines=()
cost_start() {
  cost_file=$(mktemp)
  trap 'rm -f "$cost_file"' EXIT
  cost_cpu=0 cost_wall=$EPOCHREALTIME cost_begin=$EPOCHREALTIME
}
cost_mark() {  # label: the cost since the previous mark
  times >"$cost_file"
  local cpu now=$EPOCHREALTIME
  cpu=$(awk '{ for (i = 1; i <= 2; i++) { split($i, t, "m"); s += t[1] * 60 + t[2] } } END { print s }' "$cost_file")
  cost_lines+=("$(awk -v l="$1" -v c="$cpu" -v c0="$cost_cpu" -v w="$now" -v w0="$cost_wall" \
    'BEGIN { printf "%-14s %7.1f s CPU %6.1f s wall", l, c - c0, w - w0 }')")
  cost_cpu=$cpu cost_wall=$now
}
cost_print() {
  cost_lines+=("$(awk -v c="$cost_cpu" -v w="$cost_wall" -v w0="$cost_begin" \
    'BEGIN { printf "%-14s %7.1f s CPU %6.1f s wall", "all", c, w - w0 }')")
  echo "What the test command cost:"
  printf '  %s\n' "${cost_lines[@]}"
}

# The test builds are unoptimised: they build in half the time, and the tests time nothing.
test_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DDWX_BENCH=OFF \
    "$werror" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The test command's suite. clang builds it in half the CPU time GCC needs; CXX=g++ builds it with
# GCC (into build-san-g++).
san_build() {
  compiler=${CXX:-clang++} san=build-san
  [ "$compiler" = clang++ ] || san=build-san-${compiler##*/}
  test_build "$san" -DDWX_SANITIZE=ON -DCMAKE_CXX_COMPILER="$compiler"
}
san_ctest() {  # extra ctest args...
  # A new build has no timings yet, so ctest would start the longest cases last: seed it with
  # the seconds the slow ones took once (tests/ctest_costs.txt; any case missing counts as short).
  local costs=$san/Testing/Temporary/CTestCostData.txt
  [ -f "$costs" ] || { mkdir -p "${costs%/*}" && cp tests/ctest_costs.txt "$costs"; }
  # Twice as many tests as cores: most of them wait on sleeps, children and terminals, not the CPU.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$san" -j "$((2 * jobs))" --output-on-failure "$@"
}

# tests/ctest_costs.txt from a run's JUnit report: every case of at least min seconds, in ctest's
# own cost file form (name, runs, seconds), sorted, then the line that ends the costs.
write_costs() {  # junit, min
  grep -o '<testcase name="[^"]*" [^>]*time="[0-9.]*"' "$1" |
    sed 's/^<testcase name="\([^"]*\)".*time="\([0-9.]*\)"$/\1 \2/' |
    awk -v min="$2" '$2 >= min { printf "%s 1 %.1f\n", $1, $2 }' | LC_ALL=C sort
  echo ---
}

# The ARM builds: Debian's cross compilers, the suite under qemu-user. AddressSanitizer runs there
# only without its leak check and makes the suite about eight times slower, so that the cases that
# kill and time programs run out of time: the ARM suites are optimised and keep their assertions.
cross_build() {  # arch, dir, targets...
  local arch=$1 dir=$2; shift 2
  scripts/install-deps.sh --arch "$arch"
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/"$arch".cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2" -DDWX_BENCH=OFF \
    "$werror" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" ${targets:+--target $targets}
}
cross_test() {  # arch
  local dir=build-$1 costs
  targets= cross_build "$1" "$dir"
  costs=$dir/Testing/Temporary/CTestCostData.txt
  [ -f "$costs" ] || { mkdir -p "${costs%/*}" && cp tests/ctest_costs.txt "$costs"; }
  echo "== the $1 suite, under qemu-user"
  ctest --test-dir "$dir" -j "$((2 * jobs))" --output-on-failure
}
# The Windows builds: Debian's mingw-w64 for Win32 and Win64 (build-win32, build-win64), each
# with its zip for sysops.
windows_build() {
  scripts/install-deps.sh --windows
  local a
  for a in win32 win64; do
    cmake -S . -B "build-$a" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/"$a".cmake \
      -DCMAKE_BUILD_TYPE=Release -DDWX_TESTS=OFF -DDWX_BENCH=OFF "$werror" >/dev/null
    cmake --build "build-$a" -j "$jobs"
    cmake --build "build-$a" --target windows-zip
  done
  ls build-win32/*.zip build-win64/*.zip
}
# Their tests under Wine (scripts/wine-tests.sh), against the Linux programs of a build dir that
# holds these targets at least.
wine_test_targets="dwxdoor chargen barter localbbs argrant arrevoke dwx-uuencode dwx-uudecode
  dwxroster dwxbackup dwxcheck session_bbs"
windows_test() {  # linux build dir
  windows_build
  cost_mark "windows build"
  scripts/wine-tests.sh "$1" build-win32 build-win64
  cost_mark "wine tests"
}
check_arch() {
  case "$1" in
    arm64|armhf) ;;
    *) echo "$0: unknown architecture '$1' (arm64 or armhf)" >&2; exit 2 ;;
  esac
}

command=${1:-}
[ $# -eq 0 ] || shift
arch= all_arch= windows=
while [ $# -gt 0 ]; do
  case "$1" in
    --arch) arch=${2:-}; check_arch "$arch"; shift 2 ;;
    --arch=*) arch=${1#--arch=}; check_arch "$arch"; shift ;;
    --all-arch) all_arch=1; shift ;;
    --windows) windows=1; shift ;;
    *) break ;;
  esac
done

case "$command" in
  play)
    scripts/install-deps.sh
    # Only the programs: the tests and benchmarks wait for the commands that need them.
    configure_and_build build --target programs
    exec build/bin/localbbs "${GAME_DIR:-$PWD/game}"
    ;;
  test)
    cost_start
    if [ -n "$windows" ]; then
      scripts/install-deps.sh --windows
      cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror" >/dev/null
      cmake --build build -j "$jobs" --target $wine_test_targets
      cost_mark "linux build"
      windows_test build
      cost_print
      exit 0
    fi
    if [ -n "$arch" ]; then
      cross_test "$arch"
      cost_mark "$arch suite"
      cost_print
      exit 0
    fi
    scripts/install-deps.sh
    cost_mark "install check"
    # The C++ sources are kept in .clang-format's style: the check names every file that is not.
    unformatted=$(git ls-files '*.cpp' '*.h' | grep -v '^fuzz/corpus/' |
      while read -r f; do clang-format --style=file "$f" | cmp -s - "$f" || echo "$f"; done)
    if [ -n "$unformatted" ]; then
      echo "Not formatted (clang-format -i --style=file FILE):" >&2
      printf '  %s\n' $unformatted >&2
      exit 1
    fi
    san_build
    cost_mark "build"
    san_ctest
    cost_mark "tests"
    build_fuzzers
    cost_mark "fuzz build"
    run_fuzzers "${FUZZ_SECONDS:-5}"
    cost_mark "fuzz runs"
    # One ARM suite always, armhf: it is both 32-bit and unsigned-char. --all-arch adds arm64.
    for a in armhf ${all_arch:+arm64}; do
      cross_test "$a"
      cost_mark "$a suite"
    done
    # The Windows builds, their zips and their tests under Wine, against the suite's programs.
    windows_test "$san"
    cost_print
    ;;
  windows)
    windows_build
    ;;
  costs)
    scripts/install-deps.sh
    san_build
    junit=$(mktemp)
    trap 'rm -f "$junit"' EXIT
    if ! san_ctest --output-junit "$junit"; then
      echo "$0: a test failed: tests/ctest_costs.txt is left as it was" >&2
      exit 1
    fi
    write_costs "$junit" "${COST_SECONDS:-1.5}" >tests/ctest_costs.txt
    echo "tests/ctest_costs.txt: $(($(wc -l <tests/ctest_costs.txt) - 1)) cases of ${COST_SECONDS:-1.5} s or more"
    ;;
  format)
    git ls-files '*.cpp' '*.h' | grep -v '^fuzz/corpus/' | xargs clang-format -i --style=file
    ;;
  bench)
    scripts/install-deps.sh
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror" >/dev/null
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
    if [ -n "$arch" ]; then
      targets=programs cross_build "$arch" "build-$arch"
      (cd "build-$arch" && cpack -G DEB)
      ls "build-$arch"/*.deb
      exit 0
    fi
    scripts/install-deps.sh
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror" >/dev/null
    cmake --build build -j "$jobs" --target programs
    (cd build && cpack -G DEB)
    ls build/*.deb
    ;;
  fuzz-long)
    scripts/install-deps.sh
    build_fuzzers
    run_fuzzers "${1:-300}"
    ;;
  *)
    echo "usage: $0 play|test|bench|package|windows|format|costs|fuzz-long [seconds]  (test, package: --arch arm64|armhf; test: --all-arch, --windows)" >&2
    exit 2
    ;;
esac
