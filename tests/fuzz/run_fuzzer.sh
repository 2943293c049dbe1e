#!/usr/bin/env bash
# Runs one fuzzer (built by build_fuzzer.sh) for a fixed number of inputs from its seed corpus
# (tests/fuzz/<name>_corpus), in a copy so that new inputs stay out of the source tree. Fails on
# any finding.
# Usage: run_fuzzer.sh SOURCE_DIR FUZZER RUNS NAME
set -euo pipefail
source_dir=$1
fuzzer=$2
runs=$3
name=$4
corpus="$fuzzer.corpus"
mkdir -p "$corpus"
cp "$source_dir/tests/fuzz/${name}_corpus/"* "$corpus/"
"$fuzzer" -runs="$runs" -max_len=4096 -seed=1 "$corpus" 2>&1 | tail -n 3
