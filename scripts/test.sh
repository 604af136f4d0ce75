#!/usr/bin/env bash
# Builds everything and runs every test, as CI does: on a fresh Debian machine as
# root it first installs what the build needs. Two builds: build/ (warnings as
# errors) with all tests, then build-san/ (AddressSanitizer and UBSan) with all
# tests again, the end-to-end ones included, so memory faults in real runs of the
# programs on a terminal are caught too. The first build is also installed into a
# temporary prefix and packed as a .deb (scripts/test-install.sh). Then every fuzz
# target runs for a few seconds (BROGH_FUZZ_SECONDS, default 5) from its seeds, in a
# clang build folder of its own, so a parser that no longer survives its seeds and
# their near neighbours fails CI. The os2 flavour runs two threads: its unit and
# end-to-end tests run once more under ThreadSanitizer (build-tsan/), and a data
# race ends the program under test with a failure.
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
tsan_dir="$prefix-tsan"
cmake --fresh -S . -B "$tsan_dir" -G Ninja -DBROGH_WERROR=ON -DBROGH_TSAN=ON
cmake --build "$tsan_dir" -j "$jobs" --target unit_tests_os2 e2e_tests
# Address-space randomisation off: ThreadSanitizer needs its fixed shadow layout.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
setarch "$(uname -m)" -R "$tsan_dir/tests/unit_tests_os2"
setarch "$(uname -m)" -R "$tsan_dir/tests/e2e_tests" --gtest_filter='*os2*:*Os2*'
unset TSAN_OPTIONS
BROGH_FUZZ_BUILD="$prefix-fuzz" scripts/fuzz.sh "${BROGH_FUZZ_SECONDS:-5}"
