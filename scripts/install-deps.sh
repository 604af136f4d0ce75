#!/usr/bin/env bash
# Installs, on a Debian machine as root, every package the build and the tests need.
# Does nothing when they are all there already.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev     # unit and end-to-end tests
  libvterm-dev                  # the end-to-end tests' terminal emulator
  libtelnet-dev zlib1g-dev      # telnet on a caller's socket (linked in, with its zlib)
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

