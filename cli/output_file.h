// Writing a whole output file so that a reader never sees half of it and a
// failure leaves the old file as it was.
#ifndef SOLIDPROPS_CLI_OUTPUT_FILE_H
#define SOLIDPROPS_CLI_OUTPUT_FILE_H

#include <string>

namespace solidprops {
namespace cli {

/// Writes text to a temporary file in path's folder, then renames it over
/// path. On failure returns false with a one-line message naming path, and
/// removes the temporary file.
bool writeFileAtomically(const std::string &path, const std::string &text,
                         std::string &error);

} // namespace cli
} // namespace solidprops

#endif // SOLIDPROPS_CLI_OUTPUT_FILE_H
