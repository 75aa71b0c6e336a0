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
grads, and forward-mode AD (torch.autograd.forward_ad) uses the core's
dirDerivs with the tangent as the directions. backward is itself
differentiable with respect to its incoming gradient (it is linear in it,
with grads as coefficients), so torch.autograd.functional.jvp, which
differentiates a VJP, gives the exact JVP. Second derivatives with respect
to the vertices are not available: every route to one (autograd.grad with
create_graph=True then again with respect to vertices, functional.hessian,
hvp, vhp, gradgradcheck) raises NotImplementedError. The core runs on the
CPU in float64: vertices must be a real CPU tensor (complex and bool
vertices raise the NumPy entry's TypeError); float32 is computed in
float64 and its gradient returned as float32. An open surface warns once
a call (solidprops.OpenSurfaceWarning) unless check_closure=False.
"""

import numpy as np
import torch

from . import _core, _warn_open_surface

__all__ = ["mass_properties", "MassProperties"]

_NO_SECOND_DERIVATIVES = (
    "solidprops.torch: second derivatives with respect to the vertices are "
    "not available yet; only first derivatives (backward, forward mode and "
    "Jacobian-vector products) are exact.")


def _vertex_array(vertices):
    if vertices.device.type != "cpu":
        raise ValueError("solidprops.torch works on CPU tensors only; "
                         f"vertices is on {vertices.device}.")
    vertices = vertices.detach()
    # Left as they are, the NumPy entry refuses them in its own words; a
    # conversion would drop the imaginary part or make numbers of truths.
    if vertices.is_complex() or vertices.dtype == torch.bool:
        return vertices.resolve_conj().numpy()
    return vertices.to(torch.float64).numpy()


class _Gradients(torch.autograd.Function):
    """apply(vertices, grads): the array grads (10, V, 3) as a tensor that
    depends on vertices, so that differentiating it, the second derivative,
    raises instead of giving zeros."""

    @staticmethod
    def forward(ctx, vertices, grads):
        return torch.from_numpy(grads)

    @staticmethod
    def backward(ctx, grad_grads):
        raise NotImplementedError(_NO_SECOND_DERIVATIVES)

    @staticmethod
    def jvp(ctx, vertex_tangent, grads_tangent):
        raise NotImplementedError(_NO_SECOND_DERIVATIVES)


class MassProperties(torch.autograd.Function):
    """apply(vertices, faces, origin, check_closure): props (10,), float64.

    vertices: CPU tensor (V, 3); faces: integer array or tensor (N, 3),
    0-based; origin: None for the default reference point, or 3 numbers;
    check_closure: warn (stacklevel for a call through mass_properties)
    when faces is not closed. Only vertices is differentiated."""

    @staticmethod
    def forward(ctx, vertices, faces, origin, check_closure=True):
        ctx.faces = faces
        ctx.origin = origin
        X = _vertex_array(vertices)
        results = ("props", "grads") if ctx.needs_input_grad[0] else "props"
        out, closure = _core.mass_properties(X, faces, None, origin, results,
                                             bool(check_closure))
        # forward, Function.apply, mass_properties, its caller.
        _warn_open_surface(closure, stacklevel=3, faces=faces)
        if ctx.needs_input_grad[0]:
            props, ctx.grads = out
        else:
            props = out
        ctx.save_for_backward(vertices)
        ctx.save_for_forward(vertices)
        ctx.vertex_dtype = vertices.dtype
        return torch.from_numpy(props)

    @staticmethod
    def backward(ctx, grad_props):
        (vertices,) = ctx.saved_tensors
        # sum over q of grad_props[q] * grads[q, v, c]: linear in
        # grad_props, and grads a function of the vertices whose own
        # derivative raises.
        grads = _Gradients.apply(vertices, ctx.grads)
        grad = torch.tensordot(grad_props.to(torch.float64), grads, 1)
        return grad.to(ctx.vertex_dtype), None, None, None

    @staticmethod
    def jvp(ctx, vertex_tangent, faces_tangent, origin_tangent,
            check_closure_tangent):
        (vertices,) = ctx.saved_tensors
        # The tangent is a direction for every vertex at once: the sum over
        # vertices of the directional derivatives. forward has warned.
        dir_derivs, _ = _core.mass_properties(
            _vertex_array(vertices), ctx.faces, _vertex_array(vertex_tangent),
            ctx.origin, "dirDerivs", False)
        return torch.from_numpy(np.ascontiguousarray(dir_derivs.sum(axis=1)))


def mass_properties(vertices, faces, origin=None, check_closure=True):
    """The ten mass properties of the mesh (vertices (V, 3), 0-based faces
    (N, 3)) as a float64 tensor (10,), differentiable once with respect to
    vertices in backward and forward mode; origin and check_closure as for
    solidprops.mass_properties (one warning a call at most). See the module
    docstring."""
    if isinstance(faces, torch.Tensor):
        faces = faces.detach().cpu().numpy()
    return MassProperties.apply(vertices, faces, origin, check_closure)
