// The gateway of solidpropsReadMex, the compiled half of solidpropsRead,
// over a host of gateways.h: [V, F] = solidpropsReadMex(name, scale) reads a
// mesh file with mesh_files::readMeshFile. The name comes as the doubles of
// its UTF-8 bytes (solidpropsRead converts it), so that the host's interface
// stays the doubles of every other gateway.
#ifndef SOLIDPROPS_HOST_READ_GATEWAY_H
#define SOLIDPROPS_HOST_READ_GATEWAY_H

#include "host/gateways.h"
#include "mesh_files/read_mesh.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

namespace solidprops::host {

/// Room for the reader's one-line message with a long path in it.
constexpr std::size_t kReadMessageSize = 4096;

/// The bytes of a name passed as doubles, or false when one is not a byte
/// from 1 to 255.
inline bool namePathOf(const double *codes, std::size_t count,
                       std::string &path) {
  path.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    const double c = codes[k];
    if (!(c >= 1.0 && c <= 255.0) ||
        c != static_cast<double>(static_cast<int>(c)))
      return false;
    path[k] = static_cast<char>(static_cast<unsigned char>(c));
  }
  return true;
}

/// Reads the file into `mesh`, or leaves its message in `message`: the
/// host's error then unwinds no vector of the reader's.
inline bool readMeshInto(const std::string &path, double scale,
                         mesh_files::MeshFile &mesh,
                         char message[kReadMessageSize]) {
  mesh_files::ReadOptions options;
  options.scale = scale;
  try {
    mesh = mesh_files::readMeshFile(path, options);
  } catch (const std::bad_alloc &) {
    std::snprintf(message, kReadMessageSize, "%s: out of memory", path.c_str());
    return false;
  }
  if (mesh.ok())
    return true;
  std::snprintf(message, kReadMessageSize, "%s", mesh.message.c_str());
  mesh = mesh_files::MeshFile{};
  return false;
}

/// [V, F] = solidpropsReadMex(name, scale): V nv x 3, F N x 3 with 1-based
/// vertex numbers, both double.
template <class Host> void runSolidpropsRead(Host &host) {
  require(host, host.argumentCount() == 2, "solidprops:inputCount",
          "Expected solidpropsReadMex(name, scale).");
  require(host, host.resultCount() <= 2, "solidprops:outputCount",
          "Expected at most two outputs: [V, F] = solidpropsReadMex(name, "
          "scale).");
  for (int k = 0; k < 2; ++k)
    require(host, host.isRealFullDouble(k), "solidprops:inputType",
            k == 0 ? "name must be the doubles of the file name's bytes."
                   : "scale must be a real double.");
  const double *name = host.data(0);
  const double *scale = host.data(1);
  const mwSize nameRows = host.rows(0), nameCols = host.cols(0);
  require(host, host.rows(1) == 1 && host.cols(1) == 1, "solidprops:inputType",
          "scale must be a real double scalar.");
  std::string path;
  require(host,
          nameRows == 1 && nameCols > 0 &&
              namePathOf(name, static_cast<std::size_t>(nameCols), path),
          "solidprops:inputType",
          "name must be a row of the file name's bytes, none of them zero.");

  char message[kReadMessageSize];
  mesh_files::MeshFile mesh;
  if (!readMeshInto(path, scale[0], mesh, message)) {
    std::string().swap(path);
    host.fail("solidprops:meshFile", message);
  }
  const auto nv = static_cast<std::size_t>(mesh.vertexCount());
  const auto N = static_cast<std::size_t>(mesh.faceCount());
  host.createResult(0, mesh.vertexCount(), 3);
  if (host.resultCount() >= 2)
    host.createResult(1, mesh.faceCount(), 3);
  // Row-major to the host's column-major, and 0-based to 1-based numbers.
  double *V = host.resultData(0);
  for (std::size_t i = 0; i < nv; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      V[j * nv + i] = mesh.vertices[i * 3 + j];
  if (host.resultCount() >= 2) {
    double *F = host.resultData(1);
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t j = 0; j < 3; ++j)
        F[j * N + i] = static_cast<double>(mesh.faces[i * 3 + j]) + 1.0;
  }
}

} // namespace solidprops::host

#endif // SOLIDPROPS_HOST_READ_GATEWAY_H
