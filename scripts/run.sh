#!/usr/bin/env bash
# Installs what is missing, builds the demo configuration, starts the local
# backend on 127.0.0.1:8787 and opens the console; the backend stops with it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Paths relative to the checkout and no directory in the hash: a fresh clone reuses the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvora-ccache}" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
cmake --preset demo
cmake --build --preset demo -j2

BIN=build/demo
backend_pid=""
if [ -x "$BIN/tools/dev-backend/kelvora-dev-backend" ]; then
  key=$(sed -n 's/^APP_SHARED_KEY:STRING=//p' "$BIN/CMakeCache.txt")
  "$BIN/tools/dev-backend/kelvora-dev-backend" --port 8787 --app-key "$key" &
  backend_pid=$!
  trap '[ -n "$backend_pid" ] && kill "$backend_pid" 2>/dev/null' EXIT
fi
# A first run shows weeks, not minutes: 14 simulated past days of the demo
# account's hubs in the console's history file (nothing when it exists).
"$BIN/tools/history-fill/kelvora-history-fill" --only-if-new --days 14 --email demo@kelvora.example
"$BIN/src/kelvora-desktop"
