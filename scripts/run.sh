#!/usr/bin/env bash
# make run: installs what is missing, builds what it runs (the interface, the desktop shell and
# the reference service; the test programs are left to make test), starts the reference service
# with a seeded database and opens the desktop window against it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
PORT="${VANTORO_PORT:-8787}"
SERVER_URL="http://127.0.0.1:$PORT"

log "checking the system and interface packages (missing ones are installed)"
bash "$ROOT/scripts/setup.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  log "no display found: the desktop window needs one. Try: xvfb-run -a make run"
  exit 1
fi
log "step 1 of 3: the interface"
build_ui "$SERVER_URL"
log "step 2 of 3: compiling the desktop shell and the reference service in ${BUILD_DIR#$ROOT/}" \
  "(several minutes on a first run, seconds afterwards; [done/total] counts the steps)"
build_native_targets "$BUILD_DIR" vantoro vantoro-service
log "step 3 of 3: starting Vantoro"

data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/app.vantoro.service"
# Passwords of the two sample readers, set when the database is first seeded (docs/service.md).
export VANTORO_SAMPLE_PASSWORD="${VANTORO_SAMPLE_PASSWORD:-kofi-reads-stories}"
export VANTORO_SECOND_SAMPLE_PASSWORD="${VANTORO_SECOND_SAMPLE_PASSWORD:-halima-reads-hausa}"
mkdir -p "$data_dir"
service_pid=""
cleanup() { stop_pid "$service_pid"; }
trap cleanup EXIT INT TERM
if (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then
  log "a service already answers on port $PORT; using it"
else
  log "starting the reference service on $SERVER_URL (data in $data_dir)"
  "$BUILD_DIR/service/vantoro-service" --port "$PORT" --data "$data_dir" --dev &
  service_pid=$!
  wait_for_port "$PORT" 30 || { log "the service did not start"; exit 1; }
fi
log "opening Vantoro"
"$BUILD_DIR/shell/vantoro"
