#!/usr/bin/env bash
# `pip install .` as a user runs it on a clone without network: the package
# files copied to a fresh folder, a virtual environment with the system's
# packages, Debian's setuptools and pybind11 (no build isolation). Then the
# Python tests run against the installed module, from outside the sources.
# Usage: check_pip_install.sh <python3> <source dir> <work dir>
set -euo pipefail
python=$1 source=$2 work=$3
rm -rf "$work"
mkdir -p "$work/clone"
cp -r "$source"/{pyproject.toml,setup.py,MANIFEST.in,python,core,host,mesh_files} "$work/clone/"
mkdir "$work/clone/cmake"
cp "$source/cmake/fp_flags.txt" "$work/clone/cmake/"
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --no-build-isolation --no-index -q "$work/clone"
cd "$work"
"$work/venv/bin/python" -c 'import solidprops, sys; sys.exit(not solidprops.__file__.startswith(sys.prefix))'
exec "$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$source/tests/python"
