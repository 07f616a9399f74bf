#!/usr/bin/env bash
# Start-up benchmark (not a test): signed-in starts from the device of the desktop shell against
# Chromium in app mode on the same interface build and the same prepared device state, under a
# private X display, with the service up and then stopped. Prints per-start numbers, the medians
# and the ratios. BENCH_RUNS (default 10) sets the number of counted starts of each variant.
#   bash bench/startup/run.sh
# It builds the interface and the native tree first (BUILD_DIR, default build/cmake).
set -euo pipefail
source "$(cd "$(dirname "$0")/../.." && pwd)/scripts/lib.sh"
source "$ROOT/tests/desktop/desktop-env.sh"
export TEST_PORT="${TEST_PORT:-18787}"
# The sample reader signs in to prepare the signed-in device state (the local sample password).
export VANTORO_SAMPLE_PASSWORD="${VANTORO_SAMPLE_PASSWORD:-kofi-reads-stories}"
BINARY="${VANTORO_BINARY:-$BUILD_DIR/shell/vantoro}"
SERVICE="$BUILD_DIR/service/vantoro-service"
CHROMIUM="${CHROMIUM_BINARY:-/usr/bin/chromium}"

# Both programs must run the same interface build: build it for the local service address,
# then the native tree (which embeds it). BENCH_NO_BUILD=1 skips this for repeated runs.
if [ -z "${BENCH_NO_BUILD:-}" ]; then
  build_ui "http://127.0.0.1:$TEST_PORT"
  build_native "$BUILD_DIR"
fi
[ -x "$BINARY" ] || { log "no shell binary at ${BINARY#$ROOT/}"; exit 1; }

WORK="$(mktemp -d /tmp/vantoro-bench-startup.XXXXXX)"
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop_pid "${pids[i]}"; done
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_desktop_env "$WORK/env" || { log "$DESKTOP_ENV_ERROR"; exit 1; }

static_port="$(free_port)"
node "$ROOT/bench/startup/serve.mjs" "$ROOT/ui/dist" "$static_port" >"$WORK/serve.log" 2>&1 &
pids+=($!)
wait_for_port "$static_port" 10 || { log "the static server did not start"; exit 1; }

# Both programs see the same service (or the same absence of one).
if [ -x "$SERVICE" ]; then
  "$SERVICE" --port "$TEST_PORT" --data "$WORK/service-data" \
    --allow-origin "http://127.0.0.1:$static_port" >"$WORK/service.log" 2>&1 &
  pids+=($!)
  service_pid=$!
  wait_for_port "$TEST_PORT" 60 || { log "the reference service did not start"; exit 1; }
else
  log "no reference service at ${SERVICE#$ROOT/}: both programs start without one"
fi

webkit_port="$(free_port)"
WebKitWebDriver --port="$webkit_port" >"$WORK/webkitwebdriver.log" 2>&1 &
pids+=($!)
chrome_port="$(free_port)"
chromedriver --port="$chrome_port" >"$WORK/chromedriver.log" 2>&1 &
pids+=($!)
wait_for_port "$webkit_port" 15 && wait_for_port "$chrome_port" 15 || { log "a WebDriver server did not start"; exit 1; }

mkdir -p "$ROOT/build/bench"
log "display $DISPLAY, ${BENCH_RUNS:-10} counted starts of each variant per pass (plus one warm-up)"
VANTORO_BINARY="$BINARY" CHROMIUM_BINARY="$CHROMIUM" BENCH_WORK_DIR="$WORK/runs" \
  WEBKIT_DRIVER_URL="http://127.0.0.1:$webkit_port" CHROME_DRIVER_URL="http://127.0.0.1:$chrome_port" \
  APP_URL="http://127.0.0.1:$static_port/" BENCH_OUTPUT="$ROOT/build/bench/startup.json" \
  BENCH_SERVICE_PID="${service_pid:-}" node "$ROOT/bench/startup/measure.mjs"
