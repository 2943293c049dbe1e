# Sourced by the server benchmarks: starts orvane-server --demo from $bin on a free loopback port
# with its data in $work/data (and the caller's $server_options, if any), waits up to
# $start_seconds (10) for it, and sets $base to its address. Processes to stop go into $pids;
# the caller's EXIT trap (cleanup) stops them and removes $work.
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

server_options=(${server_options[@]+"${server_options[@]}"})
"$bin/orvane-server" --demo --port 0 --data "$work/data" "${server_options[@]}" > "$work/server.log" 2>&1 &
pids+=($!)
base=""
for _ in $(seq 1 $((${start_seconds:-10} * 10))); do
  base=$(sed -n 's/^Orvane server on //p' "$work/server.log"); [ -n "$base" ] && break; sleep 0.1
done
[ -n "$base" ] || { echo "orvane-server did not start; its log:"; cat "$work/server.log"; exit 1; }
