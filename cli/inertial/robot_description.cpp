/*
 * Computes inertials for the links of a URDF file from their collision or visual shapes and
 * returns the file's text with those elements replaced or inserted. The text is read twice:
 * tinyxml2 supplies the values and a byte scan the positions, so that what lies outside the edits
 * is kept byte for byte. Shapes become bodies of density 1, are moved into the link's frame and
 * combined, and the link's mass then scales the result. Edits are collected in document order and
 * applied in one pass at the end. Helpers report through a shared context, where a non-empty error
 * ends the work.
 */
#include "cli/inertial/robot_description.h"

#include "cli/exit_codes.h"
#include "cli/inertial/inertial.h"
#include "core/mesh_operation.h"
#include "mesh_files/read_mesh.h"

#include <tinyxml2.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace solidprops {
namespace cli {

namespace {

using tinyxml2::XMLElement;

/// Where an element lies in the description's bytes: from its '<' to past
/// its closing '>'.
struct ElementSpan {
  std::string name;
  // A half-open range: end - start is the element's length in bytes.
  std::size_t start = 0, end = 0;
};

/// A link as it lies in the bytes: the end of its start tag and the spans of
/// its child elements.
struct LinkSpan {
  // The offset where a new block goes in when the link has no inertial yet.
  std::size_t startTagEnd = 0;
  std::size_t start = 0;
  bool empty = false; // <link .../>
  // Direct children in document order, without their own descendants. The first one sets the
  // indentation of an inserted block.
  std::vector<ElementSpan> children;
};

// Without a further end marker the result is the size of s, so the caller's scan moves forward and
// comes to its end.
std::size_t skipPast(const std::string &s, std::size_t from, const char *end) {
  const std::size_t at = s.find(end, from);
  return at == std::string::npos ? s.size() : at + std::strlen(end);
}

// The links that are children of the root, located in the bytes. The text is
// well-formed (tinyxml2 has parsed it), so the scan only needs to step over
// comments, CDATA, processing instructions, the DOCTYPE and quoted
// attribute values.
std::vector<LinkSpan> locateLinks(const std::string &s) {
  struct Open {
    std::string name;
    std::size_t start;
  };
  // The elements open at the current position, the root at index 0. A start tag met with just the
  // root open can be a link of the robot; deeper elements named link, such as those inside other
  // extensions, are passed over.
  std::vector<Open> stack;
  std::vector<LinkSpan> links;
  std::size_t i = 0;
  while ((i = s.find('<', i)) != std::string::npos) {
    // Comments and CDATA must be tested before the general case of a less-than sign with an
    // exclamation mark, which would match them too. Their content may hold text that looks like
    // tags.
    if (s.compare(i, 4, "<!--") == 0) {
      i = skipPast(s, i + 4, "-->");
    } else if (s.compare(i, 9, "<![CDATA[") == 0) {
      i = skipPast(s, i + 9, "]]>");
    } else if (s.compare(i, 2, "<?") == 0) {
      i = skipPast(s, i + 2, "?>");
    } else if (s.compare(i, 2, "<!") == 0) {
      // A DOCTYPE can carry declarations in square brackets, each with its own '>', so the closing
      // one counts only outside the brackets.
      int brackets = 0;
      std::size_t k = i + 2;
      for (; k < s.size(); ++k) {
        if (s[k] == '[')
          ++brackets;
        else if (s[k] == ']')
          --brackets;
        else if (s[k] == '>' && brackets == 0)
          break;
      }
      // If no end was found, k is the size of s and the next find starts beyond the text, returns
      // npos and ends the loop.
      i = k + 1;
    } else if (s.compare(i, 2, "</") == 0) {
      const std::size_t end = skipPast(s, i, ">");
      if (!stack.empty()) {
        const Open open = stack.back();
        stack.pop_back();
        // The element itself is already popped, so two entries left mean that root and link are
        // still open and it was a direct child. The geometry inside a collision leaves three
        // entries and is not recorded.
        if (stack.size() == 2 && stack[1].name == "link" && !links.empty())
          links.back().children.push_back({open.name, open.start, end});
      }
      i = end;
    } else {
      std::size_t k = i + 1;
      while (k < s.size() && !std::strchr(" \t\r\n/>", s[k]))
        ++k;
      const std::string name = s.substr(i + 1, k - i - 1);
      char quote = 0;
      // A '>' inside an attribute value does not end the tag. The opening quote is remembered
      // until the same character comes again, so an apostrophe within double quotes changes
      // nothing.
      for (; k < s.size(); ++k) {
        if (quote) {
          if (s[k] == quote)
            quote = 0;
        } else if (s[k] == '"' || s[k] == '\'') {
          quote = s[k];
        } else if (s[k] == '>') {
          break;
        }
      }
      const bool selfClosing = k > 0 && s[k - 1] == '/';
      const std::size_t end = k + 1;
      if (stack.size() == 1 && name == "link") {
        LinkSpan link;
        link.start = i;
        link.startTagEnd = end;
        link.empty = selfClosing;
        links.push_back(link);
      }
      // A self-closing element has no end tag to pop it, so it is not pushed, and as a child of a
      // link it is recorded at once.
      if (selfClosing) {
        if (stack.size() == 2 && stack[1].name == "link" && !links.empty())
          links.back().children.push_back({name, i, end});
      } else {
        stack.push_back({name, i});
      }
      i = end;
    }
  }
  return links;
}

/// The white space from the start of the line to `at`, when only white space
/// precedes it on its line.
bool lineIndent(const std::string &s, std::size_t at, std::string &indent) {
  // indent is set in either case. When the result is false, it holds just the blanks between `at`
  // and the text before it, possibly none.
  std::size_t k = at;
  while (k > 0 && (s[k - 1] == ' ' || s[k - 1] == '\t'))
    --k;
  indent = s.substr(k, at - k);
  return k == 0 || s[k - 1] == '\n';
}

/// The block's lines after the first prefixed by indent, without its final
/// line end.
std::string indented(const std::string &block, const std::string &indent) {
  // The first line gets no prefix because the caller puts it in place. For the lines a and b and
  // an indent of two spaces, the result is a, a line end, two spaces and b.
  std::string out;
  for (std::size_t k = 0; k < block.size(); ++k) {
    if (block[k] == '\n') {
      if (k + 1 == block.size())
        break;
      out += '\n';
      out += indent;
    } else {
      out += block[k];
    }
  }
  return out;
}

// Succeeds when the text holds exactly count finite numbers and otherwise only white space, so for
// three numbers both "1 2" and "1 2 3 4" fail. A null text fails too, which lets callers pass a
// missing attribute straight in. On failure, out may already be partly overwritten.
bool readNumbers(const char *text, double *out, int count) {
  if (!text)
    return false;
  const char *p = text, *end = text + std::strlen(text);
  for (int k = 0; k < count; ++k) {
    while (p < end && std::strchr(" \t\r\n", *p))
      ++p;
    // from_chars ignores the locale, so the decimal separator is a point on every system.
    const std::from_chars_result r = std::from_chars(p, end, out[k]);
    if (r.ec != std::errc() || !std::isfinite(out[k]))
      return false;
    p = r.ptr;
  }
  while (p < end && std::strchr(" \t\r\n", *p))
    ++p;
  return p == end;
}

bool isDirectory(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "a/b.urdf" gives "a", "b.urdf" gives "." and "/b.urdf" gives "/", where the slash itself is kept
// because the part before it is empty.
std::string folderOf(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".")
                                    : path.substr(0, slash == 0 ? 1 : slash);
}

/// Fails with error and exitCode; holds the description's path for the
/// messages.
struct Context {
  std::string path;
  // Both references point to objects of the caller, which must outlive the context.
  const DescriptionOptions &options;
  DescriptionOutcome &outcome;

  std::string where(const std::string &link) const {
    return path + ": link '" + link + "'";
  }
  void fail(int code, const std::string &message) {
    outcome.exitCode = code;
    // Callers tell an error from a shape or link merely left out by this text being non-empty, so
    // the message must never be empty.
    outcome.error = message;
  }
  /// A warning, or with strict the error.
  bool warnOrFail(int code, const std::string &message) {
    if (options.strict) {
      fail(code, message);
      return false;
    }
    outcome.warnings.push_back(message);
    return true;
  }
};

/// The file a <mesh filename> names: package://NAME/REST through the
/// package paths and then ROS_PACKAGE_PATH (a folder NAME inside one of its
/// folders, or one of its folders named NAME), file:// as an absolute path,
/// anything else relative to the description's folder unless absolute.
bool resolveMesh(const std::string &uri, const std::string &folder,
                 const DescriptionOptions &options, std::string &file,
                 std::string &why) {
  const std::string package = "package://", fileScheme = "file://";
  if (uri.compare(0, package.size(), package) == 0) {
    const std::string rest = uri.substr(package.size());
    const std::size_t slash = rest.find('/');
    // Without a slash the name is all of rest and tail is empty. Otherwise tail keeps its leading
    // slash and can be appended to a folder directly: "arm/meshes/a.stl" splits into "arm" and
    // "/meshes/a.stl".
    const std::string name = rest.substr(0, slash);
    const std::string tail =
        slash == std::string::npos ? std::string() : rest.substr(slash);
    // The first entry with the name wins, before the environment is looked at and without a look
    // at the disk.
    for (const auto &entry : options.packagePaths)
      if (entry.first == name) {
        file = entry.second + tail;
        return true;
      }
    if (const char *env = std::getenv("ROS_PACKAGE_PATH")) {
      std::stringstream paths(env);
      std::string dir;
      while (std::getline(paths, dir, ':')) {
        if (dir.empty())
          continue;
        // Trailing slashes would defeat the comparison with the folder's last component below; a
        // lone "/" is kept.
        while (dir.size() > 1 && dir.back() == '/')
          dir.pop_back();
        if (isDirectory(dir + "/" + name)) {
          file = dir + "/" + name + tail;
          return true;
        }
        // The slash is part of the comparison, so the folder /ros/my_arm does not pass for a
        // package named arm. The size test comes first because the subtraction would wrap around
        // for a shorter dir.
        if (dir.size() >= name.size() + 1 &&
            dir.compare(dir.size() - name.size() - 1, std::string::npos,
                        "/" + name) == 0) {
          file = dir + tail;
          return true;
        }
      }
    }
    why = "package '" + name +
          "' is in neither the package paths nor ROS_PACKAGE_PATH";
    return false;
  }
  if (uri.compare(0, fileScheme.size(), fileScheme) == 0) {
    file = uri.substr(fileScheme.size());
    return true;
  }
  // Other schemes are turned down here, or they would be taken for relative paths below.
  if (uri.find("://") != std::string::npos) {
    why = "only package:// and file:// addresses are read";
    return false;
  }
  if (uri.empty()) {
    why = "the filename is empty";
    return false;
  }
  file = uri[0] == '/' ? uri : folder + "/" + uri;
  return true;
}

/// The unit-density body (mass = volume) of one geometry element in its own
/// frame; false with nothing to add (an unsupported shape, a warning) or on
/// an error (ctx.outcome.error set).
bool geometryBody(Context &ctx, const std::string &link,
                  const XMLElement *shape, BodyInertial &body) {
  const std::string kind = shape->Name();
  const std::string where = ctx.where(link);
  // Returns false so that a caller can report the attribute and leave in one statement.
  auto badAttribute = [&](const char *attribute) {
    ctx.fail(kExitDescription, where + ": <" + kind + "> has no valid " +
                                   attribute + " attribute");
    return false;
  };
  if (kind == "box") {
    double size[3];
    if (!readNumbers(shape->Attribute("size"), size, 3))
      return badAttribute("size");
    const double vol = (size[0] * size[1]) * size[2];
    body = boxBody(vol, size);
    return true;
  }
  if (kind == "cylinder") {
    double r, l;
    if (!readNumbers(shape->Attribute("radius"), &r, 1))
      return badAttribute("radius");
    if (!readNumbers(shape->Attribute("length"), &l, 1))
      return badAttribute("length");
    const double pi = 3.14159265358979323846;
    body = cylinderBody(pi * (r * r) * l, r, l);
    return true;
  }
  if (kind == "sphere") {
    double r;
    if (!readNumbers(shape->Attribute("radius"), &r, 1))
      return badAttribute("radius");
    const double pi = 3.14159265358979323846;
    body = sphereBody(4.0 / 3.0 * pi * ((r * r) * r), r);
    return true;
  }
  if (kind != "mesh") {
    ctx.outcome.warnings.push_back(where + ": <" + kind +
                                   "> is not a shape this program knows; "
                                   "the link's inertial leaves it out");
    return false;
  }

  const char *uri = shape->Attribute("filename");
  std::string file, why;
  if (!uri)
    return badAttribute("filename");
  if (!resolveMesh(uri, folderOf(ctx.path), ctx.options, file, why)) {
    ctx.fail(kExitDescription,
             where + ": mesh '" + uri + "' cannot be resolved: " + why);
    return false;
  }
  double scale[3] = {1.0, 1.0, 1.0};
  if (shape->Attribute("scale") &&
      !readNumbers(shape->Attribute("scale"), scale, 3))
    return badAttribute("scale");

  mesh_files::MeshFile mesh = mesh_files::readMeshFile(file);
  if (!mesh.ok()) {
    ctx.fail(kExitInput, where + ": " + mesh.message);
    return false;
  }
  // Each coordinate times its axis' factor: one rounding, as the reader's
  // own uniform scale. A mirroring scale turns the winding inside out, which
  // swapping two corners of every triangle undoes.
  for (std::size_t k = 0; k < mesh.vertices.size(); ++k)
    mesh.vertices[k] *= scale[k % 3];
  // True for an odd number of negative factors, since two mirrorings cancel out: -1 1 1 swaps the
  // corners, -1 -1 1 does not.
  if ((scale[0] < 0) != ((scale[1] < 0) != (scale[2] < 0)))
    for (std::size_t k = 0; k < mesh.faces.size(); k += 3)
      std::swap(mesh.faces[k + 1], mesh.faces[k + 2]);

  MeshRequest request{
      rowMajorVertices(mesh.vertexCount(), mesh.vertices.data()),
      rowMajorFaces(mesh.faceCount(), mesh.faces.data()),
      {0, 3, nullptr},
      false,
      {0.0, 0.0, 0.0},
      true,
      WantedResults::props,
      Summation::accurate};
  // The size in bytes is rounded up to whole 64-bit words, which also aligns the buffer for them:
  // 17 bytes take 3 words.
  std::vector<std::uint64_t> scratch(
      (meshScratchSize(request) + sizeof(std::uint64_t) - 1) /
      sizeof(std::uint64_t));
  const MeshPlan plan = planMeshMassProperties(request, scratch.data());
  if (plan.fault != MeshFault::none) {
    ctx.fail(kExitInput,
             where + ": " + file +
                 ": the mesh has vertices that are not finite after the scale");
    return false;
  }
  double props[kQuantityCount];
  computeMeshMassProperties(plan, {{kQuantityCount, 1, props}, {}, {}},
                            scratch.data());
  // An open mesh still has numbers computed for it, so without strict the work goes on with them
  // after the warning.
  if (!plan.balancedEdges &&
      !ctx.warnOrFail(kExitMesh,
                      where + ": " + file +
                          ": the mesh is not closed; its inertial is not "
                          "that of a solid"))
    return false;
  // bodyWithMass divides by this volume, so zero and values that are not finite must stop here.
  // The result is false with and without strict; only with strict is the error set, and the caller
  // goes by that.
  if (!(std::isfinite(props[0]) && props[0] != 0.0)) {
    if (ctx.warnOrFail(kExitMesh, where + ": " + file +
                                      ": the mesh has no volume; the link's "
                                      "inertial leaves it out"))
      return false;
    return false;
  }
  if (props[0] < 0.0) {
    if (!ctx.warnOrFail(kExitMesh,
                        where + ": " + file +
                            ": the volume is negative (triangles wound "
                            "inward); taken with the winding reversed"))
      return false;
    // Reversing every triangle negates the volume and the six inertia
    // values and keeps the centroid.
    props[0] = -props[0];
    for (int k = 4; k < 10; ++k)
      props[k] = -props[k];
  }
  // With the mass equal to the volume the density is 1 and the tensor is taken over unscaled.
  body = bodyWithMass(props, props[0]);
  return true;
}

/// The mass a link's inertial gets, given its geometry's volume.
bool linkMass(Context &ctx, const std::string &link, const XMLElement *inertial,
              double volume, double &mass) {
  // The sources are tried in a fixed order: the density, which applies to all links, then the mass
  // given for this link, then the mass already in the file. A density of 1000 and a volume of
  // 0.002 give a mass of 2. When none applies, the result is false, and the caller skips the link
  // or, with strict, stops.
  if (ctx.options.hasDensity) {
    mass = ctx.options.density * volume;
    return true;
  }
  const auto given = ctx.options.linkMasses.find(link);
  if (given != ctx.options.linkMasses.end()) {
    mass = given->second;
    return true;
  }
  const XMLElement *m =
      inertial ? inertial->FirstChildElement("mass") : nullptr;
  if (m && readNumbers(m->Attribute("value"), &mass, 1))
    return true;
  ctx.warnOrFail(kExitDescription,
                 ctx.where(link) +
                     ": no mass (no density, no mass for the link and no "
                     "<mass value> in its <inertial>); its inertial is left "
                     "as it was");
  return false;
}

bool readFile(const std::string &path, std::string &text) {
  // Binary mode keeps line ends as they are, so that offsets in the text are offsets in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  text.assign(std::istreambuf_iterator<char>(in),
              std::istreambuf_iterator<char>());
  return !in.bad();
}

} // namespace

DescriptionOutcome fillDescriptionInertials(const std::string &path,
                                            const DescriptionOptions &options) {
  DescriptionOutcome outcome;
  Context ctx{path, options, outcome};
  std::string text;
  if (!readFile(path, text)) {
    // ENOENT stands in when errno is 0, so that the message still names a cause.
    ctx.fail(kExitInput, path + ": cannot read the file: " +
                             std::strerror(errno ? errno : ENOENT));
    return outcome;
  }
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  // Parse works on a copy of its own, so text stays unchanged for the byte scan and the edits.
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    ctx.fail(kExitDescription,
             path + ": not XML: " + std::string(doc.ErrorName()) + " at line " +
                 std::to_string(doc.ErrorLineNum()));
    return outcome;
  }
  const XMLElement *robot = doc.RootElement();
  if (!robot || std::strcmp(robot->Name(), "robot") != 0) {
    ctx.fail(kExitDescription, path + ": not a URDF: the root element is <" +
                                   std::string(robot ? robot->Name() : "") +
                                   ">, not <robot>");
    return outcome;
  }
  const std::vector<LinkSpan> spans = locateLinks(text);
  std::vector<const XMLElement *> links;
  for (const XMLElement *l = robot->FirstChildElement("link"); l;
       l = l->NextSiblingElement("link"))
    links.push_back(l);
  if (links.empty()) {
    ctx.fail(kExitDescription, path + ": the robot has no <link>");
    return outcome;
  }
  // The two lists are paired by index from here on. With unequal counts a block could land in the
  // wrong link, so nothing is written.
  if (spans.size() != links.size()) {
    ctx.fail(kExitDescription,
             path + ": the links could not be located in the text");
    return outcome;
  }
  // A mass for a link that does not exist would otherwise go unnoticed. This remains a warning
  // even with strict.
  for (const auto &entry : options.linkMasses) {
    bool found = false;
    for (const XMLElement *l : links)
      found = found ||
              (l->Attribute("name") && entry.first == l->Attribute("name"));
    if (!found)
      outcome.warnings.push_back(path + ": no link named '" + entry.first +
                                 "' for its mass");
  }

  // Replacements of byte ranges of the text, in increasing order.
  struct Edit {
    // An edit with start equal to end inserts its text and removes nothing.
    std::size_t start, end;
    std::string text;
  };
  std::vector<Edit> edits;
  const char *source = options.fromVisual ? "visual" : "collision";
  for (std::size_t n = 0; n < links.size(); ++n) {
    const XMLElement *link = links[n];
    const std::string name =
        link->Attribute("name") ? link->Attribute("name") : "";
    std::vector<BodyInertial> parts;
    for (const XMLElement *g = link->FirstChildElement(source); g;
         g = g->NextSiblingElement(source)) {
      const XMLElement *geometry = g->FirstChildElement("geometry");
      const XMLElement *shape =
          geometry ? geometry->FirstChildElement() : nullptr;
      if (!shape)
        continue;
      BodyInertial body;
      // False without an error means that just this shape is left out; the link's other shapes
      // still count.
      if (!geometryBody(ctx, name, shape, body)) {
        if (!outcome.error.empty())
          return outcome;
        continue;
      }
      // A missing origin, or one of its attributes missing, leaves zeros, which means no shift or
      // no rotation.
      double xyz[3] = {0, 0, 0}, rpy[3] = {0, 0, 0};
      if (const XMLElement *origin = g->FirstChildElement("origin")) {
        if ((origin->Attribute("xyz") &&
             !readNumbers(origin->Attribute("xyz"), xyz, 3)) ||
            (origin->Attribute("rpy") &&
             !readNumbers(origin->Attribute("rpy"), rpy, 3))) {
          ctx.fail(kExitDescription,
                   ctx.where(name) + ": an <origin> of its <" + source +
                       "> is not xyz and rpy of three numbers each");
          return outcome;
        }
      }
      parts.push_back(moveBody(body, xyz, rpy));
    }
    // A link without a usable shape keeps its text, including any inertial it has.
    if (parts.empty())
      continue;
    const XMLElement *old = link->FirstChildElement("inertial");
    // Each part has density 1, so the mass of the combination is the link's total volume and the
    // parts are weighted by volume. Where shapes overlap, the common region counts once for each.
    const BodyInertial unit = combineBodies(parts);
    double mass;
    if (!linkMass(ctx, name, old, unit.mass, mass)) {
      if (!outcome.error.empty())
        return outcome;
      continue;
    }
    BodyInertial body = unit;
    body.mass = mass;
    // The density that spreads the link's mass evenly over the volume: 2 over a volume of 0.5
    // gives 4, which multiplies the unit tensor. The com stays where it is.
    const double density = mass / unit.mass;
    for (double &x : body.inertia)
      x *= density;
    // Runs on the scaled body, the one that is written. Without strict a problem is only a warning
    // and the block is still written.
    const PhysicalCheck check = checkPhysicalSense(body);
    if (!check.problem.empty() &&
        !ctx.warnOrFail(kExitPhysical, ctx.where(name) + ": " + check.problem))
      return outcome;

    const std::string block =
        formatInertialBlock(body, DescriptionFormat::urdf);
    const LinkSpan &span = spans[n];
    const ElementSpan *oldSpan = nullptr;
    // Takes the first inertial, the same one that FirstChildElement gave above for the mass.
    for (const ElementSpan &c : span.children)
      if (c.name == "inertial") {
        oldSpan = &c;
        break;
      }
    std::string indent;
    if (oldSpan) {
      lineIndent(text, oldSpan->start, indent);
      // The indentation in front of the old element remains in the text, so only the block's later
      // lines need it.
      edits.push_back({oldSpan->start, oldSpan->end, indented(block, indent)});
    } else {
      // Before the first child, at its indentation; else one level (two
      // spaces) inside the link's.
      std::string linkIndent;
      lineIndent(text, span.start, linkIndent);
      // The second case arises when the first child shares its line with other text, such as the
      // link's own start tag.
      if (span.children.empty() ||
          !lineIndent(text, span.children[0].start, indent))
        indent = linkIndent + "  ";
      // Starts with a line end and finishes without one, since whatever followed the start tag,
      // usually a line end, now follows the block.
      edits.push_back({span.startTagEnd, span.startTagEnd,
                       "\n" + indent + indented(block, indent)});
    }
  }
  // Copies the text between the edits and puts each replacement in its place. This relies on
  // ranges that ascend and do not overlap, or e.start - at would wrap around; links come in
  // document order and add at most one edit each, inside their own bytes. Without edits the output
  // equals the input.
  std::size_t at = 0;
  for (const Edit &e : edits) {
    outcome.output.append(text, at, e.start - at);
    outcome.output += e.text;
    at = e.end;
  }
  outcome.output.append(text, at, std::string::npos);
  return outcome;
}

} // namespace cli
} // namespace solidprops
