#!/usr/bin/env bash
# Builds the song page fuzzer with clang's libFuzzer (and ASan/UBSan) and runs it for a fixed
# number of inputs from the seed corpus. Fails on any finding.
set -euo pipefail
source_dir=$1
work_dir=$2
runs=${3:-60000}
mkdir -p "$work_dir/corpus"
cp "$source_dir/tests/fuzz/corpus/"* "$work_dir/corpus/"
app="$source_dir/app"
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DQT_NO_KEYWORDS -DORVANE_DEFAULT_SERVER_URL='"https://music.orvane.app"' -I"$app" \
  $(pkg-config --cflags Qt6Core Qt6Gui Qt6Qml) \
  "$source_dir/tests/fuzz/song_page_fuzzer.cpp" "$app/features/songs/model/song_model.cpp" \
  "$app/features/songs/model/song_page.cpp" "$app/features/playlists/model/playlist_model.cpp" \
  "$app/core/network/json_reading.cpp" "$app/core/constants/server_constats.cpp" \
  "$app/core/constants/dot_env.cpp" "$app/core/utils/formatting.cpp" "$app/core/network/api_request.cpp" \
  $(pkg-config --libs Qt6Core Qt6Gui) -o "$work_dir/song_page_fuzzer"
"$work_dir/song_page_fuzzer" -runs="$runs" -max_len=4096 -seed=1 "$work_dir/corpus" 2>&1 | tail -n 3
