#!/usr/bin/env bash
# The program under Xvfb, connected to tamrik-sim, driven through its
# command line as a user would: the start-up script connects and selects a
# filled range, then "_download" is typed into the command line and Enter
# pressed. Saves a picture of the screen.
#   scripts/screenshot-sim.sh [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/screenshot-sim.png}")"
scripts/deps.sh screenshot
[ -x build/tamrik ] && [ -x build/tamrik-sim ] || { cmake -S . -B build -G Ninja && cmake --build build --target tamrik tamrik-sim; }

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
cp -r build/defaults/. "$home"/
cp -r tests/fixtures/kernel/. "$home"/
printf '_connect NOPROMPT\r\n_addselection 1000,13FF\r\n_randomfill\r\n' >"$home/start.scm"
export TAMRIK_HOME="$home"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  out="$1"; home="$2"
  coproc SIM { exec build/tamrik-sim --running; }
  read -r pty <&"${SIM[0]}"
  TAMRIK_COM1="$pty" build/tamrik "$home/start.scm" &
  pid=$!
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name "^Tamrik$" 2>/dev/null | tail -1) && [ -n "$win" ] && break
    sleep 0.1
  done
  sleep 1.5
  # The command line sits above the status bar, across the window.
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove --window "$win" 200 $((HEIGHT - 36)) click 1
  xdotool type --delay 40 "_download"
  xdotool key Return
  sleep 1.5
  import -window root "$out"
  kill "$pid" "$SIM_PID" 2>/dev/null || true
' screenshot "$out" "$home"
echo "$out"
