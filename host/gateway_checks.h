// The tests the gateway makes before any result exists, as small functions
// that only answer or format; the gateway itself raises every error, so that
// each error path is visible in one place.
#ifndef SOLIDPROPS_HOST_GATEWAY_CHECKS_H
#define SOLIDPROPS_HOST_GATEWAY_CHECKS_H

#include "core/mass_properties.h"

#include <cstddef>
#include <cstdint>

namespace solidprops::host {

/// A row or column count as a host reports it: 64 bits, the type of the MEX
/// interface's mwSize, so that every host passes its counts unconverted.
/// Its own name keeps the MEX declarations out of the front ends that are
/// no MEX host (the Python module).
using HostSize = std::size_t;

/// P1, P2, P3, T, D.
constexpr int kArgumentCount = 5;

/// props, grads, dirDerivs.
constexpr int kResultCount = 3;

/// Room for any message formatMessage* writes, terminator included.
constexpr std::size_t kMessageSize = 256;

/// The identifier and the two messages of the shape tests. Callers match on
/// these texts exactly as they stand, the misspelt "matices" included, so
/// every other use refers to these definitions.
constexpr const char *kShapeErrorId = "MATLAB:matchdims";
constexpr const char *kColumnCountMessage = "All matrices must have 3 columns.";
constexpr const char *kSizeMismatchMessage =
    "Dimensions of matices do not match.";

/// Row and column counts of the five arguments, in position order, as the
/// host reports them (full 64-bit values).
struct InputSizes {
  HostSize rows[kArgumentCount];
  HostSize cols[kArgumentCount];
};

/// The call is defined for exactly five arguments.
bool acceptsArgumentCount(int nrhs);

/// The call has three results; asking for more is an error. Zero is fine: the
/// host still takes the first result (as ans).
bool acceptsResultCount(int nlhs);

/// How many result slots the gateway stores: the first nlhs, and always slot
/// 0, which the host has room for even when nlhs is 0.
int storedResultCount(int nlhs);

/// The message for an argument that is not a real, full double matrix,
/// naming it by position (0 to 4).
const char *inputTypeMessage(int position);

/// Column test: every input has exactly three columns, tested in the order
/// P1 = 3, then P2, P3, T, D each equal to P1.
bool haveThreeColumns(const InputSizes &sizes);

/// Size test: P2, P3 and T have the rows and columns of P1, tested in that
/// order (rows before columns for each). D's rows are free.
bool haveMatchingSizes(const InputSizes &sizes);

/// N fits the core's signed 32-bit count.
bool fitsTriangleCount(HostSize rows);

/// V is at most kMaxVertexCount, so that 3V, 10V and 30V fit signed 32 bits.
bool fitsVertexCount(HostSize rows);

/// The low 32 bits of a host count, as the core's signed count.
std::int32_t lowCount(HostSize count);

/// Writes a vertex number to text as a user would type it: the shortest
/// decimal form that reads back to the same double ("2.5", "-0", "1e+300",
/// "4294967297"), and NaN, Inf and -Inf by those names.
void formatVertexNumber(double value, char *text, std::size_t size);

/// The message for an invalid vertex number, naming its 1-based row and
/// column of T and its value. Contains no '%'.
void formatVertexNumberMessage(const InvalidVertexNumber &bad, std::int32_t V,
                               char *text, std::size_t size);

/// The message for a row count of P1, P2, P3 and T above kMaxTriangleCount.
void formatTriangleCountMessage(HostSize rows, char *text, std::size_t size);

/// The message for a row count of D above kMaxVertexCount.
void formatVertexCountMessage(HostSize rows, char *text, std::size_t size);

// ---------------------------------------------------------------------------
// The mesh entry point, solidpropsMeshMex(V, F, D, O) and
// solidpropsMeshMex(F, nv), which solidpropsMesh calls once it has parsed its
// arguments. Its identifiers and messages are those of solidpropsMesh.

/// V, F, D, O; and V, F, D, O, checkClosure, which also returns the
/// closure report after the results; and V, F, D, O, checkClosure,
/// summation (0 accurate, the default, or 1 sequential).
constexpr int kMeshArgumentCount = 4;
constexpr int kCheckedMeshArgumentCount = 5;
constexpr int kSummedMeshArgumentCount = 6;

/// The most result slots a gateway fills: three results and the report.
constexpr int kMaxResultSlots = kResultCount + 1;

/// F, nv: the closure check; F, nv, quick: the quick one.
constexpr int kClosureArgumentCount = 2;
constexpr int kQuickClosureArgumentCount = 3;

/// The messages for an argument of the mesh entry point that is not a
/// real, full double matrix, by position (V, F, D, O, checkClosure,
/// summation).
const char *const *meshInputTypeMessages();

/// Row and column counts of V, F, D, O, checkClosure and summation.
struct MeshSizes {
  HostSize rows[kSummedMeshArgumentCount];
  HostSize cols[kSummedMeshArgumentCount];
};

/// The first shape that is wrong, in the order V, F, D, O: V and F have 3
/// columns, D is empty (no directions) or has V's rows and 3 columns, O is
/// empty (the default point) or holds 3 elements.
enum class MeshShapeError { none, vertices, faces, directions, origin };
MeshShapeError findMeshShapeError(const MeshSizes &sizes);

/// O holds a point: 1 x 3 or 3 x 1, the counts compared one by one (their
/// product could wrap around to 3).
bool isPoint(HostSize rows, HostSize cols);

/// The identifier and message of a shape error; the directions are called
/// by the name the entry point gives them.
const char *meshShapeErrorId(MeshShapeError error);
void formatMeshShapeMessage(MeshShapeError error, const MeshSizes &sizes,
                            char *text, std::size_t size,
                            const char *directions = "D");

/// The messages for a face or vertex list longer than the core supports.
void formatFaceCountMessage(HostSize rows, char *text, std::size_t size);
void formatMeshVertexCountMessage(HostSize rows, char *text, std::size_t size);

/// "Vertex 3 is not finite: ..." or "Vertices 1, 4, ... (9 in all) are not
/// finite: ...", the rows 1-based.
void formatNonFiniteVertexMessage(const NonFiniteVertices &bad, char *text,
                                  std::size_t size);

/// The message for a face's vertex number that is not a whole number from 1
/// to nv, naming the 1-based face and corner and showing the number as
/// formatVertexNumber does.
void formatFaceIndexMessage(const InvalidVertexNumber &bad, std::int32_t nv,
                            char *text, std::size_t size);

/// The message for an argument of the closure form that is not a real,
/// full double matrix (F, nv).
const char *closureInputTypeMessage(int position);

/// nv is a whole number from 0 to kMaxVertexCount.
bool isVertexCount(double nv);
constexpr const char *kVertexCountMessage =
    "nv must be one whole number from 0 to 71582788, the vertex count.";

/// The closure check as one row of doubles, every count and number exact:
/// the boundary, over-shared, same-wound and degenerate counts; then the
/// first boundary edge, over-shared edge and same-wound pair, each as its
/// face (1-based row of F) and the vertex numbers it runs from and to; then
/// the first degenerate face. 0 where there is none.
constexpr int kClosureReportLength = 14;
void closureReport(const SurfaceClosure &closure,
                   double report[kClosureReportLength]);

} // namespace solidprops::host

#endif // SOLIDPROPS_HOST_GATEWAY_CHECKS_H
