#!/usr/bin/env bash
# Real48's speed ratios on the Windows build: bench/real48_bench built with
# MinGW-w64 and run under wine through bench/ratios, against MinGW's double in
# the same run. Debian has no Google Benchmark for MinGW, so the first run
# builds one, static, from Debian's own source of it, fetched through a private
# source list (the system's apt sources are left as they are). Not run by CI: it
# needs the network once, and wine's timings are for reading, not for a gate.
#
#   scripts/windows_bench.sh [<folder>] [<benchmark options>...]
#                                        (folder: build/windows_bench)
#
# Under wine, double's sin, cos, ln, exp, sqrt and snprintf are MinGW's own
# (linked in from libmingwex), the same code as on Windows; arctan is msvcrt's
# atan, which wine replaces by its own: that one ratio is not Windows'.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
work=$(realpath -m "${1:-build/windows_bench}")
shift $(($# > 0 ? 1 : 0))
mkdir -p "$work"
toolchain=$src/cmake/mingw-w64-x86_64.cmake
prefix=$work/benchmark

if [ ! -f "$prefix/lib/libbenchmark.a" ]; then
  # The version of the Linux one that scripts/setup.sh installs.
  version=$(dpkg-query -W -f='${source:Version}' libbenchmark-dev)
  mkdir -p "$work/apt/lists/partial"
  echo "deb-src http://deb.debian.org/debian bookworm main" >"$work/apt/sources.list"
  apt=(-o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
       -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache")
  apt-get "${apt[@]}" update -qq
  rm -rf "$work/source"
  (cd "$work/apt" && apt-get "${apt[@]}" source -qq --download-only "benchmark=$version" &&
   dpkg-source -x benchmark_*.dsc "$work/source" >/dev/null)
  # Debian's build gives the version itself in place of reading git tags.
  cmake -S "$work/source" -B "$work/benchmark_build" -G Ninja --toolchain "$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DGIT_VERSION="${version%-*}" \
        -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF \
        -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$work/benchmark_build"
  cmake --install "$work/benchmark_build" >/dev/null
fi

cmake --preset mingw -B "$work/build" -DLAB_BENCH=ON -DLAB_TESTS=OFF \
      -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$work/build/bin" -Dbenchmark_DIR="$prefix/lib/cmake/benchmark" \
      "-DCMAKE_CROSSCOMPILING_EMULATOR=$src/scripts/wine.sh;$work/wineprefix" >/dev/null
cmake --build "$work/build" --target real48_bench
bash scripts/wine.sh "$work/wineprefix" --init
# bench/ratios runs the benchmark as one command.
printf '#!/bin/sh\nexec "%s" "%s" "%s" "$@"\n' "$src/scripts/wine.sh" "$work/wineprefix" \
       "$work/build/bin/real48_bench.exe" >"$work/real48_bench"
chmod +x "$work/real48_bench"
bash bench/ratios "$work/real48_bench" "$@"
