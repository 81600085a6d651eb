#!/usr/bin/env bash
# Fuzzes every file reader one after another, with the core instrumented, and
# merges what grew coverage into tests/fuzz/corpus/<target> (replayed by the
# normal test run).
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
# Needs clang-14 and libclang-rt-14-dev. Runs at the lowest priority.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_PER_TARGET="${1:-600}"
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(fuzz_spec_file fuzz_job_state fuzz_text_import fuzz_kvx2_import fuzz_layout_file)
BUILD="$ROOT/build-fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD" -DKALVEX_FUZZ=ON -DKALVEX_BUILD_GUI=OFF \
  -DKALVEX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice -n 19 cmake --build "$BUILD" -j "$(nproc)" --target "${TARGETS[@]}"
for t in "${TARGETS[@]}"; do
  kept="$ROOT/tests/fuzz/corpus/$t"
  work="$BUILD/work-corpus/$t"
  mkdir -p "$kept" "$work"
  echo "== $t: ${SECONDS_PER_TARGET}s"
  # One target at a time, one job: the machine is shared.
  nice -n 19 "$BUILD/bin/$t" -max_total_time="$SECONDS_PER_TARGET" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$BUILD/" "$work" "$kept" 2>&1 | tail -n 40 > "$BUILD/$t.log" || {
      echo "$t found a fault: see $BUILD/$t.log"; tail -n 40 "$BUILD/$t.log"; exit 1; }
  grep -E "^#[0-9]+ +DONE|stat::number_of_executed_units|cov:" "$BUILD/$t.log" | tail -n 3
  # Only inputs that add coverage are kept in the repository.
  tmp="$(mktemp -d)"
  nice -n 19 "$BUILD/bin/$t" -merge=1 -max_len=4096 "$tmp" "$kept" "$work" >/dev/null 2>&1
  rm -rf "$kept" && mv "$tmp" "$kept"
  echo "$t: $(ls "$kept" | wc -l) inputs, $(du -sk "$kept" | cut -f1) KiB kept"
done
