#!/usr/bin/env bash
# Reference service under load: throughput and p99 latency of catalog.getWork with wrk at
# 50 connections on loopback for 10 s, and the service's resident memory idle and under load.
#   bash bench/service/run.sh                         the built service alone
#   bash bench/service/run.sh --against <binary>      the built service against another build
#                                                     of it (a copy made before a change), in
#                                                     alternating rounds, with medians and ratio
# Settings: BENCH_CONNECTIONS (50), BENCH_SECONDS (10), BENCH_THREADS (wrk threads, 1),
# BENCH_ROUNDS (rounds per binary: 1 alone, 3 when comparing), SERVICE_BIN (the binary measured).
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
here="$(cd "$(dirname "$0")" && pwd)"
connections="${BENCH_CONNECTIONS:-50}"
seconds="${BENCH_SECONDS:-10}"
threads="${BENCH_THREADS:-1}"
bin="${SERVICE_BIN:-$BUILD_DIR/service/vantoro-service}"
against=""
while [ $# -gt 0 ]; do
  case "$1" in
    --against) against="${2:?--against needs a binary}"; shift 2 ;;
    *) log "unknown argument $1"; exit 2 ;;
  esac
done
rounds="${BENCH_ROUNDS:-$([ -n "$against" ] && echo 3 || echo 1)}"

command -v wrk >/dev/null || { log "wrk is missing: run scripts/setup.sh"; exit 1; }
if [ ! -x "$bin" ]; then build_native "$BUILD_DIR" -DVANTORO_BUILD_SHELL_APP=OFF; fi
if [ -n "$against" ] && [ ! -x "$against" ]; then log "no program at $against"; exit 1; fi

work="$(mktemp -d "${TMPDIR:-/tmp}/vantoro-bench-service.XXXXXX")"
service_pid=""
sampler_pid=""
cleanup() {
  stop_pid "$sampler_pid"
  stop_pid "$service_pid"
  rm -rf "$work"
}
trap cleanup EXIT

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$service_pid/status"; }

# measure <binary> <label>: one counted run on a freshly seeded database; appends
# "<label> <requests/s> <p50> <p99> <idle KiB> <load KiB> <load average>" to $work/results.
measure() {
  local binary="$1" label="$2" data="$work/data-$RANDOM$RANDOM"
  "$binary" --data "$data" --seed-only >/dev/null
  "$binary" --port 0 --data "$data" >"$work/service.log" 2>&1 &
  service_pid=$!
  local port=""
  for _ in $(seq 100); do
    port="$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$work/service.log")"
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { log "the service did not start"; cat "$work/service.log" >&2; exit 1; }
  local url="http://127.0.0.1:$port/rpc/catalog/getWork"

  # One call to check the answer before measuring anything.
  local status
  status="$(curl -s -o "$work/answer.json" -w '%{http_code}' -X POST -H 'content-type: application/json' \
    --data '{"json":{"id":"w-keeper-of-ras-kamba"}}' "$url")"
  [ "$status" = 200 ] || { log "catalog.getWork answered $status"; cat "$work/answer.json" >&2; exit 1; }

  sleep 1
  local idle_kib
  idle_kib="$(rss_kib)"

  # Warm-up, not counted.
  wrk -t "$threads" -c "$connections" -d 2s -s "$here/get_work.lua" "$url" >/dev/null

  rm -f "$work/peak"
  ( peak=0; while kill -0 "$service_pid" 2>/dev/null; do
      v="$(rss_kib || echo 0)"; [ "${v:-0}" -gt "$peak" ] && peak="$v" && echo "$peak" >"$work/peak"
      sleep 0.2
    done ) &
  sampler_pid=$!

  local load
  load="$(cut -d' ' -f1 /proc/loadavg)"
  wrk -t "$threads" -c "$connections" -d "${seconds}s" --latency -s "$here/get_work.lua" "$url" \
    >"$work/wrk.txt"
  local load_kib after_kib
  load_kib="$(cat "$work/peak" 2>/dev/null || echo 0)"
  stop_pid "$sampler_pid"; sampler_pid=""
  after_kib="$(rss_kib)"
  stop_pid "$service_pid"; service_pid=""
  rm -rf "$data"

  local rps p50 p99 errors
  rps="$(awk '/^Requests\/sec:/ { print $2 }' "$work/wrk.txt")"
  p50="$(awk '$1 == "50%" { print $2 }' "$work/wrk.txt")"
  p99="$(awk '$1 == "99%" { print $2 }' "$work/wrk.txt")"
  errors="$(awk '/Non-2xx or 3xx responses:/ { print $NF } /Socket errors:/ { print }' "$work/wrk.txt")"
  echo "$label $rps $p50 $p99 $idle_kib $load_kib $load" >>"$work/results"

  echo "  $label: ${rps} requests/s, p50 ${p50}, p99 ${p99}, RSS idle $((idle_kib / 1024)) MiB," \
    "under load $((load_kib / 1024)) MiB (peak of 0.2 s samples), after $((after_kib / 1024)) MiB," \
    "load average before the run ${load}"
  [ -z "$errors" ] || echo "    errors: $errors"
}

# Latency text from wrk ("812.00us", "3.25ms", "1.02s") in milliseconds.
to_ms() {
  awk -v t="$1" 'BEGIN {
    v = t + 0
    if (t ~ /us$/) v /= 1000; else if (t ~ /ms$/) v += 0; else if (t ~ /s$/) v *= 1000
    printf "%.2f", v }'
}

# median <label> <column>: the median of a column of the results of one binary.
median() {
  local label="$1" column="$2"
  awk -v l="$label" -v c="$column" '$1 == l { print $c }' "$work/results" | while read -r v; do
    case "$column" in 3|4) to_ms "$v"; echo ;; *) echo "$v" ;; esac
  done | sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit; if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "catalog.getWork, $connections connections, ${seconds} s, $threads wrk thread(s)," \
  "$(nproc) cores, $rounds round(s)"
for round in $(seq "$rounds"); do
  echo "round $round"
  # Alternate which one goes first, so neither always meets the same moment of the machine.
  if [ -n "$against" ] && [ $((round % 2)) -eq 1 ]; then measure "$against" before; fi
  measure "$bin" now
  if [ -n "$against" ] && [ $((round % 2)) -eq 0 ]; then measure "$against" before; fi
done

echo
summary() {
  local label="$1" name="$2"
  local idle load
  idle="$(awk -v k="$(median "$label" 5)" 'BEGIN { printf "%.1f", k / 1024 }')"
  load="$(awk -v k="$(median "$label" 6)" 'BEGIN { printf "%.1f", k / 1024 }')"
  echo "  $name: $(median "$label" 2) requests/s, p50 $(median "$label" 3) ms," \
    "p99 $(median "$label" 4) ms, RSS idle $idle MiB, under load $load MiB (medians of $rounds)"
}
summary now "$bin"
if [ -n "$against" ]; then
  summary before "$against"
  awk -v a="$(median now 2)" -v b="$(median before 2)" \
    'BEGIN { if (b > 0) printf "  throughput ratio now / before: %.2f\n", a / b }'
fi
mkdir -p "$ROOT/build/bench"
awk 'BEGIN { printf "[" } { printf "%s{\"binary\":\"%s\",\"requestsPerSecond\":%s,\"p50\":\"%s\",\"p99\":\"%s\",\"rssIdleKiB\":%s,\"rssLoadKiB\":%s,\"loadAverage\":%s}", (NR > 1 ? "," : ""), $1, $2, $3, $4, $5, $6, $7 } END { print "]" }' \
  "$work/results" >"$ROOT/build/bench/service.json"
