#!/usr/bin/env bash
# Checks the door installs as a Debian program does, from a build folder that has
# been built (default build/): cmake --install into a temporary prefix puts the
# binaries, the manual pages (which man renders without a warning), the BBS template
# brogh.cfg and the demo door in place; a door directory set up from them as the
# README says takes a BBS's caller; the install flavour can be chosen; cpack -G DEB
# builds a package whose contents dpkg lists.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "test-install: $*" >&2
  exit 1
}

# Installs the build into a fresh prefix and checks what lands there.
check_install() {
  local prefix=$1 flavour=$2
  cmake --install "$build" --prefix "$prefix" >/dev/null
  for f in bin/brogh bin/vorblan bin/brogh-console; do
    [[ -x $prefix/$f ]] || fail "$f is not installed as a program"
  done
  cmp -s "$prefix/bin/brogh" "$build/$flavour/brogh" || fail "bin/brogh is not the $flavour flavour's"
  cmp -s "$prefix/bin/vorblan" "$build/$flavour/vorblan" || fail "bin/vorblan is not the $flavour flavour's"
  for f in share/brogh/brogh.cfg share/brogh/demo/brogh.cfg share/brogh/demo/words.txt \
           share/brogh/demo/words.dat share/man/man1/brogh.1.gz share/man/man1/vorblan.1.gz \
           share/man/man1/brogh-console.1.gz; do
    [[ -s $prefix/$f ]] || fail "$f is missing or empty"
  done
  # The BBS template reads a drop file and limits the rounds a day; only the demo is local.
  local -a template
  mapfile -t template < <(tr -d '\r' <"$prefix/share/brogh/brogh.cfg")
  [[ ${template[2]} == DOOR.SYS ]] || fail "the template's line 3 is '${template[2]}', not DOOR.SYS"
  [[ ${template[6]} =~ ^[1-9][0-9]*$ ]] || fail "the template's line 7 is '${template[6]}', not a daily limit"
  local words
  words=$(stat -c %s "$prefix/share/brogh/demo/words.dat")
  ((words % 67 == 0)) || fail "the demo words.dat is not whole 67-byte records ($words bytes)"
  # The installed program runs: the help text, exit code 1.
  local code=0
  "$prefix/bin/brogh" /? </dev/null >"$work/help" 2>&1 || code=$?
  [[ $code -eq 1 ]] || fail "brogh /? exited with $code"
  grep -q "Quib's Hangman Version 1.3" "$work/help" || fail "brogh /? printed no help"
}

# A door directory set up as the README's install recipe does (the BBS template and
# the demo words.dat), started as ENiGMA½ or WWIV start a door: on a pty of its own
# that is its standard input and output, with a DOOR.SYS naming a remote caller on
# COM1:. The caller's side gets the door's first question, not the local login.
check_door_takes_a_caller() {
  local prefix=$1 name=$2
  local dir=$work/door-$name keys=$work/keys-$name screen=$work/screen-$name
  mkdir "$dir"
  cp "$prefix/share/brogh/brogh.cfg" "$prefix/share/brogh/demo/words.dat" "$dir/"
  printf '%s\r\n' COM1: 38400 8 1 38400 Y Y Y Y "Jane Caller" "Springfield, IL" 555-0100 555-0100 \
    NOPE 30 12 12/16/26 3600 60 GR 25 N >"$dir/DOOR.SYS"
  mkfifo "$keys"
  # The console socket goes in a runtime directory of the test's own.
  export XDG_RUNTIME_DIR=$work/run
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
  (cd "$dir" && exec script -qfec "$prefix/bin/brogh /N1 /D$dir" "$screen" <"$keys" >/dev/null 2>&1) &
  local door=$! hold
  exec {hold}>"$keys"  # the caller's keyboard stays open while the door starts
  local tries=0
  until grep -qa "Does your system support ANSI" "$screen" 2>/dev/null || ((++tries > 100)); do
    sleep 0.1
  done
  # The installed brogh-console finds the running node.
  local list
  list=$("$prefix/bin/brogh-console" "$dir" --list) && [[ $list == *"Jane Caller"* ]] ||
    fail "$name: brogh-console --list does not show the running node: $list"
  kill -KILL "$door" 2>/dev/null || true  # the pty's other side goes: the caller hangs up
  wait "$door" 2>/dev/null || true
  exec {hold}>&-
  ! grep -qa "Enter your name" "$screen" || fail "$name: the door took the caller for the sysop (local mode)"
  grep -qa "Does your system support ANSI" "$screen" ||
    fail "$name: the caller got no first question: $(tr -cd '[:print:]\n' <"$screen" | head -c 400)"
}

# man renders a page with every groff warning on and no complaint.
check_man_page() {
  local page=$1 name=$2
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/warnings" ||
    fail "man could not render $page"
  [[ ! -s $work/warnings ]] || fail "man warns about $page: $(cat "$work/warnings")"
  grep -q "^NAME" "$work/page" && grep -q "^EXIT STATUS" "$work/page" && grep -q "^EXAMPLES" "$work/page" ||
    fail "$page lacks a section"
  grep -q "$name" "$work/page" || fail "$page does not name $name"
}

flavour=$(sed -n 's/^BROGH_INSTALL_FLAVOUR:STRING=//p' "$build/CMakeCache.txt")
check_install "$work/prefix" "${flavour:-dos}"
check_door_takes_a_caller "$work/prefix" "${flavour:-dos}"
check_man_page "$work/prefix/share/man/man1/brogh.1.gz" "BROGH_CHARSET"
check_man_page "$work/prefix/share/man/man1/vorblan.1.gz" "words.dat"
check_man_page "$work/prefix/share/man/man1/brogh-console.1.gz" "Ctrl+]"

# The other flavour on request, then the build's own choice again.
other=os2
[[ ${flavour:-dos} == os2 ]] && other=dos
cmake -S . -B "$build" -DBROGH_INSTALL_FLAVOUR=$other >/dev/null
check_install "$work/prefix-$other" "$other"
check_door_takes_a_caller "$work/prefix-$other" "$other"
cmake -S . -B "$build" -DBROGH_INSTALL_FLAVOUR="${flavour:-dos}" >/dev/null

(cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(find "$work/package" -maxdepth 1 -name 'brogh_*.deb')
[[ -n $deb ]] || fail "cpack made no .deb"
dpkg -c "$deb" >"$work/contents"
for f in ./usr/bin/brogh ./usr/bin/vorblan ./usr/bin/brogh-console ./usr/share/man/man1/brogh.1.gz \
         ./usr/share/man/man1/vorblan.1.gz ./usr/share/brogh/brogh.cfg ./usr/share/brogh/demo/words.dat \
         ./usr/share/brogh/demo/brogh.cfg; do
  grep -q " $f\$" "$work/contents" || fail "the package lacks $f"
done
[[ $(dpkg-deb -f "$deb" Package) == brogh ]] || fail "the package is not named brogh"
# Its dependencies come from the libraries the binaries still load (the C++ run-time
# and libtelnet are linked in where their archives exist): at least the C library.
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "the package does not depend on libc6"
echo "test-install: $(basename "$deb") and the install into a prefix are in order"
