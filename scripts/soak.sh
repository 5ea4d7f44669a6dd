#!/usr/bin/env bash
# Builds the demo configuration and keeps the console on home against the
# local backend for a while (10 minutes unless --minutes N) with the
# backend's faults changing every 30 s; prints memory, open requests and any
# problem. Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvora-ccache}" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
cmake --preset demo -DKELVORA_BUILD_BENCH=ON >/dev/null
cmake --build --preset demo -j2 --target kelvora-desktop kelvora-dev-backend kelvora-bench-tool
exec bash scripts/with-keyring.sh python3 bench/soak.py --build build/demo "$@"
