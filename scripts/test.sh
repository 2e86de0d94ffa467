#!/usr/bin/env bash
# Sets up the machine, builds everything into build/ and runs all tests: the
# test programs, the README's way without a board (scripts/check-without-board.sh),
# then each test program once more in a shuffled order, so a test that leans on
# another's leftovers shows. The order is fixed by its seed, so a run repeats;
# TAMRIK_TEST_SEED=<n> picks another order.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja
cmake --build build
status=0
ctest --test-dir build --output-on-failure -j "$(nproc)" || status=1
scripts/check-without-board.sh || status=1

seed=${TAMRIK_TEST_SEED:-7919}
echo "Shuffled run with seed $seed (TAMRIK_TEST_SEED=<n> scripts/test.sh picks another order)"
for program in build/tamrik_tests_*; do
  [ -x "$program" ] || continue
  if ! QT_QPA_PLATFORM=offscreen "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1; then
    echo "FAILED shuffled: $program --gtest_shuffle --gtest_random_seed=$seed"
    status=1
  fi
done
exit "$status"
