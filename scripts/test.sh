#!/usr/bin/env bash
# make test: installs what is missing, builds, then runs every test layer:
#   checks (type check, linters, clang-format), C++ unit tests (also under ASan/UBSan),
#   interface unit tests, end-to-end tests in Chromium, desktop tests of the real shell.
# Each layer writes JUnit XML into build/test-results; the last line sums them up.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
export TEST_PORT="${TEST_PORT:-18787}"
export RESULTS_DIR="$ROOT/build/test-results"
rm -rf "$RESULTS_DIR"; mkdir -p "$RESULTS_DIR"

# Each layer's wall time, one "name<TAB>seconds<TAB>ok|failed" line per layer, for the summary.
TIMES_FILE="$RESULTS_DIR/layer-times.tsv"
record_time() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$TIMES_FILE"; }

setup_start=$SECONDS
bash "$ROOT/scripts/setup.sh" || { log "setup failed"; exit 1; }
record_time "setup" $((SECONDS - setup_start)) ok

failed_stages=()
stage() {
  local name="$1"; shift
  log "── $name"
  local start=$SECONDS
  if "$@"; then log "$name: ok ($((SECONDS - start)) s)"; record_time "$name" $((SECONDS - start)) ok
  else
    log "$name: FAILED ($((SECONDS - start)) s)"; record_time "$name" $((SECONDS - start)) failed
    failed_stages+=("$name")
  fi
}

# The build itself is a check: a failure here is recorded and the layers that need it are skipped.
build_all() {
  build_ui "http://127.0.0.1:$TEST_PORT" && build_native "$BUILD_DIR"
}
stage "build" bash -c "source '$ROOT/scripts/lib.sh'; $(declare -f build_all); build_all"
built=$([ ${#failed_stages[@]} -eq 0 ] && echo yes || echo no)
node "$ROOT/scripts/junit-check.mjs" "$RESULTS_DIR/build.xml" build "$built"

stage "checks" bash "$ROOT/scripts/test-checks.sh"
stage "interface unit tests" bash "$ROOT/scripts/test-ui.sh"
if [ "$built" = yes ]; then
  stage "C++ unit tests" bash "$ROOT/scripts/test-cpp.sh"
fi
stage "C++ unit tests under ASan/UBSan" bash "$ROOT/scripts/test-cpp-sanitized.sh"
if [ "$built" = yes ]; then
  stage "end-to-end tests" bash "$ROOT/scripts/test-e2e.sh"
  stage "desktop tests" bash "$ROOT/scripts/test-desktop.sh"
fi

if [ ${#failed_stages[@]} -gt 0 ]; then log "failed: ${failed_stages[*]}"; fi
node "$ROOT/scripts/summarize.mjs" "$RESULTS_DIR"
summary_rc=$?
[ ${#failed_stages[@]} -eq 0 ] && [ $summary_rc -eq 0 ]
