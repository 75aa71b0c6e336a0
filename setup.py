"""The Python module's build for `pip install .`: the binding, the gateway's
message formatting, the mesh file reader and the core's sources as core/sources.txt lists them,
compiled with the floating-point flags and the optimisation level of
cmake/fp_flags.txt, which every build of solidprops reads. Build
it offline against the system's setuptools and pybind11:

    python3 -m venv --system-site-packages venv
    venv/bin/pip install --no-build-isolation .
"""

import platform
from pathlib import Path

from pybind11.setup_helpers import Pybind11Extension, build_ext
from setuptools import setup

here = Path(__file__).resolve().parent
core_sources = [
    f"core/{line.strip()}"
    for line in (here / "core" / "sources.txt").read_text().splitlines()
    if line.strip() and not line.lstrip().startswith("#")]

# The reader of read_mesh, as mesh_files/CMakeLists.txt builds it.
mesh_file_sources = [
    f"mesh_files/{name}.cpp"
    for name in ("read_mesh", "reader", "stl", "obj", "ply", "off")]

# The results are bit for bit those of every other build only with these.
fp_flags = {}
for line in (here / "cmake" / "fp_flags.txt").read_text().splitlines():
    key, sep, value = line.partition("=")
    if sep and not line.lstrip().startswith("#"):
        fp_flags[key.strip()] = value.split()
compile_flags = [*fp_flags["optimize"], *fp_flags["gnu"]]
if platform.machine() in ("x86_64", "AMD64", "amd64", "i386", "i686"):
    compile_flags += fp_flags["gnu_x86"]

module = Pybind11Extension(
    "solidprops._core",
    ["python/solidprops_module.cpp", "host/gateway_checks.cpp",
     *core_sources, *mesh_file_sources],
    include_dirs=["."],
    cxx_std=17,
    # The gateway's checks are shared with the MEX and .oct hosts; what the
    # module does not call is dropped by --gc-sections.
    extra_compile_args=["-ffunction-sections", *compile_flags],
    extra_link_args=["-Wl,--gc-sections"],
)

setup(ext_modules=[module], cmdclass={"build_ext": build_ext})
