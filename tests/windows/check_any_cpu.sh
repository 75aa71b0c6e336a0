#!/usr/bin/env bash
# solidprops.mexw64 must load and run on any x86-64 processor: the core picks
# its AVX2 path at run time, so AVX instructions may sit only where that
# choice leads. Checked on our code in the library:
#   - only the objects that the build gives vector-extension flags (listed by
#     the Windows build, from the core's per-file compile options) contain
#     VEX-encoded instructions;
#   - none of their functions with such instructions is also defined by
#     another object: a shared inline function instantiated in an AVX2
#     object could be the copy the linker keeps for every caller;
#   - no aligned 256-bit move reaches the stack, which 64-bit Windows aligns
#     to 16 bytes only (a compiler that assumes 32 makes code that faults
#     now and then).
#
# Usage: check_any_cpu.sh OBJDUMP NM LIBRARY ARCHIVE_LIST
#   ARCHIVE_LIST names the static archives of our code linked into LIBRARY;
#   beside it, vector-objects.txt names the objects built with vector flags.
set -euo pipefail
objdump=$1 nm=$2 library=$3 archive_list=$4
vector_list=$(dirname "$archive_list")/vector-objects.txt
mapfile -t archives <"$archive_list"
mapfile -t vector_objects <"$vector_list"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
is_vector_object() {
  local o
  for o in "${vector_objects[@]}"; do [ "$o" = "$1" ] && return 0; done
  return 1
}

# "OBJECT FUNCTION COUNT" for every function with VEX-encoded instructions
# (the VMX instructions are the only other mnemonics that begin with v).
vex_functions=$("$objdump" -d --no-show-raw-insn "${archives[@]}" | awk '
  /^[^ \t]+:[ \t]+file format/ { object = $1; sub(/:$/, "", object); next }
  /^[0-9a-f]+ <.*>:$/ { function_name = $2; gsub(/^<|>:$/, "", function_name); next }
  /^ +[0-9a-f]+:\t/ {
    split($0, part, "\t"); split(part[2], word, " "); m = word[1]
    if (m ~ /^v/ && m !~ /^(verr|verw|vmcall|vmlaunch|vmresume|vmxoff|vmxon|vmptrld|vmptrst|vmclear|vmread|vmwrite|vmfunc|vmrun|vmload|vmsave|vmmcall)$/)
      count[object " " function_name]++
  }
  END { for (k in count) print k, count[k] }' | sort)

echo "objects built with vector flags: ${vector_objects[*]}"
echo "functions with VEX instructions, by object:"
awk '{ n[$1]++; total[$1] += $3 } END { for (o in n) printf "  %s: %d functions, %d instructions\n", o, n[o], total[o] }' <<<"$vex_functions"

while read -r object function count; do
  [ -n "$object" ] || continue
  if ! is_vector_object "$object"; then
    fail "$object, built for every processor, has $count VEX instructions in $function"
  fi
done <<<"$vex_functions"

# Functions defined (as global or shared symbols) by more than one object.
shared=$("$nm" --defined-only -A "${archives[@]}" 2>/dev/null |
  awk 'NF >= 3 && $(NF-1) ~ /^[TWV]$/ { split($1, p, ":"); print p[2], $NF }' |
  sort -u | awk '{ n[$2]++ } END { for (s in n) if (n[s] > 1) print s }')
while read -r object function count; do
  [ -n "$object" ] || continue
  if grep -qxF "$function" <<<"$shared"; then
    fail "$function has VEX instructions in $object and is defined by another object too"
  fi
done <<<"$vex_functions"

aligned=$("$objdump" -d --no-show-raw-insn "$library" |
  grep -E '\svmov(ap[sd]|dqa(32|64)?|ntp[sd]|ntdq)\s.*%ymm.*\(%r[sb]p|\svmov(ap[sd]|dqa(32|64)?|ntp[sd]|ntdq)\s.*\(%r[sb]p.*%ymm' || true)
[ -z "$aligned" ] || fail "aligned 256-bit moves on the stack:
$aligned"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "VEX instructions only in the objects built for them"
