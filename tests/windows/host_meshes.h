// The meshes the host cases run beyond the fixed table: closed and not,
// special values, shared and repeated vertex numbers.
#ifndef SOLIDPROPS_TESTS_WINDOWS_HOST_MESHES_H
#define SOLIDPROPS_TESTS_WINDOWS_HOST_MESHES_H

#include "tests/support/meshes.h"

#include <vector>

namespace solidprops::hostcases {

/// From support's portable generator and SOLIDPROPS_SEED, so that Linux and
/// Windows make the same inputs.
std::vector<support::CornerMatrices> generatedMeshes();

} // namespace solidprops::hostcases

#endif // SOLIDPROPS_TESTS_WINDOWS_HOST_MESHES_H
