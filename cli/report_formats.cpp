/*
 * Turns finished part reports into a table, a JSON document or CSV, in two stages. formatPart
 * renders one report from its arguments alone, so files can be formatted on separate threads.
 * writeReports then prints these strings in order and adds what belongs to the whole output: the
 * CSV header, the blank lines between table blocks, or the JSON document around the objects. Both
 * stages must get the same settings and format, because units, optional columns and the header
 * depend on them. Warnings appear in the JSON output; the table and the CSV rows leave them out.
 */
#include "cli/report_formats.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>

namespace solidprops {
namespace cli {

namespace {

using nlohmann::ordered_json;

const char *inertiaUnit(const ReportSettings &s) {
  return s.weighted ? "kg m^2" : "m^5";
}

std::string tableNumber(double x) {
  char text[32];
  // -0 says nothing to a reader of the table; JSON and CSV keep it.
  std::snprintf(text, sizeof text, "%.10g", x == 0.0 ? 0.0 : x);
  return text;
}

std::string tableTriple(const double v[3]) {
  return tableNumber(v[0]) + "  " + tableNumber(v[1]) + "  " +
         tableNumber(v[2]);
}

void appendTensor(std::string &out, const Tensor &J) {
  for (int r = 0; r < 3; ++r) {
    const double row[3] = {J[r][0], J[r][1], J[r][2]};
    out += "      " + tableTriple(row) + "\n";
  }
}

std::string tableReport(const PartReport &p, const ReportSettings &s) {
  std::string out = p.file + " (" + p.format +
                    "): " + std::to_string(p.triangles) + " triangles, " +
                    std::to_string(p.vertices) + " vertices, " +
                    (p.closed ? "closed" : "NOT closed") + "\n";
  if (!p.closed)
    out += "  closure: " + describeClosure(p.closure) + "\n";
  out += "  volume: " + tableNumber(p.props[0]) + " m^3\n";
  if (s.weighted) {
    out += "  density: " + tableNumber(p.density) + " kg/m^3\n";
    out += "  mass: " + tableNumber(p.mass) + " kg\n";
  }
  out += "  centroid: " + tableTriple(p.props + 1) + " m\n";
  out += std::string("  inertia about the centroid (") +
         (s.weighted ? "mass-weighted, kg m^2" : "of the volume, m^5") + "):\n";
  appendTensor(out, p.inertia);
  out += std::string("  principal moments: ") +
         tableTriple(p.principal.moments) + " " + inertiaUnit(s) + "\n";
  out += "  principal axes (columns, a right-handed rotation):\n";
  appendTensor(out, p.principal.axes.m);
  if (p.hasAbout) {
    out += "  inertia about (" + tableTriple(p.about) + ") m, " +
           inertiaUnit(s) + ":\n";
    appendTensor(out, p.aboutInertia);
  }
  out += "  bounding box: min " + tableTriple(p.boxMin) + "  max " +
         tableTriple(p.boxMax) + " m\n";
  return out;
}

ordered_json triple(const double v[3]) { return {v[0], v[1], v[2]}; }

ordered_json tensorRows(const Tensor &J) {
  return {triple(J[0]), triple(J[1]), triple(J[2])};
}

ordered_json edgeJson(const FaceEdge &e) {
  if (e.face < 0)
    return nullptr;
  return {{"triangle", e.face}, {"from", e.from - 1}, {"to", e.to - 1}};
}

ordered_json jsonReport(const PartReport &p, const ReportSettings &s) {
  const SurfaceClosure &c = p.closure;
  ordered_json j;
  j["file"] = p.file;
  j["format"] = p.format;
  j["triangles"] = p.triangles;
  j["vertices"] = p.vertices;
  j["closed"] = p.closed;
  // Null says that no count was made, which differs from counts of zero.
  if (!p.closureCounted)
    j["closure"] = nullptr;
  else
    j["closure"] = {{"boundary_edges", c.boundaryEdges},
                    {"over_shared_edges", c.overSharedEdges},
                    {"same_wound_pairs", c.sameWoundPairs},
                    {"degenerate_triangles", c.degenerateFaces},
                    {"first_boundary_edge", edgeJson(c.firstBoundaryEdge)},
                    {"first_over_shared_edge", edgeJson(c.firstOverSharedEdge)},
                    {"first_same_wound_pair", edgeJson(c.firstSameWoundPair)},
                    {"first_degenerate_triangle",
                     c.firstDegenerateFace < 0
                         ? ordered_json(nullptr)
                         : ordered_json(c.firstDegenerateFace)}};
  j["volume"] = p.props[0];
  j["density"] = s.weighted ? ordered_json(p.density) : nullptr;
  j["mass"] = s.weighted ? ordered_json(p.mass) : nullptr;
  j["centroid"] = triple(p.props + 1);
  j["inertia"] = tensorRows(p.inertia);
  j["principal_moments"] = triple(p.principal.moments);
  // The matrix holds the axes as columns, while each inner JSON array is one axis: the first is
  // A[0][0], A[1][0], A[2][0].
  const double(&A)[3][3] = p.principal.axes.m;
  j["principal_axes"] = {{A[0][0], A[1][0], A[2][0]},
                         {A[0][1], A[1][1], A[2][1]},
                         {A[0][2], A[1][2], A[2][2]}};
  if (s.hasAbout)
    j["inertia_about_point"] = {{"point", triple(p.about)},
                                {"inertia", tensorRows(p.aboutInertia)}};
  j["bounding_box"] = {{"min", triple(p.boxMin)}, {"max", triple(p.boxMax)}};
  j["warnings"] = p.warnings;
  return j;
}

// Puts indent before the first line and after each newline. dump escapes newlines inside JSON
// strings, so the ones found here are layout and no value is altered.
std::string indented(const std::string &text, const char *indent) {
  std::string out = indent;
  for (const char ch : text) {
    out += ch;
    if (ch == '\n')
      out += indent;
  }
  return out;
}

std::string jsonText(const ordered_json &j, const char *indent) {
  // A file name need not be UTF-8: its other bytes become U+FFFD rather
  // than an exception.
  return indented(j.dump(2, ' ', false, ordered_json::error_handler_t::replace),
                  indent);
}

void put(std::FILE *out, const std::string &text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

/// The document around the files' objects, which were formatted apart
/// (each on the thread that read its file).
void writeJsonDocument(std::FILE *out, const std::vector<PartReport> &reports,
                       const std::vector<std::string> &parts,
                       const ReportSettings &s) {
  ordered_json head;
  head["units"] = {{"length", "m"},
                   {"volume", "m^3"},
                   {"density", "kg/m^3"},
                   {"mass", "kg"},
                   {"inertia", inertiaUnit(s)}};
  head["inertia_kind"] = s.weighted ? "mass" : "volume";
  head["frame"] = s.originFrame ? "origin" : "centred";
  head["summation"] =
      s.summation == Summation::accurate ? "accurate" : "sequential";
  // The closing newline and brace are cut off so that the two arrays can follow as further
  // members; the final put restores them.
  std::string text = head.dump(2);
  text.erase(text.size() - 2); // "\n}"
  put(out, text);
  // Two passes share one loop: reports that succeeded go under files, the rest under errors.
  // parts[k] has to be the text of reports[k], since the report picks the array and the part is
  // what gets printed.
  for (const bool ok : {true, false}) {
    put(out, ok ? ",\n  \"files\": [" : ",\n  \"errors\": [");
    bool any = false;
    for (std::size_t k = 0; k < reports.size(); ++k)
      if (reports[k].ok() == ok) {
        put(out, any ? ",\n" : "\n");
        put(out, parts[k]);
        any = true;
      }
    put(out, any ? "\n  ]" : "]");
  }
  put(out, "\n}\n");
}

// Quotes a field if it holds a comma, a quote or a line break, and doubles the quotes inside: a"b
// becomes "a""b".
std::string csvField(const std::string &text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos)
    return text;
  std::string out = "\"";
  for (const char ch : text) {
    if (ch == '"')
      out += '"';
    out += ch;
  }
  return out + "\"";
}

// The column order has to match the order in which csvRow appends its values; a new column also
// changes the number of blank fields that csvRow writes for a failed file.
std::string csvHeader(const ReportSettings &s) {
  std::string out =
      "file,format,triangles,vertices,closed,boundary_edges,"
      "over_shared_edges,same_wound_pairs,degenerate_triangles,volume,"
      "density,mass,cx,cy,cz,Ixx,Iyy,Izz,Ixy,Iyz,Ixz,I1,I2,I3,"
      "axis1_x,axis1_y,axis1_z,axis2_x,axis2_y,axis2_z,axis3_x,axis3_y,"
      "axis3_z,min_x,min_y,min_z,max_x,max_y,max_z";
  if (s.hasAbout)
    out += ",point_x,point_y,point_z,Pxx,Pyy,Pzz,Pxy,Pyz,Pxz";
  return out + ",error\n";
}

std::string csvRow(const PartReport &p, const ReportSettings &s) {
  std::string out = csvField(p.file);
  if (!p.ok()) {
    // Between file and error lie 38 columns, or 47 with the point. Blank fields need one comma
    // more than their number, so 39 commas put the message under error.
    const std::size_t fields = 38 + (s.hasAbout ? 9 : 0);
    return out + std::string(fields + 1, ',') + csvField(p.error) + "\n";
  }
  out += "," + csvField(p.format) + "," + std::to_string(p.triangles) + "," +
         std::to_string(p.vertices) + "," + (p.closed ? "true" : "false");
  const SurfaceClosure &c = p.closure;
  // Left blank when the closure was not counted, so that a closed surface does not seem to have
  // been examined for degenerate triangles.
  for (const std::int64_t count : {c.boundaryEdges, c.overSharedEdges,
                                   c.sameWoundPairs, c.degenerateFaces})
    out += "," + (p.closureCounted ? std::to_string(count) : std::string());
  std::vector<double> values = {p.props[0]};
  auto add = [&](double x) { values.push_back(x); };
  if (s.weighted) {
    add(p.density);
    add(p.mass);
  }
  for (int k = 1; k < 4; ++k)
    add(p.props[k]);
  const Tensor &J = p.inertia;
  for (const double x : {J[0][0], J[1][1], J[2][2], J[0][1], J[1][2], J[0][2]})
    add(x);
  for (const double x : p.principal.moments)
    add(x);
  // The outer loop runs over axes and the inner over components, which writes axis1_x, axis1_y,
  // axis1_z before axis2_x.
  for (int k = 0; k < 3; ++k)
    for (int r = 0; r < 3; ++r)
      add(p.principal.axes[r][k]);
  for (const double x : p.boxMin)
    add(x);
  for (const double x : p.boxMax)
    add(x);
  // The shared setting decides, as in csvHeader, so that the row has as many fields as the header.
  if (s.hasAbout) {
    for (const double x : p.about)
      add(x);
    const Tensor &P = p.aboutInertia;
    for (const double x :
         {P[0][0], P[1][1], P[2][2], P[0][1], P[1][2], P[0][2]})
      add(x);
  }
  // Without a weight, values holds no density or mass, so two blank fields go in after the volume:
  // volume 2 gives ",2,," and the next value brings its own comma.
  for (std::size_t k = 0; k < values.size(); ++k) {
    out += "," + formatNumber(values[k]);
    if (k == 0 && !s.weighted)
      out += ",,"; // no density, no mass
  }
  // The last comma opens the empty error field of a file that succeeded.
  return out + ",\n";
}

} // namespace

std::string formatNumber(double x) {
  char text[32];
  // Without a precision, to_chars writes the shortest digits that round-trip, at most 24
  // characters for a double, whatever the locale. It adds no terminating zero, so the length comes
  // from result.ptr.
  const auto result = std::to_chars(text, text + sizeof text, x);
  return std::string(text, result.ptr);
}

std::string formatPart(const PartReport &p, const ReportSettings &settings,
                       ReportFormat format) {
  switch (format) {
  case ReportFormat::json:
    return p.ok() ? jsonText(jsonReport(p, settings), "    ")
                  : jsonText({{"file", p.file},
                              {"exit_code", p.exitCode},
                              {"message", p.error}},
                             "    ");
  case ReportFormat::csv:
    return csvRow(p, settings);
  // A failed file yields an empty string here, which writeReports skips; its error stays in the
  // report.
  default:
    return p.ok() ? tableReport(p, settings) : std::string();
  }
}

void writeReports(std::FILE *out, const std::vector<PartReport> &reports,
                  const std::vector<std::string> &parts,
                  const ReportSettings &settings, ReportFormat format) {
  if (format == ReportFormat::json)
    return writeJsonDocument(out, reports, parts, settings);
  if (format == ReportFormat::csv)
    put(out, csvHeader(settings));
  // Cleared by the first part printed, not the first in the list, so a failed file at the start
  // leaves no empty line on top of the table.
  bool first = true;
  for (const std::string &part : parts)
    if (!part.empty()) {
      // Table blocks stand apart by an empty line.
      if (format == ReportFormat::table && !first)
        put(out, "\n");
      put(out, part);
      first = false;
    }
}

} // namespace cli
} // namespace solidprops
