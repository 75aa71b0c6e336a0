// TEMPORARY STAND-IN: the interface only, to be replaced.
#include "cli/inertial/inertial.h"

namespace solidprops {
namespace cli {

BodyInertial bodyWithMass(const double props[10], double mass) {
  const double density = mass / props[0];
  BodyInertial b{mass, {props[1], props[2], props[3]}, {}};
  for (int k = 0; k < 6; ++k)
    b.inertia[k] = density * props[4 + k];
  return b;
}

std::string formatInertialBlock(const BodyInertial &, DescriptionFormat) {
  return {};
}

PhysicalCheck checkPhysicalSense(const BodyInertial &) {
  return {true, true, {}};
}

} // namespace cli
} // namespace solidprops
