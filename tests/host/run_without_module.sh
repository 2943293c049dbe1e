#!/usr/bin/env bash
# Runs a copy of the program from a folder whose data folder has no module: it must print
# "Failed to create view controller." and end with exit code 1. It is started from the build's own
# program folder, which has a module: the data folder is the one beside the program, never the one
# in the working folder.
set -uo pipefail
program=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir -p "$folder/data"
cp "$program" "$folder/"
export LD_LIBRARY_PATH="$(dirname "$program")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
(cd "$(dirname "$program")" && "$folder/$(basename "$program")" 2> "$folder/stderr")
code=$?
cat "$folder/stderr"
[ "$code" -eq 1 ] || { echo "expected exit code 1, got $code"; exit 1; }
grep -qx "Failed to create view controller." "$folder/stderr" || { echo "missing the failure line"; exit 1; }
