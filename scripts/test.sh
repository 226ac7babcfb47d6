#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice: optimised, and
# under AddressSanitizer + UndefinedBehaviorSanitizer. The browser build (preset web, made from
# the optimised build's assets) is built in between; the optimised suite tests it in headless
# Chromium. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
for preset in release asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  if [ "$preset" = release ]; then
    cmake --preset web
    cmake --build --preset web
  fi
  ctest --preset "$preset" --parallel 2
done
