#!/usr/bin/env bash
# Two builds of each library (solidprops.mexw64, solidpropsMeshMex.mexw64)
# from the same sources, in different directories, are byte-identical:
# configures a second Windows build with the first one's initial cache,
# builds only the libraries and compares.
#
# Usage: check_reproducible.sh CMAKE GENERATOR INITIAL_CACHE SOURCE_DIR WORK_DIR JOBS LIBRARY...
set -euo pipefail
cmake=$1 generator=$2 cache=$3 source_dir=$4 work=$5 jobs=$6
shift 6
libraries=("$@")
targets=()
for library in "${libraries[@]}"; do
  targets+=("$(basename "$library" .mexw64)_mexw64")
done

rm -rf "$work"
mkdir -p "$work"
"$cmake" -S "$source_dir" -B "$work/build" -G "$generator" -C "$cache" \
  -DSOLIDPROPS_WINDOWS_OUTPUT_DIR="$work/out" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
"$cmake" --build "$work/build" --target "${targets[@]}" -j "$jobs" \
  >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

status=0
for library in "${libraries[@]}"; do
  second=$work/out/$(basename "$library")
  if cmp "$library" "$second"; then
    echo "byte-identical: $library and $second ($(stat -c %s "$library") bytes, sha256 $(sha256sum <"$library" | cut -c1-16)...)"
  else
    echo "FAIL: $library and $second differ"
    status=1
  fi
done
[ "$status" -eq 0 ] && rm -rf "$work"
exit "$status"
