#!/usr/bin/env bash
# Builds the demo configuration (optimised, against the local backend) with
# the benchmark's floor window and tool, and measures the console against
# the floor. Arguments go to bench/run_bench.py (--runs N, --quick).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvora-ccache}" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
cmake --preset demo -DKELVORA_BUILD_BENCH=ON >/dev/null
cmake --build --preset demo -j2 --target kelvora-desktop kelvora-dev-backend kelvora-bench-floor kelvora-bench-tool
# The token of the restore path lives in a private keyring, never the user's.
exec bash scripts/with-keyring.sh python3 bench/run_bench.py --build build/demo "$@"
