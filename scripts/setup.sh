#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing: `setup.sh run` only what building and
# running the demo needs, `setup.sh test` (the default) also everything the tests and the other
# tools need. Works as root or through sudo; does nothing more when everything is present.
set -euo pipefail

# Building the engine (without its video player, which the demo does not use), the demo and its
# assets, and running the demo.
run_packages=(
  build-essential cmake ninja-build
  libsdl2-dev libsdl2-mixer-dev libassimp-dev libstb-dev
)
# The whole engine, the tools, the test suite, the benchmarks, the gallery's inputs, the fuzz
# targets (clang's libFuzzer).
test_packages=(
  pkg-config libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libgtest-dev libgmock-dev libbenchmark-dev libtsan2
  xvfb xdotool x11-utils libx11-dev evilwm ffmpeg sox
  clang-14 libclang-rt-14-dev clang-format-14
  emscripten chromium python3 zlib1g-dev assimp-testmodels
)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
