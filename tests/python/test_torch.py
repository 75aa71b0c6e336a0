"""solidprops.torch: the differentiable operation."""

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
