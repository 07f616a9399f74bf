#!/usr/bin/env bash
# Interface unit tests (Vitest + happy-dom). JUnit goes to $RESULTS_DIR/ui-unit.xml.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT/ui"
node node_modules/vitest/vitest.mjs run
