#!/usr/bin/env bash
# Starts build/tamrik under Xvfb in a fresh program folder, waits for its main
# window and saves a picture of the screen.
#   scripts/screenshot.sh [--target] [out.png] [script words for the program ...]
# With --target the program's port 1 is a simulated board (build/tamrik-sim
# with the test kernel, which is put into the program folder), and the files
# in scripts/screenshot/ are there too, so a script can connect and load:
#   scripts/screenshot.sh --target build/memview.png scripts/screenshot/memview.scm
# With --do "<shell commands>" the commands (xdotool clicks and keys) run on
# the virtual screen before the picture is taken; the main window stands at
# its top left corner:
#   scripts/screenshot.sh --do "xdotool mousemove 881 606 click 1" build/browser.png
set -euo pipefail
cd "$(dirname "$0")/.."
target=0
actions=""
while [ $# -gt 0 ]; do
  case "$1" in
    --target) target=1; shift ;;
    --do) actions="$2"; shift 2 ;;
    *) break ;;
  esac
done
out="$(realpath -m "${1:-build/screenshot.png}")"
[ $# -gt 0 ] && shift
scripts/deps.sh screenshot
[ -x build/tamrik ] || { cmake -S . -B build -G Ninja && cmake --build build --target tamrik tamrik-sim; }

# Script words name files here; the program takes a relative name in its own folder.
words=()
for w in "$@"; do
  if [ -e "$w" ]; then words+=("$(realpath "$w")"); else words+=("$w"); fi
done
set -- "${words[@]+"${words[@]}"}"

home="$(mktemp -d)"
sim=""
cleanup() { [ -n "$sim" ] && kill "$sim" 2>/dev/null; rm -rf "$home"; }
trap cleanup EXIT
# A program folder with the shipped defaults: no first-run message box.
cp -r build/defaults/. "$home"/
export TAMRIK_HOME="$home"
if [ "$target" = 1 ]; then
  cp -r tests/fixtures/kernel/. "$home"/
  cp scripts/screenshot/* "$home"/
  kernel=tests/fixtures/kernel/KERNEL/VELA
  coproc SIM { exec build/tamrik-sim --loader-hex "$kernel/LOADER.HEX" --monitor-hex "$kernel/MONITOR.HEX"; }
  sim=$SIM_PID
  read -r first <&"${SIM[0]}"
  export TAMRIK_COM1="$first"   # the pseudo-terminal it serves
fi

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  out="$1"; target="$2"; actions="$3"; shift 3
  build/tamrik "$@" &
  pid=$!
  windows() { xwininfo -root -tree | grep -c "\"Tamrik\": (\"tamrik\"" || true; }
  # The window appears once start-up is done.
  for _ in $(seq 100); do
    [ "$(windows)" -ge 1 ] && break
    sleep 0.1
  done
  if [ "$target" = 1 ]; then
    # The connect asks for the board reset: answer it once it is shown.
    for _ in $(seq 100); do
      if [ "$(windows)" -ge 2 ]; then xdotool key Return; break; fi
      sleep 0.1
    done
  fi
  sleep 1.5
  if [ -n "$actions" ]; then
    eval "$actions"
    sleep 1
  fi
  import -window root "$out"
  kill "$pid"
' screenshot "$out" "$target" "$actions" "$@"
echo "$out"
