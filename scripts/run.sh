#!/usr/bin/env bash
# The main job: the gateway answers a scripted session of real requests on
# the default site fixture, printing each reply. The configure and build
# output goes to build-release/build.log.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh
scripts/setup.sh
mkdir -p build-release
log=build-release/build.log
: >"$log"
stage "$log" "configuring build-release/ (log: $log)" \
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVL_BENCH=OFF
stage "$log" "building the gateway and the service library (the first build takes a few minutes)" \
  cmake --build build-release --target soa-gateway vlcore
echo "running the main job (site/main_job.script) ..."
exec build-release/soa-gateway --script site/main_job.script
