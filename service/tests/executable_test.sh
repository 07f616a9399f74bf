#!/usr/bin/env bash
# The vantoro-service executable as scripts run it: command-line errors, seeding once, serving
# on a port of its choosing, and a clean exit on SIGTERM.
set -uo pipefail
bin="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/vantoro-service-exe.XXXXXX")"
pid=""
cleanup() { [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$bin" --port nope >"$work/out" 2>&1; status=$?
[ "$status" -eq 2 ] || fail "a bad option should exit 2, not $status"
grep -q -- "--port needs a number" "$work/out" || fail "a bad option should say why: $(cat "$work/out")"

"$bin" --data "$work/data" --seed-only >"$work/first" 2>&1 || fail "first --seed-only failed: $(cat "$work/first")"
grep -q "seeded" "$work/first" || fail "a fresh database should be seeded: $(cat "$work/first")"
"$bin" --data "$work/data" --seed-only >"$work/second" 2>&1 || fail "second --seed-only failed"
! grep -q "seeded" "$work/second" || fail "an existing database must not be seeded again"

XDG_DATA_HOME="$work/xdg" "$bin" --port 0 >"$work/log" 2>&1 &
pid=$!
port=""
for _ in $(seq 100); do
  port="$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$work/log")"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "no port announced: $(cat "$work/log")"
[ -f "$work/xdg/app.vantoro.service/vantoro.db" ] || fail "the default data folder follows XDG_DATA_HOME"

exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "cannot connect"
body='{"json":{"id":"w-nine-doors"}}'
printf 'POST /rpc/catalog/getWork HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
  "${#body}" "$body" >&3
answer="$(cat <&3)"
exec 3<&-
case "$answer" in "HTTP/1.1 200"*'"title":"Nine Doors on Adeola Street"'*) ;; *) fail "unexpected answer: $answer" ;; esac

kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running 5 s after SIGTERM"
wait "$pid"; status=$?; pid=""
[ "$status" -eq 0 ] || fail "SIGTERM should end with 0, not $status"
grep -q "stopped" "$work/log" || fail "no clean stop: $(cat "$work/log")"
echo "ok"
