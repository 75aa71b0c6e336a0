# Types of the solidprops package (the functions are documented in
# __init__.py). Every name of __all__ is here; tests/python/test_types.py
# checks that.
import os
from typing import Any, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

from ._core import corner_mass_properties as corner_mass_properties
from .inertia import closure_residual as closure_residual
from .inertia import inertia_about_point as inertia_about_point
from .inertia import inertia_tensor as inertia_tensor
from .inertia import principal_inertia as principal_inertia

__all__: list[str]

PROPERTY_NAMES: Tuple[str, ...]
MAX_VERTEX_COUNT: int
MAX_TRIANGLE_COUNT: int
MAX_DENSE_HESSIAN_VERTICES: int

_Array = npt.NDArray[np.float64]
_Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
# A name returns that array alone; a sequence of names, a tuple of them.
_Results = Union[str, Sequence[str]]

class OpenSurfaceWarning(UserWarning): ...
class MeshFileError(ValueError): ...

class SurfaceClosure(NamedTuple):
    boundary_edges: int
    over_shared_edges: int
    same_wound_pairs: int
    degenerate_faces: int
    first_boundary_edge: Optional[Tuple[int, int, int]]
    first_over_shared_edge: Optional[Tuple[int, int, int]]
    first_same_wound_pair: Optional[Tuple[int, int, int]]
    first_degenerate_face: Optional[int]
    @property
    def closed(self) -> bool: ...

def read_mesh(
    path: _Path, scale: float = ...
) -> Tuple[_Array, npt.NDArray[np.int32]]: ...
def mass_properties(
    vertices: Union[npt.ArrayLike, _Path, Any],
    faces: Optional[npt.ArrayLike] = ...,
    directions: Optional[npt.ArrayLike] = ...,
    origin: Optional[npt.ArrayLike] = ...,
    results: _Results = ...,
    check_closure: bool = ...,
    summation: str = ...,
) -> Union[_Array, Tuple[_Array, ...]]: ...
def hessian_vector_product(
    vertices: npt.ArrayLike,
    faces: npt.ArrayLike,
    w: npt.ArrayLike,
    origin: Optional[npt.ArrayLike] = ...,
    summation: str = ...,
    check_closure: bool = ...,
) -> Tuple[_Array, _Array]: ...
def hessians(
    vertices: npt.ArrayLike,
    faces: npt.ArrayLike,
    origin: Optional[npt.ArrayLike] = ...,
    summation: str = ...,
    check_closure: bool = ...,
) -> _Array: ...
def surface_closure(faces: npt.ArrayLike, vertex_count: int) -> SurfaceClosure: ...
