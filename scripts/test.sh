#!/usr/bin/env bash
# Sets up the machine, builds everything into build/ and runs all tests, then
# each test program once more in a shuffled order, so a test that leans on
# another's leftovers shows. TAMRIK_TEST_SEED=<n> repeats a shuffled order.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"

seed=${TAMRIK_TEST_SEED:-$((RANDOM % 99999 + 1))}
echo "Shuffled run with seed $seed (TAMRIK_TEST_SEED=$seed scripts/test.sh repeats it)"
failed=0
for program in build/tamrik_tests_*; do
  [ -x "$program" ] || continue
  if ! QT_QPA_PLATFORM=offscreen "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1; then
    echo "FAILED shuffled: $program --gtest_shuffle --gtest_random_seed=$seed"
    failed=1
  fi
done
exit "$failed"
