"""The type stubs: installed beside the package with py.typed, naming every
public name with the parameters of the function it types; and, where mypy
is installed, a program that uses them checks clean and a wrong one does
not."""

import ast
import importlib
import importlib.util
import inspect
import os
import re
import subprocess
import sys

import pytest

import solidprops as sp

PACKAGE = os.path.dirname(sp.__file__)
STUBS = {"solidprops": "__init__.pyi", "solidprops._core": "_core.pyi",
         "solidprops.inertia": "inertia.pyi"}


def _stub(name):
    with open(os.path.join(PACKAGE, STUBS[name])) as f:
        return ast.parse(f.read())


def _names(tree):
    """Every name a stub defines or imports at its top level."""
    names = set()
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        elif isinstance(node, ast.ImportFrom):
            names.update(a.asname or a.name for a in node.names)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
        elif isinstance(node, ast.Assign):
            names.update(t.id for t in node.targets)
    return names


def _runtime_parameters(function):
    """The parameter names of a Python function, or of a pybind11 one from
    the signature pybind11 writes into its docstring."""
    try:
        return list(inspect.signature(function).parameters)
    except ValueError:
        line = function.__doc__.splitlines()[0]
        inside = line[line.index("(") + 1:line.rindex(") ->")]
        return re.findall(r"(?:^|, )(\w+): ", inside)


def test_the_stubs_and_py_typed_are_installed_with_the_package():
    assert os.path.isfile(os.path.join(PACKAGE, "py.typed"))
    for stub in STUBS.values():
        assert os.path.isfile(os.path.join(PACKAGE, stub)), stub


@pytest.mark.parametrize("module", list(STUBS))
def test_each_stub_types_every_function_with_its_parameters(module):
    tree = _stub(module)
    runtime = importlib.import_module(module)
    public = getattr(runtime, "__all__", None) or [
        n for n in dir(runtime) if not n.startswith("__")]
    missing = set(public) - _names(tree)
    assert not missing, f"{STUBS[module]} lacks {sorted(missing)}"
    functions = [n for n in tree.body if isinstance(n, ast.FunctionDef)]
    assert functions
    for node in functions:
        a = node.args
        stub = [p.arg for p in a.posonlyargs + a.args + a.kwonlyargs]
        assert stub == _runtime_parameters(getattr(runtime, node.name)), \
            f"{STUBS[module]}: {node.name}"


# A use of the stubs that must check clean, and lines that must not.
GOOD = """
import numpy as np
import solidprops as sp
from solidprops.inertia import principal_inertia

V, F = sp.read_mesh("part.stl")
props, grads = sp.mass_properties(V, F, results=("props", "grads"))
J, dJ = sp.inertia_tensor(props, grads)
moments, axes, dMoments, repeated = principal_inertia(props, grads,
                                                      return_repeated=True)
Jp: np.ndarray = sp.inertia_about_point(props, (0, 0, 0))
closed: bool = sp.surface_closure(F, len(V)).closed
edge = sp.surface_closure(F, len(V)).first_boundary_edge
"""
BAD = ["count: str = sp.surface_closure(F, 8).boundary_edges",
       "J, dJ, extra = sp.inertia_tensor(props, grads)",
       "sp.read_mesh(3.5)"]


def _mypy(tmp_path, text):
    program = tmp_path / "use.py"
    program.write_text(text)
    return subprocess.run(
        [sys.executable, "-m", "mypy", "--no-incremental",
         "--cache-dir", os.devnull, str(program)],
        capture_output=True, text=True, timeout=300,
        env={**os.environ, "MYPYPATH": os.path.dirname(PACKAGE)})


@pytest.mark.skipif(importlib.util.find_spec("mypy") is None,
                    reason="needs mypy (Debian: python3-mypy)")
def test_mypy_reads_the_stubs(tmp_path):
    run = _mypy(tmp_path, GOOD)
    assert run.returncode == 0, run.stdout
    for line in BAD:
        run = _mypy(tmp_path, GOOD + "props = np.zeros(10)\n" + line + "\n")
        assert run.returncode == 1 and "error" in run.stdout, line
