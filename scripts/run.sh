#!/usr/bin/env bash
# The main job: sets up, builds, and measures every Real48 operation beside its
# double counterpart, printing the ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
bash bench/ratios build/default/bench/real48_bench
