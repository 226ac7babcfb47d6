#!/usr/bin/env bash
# Installs what is missing, checks that the C++ files are formatted, then builds and runs the
# whole test suite twice: optimised, and under AddressSanitizer + UndefinedBehaviorSanitizer;
# then runs every fuzz target for FUZZ_SECONDS seconds each (30 unless the environment says
# otherwise: FUZZ_SECONDS=600 scripts/test.sh; preset fuzz, clang); then the row-band drawing
# tests once more under ThreadSanitizer. The browser build (preset web, whose assets the
# web-tools preset's native tools make) is built after the optimised one, whose suite tests it in
# headless Chromium and under Node.js.
# Exits non-zero on any failure or fuzzer finding.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
scripts/check_format.sh
fuzz_seconds="${FUZZ_SECONDS:-30}"
if ! [[ "$fuzz_seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "FUZZ_SECONDS must be a whole number of seconds, not '$fuzz_seconds'" >&2
  exit 2
fi
for preset in release asan fuzz; do
  if [ "$preset" = fuzz ]; then
    cmake --preset fuzz -DMARZIPAN_FUZZ_SECONDS="$fuzz_seconds"
  else
    cmake --preset "$preset"
  fi
  cmake --build --preset "$preset"
  if [ "$preset" = release ]; then
    cmake --preset web
    cmake --build --preset web
  fi
  ctest --preset "$preset" --parallel 2
done
# The tsan presets build and run only the band tests (they name their targets and tests).
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan --parallel 2
