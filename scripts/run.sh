#!/usr/bin/env bash
# The main job: sets up and builds the programs, then runs the road of a typical
# event in a fresh work folder (scripts/road.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target Fillgen lab_b lab_a
mkdir -p build/bin
for p in fillgen/Fillgen lab_b/lab_b lab_a/lab_a; do ln -sf "../default/$p" build/bin/; done
bash scripts/road.sh build/bin build/work
