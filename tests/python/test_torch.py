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
    # Backward differentiated with respect to the vertices and to its
    # incoming gradient.
    assert torch.autograd.gradgradcheck(
        lambda v: mass_properties(v, F, origin), (x,))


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
    hessian = torch.autograd.functional.hessian(
        lambda v: mass_properties(v, CUBE_FACES)[0], x.detach())
    dense = sp.hessians(CUBE_VERTICES, CUBE_FACES)[0]
    assert hessian.dtype == torch.float32
    assert torch.equal(hessian.reshape(24, 24),
                       torch.tensor(dense.T, dtype=torch.float32))


# ---------------------------------------------------------------------------
# Through PyTorch's functional tools: first and second derivatives exact on
# every route, third ones refused rather than given as zeros.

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
    """Ixx's gradient g with a graph, then second(g, x): the derivative of
    g.sum(), H_Ixx times a field of ones."""
    def route(f, x, tangent):
        (g,) = torch.autograd.grad(f(x)[4], x, create_graph=True)
        return second(g, x)
    return route


def _into_grad(run):
    def second(g, x):
        run(g, x)
        return x.grad
    return second


ONES = "ones"
SECOND_ROUTES = {
    "grad": (_grad_then(lambda g, x: torch.autograd.grad(g.sum(), x)[0]),
             ONES),
    "allow_unused": (_grad_then(lambda g, x: torch.autograd.grad(
        g.sum(), x, allow_unused=True)[0]), ONES),
    "backward-inputs": (_grad_then(_into_grad(
        lambda g, x: g.sum().backward(inputs=[x]))), ONES),
    "backward": (_grad_then(_into_grad(lambda g, x: g.sum().backward())),
                 ONES),
    "hvp": (lambda f, x, t: torch.autograd.functional.hvp(
        lambda v: f(v)[4], x, t)[1], "tangent"),
    "vhp": (lambda f, x, t: torch.autograd.functional.vhp(
        lambda v: f(v)[4], x, t)[1], "tangent"),
    # The double-vjp JVP, J u, differentiated by the vertices.
    "jvp-then-grad": (lambda f, x, t: torch.autograd.grad(
        torch.autograd.functional.jvp(lambda v: f(v)[4], x, t,
                                      create_graph=True)[1], x)[0],
        "tangent"),
}


@pytest.mark.parametrize("route, along", SECOND_ROUTES.values(),
                         ids=SECOND_ROUTES.keys())
def test_second_derivatives_are_the_hessian_vector_products(route, along):
    x, F, tangent = _setting()
    w = torch.ones_like(x) if along == ONES else tangent
    got = route(lambda v: mass_properties(v, F), x, tangent)
    hvp, _ = sp.hessian_vector_product(x.detach().numpy(), F, w.numpy())
    # sum_q g[q] H_q w with g a unit vector: H_Ixx w, up to zeros' signs.
    assert got is not None and np.array_equal(got.numpy(), hvp[4])


@pytest.mark.parametrize("q", [0, 1, 4], ids=["Vol", "cx", "Ixx"])
def test_hessian_is_the_dense_hessian(q):
    X = jittered_cube(7)
    hessian = torch.autograd.functional.hessian(
        lambda v: mass_properties(v, CUBE_FACES)[q], torch.tensor(X))
    # Row k of functional.hessian is the product with the k-th unit vector,
    # column k of the dense form.
    assert np.array_equal(hessian.reshape(24, 24).numpy(),
                          sp.hessians(X, CUBE_FACES)[q].T)


def test_double_backward_is_central_differences_of_backward():
    x, F, tangent = _setting(seed=7)
    g = torch.linspace(-1, 2, 10, dtype=torch.float64)

    def vjp(v):
        (grad,) = torch.autograd.grad(mass_properties(v, F), v, g,
                                      create_graph=True)
        return grad
    (double,) = torch.autograd.grad(vjp(x), x, tangent)
    h = 1e-3

    def at(s):
        return vjp(x.detach().add(s * tangent).requires_grad_()).detach()
    fd = (8 * (at(h) - at(-h)) - (at(2 * h) - at(-2 * h))) / (12 * h)
    assert torch.allclose(double, fd, rtol=0, atol=1e-9 * fd.abs().max())


def _third_after(third):
    def route(f, x, tangent):
        (g,) = torch.autograd.grad(f(x)[4], x, create_graph=True)
        (h,) = torch.autograd.grad((g * tangent).sum(), x,
                                   create_graph=True)
        third(h, x)
    return route


@pytest.mark.parametrize("route", [
    _third_after(lambda h, x: torch.autograd.grad(h.sum(), x)),
    _third_after(lambda h, x: torch.autograd.grad(h.sum(), x,
                                                  allow_unused=True)),
    _third_after(lambda h, x: h.sum().backward()),
    lambda f, x, t: torch.autograd.functional.hessian(
        lambda v: f(v)[4], x, create_graph=True).sum().backward(),
    lambda f, x, t: torch.autograd.functional.hvp(
        lambda v: f(v)[4], x, t, create_graph=True)[1].sum().backward(),
], ids=["grad", "allow_unused", "backward", "hessian", "hvp"])
def test_third_derivatives_are_refused(route):
    x, F, tangent = _setting()
    with pytest.raises(NotImplementedError, match="third derivatives with "
                       "respect to the vertices are not available"):
        route(lambda v: mass_properties(v, F), x, tangent)


def test_forward_mode_through_backward_is_refused():
    import torch.autograd.forward_ad as fwAD
    x, F, tangent = _setting()
    with fwAD.dual_level(), pytest.raises(NotImplementedError):
        props = mass_properties(fwAD.make_dual(x, tangent), F)
        torch.autograd.grad(props[4], x, create_graph=True)


def test_second_derivatives_in_the_incoming_gradient_need_no_third():
    # d/dg of the double backward, and d/dw of the Hessian-vector product,
    # are second derivatives: through a graph made for a third, they are
    # given, and only the derivative by the vertices raises.
    x, F, tangent = _setting()
    g = torch.linspace(-1, 2, 10, dtype=torch.float64, requires_grad=True)
    w = tangent.clone().requires_grad_()
    (grad,) = torch.autograd.grad(mass_properties(x, F), x, g,
                                  create_graph=True)
    (double,) = torch.autograd.grad(grad, x, w, create_graph=True)
    z = torch.tensor(np.random.default_rng(10).standard_normal(x.shape))
    dg, dw = torch.autograd.grad(double, (g, w), z, retain_graph=True)
    X = x.detach().numpy()
    hvp_z, _ = sp.hessian_vector_product(X, F, z.numpy())
    hvp_w, _ = sp.hessian_vector_product(X, F, tangent.numpy())
    np.testing.assert_allclose(dw.numpy(), np.tensordot(g.detach().numpy(),
                                                        hvp_z, 1),
                               rtol=1e-13, atol=1e-13 * np.abs(hvp_z).max())
    np.testing.assert_allclose(dg.numpy(), np.tensordot(hvp_w, z.numpy(), 2),
                               rtol=1e-13, atol=1e-13 * np.abs(hvp_w).max())
    with pytest.raises(NotImplementedError, match="third derivatives"):
        torch.autograd.grad(double.sum(), x)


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
