#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs one of them, or all side by side, for a
# number of seconds each, from its seed corpus in tests/fuzz/corpus/<target>.
# Inputs that once crashed stay in tests/fuzz/regressions/<target> and are run
# first. A crash leaves its input in build/fuzz/artifacts and fails the run.
#
# usage: scripts/fuzz.sh TARGET|all [SECONDS]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?usage: scripts/fuzz.sh TARGET|all [SECONDS]}"
seconds="${2:-30}"
all=(fuzz_readers fuzz_rle fuzz_exchange fuzz_pattern_script fuzz_roundtrip)
if [ "$target" = all ]; then targets=("${all[@]}"); else targets=("$target"); fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}" >&2

# The engine's own refusal of a huge request is what is under test, so the
# allocator returns null instead of aborting.
export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build/fuzz/artifacts

run_one() {
  local t="$1" exe="build/fuzz/tests/fuzz/$1" work="build/fuzz/corpus/$1"
  mkdir -p "$work" "build/fuzz/artifacts/$t"
  if [ -d "tests/fuzz/regressions/$t" ] && [ -n "$(ls -A "tests/fuzz/regressions/$t")" ]; then
    "$exe" -runs=0 "tests/fuzz/regressions/$t"/* >"build/fuzz/$t.regressions.log" 2>&1 ||
      { echo "fuzz: $t fails a kept regression input (build/fuzz/$t.regressions.log)" >&2; return 1; }
  fi
  # New inputs collect in the work folder; the committed seeds are only read.
  "$exe" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts/$t/" "$work" "tests/fuzz/corpus/$t" >"build/fuzz/$t.log" 2>&1 ||
    { echo "fuzz: $t found a failure (log build/fuzz/$t.log, input in build/fuzz/artifacts/$t)" >&2; return 1; }
  echo "fuzz: $t ran $(grep -m1 -oE 'stat::number_of_executed_units: *[0-9]+' "build/fuzz/$t.log" | grep -oE '[0-9]+$') inputs in ${seconds} s" >&2
}

pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit "$status"
