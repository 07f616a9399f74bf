#!/usr/bin/env bash
# make dev: the reference service plus the interface's dev server, for work in a browser.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
PORT="${VANTORO_PORT:-8787}"
bash "$ROOT/scripts/setup.sh"
build_native "$BUILD_DIR" -DVANTORO_BUILD_SHELL_APP=OFF
data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/app.vantoro.service"
# Passwords of the two sample readers, set when the database is first seeded (docs/service.md).
export VANTORO_SAMPLE_PASSWORD="${VANTORO_SAMPLE_PASSWORD:-kofi-reads-stories}"
export VANTORO_SECOND_SAMPLE_PASSWORD="${VANTORO_SECOND_SAMPLE_PASSWORD:-halima-reads-hausa}"
mkdir -p "$data_dir"
"$BUILD_DIR/service/vantoro-service" --port "$PORT" --data "$data_dir" --dev &
service_pid=$!
trap 'stop_pid "$service_pid"' EXIT INT TERM
wait_for_port "$PORT" 30
cd "$ROOT/ui" && SERVER_URL="http://127.0.0.1:$PORT" node node_modules/vite/bin/vite.js --port 5173 --strictPort
