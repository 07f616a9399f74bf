#!/usr/bin/env bash
# Query cache benchmark (not a test): restore time and write cost of the cache's copy on the
# device for a snapshot of about 5 MB made of many entries, through the interface's own
# persister. BENCH_RUNS (default 10) sets the number of measured runs; BENCH_CACHE_BYTES the
# snapshot size. Writes build/bench/cache.json.
#   bash bench/cache/run.sh
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$ROOT/ui"
BENCH_OUT="$ROOT/build/bench/cache.json" \
  node node_modules/vitest/vitest.mjs run --config ../bench/cache/vitest.config.mjs --silent=false
# The native side: the desktop shell's main-loop stall per save of vantoro.json with that cache.
bash "$ROOT/bench/cache/store-save.sh"
