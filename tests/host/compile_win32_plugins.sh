#!/usr/bin/env bash
# Checks the Qt-based plug-in sources as a Windows build compiles them: MinGW-w64 in syntax-only
# mode, so that their _WIN32 branches are parsed and type-checked (there is no Windows build of Qt
# here to link against). Debian's Qt headers serve: they take the platform from the compiler's own
# macros (_WIN32 gives Q_OS_WIN), and the Linux configuration they carry only switches on features
# that no plug-in's Windows code relies on. A plug-in that came to use a Qt class which that
# configuration leaves out would fail here without being wrong on Windows.
set -euo pipefail
source_dir=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
qt=/usr/include/x86_64-linux-gnu/qt6
# The key store's, libmpv's and TagLib's headers are included as <qt6keychain/…>, <mpv/…> and
# <taglib/…> from /usr/include, which cannot be on the path as a whole: its C library headers are
# Linux's. A folder with just those links stands in.
mkdir "$out/include"
ln -s /usr/include/qt6keychain "$out/include/qt6keychain"
ln -s /usr/include/mpv "$out/include/mpv"
ln -s /usr/include/taglib "$out/include/taglib"

flags=(-std=c++20 -fsyntax-only -D_WIN32_WINNT=0x0A00 -DUNICODE -D_UNICODE -DORVANE_PLUGIN_BUILDING
       -Wall -Wextra -Werror
       -I"$source_dir/engine/include" -I"$source_dir/plugins" -I"$source_dir/plugins/audio_player" -I"$source_dir/app"
       -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtGui" -isystem "$qt/QtWidgets" -isystem "$qt/QtNetwork"
       -isystem "$qt/QtQml" -isystem "$qt/QtQuick"
       -isystem /usr/include/qcoro6 -isystem /usr/include/qcoro6/qcoro
       -isystem "$out/include")
for file in "$source_dir"/plugins/*/*.cpp; do
  case $(basename "$file") in
    # Compiled in full by compile_win32_host.sh; the MPRIS media controls are built on Linux only.
    *_win32.cpp | mpris_* | mpv_session.cpp | mpv_library.cpp) continue ;;
  esac
  x86_64-w64-mingw32-g++ "${flags[@]}" "$file"
done
# The app's sources with a Windows branch of their own.
for file in $(grep -rl --include='*.cpp' '_WIN32' "$source_dir/app"); do
  x86_64-w64-mingw32-g++ "${flags[@]}" "$file"
done
echo "Plug-ins and the app's Windows branches checked for Windows."
