#!/usr/bin/env bash
# Installs what is missing, builds (the build also generates the assets) and starts the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release
cmake --build --preset release
cd build
exec ./demo
