// Writes the seed corpus of the fuzz targets: small named calls in the byte
// formats of fuzz_input.h, core_fuzzer.cpp, gateway_fuzzer.cpp and
// mesh_form_model.h (the mesh and Hessian gateways' targets), from which the
// fuzzers start. Usage: write_seeds <corpus folder>; it writes
// <folder>/core/*, <folder>/gateway/*, <folder>/mesh_gateway/* and
// <folder>/hessian_gateway/*.
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/meshes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using solidprops::fuzz::ByteWriter;
using solidprops::support::Face;
using solidprops::support::Vec3;

using solidprops::support::Mesh;
using solidprops::support::scaled;

Mesh cube() { return solidprops::support::makeCube(); }

Mesh tetra() { return solidprops::support::makeTetra(); }

// Every coordinate moved by a different fraction of scale, so that every
// corner has a full significand.
Mesh jittered(Mesh m, double scale) {
  double step = 0.1;
  for (Vec3 &v : m.verts)
    for (double &c : v) {
      c += scale * step;
      step = step * 1.37 - std::floor(step * 1.37) + 0.01;
    }
  return m;
}

// Direction vectors that differ from vertex to vertex and axis to axis.
double direction(std::size_t v, int a) {
  return 0.25 +
         0.125 * static_cast<double>((v + 3 * static_cast<std::size_t>(a)) % 7);
}

void write(const std::filesystem::path &file, const ByteWriter &w) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char *>(w.bytes().data()),
            static_cast<std::streamsize>(w.bytes().size()));
  if (!out)
    std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
}

// ---------------------------------------------------------------------------
// Core target: layout, flags, N, V, then the corners (a vertex table and T,
// or P1, P2, P3 and T), D and ten free raw sums.

void freeRaw(ByteWriter &w) {
  const double raw[10] = {1,       0.5,     0.5,  0.5,  1.0 / 3,
                          1.0 / 3, 1.0 / 3, 0.25, 0.25, 0.25};
  for (double r : raw)
    w.coordinate(r);
}

ByteWriter coreFromTable(const Mesh &m, int layout, int V) {
  ByteWriter w;
  w.byte(layout);
  w.byte(2);
  w.byte(static_cast<int>(m.faces.size()));
  w.byte(V);
  for (std::size_t v = 0; v < static_cast<std::size_t>(V); ++v)
    for (int a = 0; a < 3; ++a)
      w.coordinate(v < m.verts.size() ? m.verts[v][a] : 0.0);
  for (int k = 0; k < 3; ++k)
    for (const Face &f : m.faces)
      w.vertexNumber(f[k]);
  for (int a = 0; a < 3; ++a)
    for (std::size_t v = 0; v < static_cast<std::size_t>(V); ++v)
      w.coordinate(direction(v, a));
  freeRaw(w);
  return w;
}

// Free corners, given triangle by triangle.
ByteWriter coreFree(const std::vector<std::array<Vec3, 3>> &tri,
                    const std::vector<Face> &num, int V, int flags,
                    int layout) {
  ByteWriter w;
  w.byte(layout);
  w.byte(flags);
  w.byte(static_cast<int>(tri.size()));
  w.byte(V);
  for (int k = 0; k < 3; ++k)
    for (int a = 0; a < 3; ++a)
      for (const auto &t : tri)
        w.coordinate(t[k][a]);
  for (int k = 0; k < 3; ++k)
    for (const Face &f : num)
      w.vertexNumber(f[k]);
  for (int a = 0; a < 3; ++a)
    for (int v = 0; v < V; ++v)
      w.coordinate(direction(static_cast<std::size_t>(v), a));
  freeRaw(w);
  return w;
}

void writeCoreSeeds(const std::filesystem::path &dir) {
  write(dir / "cube", coreFromTable(cube(), 0, 8));
  write(dir / "tetra_shifted_null_empty", coreFromTable(tetra(), 0x15, 4));
  write(dir / "cube_unused_vertices", coreFromTable(cube(), 0x06, 11));
  write(dir / "cube_tiny", coreFromTable(scaled(cube(), 0x1p-140), 0, 8));
  write(dir / "cube_huge", coreFromTable(scaled(cube(), 0x1p150), 0x01, 8));
  write(dir / "cube_subnormal",
        coreFromTable(scaled(cube(), std::numeric_limits<double>::denorm_min()),
                      0x02, 8));
  write(dir / "cube_1e308", coreFromTable(scaled(cube(), 1e308), 0x03, 8));
  // Corners with full significands on both sides of the magnitudes 2^-140
  // and 2^150 that bound the vector path's exact division: outside them the
  // quotients may be subnormal or the products overflow.
  const int exponents[] = {-53, -52, -35, -34, 37, 38, 50, 51};
  for (int e : exponents) {
    const double scale = std::ldexp(1.0, 4 * e);
    write(dir / ("cube_jittered_2pow" + std::to_string(4 * e)),
          coreFromTable(jittered(scaled(cube(), scale), scale), 0, 8));
  }

  ByteWriter empty;
  for (int b : {0x10, 0, 0, 0})
    empty.byte(b);
  freeRaw(empty);
  write(dir / "empty", empty);
  write(dir / "no_triangles_two_vertices", coreFree({}, {}, 2, 0, 0x10));

  const std::array<Vec3, 3> open = {Vec3{1, 0, 0}, Vec3{1, 1, 0},
                                    Vec3{1, 0, 1}};
  write(dir / "open_triangle", coreFree({open}, {{1, 2, 3}}, 3, 0, 0));
  write(dir / "open_triangle_renumbered",
        coreFree({open}, {{3, 1, 2}}, 3, 0, 0x05));
  write(dir / "repeated_number", coreFree({open}, {{2, 2, 5}}, 5, 0, 0));

  // Nine triangles: two vector steps of four and a remainder of one, with
  // values on both sides of the exact-division range and IEEE specials.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double mixed[9][9] = {
      {0, 0, 0, 1, 0, 0, 0, 1, 0},
      {0x1p-140, 0, 0, 0, std::nextafter(0x1p-140, 0.0), 0, 0, 0, 1},
      {0x1p150, 1, 0, 0, std::nextafter(0x1p150, inf), 0, 0, 0, 1},
      {-0.0, 2, 3, 1e308, -1e308, 0, 0.5, 0, 1},
      {nan, 1, 2, 3, 4, 5, 6, 7, 8},
      {inf, 0, 0, 0, -inf, 0, 0, 0, 1},
      {std::numeric_limits<double>::denorm_min(), 1, 1, 2, 1, 1, 1, 2, 1},
      {1300, 1300, 1300, 1301, 1300, 1300, 1300, 1301, 1300},
      {1e154, 0, 0, 0, 1e154, 0, 0, 0, 1e154},
  };
  std::vector<std::array<Vec3, 3>> tri;
  std::vector<Face> num;
  for (int i = 0; i < 9; ++i) {
    const double *c = mixed[i];
    tri.push_back({Vec3{c[0], c[1], c[2]}, Vec3{c[3], c[4], c[5]},
                   Vec3{c[6], c[7], c[8]}});
    num.push_back({1 + i % 5, 1 + (i + 2) % 5, 1 + (i * 3 + 1) % 5});
  }
  write(dir / "nine_mixed", coreFree(tri, num, 5, 0, 0x09));

  // Invalid numbers allowed: the cube with a NaN in T, and with V + 1.
  ByteWriter bad = coreFree({open}, {{1, 2, 3}}, 3, 1, 0);
  write(dir / "open_triangle_invalid_allowed", bad);
  ByteWriter nanT;
  for (int b : {0, 1, 1, 3})
    nanT.byte(b);
  for (int k = 0; k < 9; ++k)
    nanT.coordinate(open[static_cast<std::size_t>(k / 3)][k % 3]);
  nanT.vertexNumber(1);
  nanT.invalidVertexNumber(3);
  nanT.vertexNumber(3);
  for (int k = 0; k < 9; ++k)
    nanT.coordinate(1.0);
  freeRaw(nanT);
  write(dir / "nan_vertex_number", nanT);
}

// Each argument's descriptor bytes; {0}, the expected shape of a real
// double, for those not given.
void writeDescriptors(ByteWriter &w, int nrhs,
                      const std::vector<std::vector<int>> &descriptors) {
  for (int k = 0; k < nrhs; ++k) {
    const std::vector<int> d = k < static_cast<int>(descriptors.size())
                                   ? descriptors[static_cast<std::size_t>(k)]
                                   : std::vector<int>{0};
    for (int b : d)
      w.byte(b);
  }
}

// ---------------------------------------------------------------------------
// Gateway target: counts, flags, N and V tags, one descriptor per argument
// (with its extra bytes), then the values of every argument that holds data.

constexpr int kHugeTag = 224; // countFromTag(224 + k) is counts[k]

struct GatewayCall {
  int nrhs = 5, nlhs = 3;
  bool allowInvalid = false;
  int nTag = 12, vTag = 8;
  std::vector<std::vector<int>> descriptors; // per argument: bytes
  bool values = true;
};

ByteWriter gatewayCube(const GatewayCall &g, const Mesh &m,
                       const std::vector<int> *replaceT = nullptr) {
  ByteWriter w;
  w.byte(solidprops::fuzz::countsByte(g.nrhs, g.nlhs));
  w.byte(g.allowInvalid ? 1 : 0);
  w.byte(g.nTag);
  w.byte(g.vTag);
  writeDescriptors(w, g.nrhs, g.descriptors);
  if (!g.values)
    return w;
  const std::size_t N = m.faces.size();
  for (int k = 0; k < 3 && k < g.nrhs; ++k)
    for (int a = 0; a < 3; ++a)
      for (std::size_t i = 0; i < N; ++i)
        w.coordinate(m.verts[static_cast<std::size_t>(m.faces[i][k] - 1)][a]);
  if (g.nrhs > 3) {
    for (int k = 0; k < 3; ++k)
      for (std::size_t i = 0; i < N; ++i) {
        // A number of 0 or less stands for invalid kind -t.
        const int t = replaceT != nullptr
                          ? (*replaceT)[i + static_cast<std::size_t>(k) * N]
                          : m.faces[i][k];
        if (t <= 0)
          w.invalidVertexNumber(-t);
        else
          w.vertexNumber(t);
      }
  }
  if (g.nrhs > 4)
    for (int a = 0; a < 3; ++a)
      for (std::size_t v = 0; v < m.verts.size(); ++v)
        w.coordinate(direction(v, a));
  return w;
}

void writeGatewaySeeds(const std::filesystem::path &dir) {
  const Mesh c = cube();
  for (int nlhs : {0, 1, 2, 3}) {
    GatewayCall g;
    g.nlhs = nlhs;
    write(dir / ("cube_nlhs" + std::to_string(nlhs)), gatewayCube(g, c));
  }
  {
    GatewayCall g;
    g.nTag = 4;
    g.vTag = 4;
    write(dir / "tetra", gatewayCube(g, tetra()));
  }
  for (int nrhs : {0, 4, 6}) {
    GatewayCall g;
    g.nrhs = nrhs;
    write(dir / ("cube_nrhs" + std::to_string(nrhs)), gatewayCube(g, c));
  }
  {
    GatewayCall g;
    g.nlhs = 4;
    write(dir / "cube_nlhs4", gatewayCube(g, c));
  }
  // Every refused class, in the position of T.
  const char *kinds[] = {"single", "int32",  "uint8",    "logical", "char",
                         "cell",   "struct", "function", "complex", "sparse"};
  const std::vector<int> kindBytes[] = {{15, 0}, {15, 1}, {15, 2}, {15, 3},
                                        {15, 4}, {15, 5}, {15, 6}, {15, 7},
                                        {13},    {14}};
  for (int j = 0; j < 10; ++j) {
    GatewayCall g;
    g.descriptors = {{0}, {0}, {0}, kindBytes[j], {0}};
    write(dir / (std::string("T_") + kinds[j]), gatewayCube(g, c));
  }
  // Shapes: 4 columns, 2 columns, one row too many, empty, 2^32 columns.
  {
    GatewayCall g;
    g.descriptors = {{0}, {0xF0, 2}, {0}, {0}, {0}};
    write(dir / "P2_four_columns", gatewayCube(g, c));
    g.descriptors = {{0}, {0}, {0}, {0}, {0xF0, 1}};
    write(dir / "D_two_columns", gatewayCube(g, c));
    g.descriptors = {{0}, {0}, {0xE0}, {0}, {0}};
    write(dir / "P3_extra_row", gatewayCube(g, c));
    g.descriptors = {{0xF0, 0}, {0}, {0}, {0}, {0}};
    write(dir / "P1_empty", gatewayCube(g, c));
    g.descriptors = {{0}, {0xB0, kHugeTag + 16}, {0}, {0}, {0}};
    write(dir / "P2_2pow32_columns", gatewayCube(g, c));
  }
  // Counts at the limits: no data behind them.
  {
    GatewayCall g;
    g.values = false;
    g.nTag = kHugeTag + 13; // 2^31 triangles
    write(dir / "triangles_2pow31", gatewayCube(g, c));
    g.nTag = kHugeTag + 20; // 2^32 + 12
    write(dir / "triangles_2pow32_plus12", gatewayCube(g, c));
    g.nTag = 0;
    g.vTag = kHugeTag + 6; // kMaxVertexCount + 1
    write(dir / "vertices_above_limit", gatewayCube(g, Mesh{}));
    g.vTag = kHugeTag + 5; // kMaxVertexCount
    write(dir / "vertices_at_limit", gatewayCube(g, Mesh{}));
    g.vTag = kHugeTag + 19; // 2^32 + 8
    write(dir / "vertices_2pow32_plus8", gatewayCube(g, Mesh{}));
    g.vTag = kHugeTag + 2; // just past the stand-in's memory
    write(dir / "vertices_out_of_memory", gatewayCube(g, Mesh{}));
    // props alone need no grads: accepted at any supported count.
    g.nlhs = 1;
    write(dir / "vertices_8739_props_only", gatewayCube(g, Mesh{}));
    g.vTag = kHugeTag + 5;
    write(dir / "vertices_at_limit_props_only", gatewayCube(g, Mesh{}));
    g.nlhs = 0;
    write(dir / "vertices_at_limit_no_outputs", gatewayCube(g, Mesh{}));
  }
  {
    // N = 0 and the most vertices the stand-in can hold.
    GatewayCall g;
    g.nTag = 0;
    g.vTag = kHugeTag + 1;
    write(dir / "no_triangles_8738_vertices", gatewayCube(g, Mesh{}));
    g.vTag = 0;
    write(dir / "empty", gatewayCube(g, Mesh{}));
  }
  // Vertex numbers: each invalid kind in one place of T.
  for (int which = 0; which < solidprops::fuzz::kInvalidCount; ++which) {
    GatewayCall g;
    g.allowInvalid = true;
    std::vector<int> T(36);
    for (std::size_t i = 0; i < 12; ++i)
      for (std::size_t k = 0; k < 3; ++k)
        T[i + 12 * k] = c.faces[i][k];
    T[4 + 12 * 1] = -which; // invalid kind `which`, at T(5,2)
    write(dir / ("T_invalid_" + std::to_string(which)), gatewayCube(g, c, &T));
  }
  {
    GatewayCall g;
    g.vTag = 0; // D with no rows
    g.values = true;
    write(dir / "T_no_vertices", gatewayCube(g, c));
  }
}

// ---------------------------------------------------------------------------
// Mesh gateway target: counts, flags, nv and N tags, one descriptor per
// argument, then the values of every argument that holds data.

struct MeshCall {
  int nrhs = 4, nlhs = 3;
  int flags = 1 << solidprops::fuzz::kMeshOriginShift; // O given, 1 x 3
  int nvTag = 8, nTag = 12;
  std::vector<std::vector<int>> descriptors; // per argument: bytes
  bool values = true;
  std::vector<double> origin = {0.5, -0.25, 2.0};
  int quick = 1;
};

// The cube's V, F, D and O; for the closure check F, nv and quick. A face
// number of 0 or less in faces stands for invalid kind -t.
ByteWriter meshCall(const MeshCall &g, const Mesh &m,
                    const std::vector<int> *faces = nullptr,
                    const std::vector<Vec3> *verts = nullptr) {
  using namespace solidprops::fuzz;
  ByteWriter w;
  w.byte(meshCountsByte(g.nrhs, g.nlhs));
  w.byte(g.flags);
  w.byte(g.nvTag);
  w.byte(g.nTag);
  writeDescriptors(w, g.nrhs, g.descriptors);
  if (!g.values)
    return w;
  const std::vector<Vec3> &V = verts != nullptr ? *verts : m.verts;
  const std::size_t N = m.faces.size();
  const auto writeFaces = [&] {
    for (int k = 0; k < 3; ++k)
      for (std::size_t i = 0; i < N; ++i) {
        const int t = faces != nullptr
                          ? (*faces)[i + static_cast<std::size_t>(k) * N]
                          : m.faces[i][k];
        if (t <= 0)
          w.invalidVertexNumber(-t);
        else
          w.vertexNumber(t);
      }
  };
  if (g.nrhs == 2 || g.nrhs == 3) {
    writeFaces();
    if (g.nrhs == 3 && (g.flags & kMeshRawQuick) == 0)
      w.byte(g.quick);
    return w;
  }
  for (int a = 0; a < 3; ++a)
    for (const Vec3 &v : V)
      w.coordinate(v[a]);
  writeFaces();
  if ((g.flags & kMeshNoDirections) == 0)
    for (int a = 0; a < 3; ++a)
      for (std::size_t v = 0; v < V.size(); ++v)
        w.coordinate(direction(v, a));
  const int origin = (g.flags >> kMeshOriginShift) & 3;
  if (origin == 1 || origin == 2)
    for (double x : g.origin)
      w.coordinate(x);
  return w;
}

void writeMeshGatewaySeeds(const std::filesystem::path &dir) {
  using namespace solidprops::fuzz;
  const Mesh c = cube();
  const int defaultOrigin = 0, originColumn = 2 << kMeshOriginShift;
  for (int nlhs : {0, 1, 2, 3}) {
    MeshCall g;
    g.nlhs = nlhs;
    write(dir / ("cube_nlhs" + std::to_string(nlhs)), meshCall(g, c));
    g.flags = defaultOrigin;
    write(dir / ("cube_default_origin_nlhs" + std::to_string(nlhs)),
          meshCall(g, c));
  }
  {
    MeshCall g;
    g.flags = originColumn | kMeshNoDirections;
    write(dir / "cube_no_directions_origin_column", meshCall(g, c));
    g.flags = defaultOrigin;
    const Mesh far = solidprops::support::shifted(c, {1e4, -2e4, 3e4});
    write(dir / "cube_far", meshCall(g, far));
    g.nTag = 0;
    write(dir / "no_faces", meshCall(g, Mesh{}, nullptr, &c.verts));
    g.nvTag = 0;
    write(dir / "empty", meshCall(g, Mesh{}));
  }
  for (int nrhs : {0, 1, 5}) {
    MeshCall g;
    g.nrhs = nrhs;
    write(dir / ("cube_nrhs" + std::to_string(nrhs)), meshCall(g, c));
  }
  {
    MeshCall g;
    g.nlhs = 4;
    write(dir / "cube_nlhs4", meshCall(g, c));
  }
  // Every refused class, in each position.
  const std::vector<int> kindBytes[] = {{15, 0}, {15, 1}, {15, 3}, {15, 5},
                                        {15, 7}, {13},    {14}};
  const char *names[4] = {"V", "F", "D", "O"};
  for (std::size_t k = 0; k < 4; ++k)
    for (std::size_t j = 0; j < 7; ++j) {
      MeshCall g;
      g.descriptors = {{0}, {0}, {0}, {0}};
      g.descriptors[k] = kindBytes[j];
      write(dir / (std::string(names[k]) + "_kind" + std::to_string(j)),
            meshCall(g, c));
    }
  // Shapes: 2 and 4 columns, one row more, 0 x 0, 0 x 3, and counts with no
  // data behind them.
  for (std::size_t k = 0; k < 4; ++k)
    for (int picked = 0; picked < 4; ++picked) {
      MeshCall g;
      g.descriptors = {{0}, {0}, {0}, {0}};
      g.descriptors[k] = {0xF0, picked};
      write(dir / (std::string(names[k]) + "_shape" + std::to_string(picked)),
            meshCall(g, c));
      g.descriptors[k] = {0xE0};
      write(dir / (std::string(names[k]) + "_extra_row"), meshCall(g, c));
    }
  {
    MeshCall g;
    g.values = false;
    g.flags = kMeshNoDirections;
    g.nTag = kHugeTag + 13; // 2^31 faces
    write(dir / "faces_2pow31", meshCall(g, c));
    g.nTag = 12;
    g.nvTag = kHugeTag + 6; // kMaxVertexCount + 1
    write(dir / "vertices_above_limit", meshCall(g, c));
    g.nvTag = kHugeTag + 2; // more than the stand-in holds
    write(dir / "vertices_unbacked", meshCall(g, c));
  }
  // Non-finite vertices: one row, and seven.
  for (int rows : {1, 7}) {
    std::vector<Vec3> V = c.verts;
    for (int r = 0; r < rows; ++r)
      V[static_cast<std::size_t>(r)][static_cast<std::size_t>(r % 3)] =
          r % 2 == 0 ? std::numeric_limits<double>::quiet_NaN()
                     : std::numeric_limits<double>::infinity();
    MeshCall g;
    write(dir / ("nonfinite_" + std::to_string(rows)),
          meshCall(g, c, nullptr, &V));
  }
  {
    MeshCall g;
    g.origin = {0, std::numeric_limits<double>::infinity(), 0};
    write(dir / "origin_not_finite", meshCall(g, c));
  }
  // Face numbers: each invalid kind in one place of F, in both forms.
  for (int which = 0; which < kInvalidCount; ++which) {
    std::vector<int> F(36);
    for (std::size_t i = 0; i < 12; ++i)
      for (std::size_t k = 0; k < 3; ++k)
        F[i + 12 * k] = c.faces[i][k];
    F[4 + 12 * 1] = -which; // at F(5,2)
    MeshCall g;
    g.flags |= kMeshInvalidFaces;
    write(dir / ("F_invalid_" + std::to_string(which)), meshCall(g, c, &F));
    g.nrhs = 3;
    g.nlhs = 1;
    write(dir / ("closure_F_invalid_" + std::to_string(which)),
          meshCall(g, c, &F));
  }
  // The closure check: closed, open, quick or not, bad counts and flags.
  Mesh open = c;
  open.faces.pop_back();
  for (int nrhs : {2, 3})
    for (int nlhs : {0, 1, 2}) {
      MeshCall g;
      g.nrhs = nrhs;
      g.nlhs = nlhs;
      const std::string name = "closure_nrhs" + std::to_string(nrhs) + "_nlhs" +
                               std::to_string(nlhs);
      write(dir / name, meshCall(g, c));
      g.nTag = 11;
      write(dir / (name + "_open"), meshCall(g, open));
    }
  {
    MeshCall g;
    g.nrhs = 3;
    g.nlhs = 1;
    g.quick = 0;
    write(dir / "closure_quick0", meshCall(g, c));
    g.flags = kMeshRawQuick;
    write(dir / "closure_quick_raw", meshCall(g, c));
    g.flags = kMeshRawCount;
    write(dir / "closure_nv_raw", meshCall(g, c));
    g.flags = 0;
    g.nvTag = kHugeTag + 6; // nv above the limit
    write(dir / "closure_nv_above_limit", meshCall(g, c));
    g.nvTag = 0; // faces that name no vertex
    write(dir / "closure_no_vertices", meshCall(g, c));
  }
}

// The mesh target's seeds, W in the place of D, each with two results where
// it asks for the three of solidpropsMeshMex (but cube_nlhs3, refused), and
// the dense form's: its result counts, with the report, on too many
// vertices, unused vertices, and W of no rows.
void writeHessianGatewaySeeds(const std::filesystem::path &dir) {
  using namespace solidprops::fuzz;
  writeMeshGatewaySeeds(dir);
  for (const auto &entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename() == "cube_nlhs3")
      continue;
    std::fstream file(entry.path(),
                      std::ios::in | std::ios::out | std::ios::binary);
    const int counts = file.get();
    if (counts == EOF)
      continue;
    const int nrhs = kMeshArgumentCounts[counts & 15];
    if (nrhs < 4 || kResultCounts[(counts >> 4) & 7] != 3)
      continue;
    file.seekp(0);
    file.put(static_cast<char>(meshCountsByte(nrhs, 2)));
  }
  const Mesh c = cube();
  for (int nlhs : {0, 1, 2}) {
    MeshCall g;
    g.nlhs = nlhs;
    g.flags |= kMeshNoDirections;
    write(dir / ("dense_nlhs" + std::to_string(nlhs)), meshCall(g, c));
    g.nrhs = 5;
    g.nlhs = nlhs + 1;
    g.nTag = 11;
    write(dir / ("dense_checked_nlhs" + std::to_string(nlhs + 1)),
          meshCall(g, Mesh{c.verts, {c.faces.begin(), c.faces.end() - 1}}));
  }
  {
    MeshCall g;
    g.nlhs = 1;
    g.flags |= kMeshNoDirections;
    g.values = false;
    g.nvTag = kHugeTag; // 4096 vertices
    write(dir / "dense_4096_vertices", meshCall(g, c));
    g.flags = 0;
    g.values = true;
    const Mesh far =
        solidprops::support::shifted(jittered(c, 0.1), {1e4, -2e4, 3e4});
    write(dir / "dense_far_jittered", meshCall(g, far));
  }
  {
    // Unused vertices: the cube and a tetrahedron far from it that no face
    // names, and W of no rows for them.
    Mesh m = c;
    for (const Vec3 &v : tetra().verts)
      m.verts.push_back({v[0] + 5, v[1] - 3, v[2] + 1});
    MeshCall g;
    g.nvTag = 12;
    write(dir / "unused_vertices", meshCall(g, m));
    g.flags |= kMeshNoDirections;
    g.nlhs = 1;
    write(dir / "dense_unused_vertices", meshCall(g, m));
    g.flags &= ~kMeshNoDirections;
    g.descriptors = {{0}, {0}, {0xF0, 3}, {0}};
    write(dir / "W_0x3", meshCall(g, c));
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  std::filesystem::create_directories(root / "core");
  std::filesystem::create_directories(root / "gateway");
  std::filesystem::create_directories(root / "mesh_gateway");
  std::filesystem::create_directories(root / "hessian_gateway");
  writeCoreSeeds(root / "core");
  writeGatewaySeeds(root / "gateway");
  writeMeshGatewaySeeds(root / "mesh_gateway");
  writeHessianGatewaySeeds(root / "hessian_gateway");
  return 0;
}
