#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer + UndefinedBehaviorSanitizer) into build/test/
# and runs every test with CTest; then builds the threaded tests (module cache, editing, source
# indexer and its window) with ThreadSanitizer into build/tsan/ and runs the cache tests, the
# history's re-location test, the source indexer's thread tests and its window's tests with a scan.
set -euo pipefail
cd "$(dirname "$0")"
# The time of each phase, printed at the end (also when a phase fails): its wall time and the
# processor time (user and system) of the commands it ran, which other load on the machine does
# not change much.
phases=()
phase_start=$SECONDS
cpu_ticks() { local stat; read -r stat < /proc/$$/stat; set -- ${stat##*) }; echo $(( ${14} + ${15} )); }
phase_cpu=$(cpu_ticks)
phase() {
  local cpu; cpu=$(cpu_ticks)
  phases+=("phase $1: $((SECONDS - phase_start)) s (CPU $(( (cpu - phase_cpu) / $(getconf CLK_TCK) )) s)")
  phase_start=$SECONDS; phase_cpu=$cpu
}
print_phases() { printf '%s\n' "${phases[@]}"; }
trap print_phases EXIT
scripts/install-deps.sh fpc fpc-source-3.2.2 lazarus-src-2.2
phase install
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DKYX_TESTS=ON -DKYX_SANITIZE=ON >/dev/null
phase configure
cmake --build build/test
phase build
# intercept_tls_get_addr=0: the sanitizer runtime of this compiler takes a dynamic TLS block of
# a loaded library that happens to start at a particular page offset for one with an old glibc
# header and reads its bounds from before it, and the leak check's tracer then crashes at exit
# after every test passed (the add-in's library is loaded and unloaded many times).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The module cache's worker thread under ThreadSanitizer: a separate, lean build of the cache
# tests only (ThreadSanitizer cannot be combined with the AddressSanitizer build above). It is
# built beside CTest at the lowest priority (where the kernel schedules by session, as with
# autogroup, the session setsid gives it shares the processor evenly with CTest instead), two
# compiles at a time to keep the memory it takes beside the tests low, and its tests run once
# CTest has ended; its output is in build/tsan/build.log, shown when it fails.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DKYX_TESTS=ON -DKYX_TSAN=ON -DKYX_BENCH=OFF >/dev/null
setsid -w nice -n 19 cmake --build build/tsan -j 2 --target kyx_tests_caches kyx_tests_editing \
      kyx_tests_ideexplorer_sourceindexer kyx_tests_ideexplorer_sourceindexerwindow \
      kyx_tsan_posted_event_race > build/tsan/build.log 2>&1 &
tsan_build=$!
# A run that stops early stops that build too (setsid made it a process group of its own).
trap 'kill -- -$tsan_build 2>/dev/null || kill $tsan_build 2>/dev/null || true; print_phases' EXIT
# One test more than there are processors: the window and end-to-end tests spend much of their
# time waiting on timers and windows, and the extra test takes the processor time they leave
# (on two cores some 12% less time for CTest than with one test per processor).
ctest --test-dir build/test --output-on-failure -j"$(( $(nproc) + 1 ))" "$@"
phase ctest
if ! wait "$tsan_build"; then
  tail -n 100 build/tsan/build.log
  echo "The ThreadSanitizer build failed (build/tsan/build.log)." >&2
  exit 1
fi
trap print_phases EXIT
tail -n 1 build/tsan/build.log
phase tsan-build
# The options of the thread tests below (suppressions: tests/tsan.supp).
TSAN="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=tsan.supp}"
(cd tests && TSAN_OPTIONS="$TSAN" ../build/tsan/bin/kyx_tests_caches)
# History entries re-located while the cache's worker re-parses the same module.
(cd tests && TSAN_OPTIONS="$TSAN" \
   ../build/tsan/bin/kyx_tests_editing --gtest_filter='*WhileTheWorkerReparses*')
# The source indexer's scan worker, its engine's status, and queries of one index from several
# threads. The program's other tests (the index's own structure, against reference models) run
# on one thread and so have nothing to show ThreadSanitizer; the sanitizer build above runs them.
(cd tests && TSAN_OPTIONS="$TSAN" \
   ../build/tsan/bin/kyx_tests_ideexplorer_sourceindexer \
   --gtest_filter='SourceIndexer*:LargeBlocks.*:SourceIndex.Concurrent*')
# The indexer's window while a scan runs: its status, its commands, and its destruction.
(cd tests && QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="$TSAN" \
   ../build/tsan/bin/kyx_tests_ideexplorer_sourceindexerwindow --gtest_filter='*DuringAScan*:*ForEveryStatus*:*StartsAScan*')
# The suppressions above must not hide a race of ours: a posted event whose destructor races
# with the worker that posted it is reported (and so ends that program with an error).
if race=$(cd tests && TSAN_OPTIONS="$TSAN" ../build/tsan/bin/kyx_tsan_posted_event_race 2>&1) ||
   ! grep -q 'ThreadSanitizer: data race' <<<"$race" || ! grep -q 'TCheckEvent' <<<"$race"; then
  printf '%s\n' "$race" | tail -n 40
  echo "The suppressions of tests/tsan.supp hide the race of a posted event's destructor." >&2
  exit 1
fi
echo "ThreadSanitizer: the race of the suppressions' check is reported."
phase tsan-run
