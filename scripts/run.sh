#!/usr/bin/env bash
# Sets up the machine, builds the program, the simulator and the benchmarks
# into build/ and starts the program.
#   scripts/run.sh [script files ...]
#   scripts/run.sh --sim [script files ...]
# With --sim there is no board: tamrik-sim serves the test kernel
# (tests/fixtures/kernel) on a pseudo-terminal, and the program starts in the
# scratch program folder build/sim-home, made anew from the shipped defaults
# with that kernel as its default kernel, port 1 on the simulator. Connect
# works at once. The simulator ends with the program.
set -euo pipefail
cd "$(dirname "$0")/.."
sim=0
if [ "${1:-}" = "--sim" ]; then
  sim=1
  shift
fi

scripts/deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target tamrik tamrik-sim tamrik-bench-link tamrik-bench-hex bench_files bench_sfrdefs bench_memview tamrik_data
[ "$sim" = 1 ] || exec build/tamrik "$@"

home="$PWD/build/sim-home"
rm -rf "$home"
mkdir -p "$home"
cp -r build/defaults/. "$home"/
cp tests/fixtures/kernel/kernel.dat "$home"/
cp -r tests/fixtures/kernel/KERNEL "$home"/
export TAMRIK_HOME="$home"

# The simulator names its pseudo-terminal on its first line; it takes the
# kernel that the program folder's catalogue names.
exec 3< <(exec build/tamrik-sim)
simpid=$!
trap 'kill "$simpid" 2>/dev/null || true' EXIT
if ! read -r pty <&3; then
  echo "run.sh: tamrik-sim did not start" >&2
  exit 1
fi
echo "run.sh: simulated board on $pty, program folder $home" >&2
status=0
TAMRIK_COM1="$pty" build/tamrik "$@" || status=$?
exit "$status"
