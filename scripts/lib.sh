# Shared helpers for the scripts in this folder. Source it; do not run it.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build/cmake}"
CXX_COMPILER="${CXX_COMPILER:-clang++-16}"
C_COMPILER="${C_COMPILER:-clang-16}"
export VANTORO_IDENTIFIER="app.vantoro.desktop"

log() { printf '\033[1m[%s]\033[0m %s\n' "$(basename "$0" .sh)" "$*" >&2; }

# Builds the interface for the given service address into ui/dist.
build_ui() {
  local server_url="$1"
  log "building the interface for $server_url"
  (cd "$ROOT/ui" && SERVER_URL="$server_url" STAGE="${STAGE:-production}" \
    node node_modules/vite/bin/vite.js build --logLevel warn)
}

# Configures the native tree (shell and service) in $1 with extra cmake args.
configure_native() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" \
    -DCMAKE_CXX_COMPILER="$CXX_COMPILER" -DCMAKE_C_COMPILER="$C_COMPILER" \
    -DVANTORO_UI_DIST="$ROOT/ui/dist" "$@" >/dev/null
}

# Configures and builds the native tree (shell and service) in $1 with extra cmake args.
build_native() {
  local dir="$1"
  log "building native code in ${dir#$ROOT/}"
  configure_native "$@" && cmake --build "$dir" --parallel "$(nproc)"
}

# Configures the native tree in $1 and builds only the targets named after it (and what they
# need), not the test programs.
build_native_targets() {
  local dir="$1"; shift
  configure_native "$dir" && cmake --build "$dir" --parallel "$(nproc)" --target "$@"
}

# Waits until a TCP port on 127.0.0.1 accepts connections (at most $2 seconds).
wait_for_port() {
  local port="$1" limit="${2:-30}" i=0
  while ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
    i=$((i + 1)); [ "$i" -gt $((limit * 10)) ] && return 1; sleep 0.1
  done
}

# Stops a process by PID (TERM, then KILL after 5 s) if it is still running.
stop_pid() {
  local pid="$1"; [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
}
