#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose only output is a null sink, so tests that
# play real audio have a sound device on machines without one (CI has none). Its socket, cookie and
# state live in a temporary folder; it is stopped when the command ends.
set -uo pipefail
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime" PULSE_RUNTIME_PATH="$runtime/pulse" PULSE_STATE_PATH="$runtime/state" \
       PULSE_COOKIE="$runtime/cookie" PULSE_SERVER="unix:$runtime/native"
pulseaudio -n -D --exit-idle-time=-1 --load=module-null-sink \
  --load="module-native-protocol-unix socket=$runtime/native" 2>/dev/null
for _ in $(seq 1 50); do [ -S "$runtime/native" ] && break; sleep 0.1; done
[ -S "$runtime/native" ] || { echo "The sound server did not start"; exit 1; }
"$@"
code=$?
pactl exit 2>/dev/null || true
rm -rf "$runtime"
exit $code
