#!/usr/bin/env bash
# Starts build/tamrik under Xvfb in a fresh program folder, waits for its main
# window and saves a picture of the screen.
#   scripts/screenshot.sh [out.png] [script words for the program ...]
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/screenshot.png}")"
[ $# -gt 0 ] && shift
scripts/deps.sh screenshot
[ -x build/tamrik ] || { cmake -S . -B build -G Ninja && cmake --build build --target tamrik; }

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
# A program folder with the shipped defaults: no first-run message box.
cp -r build/defaults/. "$home"/
export TAMRIK_HOME="$home"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  out="$1"; shift
  build/tamrik "$@" &
  pid=$!
  # The window appears once start-up is done.
  for _ in $(seq 100); do
    if xwininfo -root -tree | grep -q "\"Tamrik\": (\"tamrik\""; then break; fi
    sleep 0.1
  done
  sleep 1
  import -window root "$out"
  kill "$pid"
' screenshot "$out" "$@"
echo "$out"
