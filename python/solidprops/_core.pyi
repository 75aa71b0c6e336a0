# Types of the compiled module solidprops._core (python/solidprops_module.cpp);
# the package's functions wrap these.
from typing import Any, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

MAX_VERTEX_COUNT: int
MAX_TRIANGLE_COUNT: int
MAX_DENSE_HESSIAN_VERTICES: int

_Results = Union[str, Sequence[str]]
# The 14 closure counts, () without memory for them, None when closed.
_Closure = Optional[Tuple[int, ...]]

def mass_properties(
    vertices: npt.ArrayLike,
    faces: npt.ArrayLike,
    directions: Optional[npt.ArrayLike] = ...,
    origin: Optional[npt.ArrayLike] = ...,
    results: _Results = ...,
    check_closure: bool = ...,
    summation: str = ...,
) -> Tuple[Any, _Closure]: ...
def hessian_vector_product(
    vertices: npt.ArrayLike,
    faces: npt.ArrayLike,
    w: npt.ArrayLike,
    origin: Optional[npt.ArrayLike] = ...,
    check_closure: bool = ...,
    summation: str = ...,
) -> Tuple[Any, Any, _Closure]: ...
def hessians(
    vertices: npt.ArrayLike,
    faces: npt.ArrayLike,
    origin: Optional[npt.ArrayLike] = ...,
    check_closure: bool = ...,
    summation: str = ...,
) -> Tuple[Any, _Closure]: ...
def surface_closure(faces: npt.ArrayLike, vertex_count: int) -> Tuple[int, ...]: ...
def corner_mass_properties(
    P1: npt.ArrayLike,
    P2: npt.ArrayLike,
    P3: npt.ArrayLike,
    T: npt.ArrayLike,
    D: npt.ArrayLike,
    results: _Results = ...,
) -> Union[npt.NDArray[np.float64], Tuple[npt.NDArray[np.float64], ...]]: ...
def read_mesh(
    path: bytes, scale: float
) -> Union[
    Tuple[npt.NDArray[np.float64], npt.NDArray[np.int32], bytes],
    Tuple[None, None, bytes],
]: ...
def core_input_address(array: npt.ArrayLike, vertices: bool = ...) -> int: ...
