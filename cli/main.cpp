// The solidprops program: mass properties of mesh files, and the inertial
// blocks of robot descriptions. This file turns the command line into a
// FileCommand or an InertialCommand; docs/command_line.md documents it.
#include "cli/exit_codes.h"
#include "cli/file_command.h"
#include "cli/file_jobs.h"
#include "cli/inertial_command.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace solidprops::cli;

// A raw string, shown by --help with its spacing and line breaks as typed. The exit codes are
// written out by hand here, so a change to a code has to be made in this text as well.
const char *const kFooter = R"(Examples:
  solidprops part.stl                         the report, the file's unit taken as metres
  solidprops --unit mm --density 7850 part.stl
  solidprops --scale 0.001 --mass 2.5 --format json part.stl
  solidprops --unit mm --about 0,0,0 part.stl the tensor about the file's origin too
  solidprops --jobs 0 --format csv parts/     every mesh of a folder, on every core
  solidprops inertial --format urdf --unit mm --mass 2.5 part.stl
  solidprops inertial robot.urdf -o robot_filled.urdf --density 1200

Units: lengths in metres (the file's coordinates times --scale, or in the
--unit given), volume m^3, density kg/m^3, mass kg, inertia kg m^2 with a
density or mass and m^5 (the volume's own tensor) without.

Exit codes: 0 all went well; 2 a bad command line; 3 a file missing,
unreadable or not a mesh; 4 a mesh with zero volume, infinite or NaN values,
or (with --strict) open or wound inward; 5 an inertial that fails the
physical checks (--strict); 6 a robot description that cannot be used;
7 the output cannot be written. With many files, the code of the first that
failed; the others are still reported.
More: docs/command_line.md)";

/// The options that the two commands share, read into one PartOptions.
struct MeshOptions {
  std::string unit;
  double scale = 0.0;
  double density = 0.0, mass = 0.0;
  std::string frame = "centred", summation = "accurate";
  bool strict = false;
  // Null until addMeshOptions sets them; the objects belong to the CLI::App. After parsing they
  // tell an option that was given from one left at its default, which the values alone cannot.
  CLI::Option *unitOption = nullptr, *scaleOption = nullptr,
              *densityOption = nullptr, *massOption = nullptr;
};

// Binds each option to a field of o by reference, so o has to stay in place until parsing is over.
// It is called once for the program and once for the inertial subcommand, each with its own
// MeshOptions, so the two sets of values do not mix.
void addMeshOptions(CLI::App &app, MeshOptions &o) {
  o.unitOption =
      app.add_option("--unit", o.unit,
                     "The unit of the file's coordinates: mm, cm, m or in "
                     "(default m)")
          ->check(CLI::IsMember({"mm", "cm", "m", "in"}));
  // The parser refuses --unit and --scale together, so partOptions has at most one source for the
  // scale. --mass and --density exclude each other in the same way.
  o.scaleOption = app.add_option("--scale", o.scale,
                                 "Multiply every coordinate by this factor to "
                                 "get metres (instead of --unit)")
                      ->excludes(o.unitOption);
  o.densityOption = app.add_option("--density", o.density,
                                   "Uniform density in kg/m^3: gives the mass "
                                   "and the mass-weighted tensor");
  o.massOption = app.add_option("--mass", o.mass,
                                "Total mass in kg (instead of --density)")
                     ->excludes(o.densityOption);
  app.add_option("--frame", o.frame,
                 "Where the sums are formed: centred (default; the middle of "
                 "the bounding box, accurate far from the origin) or origin "
                 "(the coordinate origin, as the extension's solidprops)")
      ->check(CLI::IsMember({"centred", "origin"}));
  app.add_option("--summation", o.summation,
                 "accurate (default; two-sum) or sequential (one addition "
                 "per triangle; with --frame origin the extension's bits)")
      ->check(CLI::IsMember({"accurate", "sequential"}));
  app.add_flag("--strict", o.strict,
               "Make an open surface or a negative volume an error (exit 4) "
               "and, for inertial, a failed physical check (exit 5)");
}

/// A usage error: one line and the code for a bad command line.
struct UsageError {
  std::string message;
};

bool positiveFinite(double x) { return std::isfinite(x) && x > 0.0; }

// Turns the parsed options into PartOptions and throws UsageError for a number out of range. A
// scale, density or mass that was not given keeps the default that PartOptions has for it.
PartOptions partOptions(const MeshOptions &o) {
  PartOptions p;
  // Metres per unit: with --unit mm a coordinate of 250 stands for 0.25 m.
  static const std::map<std::string, double> kUnits = {
      {"mm", 0.001}, {"cm", 0.01}, {"m", 1.0}, {"in", 0.0254}};
  // An Option counts as true when it appeared on the command line. IsMember has already limited
  // the text to the four keys, so at() finds it.
  if (*o.unitOption)
    p.scale = kUnits.at(o.unit);
  auto positive = [](const CLI::Option *option, double x, const char *unit,
                     bool &given, double &value) {
    if (!*option)
      return;
    if (!positiveFinite(x))
      throw UsageError{option->get_name() + " must be a positive number" +
                       unit + "; it is " + formatNumber(x)};
    given = true;
    value = x;
  };
  bool scaled = false;
  positive(o.scaleOption, o.scale, "", scaled, p.scale);
  positive(o.densityOption, o.density, " of kg/m^3", p.hasDensity, p.density);
  positive(o.massOption, o.mass, " of kg", p.hasMass, p.mass);
  p.originFrame = o.frame == "origin";
  p.summation = o.summation == "sequential" ? solidprops::Summation::sequential
                                            : solidprops::Summation::accurate;
  p.strict = o.strict;
  return p;
}

/// "x,y,z": three finite numbers, as written (read back exactly).
void parsePoint(const std::string &text, double point[3]) {
  // Takes one comma-separated field per turn. For "0, 1.5,-2" the fields are "0", " 1.5" and "-2",
  // the blank is trimmed, and point becomes 0, 1.5, -2 with count 3. A failure may leave point
  // partly filled, so the caller must not use it after the throw.
  std::size_t start = 0;
  int count = 0;
  bool good = true;
  while (good) {
    const std::size_t comma = text.find(',', start);
    std::string part = text.substr(
        start, comma == std::string::npos ? std::string::npos : comma - start);
    // A field of blanks only ends up empty: find_first_not_of gives npos, so everything is erased,
    // and the second erase then starts at npos + 1, which is 0.
    part.erase(0, part.find_first_not_of(' '));
    part.erase(part.find_last_not_of(' ') + 1);
    double x = 0.0;
    const char *end = part.data() + part.size();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over.
    const char *begin = part.data() + (!part.empty() && part[0] == '+');
    const auto result = std::from_chars(begin, end, x);
    // The test of count keeps a fourth number from being written past the end of point. The ptr
    // test refuses trailing text such as "1.5m", and isfinite is needed because from_chars also
    // reads "inf" and "nan".
    good = count < 3 && !part.empty() && result.ec == std::errc() &&
           result.ptr == end && std::isfinite(x);
    if (good)
      point[count++] = x;
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  // Too few numbers leave good true, as with "1,2", so count is tested as well.
  if (!good || count != 3)
    throw UsageError{"--about must be three finite numbers x,y,z; it is \"" +
                     text + "\""};
}

/// name=value pairs of --package-path and --link-mass.
std::pair<std::string, std::string> splitPair(const std::string &text,
                                              const char *option) {
  // Splits at the first '=', so a value may hold more of them: "arm=/a=b" gives "arm" and "/a=b".
  // An empty name or an empty value is refused.
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
    throw UsageError{std::string(option) + " takes NAME=VALUE; it is \"" +
                     text + "\""};
  return {text.substr(0, eq), text.substr(eq + 1)};
}

int usageFailure(const std::string &message) {
  std::fprintf(stderr, "solidprops: %s (solidprops --help tells more)\n",
               message.c_str());
  return kExitUsage;
}

} // namespace

int main(int argc, char **argv) {
  CLI::App app{"solidprops: the volume, mass, centroid, inertia tensor, "
               "principal axes and bounding box of closed triangle meshes in "
               "STL (binary or ASCII), OBJ, PLY and OFF files.",
               "solidprops"};
  app.footer(kFooter);
  app.get_formatter()->column_width(30);

  FileCommand files;
  MeshOptions mainMesh;
  std::string format = "table", about;
  unsigned jobs = 1;
  // Not marked required, since the inertial subcommand runs without it; an empty list is refused
  // after parsing instead.
  app.add_option("files", files.paths,
                 "Mesh files, or folders whose mesh files are all read");
  addMeshOptions(app, mainMesh);
  app.add_option("--format", format,
                 "table (default, for people), json (one document) or csv (a "
                 "row per file)")
      ->check(CLI::IsMember({"table", "json", "csv"}));
  CLI::Option *aboutOption = app.add_option(
      "--about", about,
      "Also give the tensor about the point x,y,z (in the file's unit), by "
      "the parallel-axis theorem");
  app.add_option("--jobs,-j", jobs,
                 "Files read at once, one per thread (default 1; 0: one per "
                 "core)");

  CLI::App *inertial = app.add_subcommand(
      "inertial",
      "The inertial block of one mesh for a robot description (--format "
      "urdf|sdf|mjcf, with --mass or --density), or a URDF with the "
      "inertial of every link filled in from its geometry");
  inertial->footer(
      "Examples:\n"
      "  solidprops inertial --format urdf --unit mm --mass 2.5 part.stl\n"
      "  solidprops inertial robot.urdf -o out.urdf --from visual \\\n"
      "      --package-path my_robot=/opt/robot --link-mass base=4.2");
  InertialCommand inertialCommand;
  MeshOptions inertialMesh;
  std::string inertialFormat = "urdf", from = "collision";
  std::vector<std::string> packagePaths, linkMasses;
  inertial
      ->add_option("input", inertialCommand.input,
                   "A mesh file, or a robot description (.urdf, .sdf, .xml)")
      ->required();
  addMeshOptions(*inertial, inertialMesh);
  CLI::Option *inertialFormatOption =
      inertial
          ->add_option("--format", inertialFormat,
                       "For a mesh: the block's format, urdf (default), sdf "
                       "or mjcf")
          ->check(CLI::IsMember({"urdf", "sdf", "mjcf"}));
  inertial->add_option("-o,--output", inertialCommand.output,
                       "Write here (replaced only once the whole output is "
                       "ready) instead of stdout");
  CLI::Option *fromOption =
      inertial
          ->add_option("--from", from,
                       "For a description: the geometry to measure, "
                       "collision (default) or visual")
          ->check(CLI::IsMember({"collision", "visual"}));
  CLI::Option *packageOption =
      inertial
          ->add_option(
              "--package-path", packagePaths,
              "For a description: NAME=DIR, the folder of package://NAME/ "
              "(repeatable; then ROS_PACKAGE_PATH)")
          // One value per occurrence, so that the input may follow.
          ->allow_extra_args(false);
  CLI::Option *linkMassOption =
      inertial
          ->add_option(
              "--link-mass", linkMasses,
              "For a description: LINK=KG, the mass of one link (repeatable)")
          ->allow_extra_args(false);

  // The two help exceptions derive from ParseError, so they have to be caught before it; otherwise
  // --help would end as a usage failure. app.exit prints the help and gives the success code.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp &e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp &e) {
    return app.exit(e);
  } catch (const CLI::ParseError &e) {
    return usageFailure(e.what());
  }

  // These checks depend on the kind of input or on a number's range, so they follow the parsing.
  // They come before runInertialCommand or runFileCommand is called, so a bad command line stops
  // before a mesh is opened.
  try {
    if (*inertial) {
      InertialCommand &c = inertialCommand;
      c.part = partOptions(inertialMesh);
      // runInertialCommand picks its route with the same test, so the options checked here are
      // those of the route taken.
      if (isDescriptionFile(c.input)) {
        // Presence is tested, not value, so even an explicit --format urdf is refused for a
        // description. --density is not in the list because a description takes it too.
        for (const CLI::Option *meshOnly :
             {inertialMesh.unitOption, inertialMesh.scaleOption,
              inertialMesh.massOption, inertialFormatOption})
          if (*meshOnly)
            throw UsageError{meshOnly->get_name() +
                             " applies to a mesh file, not to a robot "
                             "description (whose meshes carry their own "
                             "scale)"};
        c.description.fromVisual = from == "visual";
        for (const std::string &p : packagePaths)
          c.description.packagePaths.push_back(splitPair(p, "--package-path"));
        c.description.hasDensity = c.part.hasDensity;
        c.description.density = c.part.density;
        for (const std::string &m : linkMasses) {
          const auto [link, value] = splitPair(m, "--link-mass");
          double kg = 0.0;
          const char *end = value.data() + value.size();
          // The whole value has to be a number: "4.2" is accepted, while "4.2kg" stops at the k,
          // leaves ptr short of end and is refused.
          const auto result = std::from_chars(value.data(), end, kg);
          if (result.ec != std::errc() || result.ptr != end ||
              !positiveFinite(kg))
            throw UsageError{"--link-mass " + m +
                             ": the mass must be a positive number of kg"};
          // When a link is named twice, the later mass replaces the earlier one.
          c.description.linkMasses[link] = kg;
        }
        c.description.strict = c.part.strict;
      } else {
        for (const CLI::Option *descriptionOnly :
             {fromOption, packageOption, linkMassOption})
          if (*descriptionOnly)
            throw UsageError{descriptionOnly->get_name() +
                             " applies to a robot description, not to a "
                             "mesh file"};
        // Without either there is no mass to put in the block; giving both was already ruled out
        // by the parser.
        if (!c.part.hasDensity && !c.part.hasMass)
          throw UsageError{"inertial needs --mass or --density for a mesh "
                           "file"};
        c.format = inertialFormat == "sdf"    ? DescriptionFormat::sdf
                   : inertialFormat == "mjcf" ? DescriptionFormat::mjcf
                                              : DescriptionFormat::urdf;
      }
      return runInertialCommand(c);
    }

    files.part = partOptions(mainMesh);
    if (files.paths.empty())
      throw UsageError{"no mesh file given"};
    if (*aboutOption) {
      // hasAbout is set only after parsePoint returns, so a half-read point is not marked as
      // given. The numbers stay in the file's unit here; no scale is applied to them.
      parsePoint(about, files.part.about);
      files.part.hasAbout = true;
    }
    files.format = format == "json"  ? ReportFormat::json
                   : format == "csv" ? ReportFormat::csv
                                     : ReportFormat::table;
    // Zero is replaced by what machineThreads() returns; another count is passed on as it was
    // given.
    files.jobs = jobs == 0 ? machineThreads() : jobs;
    return runFileCommand(files);
  } catch (const UsageError &e) {
    return usageFailure(e.message);
  }
}
