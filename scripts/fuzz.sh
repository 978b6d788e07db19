#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (-fsanitize=fuzzer,address,undefined) into build/fuzz/
# and runs each one for SECONDS seconds (default 60), seeded from the project's own fixtures and
# the kept regression inputs of tests/data/fuzz/<target>/.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   TARGET  tokenizer preprocessor uses explorer xml ini registry kvdep strscan (default: all)
# Environment:
#   KYX_FUZZ_PARALLEL  targets run at the same time (default 1)
#   KYX_FUZZ_JOBS      compile jobs (default 3)
#
# The working corpus of each target stays in build/fuzz/corpus/<target>/ from run to run; an
# input that crashes, hangs, leaks or draws a sanitizer report is written to
# build/fuzz/artifacts/<target>/. Mend the fault, then keep the input under
# tests/data/fuzz/<target>/: the test build replays every kept input (tests/Fuzz).
# Logs: build/fuzz/logs/<target>.log. Exit code 1 when a target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets=(tokenizer preprocessor uses explorer xml ini registry kvdep strscan)
seconds=60
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  if [[ ! " ${all_targets[*]} " == *" $t "* ]]; then
    echo "fuzz.sh: unknown target \"$t\" (one of: ${all_targets[*]})" >&2
    exit 2
  fi
done

# Set-up: clang and its fuzzer run-time, besides what every build needs.
scripts/install-deps.sh clang libclang-rt-dev

out=build/fuzz
cmake -S . -B "$out" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g" \
      -DKYX_FUZZ=ON -DKYX_TESTS=OFF -DKYX_BENCH=OFF >/dev/null
cmake --build "$out" -j"${KYX_FUZZ_JOBS:-3}" --target "${targets[@]/#/fuzz_}"

# The fixtures each target starts from.
seed_patterns() {
  case "$1" in
    tokenizer|preprocessor|uses|explorer|strscan) echo "*.pas *.pp *.inc *.dpr *.dpk" ;;
    xml) echo "*.xml" ;;
    ini) echo "*.ini *.kvdep" ;;
    registry) echo "*.kvreg" ;;
    kvdep) echo "*.kvdep *.ini" ;;
  esac
}

seed() {
  local target=$1 corpus=$out/corpus/$1
  mkdir -p "$corpus" "$out/artifacts/$target" "$out/logs"
  local args=()
  for p in $(seed_patterns "$target"); do args+=(-o -name "$p"); done
  find tests/data samples -type f \( "${args[@]:1}" \) -size -256k -print0 |
    while IFS= read -r -d '' f; do cp -n "$f" "$corpus/seed-$(echo "$f" | md5sum | cut -c1-12)" 2>/dev/null || true; done
  if [ -d "tests/data/fuzz/$target" ]; then
    find "tests/data/fuzz/$target" -type f -exec cp -n {} "$corpus/" \; 2>/dev/null || true
  fi
  # A registry file of every value kind, for the registry reader.
  if [ "$target" = registry ] && [ ! -e "$corpus/seed-kinds" ]; then
    printf 'KYX-REGISTRY 1\n; comment\n[HKEY_CURRENT_USER\\Software\\Kyx]\nstring:Name=a\\tb\\u0001\nexpand:Path=%%HOME%%\\bin\ninteger:Count=-42\nbinary:Data=00ff10\n[HKEY_LOCAL_MACHINE\\Software]\n' >"$corpus/seed-kinds"
  fi
}

run() {
  local target=$1 dict=() log=$out/logs/$1.log
  case "$target" in
    tokenizer|preprocessor|uses|explorer|strscan) dict=(-dict=fuzz/pascal.dict) ;;
  esac
  local status=0
  nice -n 10 "$out/bin/fuzz_$target" "$out/corpus/$target" "${dict[@]}" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/$target/" >"$log" 2>&1 || status=$?
  local execs cov ft
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  local found
  found=$(find "$out/artifacts/$target" -type f | wc -l)
  echo "fuzz $target seconds=$seconds execs=${execs:-?} cov=${cov:-?} ft=${ft:-?} artifacts=$found exit=$status"
  [ "$status" -eq 0 ]
}

for t in "${targets[@]}"; do seed "$t"; done
failed=0
parallel=${KYX_FUZZ_PARALLEL:-1}
pids=()
for t in "${targets[@]}"; do
  run "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit $failed
