# Sourced by the scripts that start the program in a scratch program folder,
# with or without the simulated board (run from the top of the checkout,
# after the build).
#   program_home DIR       makes DIR afresh as a program folder with the
#                          shipped defaults (no first-run message box);
#                          exports TAMRIK_HOME=DIR.
#   sim_home DIR           the same with the test kernel (tests/fixtures/kernel)
#                          as its default kernel.
#   sim_start [options]    starts build/tamrik-sim with these options on a
#                          pseudo-terminal and exports TAMRIK_COM1, its path,
#                          so the program's port 1 is the board. Without
#                          kernel options the board takes the kernel that
#                          the program folder's catalogue names.
#   sim_stop               ends the simulator (for the caller's EXIT trap).

program_home() {
  rm -rf "$1"
  mkdir -p "$1"
  cp -r build/defaults/. "$1"/
  export TAMRIK_HOME="$1"
}

sim_home() {
  program_home "$1"
  cp tests/fixtures/kernel/kernel.dat "$1"/
  cp -r tests/fixtures/kernel/KERNEL "$1"/
}

SIM_PID=""
sim_start() {
  # The simulator names its pseudo-terminal on its first line; the pipe stays
  # open so that it can go on writing.
  exec {SIM_FD}< <(exec build/tamrik-sim "$@")
  SIM_PID=$!
  local pty
  if ! read -r pty <&"$SIM_FD"; then
    echo "$(basename "$0"): tamrik-sim did not start" >&2
    return 1
  fi
  export TAMRIK_COM1="$pty"
}

sim_stop() {
  if [ -n "$SIM_PID" ]; then kill "$SIM_PID" 2>/dev/null || true; fi
}
