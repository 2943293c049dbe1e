#!/usr/bin/env bash
# The server's own CPU time per song-list page, from /proc (user + system time of orvane-server
# and its threads) over a fixed run of wrk: less sensitive to other load on the machine than
# requests per second, so two builds can be compared on a busy one. SQLite, SONGS extra songs.
# Usage: bench/server/list_cpu.sh [build/release/bin] [SONGS=10000]
set -euo pipefail
bin=${1:-build/release/bin}
songs=${2:-10000}
work=$(mktemp -d)
server_options=(--demo-songs "$songs")
start_seconds=120
source "$(dirname "$0")/demo_server.sh"
pid=${pids[0]}
token=$(curl -s -X POST "$base/auth/login" -H 'Content-Type: application/json' \
  -d '{"email":"demo@orvane.test","password":"demo-password"}' | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }

echo "== $bin, $songs extra songs"
for what in "first page|/song/list?limit=20" "search|/song/list?limit=20&q=Song%209999"; do
  wrk -t1 -c4 -d2s -H "Authorization: Bearer $token" "$base${what#*|}" > /dev/null  # warm up
  before=$(cpu_ticks)
  requests=$(wrk -t1 -c4 -d10s -H "Authorization: Bearer $token" "$base${what#*|}" |
             sed -n 's/^ *\([0-9]*\) requests in.*/\1/p')
  after=$(cpu_ticks)
  echo "-- ${what%%|*}: $requests requests, $(( (after - before) * 1000000 / ticks_per_second / requests )) µs of server CPU each"
done
