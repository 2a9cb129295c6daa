#!/usr/bin/env bash
# Scans the functions' double cores for their hardest arguments and writes the
# table the MPFR differential checks:
#   bash scripts/hard_cases.sh [cases per function] [threads]
# (10^10 arguments per function and every core by default: some 20 minutes of
# processor time for the five functions, two to four minutes on twelve cores;
# the arguments do not depend on the number of threads).
set -euo pipefail
cd "$(dirname "$0")/.."
cases=${1:-10000000000}
threads=${2:-$(nproc)}
cmake --preset release >/dev/null
cmake --build --preset release --target hard_case_scan
build/release/tests/hard_cases/hard_case_scan "$cases" "$threads" 1500 tests/support/real48_hard_cases.hpp
