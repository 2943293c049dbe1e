#!/usr/bin/env bash
# Builds one fuzzer with clang's libFuzzer (and ASan/UBSan) from the named sources (relative to the
# source folder) and runs it for a fixed number of inputs from its seed corpus
# (tests/fuzz/<name>_corpus). Fails on any finding.
# Usage: run_fuzzer.sh SOURCE_DIR WORK_DIR RUNS NAME SOURCE...
set -euo pipefail
source_dir=$1
work_dir=$2/$4
runs=$3
name=$4
shift 4
mkdir -p "$work_dir/corpus"
cp "$source_dir/tests/fuzz/${name}_corpus/"* "$work_dir/corpus/"
sources=()
for source in "$@"; do
  sources+=("$source_dir/$source")
done
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DQT_NO_KEYWORDS -DORVANE_DEFAULT_SERVER_URL='"https://music.orvane.app"' -I"$source_dir/app" -I"$source_dir/server" \
  $(pkg-config --cflags Qt6Core Qt6Gui Qt6Qml) \
  "$source_dir/tests/fuzz/${name}_fuzzer.cpp" "${sources[@]}" \
  $(pkg-config --libs Qt6Core Qt6Gui) -o "$work_dir/${name}_fuzzer"
"$work_dir/${name}_fuzzer" -runs="$runs" -max_len=4096 -seed=1 "$work_dir/corpus" 2>&1 | tail -n 3
