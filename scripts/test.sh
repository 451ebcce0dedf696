#!/usr/bin/env bash
# Builds everything and runs the whole test suite, warnings as errors.
#   scripts/test.sh                 g++, in build/
#   CXX=clang++ scripts/test.sh     clang, in build-clang/ (installs clang)
#   scripts/test.sh --sanitize      AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/
#                                   (build-asan-clang/ with clang; leaks fail)
# The configure and build output goes to build.log in the build dir.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh
dir=build; flags=()
case "$(basename "${CXX:-c++}")" in
  clang*) dir=build-clang; scripts/setup.sh --fuzz ;;
  *) scripts/setup.sh ;;
esac
if [ "${1:-}" = "--sanitize" ]; then
  dir=${dir/build/build-asan}; flags=(-DVL_SANITIZE=ON -DVL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fi
mkdir -p "$dir"
log=$dir/build.log
: >"$log"
stage "$log" "configuring $dir/ with ${CXX:-c++ (g++)} (log: $log)" \
  cmake -S . -B "$dir" -G Ninja ${CXX:+-DCMAKE_CXX_COMPILER="$CXX"} -DVL_WERROR=ON "${flags[@]}"
stage "$log" "building everything in $dir/ (the first build takes a few minutes)" \
  cmake --build "$dir" -- -k 0
echo "running the tests ..."
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
