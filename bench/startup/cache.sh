#!/usr/bin/env bash
# Start-up with a large query cache on the device (not a test): cold starts of the desktop shell
# with no stored cache, with a 20 MiB one stored whole, and with the same cache as the interface
# writes it (trimmed to its size limit), under a private X display. Prints per-start numbers
# and the medians. BENCH_RUNS (default 5) sets the number of counted starts of each case;
# BENCH_CACHE_BYTES the untrimmed size. Writes build/bench/startup-cache.json.
#   bash bench/startup/cache.sh
# It builds the interface and the native tree first (BUILD_DIR, default build/cmake);
# BENCH_NO_BUILD=1 reuses them.
set -euo pipefail
source "$(cd "$(dirname "$0")/../.." && pwd)/scripts/lib.sh"
source "$ROOT/tests/desktop/desktop-env.sh"
export TEST_PORT="${TEST_PORT:-18787}"
BINARY="${VANTORO_BINARY:-$BUILD_DIR/shell/vantoro}"

if [ -z "${BENCH_NO_BUILD:-}" ]; then
  build_ui "http://127.0.0.1:$TEST_PORT"
  build_native "$BUILD_DIR"
fi
[ -x "$BINARY" ] || { log "no shell binary at ${BINARY#$ROOT/}"; exit 1; }

WORK="$(mktemp -d /tmp/vantoro-bench-startup-cache.XXXXXX)"
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop_pid "${pids[i]}"; done
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_desktop_env "$WORK/env" || { log "$DESKTOP_ENV_ERROR"; exit 1; }

# No service: what is measured is the device side of the start.
webkit_port="$(free_port)"
WebKitWebDriver --port="$webkit_port" >"$WORK/webkitwebdriver.log" 2>&1 &
pids+=($!)
wait_for_port "$webkit_port" 15 || { log "WebKitWebDriver did not start"; exit 1; }

mkdir -p "$ROOT/build/bench"
log "display $DISPLAY, ${BENCH_RUNS:-5} counted starts of each case (plus one warm-up)"
VANTORO_BINARY="$BINARY" BENCH_WORK_DIR="$WORK/runs" \
  WEBKIT_DRIVER_URL="http://127.0.0.1:$webkit_port" \
  BENCH_OUTPUT="$ROOT/build/bench/startup-cache.json" \
  node "$ROOT/bench/startup/cache-measure.mjs"
