#!/usr/bin/env bash
# Sets up, builds and runs every test (optimised build, assertions on).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset "${1:-default}" >/dev/null
cmake --build --preset "${1:-default}"
ctest --preset "${1:-default}"
