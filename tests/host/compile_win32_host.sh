#!/usr/bin/env bash
# Builds what can be built of the Windows program with MinGW-w64 (none of it can run here):
# the host is compiled and linked into "Orvane Music.exe" against stand-ins for the engine and
# plug-in DLLs (engine_link_stubs.cpp), with its resources through windres; the pure Win32 files of
# the engine and the plug-ins are compiled, and the audio player's libmpv session and loader (libmpv's C
# header is the same on Windows, where the program ships libmpv-2.dll).
set -euo pipefail
source_dir=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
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
  "$source_dir/tests/host/engine_link_stubs.cpp" -o "$out/orvane_engine.dll" \
  -Wl,--out-implib,"$out/liborvane_engine.dll.a"
# As the CMake target links it: a GUI program (WIN32) with a wide entry point.
"$cxx" -municode -mwindows "${host_objects[@]}" "$out/app.res" -L"$out" -lorvane_engine \
  -ldwmapi -lole32 -lshell32 -o "$out/Orvane Music.exe"

for file in "$source_dir"/engine/src/platform/*_win32.cpp "$source_dir"/plugins/*/*_win32.cpp; do
  "$cxx" "${flags[@]}" -c "$file" -o "$out/$(basename "$file").o"
done
echo "Windows host compiled and linked."
