#!/usr/bin/env bash
# C++ unit tests of the whole native tree (already built in build/cmake by scripts/test.sh),
# inside a private D-Bus session with an unlocked keyring so the credential tests run for real.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
RESULTS_DIR="${RESULTS_DIR:-$ROOT/build/test-results}"
mkdir -p "$RESULTS_DIR"

run_ctest_in_session() {
  local build_dir="$1" junit="$2"
  # A throwaway keyring in a throwaway home: the user's own keyring is never touched.
  local home; home="$(mktemp -d)"
  dbus-run-session -- bash -c '
    export HOME="$1" XDG_DATA_HOME="$1/.local/share" XDG_RUNTIME_DIR="$1/run"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    eval "$(printf "vantoro-test" | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null
    export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
    ctest --test-dir "$2" --output-on-failure --timeout 300 -j "$(nproc)" --output-junit "$3"
    status=$?
    [ -n "${GNOME_KEYRING_PID:-}" ] && kill "$GNOME_KEYRING_PID" 2>/dev/null
    exit $status
  ' _ "$home" "$build_dir" "$junit" 2> >(grep -v "Failed to set fd limit" >&2)
  local status=$?
  rm -rf "$home"
  return $status
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  [ -f "$BUILD_DIR/CTestTestfile.cmake" ] || { log "no build in ${BUILD_DIR#$ROOT/}: run scripts/build.sh first"; exit 1; }
  log "running C++ tests in ${BUILD_DIR#$ROOT/}"
  run_ctest_in_session "$BUILD_DIR" "$RESULTS_DIR/cpp.xml"
fi
