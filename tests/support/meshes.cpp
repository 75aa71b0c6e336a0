/*
 * Generates test meshes, transforms them, and expands them into the column-major corner matrices
 * of the corner form. Generators append vertices and 1-based faces to a Mesh; the transforms take
 * one by value and return the changed copy, so they can be nested. Lattice-based shapes share
 * vertices through integer keys, which keeps neighbouring faces joined without comparing
 * coordinates. Sines and cosines come from polynomials in plain arithmetic after a reduction to an
 * eighth of a turn, not from the library's functions. fromCorners and expand end the path by
 * copying each face's corners into separate matrices.
 */
#include "tests/support/meshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace solidprops::support {

namespace {

// For indices that are already known to be non-negative; a negative int would become a huge index.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Appends the two triangles of the quad c0 c1 c2 c3 (counter-clockwise seen
// from the side its normal points to).
void addQuad(Mesh &m, int c0, int c1, int c2, int c3) {
  // Both triangles contain the diagonal, the first as c2 to c0 and the second as c0 to c2, so it
  // cancels in a count of directed edges.
  m.faces.push_back({c0, c1, c2});
  m.faces.push_back({c0, c2, c3});
}

// The outward quad of a unit cell's face normal to axis a, on side `plus`,
// with corners from lattice points: u and w follow a cyclically, so
// e_u x e_w = e_a.
template <typename VertexOf>
void addCellFace(Mesh &m, const std::array<int, 3> &cell, int a, bool plus,
                 VertexOf &&vertexOf) {
  const std::size_t u = at((a + 1) % 3), w = at((a + 2) % 3);
  std::array<int, 3> base = cell;
  // The plus side lies one lattice step further along a; the other three corners are then built
  // from the moved base.
  if (plus)
    base[at(a)] += 1;
  std::array<int, 3> p1 = base, p2 = base, p3 = base;
  p1[u] += 1;
  p2[u] += 1;
  p2[w] += 1;
  p3[w] += 1;
  // Separate initialisers run in order, so a vertexOf that numbers on first use gives the same
  // numbering with each compiler. Calls placed directly in the argument list of addQuad would lose
  // that order.
  const int c0 = vertexOf(base), c1 = vertexOf(p1), c2 = vertexOf(p2),
            c3 = vertexOf(p3);
  // For a = 2 the corners go (0,0), (1,0), (1,1), (0,1) in x and y, counter-clockwise seen from
  // above. The minus side walks them backwards so that its normal points down.
  if (plus)
    addQuad(m, c0, c1, c2, c3);
  else
    addQuad(m, c0, c3, c2, c1);
}

// Numbers the lattice points of a mesh, offset by origin, in the order of
// their first use.
struct LatticeVertices {
  // Held by reference: the mesh must outlive this object, and vertices are appended to it during
  // the calls.
  Mesh &m;
  Vec3 origin;
  std::map<std::array<int, 3>, int> number;

  int operator()(const std::array<int, 3> &p) {
    const auto it = number.find(p);
    if (it != number.end())
      return it->second;
    m.verts.push_back({origin[0] + p[0], origin[1] + p[1], origin[2] + p[2]});
    // Taken after the push, the vertex count is the 1-based number of the new vertex.
    number[p] = m.V();
    return m.V();
  }
};

// Equals a . (b x c), which is six times the signed volume of the tetrahedron from the origin to
// a, b and c.
double det3(const Vec3 &a, const Vec3 &b, const Vec3 &c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) -
         a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// Taylor polynomials on [-pi/4, pi/4], where the terms up to degree 19
// leave less than 1e-17.
double cosNear0(double y) {
  // Each term follows from the one before: j = 2 gives -y^2 / 2, and j = 4 turns that into y^4 /
  // 24. At y = 0 the sum is exactly 1.
  double term = 1.0, sum = 1.0;
  for (int j = 2; j <= 20; j += 2) {
    term = -term * y * y / (j * (j - 1));
    sum = sum + term;
  }
  return sum;
}

double sinNear0(double y) {
  // As in cosNear0 but from y on, so j = 3 gives -y^3 / 6. At y = 0 the result is exactly 0.
  double term = y, sum = y;
  for (int j = 3; j <= 21; j += 2) {
    term = -term * y * y / (j * (j - 1));
    sum = sum + term;
  }
  return sum;
}

// 2 pi k / n as a quarter turn q plus y in [-pi/4, pi/4], q and the
// reduction in integers.
void reduceTurn(int k, int n, int &quarter, double &y) {
  // The angle in units of a quarter turn divided by n, brought into 0 to 4n - 1 also for negative
  // k. n must be positive.
  const long long t = (4LL * k % (4LL * n) + 4LL * n) % (4LL * n);
  // Rounds t / n to the nearest integer. For k = 1, n = 8, t is 4, q is (8 + 8) / 16 = 1 and r is
  // 4 - 8 = -4, so y is -pi/4 from the first quarter turn.
  const long long q = (2 * t + n) / (2LL * n);
  const long long r = t - q * n;
  // q reaches 4 just below a full turn, as for k = 15, n = 16, and must wrap to 0 to index the
  // callers' tables.
  quarter = static_cast<int>(q % 4);
  y = 1.5707963267948966 * static_cast<double>(r) / static_cast<double>(n);
}

// cos and sin of an angle not of the form 2 pi k / n: the rotation of
// rotated(). The angle is reduced to [-pi/4, pi/4] in double arithmetic;
// only its own bits matter, not its accuracy.
void cosSin(double angle, double &c, double &s) {
  const double halfPi = 1.5707963267948966;
  const double q = std::nearbyint(angle / halfPi);
  const double y = angle - q * halfPi;
  // The remainder of a negative q is negative in C++: -1 % 4 is -1, and adding 4 gives the quarter
  // 3. The outer remainder brings 4 back to 0.
  const int quarter =
      static_cast<int>(((static_cast<long long>(q) % 4) + 4) % 4);
  const double cy = cosNear0(y), sy = sinNear0(y);
  const double cs[4][2] = {{cy, sy}, {-sy, cy}, {-cy, -sy}, {sy, -cy}};
  c = cs[quarter][0];
  s = cs[quarter][1];
}

} // namespace

// The matrices are N x 3 by columns, so a corner's coordinates lie N apart. Both i and k count
// from 0.
Vec3 CornerMatrices::corner(int i, int k) const {
  const std::vector<double> &P = k == 0 ? P1 : (k == 1 ? P2 : P3);
  return {P[at(i)], P[at(i + N)], P[at(i + 2 * N)]};
}

double CornerMatrices::vertexNumber(int i, int k) const {
  return T[at(i + k * N)];
}

// The table holds cos(y + quarter * pi/2). Multiples of a quarter turn have y = 0 and come out as
// exactly 0, 1 or -1, and k and k + n give the same bits because the reduction is in integers.
double turnCos(int k, int n) {
  int quarter;
  double y;
  reduceTurn(k, n, quarter, y);
  const double cy = cosNear0(y), sy = sinNear0(y);
  const double values[4] = {cy, -sy, -cy, sy};
  return values[quarter];
}

double turnSin(int k, int n) {
  int quarter;
  double y;
  reduceTurn(k, n, quarter, y);
  const double cy = cosNear0(y), sy = sinNear0(y);
  // sin(y + quarter * pi/2) for the four quarters; turnSin(1, 4) picks cy at y = 0, which is
  // exactly 1.
  const double values[4] = {sy, cy, -sy, -cy};
  return values[quarter];
}

Mesh makeTetra() {
  Mesh m;
  m.verts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Wound outward. Three faces contain the origin and add nothing to tetraVolume; {2, 3, 4} alone
  // supplies the 1/6.
  m.faces = {{1, 3, 2}, {1, 2, 4}, {1, 4, 3}, {2, 3, 4}};
  return m;
}

Mesh makeBox(Vec3 lo, Vec3 hi) {
  // Vertex 1 + bx + 2 by + 4 bz sits at lo or hi in each coordinate; the
  // faces normal to z come first, then y, then x.
  Mesh m;
  for (int b = 0; b < 8; ++b)
    m.verts.push_back({(b & 1) ? hi[0] : lo[0], (b & 2) ? hi[1] : lo[1],
                       (b & 4) ? hi[2] : lo[2]});
  // Matches the bit order of the vertex loop and holds only for lattice coordinates 0 and 1: (1,
  // 0, 1) gives 6, the vertex pushed at b = 5.
  const auto vertexOf = [](const std::array<int, 3> &p) {
    return 1 + p[0] + 2 * p[1] + 4 * p[2];
  };
  for (int a = 2; a >= 0; --a) {
    addCellFace(m, {0, 0, 0}, a, false, vertexOf);
    addCellFace(m, {0, 0, 0}, a, true, vertexOf);
  }
  return m;
}

Mesh makeCube() { return makeBox({0, 0, 0}, {1, 1, 1}); }

// A single face in the plane x = 1. Its tetraVolume is 1/6 although it encloses nothing, since the
// sum is a volume only for closed surfaces.
Mesh makeOpenTriangle() {
  Mesh m;
  m.verts = {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}};
  m.faces = {{1, 2, 3}};
  return m;
}

Mesh makeTorus(int nu, int nv, double R, double r) {
  Mesh m;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const double ring = R + r * turnCos(j, nv);
      m.verts.push_back(
          {ring * turnCos(i, nu), ring * turnSin(i, nu), r * turnSin(j, nv)});
    }
  // The remainders join the last ring and the last segment to the first: with nu = 4 and nv = 3,
  // id(4, 0) is id(0, 0) = 1. The numbering follows the push order, j fastest.
  const auto id = [&](int i, int j) { return 1 + (i % nu) * nv + (j % nv); };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j)
      addQuad(m, id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1));
  return orientedOutward(m);
}

Mesh makeSphereGrid(int nLat, int nLon, double radius) {
  Mesh m;
  m.verts.push_back({0, 0, radius});
  for (int i = 1; i <= nLat; ++i) {
    // theta = pi i / (nLat + 1), half a turn in nLat + 1 steps.
    const double st = turnSin(i, 2 * (nLat + 1)),
                 ct = turnCos(i, 2 * (nLat + 1));
    for (int j = 0; j < nLon; ++j)
      m.verts.push_back({radius * st * turnCos(j, nLon),
                         radius * st * turnSin(j, nLon), radius * ct});
  }
  m.verts.push_back({0, 0, -radius});
  // Read after the last push, so it is the south pole's number: 10 for two rings of four.
  const int south = m.V();
  // Number 1 is the north pole, so ring 1 starts at 2; i runs from 1 to nLat, and j wraps around.
  // With four points per ring, ring(2, 0) is 6.
  const auto ring = [&](int i, int j) { return 2 + (i - 1) * nLon + j % nLon; };
  for (int j = 0; j < nLon; ++j) {
    m.faces.push_back({1, ring(1, j), ring(1, j + 1)});
    m.faces.push_back({south, ring(nLat, j + 1), ring(nLat, j)});
    // Joins each ring to the next, so a single ring adds no quads and leaves just the two fans of
    // triangles at the poles.
    for (int i = 1; i < nLat; ++i)
      addQuad(m, ring(i, j), ring(i + 1, j), ring(i + 1, j + 1),
              ring(i, j + 1));
  }
  return orientedOutward(m);
}

// minus holds distances, not coordinates: positive entries put the vertices on the negative half
// axes.
Mesh makeOctahedron(Vec3 plus, Vec3 minus) {
  Mesh m;
  for (std::size_t a = 0; a < 3; ++a) {
    Vec3 p{0, 0, 0}, q{0, 0, 0};
    p[a] = plus[a];
    q[a] = -minus[a];
    m.verts.push_back(p); // vertex 2a + 1
    m.verts.push_back(q); // vertex 2a + 2
  }
  for (int s = 0; s < 8; ++s) {
    // Bit a of s chooses the negative end of axis a. For s = 3 this gives the vertices 2, 4, 5
    // with two negative axes, so the winding is kept.
    const int x = 1 + (s & 1), y = 3 + ((s >> 1) & 1), z = 5 + ((s >> 2) & 1);
    // An odd number of negative axes reverses the winding of (x, y, z).
    const int minusCount = (s & 1) + ((s >> 1) & 1) + ((s >> 2) & 1);
    if (minusCount % 2 == 0)
      m.faces.push_back({x, y, z});
    else
      m.faces.push_back({x, z, y});
  }
  return m;
}

// Spans 0 to k on each axis, not 0 to 1. Edge and corner points are shared between the sides
// through vertexOf: k = 3 gives 108 triangles on 56 vertices.
Mesh makeSubdividedCube(int k) {
  Mesh m;
  LatticeVertices vertexOf{m, {0, 0, 0}, {}};
  for (int a = 0; a < 3; ++a) {
    const std::size_t u = at((a + 1) % 3), w = at((a + 2) % 3);
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
          std::array<int, 3> cell{0, 0, 0};
          // The upper side uses the last layer of cells, k - 1, whose plus face lies at k.
          cell[at(a)] = side == 0 ? 0 : k - 1;
          cell[u] = i;
          cell[w] = j;
          addCellFace(m, cell, a, side == 1, vertexOf);
        }
  }
  return m;
}

Mesh makeVoxelSolid(int n, const std::vector<bool> &filled, Vec3 origin) {
  Mesh m;
  LatticeVertices vertexOf{m, origin, {}};
  const auto full = [&](int i, int j, int k) {
    // The range tests come first and short-circuit, so cells outside the grid count as empty and
    // never index filled. filled needs n^3 entries, with i fastest.
    return i >= 0 && j >= 0 && k >= 0 && i < n && j < n && k < n &&
           filled[at(i + n * (j + n * k))];
  };
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        if (!full(i, j, k))
          continue;
        const std::array<int, 3> cell{i, j, k};
        for (int a = 0; a < 3; ++a)
          for (int side = -1; side <= 1; side += 2) {
            std::array<int, 3> nb = cell;
            nb[at(a)] += side;
            // A face appears only between a full and an empty cell, so walls between two full
            // cells vanish. Full cells that touch just along an edge still share its two vertices,
            // and four cell faces then meet there.
            if (!full(nb[0], nb[1], nb[2]))
              addCellFace(m, cell, a, side > 0, vertexOf);
          }
      }
  return m;
}

// Leaves the winding alone, so a negative s mirrors the mesh and turns its orientation inside out.
Mesh scaled(Mesh m, double s) {
  for (Vec3 &p : m.verts)
    for (double &x : p)
      x = x * s;
  return m;
}

Mesh shifted(Mesh m, Vec3 t) {
  for (Vec3 &p : m.verts)
    for (std::size_t c = 0; c < 3; ++c)
      p[c] = p[c] + t[c];
  return m;
}

Mesh rotated(Mesh m, Vec3 axis, double angle) {
  // Rodrigues' rotation formula about the normalised axis.
  const double len =
      std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  // The axis need not have length 1 but must not be zero, as the division would give NaN.
  const Vec3 k{axis[0] / len, axis[1] / len, axis[2] / len};
  double c, s;
  cosSin(angle, c, s);
  for (Vec3 &p : m.verts) {
    const double kp = k[0] * p[0] + k[1] * p[1] + k[2] * p[2];
    const Vec3 cross{k[1] * p[2] - k[2] * p[1], k[2] * p[0] - k[0] * p[2],
                     k[0] * p[1] - k[1] * p[0]};
    Vec3 q;
    for (std::size_t i = 0; i < 3; ++i)
      q[i] = p[i] * c + cross[i] * s + k[i] * kp * (1.0 - c);
    p = q;
  }
  return m;
}

// Reverses each directed edge and with it the sign of tetraVolume.
Mesh flipped(Mesh m) {
  for (Face &f : m.faces)
    std::swap(f[1], f[2]);
  return m;
}

Mesh merged(Mesh a, const Mesh &b) {
  // Must be read before b's vertices are appended, or b's faces would be shifted by b's own vertex
  // count as well.
  const int offset = a.V();
  a.verts.insert(a.verts.end(), b.verts.begin(), b.verts.end());
  for (const Face &f : b.faces)
    a.faces.push_back({f[0] + offset, f[1] + offset, f[2] + offset});
  return a;
}

// Moves each vertex once, not each corner of each face, so faces that share a vertex stay joined.
Mesh jittered(Mesh m, double amount, Random &random) {
  for (Vec3 &p : m.verts)
    for (double &x : p)
      x = x + random.uniform(-amount, amount);
  return m;
}

Mesh renumbered(Mesh m, Random &random) {
  std::vector<int> label(at(m.V())); // Fisher-Yates
  for (int v = 0; v < m.V(); ++v)
    label[at(v)] = v + 1;
  // label[v] becomes the new 1-based number of old vertex v + 1. The positions and the faces below
  // must both go through label for the geometry to stay the same.
  for (int v = m.V() - 1; v > 0; --v)
    std::swap(label[at(v)], label[at(random.below(v + 1))]);
  // A second array is needed, because writing to the permuted places in m.verts would overwrite
  // positions not yet moved.
  std::vector<Vec3> verts(m.verts.size());
  for (int v = 0; v < m.V(); ++v)
    verts[at(label[at(v)] - 1)] = m.verts[at(v)];
  for (Face &f : m.faces)
    for (int &t : f)
      t = label[at(t - 1)];
  m.verts = std::move(verts);
  return m;
}

// Sums signed tetrahedra from the origin, positive for outward winding. Without faces it is 0; for
// an open mesh the value depends on where the origin lies.
double tetraVolume(const Mesh &m) {
  double sum = 0.0;
  for (const Face &f : m.faces)
    sum += det3(m.verts[at(f[0] - 1)], m.verts[at(f[1] - 1)],
                m.verts[at(f[2] - 1)]);
  return sum / 6.0;
}

// Flips all faces or none, so the winding must already be consistent. A volume of exactly 0 leaves
// the mesh as it is.
Mesh orientedOutward(Mesh m) { return tetraVolume(m) < 0 ? flipped(m) : m; }

// The largest absolute coordinate, not the extent, so shifting a mesh changes it. Unused vertices
// count too, and a mesh without vertices gives 0.
double meshSize(const Mesh &m) {
  double L = 0.0;
  for (const Vec3 &p : m.verts)
    for (double x : p)
      L = std::max(L, std::fabs(x));
  return L;
}

// Positions and numbers are independent: two corners with the same number may lie at different
// points. numbers needs a row for each entry of corners, and D starts as zeros for the caller to
// fill.
CornerMatrices fromCorners(const std::vector<std::array<Vec3, 3>> &corners,
                           const std::vector<Face> &numbers, int V,
                           std::string name) {
  CornerMatrices c;
  c.name = std::move(name);
  c.N = static_cast<int>(corners.size());
  c.V = V;
  const std::size_t N = corners.size();
  std::vector<double> *P[3] = {&c.P1, &c.P2, &c.P3};
  for (std::vector<double> *p : P)
    p->resize(3 * N);
  c.T.resize(3 * N);
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t k = 0; k < 3; ++k) {
      c.T[i + k * N] = numbers[i][k];
      for (std::size_t a = 0; a < 3; ++a)
        (*P[k])[i + a * N] = corners[i][k][a];
    }
  c.D.assign(3 * at(V), 0.0);
  return c;
}

CornerMatrices expand(const Mesh &m, const std::vector<Vec3> &D,
                      std::string name) {
  std::vector<std::array<Vec3, 3>> corners;
  for (const Face &f : m.faces)
    corners.push_back(
        {m.verts[at(f[0] - 1)], m.verts[at(f[1] - 1)], m.verts[at(f[2] - 1)]});
  // The vertex count is taken from D, not from m, so D must have a row for each vertex the faces
  // name.
  CornerMatrices c = fromCorners(corners, m.faces, static_cast<int>(D.size()),
                                 std::move(name));
  const std::size_t V = D.size();
  for (std::size_t v = 0; v < V; ++v)
    for (std::size_t a = 0; a < 3; ++a)
      c.D[v + a * V] = D[v][a];
  return c;
}

std::vector<Vec3> patternDirections(int V) {
  std::vector<Vec3> D(at(V));
  for (int v = 0; v < V; ++v)
    for (int a = 0; a < 3; ++a)
      D[at(v)][at(a)] = 0.25 + 0.125 * ((v + V * a) % 7);
  return D;
}

std::vector<Vec3> randomDirections(int V, Random &random) {
  std::vector<Vec3> D(at(V));
  for (Vec3 &d : D)
    for (double &x : d)
      x = random.uniform(-1.0, 1.0);
  return D;
}

CornerMatrices randomSoup(int N, int V, Random &random) {
  CornerMatrices c;
  c.name = "soup N=" + std::to_string(N) + " V=" + std::to_string(V);
  c.N = N;
  c.V = V;
  for (std::vector<double> *P : {&c.P1, &c.P2, &c.P3}) {
    P->resize(3 * at(N));
    for (double &x : *P)
      x = random.uniform(-2.0, 2.0);
  }
  c.T.resize(3 * at(N));
  // With V = 0 the bound passed to below stays at 1, while D is empty. The numbers bear no
  // relation to the random corner positions.
  for (double &t : c.T)
    t = 1.0 + random.below(V > 0 ? V : 1);
  c.D.resize(3 * at(V));
  for (double &d : c.D)
    d = random.uniform(-1.0, 1.0);
  return c;
}

CornerMatrices withCoordinate(CornerMatrices c, int i, int corner, int axis,
                              double value, const char *label) {
  // Changes one entry of one corner only; other corners with the same vertex number keep their
  // coordinates. i, corner and axis count from 0, while the name shows them from 1.
  std::vector<double> *P[3] = {&c.P1, &c.P2, &c.P3};
  (*P[corner])[at(i + axis * c.N)] = value;
  c.name += std::string(", ") + label + " at row " + std::to_string(i + 1) +
            " corner " + std::to_string(corner + 1) + " axis " +
            std::to_string(axis + 1);
  return c;
}

CornerMatrices withRepeatedNumbers(CornerMatrices c, int shift) {
  // Each row repeats a number, at varying corners. The numbers go up to 5, so c.V should be at
  // least 5. With shift = 3 the first triangle takes {5, 2, 5}, and the pattern wraps after nine.
  const int rows[9][3] = {{2, 2, 5}, {3, 3, 3}, {1, 4, 1}, {5, 2, 5}, {2, 2, 5},
                          {4, 3, 4}, {1, 1, 2}, {3, 5, 3}, {2, 4, 2}};
  for (int i = 0; i < c.N; ++i)
    for (int k = 0; k < 3; ++k)
      c.T[at(i + k * c.N)] = rows[(i + shift) % 9][k];
  c.name += ", repeated numbers from row " + std::to_string(shift + 1);
  return c;
}

} // namespace solidprops::support
