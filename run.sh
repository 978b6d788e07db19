#!/usr/bin/env bash
# Builds the Release configuration of every deliverable into build/release/ and runs the main job.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKYX_TESTS=OFF -DKYX_SANITIZE=OFF >/dev/null
cmake --build build/release
echo "Kyx: release build complete in build/release/ (programs in build/release/bin/)."
