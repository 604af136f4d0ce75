#!/usr/bin/env bash
# Builds everything and runs every test, as CI does: on a fresh Debian machine as
# root it first installs what the build needs. Two builds: build/ (warnings as
# errors) with all tests, then build-san/ (AddressSanitizer and UBSan) with all
# tests again, the end-to-end ones included, so memory faults in real runs of the
# programs on a terminal are caught too. The first build is also installed into a
# temporary prefix and packed as a .deb (scripts/test-install.sh). Then every fuzz
# target runs for a few seconds (BROGH_FUZZ_SECONDS, default 5) from its seeds, in a
# clang build folder of its own, so a parser that no longer survives its seeds and
# their near neighbours fails CI.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
# Build folders: build/ and build-san/ unless BROGH_BUILD_PREFIX names others.
prefix=${BROGH_BUILD_PREFIX:-build}

build_and_test() {
  local dir=$1
  shift
  cmake --fresh -S . -B "$dir" -G Ninja -DBROGH_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

build_and_test "$prefix"
scripts/test-install.sh "$prefix"
UBSAN_OPTIONS=print_stacktrace=1 build_and_test "$prefix-san" -DBROGH_SANITIZE=ON
BROGH_FUZZ_BUILD="$prefix-fuzz" scripts/fuzz.sh "${BROGH_FUZZ_SECONDS:-5}"
