/*
 * Turns one mesh file into a filled PartReport, stopping at the first failure. reportPart reads
 * the mesh, plans and computes its mass properties, counts closure defects when the plan finds
 * unbalanced edges, and then derives mass, density, inertia, principal axes and the bounding box.
 * Hard failures leave through failed; an open surface or a negative volume goes through flag,
 * which adds a warning and lets the work go on or, under strict, ends it. The order matters: the
 * division by the volume comes after the tests that reject a zero or non-finite one.
 */
#include "cli/part_report.h"

#include "cli/exit_codes.h"
#include "mesh_files/read_mesh.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

namespace solidprops {
namespace cli {

namespace {

// Takes the report by value, so what was filled in before the failure, such as format and counts,
// goes back with the error.
PartReport failed(PartReport report, int code, std::string message) {
  report.exitCode = code;
  report.error = std::move(message);
  return report;
}

/// A warning, or with strict the error that stops the file.
bool flag(PartReport &report, bool strict, const std::string &text) {
  if (strict) {
    report.exitCode = kExitMesh;
    report.error = report.file + ": " + text;
    return false;
  }
  report.warnings.push_back(report.file + ": warning: " + text);
  return true;
}

void findUsedBox(const mesh_files::MeshFile &mesh, PartReport &report) {
  const double *X = mesh.vertices.data();
  // The box starts at a vertex that a face uses, not at zero, which would stretch the box to the
  // origin.
  const std::int32_t first = mesh.faces.empty() ? 0 : mesh.faces[0];
  for (int c = 0; c < 3; ++c)
    report.boxMin[c] = report.boxMax[c] = X[3 * first + c];
  auto extend = [&](std::ptrdiff_t v) {
    for (int c = 0; c < 3; ++c) {
      const double x = X[3 * v + c];
      report.boxMin[c] = x < report.boxMin[c] ? x : report.boxMin[c];
      report.boxMax[c] = x > report.boxMax[c] ? x : report.boxMax[c];
    }
  };
  // Welded STL vertices are all corners of triangles: one pass in order
  // over the shorter list. Other formats may list vertices no face uses.
  if (mesh.format == mesh_files::MeshFormat::Stl)
    for (std::ptrdiff_t v = 0; v < mesh.vertexCount(); ++v)
      extend(v);
  else
    for (const std::int32_t v : mesh.faces)
      extend(v);
}

} // namespace

std::string describeClosure(const SurfaceClosure &c) {
  std::string text = std::to_string(c.boundaryEdges) + " boundary edges, " +
                     std::to_string(c.overSharedEdges) +
                     " edges shared by more than two faces, " +
                     std::to_string(c.sameWoundPairs) +
                     " pairs of faces wound the same way";
  const char *const kinds[3] = {"boundary edge", "over-shared edge",
                                "same-wound pair"};
  // A negative face marks a kind with no example. Vertex numbers are stored from 1 and the face
  // from 0: from 5, to 8, face 2 prints "4 -> 7 in triangle 2".
  const FaceEdge *const first[3] = {
      &c.firstBoundaryEdge, &c.firstOverSharedEdge, &c.firstSameWoundPair};
  // 0-based triangles and vertices, as the Python front end counts them.
  for (int k = 0; k < 3; ++k)
    if (first[k]->face >= 0)
      text += std::string("; the first ") + kinds[k] + " is " +
              std::to_string(first[k]->from - 1) + " -> " +
              std::to_string(first[k]->to - 1) + " in triangle " +
              std::to_string(first[k]->face);
  return text;
}

PartReport reportPart(const std::string &path, const PartOptions &options) {
  PartReport report;
  report.file = path;
  mesh_files::ReadOptions read;
  read.scale = options.scale;
  const mesh_files::MeshFile mesh = mesh_files::readMeshFile(path, read);
  if (!mesh.ok())
    return failed(report,
                  mesh.status == mesh_files::ReadStatus::NonFinite ? kExitMesh
                                                                   : kExitInput,
                  mesh.message);
  report.format = mesh_files::describeFormat(mesh.format, mesh.encoding);
  report.triangles = mesh.faceCount();
  report.vertices = mesh.vertexCount();
  if (report.triangles == 0)
    return failed(report, kExitMesh, path + ": the file holds no triangles");

  const std::int32_t nv = mesh.vertexCount();
  // The views are built from pointers into mesh, so mesh must stay alive and unresized until the
  // last use of request.
  MeshRequest request = {rowMajorVertices(nv, mesh.vertices.data()),
                         rowMajorFaces(mesh.faceCount(), mesh.faces.data()),
                         {0, 3, nullptr},
                         options.originFrame,
                         {0.0, 0.0, 0.0},
                         true,
                         WantedResults::props,
                         options.summation};
  // 64-bit words give the buffer 8-byte alignment. The byte count is rounded up: 17 bytes become
  // (17 + 7) / 8 = 3 words.
  std::vector<std::uint64_t> scratch;
  try {
    scratch.resize((meshScratchSize(request) + 7) / 8);
  } catch (const std::bad_alloc &) {
    return failed(report, kExitInput, path + ": out of memory");
  }
  const MeshPlan plan = planMeshMassProperties(request, scratch.data());
  // The reader refuses what the plan checks; this guards the wiring.
  if (plan.fault != MeshFault::none)
    return failed(report, kExitInput,
                  path + ": the core refuses the mesh (fault " +
                      std::to_string(static_cast<int>(plan.fault)) + ")");
  computeMeshMassProperties(plan, {{kQuantityCount, 1, report.props}, {}, {}},
                            scratch.data());

  // The quick verdict rides on the pass that computes the props; the exact
  // counts, a pass as long again, only where it fails, as in the other
  // front ends.
  report.closed = plan.balancedEdges;
  if (!report.closed) {
    // Uninitialised: the count overwrites what it reads.
    std::unique_ptr<unsigned char[]> closureScratch(
        new (std::nothrow) unsigned char[surfaceClosureScratchSize(
            mesh.faceCount(), nv)]);
    if (!closureScratch)
      return failed(report, kExitInput, path + ": out of memory");
    report.closureCounted = true;
    report.closure =
        checkSurfaceClosure(request.faces, nv, closureScratch.get());
    if (!flag(report, options.strict,
              "the surface is not closed: " + describeClosure(report.closure) +
                  "; its results depend on the frame"))
      return report;
  }

  const double Vol = report.props[0];
  // Tested before the finite check so that a flat mesh gets this message even if its centroid came
  // out as NaN. A NaN volume compares unequal to zero and falls through to the next test.
  if (Vol == 0.0)
    return failed(report, kExitMesh,
                  path + ": the volume is zero (a flat or empty surface): "
                         "no centroid or inertia");
  for (const double p : report.props)
    if (!std::isfinite(p))
      return failed(report, kExitMesh,
                    path + ": the mass properties are not finite (NaN or "
                           "Inf): the coordinates are too large");
  if (Vol < 0.0 &&
      !flag(report, options.strict,
            "the volume is negative: the triangles are wound inward "
            "(normals pointing into the solid)"))
    return report;

  double factor = 1.0;
  // Either input fixes the other through the volume, which is non-zero here: mass 6 in volume 2
  // gives density 3, and density 3 gives mass 6 back. A given positive mass with a negative volume
  // yields a negative density.
  if (options.hasDensity || options.hasMass) {
    report.weighted = true;
    report.density = options.hasDensity ? options.density : options.mass / Vol;
    report.mass = options.hasDensity ? options.density * Vol : options.mass;
    factor = report.density;
  }
  const double *I = report.props + 4; // Ixx Iyy Izz Ixy Iyz Ixz
  // Expands the six stored entries into both halves of the symmetric matrix: row 2, column 0 and
  // row 0, column 2 both read index 5, Ixz.
  const int entry[3][3] = {{0, 3, 5}, {3, 1, 4}, {5, 4, 2}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      report.inertia[r][c] = factor * I[entry[r][c]];
  report.principal = findPrincipalInertia(report.inertia);

  if (options.hasAbout) {
    report.hasAbout = true;
    // The centroid is in metres, so the point is converted first: 10 at scale 0.001 becomes 0.01.
    for (int c = 0; c < 3; ++c)
      report.about[c] = options.about[c] * options.scale;
    // The weight has to match the tensor: the mass once the density has been multiplied in, the
    // volume otherwise.
    moveTensorToPoint(report.inertia, report.weighted ? report.mass : Vol,
                      report.props + 1, report.about, report.aboutInertia);
  }
  findUsedBox(mesh, report);
  return report;
}

} // namespace cli
} // namespace solidprops
