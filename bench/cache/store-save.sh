#!/usr/bin/env bash
# Native side of the query cache benchmark (not a test): the desktop shell's main-loop stall per
# save of vantoro.json holding a query cache of about 5 MiB, and the time until the file is on
# disk. BENCH_RUNS (default 20) sets the number of counted saves, BENCH_CACHE_BYTES the cache
# size. Builds the benchmark in $BUILD_DIR (default build/cmake) unless BENCH_NO_BUILD is set;
# the file is written in a scratch folder under build/bench (the real disk, so fsync counts).
# Writes build/bench/store-save.json.
#   bash bench/cache/store-save.sh
set -euo pipefail
source "$(cd "$(dirname "$0")/../.." && pwd)/scripts/lib.sh"

if [ -z "${BENCH_NO_BUILD:-}" ]; then
  if [ -f "$BUILD_DIR/build.ninja" ]; then
    cmake --build "$BUILD_DIR" --target vantoro_store_save_bench
  else
    build_ui "http://127.0.0.1:${TEST_PORT:-18787}"
    build_native "$BUILD_DIR"
  fi
fi
BENCH="$BUILD_DIR/shell/vantoro_store_save_bench"
[ -x "$BENCH" ] || { log "no benchmark at ${BENCH#$ROOT/}"; exit 1; }

mkdir -p "$ROOT/build/bench"
WORK="$(mktemp -d "$ROOT/build/bench/store-save.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
"$BENCH" "$WORK" "${BENCH_RUNS:-20}" "${BENCH_CACHE_BYTES:-5242880}" "$ROOT/build/bench/store-save.json"
