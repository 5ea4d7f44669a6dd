#!/usr/bin/env bash
# Installs what is missing, builds the Debug configuration and the same under
# Address and UndefinedBehavior sanitizers, and runs every test in both: the
# sanitized suite first, the plain one last (its summary ends the output).
# --plain: the Debug configuration only (quicker while developing).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Paths relative to the checkout and no directory in the hash: a fresh clone
# reuses the cache, which holds the plain, sanitized and demo builds at once.
export CCACHE_BASEDIR="$PWD" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvora-ccache}" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
cmake --preset default
cmake --build --preset default -j2
if [ "${1:-}" != "--plain" ]; then
  cmake --preset asan
  cmake --build --preset asan -j2
  bash scripts/with-keyring.sh ctest --preset asan
fi
exec bash scripts/with-keyring.sh ctest --preset default
