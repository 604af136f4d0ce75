#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in their own folder and runs each
# for the given number of seconds (default 60), starting from its seed inputs in
# fuzz/corpus/NAME/. Inputs that reach new code collect in the build folder, never in
# the seed folders. Exits non-zero on the first finding (a crash, undefined behaviour,
# a leak, a hang of over 10 s); the input is saved as <build>/findings/<target>-*.
#
#   scripts/fuzz.sh [seconds]        BROGH_FUZZ_BUILD names the folder (build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
dir=${BROGH_FUZZ_BUILD:-build-fuzz}

scripts/install-deps.sh

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DBROGH_FUZZ=ON -DBROGH_TESTS=OFF \
  -DBROGH_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
mapfile -t targets < <(cmake --build "$dir" --target help | sed -n 's/^\(fuzz_[a-z0-9_]*\): .*/\1/p' | sort)
if ((${#targets[@]} == 0)); then
  echo "no fuzz targets found" >&2
  exit 1
fi
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"

mkdir -p "$dir/findings"
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  name=${name%_dos}
  name=${name%_os2}
  work="$dir/corpus/$target"
  mkdir -p "$work"
  echo "== $target: ${seconds}s"
  "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/findings/$target-" \
    "$work" "fuzz/corpus/$name" 2>"$dir/findings/$target.log" ||
    { tail -n 60 "$dir/findings/$target.log" >&2; echo "$target: finding in $dir/findings" >&2; exit 1; }
  grep -E "stat::number_of_executed_units|stat::new_units_added" "$dir/findings/$target.log" | tr '\n' ' '
  echo
done
echo "every target ran ${seconds}s without a finding"
