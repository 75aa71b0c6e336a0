// The tests' OBJ, PLY and OFF writers and the welding model, independent of
// the reader.
#ifndef SOLIDPROPS_TESTS_MESH_FILES_WRITERS_H
#define SOLIDPROPS_TESTS_MESH_FILES_WRITERS_H

#include "tests/mesh_files/mesh_bytes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace solidprops::mesh_bytes {

// Faces go through as given: polygons of any length are written and no index is checked. Indices
// here count from 0 and OBJ counts from 1, so {0, 1, 2} becomes "f 1 2 3".
inline std::string objFile(const std::vector<Corner> &vertices,
                           const std::vector<Polygon> &polygons) {
  std::string s = "# written by the tests\no mesh\n";
  for (const Corner &c : vertices)
    s +=
        "v " + decimal(c[0]) + " " + decimal(c[1]) + " " + decimal(c[2]) + "\n";
  for (const Polygon &p : polygons) {
    s += "f";
    for (int v : p)
      s += " " + std::to_string(v + 1);
    s += "\n";
  }
  return s;
}

// Unlike OBJ, each OFF face line opens with its corner count and its indices stay zero-based: {0,
// 1, 2} becomes "3 0 1 2".
inline std::string offFile(const std::vector<Corner> &vertices,
                           const std::vector<Polygon> &polygons) {
  // The third number is the edge count, written as 0 whatever the mesh.
  std::string s = "OFF\n" + std::to_string(vertices.size()) + " " +
                  std::to_string(polygons.size()) + " 0\n";
  for (const Corner &c : vertices)
    s += decimal(c[0]) + " " + decimal(c[1]) + " " + decimal(c[2]) + "\n";
  for (const Polygon &p : polygons) {
    s += std::to_string(p.size());
    for (int v : p)
      s += " " + std::to_string(v);
    s += "\n";
  }
  return s;
}

enum class PlyEncoding { Ascii, Little, Big };

// The three type names serve twice: they are copied into the header and they select the encoding
// of each value in the body, so the two cannot disagree.
struct PlyLayout {
  PlyEncoding encoding = PlyEncoding::Ascii;
  const char *coordinate = "double"; // float or double
  const char *count = "uchar";       // uchar, ushort or uint
  const char *index = "int";         // int or uint
  bool extras = false; // a normal, a colour, an edge element, face flags
};

// Bytes of one scalar in a binary body. Any name not tested here gets 4, which is right for int,
// uint and float.
inline int plySize(const std::string &type) {
  if (type == "uchar" || type == "char")
    return 1;
  if (type == "ushort" || type == "short")
    return 2;
  return type == "double" ? 8 : 4;
}

// The body has no tags of its own, so its values must follow the order and types in which the
// header declares elements and properties; a change to one half needs the same change in the
// other.
inline std::string plyFile(const std::vector<Corner> &vertices,
                           const std::vector<Polygon> &polygons,
                           const PlyLayout &layout) {
  const bool ascii = layout.encoding == PlyEncoding::Ascii;
  const bool big = layout.encoding == PlyEncoding::Big;
  const std::string coordinate = layout.coordinate;
  std::string s = "ply\nformat ";
  s += ascii ? "ascii" : big ? "binary_big_endian" : "binary_little_endian";
  s += " 1.0\ncomment written by the tests\n";
  s += "element vertex " + std::to_string(vertices.size()) + "\n";
  if (layout.extras)
    s += "property float nx\n";
  // With extras the coordinates are neither first nor adjacent. In a binary row of doubles, nx
  // takes 4 bytes, x starts at 4, red is at 12, y starts at 13 and z at 21, 29 bytes in all.
  s += "property " + coordinate + " x\n";
  if (layout.extras)
    s += "property uchar red\n";
  s += "property " + coordinate + " y\nproperty " + coordinate + " z\n";
  // The edge element stands between vertices and faces, so a reader must step over its two rows,
  // 16 bytes in binary, to reach the first face.
  if (layout.extras)
    s += "element edge 2\nproperty int vertex1\nproperty int vertex2\n";
  s += "element face " + std::to_string(polygons.size()) + "\n";
  if (layout.extras)
    s += "property uchar flags\n";
  s += "property list " + std::string(layout.count) + " " + layout.index +
       " vertex_indices\n";
  if (layout.extras)
    s += "property list uchar float texcoord\n";
  s += "end_header\n";
  // Appends one scalar to s. Every number arrives as a double, which holds any 32-bit index
  // exactly; integer types are turned back through long. ASCII floats are printed from the double,
  // without narrowing to float first.
  auto value = [&](double x, const std::string &type) {
    if (ascii) {
      s += (type == "float" || type == "double")
               ? decimal(x)
               : std::to_string(static_cast<long>(x));
      s += " ";
    } else if (type == "float") {
      appendFloat(s, static_cast<float>(x), big);
    } else if (type == "double") {
      appendDouble(s, x, big);
    } else {
      appendUnsigned(s, static_cast<std::uint64_t>(static_cast<long>(x)),
                     plySize(type), big);
    }
  };
  // Binary rows follow each other with no separator.
  auto endLine = [&] {
    if (ascii)
      s += "\n";
  };
  for (const Corner &c : vertices) {
    if (layout.extras)
      value(0.5, "float");
    value(c[0], coordinate);
    if (layout.extras)
      value(200, "uchar");
    value(c[1], coordinate);
    value(c[2], coordinate);
    endLine();
  }
  if (layout.extras)
    for (int e = 0; e < 2; ++e) {
      value(e, "int");
      value(e + 1, "int");
      endLine();
    }
  for (const Polygon &p : polygons) {
    if (layout.extras)
      value(7, "uchar");
    // The count must fit its type: uchar reaches 255 corners.
    value(static_cast<double>(p.size()), layout.count);
    for (int v : p)
      value(v, layout.index);
    if (layout.extras) {
      // A second list after the indices, 1 + 4 + 4 bytes in binary. A triangle with a uchar count
      // and int indices then takes 1 + 1 + 12 + 9 = 23 bytes.
      value(2, "uchar");
      value(0.25, "float");
      value(0.75, "float");
    }
    endLine();
  }
  return s;
}

/// Welding by its definition: a linear search with == (so -0 == +0),
/// vertices in the order first seen.
inline void weldModel(const std::vector<Triangle> &triangles,
                      std::vector<double> &vertices,
                      std::vector<std::int32_t> &faces) {
  vertices.clear();
  faces.clear();
  for (const Triangle &t : triangles)
    for (const Corner &c : t) {
      // k steps through the flat coordinates three at a time. The stored vertex keeps the bits of
      // its first corner, and a corner with a NaN equals nothing, so it is added each time.
      std::size_t k = 0;
      while (k < vertices.size() &&
             !(vertices[k] == c[0] && vertices[k + 1] == c[1] &&
               vertices[k + 2] == c[2]))
        k += 3;
      if (k == vertices.size())
        vertices.insert(vertices.end(), c.begin(), c.end());
      // The insertion leaves k alone, so it names the vertex either way: with two vertices stored,
      // a match with the second gives 3 / 3 = 1 and a new corner 6 / 3 = 2.
      faces.push_back(static_cast<std::int32_t>(k / 3));
    }
}

// Lays the corners out as x, y, z in turn, the layout weldModel gives its vertices.
inline std::vector<double> flat(const std::vector<Corner> &corners) {
  std::vector<double> v;
  for (const Corner &c : corners)
    v.insert(v.end(), c.begin(), c.end());
  return v;
}

/// Doubles as their bits, for exact comparisons that tell -0 from +0.
inline std::vector<std::uint64_t> bitsOf(const std::vector<double> &v) {
  std::vector<std::uint64_t> b(v.size());
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!v.empty())
    std::memcpy(b.data(), v.data(), 8 * v.size());
  return b;
}

} // namespace solidprops::mesh_bytes

#endif // SOLIDPROPS_TESTS_MESH_FILES_WRITERS_H
