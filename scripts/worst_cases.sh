#!/usr/bin/env bash
# The worst-case search of the functions' hardest arguments (Lefevre's method on
# runs of consecutive arguments in every binade), and the tables it writes: the
# hardest of each binade, and the hardest per function that the MPFR-checked
# tests run through the public functions:
#   bash scripts/worst_cases.sh [runs per block] [threads]
# (2048 runs per block by default: some minutes on fifteen cores; the tables do
# not depend on the number of threads).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-2048}
threads=${2:-$(nproc)}
cmake --preset release >/dev/null
cmake --build --preset release --target worst_case_search
build/release/tests/hard_cases/worst_case_search "$runs" "$threads" tests/hard_cases/worst_cases.txt \
  tests/support/real48_worst_cases.hpp
