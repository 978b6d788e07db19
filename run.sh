#!/usr/bin/env bash
# Builds the Release configuration of every deliverable into build/release/ and runs the main job:
# the dependency reporter Qvt_UDA.
#   ./run.sh                                  reports of the sample project samples/deps/SampleApp.kvdep
#   ./run.sh PROJECT.kvdep REPORT-TYPE [OUT]  Qvt_UDA on your own dependency project
set -euo pipefail
start_dir=$PWD
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKYX_TESTS=OFF -DKYX_SANITIZE=OFF >/dev/null
cmake --build build/release
echo "Kyx: release build complete in build/release/ (programs in build/release/bin/)."
echo "Kyx: try the add-in in the IDE stand-in: build/release/bin/kyx-host samples/addin/Unit1.pas"

uda=$PWD/build/release/bin/Qvt_UDA
if [ "$#" -gt 0 ]; then
  # Relative names are taken from the folder run.sh was started from.
  cd "$start_dir"
  exec "$uda" "$@"
fi
reports=build/release/reports
mkdir -p "$reports"
for report in uses cycles; do
  echo
  "$uda" samples/deps/SampleApp.kvdep "-$report" "$reports/SampleApp-$report.txt"
  echo "--- $reports/SampleApp-$report.txt"
  tr -d '\r' < "$reports/SampleApp-$report.txt"
done
