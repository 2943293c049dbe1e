#!/usr/bin/env bash
# Runs "Orvane Music.exe" with the stand-in engine (both built by compile_win32_host.sh into
# HOST_DIR) under Wine, on an Xvfb display of its own, and checks what the host does: where and
# how large its window opens at 96, 144 and 120 DPI, that it is shown only after the first frame,
# that the content fills it and follows a resize, that the arguments reach the engine as given,
# that font changes and media keys reach the engine and its plug-ins, the dark title bar, a clean
# end on close, and the failure without an application module. The Wine prefix is made once in STATE_DIR.
# Usage: run_host_under_wine.sh HOST_DIR STATE_DIR    (exit 77: Wine is missing, skipped)
set -euo pipefail
host=$1
state=$2
wine=/usr/lib/wine/wine64  # Debian's wine64 puts its loader here, not on the command path
if [ ! -x "$wine" ]; then
  echo "SKIPPED: wine64 is not installed, so the Windows program is not run (scripts/setup.sh installs it)"
  exit 77
fi

export WINEPREFIX="$state/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
log="$work/calls.log"
export ORVANE_STANDIN_LOG="Z:$log"
pids=()
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true  # before its display goes
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
# A prefix whose making was cut off is made again: the marker is written only once it is whole.
if [ ! -f "$state/prefix-made" ]; then
  rm -rf "$WINEPREFIX" && mkdir -p "$state"
  timeout 120 "$wine" wineboot --init > "$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; echo "FAILED: no Wine prefix"; exit 1; }
  touch "$state/prefix-made"
fi

fail() {
  echo "FAILED: $*"
  echo "--- calls the host made:"; cat "$log" 2>/dev/null || true
  echo "--- its standard error:"; cat "$work/stderr" 2>/dev/null || true
  exit 1
}
# Waits up to 30 s for a line of the call log matching the expression.
wait_for_call() {
  for _ in $(seq 1 300); do grep -qE "$1" "$log" 2> /dev/null && return 0; sleep 0.1; done
  fail "no call matching '$1'"
}
probe() { "$wine" "$host/window_probe.exe" "$@" | tr -d '\r'; }
# Whether the probe's line shows the content filling the client area: "... client W H child 0 0 W H".
content_fills() { awk '{ exit !($12 == 0 && $13 == 0 && $14 == $9 && $15 == $10) }' <<< "$1"; }
# Waits up to 30 s for the probe's view of the window to match the expression.
wait_for_window() {
  local seen=""
  for _ in $(seq 1 60); do
    seen=$(probe rect) && [[ $seen =~ $1 ]] && return 0
    sleep 0.5
  done
  fail "window '$seen', expected '$1'"
}

# Screen density and theme, as Windows keeps them in the registry.
set_display() {  # DPI LIGHT_THEME(0|1)
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:%08x\r\n\r\n[HKEY_CURRENT_CONFIG\\Software\\Fonts]\r\n"LogPixels"=dword:%08x\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize]\r\n"AppsUseLightTheme"=dword:%08x\r\n' \
    "$1" "$1" "$2" > "$work/display.reg"
  "$wine" regedit /S "Z:$work/display.reg"
}

start_program() {
  rm -f "$log" "$work/exit"
  (set +e; cd "$host" && "$wine" "Orvane Music.exe" "$@" > "$work/stdout" 2> "$work/stderr"; echo $? > "$work/exit") &
  pids+=($!)
}
close_program() {
  probe close || fail "close: no window"
  for _ in $(seq 1 300); do [ -s "$work/exit" ] && break; sleep 0.1; done
  [ "$(cat "$work/exit" 2>/dev/null)" = 0 ] || fail "exit code '$(cat "$work/exit" 2>/dev/null)' after close, expected 0"
  tail -n 2 "$log" | tr '\n' ' ' | grep -q "^ViewControllerDestroy ProjectDestroy $" || fail "the controller was not destroyed last"
}
hex() { [ -z "$1" ] && echo - || printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }

# 96 DPI, light theme: place, size, first frame, arguments, plug-ins, resize, fonts, close.
set_display 96 1
arguments=(first "Ünïcödé" "音楽" "" last)
start_program "${arguments[@]}"
wait_for_call "^AfterFrameCallback"
grep -qx "Frame off-screen top-level-visible=0" "$log" || fail "the window was visible before the first frame"
grep -qx "AfterFrameCallback top-level-visible=1" "$log" || fail "the window was not shown after the first frame"
expected="Arguments ${#arguments[@]}"
for argument in "${arguments[@]}"; do expected+=" $(hex "$argument")"; done
grep -qx "$expected" "$log" || fail "arguments: expected '$expected'"
[ "$(sed -n 's/^Plugin //p' "$log" | tr '\n' ' ')" = "SecureStorage AudioPlayer Permissions ScreenMetrics TrayIcon UrlOpener WindowController " ] ||
  fail "plug-ins registered out of order"
grep -qx "DwmSetWindowAttribute 20 0" "$log" || fail "the light theme did not ask for a light title bar"
wait_for_window "^window 10 10 1280 720 visible 1 "
content_fills "$(probe rect)" || fail "the content does not fill the window: $(probe rect)"
x_window=$(timeout 10 xdotool search --onlyvisible --name '^Orvane Music$' | head -n 1) || true
[ -n "$x_window" ] || fail "no X window named Orvane Music"
timeout 10 xdotool windowsize "$x_window" 900 600 || fail "the X window could not be resized"
wait_for_window "client 900 600 child 0 0 900 600$"
probe font
wait_for_call "^ReloadSystemFonts$"
# Media keys: a real key press on the X display reaches the plug-in as the command Windows makes
# of it; while another window is active they are global hot keys. Wine does not grab hot keys
# from X, so there the hot key's message is posted.
probe appcommand 11 || fail "the next-track command was not taken"  # APPCOMMAND_MEDIA_NEXTTRACK
wait_for_call "^MediaKey Next$"
if probe appcommand 1; then fail "a command that is no media key was taken"; fi
timeout 10 xdotool mousemove --window "$x_window" 100 100  # no window manager: keys go where the pointer is
for _ in $(seq 1 20); do
  timeout 10 xdotool key XF86AudioPlay || true
  sleep 0.5
  grep -qx "MediaKey PlayPause" "$log" && break
done
grep -qx "MediaKey PlayPause" "$log" || fail "the play key did not reach the player"
probe deactivate
wait_for_call "^HotKeysHeld 4$"
probe hotkey 2
wait_for_call "^MediaKey Previous$"
probe activate
wait_for_call "^HotKeysHeld 0$"  # given back to other programs while the window is active
close_program

# 144 DPI with the dark theme, then 120 DPI: the window is scaled from its 96 DPI place and size.
set_display 144 0
start_program
wait_for_call "^AfterFrameCallback"
grep -qx "DwmSetWindowAttribute 20 1" "$log" || fail "AppsUseLightTheme 0 did not ask for the dark title bar"
wait_for_window "^window 15 15 1920 1080 visible 1 "
close_program

set_display 120 1
start_program
wait_for_call "^AfterFrameCallback"
wait_for_window "^window 12 12 1600 900 visible 1 "
close_program

# Without the application module the engine has no controller, or a controller without a view.
for failure in no-controller no-view; do
  rm -f "$log"
  set +e
  (cd "$host" && ORVANE_STANDIN_FAIL=$failure "$wine" window_probe.exe run "Orvane Music.exe" > "$work/stdout" 2> "$work/stderr")
  code=$?
  set -e
  [ "$code" = 1 ] || fail "$failure: exit code $code, expected 1"
  tr -d '\r' < "$work/stderr" | grep -qx "Failed to create view controller." || fail "$failure: no failure line on standard error"
  ! grep -q "^Frame" "$log" || fail "$failure: a window was shown"
done
echo "The Windows host ran under Wine as expected."
