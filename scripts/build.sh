#!/usr/bin/env bash
# Builds interface → shell (with the asset table) → service.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
build_ui "${SERVER_URL:-http://127.0.0.1:8787}"
build_native "$BUILD_DIR" "$@"
