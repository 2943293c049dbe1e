#!/usr/bin/env bash
# Drives the server's OpenSubsonic API with a client library written elsewhere (the npm package
# subsonic-api), as a phone app would: a song is uploaded through the app's routes, then found,
# streamed, starred, listed and scrobbled through /rest/. The package is installed into the build
# folder; without node or npm, or without the registry, the check is skipped with the reason.
set -euo pipefail
server="${1:?usage: run.sh ORVANE_SERVER INSTALL_DIR}"
install_dir="${2:?usage: run.sh ORVANE_SERVER INSTALL_DIR}"
here="$(cd "$(dirname "$0")" && pwd)"
package="subsonic-api@3.3.1"
skip=77

for tool in node npm ffmpeg; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (scripts/setup.sh installs it)"; exit $skip; }
done

mkdir -p "$install_dir"
if [[ "$(node -p "try { require('$install_dir/node_modules/subsonic-api/package.json').version } catch { '' }")" != "${package#*@}" ]]; then
  if ! timeout 180 npm install --prefix "$install_dir" --no-save --no-audit --no-fund --ignore-scripts "$package" \
      >"$install_dir/npm-install.log" 2>&1; then
    echo "SKIPPED: $package could not be installed from the npm registry:"
    tail -n 5 "$install_dir/npm-install.log"
    exit $skip
  fi
fi

data=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; wait "${pid:-}" "${drain:-}" 2>/dev/null || true; rm -rf "$data"' EXIT
# A tagged song and a cover, made here, to upload.
ffmpeg -loglevel error -f lavfi -i "sine=frequency=330:duration=3" -c:a libmp3lame \
  -metadata title="Test Tone" -metadata artist="Client Check" -metadata album="Checked Album" \
  -metadata album_artist="Client Check" -metadata track=1 -metadata date=2024 -metadata genre=Test "$data/song.mp3"
ffmpeg -loglevel error -f lavfi -i "color=c=teal:s=32x32" -frames:v 1 "$data/cover.png"

# The server says where it listens once it does: its output is read through a pipe until that line
# (or its end, when the server stops), for at most 30 s; the rest goes on into a file.
mkfifo "$data/out"
"$server" --data "$data/server" --host 127.0.0.1 --port 0 --demo >"$data/out" 2>&1 &
pid=$!
exec 3<"$data/out"
base=""
deadline=$((SECONDS + 30))
while ((SECONDS < deadline)) && IFS= read -r -t $((deadline - SECONDS)) -u 3 line; do
  printf '%s\n' "$line" >>"$data/log"
  if [[ "$line" == "Orvane server on "* ]]; then
    base=${line#Orvane server on }
    break
  fi
done
cat <&3 >>"$data/log" &
drain=$!
exec 3<&-
[[ "$base" == http://127.0.0.1:* ]] || { echo "the server did not start: $(cat "$data/log" 2>/dev/null)"; exit 1; }

SUBSONIC_API="$install_dir/node_modules/subsonic-api/lib/index.js" SERVER="$base" SONG="$data/song.mp3" COVER="$data/cover.png" \
  timeout 120 node "$here/client_check.mjs"
