#include "tests/support/host_calls.h"

#include <utility>

namespace solidprops::support {

ArgSpec doubleArg(mwSize rows, mwSize cols, std::vector<double> values) {
  ArgSpec a;
  a.rows = rows;
  a.cols = cols;
  a.values = std::move(values);
  return a;
}

ArgSpec unbackedArg(mwSize rows, mwSize cols) {
  ArgSpec a;
  a.rows = rows;
  a.cols = cols;
  a.unbacked = true;
  return a;
}

std::vector<ArgSpec> callArgs(const CornerMatrices &c) {
  const mwSize N = static_cast<mwSize>(c.N), V = static_cast<mwSize>(c.V);
  // The first four have a row per triangle, D a row per vertex.
  return {doubleArg(N, 3, c.P1), doubleArg(N, 3, c.P2), doubleArg(N, 3, c.P3),
          doubleArg(N, 3, c.T), doubleArg(V, 3, c.D)};
}

bool hostCanHold(const HostCase &c) {
  for (const ArgSpec &a : c.args)
    if (a.unbacked)
      return false;
  return true;
}

mxArray *makeArgument(const ArgSpec &a, bool &known) {
  using standin::ArrayClass;
  const struct {
    const char *name;
    ArrayClass arrayClass;
  } classes[] = {{"double", ArrayClass::Double},
                 {"single", ArrayClass::Single},
                 {"int32", ArrayClass::Int32},
                 {"uint8", ArrayClass::Uint8},
                 {"logical", ArrayClass::Logical},
                 {"char", ArrayClass::Char},
                 {"cell", ArrayClass::Cell},
                 {"struct", ArrayClass::Struct},
                 {"function_handle", ArrayClass::FunctionHandle}};
  // An unknown class name leaves the class at Double, so an array is still returned; the caller
  // has to look at known before using it as the case describes.
  known = false;
  ArrayClass arrayClass = ArrayClass::Double;
  for (const auto &c : classes)
    if (a.arrayClass == c.name) {
      known = true;
      arrayClass = c.arrayClass;
    }
  // Tested before the class, since there are no values to pass on; class name, complex and sparse
  // have no effect on such an argument.
  if (a.unbacked)
    return standin::makeUnbacked(a.rows, a.cols);
  // Only a real, full double array is given the values.
  if (arrayClass == ArrayClass::Double && !a.complex && !a.sparse)
    return standin::makeDouble(a.rows, a.cols, a.values);
  return standin::makeArray(arrayClass, a.rows, a.cols, a.complex, a.sparse);
}

CornerMatrices hostCube() {
  return expand(makeCube(), patternDirections(8), "cube");
}

CornerMatrices hostTetra() {
  std::vector<Vec3> D(4, Vec3{0, 0, 0});
  D[3] = {1, 1, 1};
  return expand(makeTetra(), D, "tetra");
}

} // namespace solidprops::support
