#!/usr/bin/env bash
# The host test cases on Windows and on Linux: the Windows harness loads
# solidprops.mexw64 (or another library of the MATLAB zip) under wine, with
# the stand-in host as libmx.dll and libmex.dll; the Linux program runs the same cases with the same gateway,
# core and stand-in host linked in. Each checks the cases itself and writes
# a transcript of every host call, error and result bit; the two
# transcripts must be identical.
#
# Wine runs headless in a prefix of its own, made anew for every run under
# WORK_DIR; its wineserver is stopped and the prefix removed afterwards.
#
# Usage: run_wine_harness.sh WINE WINESERVER WORK_DIR LINUX_RUNNER HARNESS LIBRARY
#        [--mesh|--read|--hessian]
#   --mesh, --read, --hessian: LIBRARY is solidpropsMeshMex.mexw64,
#   solidpropsReadMex.mexw64 or solidpropsHessianMex.mexw64, whose cases the
#   harness runs.
set -euo pipefail
wine=$1 wineserver=$2 work=$3 linux_runner=$4 harness=$5 library=$6
mode=("${@:7}")

rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No prompts to install Mono or Gecko into the new prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
stop_wine() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$WINEPREFIX" || true
}
trap stop_wine EXIT

echo "== Linux: $linux_runner"
"$linux_runner" "$work/linux.txt"

# Wine shows this machine's root as drive Z:.
echo "== Windows under wine: $harness"
start=$(date +%s%N)
status=0
"$wine" "$harness" "${mode[@]}" "Z:$library" "Z:$work/windows.txt" ||
  status=$?
echo "wine run: $(((($(date +%s%N) - start) / 1000000))) ms, new prefix included"
if [ "$status" -ne 0 ]; then
  echo "FAIL: the Windows harness exited with status $status"
  exit 1
fi

if cmp -s "$work/linux.txt" "$work/windows.txt"; then
  echo "transcripts identical: $(wc -l <"$work/linux.txt") lines, $(stat -c %s "$work/linux.txt") bytes"
else
  echo "FAIL: the Windows transcript differs from the Linux one:"
  diff "$work/linux.txt" "$work/windows.txt" | cut -c1-200 | head -40
  exit 1
fi
