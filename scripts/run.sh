#!/usr/bin/env bash
# Installs what is missing, builds and runs Orvane Music. Unless assets/.env names a server
# (PRODUCTION_URL), it runs against a local reference server with demo songs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc)"

bin=build/release/bin
configured=$(sed -n 's/^[[:space:]]*PRODUCTION_URL[[:space:]]*=[[:space:]]*//p' assets/.env | tail -n 1 | tr -d '"'"'"' ')
if [ -z "$configured" ]; then
  # A local reference server with demo songs on loopback; its data stays in build/server-data
  # between runs. The same port each run when it is free, so the app finds the server of its
  # saved login again (a login is kept per server address).
  log=build/server.log
  port=8765
  (echo > /dev/tcp/127.0.0.1/$port) 2>/dev/null && port=0
  "$bin/orvane-server" --demo --host 127.0.0.1 --port "$port" --data build/server-data > "$log" 2>&1 &
  server=$!
  trap 'kill $server 2>/dev/null' EXIT
  address=""
  for _ in $(seq 1 100); do
    address=$(sed -n 's/^Orvane server on //p' "$log")
    [ -n "$address" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$log"; exit 1; }
    sleep 0.1
  done
  [ -n "$address" ] || { echo "The local server did not start; see $log"; exit 1; }
  echo "PRODUCTION_URL=$address" > "$bin/data/orvane_assets/.env"
  echo "Local reference server on $address (its log: $log)."
  echo "Sign in as demo@orvane.test with the password demo-password."
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running in a virtual one (xvfb-run)."
  xvfb-run -a "$bin/orvane-music" "$@"
else
  "$bin/orvane-music" "$@"
fi
