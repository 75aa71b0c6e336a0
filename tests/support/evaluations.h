// Every way of evaluating the three results: each evaluation path this
// build and processor can run, and the dispatched public operations, each
// through the three-, one- and two-result operation. Every harness that
// requires "the same bits on every path" (the core tests, the core fuzzer,
// the Windows runner) enumerates them here, so a new path or operation is
// added once.
#ifndef SOLIDPROPS_TESTS_SUPPORT_EVALUATIONS_H
#define SOLIDPROPS_TESTS_SUPPORT_EVALUATIONS_H

#include "core/mass_properties.h"
#include "core/testing/evaluation_paths.h"
#include "tests/support/meshes.h"

#include <string>
#include <vector>

namespace solidprops::support {

using ::solidprops::EvaluationPath;

enum class Operation {
  propsGradsAndDirDerivs, ///< computeMassProperties
  propsOnly,              ///< computeMassPropertiesOnly
  propsAndGrads,          ///< computeMassPropertiesAndGradients
};

struct InputViews {
  ConstColumnMatrix P1, P2, P3, T, D;
};

struct ResultViews {
  ColumnMatrix props, grads, dirDerivs;
};

struct Evaluation {
  bool dispatched; ///< the public operation, on the path it picks
  EvaluationPath path;
  Operation operation;

  std::string name() const;
  bool writesGrads() const { return operation != Operation::propsOnly; }
  bool writesDirDerivs() const {
    return operation == Operation::propsGradsAndDirDerivs;
  }
  /// Reads only the inputs that the operation takes.
  void run(const InputViews &in, const ResultViews &out) const;
};

/// evaluationPathName, for the harnesses' messages.
inline const char *pathName(EvaluationPath path) {
  return evaluationPathName(path);
}
/// The paths that this build and this processor can run, straightforward
/// first.
std::vector<EvaluationPath> availablePaths();
/// Every available path and the dispatched operations, each with every
/// operation.
std::vector<Evaluation> everyEvaluation();

struct Results {
  std::vector<double> props, grads, dirDerivs;
};

/// Runs one evaluation on a copy of the inputs, every result pre-filled
/// with kUnwrittenBits (what the operation does not write keeps it).
Results evaluate(const Evaluation &e, CornerMatrices c);
/// The three results of the straightforward evaluation.
Results evaluateStraightforward(const CornerMatrices &c);

/// Every evaluation against want, bit for bit (or with nanMatchesNaN, any
/// NaN for a NaN): one line for each result that differs, naming the
/// evaluation and the first element; empty when all match.
std::vector<std::string> compareEveryEvaluation(const CornerMatrices &c,
                                                const Results &want,
                                                bool nanMatchesNaN = false);

} // namespace solidprops::support

#endif // SOLIDPROPS_TESTS_SUPPORT_EVALUATIONS_H
