#!/usr/bin/env bash
# Fuzzes the decoders of outside data with libFuzzer (the fuzz preset: clang,
# Address + UndefinedBehavior sanitizers).
#
#   scripts/fuzz.sh [--minutes N] [--parallel P] [TARGET...]
#
# Each target (all when none is named) runs N minutes (default 10) against a
# scratch corpus in build/fuzz/corpus/<target>, seeded from the committed
# fuzz/corpus/<target>. Logs go to build/fuzz/logs/<target>.log, inputs that
# crash, leak or hang to build/fuzz/findings/<target>/. A finding is fixed,
# and its input (minimised) added to fuzz/corpus/<target> so every build
# replays it. Exits non-zero when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

ALL_TARGETS=(hub_summary oracle_summary auth_result source_discovery plan_search api_error preferences)
MINUTES=10
PARALLEL=1
TARGETS=()

usage() { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; }

while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) MINUTES=${2:?--minutes needs a number}; shift 2 ;;
    --parallel) PARALLEL=${2:?--parallel needs a number}; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "unknown option: $1" >&2; usage >&2; exit 2 ;;
    *) TARGETS+=("$1"); shift ;;
  esac
done
[[ "$MINUTES" =~ ^[0-9]+$ && "$MINUTES" -gt 0 ]] || { echo "--minutes: a whole number above 0" >&2; exit 2; }
[[ "$PARALLEL" =~ ^[1-9]$ ]] || { echo "--parallel: 1 to 9" >&2; exit 2; }
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=("${ALL_TARGETS[@]}")
for t in "${TARGETS[@]}"; do
  [[ " ${ALL_TARGETS[*]} " == *" $t "* ]] || { echo "unknown target: $t (one of: ${ALL_TARGETS[*]})" >&2; exit 2; }
done

bash scripts/install-deps.sh
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${TARGETS[@]/#/fuzz_}"

OUT=build/fuzz
# Seconds one input may take. Every input runs in milliseconds; on a shared
# 2-core machine a busy neighbour has stalled a run for 15 s, so 10 s
# reported hangs that replay in 2 ms.
TIMEOUT=30
mkdir -p "$OUT/logs" "$OUT/dict"

# Longest input worth trying: a summary with its traces is the largest body.
max_len() {
  case "$1" in
    hub_summary) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

run_target() {
  local t=$1
  local corpus="$OUT/corpus/$t" findings="$OUT/findings/$t" dict="$OUT/dict/$t.dict"
  mkdir -p "$corpus" "$findings"
  cp -n fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true
  cat fuzz/dict/json.dict fuzz/dict/"$t".dict > "$dict"
  # Leaks are findings too; a sanitizer report ends the run with its input saved.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:symbolize=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  QT_QPA_PLATFORM=offscreen \
    "$OUT/fuzz/fuzz_$t" "$corpus" \
      -max_total_time=$((MINUTES * 60)) -max_len="$(max_len "$t")" -timeout="$TIMEOUT" -rss_limit_mb=2048 \
      -dict="$dict" -artifact_prefix="$findings/" -print_final_stats=1 \
      >"$OUT/logs/$t.log" 2>&1 || true
}

summary_line() {
  local t=$1 log="$OUT/logs/$t.log"
  local stats runs execs cov ft found
  stats=$(grep -E '^#[0-9]+[[:space:]]+(INITED|NEW|REDUCE|pulse|DONE|RELOAD)' "$log" | tail -n 1 || true)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$(grep -oE 'cov: [0-9]+' <<<"$stats" | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' <<<"$stats" | cut -d' ' -f2)
  found=$(find "$OUT/findings/$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  if [ "$found" -gt 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
    found="FOUND $found (see $log)"
  else
    found="none"
  fi
  printf '%-17s %7s %10s %8s %6s %6s  %s\n' "$t" "$MINUTES" "${runs:-?}" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$found"
}

echo "Fuzzing ${TARGETS[*]} for $MINUTES min each, $PARALLEL at a time; logs in $OUT/logs/"
running=0
for t in "${TARGETS[@]}"; do
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

printf '%-17s %7s %10s %8s %6s %6s  %s\n' target minutes runs exec/s cov ft findings
status=0
for t in "${TARGETS[@]}"; do
  line=$(summary_line "$t")
  echo "$line"
  [[ "$line" == *FOUND* ]] && status=1
done
exit $status
