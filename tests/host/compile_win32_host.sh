#!/usr/bin/env bash
# Compiles every Windows-only source with MinGW-w64 against the Win32 headers (none can run here):
# the host, and the pure Win32 files of the engine and the plug-ins, which are kept apart from
# their Qt code for this, and the audio player's libmpv session (libmpv's C header is the same on
# Windows, where the program ships libmpv-2.dll). The resource script goes through windres.
set -euo pipefail
source_dir=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cxx=x86_64-w64-mingw32-g++
flags=(-std=c++20 -municode -D_WIN32_WINNT=0x0A00 -DUNICODE -D_UNICODE -Wall -Wextra -Werror
       -I"$source_dir/host/common" -I"$source_dir/host/win32" -I"$source_dir/engine/include" -I"$source_dir/plugins")
for file in "$source_dir"/host/win32/*.cpp "$source_dir"/host/common/*.cpp \
            "$source_dir"/engine/src/platform/*_win32.cpp "$source_dir"/plugins/*/*_win32.cpp; do
  "$cxx" "${flags[@]}" -c "$file" -o "$out/$(basename "$file").o"
done
# The Debian header alone, not the rest of /usr/include, which belongs to the host's C library.
mkdir -p "$out/include"
ln -s /usr/include/mpv "$out/include/mpv"
"$cxx" "${flags[@]}" -isystem "$out/include" -c "$source_dir/plugins/audio_player/mpv_session.cpp" -o "$out/mpv_session.o"
x86_64-w64-mingw32-windres -I"$source_dir/host/win32" -I"$source_dir/assets" \
  "$source_dir/host/win32/app.rc" -O coff -o "$out/app.res"
echo "Windows host compiled."
