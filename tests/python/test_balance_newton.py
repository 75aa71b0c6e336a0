"""examples/balance_newton.py: exact Hessians take fewer iterations than
quasi-Newton ones to the same balanced shape."""

import sys
from pathlib import Path

import numpy as np
import pytest

pytest.importorskip("scipy", reason="needs SciPy (python3-scipy)")
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "examples"))
import balance_newton  # noqa: E402


def test_exact_hessians_reach_the_quasi_newton_shape_sooner(capsys):
    tower, exact, quasi = balance_newton.main(cells=(2, 2, 4))
    assert "| quasi-Newton (BFGS) |" in capsys.readouterr().out
    assert exact.niter < quasi.niter
    assert exact.calls["hessian_vector_product"] > 0
    for run in (exact, quasi):
        assert run.status in (1, 2) and run.violation < 1e-12
        props = balance_newton.sp.mass_properties(tower.vertices(run.x),
                                                  tower.F, results="props")
        assert abs(props[1]) < 1e-12 and abs(props[2]) < 1e-12
        assert abs(props[0] - tower.volume) < 1e-12
    np.testing.assert_allclose(tower.vertices(exact.x),
                               tower.vertices(quasi.x), rtol=0, atol=1e-6)
    assert exact.fun == pytest.approx(quasi.fun, rel=1e-10)
