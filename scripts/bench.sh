#!/usr/bin/env bash
# make bench: runs every benchmark (bench/*/run.sh), one after the other. Benchmarks are not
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
if [ ${#failed[@]} -gt 0 ]; then log "failed: ${failed[*]}"; exit 1; fi
