#!/usr/bin/env bash
# One source address trying to take orvane-server (--demo, free loopback port) down for everybody:
# 1500 half-open connections and a 300-request sign-in flood, while a user signs in from another
# loopback address. Prints what the server made of the load and how long that sign-in took.
# Usage: bench/server/sign_in_flood.sh [build/release/bin]
set -euo pipefail
bin=${1:-build/release/bin}
work=$(mktemp -d)
ulimit -n 8192  # the client's sockets and the server's; the server caps itself below that
source "$(dirname "$0")/demo_server.sh"
port=${base##*:}
"$bin/sign_in_flood_bench" "$port" 1500 300
