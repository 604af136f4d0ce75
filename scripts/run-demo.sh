#!/usr/bin/env bash
# Builds the door and starts it in local mode in demo-run/, as a sysop trying it out
# would: a fresh copy of the demo configuration and word list each time; scores.dat
# is kept between runs so the high score table fills up (--reset starts it afresh).
#
#   scripts/run-demo.sh            the dos flavour
#   BROGH_FLAVOUR=os2 scripts/run-demo.sh
#   scripts/run-demo.sh --reset    forget earlier scores first
#
# Any other arguments go to brogh (for example /N2 for node 2).
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${BROGH_FLAVOUR:-dos}
case "$flavour" in
  dos | os2) ;;
  *) echo "BROGH_FLAVOUR must be dos or os2" >&2; exit 2 ;;
esac

if [[ ${1:-} == --reset ]]; then
  shift
  rm -f demo-run/scores.dat
fi

scripts/install-deps.sh

if [[ ! -f build/CMakeCache.txt ]]; then
  cmake -S . -B build -G Ninja
fi
cmake --build build --target "brogh_$flavour" "vorblan_$flavour" demo_words

mkdir -p demo-run
if [[ -f demo/brogh.cfg ]]; then
  cp demo/brogh.cfg demo-run/brogh.cfg
else
  printf '%s\r\n' "Quib's Demo BBS" "Demo Sysop" "LOCAL" "0" "" "TRUE" "-1" "NONE" \
    > demo-run/brogh.cfg
fi
cp build/demo/words.dat demo-run/words.dat
rm -f 'demo-run/temp.$$$'

cd demo-run
exec "../build/$flavour/brogh" "$@"
