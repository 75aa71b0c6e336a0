# Types of solidprops.inertia (documented in inertia.py): with grads the
# functions return a tuple, without them the array alone.
from typing import Literal, Optional, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

_Array = npt.NDArray[np.float64]
_Bools = npt.NDArray[np.bool_]

__all__: list[str]

@overload
def inertia_tensor(props: npt.ArrayLike, grads: None = ...) -> _Array: ...
@overload
def inertia_tensor(
    props: npt.ArrayLike, grads: npt.ArrayLike
) -> Tuple[_Array, _Array]: ...
# The moments and axes, then dMoments with grads, then the repeated flags
# with return_repeated=True.
@overload
def principal_inertia(
    props: npt.ArrayLike, grads: None = ..., tol: float = ...,
    return_repeated: Literal[False] = ...) -> Tuple[_Array, _Array]: ...
@overload
def principal_inertia(
    props: npt.ArrayLike, grads: npt.ArrayLike, tol: float = ...,
    return_repeated: Literal[False] = ...) -> Tuple[_Array, _Array, _Array]: ...
@overload
def principal_inertia(
    props: npt.ArrayLike, grads: Optional[npt.ArrayLike] = ..., tol: float = ...,
    *, return_repeated: Literal[True]) -> Tuple[Union[_Array, _Bools], ...]: ...
@overload
def inertia_about_point(
    props: npt.ArrayLike, point: npt.ArrayLike, grads: None = ...
) -> _Array: ...
@overload
def inertia_about_point(
    props: npt.ArrayLike, point: npt.ArrayLike, grads: npt.ArrayLike
) -> Tuple[_Array, _Array]: ...
@overload
def closure_residual(
    grads: npt.ArrayLike, return_sums: Literal[False] = ...
) -> _Array: ...
@overload
def closure_residual(
    grads: npt.ArrayLike, return_sums: Literal[True]
) -> Tuple[_Array, _Array]: ...
