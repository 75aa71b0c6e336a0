/*
 * Runs the same inputs through each available path and the dispatched operations, and reports
 * where the results depart from a wanted set. compareEveryEvaluation takes the list from
 * everyEvaluation, has evaluate allocate and pre-fill the results, and passes them to
 * compareResult, which adds at most one line per result. Evaluation::run is the one place where an
 * operation and a path become a call into the core.
 */
#include "tests/support/evaluations.h"

#include "tests/support/bits.h"

namespace solidprops::support {

namespace {

const char *operationName(Operation operation) {
  // Indexed by the enumerator's value, so the order must be that of Operation.
  static const char *const names[] = {"computeMassProperties",
                                      "computeMassPropertiesOnly",
                                      "computeMassPropertiesAndGradients"};
  return names[static_cast<int>(operation)];
}

void compareResult(const char *what, const std::vector<double> &got,
                   const std::vector<double> &want, bool nanMatchesNaN,
                   const std::string &who, std::vector<std::string> &out) {
  const std::size_t j = firstDifference(got, want, nanMatchesNaN);
  // Sizes come first: firstDifference reports a size mismatch as element 0, and reading that
  // element from an empty vector would be out of bounds. The row in the message counts from 0 in
  // columns of ten, so element 23 is in row 3.
  if (got.size() != want.size())
    out.push_back(who + ": " + what + " has " + std::to_string(got.size()) +
                  " elements, not " + std::to_string(want.size()));
  else if (j < got.size())
    out.push_back(who + ": " + what + " element " + std::to_string(j) +
                  " (row " + std::to_string(j % 10) + ") is " +
                  describeBits(got[j]) + ", expected " + describeBits(want[j]));
}

} // namespace

std::string Evaluation::name() const {
  return std::string(operationName(operation)) + " on " +
         (dispatched ? std::string("the dispatched path")
                     : std::string("the ") + pathName(path) + " path");
}

// Results that an operation does not produce are not handed to it, so they keep what the caller
// put there.
void Evaluation::run(const InputViews &in, const ResultViews &out) const {
  switch (operation) {
  case Operation::propsGradsAndDirDerivs:
    if (dispatched)
      computeMassProperties(in.P1, in.P2, in.P3, in.T, in.D, out.props,
                            out.grads, out.dirDerivs);
    else
      computeMassPropertiesWith(path, in.P1, in.P2, in.P3, in.T, in.D,
                                out.props, out.grads, out.dirDerivs);
    return;
  case Operation::propsOnly:
    if (dispatched)
      computeMassPropertiesOnly(in.P1, in.P2, in.P3, out.props);
    else
      computeMassPropertiesOnlyWith(path, in.P1, in.P2, in.P3, out.props);
    return;
  case Operation::propsAndGrads:
    if (dispatched)
      computeMassPropertiesAndGradients(in.P1, in.P2, in.P3, in.T, out.props,
                                        out.grads);
    else
      computeMassPropertiesAndGradientsWith(path, in.P1, in.P2, in.P3, in.T,
                                            out.props, out.grads);
    return;
  }
}

std::vector<EvaluationPath> availablePaths() {
  std::vector<EvaluationPath> paths;
  // The order matters: a caller that takes the first path as its reference gets the
  // straightforward one.
  for (EvaluationPath path : {EvaluationPath::straightforward,
                              EvaluationPath::portable, EvaluationPath::avx2})
    if (isEvaluationPathAvailable(path))
      paths.push_back(path);
  return paths;
}

std::vector<Evaluation> everyEvaluation() {
  const Operation operations[3] = {Operation::propsGradsAndDirDerivs,
                                   Operation::propsOnly,
                                   Operation::propsAndGrads};
  std::vector<Evaluation> all;
  for (Operation operation : operations) {
    for (EvaluationPath path : availablePaths())
      all.push_back({false, path, operation});
    // The path in a dispatched entry is only filler, as name and run ignore it. With all three
    // paths available the list holds 3 x (3 + 1) = 12 entries.
    all.push_back({true, EvaluationPath::portable, operation});
  }
  return all;
}

// The inputs are taken by value because the views need pointers into storage that lasts for the
// call; c provides it.
Results evaluate(const Evaluation &e, CornerMatrices c) {
  const double unwritten = fromBits(kUnwrittenBits);
  const std::size_t V = static_cast<std::size_t>(c.V);
  // Ten quantities per column: grads has three columns per vertex and dirDerivs one, so 8 vertices
  // give 240 and 80 elements.
  Results r{std::vector<double>(10, unwritten),
            std::vector<double>(30 * V, unwritten),
            std::vector<double>(10 * V, unwritten)};
  const InputViews in{{c.N, 3, c.P1.data()},
                      {c.N, 3, c.P2.data()},
                      {c.N, 3, c.P3.data()},
                      {c.N, 3, c.T.data()},
                      {c.V, 3, c.D.data()}};
  e.run(in, {{10, 1, r.props.data()},
             {10, 3 * c.V, r.grads.data()},
             {10, c.V, r.dirDerivs.data()}});
  return r;
}

Results evaluateStraightforward(const CornerMatrices &c) {
  return evaluate({false, EvaluationPath::straightforward,
                   Operation::propsGradsAndDirDerivs},
                  c);
}

// The straightforward path is run again here too, so a want that came from it also checks that the
// path repeats its own bits.
std::vector<std::string> compareEveryEvaluation(const CornerMatrices &c,
                                                const Results &want,
                                                bool nanMatchesNaN) {
  std::vector<std::string> differences;
  for (const Evaluation &e : everyEvaluation()) {
    const Results got = evaluate(e, c);
    const std::string who = c.name + ", " + e.name();
    compareResult("props", got.props, want.props, nanMatchesNaN, who,
                  differences);
    // A result that the operation leaves alone still holds the pre-fill and would be reported as
    // different, so it is skipped.
    if (e.writesGrads())
      compareResult("grads", got.grads, want.grads, nanMatchesNaN, who,
                    differences);
    if (e.writesDirDerivs())
      compareResult("dirDerivs", got.dirDerivs, want.dirDerivs, nanMatchesNaN,
                    who, differences);
  }
  return differences;
}

} // namespace solidprops::support
