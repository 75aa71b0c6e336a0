// Mesh files as bytes, written here without the reader: the tests'
// fixtures, the fuzzer's seeds and the benchmark's STL.
#ifndef SOLIDPROPS_TESTS_MESH_FILES_MESH_BYTES_H
#define SOLIDPROPS_TESTS_MESH_FILES_MESH_BYTES_H

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace solidprops::mesh_bytes {

using Corner = std::array<double, 3>;
using Triangle = std::array<Corner, 3>;
using Polygon = std::vector<int>; // 0-based vertex numbers

inline void appendUnsigned(std::string &s, std::uint64_t v, int bytes,
                           bool bigEndian = false) {
  for (int k = 0; k < bytes; ++k) {
    const int shift = 8 * (bigEndian ? bytes - 1 - k : k);
    s += static_cast<char>((v >> shift) & 0xff);
  }
}

inline void appendFloat(std::string &s, float f, bool bigEndian = false) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  appendUnsigned(s, u, 4, bigEndian);
}

inline void appendDouble(std::string &s, double d, bool bigEndian = false) {
  std::uint64_t u;
  std::memcpy(&u, &d, 8);
  appendUnsigned(s, u, 8, bigEndian);
}

/// The shortest decimal that reads back as d ("%.17g" at most).
inline std::string decimal(double d) {
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, d);
    double back;
    std::sscanf(text, "%lf", &back);
    if (back == d && std::signbit(back) == std::signbit(d))
      break;
  }
  return text;
}

/// 80-byte header (`header`, padded with zeros), the count, the triangles
/// with zero normals and attributes.
inline std::string binaryStl(const std::vector<Triangle> &triangles,
                             const std::string &header = "") {
  std::string s = header.substr(0, 80);
  s.resize(80, '\0');
  appendUnsigned(s, triangles.size(), 4);
  for (const Triangle &t : triangles) {
    for (int k = 0; k < 3; ++k)
      appendFloat(s, 0.0f);
    for (const Corner &c : t)
      for (double x : c)
        appendFloat(s, static_cast<float>(x));
    appendUnsigned(s, 0, 2);
  }
  return s;
}

/// One solid per group of `perSolid` triangles.
inline std::string asciiStl(const std::vector<Triangle> &triangles,
                            std::size_t perSolid = 0) {
  if (perSolid == 0)
    perSolid = triangles.size();
  std::string s;
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    if (i % perSolid == 0)
      s += "solid part" + std::to_string(i / perSolid) + "\n";
    s += "  facet normal 0 0 0\n    outer loop\n";
    for (const Corner &c : triangles[i])
      s += "      vertex " + decimal(c[0]) + " " + decimal(c[1]) + " " +
           decimal(c[2]) + "\n";
    s += "    endloop\n  endfacet\n";
    if ((i + 1) % perSolid == 0 || i + 1 == triangles.size())
      s += "endsolid part" + std::to_string(i / perSolid) + "\n";
  }
  return s;
}

/// The unit cube [0, 1]^3: 8 vertices, 6 outward quads.
inline std::vector<Corner> cubeVertices() {
  return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
          {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
}

inline std::vector<Polygon> cubeQuads() {
  return {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
          {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
}

/// Each polygon as its fan (p0, p[i], p[i+1]), flattened.
inline std::vector<std::int32_t> fans(const std::vector<Polygon> &polygons) {
  std::vector<std::int32_t> f;
  for (const Polygon &p : polygons)
    for (std::size_t i = 1; i + 1 < p.size(); ++i)
      f.insert(f.end(), {p[0], p[i], p[i + 1]});
  return f;
}

inline std::vector<Triangle> triangleSoup(const std::vector<Corner> &vertices,
                                          const std::vector<std::int32_t> &f) {
  auto at = [&](std::size_t k) {
    return vertices[static_cast<std::size_t>(f[k])];
  };
  std::vector<Triangle> t;
  for (std::size_t i = 0; i < f.size(); i += 3)
    t.push_back({at(i), at(i + 1), at(i + 2)});
  return t;
}

inline std::vector<Triangle> cubeTriangles() {
  return triangleSoup(cubeVertices(), fans(cubeQuads()));
}

} // namespace solidprops::mesh_bytes

#endif // SOLIDPROPS_TESTS_MESH_FILES_MESH_BYTES_H
