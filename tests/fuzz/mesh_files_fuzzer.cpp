// Fuzz target: the mesh file reader (mesh_files/read_mesh.h) on any bytes,
// in every format. The first byte chooses the options (bits 0-2 the format,
// Detect for 0 and 5-7; bits 3-4 the welding; bits 5-6 the scale), the rest
// is the file.
//
// Every outcome must be one of:
//   - refused: a status, a one-line message "fuzz: ...", no vertices or
//     faces;
//   - read: no message, a known format, finite vertices within the core's
//     limit, faces naming them, and result buffers no larger than the
//     file's bytes can justify (32 bytes of results a byte of file).
// And across calls on the same bytes:
//   - the format it detects, when named, gives the same result;
//   - welding matches this file's own welding model (a std::map over the
//     coordinates' bits, -0 as +0, first seen first): Weld::Always of the
//     file's numbering for OBJ, PLY and OFF, and for STL the default result
//     against the model of Weld::Never's corners;
//   - a scale multiplies each coordinate of the unscaled result once.
// Any failure aborts with a message; libFuzzer keeps the input.
#include "mesh_files/read_mesh.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

using namespace solidprops::mesh_files;

void require(bool condition, const char *what, const MeshFile &m) {
  if (!condition) {
    std::fprintf(stderr, "mesh_files_fuzzer: %s (status %d, message \"%s\")\n",
                 what, static_cast<int>(m.status), m.message.c_str());
    std::abort();
  }
}

std::uint64_t folded(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  return (u << 1) == 0 ? 0 : u;
}

bool sameBits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), 8 * a.size()) == 0);
}

/// The welding model on a result: vertices merged in first-seen order of
/// the corners (`byCorners`) or of the vertex list.
MeshFile weldModel(const MeshFile &m, bool byCorners) {
  MeshFile w = m;
  w.vertices.clear();
  std::map<std::array<std::uint64_t, 3>, std::int32_t> seen;
  std::vector<std::int32_t> number(m.vertices.size() / 3);
  auto weld = [&](std::size_t v) {
    const double *c = &m.vertices[3 * v];
    const std::array<std::uint64_t, 3> key = {folded(c[0]), folded(c[1]),
                                              folded(c[2])};
    const auto [at, added] =
        seen.emplace(key, static_cast<std::int32_t>(w.vertices.size() / 3));
    if (added)
      w.vertices.insert(w.vertices.end(), c, c + 3);
    return at->second;
  };
  if (byCorners)
    for (std::int32_t &f : w.faces)
      f = weld(static_cast<std::size_t>(f));
  else {
    for (std::size_t v = 0; v < number.size(); ++v)
      number[v] = weld(v);
    for (std::int32_t &f : w.faces)
      f = number[static_cast<std::size_t>(f)];
  }
  return w;
}

MeshFile readWith(const std::uint8_t *data, std::size_t size, MeshFormat format,
                  Weld weld, double scale) {
  ReadOptions o;
  o.format = format;
  o.weld = weld;
  o.scale = scale;
  return readMeshBuffer(data, size, o, "fuzz");
}

void checkOutcome(const MeshFile &m, std::size_t size) {
  if (!m.ok()) {
    require(m.message.rfind("fuzz: ", 0) == 0, "message names the file", m);
    require(m.message.size() > 6 && m.message.find('\n') == std::string::npos,
            "one-line message", m);
    require(m.vertices.empty() && m.faces.empty(), "nothing kept", m);
    return;
  }
  require(m.message.empty(), "no message when read", m);
  require(m.format != MeshFormat::Detect, "a format", m);
  require(m.vertices.size() % 3 == 0 && m.faces.size() % 3 == 0, "triples", m);
  require(m.vertices.size() / 3 <= static_cast<std::size_t>(kMaxVertices),
          "vertex limit", m);
  for (double x : m.vertices)
    require(std::isfinite(x), "finite vertices", m);
  for (std::int32_t f : m.faces)
    require(f >= 0 && f < m.vertexCount(), "faces in range", m);
  require(8 * m.vertices.capacity() + 4 * m.faces.capacity() <=
              32 * size + 4096,
          "results the bytes can justify", m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data,
                                      std::size_t size) {
  if (size == 0)
    return 0;
  const std::uint8_t flags = data[0];
  ++data;
  --size;
  const MeshFormat formats[] = {MeshFormat::Detect, MeshFormat::Stl,
                                MeshFormat::Obj,    MeshFormat::Ply,
                                MeshFormat::Off,    MeshFormat::Detect,
                                MeshFormat::Detect, MeshFormat::Detect};
  const Weld welds[] = {Weld::Default, Weld::Always, Weld::Never,
                        Weld::Default};
  const double scales[] = {1.0, 1e-3, -2.0, 1e300};
  const MeshFormat format = formats[flags & 7];
  const Weld weld = welds[(flags >> 3) & 3];
  const double scale = scales[(flags >> 5) & 3];

  const MeshFile m = readWith(data, size, format, weld, 1.0);
  checkOutcome(m, size);
  if (!m.ok())
    return 0;

  const MeshFile named = readWith(data, size, m.format, weld, 1.0);
  require(named.ok() && sameBits(named.vertices, m.vertices) &&
              named.faces == m.faces && named.encoding == m.encoding,
          "the detected format read as named", named);

  if (m.format == MeshFormat::Stl) {
    const MeshFile corners = readWith(data, size, m.format, Weld::Never, 1.0);
    checkOutcome(corners, size);
    const MeshFile welded = weldModel(corners, true);
    const MeshFile byDefault =
        readWith(data, size, m.format, Weld::Default, 1.0);
    require(byDefault.ok() && sameBits(byDefault.vertices, welded.vertices) &&
                byDefault.faces == welded.faces,
            "STL welding as the model", byDefault);
  } else {
    const MeshFile listed = readWith(data, size, m.format, Weld::Default, 1.0);
    const MeshFile welded = weldModel(listed, false);
    const MeshFile always = readWith(data, size, m.format, Weld::Always, 1.0);
    require(always.ok() && sameBits(always.vertices, welded.vertices) &&
                always.faces == welded.faces,
            "Weld::Always as the model", always);
  }

  if (scale != 1.0) {
    const MeshFile s = readWith(data, size, format, weld, scale);
    checkOutcome(s, size);
    bool overflows = false;
    std::vector<double> expected = m.vertices;
    for (double &x : expected) {
      x *= scale;
      overflows = overflows || !std::isfinite(x);
    }
    if (overflows)
      require(s.status == ReadStatus::NonFinite, "overflow refused", s);
    else
      require(s.ok() && sameBits(s.vertices, expected) && s.faces == m.faces,
              "scaled once", s);
  }
  return 0;
}
