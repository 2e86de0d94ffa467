#!/usr/bin/env bash
# The debug window under Xvfb, connected to tamrik-sim, which follows the
# code it runs: the start-up script connects, loads and downloads
# scripts/screenshot/debug.hex; then the toolbar's debug button is clicked,
# breakpoints are set at the first line and at 008012, and GO runs the target
# to the second. Saves a picture of the screen. The clicks are placed for a
# 1024x768 screen without a window manager (every window at 0,0).
#   scripts/screenshot-debug.sh [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/screenshot-debug.png}")"
scripts/deps.sh screenshot
[ -x build/tamrik ] && [ -x build/tamrik-sim ] || { cmake -S . -B build -G Ninja && cmake --build build --target tamrik tamrik-sim; }

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
cp -r build/defaults/. "$home"/
cp -r tests/fixtures/kernel/. "$home"/
cp scripts/screenshot/debug.hex scripts/screenshot/debug.scm "$home"/
export TAMRIK_HOME="$home"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  out="$1"; home="$2"
  # SP and CP in internal RAM, so calls and returns have a stack.
  coproc SIM { exec build/tamrik-sim --running --follow-code --word FE12=FC00 --word FE10=FC40; }
  read -r pty <&"${SIM[0]}"
  TAMRIK_COM1="$pty" build/tamrik "$home/debug.scm" &
  pid=$!
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^Tamrik$" >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 2
  xdotool mousemove 392 38 click 1          # Disassemble / Debug
  sleep 1
  xdotool mousemove 23 20 click 1           # breakpoint at 008000
  sleep 0.3
  xdotool mousemove 23 156 click 1          # breakpoint at 008012
  sleep 0.3
  xdotool mousemove 50 397 click 1          # GO
  sleep 1.5
  import -window root "$out"
  kill "$pid" "$SIM_PID" 2>/dev/null || true
' screenshot "$out" "$home"
echo "$out"
