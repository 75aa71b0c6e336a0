"""The bits of the Octave extension on the same generated meshes: the
corner form against solidprops, the vertex-and-face form against
solidpropsMesh, every result. The meshes travel as raw doubles."""

import os
import subprocess

import numpy as np
import pytest

import solidprops as sp
from meshes import corners, torus

TOOLBOX = os.environ.get("SOLIDPROPS_TOOLBOX", "")
OCTAVE = os.environ.get("SOLIDPROPS_OCTAVE_CLI", "")

pytestmark = pytest.mark.skipif(
    not (OCTAVE and os.path.exists(os.path.join(TOOLBOX, "solidprops.mex"))),
    reason="needs octave-cli and the built extension: set SOLIDPROPS_OCTAVE_CLI "
    "and SOLIDPROPS_TOOLBOX (ctest does)")

# Reads the named matrices, calls the extension, writes its results.
SCRIPT = r"""
addpath('{toolbox}'); cd('{folder}');
r = @(name, cols) reshape(fread(fopen(name), Inf, 'double'), [], cols);
P1 = r('P1', 3); P2 = r('P2', 3); P3 = r('P3', 3); T = r('T', 3);
X = r('X', 3); D = r('D', 3); F = T;  % the faces' 1-based numbers
[p, g, d] = solidprops(P1, P2, P3, T, D);
[mp, mg, md] = solidpropsMesh(X, F, D);
[op, og, od] = solidpropsMesh(X, F, D, 'Origin', [3 -1 0.5]);
fid = fopen('out', 'w');
fwrite(fid, [p(:); g(:); d(:); mp(:); mg(:); md(:); op(:); og(:); od(:)], 'double');
fclose(fid);
"""


@pytest.mark.parametrize("shape, offset", [((24, 17), 0.0), ((7, 5), 1e5)])
def test_octave_extension_gives_the_same_bits(tmp_path, shape, offset):
    X, F = torus(*shape, jitter=0.1, seed=sum(shape))
    X = X + offset
    D = np.random.default_rng(1).standard_normal(X.shape)
    # The mesh form's triangles are F's, so corner i is X[F[i]].
    P1, P2, P3, T = corners(X, F)
    for name, a in dict(P1=P1, P2=P2, P3=P3, T=T, X=X, D=D).items():
        np.asfortranarray(a, dtype="<f8").T.tofile(tmp_path / name)
    subprocess.run([OCTAVE, "-H", "-q", "--no-init-file", "--eval",
                    SCRIPT.format(toolbox=TOOLBOX, folder=tmp_path)],
                   check=True, timeout=120)
    out = np.fromfile(tmp_path / "out", dtype="<f8")

    V = len(X)
    sizes = [10, 30 * V, 10 * V] * 3
    got = np.split(out, np.cumsum(sizes)[:-1])
    mine = [*sp.corner_mass_properties(P1, P2, P3, T, D),
            *sp.mass_properties(X, F, D),
            *sp.mass_properties(X, F, D, origin=(3, -1, 0.5))]
    for k, (theirs, ours) in enumerate(zip(got, mine)):
        # Column-major 10 x 3V and 10 x V are the Fortran order of our
        # (10, V, 3) grads read as (10, 3V) and of dirDerivs.
        ours = np.asarray(ours)
        flat = (ours.transpose(1, 2, 0).reshape(-1) if ours.ndim == 3
                else ours.reshape(-1, order="F"))
        assert flat.tobytes() == theirs.tobytes(), k
