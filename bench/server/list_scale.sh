#!/usr/bin/env bash
# Song-list pages with a large library: orvane-server --demo with SONGS extra songs on SQLite, or
# on PostgreSQL when run under tests/support/with_postgres.sh (its default database). Measures
# the first page, a page deep in the list (by its cursor) and a search, with wrk on loopback.
# With PostgreSQL and "two", a second server on the same database takes half of the load.
# Usage: [tests/support/with_postgres.sh] bench/server/list_scale.sh [build/release/bin] [SONGS=100000] [one|two]
set -euo pipefail
bin=${1:-build/release/bin}
songs=${2:-100000}
servers=${3:-one}
work=$(mktemp -d)
database=()
kind=SQLite
if [ -n "${ORVANE_TEST_POSTGRES:-}" ]; then
  database=(--database "$ORVANE_TEST_POSTGRES/postgres")
  kind=PostgreSQL
fi
started=$(date +%s)
server_options=(--demo-songs "$songs" "${database[@]}")
start_seconds=300  # seeding 100,000 songs takes a while
source "$(dirname "$0")/demo_server.sh"
echo "== $kind, $songs extra songs (seeded in $(( $(date +%s) - started )) s), $servers server(s)"
bases=("$base")
if [ "$servers" = two ] && [ "$kind" = PostgreSQL ]; then
  "$bin/orvane-server" --port 0 --data "$work/data" "${database[@]}" > "$work/server2.log" 2>&1 &
  pids+=($!)
  second=""
  for _ in $(seq 1 300); do
    second=$(sed -n 's/^Orvane server on //p' "$work/server2.log"); [ -n "$second" ] && break; sleep 0.1
  done
  [ -n "$second" ] || { cat "$work/server2.log"; exit 1; }
  bases+=("$second")
fi
token=$(curl -s -X POST "$base/auth/login" -H 'Content-Type: application/json' \
  -d '{"email":"demo@orvane.test","password":"demo-password"}' | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
cursor=""
for _ in $(seq 1 200); do  # 200 pages down, as a long scroll would go
  cursor=$(curl -s -H "Authorization: Bearer $token" "$base/song/list?limit=20${cursor:+&cursor=$cursor}" |
           sed -n 's/.*"next_cursor":"\([^"]*\)".*/\1/p')
done
for what in "first page|/song/list?limit=20" "page 201|/song/list?limit=20&cursor=$cursor" \
            "search|/song/list?limit=20&q=Song%2099999"; do
  echo "-- ${what%%|*}"
  runs=()
  for address in "${bases[@]}"; do  # each server gets its share of the 8 connections at once
    wrk -t1 -c$((8 / ${#bases[@]})) -d5s -H "Authorization: Bearer $token" "$address${what#*|}" > "$work/wrk.${#runs[@]}" &
    runs+=($!)
  done
  wait "${runs[@]}"
  grep -hE "Requests/sec|Latency" "$work"/wrk.*
  rm -f "$work"/wrk.*
done

# How the database finds the songs of a search (the statement the server runs, with its values).
echo "-- query plan of the search"
if [ "$kind" = PostgreSQL ]; then
  psql "$ORVANE_TEST_POSTGRES/postgres" -X -q -c "EXPLAIN SELECT s.id FROM songs s WHERE TRUE AND
    (lower(s.song_name) LIKE lower('%song 99999%') ESCAPE '\' OR lower(s.artist) LIKE lower('%song 99999%') ESCAPE '\')
    ORDER BY s.created_at DESC, s.id DESC LIMIT 21"
else
  sqlite3 "$work/data/orvane.sqlite" "EXPLAIN QUERY PLAN SELECT s.id FROM songs s WHERE TRUE AND
    s.rowid IN (SELECT rowid FROM songs_search WHERE songs_search.song_name LIKE '%song 99999%'
    UNION SELECT rowid FROM songs_search WHERE songs_search.artist LIKE '%song 99999%')
    ORDER BY s.created_at DESC, s.id DESC LIMIT 21"
fi
