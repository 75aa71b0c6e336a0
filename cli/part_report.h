// The report of one mesh file: read, welded, scaled to metres, its mass
// properties from the checked mesh operation of the core, its closure,
// and what follows from them (mass, principal axes, the tensor about a
// point, the bounding box).
#ifndef SOLIDPROPS_CLI_PART_REPORT_H
#define SOLIDPROPS_CLI_PART_REPORT_H

#include "cli/principal_axes.h"
#include "core/mesh_operation.h"
#include "core/surface_closure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace solidprops {
namespace cli {

/// What the command line asks of every file.
struct PartOptions {
  /// Multiplies every coordinate as read: the file's unit in metres.
  double scale = 1.0;
  /// At most one of the two: the density in kg/m^3, or the mass in kg.
  bool hasDensity = false;
  double density = 0.0;
  bool hasMass = false;
  double mass = 0.0;
  /// The frame at the coordinate origin instead of the centre of the
  /// bounding box (the core's default, accurate far from the origin).
  bool originFrame = false;
  Summation summation = Summation::accurate;
  /// A point in the file's unit (scaled as the vertices are) about which
  /// the tensor is also given.
  bool hasAbout = false;
  double about[3] = {0.0, 0.0, 0.0};
  /// An open surface or a negative volume is an error, not a warning.
  bool strict = false;
};

struct PartReport {
  std::string file;
  /// kExitOk, or the code of cli/exit_codes.h for the reason it failed.
  int exitCode = 0;
  /// One line naming the file, when it failed; nothing else is then set.
  std::string error;
  /// One line each, naming the file.
  std::vector<std::string> warnings;

  std::string format; ///< "binary STL", ...
  std::int64_t triangles = 0, vertices = 0;
  /// Every edge used as often one way as the other (the quick verdict of
  /// the core, MeshPlan::balancedEdges): the results do not depend on the
  /// frame.
  bool closed = false;
  /// The exact counts, formed only for a surface that is not closed.
  bool closureCounted = false;
  SurfaceClosure closure{};
  /// The ten mass properties in metres (Vol, cx, cy, cz, Ixx, ..., Ixz) at
  /// unit density: the volume's geometric tensor, m^5.
  double props[kQuantityCount] = {};
  /// Whether a density or a mass was given, and then both.
  bool weighted = false;
  double density = 0.0, mass = 0.0;
  /// The central tensor, mass-weighted (kg m^2) when weighted, else the
  /// volume's (m^5).
  Tensor inertia = {};
  PrincipalInertia principal{};
  bool hasAbout = false;
  double about[3] = {}; ///< the point in metres
  Tensor aboutInertia = {};
  /// Of the vertices that the faces use, in metres.
  double boxMin[3] = {}, boxMax[3] = {};

  bool ok() const { return exitCode == 0; }
};

/// Reads and measures one file; never throws for a bad file (the report
/// says what is wrong).
PartReport reportPart(const std::string &path, const PartOptions &options);

/// "3 boundary edges, 0 edges shared by more than two faces, ..." with the
/// first edge of each kind: the words of the other front ends.
std::string describeClosure(const SurfaceClosure &closure);

} // namespace cli
} // namespace solidprops

#endif // SOLIDPROPS_CLI_PART_REPORT_H
