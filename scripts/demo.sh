#!/usr/bin/env bash
# Installs the dependencies, builds the release configuration and runs the
# command-line host's demo, which writes its pictures to out/demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --native
cmake --preset release >/dev/null
cmake --build --preset release
mkdir -p out/demo
build/release/tools/velcore demo out/demo
