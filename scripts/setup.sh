#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need. Safe to run again: it only
# asks apt for what is missing, so a machine that has everything returns at once.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtqml-workerscript qml6-module-qtquick-shapes qml6-module-qttest
  qml6-module-qtqml-models
  qt6-websockets-dev qt6-httpserver-dev libqt6sql6-sqlite qt6-image-formats-plugins
  libmpv-dev
  qcoro-qt6-dev qtkeychain-qt6-dev libtag1-dev libsodium-dev libvorbis-dev libogg-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64 wine64 xdotool
  xvfb xauth dbus dbus-x11 libgl-dev nginx-light wrk curl fonts-material-design-icons-iconfont fonts-dejavu-core
  pulseaudio pulseaudio-utils ffmpeg
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libavfilter-dev
  dpkg-dev desktop-file-utils appstream libxcb1-dev
  libqt6sql6-psql postgresql sqlite3
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js and npm drive the client-library check; a machine may have them from elsewhere than
# Debian (whose npm package would then conflict), so the commands count, not the packages.
command -v node >/dev/null && command -v npm >/dev/null || missing+=(nodejs npm)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -qq
$sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
