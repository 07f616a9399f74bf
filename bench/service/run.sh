#!/usr/bin/env bash
# Reference service under load: throughput and p99 latency of catalog.getWork with wrk at
# 50 connections on loopback for 10 s, and the service's resident memory idle and under load.
#   bash bench/service/run.sh        BENCH_CONNECTIONS, BENCH_SECONDS, BENCH_THREADS to change
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
here="$(cd "$(dirname "$0")" && pwd)"
connections="${BENCH_CONNECTIONS:-50}"
seconds="${BENCH_SECONDS:-10}"
threads="${BENCH_THREADS:-1}"
bin="${SERVICE_BIN:-$BUILD_DIR/service/vantoro-service}"

command -v wrk >/dev/null || { log "wrk is missing: run scripts/setup.sh"; exit 1; }
if [ ! -x "$bin" ]; then build_native "$BUILD_DIR" -DVANTORO_BUILD_SHELL_APP=OFF; fi

work="$(mktemp -d "${TMPDIR:-/tmp}/vantoro-bench-service.XXXXXX")"
service_pid=""
sampler_pid=""
cleanup() {
  stop_pid "$sampler_pid"
  stop_pid "$service_pid"
  rm -rf "$work"
}
trap cleanup EXIT

"$bin" --data "$work/data" --seed-only >/dev/null
"$bin" --port 0 --data "$work/data" >"$work/service.log" 2>&1 &
service_pid=$!
port=""
for _ in $(seq 100); do
  port="$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$work/service.log")"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { log "the service did not start"; cat "$work/service.log" >&2; exit 1; }
url="http://127.0.0.1:$port/rpc/catalog/getWork"

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$service_pid/status"; }

# One call to check the answer before measuring anything.
status="$(curl -s -o "$work/answer.json" -w '%{http_code}' -X POST -H 'content-type: application/json' \
  --data '{"json":{"id":"w-keeper-of-ras-kamba"}}' "$url")"
[ "$status" = 200 ] || { log "catalog.getWork answered $status"; cat "$work/answer.json" >&2; exit 1; }

sleep 1
idle_kib="$(rss_kib)"

# Warm-up, not counted.
wrk -t "$threads" -c "$connections" -d 2s -s "$here/get_work.lua" "$url" >/dev/null

( peak=0; while kill -0 "$service_pid" 2>/dev/null; do
    v="$(rss_kib || echo 0)"; [ "${v:-0}" -gt "$peak" ] && peak="$v" && echo "$peak" >"$work/peak"
    sleep 0.2
  done ) &
sampler_pid=$!

wrk -t "$threads" -c "$connections" -d "${seconds}s" --latency -s "$here/get_work.lua" "$url" \
  | tee "$work/wrk.txt"
load_kib="$(cat "$work/peak" 2>/dev/null || echo 0)"
stop_pid "$sampler_pid"; sampler_pid=""
after_kib="$(rss_kib)"

rps="$(awk '/^Requests\/sec:/ { print $2 }' "$work/wrk.txt")"
p50="$(awk '$1 == "50%" { print $2 }' "$work/wrk.txt")"
p99="$(awk '$1 == "99%" { print $2 }' "$work/wrk.txt")"
errors="$(awk '/Non-2xx or 3xx responses:/ { print $NF } /Socket errors:/ { print }' "$work/wrk.txt")"

echo
echo "catalog.getWork, $connections connections, ${seconds} s, $threads wrk thread(s), $(nproc) cores"
echo "  throughput      ${rps} requests/s"
echo "  latency p50     ${p50}"
echo "  latency p99     ${p99}"
echo "  RSS idle        $((idle_kib / 1024)) MiB (${idle_kib} KiB)"
echo "  RSS under load  $((load_kib / 1024)) MiB (${load_kib} KiB, peak of 0.2 s samples)"
echo "  RSS after load  $((after_kib / 1024)) MiB (${after_kib} KiB)"
[ -z "$errors" ] || echo "  errors          $errors"
