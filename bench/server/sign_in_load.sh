#!/usr/bin/env bash
# A 50 MB media download from orvane-server on loopback, idle and while 20 clients sign in over
# and over (each sign-in is an Argon2id check of about 50 ms). Prints both speeds and their ratio.
# Usage: bench/server/sign_in_load.sh [build/release/bin]
set -euo pipefail
bin=${1:-build/release/bin}
work=$(mktemp -d)
source "$(dirname "$0")/demo_server.sh"
name=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n').ogg
head -c $((50 * 1024 * 1024)) /dev/urandom > "$work/data/media/audio/$name"

# Seven downloads a fifth of a second apart; MB/s over all of them together, so one download held
# up for seconds counts as it should (a median would hide it).
mean_speed() {
  for _ in 1 2 3 4 5 6 7; do
    curl -s -o /dev/null -w '%{time_total}\n' "$base/media/audio/$name"
    sleep 0.2
  done | awk '{ total += $1 } END { printf "%.0f", 7 * 50 / total }'
}

idle=$(mean_speed)

# 20 clients, each signing in 20 times in a row (bounded: they end by themselves).
for client in $(seq 1 20); do
  (for _ in $(seq 1 20); do
     curl -s -o /dev/null -X POST "$base/auth/login" -H 'Content-Type: application/json' \
       -d '{"email":"demo@orvane.test","password":"demo-password"}'
   done) &
  pids+=($!)
done
sleep 1  # the sign-ins are under way
loaded=$(mean_speed)

echo "== 50 MB download, 7 downloads 0.2 s apart, total size / total time (curl)"
echo "idle:                  $idle MB/s"
echo "during 20 sign-ins:    $loaded MB/s"
awk -v a="$loaded" -v b="$idle" 'BEGIN { printf "ratio loaded / idle: %.2f\n", a / b }'
