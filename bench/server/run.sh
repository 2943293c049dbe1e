#!/usr/bin/env bash
# Server benchmarks on loopback: song-list throughput of orvane-server, and a 50 MB media
# download from orvane-server next to nginx serving the same file (the practical limit).
# Usage: bench/server/run.sh [build/release/bin]
set -euo pipefail
bin=${1:-build/release/bin}
work=$(mktemp -d)
chmod 755 "$work"  # nginx workers run as another user
source "$(dirname "$0")/demo_server.sh"
token=$(curl -s -X POST "$base/auth/login" -H 'Content-Type: application/json' \
  -d '{"email":"demo@orvane.test","password":"demo-password"}' | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')

echo "== Song list (GET /song/list: one page holding the 8 demo songs), wrk -t2 -c16 -d10s"
wrk -t2 -c16 -d10s -H "Authorization: Bearer $token" "$base/song/list" | grep -E "Requests/sec|Latency"

# A 50 MB file under a name the server could have made, served by both.
name=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n').ogg
head -c $((50 * 1024 * 1024)) /dev/urandom > "$work/data/media/audio/$name"
mkdir -p "$work/nginx/root" && chmod -R a+rX "$work/data" && ln "$work/data/media/audio/$name" "$work/nginx/root/$name"
nginx_port=$((20000 + RANDOM % 20000))
cat > "$work/nginx/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 64; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  server { listen 127.0.0.1:$nginx_port; root $work/nginx/root; }
}
CONF
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" &
pids+=($!)
sleep 0.5

speed() {  # best of five downloads, MB/s
  best=0
  for _ in 1 2 3 4 5; do
    s=$(curl -s -o /dev/null -w '%{speed_download}' "$1")
    best=$(awk -v a="$best" -v b="$s" 'BEGIN { print (b > a) ? b : a }')
  done
  awk -v s="$best" 'BEGIN { printf "%.0f", s / 1048576 }'
}
server_speed=$(speed "$base/media/audio/$name")
nginx_speed=$(speed "http://127.0.0.1:$nginx_port/$name")
echo "== 50 MB download, best of 5 (curl)"
echo "orvane-server: $server_speed MB/s"
echo "nginx:         $nginx_speed MB/s"
awk -v a="$server_speed" -v b="$nginx_speed" 'BEGIN { printf "ratio orvane-server / nginx: %.2f\n", a / b }'
