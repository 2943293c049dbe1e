#!/usr/bin/env bash
# Bodies far over their routes' limits from a client without a session: two 400 MiB POSTs at
# once (to /playlists and to /song/upload), first with their length declared, then chunked, sent
# by curl to orvane-server (no demo data) on a free loopback port. Prints the answers, the
# server's peak resident memory (VmHWM) before and after each pair, and the answer to a sign-up
# and a song list right after.
# Usage: bench/server/hostile_bodies.sh [build/release/bin]
set -euo pipefail
bin=${1:-build/release/bin}
work=$(mktemp -d)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

"$bin/orvane-server" --port 0 --data "$work/data" > "$work/server.log" 2>&1 &
server=$!
pids+=("$server")
base=""
for _ in $(seq 1 100); do
  base=$(sed -n 's/^Orvane server on //p' "$work/server.log"); [ -n "$base" ] && break; sleep 0.1
done
[ -n "$base" ] || { echo "orvane-server did not start; its log:"; cat "$work/server.log"; exit 1; }
peak() { sed -n 's/^VmHWM:[[:space:]]*//p' "/proc/$server/status"; }
truncate -s 400M "$work/body"

send() {  # declared|chunked PATH: one 400 MiB body, "Expect: 100-continue" off
  local how=$1 path=$2 source=("$work/body")
  [ "$how" = chunked ] && source=(-)
  curl -s -o /dev/null -w "$how POST $path: %{http_code} after %{size_upload} bytes sent, %{time_total} s\n" \
    -X POST -H 'Expect:' -H 'Content-Type: application/json' -T "${source[@]}" "$base$path" < "$work/body" || true
}

for how in declared chunked; do
  before=$(peak)
  send "$how" /playlists & first=$!
  send "$how" /song/upload & second=$!
  wait "$first" "$second"
  echo "VmHWM $before before, $(peak) after"
done
curl -s -o /dev/null -w "sign-up right after: %{http_code}\n" -X POST -H 'Content-Type: application/json' \
  -d '{"name":"Bench","email":"bench@example.test","password":"correct horse battery"}' "$base/auth/signup"
token=$(curl -s -X POST "$base/auth/login" -H 'Content-Type: application/json' \
  -d '{"email":"bench@example.test","password":"correct horse battery"}' | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
curl -s -o /dev/null -w "song list right after: %{http_code}\n" -H "Authorization: Bearer $token" "$base/song/list"
