#!/usr/bin/env bash
# Builds everything and runs every test, as CI does: on a fresh Debian machine as
# root it first installs what the build needs. Two builds: build/ (warnings as
# errors) with all tests, then build-san/ (AddressSanitizer and UBSan) with all
# tests again, the end-to-end ones included, so memory faults in real runs of the
# programs on a terminal are caught too.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev     # unit and end-to-end tests
  libvterm-dev                  # the end-to-end tests' terminal emulator
  libtelnet-dev                 # telnet on a caller's socket
  faketime                      # idle limits tested with a fast clock
  inetutils-telnet              # a real telnet client as a caller
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "missing packages (install them as root): ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${packages[@]}"
fi

jobs=$(nproc)

build_and_test() {
  local dir=$1
  shift
  cmake --fresh -S . -B "$dir" -G Ninja -DBROGH_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

build_and_test build
UBSAN_OPTIONS=print_stacktrace=1 build_and_test build-san -DBROGH_SANITIZE=ON
