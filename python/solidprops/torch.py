"""The mass properties as a differentiable PyTorch operation (CPU tensors).

    from solidprops.torch import mass_properties
    props = mass_properties(vertices, faces)   # vertices (V, 3), requires_grad
    props[1:3].pow(2).sum().backward()          # vertices.grad (V, 3)

props is a float64 tensor of the ten values, in the row order of the
solidprops package (Vol, cx, cy, cz, Ixx, Iyy, Izz, Ixy, Iyz, Ixz), for the
vertex positions `vertices` and the fixed 0-based `faces`. The frame's
reference point (by default the centre of the bounding box of the used
vertices) is held constant, so the derivatives are those of the ten values
themselves: the frame changes no value in exact arithmetic.

The derivatives are not formed by automatic differentiation through
formulas: backward is the exact vector-Jacobian product with the core's
grads, and forward-mode AD (torch.func.jvp, torch.autograd.forward_ad)
uses the core's dirDerivs with the tangent as the directions. Both are
first derivatives only (no double backward). The core runs on the CPU in
float64: vertices must be a CPU tensor; float32 is computed in float64 and
its gradient returned as float32.
"""

import numpy as np
import torch

from . import mass_properties as _mass_properties

__all__ = ["mass_properties", "MassProperties"]


def _vertex_array(vertices):
    if vertices.device.type != "cpu":
        raise ValueError("solidprops.torch works on CPU tensors only; "
                         f"vertices is on {vertices.device}.")
    return vertices.detach().to(torch.float64).numpy()


class MassProperties(torch.autograd.Function):
    """apply(vertices, faces, origin): props (10,), float64.

    vertices: CPU tensor (V, 3); faces: integer array or tensor (N, 3),
    0-based; origin: None for the default reference point, or 3 numbers.
    Only vertices is differentiated."""

    @staticmethod
    def forward(ctx, vertices, faces, origin):
        ctx.faces = faces
        ctx.origin = origin
        X = _vertex_array(vertices)
        if ctx.needs_input_grad[0]:
            props, grads = _mass_properties(X, faces, origin=origin,
                                            results=("props", "grads"))
            ctx.grads = torch.from_numpy(grads)
        else:
            props = _mass_properties(X, faces, origin=origin,
                                     results="props")
        ctx.save_for_forward(vertices)
        ctx.vertex_dtype = vertices.dtype
        return torch.from_numpy(props)

    @staticmethod
    @torch.autograd.function.once_differentiable
    def backward(ctx, grad_props):
        # sum over q of grad_props[q] * grads[q, v, c]
        grad = torch.tensordot(grad_props.to(torch.float64), ctx.grads, 1)
        return grad.to(ctx.vertex_dtype), None, None

    @staticmethod
    def jvp(ctx, vertex_tangent, faces_tangent, origin_tangent):
        (vertices,) = ctx.saved_tensors
        # The tangent is a direction for every vertex at once: the sum over
        # vertices of the directional derivatives.
        dir_derivs = _mass_properties(_vertex_array(vertices), ctx.faces,
                                      directions=_vertex_array(vertex_tangent),
                                      origin=ctx.origin, results="dirDerivs")
        return torch.from_numpy(np.ascontiguousarray(dir_derivs.sum(axis=1)))


def mass_properties(vertices, faces, origin=None):
    """The ten mass properties of the mesh (vertices (V, 3), 0-based faces
    (N, 3)) as a float64 tensor (10,), differentiable with respect to
    vertices in backward and forward mode; see the module docstring."""
    if isinstance(faces, torch.Tensor):
        faces = faces.detach().cpu().numpy()
    return MassProperties.apply(vertices, faces, origin)
