#!/usr/bin/env bash
# Installs the dependencies, builds the tests and runs them: the native suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the Windows
# build (velcore.dll, its tests and the scenario host) under Wine, compared
# with the native build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan

# Every fuzz target for a short while, all at once, from its seed corpus.
scripts/fuzz.sh all 25

# The cross-built libraries are kept in build/windows-deps between runs.
scripts/windows/build-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows
