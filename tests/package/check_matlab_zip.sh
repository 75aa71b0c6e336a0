#!/usr/bin/env bash
# The zip for MATLAB: unzips it, requires exactly the files it should hold,
# byte for byte those of the build and the sources, a Contents.m that lists
# every function, and runs the Windows host harness (run_wine_harness.sh)
# on the library as unzipped.
#
# Usage: check_matlab_zip.sh ZIP SOURCE_DIR WINDOWS_DIR WORK_DIR WINE WINESERVER LINUX_RUNNER HARNESS
set -euo pipefail
zip=$1 src=$2 windows=$3 work=$4 wine=$5 wineserver=$6 runner=$7 harness=$8

rm -rf "$work"
mkdir -p "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip")
top=$work/unzipped/solidprops
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

expected=$(
  {
    printf '%s\n' solidprops.mexw64 solidpropsMeshMex.mexw64 solidpropsReadMex.mexw64 \
      solidpropsHessianMex.mexw64 \
      LICENSE README.txt
    (cd "$src/toolbox" && ls ./*.m private/*.m | sed 's|^\./||' | grep -v '^build_solidprops\.m$')
  } | sort
)
found=$(cd "$work/unzipped" && find . -type f | sed 's|^\./solidprops/||' | sort)
if [ "$found" != "$expected" ]; then
  fail "the zip holds other files than expected:"
  diff <(echo "$expected") <(echo "$found") || true
fi

for library in solidprops.mexw64 solidpropsMeshMex.mexw64 solidpropsReadMex.mexw64 \
  solidpropsHessianMex.mexw64; do
  cmp -s "$windows/$library" "$top/$library" || fail "$library differs from the build's"
done
cmp -s "$src/LICENSE" "$top/LICENSE" || fail "LICENSE differs"
for file in "$top"/*.m; do
  name=$(basename "$file")
  cmp -s "$src/toolbox/$name" "$file" || fail "$name differs from toolbox/$name"
  function=${name%.m}
  [ "$function" = Contents ] && continue
  grep -q "^%   $function " "$top/Contents.m" || fail "Contents.m does not list $function"
done
for file in "$top"/private/*.m; do
  name=private/$(basename "$file")
  cmp -s "$src/toolbox/$name" "$file" || fail "$name differs from toolbox/$name"
done

bash "$src/tests/windows/run_wine_harness.sh" "$wine" "$wineserver" \
  "$work/wine-run" "$runner" "$harness" "$top/solidprops.mexw64" || failed=1
[ "$failed" -eq 0 ] && echo "the zip is complete and its library passes the harness"
exit "$failed"
