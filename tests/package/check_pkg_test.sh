#!/usr/bin/env bash
# The Octave package installed as a user installs it: pkg install -local,
# with a HOME of its own that nothing else uses, then pkg test solidprops,
# which runs every built-in test of the package from the installed folders.
# Requires every test to pass, the tests of the two compiled entry points
# among them, the package in that HOME only, and the machine's package
# list and global package folders as they were before (run as root, a
# pkg install without -local would have changed them).
#
# Usage: check_pkg_test.sh OCTAVE_CLI TARBALL WORK_DIR
set -euo pipefail
octave=$1 tarball=$2 work=$3

rm -rf "$work"
mkdir -p "$work/run"
home=$(mktemp -d "$work/home.XXXXXX")
export HOME=$home
# Octave takes its user folders from these before HOME.
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME OCTAVE_INITFILE
# pkg install runs make with as many jobs as this allows.
export OMP_NUM_THREADS=${OMP_NUM_THREADS:-4}
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

run_octave() {
  (cd "$work/run" && "$octave" -H -q --norc --eval "$1")
}

# What a global install would change: the global list and the folders
# under the global prefixes.
global_state() {
  local list prefixes
  list=$(run_octave 'disp(pkg("global_list"))')
  prefixes=$(run_octave 'disp(fullfile(OCTAVE_HOME(), "share", "octave", "packages")); disp(fullfile(__octave_config_info__("libdir"), "octave", "packages"))')
  if [ -e "$list" ]; then
    echo "$list $(stat -c '%s %Y' "$list") $(sha256sum <"$list")"
  else
    echo "$list absent"
  fi
  local prefix
  while read -r prefix; do
    if [ -d "$prefix" ]; then
      find "$prefix" -maxdepth 2 -printf '%p %T@\n' | sort
    else
      echo "$prefix absent"
    fi
  done <<<"$prefixes"
}

before=$(global_state)
log=$work/pkg_test.log
if ! run_octave "pkg install -local '$tarball'; pkg test solidprops; pkg load solidprops; installed = pkg('list', 'solidprops'); printf('installed in %s\n', installed{1}.dir); printf('which %s\n', which('solidprops'), which('solidpropsMeshMex'))" >"$log" 2>&1; then
  cat "$log"
  fail "pkg install -local or pkg test failed"
fi
after=$(global_state)

summary=$(sed -n '/^Summary:/,$p' "$log")
passed=$(sed -n 's/^ *PASS *\([0-9][0-9]*\)$/\1/p' <<<"$summary")
failures=$(sed -n 's/^ *FAIL *\([0-9][0-9]*\)$/\1/p' <<<"$summary")
if [ -z "$passed" ] || [ "$passed" -eq 0 ] || [ "$failures" != 0 ]; then
  cat "$log"
  fail "pkg test solidprops: ${passed:-no} passed, ${failures:-no count of} failed"
fi
# The tests of the compiled entry points: none counted, none failed would
# pass the summary too.
for entry in solidprops solidpropsMeshMex solidpropsHessianMex; do
  grep -Eq "/$entry\.cc-tst +pass +[1-9][0-9]*/[1-9]" "$log" ||
    fail "pkg test ran no tests of $entry"
done
# pkg test runs each folder's tests from that folder, where an m-file
# named as a .oct would be the function: it passes only while the .oct is
# already loaded, so the summary alone does not show it.
while read -r oct; do
  name=$(basename "$oct" .oct)
  shadows=$(find "$home" -name "$name.m")
  [ -z "$shadows" ] || fail "an m-file shadows $name.oct: $shadows"
done < <(find "$home" -name '*.oct')
while read -r path; do
  [[ $path == "$home"/* ]] || fail "not in the scratch HOME: $path"
done < <(sed -n 's/^\(installed in\|which\) //p' "$log")
grep -q '^installed in ' "$log" || fail "the package is not in the local list"
grep -Eq '^which .*/solidprops\.oct$' "$log" || fail "solidprops is not the .oct"
grep -Eq '^which .*/solidpropsMeshMex\.oct$' "$log" ||
  fail "solidpropsMeshMex is not the .oct"

if [ "$before" != "$after" ]; then
  fail "pkg install -local changed the global package list or folders:"
  diff <(echo "$before") <(echo "$after") || true
fi

echo "pkg test solidprops: $passed passed, $failures failed"
exit $failed
