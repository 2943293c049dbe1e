#!/usr/bin/env bash
# Builds one fuzzer with clang's libFuzzer (and ASan/UBSan) from the named sources: each source is
# compiled apart through ccache when there is one, so that a fresh clone reuses earlier work.
# Usage: build_fuzzer.sh SOURCE_DIR OUTPUT SOURCE...
set -euo pipefail
source_dir=$1
output=$2
shift 2
objects_dir="$output.objects"
mkdir -p "$objects_dir"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(env "CCACHE_BASEDIR=$source_dir" CCACHE_NOHASHDIR=1 ccache)
fi
flags=(-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
       -DQT_NO_KEYWORDS -DORVANE_DEFAULT_SERVER_URL='"https://music.orvane.app"' -I"$source_dir/app" -I"$source_dir/server"
       $(pkg-config --cflags Qt6Core Qt6Gui Qt6Qml Qt6Network))
objects=()
for source in "$@"; do
  object="$objects_dir/$(echo "${source#"$source_dir"/}" | tr / _).o"
  "${launcher[@]}" clang++ "${flags[@]}" -c "$source" -o "$object"
  objects+=("$object")
done
clang++ -fsanitize=fuzzer,address,undefined "${objects[@]}" $(pkg-config --libs Qt6Core Qt6Gui Qt6Network) -o "$output"
