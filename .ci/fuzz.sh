#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build dir and runs each for
# a bounded time from the seed corpus. Exit 0: no crash found and the leak check
# stayed on; non-zero: a crash (its input is left as crash-* in the build dir),
# libFuzzer turning its per-input leak check off (an input ended with more heap
# blocks than it began), or a build failure. The configure and build output goes
# to build.log in the build dir, each target's progress to TARGET.log.
#   VL_FUZZ_TIME   seconds to fuzz each target (default 60)
#   VL_FUZZ_BUILD  build dir (default build-fuzz beside the sources)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VL_FUZZ_BUILD:-$root/build-fuzz}
seconds=${VL_FUZZ_TIME:-60}
source "$root/scripts/stage.sh"

"$root/scripts/setup.sh" --fuzz
mkdir -p "$build"
log=$build/build.log
: >"$log"
stage "$log" "configuring $build with clang (log: $log)" \
  cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVL_FUZZ=ON -DVL_BENCH=OFF
stage "$log" "building the fuzz targets (the first build takes a few minutes)" \
  ninja -C "$build" fuzz_wire fuzz_requests

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# fuzz TARGET SEEDS: runs one target; its progress goes to a log that only a
# failure shows. New inputs go to a scratch corpus, so the seeds in the tree
# stay as they are.
fuzz() {
  local target=$1 seeds=$2 scratch log
  scratch=$(mktemp -d)
  log="$build/$target.log"
  echo "fuzzing $target for ${seconds}s (log: $log) ..."
  if "$build/$target" \
    -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/fuzz/xml.dict" -artifact_prefix="$build/$target-" -print_final_stats=1 \
    "$scratch" "$seeds" >"$log" 2>&1; then
    rm -rf "$scratch"
  else
    tail -n 60 "$log"
    echo "fuzz $target: failure; the input is in $build/$target-crash-*"
    rm -rf "$scratch"
    exit 1
  fi
  # libFuzzer checks each input for leaks only while inputs end with as many
  # heap blocks as they began; after a thousand that do not, it says so and
  # checks no more.
  if grep -q "libFuzzer disabled leak detection" "$log"; then
    grep -A5 "libFuzzer disabled leak detection" "$log"
    echo "fuzz $target: libFuzzer turned its leak check off: inputs end with more heap blocks than they began"
    exit 1
  fi
  echo "fuzz $target: no crash in ${seconds}s ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs), the leak check on throughout"
}

fuzz fuzz_wire "$root/fuzz/corpus"
fuzz fuzz_requests "$root/fuzz/requests"
