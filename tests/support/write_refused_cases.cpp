// Writes solidprops_refused_cases.m, mesh_refused_cases.m and
// hessian_refused_cases.m, the Octave tests' tables of refused calls of
// solidprops, solidpropsMeshMex and solidpropsHessianMex, from
// refusedCases(), meshRefusedCases() and hessianRefusedCases()
// (refused_calls.cpp), each case at every result count of resultCountsToRun
// and only those whose arguments a host can hold.
// Usage: write_refused_cases <solidprops_refused_cases.m>
// <mesh_refused_cases.m> <hessian_refused_cases.m>
#include "tests/support/refused_calls.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using solidprops::support::ArgSpec;
using solidprops::support::HostCase;

// Doubling a single quote is how an Octave single-quoted string holds one, so can't becomes
// 'can''t'. Nothing else needs escaping there: a backslash stays as it is.
std::string quoted(const std::string &text) {
  std::string out = "'";
  for (char ch : text)
    out += ch == '\'' ? std::string("''") : std::string(1, ch);
  return out + "'";
}

// Gives a literal that Octave reads back to the same double: 17 significant digits are enough for
// any finite one, so 0.1 becomes 0.10000000000000001. NaN, the infinities and zero are spelled out
// first, and the sign of -0 is kept.
std::string number(double x) {
  if (std::isnan(x))
    return "NaN";
  if (std::isinf(x))
    return x < 0 ? "-Inf" : "Inf";
  if (x == 0.0)
    return std::signbit(x) ? "-0" : "0";
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

// The values are column-major and reshape fills by columns, so they go out in stored order: 1 to 6
// as 2 x 3 gives reshape([1 2 3 4 5 6], 2, 3). An argument without values becomes zeros of its
// shape, which also covers sizes such as 0 x 3.
std::string doubles(const ArgSpec &a) {
  const std::string shape =
      std::to_string(a.rows) + ", " + std::to_string(a.cols);
  if (a.values.empty())
    return "zeros(" + shape + ")";
  std::string list;
  for (double x : a.values)
    list += (list.empty() ? "" : " ") + number(x);
  return "reshape([" + list + "], " + shape + ")";
}

// Builds the double expression first and wraps it in a conversion to the class. Adding 48 turns 0
// to 9 into digit characters. complex() keeps the result complex even when the imaginary part is
// 0, which plain addition would not.
std::string argument(const ArgSpec &a) {
  const std::string x = doubles(a);
  if (a.arrayClass == "double") {
    if (a.complex)
      return "complex(" + x + ", " + number(a.imaginary) + ")";
    return a.sparse ? "sparse(" + x + ")" : x;
  }
  if (a.arrayClass == "logical")
    return "(" + x + " ~= 0)";
  if (a.arrayClass == "char")
    return "char(" + x + " + 48)";
  if (a.arrayClass == "cell")
    return "num2cell(" + x + ")";
  if (a.arrayClass == "struct")
    return "struct('x', " + x + ")";
  if (a.arrayClass == "function_handle")
    return "@sin";
  return a.arrayClass + "(" + x + ")"; // single, int32, uint8
}

// One table as the function named after the file.
bool writeTable(const char *path, const char *gateway,
                const std::vector<HostCase> &table) {
  std::FILE *out = std::fopen(path, "w");
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return false;
  }
  std::string name = path;
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
  // build/mesh_refused_cases.m gives mesh_refused_cases, the name Octave needs the function to
  // share with its file.
  name = name.substr(name.find_last_of('/') + 1);
  name = name.substr(0, name.rfind(".m"));
  std::string upper;
  for (char ch : name)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::fprintf(
      out,
      "function cases = %s()\n"
      "%% %s  Every call that %s must refuse.\n"
      "%%   CASES = %s() returns a cell array with one row per\n"
      "%%   case and the columns\n"
      "%%     1 name     short name of the case\n"
      "%%     2 nout     number of outputs asked for\n"
      "%%     3 args     cell array of the inputs\n"
      "%%     4 id       the error identifier, exactly\n"
      "%%     5 message  the end of the error message (hosts may prefix it)\n"
      "%%   Written at build time by tests/support/write_refused_cases.cpp "
      "from the\n"
      "%%   table of tests/support/refused_calls.cpp, which the C++ tests run "
      "too.\n"
      "cases = {\n",
      name.c_str(), upper.c_str(), gateway, upper.c_str());
  for (const HostCase &c : table) {
    if (!solidprops::support::hostCanHold(c))
      continue;
    // One case gives one row per result count, and withResultCount changes the name too, so a
    // failing row can be told from its neighbours.
    for (int nout : solidprops::support::resultCountsToRun(c)) {
      const HostCase run = solidprops::support::withResultCount(c, nout);
      std::string args;
      for (const ArgSpec &a : run.args)
        args += (args.empty() ? "" : ", ") + argument(a);
      std::fprintf(out, "  %s, %d, {%s}, %s, %s;\n", quoted(run.name).c_str(),
                   run.nout, args.c_str(), quoted(run.id).c_str(),
                   quoted(run.message).c_str());
    }
  }
  std::fputs("};\nend\n", out);
  // Buffered text may reach the disk only here, so a full disk can show up as a failed close.
  return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: %s SOLIDPROPS_CASES.m MESH_CASES.m HESSIAN_CASES.m\n",
                 argv[0]);
    return 2;
  }
  // The && stops at the first table that cannot be written, so later files are then left untouched
  // and the exit status is 1.
  const bool ok =
      writeTable(argv[1], "solidprops", solidprops::support::refusedCases()) &&
      writeTable(argv[2], "solidpropsMeshMex",
                 solidprops::support::meshRefusedCases()) &&
      writeTable(argv[3], "solidpropsHessianMex",
                 solidprops::support::hessianRefusedCases());
  return ok ? 0 : 1;
}
