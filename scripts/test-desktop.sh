#!/usr/bin/env bash
# Desktop tests: the real shell, driven through WebKitWebDriver, on a private X display with a
# window manager, a private session bus and an unlocked throwaway keyring. Every helper is
# started in the background and stopped by its PID on the way out.
# Needs the shell and the reference service built into $BUILD_DIR (scripts/test.sh builds them);
# either missing is recorded as a failed case. JUnit: $RESULTS_DIR/desktop.xml.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
export TEST_PORT="${TEST_PORT:-18787}"
# The sample readers' passwords (docs/service.md), so that tests can sign in as either reader.
export VANTORO_SAMPLE_PASSWORD="${VANTORO_SAMPLE_PASSWORD:-kofi-reads-stories}"
export VANTORO_SECOND_SAMPLE_PASSWORD="${VANTORO_SECOND_SAMPLE_PASSWORD:-halima-reads-hausa}"
export RESULTS_DIR="${RESULTS_DIR:-$ROOT/build/test-results}"
mkdir -p "$RESULTS_DIR"
BINARY="${VANTORO_BINARY:-$BUILD_DIR/shell/vantoro}"
SERVICE="$BUILD_DIR/service/vantoro-service"

fail_case() { # the stage could not run its tests: record that as one failed case
  log "$1"
  node "$ROOT/scripts/junit-check.mjs" "$RESULTS_DIR/desktop.xml" "desktop test environment" no "$1"
  exit 1
}
[ -x "$BINARY" ] || fail_case "shell binary not found at ${BINARY#$ROOT/}: build it first"
# The tests sign in, read and stop the reference service: without it they cannot run.
[ -x "$SERVICE" ] || fail_case "reference service not found at ${SERVICE#$ROOT/}: build it first"
[ -d "$ROOT/ui/node_modules/vitest" ] || fail_case "interface packages missing: run scripts/setup.sh"

WORK="$(mktemp -d /tmp/vantoro-desktop.XXXXXX)"
# A test may stop the service and start it again (to see the shell without it): the process
# that is running at the end is the one named in the PID file, and that is the one stopped.
SERVICE_PIDFILE="$WORK/service.pid"
stop_service() { [ -f "$SERVICE_PIDFILE" ] && stop_pid "$(cat "$SERVICE_PIDFILE")"; return 0; }
# Likewise a test may take the keyring away and start it again: its PID file names the one to stop.
stop_keyring() { [ -n "${DESKTOP_KEYRING_PIDFILE:-}" ] && [ -f "$DESKTOP_KEYRING_PIDFILE" ] && stop_pid "$(cat "$DESKTOP_KEYRING_PIDFILE")"; return 0; }
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop_pid "${pids[i]}"; done
  stop_service
  stop_keyring
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

source "$ROOT/tests/desktop/desktop-env.sh"
start_desktop_env "$WORK/env" || fail_case "$DESKTOP_ENV_ERROR"
log "display $DISPLAY"

mkdir -p "$WORK/service-data"
"$SERVICE" --port "$TEST_PORT" --data "$WORK/service-data" >>"$WORK/service.log" 2>&1 &
echo $! >"$SERVICE_PIDFILE"
wait_for_port "$TEST_PORT" 60 || fail_case "the reference service did not start: $(tail -5 "$WORK/service.log")"
export DESKTOP_SERVICE_BINARY="$SERVICE" DESKTOP_SERVICE_DATA="$WORK/service-data" \
  DESKTOP_SERVICE_LOG="$WORK/service.log" DESKTOP_SERVICE_PIDFILE="$SERVICE_PIDFILE"

driver_port="$(free_port)"
WebKitWebDriver --port="$driver_port" >"$WORK/webdriver.log" 2>&1 &
pids+=($!)
wait_for_port "$driver_port" 15 || fail_case "WebKitWebDriver did not start: $(tail -5 "$WORK/webdriver.log")"

mkdir -p "$WORK/tests"
export WEBDRIVER_URL="http://127.0.0.1:$driver_port" VANTORO_BINARY="$BINARY" DESKTOP_WORK_DIR="$WORK/tests"
cd "$ROOT/ui"
rc=0
if out=$(node node_modules/.bin/tsc -p "$ROOT/tests/desktop/tsconfig.json" 2>&1); then
  node "$ROOT/scripts/junit-check.mjs" "$RESULTS_DIR/check-desktop-typecheck.xml" desktop-typecheck yes
else
  printf '%s\n' "$out" >&2
  node "$ROOT/scripts/junit-check.mjs" "$RESULTS_DIR/check-desktop-typecheck.xml" desktop-typecheck no "$out"
  rc=1
fi
node node_modules/vitest/vitest.mjs run --config vitest.desktop.config.ts "$@" || rc=1
if [ $rc -ne 0 ] && [ -n "${DESKTOP_KEEP_LOGS:-}" ]; then
  mkdir -p "$DESKTOP_KEEP_LOGS" && cp "$WORK"/*.log "$WORK"/env/*.log "$DESKTOP_KEEP_LOGS"/ 2>/dev/null
fi
exit $rc
