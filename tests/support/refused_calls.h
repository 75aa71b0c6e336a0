// Every call that solidprops must refuse, with its identifier and message,
// and the invariants that every refused call keeps. The one table: the
// stand-in host tests, the Windows runner and the Octave tests (through the
// generated solidprops_refused_cases.m) run it, and the gateway fuzzer
// builds its expected messages from the same functions.
#ifndef SOLIDPROPS_TESTS_SUPPORT_REFUSED_CALLS_H
#define SOLIDPROPS_TESTS_SUPPORT_REFUSED_CALLS_H

#include "tests/host/stand_in_host.h"
#include "tests/support/host_calls.h"

#include <cstdint>
#include <string>
#include <vector>

namespace solidprops::support {

// The messages, exactly as the gateway raises them.
std::string inputCountMessage();
std::string outputCountMessage();
std::string inputTypeMessage(const char *argument);
std::string columnsMessage();
/// Callers match on this text exactly as it stands, spelling included.
std::string dimensionsMessage();
std::string tooManyTrianglesMessage(std::uint64_t rows);
std::string tooManyVerticesMessage(std::uint64_t rows);
/// T(row,corner) is shown, 1-based; V > 0.
std::string vertexNumberMessage(int row, int corner, const std::string &shown,
                                std::int64_t V);
/// The same when D has no rows.
std::string noVertexMessage(int row, int corner, const std::string &shown);

/// The table, every case starting from hostCube(), each with the result
/// count it is written for (3, or 4 for the output count).
std::vector<HostCase> refusedCases();

// ---------------------------------------------------------------------------
// solidpropsMeshMex: the mesh form (V, F, D, O[, checkClosure]) and the
// closure check (F, nv[, quick]).

std::string meshInputCountMessage();
std::string meshOutputCountMessage();
std::string checkedMeshOutputCountMessage();
std::string closureOutputCountMessage();
/// "it is rows x cols", as the host reports them.
std::string meshVerticesMessage(std::uint64_t rows, std::uint64_t cols);
std::string meshFacesMessage(std::uint64_t rows, std::uint64_t cols);
std::string meshDirectionsMessage(std::uint64_t nv, std::uint64_t rows,
                                  std::uint64_t cols);
std::string meshOriginMessage();
std::string faceCountMessage(std::uint64_t rows);
std::string meshVertexCountMessage(std::uint64_t rows);
/// rows: the first min(count, 5) rows of V, 1-based.
std::string nonFiniteVertexMessage(const std::vector<int> &rows, int count);
/// Face r, corner c, 1-based; nv = 0 gives the no-vertex wording.
std::string faceIndexMessage(int face, int corner, const std::string &shown,
                             std::int64_t nv);
std::string vertexCountMessage();
std::string closureFlagMessage();
std::string checkClosureFlagMessage();
std::string summationMessage();

/// The table of solidpropsMeshMex, every mesh-form case starting from the
/// cube with D and O = [] (and checkClosure = 1 in the checked form), every
/// closure case from the cube's F and nv = 8.
std::vector<HostCase> meshRefusedCases();

// ---------------------------------------------------------------------------
// solidpropsHessianMex: the mesh form with W in the place of D, [hvp, curv]
// for W given and H alone for W = [].

std::string hessianInputCountMessage();
std::string hessianOutputCountMessage();
std::string checkedHessianOutputCountMessage();
std::string denseOutputCountMessage();
std::string denseHessianSizeMessage(int nv);

/// The table of solidpropsHessianMex: every mesh-form case of
/// meshRefusedCases() in its words, and the cases of the dense form.
std::vector<HostCase> hessianRefusedCases();

/// The result counts each case is run at: 0, 1 and 3 (0, 1 and 2 where the
/// call gives two results, 0 and 1 where it gives one), so that no test of
/// the gateway is skipped for calls with fewer results; a case about the
/// result count keeps its own.
std::vector<int> resultCountsToRun(const HostCase &c);
/// The case with another result count, its name saying which.
HostCase withResultCount(HostCase c, int nout);

/// What every refused call must leave, checked on the stand-in host after
/// the call: the error raised through the host's error call, with exactly
/// the identifier and message; no result slot written (slots holds
/// slotCount entries, each `unwritten` before the call); no matrix
/// created; every input as it was (inputs made from args). Counts are
/// refused before any other host call, classes before any data is fetched.
/// One line per broken invariant; empty when all hold.
std::vector<std::string>
refusalFaults(const HostCase &c, const standin::GatewayOutcome &outcome,
              mxArray *const *slots, std::size_t slotCount,
              const mxArray *unwritten,
              const std::vector<const mxArray *> &inputs);

} // namespace solidprops::support

#endif // SOLIDPROPS_TESTS_SUPPORT_REFUSED_CALLS_H
