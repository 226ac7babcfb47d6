#!/usr/bin/env bash
# Installs what is missing, builds (the build also generates the assets) and starts the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release
cmake --build --preset release
# The demo finds its assets relative to the working directory: the build tree's assets/.
cd build
exec ./demo/demo
