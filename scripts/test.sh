#!/usr/bin/env bash
# Sets up, builds and runs every test of a preset (default: optimised build,
# assertions on), with as many tests at once as the machine has processors
# unless CTEST_PARALLEL_LEVEL says otherwise.
#   scripts/test.sh [<preset>]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bash scripts/setup.sh "$preset"
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
