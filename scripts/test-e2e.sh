#!/usr/bin/env bash
# End-to-end tests: the reference service with a fresh seeded database, the built interface
# (ui/dist, built by test.sh for SERVER_URL=http://127.0.0.1:$TEST_PORT) on a static server,
# and the tests in ui/tests/e2e driving Chromium (extra arguments go to Vitest, e.g. a file or -t
# "name"). JUnit goes to $RESULTS_DIR/e2e.xml.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
TEST_PORT="${TEST_PORT:-18787}"
# The sample readers' passwords (docs/service.md), so that tests can sign in as either reader.
export VANTORO_SAMPLE_PASSWORD="${VANTORO_SAMPLE_PASSWORD:-kofi-reads-stories}"
export VANTORO_SECOND_SAMPLE_PASSWORD="${VANTORO_SECOND_SAMPLE_PASSWORD:-halima-reads-hausa}"
E2E_STATIC_PORT="${E2E_STATIC_PORT:-18788}"
RESULTS_DIR="${RESULTS_DIR:-$ROOT/build/test-results}"
mkdir -p "$RESULTS_DIR"
export RESULTS_DIR

service_bin="$BUILD_DIR/service/vantoro-service"
service_url="http://127.0.0.1:$TEST_PORT"
app_url="http://127.0.0.1:$E2E_STATIC_PORT"
work="$(mktemp -d "${TMPDIR:-/tmp}/vantoro-e2e.XXXXXX")"
service_pid=""
static_pid=""

cleanup() {
  stop_pid "$static_pid"
  stop_pid "$service_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# A failure before the tests run is still one failed JUnit case.
setup_failed() {
  log "$1"
  node "$ROOT/scripts/junit-check.mjs" "$RESULTS_DIR/e2e.xml" "end-to-end set-up" no "$1"
  exit 1
}

[ -x "$service_bin" ] || setup_failed "the reference service is not built ($service_bin)"
[ -f "$ROOT/ui/dist/index.html" ] || setup_failed "the interface is not built (ui/dist)"

log "building the transport probe page for $service_url"
(cd "$ROOT/ui" && SERVER_URL="$service_url" STAGE=test E2E_PROBE_OUT="$work/probe" \
  node node_modules/vite/bin/vite.js build --config tests/e2e/probe/vite.config.ts --logLevel warn) \
  || setup_failed "building the probe page failed"

mkdir -p "$work/data"
log "starting the reference service on $service_url"
"$service_bin" --port "$TEST_PORT" --data "$work/data" --dev --allow-origin "$app_url" \
  >"$work/service.log" 2>&1 &
service_pid=$!
if ! wait_for_port "$TEST_PORT" 60; then
  tail -40 "$work/service.log" >&2
  setup_failed "the reference service did not start on port $TEST_PORT"
fi

log "serving ui/dist on $app_url"
node "$ROOT/ui/tests/e2e/static-server.mjs" --port "$E2E_STATIC_PORT" --root "$ROOT/ui/dist" \
  --mount "/__e2e/=$work/probe" >"$work/static.log" 2>&1 &
static_pid=$!
wait_for_port "$E2E_STATIC_PORT" 15 || setup_failed "the static server did not start on port $E2E_STATIC_PORT"

cd "$ROOT/ui"
E2E_APP_URL="$app_url" E2E_SERVICE_URL="$service_url" E2E_DATA_DIR="$work/data" E2E_SERVICE_BIN="$service_bin" \
  node node_modules/vitest/vitest.mjs run --config vitest.e2e.config.ts "$@"
rc=$?
if [ $rc -ne 0 ]; then
  log "service log (last lines):"
  tail -20 "$work/service.log" >&2
fi
exit $rc
