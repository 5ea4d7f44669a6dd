#!/usr/bin/env bash
# Builds the demo configuration (optimised, against the local backend) with
# the benchmark's floor window and tool, and measures the console against
# the floor. "--preset NAME" first measures another configuration against the
# local backend instead (CI proves the benchmark on the Debug build it tests).
# Other arguments go to bench/run_bench.py (--runs N, --quick).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=demo
if [ "${1:-}" = "--preset" ]; then
  preset="$2"
  shift 2
fi
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvora-ccache}" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
cmake --preset "$preset" -DKELVORA_BUILD_BENCH=ON >/dev/null
cmake --build --preset "$preset" -j2 --target kelvora-desktop kelvora-dev-backend kelvora-bench-floor kelvora-bench-tool kelvora-history-fill
# The token of the restore path lives in a private keyring, never the user's.
exec bash scripts/with-keyring.sh python3 bench/run_bench.py --build "build/$preset" "$@"
