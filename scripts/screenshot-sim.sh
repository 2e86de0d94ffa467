#!/usr/bin/env bash
# The program under Xvfb, connected to tamrik-sim, driven as a user would.
# Saves a picture of the screen.
#   scripts/screenshot-sim.sh [out.png]
#     The start-up script connects and selects a filled range, then
#     "_download" is typed into the command line and Enter pressed.
#   scripts/screenshot-sim.sh --debug [out.png]
#     The board follows the code it runs; the start-up script connects and
#     downloads scripts/screenshot/debug.hex, then the toolbar's debug button
#     is clicked, breakpoints are set at the first line and at 008012, and
#     GO runs the target to the second. The clicks are placed for a 1024x768
#     screen without a window manager (every window at 0,0).
set -euo pipefail
cd "$(dirname "$0")/.."
debug=0
if [ "${1:-}" = "--debug" ]; then debug=1; shift; fi
out="$(realpath -m "${1:-build/screenshot-$([ "$debug" = 1 ] && echo debug || echo sim).png}")"
scripts/deps.sh screenshot
[ -x build/tamrik ] && [ -x build/tamrik-sim ] || { cmake -S . -B build -G Ninja && cmake --build build --target tamrik tamrik-sim; }

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
cp -r build/defaults/. "$home"/
cp -r tests/fixtures/kernel/. "$home"/
if [ "$debug" = 1 ]; then
  cp scripts/screenshot/debug.hex "$home"/
  cp scripts/screenshot/debug.scm "$home/start.scm"
else
  printf '_connect NOPROMPT\r\n_addselection 1000,13FF\r\n_randomfill\r\n' >"$home/start.scm"
fi
export TAMRIK_HOME="$home"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  out="$1"; home="$2"; debug="$3"
  # For the debugger SP and CP lie in internal RAM, so calls and returns have a stack.
  if [ "$debug" = 1 ]; then
    coproc SIM { exec build/tamrik-sim --running --follow-code --word FE12=FC00 --word FE10=FC40; }
  else
    coproc SIM { exec build/tamrik-sim --running; }
  fi
  read -r pty <&"${SIM[0]}"
  TAMRIK_COM1="$pty" build/tamrik "$home/start.scm" &
  pid=$!
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name "^Tamrik$" 2>/dev/null | tail -1) && [ -n "$win" ] && break
    sleep 0.1
  done
  sleep 1.5
  if [ "$debug" = 1 ]; then
    xdotool mousemove 392 38 click 1          # Disassemble / Debug
    sleep 1
    xdotool mousemove 23 20 click 1           # breakpoint at 008000
    sleep 0.3
    xdotool mousemove 23 156 click 1          # breakpoint at 008012
    sleep 0.3
    xdotool mousemove 50 397 click 1          # GO
  else
    # The command line sits above the status bar, across the window.
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove --window "$win" 200 $((HEIGHT - 36)) click 1
    xdotool type --delay 40 "_download"
    xdotool key Return
  fi
  sleep 1.5
  import -window root "$out"
  kill "$pid" "$SIM_PID" 2>/dev/null || true
' screenshot "$out" "$home" "$debug"
echo "$out"
