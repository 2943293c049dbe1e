#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster: made in a temporary folder, listening on a
# free loopback port (no other socket), trusting its one user, and removed when the command ends.
# The command finds it in ORVANE_TEST_POSTGRES (postgresql://orvane@127.0.0.1:PORT), and a script
# that stops and starts it again (for tests of a database that goes away) in
# ORVANE_TEST_POSTGRES_CONTROL: "stop" or "start". PostgreSQL refuses to run as root: as root, the
# cluster runs as the system user postgres.
set -uo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL is not installed"; exit 1; }
folder=$(mktemp -d)
chmod 755 "$folder"
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$folder"
  as=(runuser -u postgres --)
fi
stop() {
  "${as[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate stop > /dev/null 2>&1
  rm -rf "$folder"
}
trap stop EXIT
"${as[@]}" "$bin/initdb" -D "$folder/data" -U orvane --auth=trust -E UTF8 --locale=C.UTF-8 > "$folder/initdb.log" 2>&1 ||
  { cat "$folder/initdb.log"; exit 1; }
started=
for _ in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  options="-c listen_addresses=127.0.0.1 -p $port -k $folder -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  if "${as[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 30 start -o "$options" > /dev/null 2>&1; then
    started=1
    break
  fi
done
[ -n "$started" ] || { cat "$folder/server.log"; echo "PostgreSQL did not start"; exit 1; }
cat > "$folder/control" <<CONTROL
#!/usr/bin/env bash
case "\$1" in
  stop) exec ${as[*]} "$bin/pg_ctl" -D "$folder/data" -w -t 30 -m fast stop > /dev/null ;;
  start) exec ${as[*]} "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 30 start -o "$options" > /dev/null ;;
  *) exit 2 ;;
esac
CONTROL
chmod 755 "$folder/control"
export ORVANE_TEST_POSTGRES="postgresql://orvane@127.0.0.1:$port"
export ORVANE_TEST_POSTGRES_CONTROL="$folder/control"
"$@"
