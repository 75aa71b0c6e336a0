"""The Python module's build for `pip install .`: the binding, the gateway's
message formatting and the core's sources as core/sources.txt lists them,
compiled with the floating-point flags of cmake/CompilerFlags.cmake. Build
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

# The results are bit for bit those of every other build only with these:
# no fused multiply-add, no fast-math, SSE2 arithmetic on x86.
fp_flags = ["-ffp-contract=off", "-fno-fast-math"]
if platform.machine() in ("x86_64", "AMD64", "amd64", "i386", "i686"):
    fp_flags += ["-msse2", "-mfpmath=sse"]

module = Pybind11Extension(
    "solidprops._core",
    ["python/solidprops_module.cpp", "host/gateway_checks.cpp",
     *core_sources],
    include_dirs=["."],
    cxx_std=17,
    # -O3 as the core's vector paths get in the CMake build. The gateway's
    # one function that asks a host about an array is dropped by
    # --gc-sections, with its reference to the host.
    extra_compile_args=["-O3", "-ffunction-sections", *fp_flags],
    extra_link_args=["-Wl,--gc-sections"],
)

setup(ext_modules=[module], cmdclass={"build_ext": build_ext})
