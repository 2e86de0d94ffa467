#!/usr/bin/env bash
# Starts build/tamrik under Xvfb in a fresh program folder, waits for its main
# window and saves a picture of the screen.
#   scripts/screenshot.sh [--target] [--do "<commands>"] [--scenario NAME]
#                         [out.png] [script words for the program ...]
# With --target the program's port 1 is a simulated board (build/tamrik-sim
# with the test kernel), and the files in scripts/screenshot/ are in the
# program folder too, so a script can connect and load:
#   scripts/screenshot.sh --target build/memview.png scripts/screenshot/memview.scm
# The connect's reset box is answered. With --do "<shell commands>" the
# commands (xdotool clicks and keys) run on the virtual screen before the
# picture is taken; the main window stands at its top left corner (there is
# no window manager) and $win names it:
#   scripts/screenshot.sh --do "xdotool mousemove 881 606 click 1" build/browser.png
# --scenario NAME takes the files scripts/screenshot/NAME.* that are there:
# NAME.scm as the start-up script, NAME.do as the commands for --do, and
# NAME.sim as the simulator's options (it implies --target; "#" lines are
# comments); the picture goes to build/screenshot-NAME.png unless named:
#   scripts/screenshot.sh --scenario debug
#   scripts/screenshot.sh --scenario kernel-dialog
set -euo pipefail
cd "$(dirname "$0")/.."
target=0
actions=""
simopts=()
scenario=""
while [ $# -gt 0 ]; do
  case "$1" in
    --target) target=1; shift ;;
    --do) actions="$2"; shift 2 ;;
    --scenario) scenario="$2"; shift 2 ;;
    *) break ;;
  esac
done
words=()
if [ -n "$scenario" ]; then
  base="scripts/screenshot/$scenario"
  if ! compgen -G "$base.*" >/dev/null; then
    echo "screenshot.sh: no scenario $scenario in scripts/screenshot/" >&2
    exit 2
  fi
  [ -e "$base.do" ] && actions="$(cat "$base.do")"
  if [ -e "$base.sim" ]; then
    target=1
    read -r -a simopts <<<"$(grep -v '^#' "$base.sim" | tr '\n' ' ')"
  fi
  [ -e "$base.scm" ] && words+=("$base.scm")
fi
out="$(realpath -m "${1:-build/screenshot${scenario:+-$scenario}.png}")"
[ $# -gt 0 ] && shift
scripts/deps.sh screenshot
[ -x build/tamrik ] && [ -x build/tamrik-sim ] || { cmake -S . -B build -G Ninja && cmake --build build --target tamrik tamrik-sim; }

# Script words name files here; the program takes a relative name in its own folder.
args=()
for w in "${words[@]+"${words[@]}"}" "$@"; do
  if [ -e "$w" ]; then args+=("$(realpath "$w")"); else args+=("$w"); fi
done
set -- "${args[@]+"${args[@]}"}"

. scripts/lib/sim-home.sh
home="$(mktemp -d)"
trap 'sim_stop; rm -rf "$home"' EXIT
# A board that already runs its kernel is not reset: the connect asks nothing.
answer_reset=0
if [ "$target" = 0 ]; then
  program_home "$home"
else
  sim_home "$home"
  cp scripts/screenshot/* "$home"/
  sim_start "${simopts[@]+"${simopts[@]}"}"
  case " ${simopts[*]-} " in *" --running "*) ;; *) answer_reset=1 ;; esac
fi

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  out="$1"; answer_reset="$2"; actions="$3"; shift 3
  build/tamrik "$@" &
  pid=$!
  windows() { xwininfo -root -tree | grep -c "\"Tamrik\": (\"tamrik\"" || true; }
  # The window appears once start-up is done.
  for _ in $(seq 100); do
    [ "$(windows)" -ge 1 ] && break
    sleep 0.1
  done
  win=$(xdotool search --onlyvisible --name "^Tamrik$" 2>/dev/null | tail -1 || true)
  if [ "$answer_reset" = 1 ]; then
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
' screenshot "$out" "$answer_reset" "$actions" "$@"
echo "$out"
