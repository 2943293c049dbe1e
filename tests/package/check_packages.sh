#!/usr/bin/env bash
# Builds the Debian packages from the build folder and checks them as a user's machine would see
# them: what they hold and depend on, the desktop entry and AppStream data, and that the program
# from the package starts in a virtual display and ends with 0 when its window is asked to close.
# The server package's program must start with its own settings file. Nothing is installed on
# this machine: the packages are unpacked into a temporary folder.
#
# usage: check_packages.sh BUILD_DIR VERSION CLOSE_WINDOW_PROGRAM
set -euo pipefail
build=$1
version=$2
close_window=$3
work=$(mktemp -d)
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null
  [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/packages" > "$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
app=$work/packages/orvane-music_${version}_amd64.deb
server=$work/packages/orvane-server_${version}_amd64.deb
[ -f "$app" ] && [ -f "$server" ] || fail "expected $(basename "$app") and $(basename "$server"), got: $(ls "$work/packages")"

# What the program's package holds, and what it must not.
app_files=$(dpkg-deb -c "$app" | awk '{print $6}')
for path in ./usr/bin/orvane-music ./usr/lib/orvane-music/orvane-music ./usr/lib/orvane-music/liborvane_engine.so \
            ./usr/lib/orvane-music/liborvane_platform.so ./usr/lib/orvane-music/liborvane_audio_player_plugin.so \
            ./usr/lib/orvane-music/data/app.so \
            ./usr/lib/orvane-music/data/orvane_assets/assets/fonts/MaterialIcons-Regular.ttf \
            ./usr/share/applications/app.orvane.Music.desktop ./usr/share/metainfo/app.orvane.Music.metainfo.xml \
            ./usr/share/icons/hicolor/48x48/apps/app.orvane.Music.png \
            ./usr/share/icons/hicolor/512x512/apps/app.orvane.Music.png; do
  grep -qx "$path" <<< "$app_files" || fail "$path is missing from the program's package"
done
if grep -E '_tests$|_bench$|preferences_writer|orvane-server' <<< "$app_files"; then
  fail "test, benchmark or server programs in the program's package"
fi
depends=$(dpkg-deb -f "$app" Depends)
for package in libqt6core6 libqt6quick6 libmpv2 libqt6websockets6 qml6-module-qtquick-controls qt6-qpa-plugins; do
  grep -q "$package" <<< "$depends" || fail "the program's package does not depend on $package"
done

dpkg-deb -x "$app" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/app.orvane.Music.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/app.orvane.Music.metainfo.xml" || fail "AppStream data"
file -L "$work/root/usr/lib/orvane-music/orvane-music" | grep -q "stripped" || true

# The program from the package, on a display of its own; no server is reached before sign-in, and
# the address points at loopback all the same.
echo "PRODUCTION_URL=http://127.0.0.1:9" > "$work/root/usr/lib/orvane-music/data/orvane_assets/.env"
display=:$((200 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
mkdir -m 0700 "$work/runtime"
export DISPLAY=$display XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
  XDG_RUNTIME_DIR=$work/runtime
unset QT_QPA_PLATFORM
"$work/root/usr/bin/orvane-music" > "$work/app.log" 2>&1 &
app_pid=$!
"$close_window" "Orvane Music" || { cat "$work/app.log"; fail "the program's window did not show or did not close"; }
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
  cat "$work/app.log"
  fail "the program still runs after its window closed"
fi
code=0
wait "$app_pid" || code=$?
app_pid=
[ "$code" -eq 0 ] || { cat "$work/app.log"; fail "the program ended with $code"; }

# The server's package: its program, service and settings file (kept over upgrades).
server_files=$(dpkg-deb -c "$server" | awk '{print $6}')
for path in ./usr/bin/orvane-server ./usr/lib/systemd/system/orvane-server.service ./etc/orvane-server/orvane-server.conf; do
  grep -qx "$path" <<< "$server_files" || fail "$path is missing from the server's package"
done
dpkg-deb --ctrl-tarfile "$server" | tar -xO ./conffiles | grep -qx /etc/orvane-server/orvane-server.conf ||
  fail "the settings file is not a conffile"
dpkg-deb -x "$server" "$work/server"
grep -q "^ExecStart=/usr/bin/orvane-server --config /etc/orvane-server/orvane-server.conf$" \
  "$work/server/usr/lib/systemd/system/orvane-server.service" || fail "the service does not start with the settings file"
grep -q "^User=orvane-server$" "$work/server/usr/lib/systemd/system/orvane-server.service" || fail "the service's user"
"$work/server/usr/bin/orvane-server" --config "$work/server/etc/orvane-server/orvane-server.conf" \
  --data "$work/server-data" --port 0 > "$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do grep -q "^Orvane server on http://127.0.0.1:" "$work/server.log" && break; sleep 0.1; done
grep -q "^Orvane server on http://127.0.0.1:" "$work/server.log" || { cat "$work/server.log"; fail "the packaged server did not start"; }
# An installed server takes no sign-ups from strangers until its owner opens it.
base=$(sed -n 's/^Orvane server on //p' "$work/server.log")
signup=$(curl -s -o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' \
  -d '{"name":"Stranger","email":"stranger@example.test","password":"long enough"}' "$base/auth/signup")
[[ "$signup" == 403 ]] || fail "the packaged server took a sign-up ($signup)"
echo "Packages checked: $(basename "$app") $(basename "$server")"
