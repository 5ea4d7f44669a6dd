#!/usr/bin/env bash
# Installs what is missing, builds the Debug configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Paths relative to the checkout and no directory in the hash: a fresh clone reuses the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvora-ccache}" CCACHE_NOHASHDIR=1
cmake --preset default
cmake --build --preset default -j2
exec bash scripts/with-keyring.sh ctest --preset default
