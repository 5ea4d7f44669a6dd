#!/usr/bin/env bash
# Installs what is missing, builds the Debug configuration and runs every test.
# --sanitize: every test is built and run under Address and UndefinedBehavior
# sanitizers (preset asan) instead; the Debug build then makes only the
# program as shipped and runs its own checks (the .deb, the walk through every
# page), so nothing is compiled twice. The sanitized suite runs last, so its
# summary ends the output.
# The suite mostly waits (servers, feeds, frames): at two jobs it kept two
# cores 40 % busy, so its presets run four tests at a time, three under the
# sanitizers, longest first.
# --bench: runs the benchmark once in its quick mode on the Debug build: it
# proves the benchmark works, and fails only on a figure far past its goal
# (first frame or RSS over 2.5 times the floor, a page drawing while idle).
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
# Each step's end, in seconds since the start: where a slow run spent its time.
mark() { echo "== $1: done after $SECONDS s"; }
bash scripts/install-deps.sh
mark "packages"
# Paths relative to the checkout and no directory in the hash: a fresh clone
# reuses the cache, which holds the plain, sanitized and demo builds at once.
export CCACHE_BASEDIR="$PWD" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvora-ccache}" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
# A full disk makes compiles fail with no message (ccache cannot keep the
# compiler's output), so say it plainly up front.
free_gb=$(df -Pk . | awk 'NR==2 { print int($4 / 1048576) }')
if [ "$free_gb" -lt 16 ]; then
  echo "warning: only $free_gb GB free here; the builds need about 15 GB" >&2
fi
program_only=OFF
[ "$sanitize" = 1 ] && program_only=ON
cmake --preset default -DKELVORA_PROGRAM_TESTS_ONLY=$program_only
cmake --build --preset default -j2
mark "Debug build"
if [ "$bench" = 1 ]; then
  bash scripts/bench.sh --preset default --quick
  mark "benchmark"
fi
if [ "$sanitize" = 0 ]; then
  exec bash scripts/with-keyring.sh ctest --preset default
fi
bash scripts/with-keyring.sh ctest --preset default
mark "program checks"
cmake --preset asan
cmake --build --preset asan -j2
mark "sanitized build"
exec bash scripts/with-keyring.sh ctest --preset asan
