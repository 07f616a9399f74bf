# Private desktop session for the desktop tests and the start-up benchmark. Source it (after
# scripts/lib.sh), then call start_desktop_env WORKDIR: it starts Xvfb on a free display,
# openbox, a session bus and an unlocked throwaway keyring, exports DISPLAY,
# DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR, and appends every PID it starts to the array
# `pids` (the caller stops them by PID, newest first, with stop_pid). Returns non-zero with a
# message in DESKTOP_ENV_ERROR when something did not come up.
# The keyring's data folder, throwaway password and PID file are exported as DESKTOP_KEYRING_DATA,
# DESKTOP_KEYRING_PASSWORD_FILE and DESKTOP_KEYRING_PIDFILE, so that a test can take the Secret
# Service away and bring it back on the same data (tests/desktop/lib/keyring.ts); the PID file
# names the keyring running now, which the caller stops at the end as well.

# free_port: prints a TCP port on 127.0.0.1 that nothing listens on right now.
free_port() {
  node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });'
}

# wait_until SECONDS COMMAND...: polls the command every 0.1 s until it succeeds.
wait_until() {
  local limit="$1" i=0; shift
  until "$@" >/dev/null 2>&1; do i=$((i + 1)); [ "$i" -gt $((limit * 10)) ] && return 1; sleep 0.1; done
}

_wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
_secret_service_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"
}

start_desktop_env() {
  local work="$1"
  DESKTOP_ENV_ERROR=""
  mkdir -p "$work"

  # The display server picks a free number and writes it to the descriptor.
  exec {fd}>"$work/display"
  Xvfb -displayfd "$fd" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec {fd}>&-
  if ! wait_until 15 test -s "$work/display"; then
    DESKTOP_ENV_ERROR="Xvfb did not start: $(tail -5 "$work/xvfb.log")"; return 1
  fi
  export DISPLAY=":$(head -1 "$work/display")"
  unset WAYLAND_DISPLAY

  # Private runtime folder, bus and keyring: never the user's own.
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$work/bus-address" >"$work/dbus.log" 2>&1 &
  pids+=($!)
  if ! wait_until 10 test -s "$work/bus-address"; then
    DESKTOP_ENV_ERROR="the session bus did not start: $(tail -5 "$work/dbus.log")"; return 1
  fi
  export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus-address")"

  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  if ! wait_until 20 _wm_running; then
    DESKTOP_ENV_ERROR="openbox did not start: $(tail -5 "$work/openbox.log")"; return 1
  fi

  mkdir -p "$work/keyring-data"
  export DESKTOP_KEYRING_DATA="$work/keyring-data" DESKTOP_KEYRING_PASSWORD_FILE="$work/keyring-password" \
    DESKTOP_KEYRING_PIDFILE="$work/keyring.pid" DESKTOP_KEYRING_LOG="$work/keyring.log"
  (umask 077 && printf '%s' "throwaway-$RANDOM$RANDOM" >"$DESKTOP_KEYRING_PASSWORD_FILE")
  XDG_DATA_HOME="$DESKTOP_KEYRING_DATA" gnome-keyring-daemon --foreground --unlock --components=secrets \
    <"$DESKTOP_KEYRING_PASSWORD_FILE" >"$DESKTOP_KEYRING_LOG" 2>&1 &
  pids+=($!)
  echo $! >"$DESKTOP_KEYRING_PIDFILE"
  # A test may replace it; its end is then no news for this shell.
  disown $!
  if ! wait_until 15 _secret_service_up; then
    DESKTOP_ENV_ERROR="the keyring did not start: $(tail -5 "$work/keyring.log")"; return 1
  fi
}
