#!/usr/bin/env bash
# Builds what can be built of the Windows program with MinGW-w64: the host is compiled and linked
# into "Orvane Music.exe" against a stand-in for the engine and plug-in DLLs (engine_standin.cpp),
# with its resources through windres, beside window_probe.exe, so that the Wine test can run them;
# the pure Win32 files of the engine and the plug-ins are compiled, and the audio player's libmpv
# session and loader (libmpv's C header is the same on Windows, where the program ships libmpv-2.dll).
# Usage: compile_win32_host.sh SOURCE_DIR [OUT_DIR]; without OUT_DIR nothing is kept.
set -euo pipefail
source_dir=$1
if [ $# -ge 2 ]; then
  out=$2
  rm -rf "$out" && mkdir -p "$out"
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi
cxx=x86_64-w64-mingw32-g++
flags=(-std=c++20 -municode -D_WIN32_WINNT=0x0A00 -DUNICODE -D_UNICODE -Wall -Wextra -Werror
       -I"$source_dir/host/common" -I"$source_dir/host/win32" -I"$source_dir/engine/include" -I"$source_dir/plugins")

host_objects=()
for file in "$source_dir"/host/win32/*.cpp "$source_dir"/host/common/*.cpp; do
  host_objects+=("$out/$(basename "$file").o")
  "$cxx" "${flags[@]}" -c "$file" -o "${host_objects[-1]}"
done
# The Debian header alone, not the rest of /usr/include, which belongs to the host's C library.
mkdir -p "$out/include"
ln -s /usr/include/mpv "$out/include/mpv"
for file in mpv_session mpv_library; do
  "$cxx" "${flags[@]}" -isystem "$out/include" -c "$source_dir/plugins/audio_player/$file.cpp" -o "$out/$file.o"
done
x86_64-w64-mingw32-windres -I"$source_dir/host/win32" -I"$source_dir/assets" \
  "$source_dir/host/win32/app.rc" -O coff -o "$out/app.res"
"$cxx" "${flags[@]}" -DORVANE_ENGINE_BUILDING -DORVANE_PLUGIN_BUILDING -shared \
  -static "$source_dir/tests/host/engine_standin.cpp" "$source_dir/plugins/audio_player/media_keys_win32.cpp" -lgdi32 -o "$out/orvane_engine.dll" \
  -Wl,--out-implib,"$out/liborvane_engine.dll.a"
# As the CMake target links it: a GUI program (WIN32) with a wide entry point.
"$cxx" -municode -mwindows -static "${host_objects[@]}" "$out/app.res" "$out/liborvane_engine.dll.a" \
  -ldwmapi -lole32 -lshell32 -o "$out/Orvane Music.exe"

"$cxx" "${flags[@]}" -static "$source_dir/tests/host/window_probe.cpp" -o "$out/window_probe.exe"

for file in "$source_dir"/engine/src/platform/*_win32.cpp "$source_dir"/plugins/*/*_win32.cpp; do
  "$cxx" "${flags[@]}" -c "$file" -o "$out/$(basename "$file").o"
done
echo "Windows host compiled and linked."
