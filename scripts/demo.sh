#!/usr/bin/env bash
# Installs what the demo needs, builds the demo and its assets only, and starts it. Options
# are passed on to the demo (./scripts/demo.sh --fullscreen --fps 60; --help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
cmake --preset demo
cmake --build --preset demo
# The demo finds its assets relative to the working directory: the build tree's assets/. The
# demo preset has a tree of its own (build-demo/), so the full build in build/ keeps its options.
cd build-demo
exec ./demo/demo "$@"
