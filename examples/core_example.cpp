// The core from C++: the mass properties of a unit cube and their
// derivatives, computed through the installed library.
//
//   find_package(solidprops REQUIRED)
//   target_link_libraries(app PRIVATE solidprops::core)
//
// examples/CMakeLists.txt builds this file that way. The program prints the
// ten properties and the derivatives of the volume and of cx by the x of
// vertex 8, and exits with 1 if the properties are not the cube's.
#include "core/mass_properties.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Column-major storage for a ColumnMatrix view.
struct Matrix {
  std::int32_t rows, cols;
  std::vector<double> data;
  Matrix(std::int32_t r, std::int32_t c)
      : rows(r), cols(c),
        data(static_cast<std::size_t>(r) * static_cast<std::size_t>(c), 0.0) {}
  double &at(std::int32_t r, std::int32_t c) {
    return data[static_cast<std::size_t>(r + c * rows)];
  }
  solidprops::ColumnMatrix view() { return {rows, cols, data.data()}; }
};

} // namespace

int main() {
  // Vertices of [0,1]^3 and twelve triangles wound counter-clockwise seen
  // from outside, vertex numbers 1-based.
  const double vertices[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  const int faces[12][3] = {{1, 3, 4}, {1, 4, 2}, {5, 6, 8}, {5, 8, 7},
                            {1, 2, 6}, {1, 6, 5}, {3, 7, 8}, {3, 8, 4},
                            {1, 5, 7}, {1, 7, 3}, {2, 4, 8}, {2, 8, 6}};
  const std::int32_t N = 12;
  const std::int32_t V = 8;

  Matrix P1(N, 3), P2(N, 3), P3(N, 3), T(N, 3), D(V, 3);
  Matrix *corners[3] = {&P1, &P2, &P3};
  for (std::int32_t i = 0; i < N; ++i)
    for (std::int32_t k = 0; k < 3; ++k) {
      T.at(i, k) = faces[i][k];
      for (std::int32_t c = 0; c < 3; ++c)
        corners[k]->at(i, c) = vertices[faces[i][k] - 1][c];
    }
  D.at(V - 1, 0) = 1.0; // dirDerivs column 8: along x at vertex 8

  // The core places derivatives by the vertex numbers without looking at
  // them; a front end checks them first.
  const solidprops::InvalidVertexNumber bad =
      solidprops::findInvalidVertexNumber(T.view(), V);
  if (bad.found) {
    std::fprintf(stderr, "row %d, corner %d: vertex number %g\n", bad.row + 1,
                 bad.corner + 1, bad.value);
    return 1;
  }

  Matrix props(solidprops::kQuantityCount, 1);
  Matrix grads(solidprops::kQuantityCount, 3 * V);
  Matrix dirDerivs(solidprops::kQuantityCount, V);
  solidprops::computeMassProperties(P1.view(), P2.view(), P3.view(), T.view(),
                                    D.view(), props.view(), grads.view(),
                                    dirDerivs.view());

  const char *names[10] = {"Vol", "cx",  "cy",  "cz",  "Ixx",
                           "Iyy", "Izz", "Ixy", "Iyz", "Ixz"};
  const double cube[10] = {1,       0.5,     0.5, 0.5, 1.0 / 6,
                           1.0 / 6, 1.0 / 6, 0,   0,   0};
  bool ok = true;
  for (std::int32_t r = 0; r < solidprops::kQuantityCount; ++r) {
    std::printf("%-4s %22.17g\n", names[r], props.at(r, 0));
    ok = ok && std::fabs(props.at(r, 0) - cube[r]) <= 1e-14;
  }
  // Column 3(v - 1) + c of grads is coordinate c of vertex v.
  std::printf("dVol/dx8 = %g, dcx/dx8 = %g, along D: %g\n", grads.at(0, 21),
              grads.at(1, 21), dirDerivs.at(0, 7));
  return ok ? 0 : 1;
}
