#!/usr/bin/env bash
# Installs what is missing, builds the Debug configuration and runs every test.
# --sanitize: first builds the same under Address and UndefinedBehavior
# sanitizers (preset asan) and runs the whole suite there too; the plain
# suite still runs last, so its summary ends the output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Paths relative to the checkout and no directory in the hash: a fresh clone
# reuses the cache, which holds the plain, sanitized and demo builds at once.
export CCACHE_BASEDIR="$PWD" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvora-ccache}" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
if [ "${1:-}" = "--sanitize" ]; then
  cmake --preset asan
  cmake --build --preset asan -j2
  bash scripts/with-keyring.sh ctest --preset asan
fi
cmake --preset default
cmake --build --preset default -j2
exec bash scripts/with-keyring.sh ctest --preset default
