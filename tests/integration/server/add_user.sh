#!/usr/bin/env bash
# add-user makes an account on a closed server from a password on standard input, with the
# password rules of sign-up; the account then signs in.
set -euo pipefail
server="${1:?usage: add_user.sh ORVANE_SERVER}"
data=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$data"' EXIT

if printf 'short\n' | "$server" --data "$data" add-user owner@example.test Owner 2>"$data/err"; then
  echo "a short password was taken"; exit 1
fi
grep -q "at least 8" "$data/err" || { echo "no reason given: $(cat "$data/err")"; exit 1; }
printf 'a long enough password\n' | "$server" --data "$data" add-user owner@example.test Owner
if printf 'another password\n' | "$server" --data "$data" add-user OWNER@example.test Owner 2>"$data/err"; then
  echo "the address was taken twice"; exit 1
fi
grep -q "Email already registered" "$data/err" || { echo "no reason given: $(cat "$data/err")"; exit 1; }

"$server" --data "$data" --port 0 --registration closed >"$data/out" 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q "Orvane server on" "$data/out" && break
  sleep 0.1
done
base=$(sed -n 's/^Orvane server on //p' "$data/out")
[[ -n "$base" ]] || { echo "the server did not start: $(cat "$data/out")"; exit 1; }
reply=$(curl -s -H 'Content-Type: application/json' \
  -d '{"email":"owner@example.test","password":"a long enough password"}' "$base/auth/login")
[[ "$reply" == *'"token"'* ]] || { echo "the added account cannot sign in: $reply"; exit 1; }
echo "add-user works"
