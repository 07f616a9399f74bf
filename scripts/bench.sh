#!/usr/bin/env bash
# make bench: runs every benchmark (bench/*/run.sh, then bench/startup/cache.sh), one after the other. Benchmarks are not
# tests: they print numbers; docs/benchmarks.md records them.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bash "$ROOT/scripts/setup.sh" || { log "setup failed"; exit 1; }
failed=()
for run in "$ROOT"/bench/*/run.sh; do
  name="$(basename "$(dirname "$run")")"
  log "── $name"
  bash "$run" || failed+=("$name")
done
# Start-up with a large stored cache: the start-up run above has built everything it needs.
log "── startup-cache"
BENCH_NO_BUILD=1 bash "$ROOT/bench/startup/cache.sh" || failed+=("startup-cache")
if [ ${#failed[@]} -gt 0 ]; then log "failed: ${failed[*]}"; exit 1; fi
