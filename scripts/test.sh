#!/usr/bin/env bash
# Installs what is missing, builds the Debug configuration and runs every test.
# --sanitize: first builds the same under Address and UndefinedBehavior
# sanitizers (preset asan) and runs the whole suite there too.
# --bench: runs the benchmark once in its quick mode on the Debug build, only
# to prove it still works (no goals), before the plain suite.
# The plain suite runs last, so its summary ends the output.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=0 bench=0
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    --bench) bench=1 ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done
bash scripts/install-deps.sh
# Paths relative to the checkout and no directory in the hash: a fresh clone
# reuses the cache, which holds the plain, sanitized and demo builds at once.
export CCACHE_BASEDIR="$PWD" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvora-ccache}" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
if [ "$sanitize" = 1 ]; then
  cmake --preset asan
  cmake --build --preset asan -j2
  bash scripts/with-keyring.sh ctest --preset asan
fi
cmake --preset default
cmake --build --preset default -j2
if [ "$bench" = 1 ]; then
  bash scripts/bench.sh --preset default --quick
fi
exec bash scripts/with-keyring.sh ctest --preset default
