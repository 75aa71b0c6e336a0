"""solidprops.torch: the differentiable operation."""

import warnings

import numpy as np
import pytest

import solidprops as sp
from meshes import CUBE_FACES, CUBE_VERTICES, torus

torch = pytest.importorskip("torch", reason="needs PyTorch (python3-torch)")
from solidprops.torch import mass_properties  # noqa: E402


def jittered_cube(seed):
    rng = np.random.default_rng(seed)
    return CUBE_VERTICES + 0.2 * rng.uniform(-1, 1, CUBE_VERTICES.shape)


@pytest.mark.parametrize("X, F, origin", [
    (jittered_cube(1), CUBE_FACES, None),
    (torus(5, 4, jitter=0.1, seed=2)[0], torus(5, 4)[1], None),
    (jittered_cube(3) + 3, CUBE_FACES, (0, 0, 0)),
], ids=["cube", "torus", "cube-about-origin"])
def test_gradcheck_backward_and_forward_mode(X, F, origin):
    x = torch.tensor(X, requires_grad=True)
    assert torch.autograd.gradcheck(lambda v: mass_properties(v, F, origin),
                                    (x,), check_forward_ad=True)


def test_backward_and_jvp_are_the_cores_results():
    X, F = torus(7, 5, jitter=0.1, seed=4)
    g = torch.linspace(-1, 2, 10, dtype=torch.float64)
    tangent = torch.tensor(np.random.default_rng(5).standard_normal(X.shape))
    props, grads, dirs = sp.mass_properties(X, F, tangent.numpy())

    x = torch.tensor(X, requires_grad=True)
    out = mass_properties(x, torch.tensor(F))
    assert out.dtype == torch.float64 and out.detach().numpy().tobytes() == \
        props.tobytes()
    out.backward(g)
    assert torch.equal(x.grad, torch.tensordot(g, torch.tensor(grads), 1))

    import torch.autograd.forward_ad as fwAD
    with fwAD.dual_level():
        dual = mass_properties(fwAD.make_dual(torch.tensor(X), tangent), F)
        jvp = fwAD.unpack_dual(dual).tangent
    assert torch.equal(jvp, torch.tensor(dirs.sum(axis=1)))


def test_float32_vertices_get_a_float32_gradient():
    x = torch.tensor(CUBE_VERTICES, dtype=torch.float32, requires_grad=True)
    mass_properties(x, CUBE_FACES)[0].backward()
    assert x.grad.dtype == torch.float32
    _, grads = sp.mass_properties(CUBE_VERTICES, CUBE_FACES,
                                  results=("props", "grads"))
    assert torch.equal(x.grad, torch.tensor(grads[0], dtype=torch.float32))


# ---------------------------------------------------------------------------
# Through PyTorch's functional tools: first derivatives exact, second ones
# refused on every route rather than given as zeros.

def _setting(seed=6):
    X, F = torus(6, 4, jitter=0.1, seed=seed)
    tangent = torch.tensor(np.random.default_rng(seed).standard_normal(
        X.shape))
    return torch.tensor(X, requires_grad=True), F, tangent


def test_vjp_of_the_vjp_is_forward_mode_and_central_differences():
    x, F, tangent = _setting()
    f = lambda v: mass_properties(v, F)  # noqa: E731
    _, double_vjp = torch.autograd.functional.jvp(f, x, tangent)
    import torch.autograd.forward_ad as fwAD
    with fwAD.dual_level():
        forward = fwAD.unpack_dual(f(fwAD.make_dual(x.detach(), tangent))
                                   ).tangent
    h = 1e-6
    central = (f(x.detach() + h * tangent) - f(x.detach() - h * tangent)
               ) / (2 * h)
    scale = forward.abs().max()
    assert torch.allclose(double_vjp, forward, rtol=1e-13, atol=1e-13 * scale)
    assert torch.allclose(forward, central, rtol=1e-6, atol=1e-7 * scale)
    # The Jacobian is the core's grads (up to the sign of zeros).
    _, grads = sp.mass_properties(x.detach().numpy(), F,
                                  results=("props", "grads"))
    assert np.array_equal(torch.autograd.functional.jacobian(f, x).numpy(),
                          grads)


def _grad_then(second):
    def route(f, x, tangent):
        (g,) = torch.autograd.grad(f(x)[4], x, create_graph=True)
        second(g, x)
    return route


@pytest.mark.parametrize("route", [
    _grad_then(lambda g, x: torch.autograd.grad(g.sum(), x)),
    _grad_then(lambda g, x: torch.autograd.grad(g.sum(), x,
                                                allow_unused=True)),
    _grad_then(lambda g, x: g.sum().backward(inputs=[x])),
    _grad_then(lambda g, x: g.sum().backward()),
    lambda f, x, t: torch.autograd.functional.hessian(lambda v: f(v)[4], x),
    lambda f, x, t: torch.autograd.functional.hvp(lambda v: f(v)[4], x, t),
    lambda f, x, t: torch.autograd.functional.vhp(lambda v: f(v)[4], x, t),
    lambda f, x, t: torch.autograd.gradgradcheck(f, (x,)),
], ids=["grad", "allow_unused", "backward-inputs", "backward", "hessian",
        "hvp", "vhp", "gradgradcheck"])
def test_second_derivatives_are_refused_on_every_route(route):
    x, F, tangent = _setting()
    with pytest.raises(NotImplementedError, match="second derivatives with "
                       "respect to the vertices are not available yet"):
        route(lambda v: mass_properties(v, F), x, tangent)


def test_first_derivatives_need_no_second():
    x, F, _ = _setting()
    (g,) = torch.autograd.grad(mass_properties(x, F)[4], x)
    mass_properties(x, F)[4].backward()
    assert torch.equal(x.grad, g)
    # With a graph, the gradient is still right while not differentiated.
    (h,) = torch.autograd.grad(mass_properties(x, F)[4], x, create_graph=True)
    assert h.requires_grad and torch.equal(h.detach(), g)


@pytest.mark.parametrize("make", [lambda X: X + 0j, lambda X: X > 0.5],
                         ids=["complex", "bool"])
def test_complex_and_bool_vertices_are_refused_as_by_numpy(make):
    X = make(torch.tensor(CUBE_VERTICES))
    with pytest.raises(TypeError) as numpy_entry:
        sp.mass_properties(X.numpy(), CUBE_FACES)
    with pytest.raises(TypeError) as torch_entry:
        mass_properties(X.requires_grad_(X.is_complex()), CUBE_FACES)
    assert str(torch_entry.value) == str(numpy_entry.value)
    assert str(torch_entry.value).startswith("vertices must be a real array")


def test_forward_mode_uses_the_given_origin():
    # Far from the coordinate origin the frame changes every row's bits.
    X, F = torus(6, 4, jitter=0.1, seed=8)
    X = X + [2e3, -1e3, 5e2]
    tangent = np.random.default_rng(9).standard_normal(X.shape)
    origin = (0.0, 0.0, 0.0)
    given = sp.mass_properties(X, F, tangent, origin=origin,
                               results="dirDerivs").sum(axis=1)
    default = sp.mass_properties(X, F, tangent, results="dirDerivs").sum(1)
    assert np.all(given != default)
    import torch.autograd.forward_ad as fwAD
    with fwAD.dual_level():
        dual = mass_properties(fwAD.make_dual(torch.tensor(X),
                                              torch.tensor(tangent)),
                               F, origin)
        jvp = fwAD.unpack_dual(dual).tangent
    assert jvp.numpy().tobytes() == given.tobytes()


def test_an_open_surface_warns_once_a_call():
    import torch.autograd.forward_ad as fwAD
    X = torch.tensor(CUBE_VERTICES, requires_grad=True)
    tangent = torch.ones_like(X)
    for check, count in [(True, 1), (False, 0)]:
        with warnings.catch_warnings(record=True) as record:
            warnings.simplefilter("always")
            with fwAD.dual_level():
                props = mass_properties(fwAD.make_dual(X, tangent),
                                        CUBE_FACES[1:], check_closure=check)
            props[0].backward()
        opened = [w for w in record
                  if issubclass(w.category, sp.OpenSurfaceWarning)]
        assert len(opened) == count
        assert all(w.filename == __file__ for w in opened)
        assert all("3 boundary edges" in str(w.message) for w in opened)
