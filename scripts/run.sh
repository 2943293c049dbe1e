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
if [ -z "$configured" ] && [ -x "$bin/orvane-server" ]; then
  port=${ORVANE_SERVER_PORT:-8765}
  "$bin/orvane-server" --demo --host 127.0.0.1 --port "$port" --data "build/server-data" &
  server=$!
  trap 'kill $server 2>/dev/null' EXIT
  echo "PRODUCTION_URL=http://127.0.0.1:$port" > "$bin/data/orvane_assets/.env"
  echo "Local reference server on http://127.0.0.1:$port (demo account: demo@orvane.test / demo-password)"
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running in a virtual one (xvfb-run)."
  xvfb-run -a "$bin/orvane-music" "$@"
else
  "$bin/orvane-music" "$@"
fi
