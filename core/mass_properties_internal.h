// Helpers of the core's operations that the front ends never call, kept
// callable so that the tests can check each on its own. Not installed.
#ifndef SOLIDPROPS_CORE_MASS_PROPERTIES_INTERNAL_H
#define SOLIDPROPS_CORE_MASS_PROPERTIES_INTERNAL_H

#include "core/mass_properties.h"

#include <cstdint>

namespace solidprops {

/// The first column of grads of the vertex with stored number t:
/// (t - 1.0) * 3.0 truncated toward zero. Assumes t is a whole number from 1
/// to V (findInvalidVertexNumber); other values are not representable or
/// address columns outside the vertex's block.
std::int32_t vertexBlockColumn(double t);

// The three derivative formulas of the conversion, in the argument order of
// docs/conventions.md ("Argument order of the derivative formulas"): the
// finished sums first, then their derivatives in the same order.

/// Derivative of A / W by the quotient rule, over the common denominator W*W.
double quotientDerivative(double A, double W, double dA, double dW);

/// Derivative of M1 + M2 - (A*A + B*B) / W, an axial moment of inertia about
/// the centroid written in raw sums.
double axialInertiaDerivative(double A, double B, double W, double dM1,
                              double dM2, double dA, double dB, double dW);

/// Derivative of A*B / W - M, an off-diagonal inertia entry written in raw
/// sums.
double productInertiaDerivative(double A, double B, double W, double dM,
                                double dA, double dB, double dW);

} // namespace solidprops

#endif // SOLIDPROPS_CORE_MASS_PROPERTIES_INTERNAL_H
