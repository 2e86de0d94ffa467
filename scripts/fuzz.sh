#!/usr/bin/env bash
# Fuzzes the readers with libFuzzer for a bounded time each (default 60 s):
# scripts/fuzz.sh [seconds] [reader ...], readers hex, srec, preferences,
# kernel_catalogue, sfr_definitions, script_reader (default: all). Builds
# with clang into build-fuzz/, seeds each corpus from
# tests/fixtures/fuzz/<reader>/ and ends non-zero after a crash, whose input
# is left in build-fuzz/crashes/.
# Not part of scripts/test.sh: a fuzz run's length has no fixed end result.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
case "$seconds" in '' | *[!0-9]*) echo "usage: $0 [seconds] [reader ...]" >&2; exit 2 ;; esac
shift || true
readers=("$@")
[ ${#readers[@]} -gt 0 ] || readers=(hex srec preferences kernel_catalogue sfr_definitions script_reader)
target() { case "$1" in hex | srec) echo "fuzz_$1_reader" ;; *) echo "fuzz_$1" ;; esac; }

scripts/deps.sh
# libclang-rt-dev brings libclang_rt.fuzzer for the default clang.
missing=()
for p in clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTAMRIK_FUZZ=ON -DBUILD_TESTING=OFF
targets=()
for reader in "${readers[@]}"; do targets+=("$(target "$reader")"); done
cmake --build build-fuzz --target "${targets[@]}"

mkdir -p build-fuzz/crashes
status=0
for reader in "${readers[@]}"; do
  fuzzer="$(target "$reader")"
  # A working copy: the fuzzer adds what it finds to the corpus folder.
  corpus="build-fuzz/corpus/$reader"
  mkdir -p "$corpus"
  cp tests/fixtures/fuzz/"$reader"/* "$corpus"/
  echo "== $fuzzer for ${seconds} s"
  # max_len leaves room for a file of more ranges than the selection list holds.
  if ! UBSAN_OPTIONS=print_stacktrace=1 "build-fuzz/$fuzzer" "$corpus" \
      -max_total_time="$seconds" -max_len=20000 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/crashes/${reader}-"; then
    echo "*** $fuzzer failed; input in build-fuzz/crashes/${reader}-*" >&2
    status=1
  fi
done
exit $status
