// Filling the inertials of a URDF: meshes in several formats and folders,
// primitives, origins and scales, the rest of the file kept byte for byte,
// check_urdf on the result, and every bad input with its error and code.
#include "cli/exit_codes.h"
#include "cli/inertial/robot_description.h"
#include "tests/cli/inertial/frame_model.h"
#include "tests/cli/inertial/test_meshes.h"
#include "tests/mesh_files/writers.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

namespace solidprops::cli {
namespace {

namespace fs = std::filesystem;
using test::PlacedPart;

// The same digits stand in the description text of the fixture below, so the model and the parsed
// rpy start from the same double.
constexpr double kQuarter = 1.5707963267948966;

/// The text with every <inertial>...</inertial> block and the whitespace
/// before it removed.
std::string withoutInertials(const std::string &text) {
  // A plain text search with no XML parsing, so it only knows an opening tag without attributes.
  // For example, "a\n  <inertial>x</inertial>\n  b" becomes "a\n  b".
  const std::string open = "<inertial>", close = "</inertial>";
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(open, from)) != std::string::npos;) {
    const std::size_t end = text.find(close, at);
    // A block that is never closed ends the search, and everything from the last cut onwards is
    // copied unchanged.
    if (end == std::string::npos)
      break;
    // Dropping the whitespace before the block is what makes a link that gained a block compare
    // equal to the same link without one, since a new block brings its own newline and indent. The
    // walk stops at from, so it can't step back into a block that was already cut. The cast is
    // needed because std::isspace is undefined for negative char values.
    std::size_t keep = at;
    while (keep > from &&
           std::isspace(static_cast<unsigned char>(text[keep - 1])))
      --keep;
    out.append(text, from, keep - from);
    from = end + close.size();
  }
  return out.append(text, from, std::string::npos);
}

// Keyed by link name, from the direct <link> children of the root. A link without an <inertial>
// gets no entry, so count() tests for absence and at() throws if an expected block is missing.
std::map<std::string, test::UrdfInertial> inertialsOf(const std::string &text) {
  tinyxml2::XMLDocument doc;
  EXPECT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
  std::map<std::string, test::UrdfInertial> out;
  for (const auto *l = doc.RootElement()->FirstChildElement("link"); l;
       l = l->NextSiblingElement("link"))
    if (const auto *i = l->FirstChildElement("inertial"))
      out[l->Attribute("name")] = test::parseUrdfInertial(i);
  return out;
}

// The unit-density props of a box of edges (a, b, c) centred at its frame.
std::array<double, 10> boxProps(double a, double b, double c) {
  // The inertia values are about the centroid, in the order Ixx, Iyy, Izz, Ixy, Iyz, Ixz that
  // linkModel reads. For edges 0.1, 0.2 and 0.3, V is 0.006 and Ixx is 0.006 * (0.04 + 0.09) / 12
  // = 6.5e-5.
  const double V = a * b * c;
  return {V,
          0,
          0,
          0,
          V * (b * b + c * c) / 12,
          V * (a * a + c * c) / 12,
          V * (a * a + b * b) / 12,
          0,
          0,
          0};
}

// The rpy has to be exactly zero because linkModel gives its tensor in the link's own axes; a
// block written in a rotated frame would need a different comparison.
void expectInertial(const test::UrdfInertial &got, const BodyInertial &want) {
  // The largest diagonal entry sets the tolerance for all six values. Products of inertia are
  // often zero in the model, and a tolerance relative to their own size would then leave no room
  // for rounding.
  const double big =
      std::max({want.inertia[0], want.inertia[1], want.inertia[2]});
  EXPECT_DOUBLE_EQ(got.mass, want.mass);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(got.xyz.at(k), want.com[k], 1e-13) << "com " << k;
    EXPECT_EQ(got.rpy.at(k), 0.0);
  }
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(got.inertia[k], want.inertia[k], 1e-12 * big) << "entry " << k;
}

// Builds a folder tree with one mesh for each way of naming a file, a description that uses them
// all, and options that complete it. GoogleTest makes a new fixture object for each test, so a
// test may change options_ freely.
class RobotDescription : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = test::freshFolder("robot");
    // base: an STL in mm through a --package-path package.
    test::writeFile(dir_ / "robot_pkg/meshes/base.stl",
                    test::stlText(test::boxMesh({0, 0, 0}, {40, 20, 10})));
    // arm: an OBJ cube of 10 mm beside the description.
    test::writeFile(
        dir_ / "urdf/meshes/arm.obj",
        mesh_bytes::objFile(test::boxMesh({0, 0, 0}, {10, 10, 10}).vertices,
                            mesh_bytes::cubeQuads()));
    // hand: a PLY icosahedron by an absolute file:// address.
    const test::TestMesh ico = test::icosahedronMesh(20);
    test::writeFile(dir_ / "parts/hand.ply",
                    mesh_bytes::plyFile(ico.vertices, ico.faces, {}));
    // tool: a binary-free ASCII STL prism in metres, found through
    // ROS_PACKAGE_PATH.
    test::writeFile(dir_ / "ros/tool_pkg/tool.stl",
                    test::stlText(test::prismMesh(16, 0.02, 0.1)));
    ::setenv("ROS_PACKAGE_PATH",
             ("/nonexistent:" + (dir_ / "ros").string()).c_str(), 1);
    // The description sits in urdf/, so the relative name meshes/arm.obj in it means
    // urdf/meshes/arm.obj, not a path from the working directory of the test.
    urdf_ = dir_ / "urdf/robot.urdf";
    // Each link is a different editing case: base has a full block to replace, arm and hand have
    // none, tool has a one-line block with only a mass, wheel has a mass but no inertia, and
    // marker has no geometry. The link inside a comment, the single-quoted scale and the "/>"
    // inside an attribute value are there to trip an edit that searches the text too simply. The
    // literal is split to insert the absolute path of hand.ply.
    text_ = R"(<?xml version="1.0"?>
<!-- A robot of every kind of geometry. -->
<robot name="tester">
  <!-- <link name="ghost"> in a comment is no link </link> -->
  <material name="grey"><color rgba="0.5 0.5 0.5 1"/></material>
  <link name="base">
    <!-- the old values are wrong on purpose -->
    <inertial>
      <origin xyz="0 0 0" rpy="0 0 0"/>
      <mass value="3"/>
      <inertia ixx="1" ixy="0" ixz="0" iyy="1" iyz="0" izz="1"/>
    </inertial>
    <visual>
      <geometry><sphere radius="1"/></geometry>
    </visual>
    <collision>
      <origin xyz="0.1 0 0.2" rpy="0 0 1.5707963267948966"/>
      <geometry>
        <mesh filename="package://robot_pkg/meshes/base.stl" scale="0.001 0.001 0.001"/>
      </geometry>
    </collision>
  </link>
  <link name="arm">
    <collision>
      <geometry>
        <mesh filename="meshes/arm.obj" scale='0.001 0.002 0.003'/>
      </geometry>
    </collision>
  </link>
  <link name="hand">
    <collision>
      <origin xyz="0 0 0.1"/>
      <geometry><box size="0.1 0.2 0.3"/></geometry>
    </collision>
    <collision>
      <origin xyz="0.05 0 0" rpy="0.3 0.2 0.1"/>
      <geometry><mesh filename="file://)" +
            (dir_ / "parts/hand.ply").string() +
            R"(" scale="0.001 0.001 0.001"/></geometry>
    </collision>
  </link>
  <link name="tool">
    <inertial><mass value="0.2"/></inertial>
    <collision><geometry><mesh filename="package://tool_pkg/tool.stl"/></geometry></collision>
  </link>
  <link name="wheel">
    <inertial>
      <mass value="0.5"/>
    </inertial>
    <visual name="a/>b"><geometry><sphere radius="0.05"/></geometry></visual>
    <collision>
      <origin rpy="1.5707963267948966 0 0" xyz="0 0.1 0"/>
      <geometry><cylinder radius="0.05" length="0.02"/></geometry>
    </collision>
  </link>
  <link name="marker">
    <inertial>
         <mass value="0.01"/>  <!-- kept as it is -->
         <inertia ixx="1e-6" ixy="0" ixz="0" iyy="1e-6" iyz="0" izz="1e-6"/>
    </inertial>
  </link>
  <joint name="arm_joint" type="revolute">
    <parent link="base"/><child link="arm"/>
    <axis xyz="0 0 1"/><limit lower="-1" upper="1" effort="10" velocity="1"/>
  </joint>
  <joint name="hand_joint" type="fixed"><parent link="arm"/><child link="hand"/></joint>
  <joint name="tool_joint" type="fixed"><parent link="hand"/><child link="tool"/></joint>
  <joint name="wheel_joint" type="continuous"><parent link="base"/><child link="wheel"/></joint>
  <joint name="marker_joint" type="fixed"><parent link="base"/><child link="marker"/></joint>
  <gazebo reference="base"><material>Gazebo/Grey</material></gazebo>
</robot>
)";
    test::writeFile(urdf_, text_);
    // Only robot_pkg is given here. tool_pkg is left out on purpose, so that the tool link
    // resolves only through ROS_PACKAGE_PATH, whose first entry doesn't exist.
    options_.packagePaths = {{"robot_pkg", (dir_ / "robot_pkg").string()}};
    // These two links have no mass in the text. The others with geometry keep the mass of their
    // old block: 3 for base, 0.2 for tool and 0.5 for wheel.
    options_.linkMasses = {{"arm", 1.5}, {"hand", 0.8}};
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_, urdf_;
  // The input exactly as written to urdf_, kept as the reference for the byte comparison.
  std::string text_;
  DescriptionOptions options_;
};

TEST_F(RobotDescription, FillsEveryLinkAndKeepsTheRest) {
  const DescriptionOutcome out =
      fillDescriptionInertials(urdf_.string(), options_);
  ASSERT_EQ(out.exitCode, kExitOk) << out.error;
  EXPECT_EQ(out.error, "");
  // The streamed part is evaluated only when the expectation fails, so at(0) isn't reached with an
  // empty list.
  EXPECT_TRUE(out.warnings.empty()) << out.warnings.at(0);

  // Byte for byte outside the inertials; the link without geometry keeps
  // its own.
  EXPECT_EQ(withoutInertials(out.output), withoutInertials(text_));
  // The comparison above strips the marker's own block from both texts and so says nothing about
  // its content. This looks for the block itself, with its odd indent and inner comment. The 180
  // characters reach past the closing tag, and the search below cuts the excess.
  const std::string marker = text_.substr(
      text_.find("<inertial>\n         <mass value=\"0.01\""), 180);
  EXPECT_NE(out.output.find(marker.substr(0, marker.find("</inertial>"))),
            std::string::npos);

  // A new block is indented as the link's other children, a replaced one
  // as the block it replaces.
  EXPECT_NE(out.output.find("<link name=\"arm\">\n    <inertial>\n      "
                            "<origin xyz=\""),
            std::string::npos);
  // The old block was on a single line; its replacement is spread over several lines but starts at
  // the same indent.
  EXPECT_NE(out.output.find("<link name=\"tool\">\n    <inertial>\n      "
                            "<origin xyz=\""),
            std::string::npos);
  // The text after a replaced block has to follow its closing tag directly, with no extra or lost
  // line break.
  EXPECT_NE(out.output.find("\n    </inertial>\n    <collision><geometry>"
                            "<mesh filename=\"package://tool_pkg"),
            std::string::npos);

  const auto got = inertialsOf(out.output);
  const std::string files = dir_.string();
  const double none[3] = {0, 0, 0};
  // PlacedPart holds plain arrays, which can't be initialised from pointers, so the elements are
  // copied one by one.
  auto part = [&](const std::array<double, 10> &p, const double *xyz,
                  const double *rpy) {
    PlacedPart placed{p, {xyz[0], xyz[1], xyz[2]}, {rpy[0], rpy[1], rpy[2]}};
    return placed;
  };
  {
    SCOPED_TRACE("base");
    // The scaled box has its centroid at (0.02, 0.01, 0.005). A quarter turn about z takes it to
    // (-0.01, 0.02, 0.005), and the origin then moves it to (0.09, 0.02, 0.205). Rotating after
    // translating would give another point.
    const double xyz[3] = {0.1, 0, 0.2}, rpy[3] = {0, 0, kQuarter};
    expectInertial(
        got.at("base"),
        test::linkModel({part(test::meshFileProps(
                                  files + "/robot_pkg/meshes/base.stl", 0.001),
                              xyz, rpy)},
                        3.0));
  }
  {
    SCOPED_TRACE("arm");
    // The cube scaled to a 10 x 20 x 30 mm box.
    std::array<double, 10> p = boxProps(0.01, 0.02, 0.03);
    // boxProps centres the box, but the mesh has a corner at the link's origin, so the centroid
    // moves by half of each edge. The inertia values are about the centroid and stay as they are.
    p[1] = 0.005, p[2] = 0.01, p[3] = 0.015;
    expectInertial(got.at("arm"), test::linkModel({part(p, none, none)}, 1.5));
  }
  {
    SCOPED_TRACE("hand");
    // The two parts share one density, so the 0.8 is split by volume: the box has 0.006 and the
    // icosahedron, with edges of 0.04, about 0.00014, which gives roughly 0.782 and 0.018. The
    // first origin has no rpy, which counts as no rotation.
    const double up[3] = {0, 0, 0.1}, xyz[3] = {0.05, 0, 0},
                 rpy[3] = {0.3, 0.2, 0.1};
    expectInertial(got.at("hand"),
                   test::linkModel({part(boxProps(0.1, 0.2, 0.3), up, none),
                                    part(test::meshFileProps(
                                             files + "/parts/hand.ply", 0.001),
                                         xyz, rpy)},
                                   0.8));
  }
  {
    SCOPED_TRACE("tool");
    expectInertial(got.at("tool"),
                   test::linkModel({part(test::meshFileProps(
                                             files + "/ros/tool_pkg/tool.stl"),
                                         none, none)},
                                   0.2));
  }
  {
    SCOPED_TRACE("wheel");
    // A cylinder along z turned about x: its axis along -y.
    const double pi = 3.14159265358979323846, r = 0.05, l = 0.02;
    // A solid cylinder has r * r / 2 per unit mass about its axis and (3 * r * r + l * l) / 12
    // across it. The turn about x moves the axial value from zz to yy, so with a mass of 0.5 the
    // link gets Iyy = 6.25e-4 and Ixx = Izz of about 3.29e-4.
    const double V = pi * r * r * l;
    const double xyz[3] = {0, 0.1, 0}, rpy[3] = {kQuarter, 0, 0};
    expectInertial(
        got.at("wheel"),
        test::linkModel(
            {part({V, 0, 0, 0, V * (3 * r * r + l * l) / 12,
                   V * (3 * r * r + l * l) / 12, V * r * r / 2, 0, 0, 0},
                  xyz, rpy)},
            0.5));
  }

  const fs::path written = dir_ / "urdf/filled.urdf";
  test::writeFile(written, out.output);
  // This comes last so that a machine without the tool still runs all the checks above before the
  // test is reported as skipped.
  if (std::string(SOLIDPROPS_CHECK_URDF).empty())
    GTEST_SKIP() << "check_urdf is not installed (liburdfdom-tools)";
  const std::string command = std::string(SOLIDPROPS_CHECK_URDF) + " '" +
                              written.string() + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(RobotDescription, DensityAndVisualGeometry) {
  // With a density every link's mass is density x volume, whatever mass it
  // had or was given.
  options_.hasDensity = true;
  options_.density = 1000;
  // In the description this name occurs only inside an XML comment, so the mass matches no link
  // and causes the one warning expected below.
  options_.linkMasses["ghost"] = 1;
  DescriptionOutcome out = fillDescriptionInertials(urdf_.string(), options_);
  ASSERT_EQ(out.exitCode, kExitOk) << out.error;
  ASSERT_EQ(out.warnings.size(), 1u);
  EXPECT_NE(out.warnings[0].find("no link named 'ghost'"), std::string::npos)
      << out.warnings[0];
  auto got = inertialsOf(out.output);
  // This gives 0.006, not the 1.5 set for arm in the options, which shows that the density wins.
  EXPECT_DOUBLE_EQ(got.at("arm").mass, 1000 * 0.01 * 0.02 * 0.03);
  const double pi = 3.14159265358979323846;
  EXPECT_DOUBLE_EQ(got.at("wheel").mass, 1000 * pi * 0.05 * 0.05 * 0.02);
  // The marker has no geometry to take a volume from, so its block survives even with a density.
  EXPECT_EQ(got.at("marker").mass, 0.01);

  // From the visuals: the base and the wheel are spheres at their link's
  // origin; the links without a visual keep what they had.
  options_.fromVisual = true;
  // The density is still set, so the masses below are again density times volume, now of the
  // visual shapes.
  out = fillDescriptionInertials(urdf_.string(), options_);
  ASSERT_EQ(out.exitCode, kExitOk) << out.error;
  got = inertialsOf(out.output);
  const double V = 4.0 / 3.0 * pi * 0.05 * 0.05 * 0.05;
  EXPECT_DOUBLE_EQ(got.at("wheel").mass, 1000 * V);
  // A solid sphere has 2/5 m r^2 about any axis through its centre: the mass is about 0.5236,
  // which gives about 5.236e-4.
  EXPECT_DOUBLE_EQ(got.at("wheel").inertia[0], 0.4 * 1000 * V * 0.05 * 0.05);
  // The wheel's collision origin is at y = 0.1 but its visual has none, so a zero here shows that
  // the pose came from the visual too.
  EXPECT_EQ(got.at("wheel").xyz.at(1), 0.0);
  // With neither a visual nor an old block, arm gets no <inertial> at all.
  EXPECT_EQ(got.count("arm"), 0u);
  EXPECT_EQ(got.at("tool").mass, 0.2);
  // parseUrdfInertial returns NaN where the <inertia> element is missing, so this shows that the
  // tool's mass-only block wasn't completed.
  EXPECT_TRUE(std::isnan(got.at("tool").inertia[0]));
}

// Every bad input: its exit code, and what its one-line message names.
TEST(RobotDescriptionErrors, EachBadInputHasItsErrorAndCode) {
  const fs::path dir = test::freshFolder("robot_errors");
  test::writeFile(dir / "closed.stl",
                  test::stlText(test::boxMesh({0, 0, 0}, {1, 1, 1})));
  test::TestMesh open = test::boxMesh({0, 0, 0}, {1, 1, 1});
  // Removing one quad leaves a hole in the box, which is enough to make the mesh not closed.
  open.faces.pop_back();
  test::writeFile(dir / "open.stl", test::stlText(open));
  test::TestMesh inward = test::boxMesh({0, 0, 0}, {1, 1, 1});
  for (test::Polygon &f : inward.faces)
    std::reverse(f.begin(), f.end());
  test::writeFile(dir / "inward.stl", test::stlText(inward));
  test::writeFile(dir / "garbage.stl", "this is not a mesh\n");

  // The link has no <inertial>, so its mass can only come from the options of the case.
  auto oneLink = [](const std::string &geometry) {
    return "<robot name=\"r\">\n  <link name=\"a\">\n    "
           "<collision><geometry>" +
           geometry + "</geometry></collision>\n  </link>\n</robot>\n";
  };
  auto mesh = [&](const std::string &file) {
    return oneLink("<mesh filename=\"" + file + "\"/>");
  };
  // Several inputs come in pairs: without strict they give code 0 and a warning, with strict the
  // same text gives an error code.
  const struct Case {
    const char *name;
    std::string text; // empty: no description file at all
    bool strict;
    // Zero means that no mass is passed for the link, not a mass of zero.
    double mass;
    int code;
    std::vector<std::string> named; // in the error, or the warning at code 0
  } cases[] = {
      {"missing file", "", false, 1, kExitInput, {"robot.urdf"}},
      {"not XML",
       "<robot><link name='a'>",
       false,
       1,
       kExitDescription,
       {"robot.urdf", "not XML"}},
      {"not a robot",
       "<sdf version='1.9'/>",
       false,
       1,
       kExitDescription,
       {"<sdf>"}},
      {"no links",
       "<robot name='r'><joint name='j' type='fixed'/></robot>",
       false,
       1,
       kExitDescription,
       {"no <link>"}},
      {"unknown package",
       mesh("package://nowhere/x.stl"),
       false,
       1,
       kExitDescription,
       {"link 'a'", "package://nowhere/x.stl", "nowhere"}},
      {"unknown scheme",
       mesh("http://example.com/x.stl"),
       false,
       1,
       kExitDescription,
       {"link 'a'", "http://example.com/x.stl"}},
      {"missing mesh",
       mesh("missing.stl"),
       false,
       1,
       kExitInput,
       {"link 'a'", "missing.stl"}},
      {"not a mesh",
       mesh("garbage.stl"),
       false,
       1,
       kExitInput,
       {"link 'a'", "garbage.stl"}},
      {"bad box",
       oneLink("<box size='1 2'/>"),
       false,
       1,
       kExitDescription,
       {"link 'a'", "size"}},
      {"bad origin",
       "<robot name='r'><link name='a'><collision><origin xyz='1 x 3'/>"
       "<geometry><box size='1 1 1'/></geometry></collision></link></robot>",
       false,
       1,
       kExitDescription,
       {"link 'a'", "origin"}},
      {"open mesh",
       mesh("open.stl"),
       false,
       1,
       kExitOk,
       {"link 'a'", "open.stl", "not closed"}},
      {"open mesh, strict",
       mesh("open.stl"),
       true,
       1,
       kExitMesh,
       {"link 'a'", "open.stl", "not closed"}},
      {"inward mesh",
       mesh("inward.stl"),
       false,
       1,
       kExitOk,
       {"link 'a'", "inward.stl", "negative"}},
      {"inward mesh, strict",
       mesh("inward.stl"),
       true,
       1,
       kExitMesh,
       {"link 'a'", "inward.stl", "negative"}},
      {"negative mass",
       mesh("closed.stl"),
       false,
       -1,
       kExitOk,
       {"link 'a'", "mass -1"}},
      {"negative mass, strict",
       mesh("closed.stl"),
       true,
       -1,
       kExitPhysical,
       {"link 'a'", "mass -1"}},
      {"no mass, strict",
       mesh("closed.stl"),
       true,
       0,
       kExitDescription,
       {"link 'a'", "no mass"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir / "robot.urdf";
    // Every case uses the same path, so the previous description has to go first; otherwise the
    // case with an empty text would find a file wherever it stood in the table.
    fs::remove(path);
    if (!c.text.empty())
      test::writeFile(path, c.text);
    DescriptionOptions options;
    options.strict = c.strict;
    if (c.mass != 0)
      options.linkMasses = {{"a", c.mass}};
    const DescriptionOutcome out =
        fillDescriptionInertials(path.string(), options);
    EXPECT_EQ(out.exitCode, c.code) << out.error;
    // Only the first warning is looked at. A missing one becomes an empty string, so the searches
    // below fail with a message instead of indexing an empty list.
    const std::string said = c.code == kExitOk
                                 ? (out.warnings.empty() ? "" : out.warnings[0])
                                 : out.error;
    EXPECT_EQ(said.find('\n'), std::string::npos) << said;
    for (const std::string &part : c.named)
      EXPECT_NE(said.find(part), std::string::npos)
          << "'" << part << "' in: " << said;
    // A failed run must not hand back a partly filled description.
    if (c.code != kExitOk) {
      EXPECT_EQ(out.output, "");
    }
  }
  // An inward mesh is taken with its winding reversed: a positive mass.
  {
    test::writeFile(dir / "robot.urdf", mesh("inward.stl"));
    DescriptionOptions options;
    options.linkMasses = {{"a", 2}};
    const auto got = inertialsOf(
        fillDescriptionInertials((dir / "robot.urdf").string(), options)
            .output);
    // A unit cube of mass 2 has 2 * (1 + 1) / 12 = 2/6 about its centre.
    EXPECT_NEAR(got.at("a").inertia[0], 2.0 / 6, 1e-15);
    EXPECT_NEAR(got.at("a").xyz.at(0), 0.5, 1e-15);
  }
  fs::remove_all(dir);
}

} // namespace
} // namespace solidprops::cli
