/*
 * Replaces a file's contents in one step: the text goes to a temporary beside the target, which is
 * renamed over it once the write and the close have succeeded.
 */
#include "cli/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace solidprops {
namespace cli {

bool writeFileAtomically(const std::string &path, const std::string &text,
                         std::string &error) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  // In the same folder, so that the rename stays within one file system
  // and replaces the target in one step.
  const fs::path temporary =
      target.parent_path() /
      ("." + target.filename().string() + ".solidprops-" +
       std::to_string(::getpid()) + ".tmp");
  std::FILE *file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    error = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  const bool written =
      std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose may change errno, so the value left by fwrite is kept for the message.
  const int writeErrno = errno;
  // Closing flushes what stdio still buffers, so a full disk may show up here first; the rename
  // has to wait for this result.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error =
        path + ": cannot write: " + std::strerror(written ? errno : writeErrno);
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  std::error_code ec;
  fs::rename(temporary, target, ec);
  if (ec) {
    error = path + ": cannot write: " + ec.message();
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}

} // namespace cli
} // namespace solidprops
