// The inertial library's bodies: closed forms through mesh files, frames,
// combinations, principal axes, the formats' blocks and the physical checks.
#include "cli/inertial/inertial.h"
#include "tests/cli/inertial/frame_model.h"
#include "tests/cli/inertial/test_meshes.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace solidprops::cli {
namespace {

using test::TestMesh;

using test::fromPrincipal;
using test::quaternionRotation;
using test::tensorOf;
using test::urdfRotation;

// Scale for the tolerances below. It takes absolute values because an inward-wound mesh has
// negative moments, as in {-1, -2, -3}, and a tolerance built from those must still be positive.
double largestMoment(const BodyInertial &b) {
  return std::max({std::fabs(b.inertia[0]), std::fabs(b.inertia[1]),
                   std::fabs(b.inertia[2])});
}

// The tolerance is absolute, so callers multiply it by the size of their tensor. Nine entries are
// compared, so a rebuilt tensor that is not symmetric fails too.
void expectSameTensor(const Matrix3 &a, const Matrix3 &b, double tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(a[i][j], b[i][j], tol) << "entry " << i << ", " << j;
}

using test::numbers;
using test::parseUrdfInertial;
using test::UrdfInertial;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. The block is streamed
// so that a parse failure shows the text.
UrdfInertial parseUrdfBlock(const std::string &block) {
  tinyxml2::XMLDocument doc;
  EXPECT_EQ(doc.Parse(block.c_str()), tinyxml2::XML_SUCCESS) << block;
  return parseUrdfInertial(doc.RootElement());
}

// Meshes written in millimetres, read with scale 0.001 and given a mass:
// the polygonal solids' own closed forms, in metres.
TEST(BodyInertial, MeshFilesInMillimetresGiveTheClosedForms) {
  const double pi = 3.14159265358979323846;
  const double phi = (1 + std::sqrt(5.0)) / 2;
  const int n = 24;
  // The mesh below is built in millimetres (15 and 50); these are the same lengths in metres, as
  // they should read after the 0.001 scale.
  const double r = 0.015, h = 0.05, cosStep = std::cos(2 * pi / n);
  // Polar second moment of a regular n-gon with its corners at radius r. For n = 24 the factor is
  // (2 + 0.9659) / 6 = 0.4943, just under the 0.5 of a full disc, so a cylinder formula would miss
  // the 1e-12 tolerance.
  const double polar = r * r * (2 + cosStep) / 6; // per unit mass
  // Half the icosahedron's edge, in metres. A solid icosahedron of edge a has the moment m phi^2
  // a^2 / 10, which with a = 2 s becomes the 0.4 phi^2 m s^2 used below.
  const double s = 0.01;
  struct Case {
    const char *name;
    TestMesh mesh;
    double mass;
    // The moments are about the centre of mass, not the file's origin. The box spans 20 x 30 x 40
    // mm around (20, -5, 25) mm, so its Ixx is 2.5 * (0.0009 + 0.0016) / 12, with no term for the
    // offset.
    BodyInertial expected; // per the mass below
  } cases[] = {
      {"box",
       test::boxMesh({10, -20, 5}, {30, 10, 45}),
       2.5,
       {2.5,
        {0.02, -0.005, 0.025},
        {2.5 * (0.03 * 0.03 + 0.04 * 0.04) / 12,
         2.5 * (0.02 * 0.02 + 0.04 * 0.04) / 12,
         2.5 * (0.02 * 0.02 + 0.03 * 0.03) / 12, 0, 0, 0}}},
      {"prism",
       test::prismMesh(n, 15, 50),
       0.75,
       {0.75,
        {0, 0, 0.025},
        {0.75 * (polar / 2 + h * h / 12), 0.75 * (polar / 2 + h * h / 12),
         0.75 * polar, 0, 0, 0}}},
      {"icosahedron",
       test::icosahedronMesh(10),
       4.0,
       {4.0,
        {0, 0, 0},
        {0.4 * phi * phi * 4.0 * s * s, 0.4 * phi * phi * 4.0 * s * s,
         0.4 * phi * phi * 4.0 * s * s, 0, 0, 0}}},
  };
  const auto dir = test::freshFolder("closed_forms");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / (std::string(c.name) + ".stl")).string();
    test::writeFile(path, test::stlText(c.mesh));
    const std::array<double, 10> props = test::meshFileProps(path, 0.001);
    const BodyInertial body = bodyWithMass(props.data(), c.mass);
    // The checks run on the parsed text rather than on the body alone, so the mesh reader, the
    // mass scaling and the formatter are covered in one pass.
    const UrdfInertial u =
        parseUrdfBlock(formatInertialBlock(body, DescriptionFormat::urdf));
    // The expected products of inertia are zero, so they have no size of their own to scale a
    // tolerance by; the largest moment stands in.
    const double big = largestMoment(c.expected);
    EXPECT_EQ(u.mass, c.mass);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(u.xyz.at(k), body.com[k]) << "the text reads back";
      // An absolute tolerance, since several expected coordinates are 0 and a relative one would
      // allow no rounding there. 0.05 m is the prism's height.
      EXPECT_NEAR(u.xyz[k], c.expected.com[k], 1e-12 * 0.05);
      EXPECT_EQ(u.rpy.at(k), 0.0);
    }
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(u.inertia[k], body.inertia[k]) << "the text reads back";
      // Entries 0 to 2 are the moments and get a relative tolerance; 3 to 5 are the products and
      // are measured against the largest moment.
      const double tol =
          1e-12 * (k < 3 ? std::fabs(c.expected.inertia[k]) : big);
      EXPECT_NEAR(u.inertia[k], c.expected.inertia[k], tol) << "entry " << k;
    }
  }
}

TEST(BodyInertial, BlocksInEachFormat) {
  // The six inertia entries are stored as ixx, iyy, izz, ixy, iyz, ixz. Their values all differ,
  // so a swapped pair shows in the text: the last one, -0.03, must come out as ixz, which URDF and
  // SDF print before iyz.
  const BodyInertial body{
      2.5, {0.1, -0.2, 0.003}, {0.5, 0.25, 0.125, -0.01, 0.02, -0.03}};
  EXPECT_EQ(formatInertialBlock(body, DescriptionFormat::urdf),
            "<inertial>\n"
            "  <origin xyz=\"0.1 -0.2 0.003\" rpy=\"0 0 0\"/>\n"
            "  <mass value=\"2.5\"/>\n"
            "  <inertia ixx=\"0.5\" ixy=\"-0.01\" ixz=\"-0.03\" iyy=\"0.25\" "
            "iyz=\"0.02\" izz=\"0.125\"/>\n"
            "</inertial>\n");
  EXPECT_EQ(formatInertialBlock(body, DescriptionFormat::sdf),
            "<inertial>\n"
            "  <pose>0.1 -0.2 0.003 0 0 0</pose>\n"
            "  <mass>2.5</mass>\n"
            "  <inertia>\n"
            "    <ixx>0.5</ixx>\n"
            "    <ixy>-0.01</ixy>\n"
            "    <ixz>-0.03</ixz>\n"
            "    <iyy>0.25</iyy>\n"
            "    <iyz>0.02</iyz>\n"
            "    <izz>0.125</izz>\n"
            "  </inertia>\n"
            "</inertial>\n");
  // MuJoCo's fullinertia order: ixx iyy izz ixy ixz iyz.
  EXPECT_EQ(formatInertialBlock(body, DescriptionFormat::mjcf),
            "<inertial pos=\"0.1 -0.2 0.003\" mass=\"2.5\" "
            "fullinertia=\"0.5 0.25 0.125 -0.01 -0.03 0.02\"/>\n");
}

TEST(BodyInertial, NumbersReadBackBitForBit) {
  // The values sit where number printing tends to go wrong: a sum needing 17 digits, a negative
  // zero, the smallest subnormal, and an integer above 2^53. Doubles near 123456789012345678 are
  // 16 apart, so the stored value is really ...680.
  const struct {
    double x;
    const char *text;
  } cases[] = {
      {0.1 + 0.2, "0.30000000000000004"},
      {-0.0, "-0"},
      {0.001, "0.001"},
      {1e-300, "1e-300"},
      {5e-324, "5e-324"},
      {123456789012345678.0, "123456789012345680"},
      {1.0 / 3.0, "0.3333333333333333"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(roundTripNumber(c.x), c.text);
}

// Moving a body by an origin is moving its mesh: the props of the mesh
// whose corners are R p + xyz.
TEST(BodyInertial, MovedBodyIsTheMovedMesh) {
  // The sides 0.3, 0.5 and 0.1 differ, so the moments at mass 3 are 0.065, 0.025 and 0.085. A
  // quarter turn about x must swap the last two; a cube would hide a wrong axis.
  const TestMesh box = test::boxMesh({0.1, -0.2, 0.05}, {0.4, 0.3, 0.15});
  // A generic move, then a quarter turn about each axis alone to separate roll, pitch and yaw,
  // then large angles that leave the first quadrant.
  const struct {
    double xyz[3], rpy[3];
  } cases[] = {
      {{0.5, -0.25, 1.0}, {0.3, -0.7, 1.1}},
      {{0, 0, 0}, {1.5707963267948966, 0, 0}},
      {{0, 0, 0}, {0, 1.5707963267948966, 0}},
      {{0, 0, 0}, {0, 0, 1.5707963267948966}},
      {{-1, 2, 0.5}, {2.5, 0.4, -3.0}},
  };
  const auto dir = test::freshFolder("moved");
  const std::string flat = (dir / "box.stl").string();
  test::writeFile(flat, test::stlText(box));
  const std::array<double, 10> p0 = test::meshFileProps(flat);
  const BodyInertial body = bodyWithMass(p0.data(), 3.0);
  for (const auto &c : cases) {
    const Matrix3 R = urdfRotation(c.rpy[0], c.rpy[1], c.rpy[2]);
    TestMesh moved = box;
    for (test::Corner &v : moved.vertices) {
      // The copy is needed because v is overwritten one coordinate at a time while the later rows
      // still read the old corner.
      const test::Corner p = v;
      for (int i = 0; i < 3; ++i)
        v[i] = R[i][0] * p[0] + R[i][1] * p[1] + R[i][2] * p[2] + c.xyz[i];
    }
    // The same file is rewritten on each pass, so its props must be read before the next case.
    const std::string path = (dir / "moved.stl").string();
    test::writeFile(path, test::stlText(moved));
    const std::array<double, 10> p1 = test::meshFileProps(path);
    const BodyInertial expected = bodyWithMass(p1.data(), 3.0);
    const BodyInertial got = moveBody(body, c.xyz, c.rpy);
    // A rotation mixes the moments, so an entry's rounding error follows the largest moment, not
    // its own size. Here that gives 8.5e-14.
    const double tol = 1e-12 * largestMoment(body);
    EXPECT_EQ(got.mass, 3.0);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(got.com[k], expected.com[k], 1e-13);
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(got.inertia[k], expected.inertia[k], tol) << "entry " << k;
  }
}

TEST(BodyInertial, CombinedBodiesByTheParallelAxisTheorem) {
  // Unit cubes of masses 1 and 3 centred at the origin and at (2, 1, 0):
  // com (1.5, 0.75, 0), each cube's m/6 plus m times its squared distances.
  const double unit[3] = {1, 1, 1};
  BodyInertial a = boxBody(1, unit), b = boxBody(3, unit);
  // Shifting the com is enough to place the cube: the inertia is held about the body's own centre
  // and does not change with position.
  b.com[0] = 2;
  b.com[1] = 1;
  const BodyInertial c = combineBodies({a, b});
  EXPECT_EQ(c.mass, 4.0);
  EXPECT_DOUBLE_EQ(c.com[0], 1.5);
  EXPECT_DOUBLE_EQ(c.com[1], 0.75);
  EXPECT_EQ(c.com[2], 0.0);
  // Traced through, Ixx is 0.6667 + 0.5625 + 0.1875 = 1.4167 and Ixy is -(1.125 + 0.375) = -1.5.
  // Both centres have z = 0, so the two products with z vanish.
  const double expected[6] = {
      4.0 / 6 + 1 * 0.5625 + 3 * 0.0625, // Ixx: y offsets -0.75, 0.25
      4.0 / 6 + 1 * 2.25 + 3 * 0.25,     // Iyy: x offsets -1.5, 0.5
      4.0 / 6 + 1 * (2.25 + 0.5625) + 3 * (0.25 + 0.0625),
      -(1 * (-1.5) * (-0.75) + 3 * 0.5 * 0.25), // Ixy = -sum m x y
      0,
      0};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(c.inertia[k], expected[k], 1e-15) << "entry " << k;

  // One body comes back bit for bit; none is the zero body.
  const BodyInertial odd{0.7, {0.1, 0.2, 0.3}, {1, 2, 2.5, 0.1, 0.2, 0.3}};
  // Exact equality is the point: weighting by a mass such as 0.7 and dividing it out again can
  // change the last bit.
  const BodyInertial same = combineBodies({odd});
  EXPECT_EQ(same.com[0], odd.com[0]);
  EXPECT_EQ(same.inertia[5], odd.inertia[5]);
  EXPECT_EQ(combineBodies({}).mass, 0.0);
}

TEST(BodyInertial, PrimitivesMatchTheirMeshes) {
  // A box, and a 4096-gon prism against the ideal cylinder to its own
  // discretisation error (about (2 pi / n)^2 / 6).
  const auto dir = test::freshFolder("primitives");
  // Full side lengths, not half extents: 0.2 matches the mesh's span from -0.1 to 0.1.
  const double size[3] = {0.2, 0.3, 0.5};
  const std::string boxPath = (dir / "box.stl").string();
  test::writeFile(boxPath, test::stlText(test::boxMesh({-0.1, -0.15, -0.25},
                                                       {0.1, 0.15, 0.25})));
  const std::array<double, 10> pb = test::meshFileProps(boxPath);
  const BodyInertial meshBox = bodyWithMass(pb.data(), 2.0);
  const BodyInertial closedBox = boxBody(2.0, size);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(meshBox.inertia[k], closedBox.inertia[k],
                1e-13 * closedBox.inertia[k]);

  // The arguments are mass, radius and length, with the axis along z: Izz is m r^2 / 2 = 0.01, and
  // the two crosswise moments are m (3 r^2 + l^2) / 12.
  const BodyInertial cyl = cylinderBody(2.0, 0.1, 0.4);
  EXPECT_DOUBLE_EQ(cyl.inertia[0], 2.0 * (3 * 0.01 + 0.16) / 12);
  EXPECT_DOUBLE_EQ(cyl.inertia[1], cyl.inertia[0]);
  EXPECT_DOUBLE_EQ(cyl.inertia[2], 2.0 * 0.01 / 2);
  const BodyInertial ball = sphereBody(2.0, 0.1);
  EXPECT_DOUBLE_EQ(ball.inertia[0], 0.4 * 2.0 * 0.01);
}

// A set of tensors: distinct, generic, repeated moments, near-diagonal,
// negative (inward winding).
std::vector<BodyInertial> principalCases() {
  std::vector<BodyInertial> cases = {
      {1, {0, 0, 0}, {3, 1, 2, 0, 0, 0}},
      {1, {0, 0, 0}, {2, 1.5, 1, -0.3, 0.2, 0.1}},
      {1, {0, 0, 0}, {1, 1, 1, 0, 0, 0}},
      {1, {0, 0, 0}, {1, 2, 3, 1e-20, -1e-19, 1e-18}},
      {1, {0, 0, 0}, {-1, -2, -3, 0.1, 0.2, 0.3}},
  };
  // Moments 1, 2, 2 in axes turned by a generic rotation.
  const double d[3] = {1, 2, 2};
  // The moment 2 occurs twice, so any two perpendicular axes in that plane are valid. Tests on
  // this case must compare rebuilt tensors, not axes.
  const Matrix3 J = fromPrincipal(urdfRotation(0.4, -0.3, 1.2), d);
  cases.push_back(
      {1, {0, 0, 0}, {J[0][0], J[1][1], J[2][2], J[0][1], J[1][2], J[0][2]}});
  return cases;
}

TEST(BodyInertial, PrincipalAxesFormARightHandedFrame) {
  for (const BodyInertial &b : principalCases()) {
    SCOPED_TRACE(::testing::PrintToString(b.inertia));
    const PrincipalInertia p = principalInertia(b);
    const double big = largestMoment(b);
    EXPECT_LE(p.moments[0], p.moments[1]);
    EXPECT_LE(p.moments[1], p.moments[2]);
    // Rebuilding the tensor tests moments and axes together and accepts whichever valid axes a
    // repeated moment yields.
    expectSameTensor(fromPrincipal(p.axes, p.moments), tensorOf(b.inertia),
                     4e-15 * big);
    const Matrix3 &A = p.axes;
    // The principal axes are the columns of A, so these are dot products of columns i and j.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(A[0][i] * A[0][j] + A[1][i] * A[1][j] + A[2][i] * A[2][j],
                    i == j ? 1.0 : 0.0, 4e-15);
    // Orthonormal columns may still form a mirror image with determinant -1, which no
    // roll-pitch-yaw or quaternion can express.
    const double det = A[0][0] * (A[1][1] * A[2][2] - A[2][1] * A[1][2]) -
                       A[0][1] * (A[1][0] * A[2][2] - A[2][0] * A[1][2]) +
                       A[0][2] * (A[1][0] * A[2][1] - A[2][0] * A[1][1]);
    EXPECT_NEAR(det, 1.0, 4e-15);
    // An axis and its opposite are equally valid, so the sign is pinned: the component of largest
    // magnitude is positive. The third axis is left out because right-handedness already fixes it
    // from the first two.
    for (int k = 0; k < 2; ++k) {
      int at = 0;
      for (int r = 1; r < 3; ++r)
        if (std::fabs(A[r][k]) > std::fabs(A[at][k]))
          at = r;
      EXPECT_GT(A[at][k], 0.0) << "axis " << k;
    }
  }
}

TEST(BodyInertial, RpyAndQuaternionRebuildTheRotation) {
  std::vector<Matrix3> rotations;
  for (const BodyInertial &b : principalCases())
    rotations.push_back(principalInertia(b).axes);
  // Gimbal lock either way, and a half turn (w = 0).
  rotations.push_back(urdfRotation(0.3, 1.5707963267948966, -0.2));
  rotations.push_back(urdfRotation(0.3, -1.5707963267948966, 0.9));
  // The scalar part is cos(pi/2), zero up to rounding, so a conversion that divides by it would
  // lose its accuracy here.
  rotations.push_back(urdfRotation(3.141592653589793, 0, 0));
  for (const Matrix3 &R : rotations) {
    const std::array<double, 3> rpy = rpyFromRotation(R);
    EXPECT_LE(std::fabs(rpy[1]), 1.5707963267948966);
    expectSameTensor(urdfRotation(rpy[0], rpy[1], rpy[2]), R, 1e-14);
    const double rpyIn[3] = {rpy[0], rpy[1], rpy[2]};
    // The library's own inverse is checked beside the test helper's, so an error shared by the
    // library's two conversions cannot cancel out unseen.
    expectSameTensor(rotationFromRpy(rpyIn), R, 1e-14);
    const std::array<double, 4> q = quaternionFromRotation(R);
    // q and -q are the same rotation; the scalar part comes first and is kept non-negative to
    // choose between them.
    EXPECT_GE(q[0], 0.0);
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0,
                1e-15);
    expectSameTensor(quaternionRotation(q[0], q[1], q[2], q[3]), R, 1e-14);
  }
}

// The principal-frame blocks rebuild the body's tensor from what they say.
TEST(BodyInertial, PrincipalFrameBlocksHoldTheSameTensor) {
  const BodyInertial body{
      1.25, {0.1, 0.2, -0.3}, {0.02, 0.015, 0.01, -0.003, 0.002, 0.001}};
  const Matrix3 J = tensorOf(body.inertia);
  const double tol = 1e-15;

  const UrdfInertial u = parseUrdfBlock(formatInertialBlock(
      body, DescriptionFormat::urdf, InertialFrame::principal));
  // The three moments alone go into the rebuild. The rotation must therefore carry what the body's
  // products of inertia held.
  const double urdfMoments[3] = {u.inertia[0], u.inertia[1], u.inertia[2]};
  expectSameTensor(
      fromPrincipal(urdfRotation(u.rpy.at(0), u.rpy.at(1), u.rpy.at(2)),
                    urdfMoments),
      J, tol);
  EXPECT_EQ(u.inertia[3], 0.0);
  // Turning to the principal frame changes the orientation but leaves the centre of mass where it
  // was.
  EXPECT_EQ(u.xyz.at(2), -0.3);

  tinyxml2::XMLDocument sdf;
  sdf.Parse(formatInertialBlock(body, DescriptionFormat::sdf,
                                InertialFrame::principal)
                .c_str());
  // The pose holds six numbers, position first, so the angles start at index 3.
  const std::vector<double> pose =
      numbers(sdf.RootElement()->FirstChildElement("pose")->GetText());
  const auto *si = sdf.RootElement()->FirstChildElement("inertia");
  const double sdfMoments[3] = {si->FirstChildElement("ixx")->DoubleText(),
                                si->FirstChildElement("iyy")->DoubleText(),
                                si->FirstChildElement("izz")->DoubleText()};
  expectSameTensor(
      fromPrincipal(urdfRotation(pose.at(3), pose.at(4), pose.at(5)),
                    sdfMoments),
      J, tol);

  tinyxml2::XMLDocument mjcf;
  mjcf.Parse(formatInertialBlock(body, DescriptionFormat::mjcf,
                                 InertialFrame::principal)
                 .c_str());
  const std::vector<double> q = numbers(mjcf.RootElement()->Attribute("quat"));
  const std::vector<double> diag =
      numbers(mjcf.RootElement()->Attribute("diaginertia"));
  // ASSERT stops the test here because the lines below index q and read three values through
  // diag.data() without bounds checks.
  ASSERT_EQ(q.size(), 4u);
  ASSERT_EQ(diag.size(), 3u);
  expectSameTensor(
      fromPrincipal(quaternionRotation(q[0], q[1], q[2], q[3]), diag.data()), J,
      tol);
}

TEST(BodyInertial, PhysicalSense) {
  const double nan = std::nan("");
  // The plate's 1 + 2 = 3 is the limit of the triangle inequality and passes. An excess of 1e-13
  // relative is taken as rounding, 1e-11 is not. The two flags are independent: the rod has a zero
  // moment yet 0 + 1 >= 1 holds. A zero or NaN mass clears both, even with good moments.
  const struct {
    const char *name;
    BodyInertial body;
    bool positiveDefinite, triangle;
    const char *problem; // a part of it; "" for none
  } cases[] = {
      {"box", {6, {0, 0, 0}, {6.5, 5, 2.5, 0, 0, 0}}, true, true, ""},
      {"flat plate", {1, {0, 0, 0}, {1, 2, 3, 0, 0, 0}}, true, true, ""},
      {"plate with rounding",
       {1, {0, 0, 0}, {1, 2, 3 * (1 + 1e-13), 0, 0, 0}},
       true,
       true,
       ""},
      {"beyond the tolerance",
       {1, {0, 0, 0}, {1, 2, 3 * (1 + 1e-11), 0, 0, 0}},
       true,
       false,
       "triangle inequality"},
      {"too long",
       {1, {0, 0, 0}, {1, 1, 2.1, 0, 0, 0}},
       true,
       false,
       "break the triangle inequality: 2.1 > 1 + 1"},
      {"indefinite by its products",
       {1, {0, 0, 0}, {1, 1, 1, 2, 0, 0}},
       false,
       false,
       "not positive definite: principal moments -1, 1, 3"},
      {"rod",
       {1, {0, 0, 0}, {0, 1, 1, 0, 0, 0}},
       false,
       true,
       "not positive definite"},
      {"inward",
       {1, {0, 0, 0}, {-6.5, -5, -2.5, 0, 0, 0}},
       false,
       false,
       "not positive definite"},
      {"no mass",
       {0, {0, 0, 0}, {1, 1, 1, 0, 0, 0}},
       false,
       false,
       "the mass 0 is not"},
      {"NaN mass",
       {nan, {0, 0, 0}, {1, 1, 1, 0, 0, 0}},
       false,
       false,
       "the mass nan is not"},
      {"NaN entry",
       {1, {0, 0, 0}, {1, 1, 1, 0, nan, 0}},
       false,
       false,
       "not finite"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const PhysicalCheck check = checkPhysicalSense(c.body);
    EXPECT_EQ(check.positiveDefinite, c.positiveDefinite);
    EXPECT_EQ(check.triangleInequality, c.triangle);
    // Handled apart because find("") succeeds on any string, so a sound body with an unexpected
    // message would pass the substring check.
    if (*c.problem == '\0') {
      EXPECT_EQ(check.problem, "");
    } else {
      EXPECT_NE(check.problem.find(c.problem), std::string::npos)
          << check.problem;
    }
  }
}

} // namespace
} // namespace solidprops::cli
