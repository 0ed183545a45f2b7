#!/usr/bin/env bash
# Builds the hand-run force-field probe (tools/ff_probe.cpp) against a configured and
# built tree: tools/ff_probe.sh [BUILD_DIR] writes BUILD_DIR/ff_probe.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
c++ -std=c++17 -O2 -I"$root/include" -I"$root/platform/include" "$root/tools/ff_probe.cpp" \
    -o "$build/ff_probe" -L"$build" -Wl,-rpath,"$build" -lzymmodel
