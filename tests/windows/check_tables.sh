#!/usr/bin/env bash
# The tables of solidprops.mexw64: its only export is mexFunction; from the
# host it imports exactly the calls that our code in it makes, each from the
# host library that holds it (the array calls mx* from libmx.dll, the
# extension calls mex* from libmex.dll), among them every call the gateway
# needs of a host; and otherwise it imports only from KERNEL32.dll and the C
# runtime, msvcrt.dll. Our .def files, from which the import libraries are
# made, must place every call the same way. Wine loads a library whatever it
# imports (a missing import becomes a stub that fails only when called), so
# this is the check that catches a wrong one.
#
# Usage: check_tables.sh OBJDUMP NM LIBRARY ARCHIVE_LIST DEF_FILE...
#   ARCHIVE_LIST names the static archives of our code linked into LIBRARY.
set -euo pipefail
objdump=$1 nm=$2 library=$3 archive_list=$4
shift 4
def_files=("$@")

# The calls of the host table that any host must supply.
required_host_calls="mexErrMsgIdAndTxt mxCreateDoubleMatrix_700 mxGetM mxGetN mxGetPr"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

tables=$("$objdump" -p "$library")
echo "== $(basename "$library"): $(stat -c %s "$library") bytes"
echo "$tables" | sed -n '/^The Import Tables/,/^The Function Table/p' | sed '$d'

# "DLL SYMBOL" per import; "SYMBOL" per export.
imports=$(echo "$tables" | awk '
  /^The Import Tables/ { inside = 1; next }
  /^There is an export table|^The Export Tables|^The Function Table/ { inside = 0 }
  inside && /DLL Name:/ { dll = $3; next }
  inside && dll != "" && NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print dll, $3 }')
exports=$(echo "$tables" | awk '
  /^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
  inside && /^[ \t]*\[/ { print $NF; next }
  inside { inside = 0 }')

[ "$exports" = mexFunction ] ||
  fail "the exports are [$(echo $exports)], not [mexFunction]"

# The host calls made by our code: undefined in its archives, defined in none.
mapfile -t archives <"$archive_list"
undefined=$("$nm" -u -j "${archives[@]}" 2>/dev/null | sed 's/^__imp_//' | sort -u)
defined=$("$nm" --defined-only -j "${archives[@]}" 2>/dev/null | sort -u)
host_calls=$(comm -23 <(echo "$undefined") <(echo "$defined") |
  grep -E '^mex[A-Z]|^mx[A-Z]' || true)
[ -n "$host_calls" ] || fail "no host calls found in ${archives[*]}"

# The host library of a call, by its prefix.
library_of() {
  case "$1" in
  mex*) echo libmex.dll ;;
  mx*) echo libmx.dll ;;
  *) echo none ;;
  esac
}

declare -A listed
for def in "${def_files[@]}"; do
  dll=$(awk 'toupper($1) == "LIBRARY" { print $2 }' "$def")
  for symbol in $(awk '/^[ \t]*EXPORTS/ { inside = 1; next }
                       inside && NF && $1 !~ /^;/ { print $1 }' "$def"); do
    [ "$(library_of "$symbol")" = "$dll" ] ||
      fail "$(basename "$def") puts $symbol in $dll, the host has it in $(library_of "$symbol")"
    listed[$symbol]=1
  done
done

for call in $host_calls; do
  [ -n "${listed[$call]:-}" ] || fail "$call is called but listed in no .def file"
  grep -qx "$(library_of "$call") $call" <<<"$imports" ||
    fail "$call is called but not imported from $(library_of "$call")"
done
for call in $required_host_calls; do
  grep -qx "$call" <<<"$host_calls" || fail "the gateway never calls $call"
done

while read -r dll symbol; do
  [ -n "$dll" ] || continue
  case "${dll,,}" in
  kernel32.dll | msvcrt.dll) ;;
  libmx.dll | libmex.dll)
    grep -qx "$symbol" <<<"$host_calls" ||
      fail "$symbol is imported from $dll, but our code does not call it"
    [ "$(library_of "$symbol")" = "${dll,,}" ] ||
      fail "$symbol is imported from $dll, the host has it in $(library_of "$symbol")"
    ;;
  *) fail "$symbol is imported from $dll, which no host supplies" ;;
  esac
done <<<"$imports"

echo "host calls: $(echo $host_calls)"
if [ "$failures" -ne 0 ]; then
  echo "$failures table checks failed"
  exit 1
fi
echo "tables as expected"
