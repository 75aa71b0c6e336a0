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
differentiable, exactly, with respect to both of its inputs: with respect
to its incoming gradient g it is linear, with grads as coefficients (so
torch.autograd.functional.jvp, which differentiates a VJP, gives the exact
JVP); with respect to the vertices its derivative along u is
sum_q g[q] H_q u, one call of solidprops.hessian_vector_product along u.
Second derivatives are therefore exact on every route: autograd.grad with
create_graph=True then again, functional.hessian, hvp, vhp and
gradgradcheck. Third derivatives with respect to the vertices are not
available and raise NotImplementedError wherever they would be needed,
never giving zeros; so does forward mode through backward. The core runs
on the CPU in float64: vertices must be a real CPU tensor (complex and
bool vertices raise the NumPy entry's TypeError); float32 is computed in
float64 and its gradients returned as float32. An open surface warns once
a call (solidprops.OpenSurfaceWarning) unless check_closure=False.
"""

import numpy as np
import torch

from . import _core, _warn_open_surface

__all__ = ["mass_properties", "MassProperties"]

_NO_THIRD_DERIVATIVES = (
    "solidprops.torch: third derivatives with respect to the vertices are "
    "not available; first and second derivatives (backward, forward mode, "
    "double backward, Hessian-vector products) are exact.")

_F64 = torch.float64


def _vertex_array(vertices):
    if vertices.device.type != "cpu":
        raise ValueError("solidprops.torch works on CPU tensors only; "
                         f"vertices is on {vertices.device}.")
    vertices = vertices.detach()
    # Left as they are, the NumPy entry refuses them in its own words; a
    # conversion would drop the imaginary part or make numbers of truths.
    if vertices.is_complex() or vertices.dtype == torch.bool:
        return vertices.resolve_conj().numpy()
    return vertices.to(_F64).numpy()


class _Mesh:
    """What the derivatives of one evaluation need: the float64 vertex
    array, the faces and origin it was called with, and its grads
    (10, V, 3) as a tensor."""

    def __init__(self, X, faces, origin, grads):
        self.X, self.faces, self.origin = X, faces, origin
        self.grads = None if grads is None else torch.from_numpy(grads)

    def hessian_products(self, w):
        """H_q w for every q, (10, V, 3), for a float64 tensor w (V, 3);
        forward has checked the mesh and warned."""
        hvp, _, _ = _core.hessian_vector_product(
            self.X, self.faces, w.detach().numpy(), self.origin, False)
        return torch.from_numpy(hvp)


# The derivatives of backward form a closed family of operations, each
# differentiable by the others: J^T g (backward), J u, sum_q g[q] H_q u and
# (u^T H_q z)_q. Their dependence on the vertices beyond the second
# derivatives goes through _ThirdOrder, so that it raises only where a
# third derivative is really asked for: the engine runs _ThirdOrder's
# backward only on a path to an input it differentiates.

class _ThirdOrder(torch.autograd.Function):
    """apply(vertices): an empty tensor that depends on vertices, and
    whose derivative, a third derivative of the mass properties, raises."""

    @staticmethod
    def forward(ctx, vertices):
        return torch.zeros(0, dtype=_F64)

    @staticmethod
    def backward(ctx, grad):
        raise NotImplementedError(_NO_THIRD_DERIVATIVES)


class _Jacobian(torch.autograd.Function):
    """apply(a, vertices, mesh, transposed): J^T a = sum_q a[q] grads[q],
    (V, 3), for a float64 a (10,) when transposed (backward), else
    J a = sum over v, c of grads[:, v, c] a[v, c], (10,), for a float64 a
    (V, 3). Each is the other's derivative with respect to a."""

    @staticmethod
    def forward(ctx, a, vertices, mesh, transposed):
        ctx.mesh, ctx.transposed = mesh, transposed
        ctx.save_for_backward(a, vertices)
        return torch.tensordot(a, mesh.grads, 1) if transposed else \
            torch.tensordot(mesh.grads, a, 2)

    @staticmethod
    def backward(ctx, b):
        a, vertices = ctx.saved_tensors
        grad_a = grad_vertices = None
        if ctx.needs_input_grad[0]:
            grad_a = _Jacobian.apply(b, vertices, ctx.mesh,
                                     not ctx.transposed)
        if ctx.needs_input_grad[1]:
            # d/dx of g^T J(x) u: g and u are a and b, in that order for
            # J^T g.
            g, u = (a, b) if ctx.transposed else (b, a)
            grad_vertices = _HessianContraction.apply(
                g, u, _ThirdOrder.apply(vertices), ctx.mesh
            ).to(vertices.dtype)
        return grad_a, grad_vertices, None, None


class _HessianContraction(torch.autograd.Function):
    """apply(g, u, third_order, mesh): sum_q g[q] H_q u, (V, 3), from one
    Hessian-vector product along u; float64 g (10,) and u (V, 3)."""

    @staticmethod
    def forward(ctx, g, u, third_order, mesh):
        ctx.mesh = mesh
        ctx.hu = mesh.hessian_products(u)
        ctx.save_for_backward(g, u, third_order)
        return torch.tensordot(g, ctx.hu, 1)

    @staticmethod
    def backward(ctx, z):
        g, u, third_order = ctx.saved_tensors
        grad_g = grad_u = None
        if ctx.needs_input_grad[0]:
            grad_g = _HessianForm.apply(u, z, third_order, ctx.mesh, ctx.hu)
        if ctx.needs_input_grad[1]:
            grad_u = _HessianContraction.apply(g, z, third_order, ctx.mesh)
        return grad_g, grad_u, torch.zeros_like(third_order), None


class _HessianForm(torch.autograd.Function):
    """apply(u, z, third_order, mesh, hu): (z^T H_q u)_q, (10,), with hu
    the products H_q u already formed; float64 u and z (V, 3)."""

    @staticmethod
    def forward(ctx, u, z, third_order, mesh, hu):
        ctx.mesh = mesh
        ctx.save_for_backward(u, z, third_order)
        return torch.tensordot(hu, z, 2)

    @staticmethod
    def backward(ctx, h):
        u, z, third_order = ctx.saved_tensors
        grad_u = grad_z = None
        # The Hessians are symmetric: d/du of z^T H_q u is H_q z.
        if ctx.needs_input_grad[0]:
            grad_u = _HessianContraction.apply(h, z, third_order, ctx.mesh)
        if ctx.needs_input_grad[1]:
            grad_z = _HessianContraction.apply(h, u, third_order, ctx.mesh)
        return grad_u, grad_z, torch.zeros_like(third_order), None, None


class MassProperties(torch.autograd.Function):
    """apply(vertices, faces, origin, check_closure): props (10,), float64.

    vertices: CPU tensor (V, 3); faces: integer array or tensor (N, 3),
    0-based; origin: None for the default reference point, or 3 numbers;
    check_closure: warn (stacklevel for a call through mass_properties)
    when faces is not closed. Only vertices is differentiated."""

    @staticmethod
    def forward(ctx, vertices, faces, origin, check_closure=True):
        X = _vertex_array(vertices)
        results = ("props", "grads") if ctx.needs_input_grad[0] else "props"
        out, closure = _core.mass_properties(X, faces, None, origin, results,
                                             bool(check_closure))
        # forward, Function.apply, mass_properties, its caller.
        _warn_open_surface(closure, stacklevel=3, faces=faces)
        props, grads = out if ctx.needs_input_grad[0] else (out, None)
        ctx.mesh = _Mesh(X, faces, origin, grads)
        ctx.save_for_backward(vertices)
        ctx.save_for_forward(vertices)
        ctx.vertex_dtype = vertices.dtype
        return torch.from_numpy(props)

    @staticmethod
    def backward(ctx, grad_props):
        (vertices,) = ctx.saved_tensors
        grad = _Jacobian.apply(grad_props.to(_F64), vertices, ctx.mesh,
                               True)
        return grad.to(ctx.vertex_dtype), None, None, None

    @staticmethod
    def jvp(ctx, vertex_tangent, faces_tangent, origin_tangent,
            check_closure_tangent):
        # Unpacked for PyTorch's check that the vertices, which ctx.mesh.X
        # may share, were not changed in place since forward.
        ctx.saved_tensors
        # The tangent is a direction for every vertex at once: the sum over
        # vertices of the directional derivatives. forward has warned.
        dir_derivs, _ = _core.mass_properties(
            ctx.mesh.X, ctx.mesh.faces, _vertex_array(vertex_tangent),
            ctx.mesh.origin, "dirDerivs", False)
        return torch.from_numpy(np.ascontiguousarray(dir_derivs.sum(axis=1)))


def mass_properties(vertices, faces, origin=None, check_closure=True):
    """The ten mass properties of the mesh (vertices (V, 3), 0-based faces
    (N, 3)) as a float64 tensor (10,), differentiable with respect to
    vertices in backward and forward mode, and twice in backward mode;
    origin and check_closure as for solidprops.mass_properties (one warning
    a call at most). See the module docstring."""
    if isinstance(faces, torch.Tensor):
        faces = faces.detach().cpu().numpy()
    return MassProperties.apply(vertices, faces, origin, check_closure)
