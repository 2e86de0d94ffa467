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

. scripts/lib/sim-home.sh
sim_home "$PWD/build/sim-home"
trap sim_stop EXIT
sim_start
echo "run.sh: simulated board on $TAMRIK_COM1, program folder $TAMRIK_HOME" >&2
status=0
build/tamrik "$@" || status=$?
exit "$status"
