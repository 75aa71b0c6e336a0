#include "mesh_files/read_mesh.h"
#include "mesh_files/reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

namespace solidprops::mesh_files {

namespace {

using detail::Reader;

bool startsWithWord(const char *data, std::size_t size, std::size_t at,
                    std::string_view lowerWord) {
  return size - at >= lowerWord.size() &&
         detail::equalsWord({data + at, lowerWord.size()}, lowerWord);
}

std::size_t skipLeadingWhitespace(const char *data, std::size_t size) {
  std::size_t at = 0;
  while (at < size && (detail::isBlank(data[at]) || data[at] == '\n'))
    ++at;
  return at;
}

MeshFormat formatFromExtension(const std::string &path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  if (detail::equalsWord(ext, ".stl"))
    return MeshFormat::Stl;
  if (detail::equalsWord(ext, ".obj"))
    return MeshFormat::Obj;
  if (detail::equalsWord(ext, ".ply"))
    return MeshFormat::Ply;
  if (detail::equalsWord(ext, ".off"))
    return MeshFormat::Off;
  return MeshFormat::Detect;
}

bool isObjLine(std::string_view line) {
  return line.size() >= 2 && (line[0] == 'v' || line[0] == 'f') &&
         detail::isBlank(line[1]);
}

MeshFormat formatFromBytes(const char *data, std::size_t size) {
  if (size >= 84) {
    if (84 + 50 * detail::loadUnsigned(data + 80, 4, false) == size)
      return MeshFormat::Stl;
  }
  const std::size_t at = skipLeadingWhitespace(data, size);
  if (startsWithWord(data, size, at, "solid"))
    return MeshFormat::Stl;
  if (size >= 4 && std::memcmp(data, "ply", 3) == 0 &&
      (data[3] == '\n' || data[3] == '\r'))
    return MeshFormat::Ply;
  // OFF's keyword may follow comments and carry prefixes (COFF, NOFF, ...);
  // OBJ is known by its v and f lines, after binary STL, the one format
  // without a keyword: a NUL byte is no text.
  detail::TextCursor text(data, data + size);
  bool first = true;
  while (!text.atEnd()) {
    text.skipBlanks();
    const std::string_view word = text.token();
    if (first && !word.empty() && word[0] != '#') {
      first = false;
      if (word.size() >= 3 && word.size() <= 6 &&
          word.substr(word.size() - 3) == "OFF")
        return MeshFormat::Off;
    }
    if (!first)
      break;
    text.nextLine();
  }
  if (std::memchr(data, 0, size) != nullptr)
    return MeshFormat::Stl;
  for (detail::TextCursor lines(data, data + size); !lines.atEnd();
       lines.nextLine()) {
    lines.skipBlanks();
    const char *line = lines.position();
    if (isObjLine({line, static_cast<std::size_t>(data + size - line)}))
      return MeshFormat::Obj;
  }
  return MeshFormat::Detect;
}

bool applyScale(Reader &read) {
  const double scale = read.options.scale;
  if (scale == 1.0)
    return true;
  std::vector<double> &v = read.out.vertices;
  for (std::size_t k = 0; k < v.size(); ++k) {
    v[k] *= scale;
    if (!std::isfinite(v[k]))
      return read.fail(ReadStatus::NonFinite, "vertex " +
                                                  std::to_string(k / 3) +
                                                  " is not finite once scaled");
  }
  return true;
}

bool validScale(const ReadOptions &options) {
  return std::isfinite(options.scale) && options.scale != 0.0;
}

bool parse(Reader &read, MeshFormat format) {
  if (!validScale(read.options))
    return read.fail(ReadStatus::InvalidOption,
                     "the scale must be finite and not zero");
  if (read.size == 0)
    return read.fail(ReadStatus::Empty, "empty file");
  if (format == MeshFormat::Detect)
    format = formatFromBytes(read.data, read.size);
  read.out.format = format;
  bool ok = false;
  switch (format) {
  case MeshFormat::Stl:
    ok = detail::readStl(read);
    break;
  case MeshFormat::Obj:
    ok = detail::readObj(read);
    break;
  case MeshFormat::Ply:
    ok = detail::readPly(read);
    break;
  case MeshFormat::Off:
    ok = detail::readOff(read);
    break;
  case MeshFormat::Detect:
    return read.fail(ReadStatus::UnknownFormat,
                     "not an STL, OBJ, PLY or OFF file");
  }
  if (!ok)
    return false;
  if (format != MeshFormat::Stl && read.options.weld == Weld::Always &&
      !detail::weldVertexList(read))
    return false;
  return applyScale(read);
}

// Runs `parse`, turning the allocator's exceptions into a status; a failed
// read keeps no vertices or faces.
template <class Parse> void guarded(Reader &read, Parse parse) {
  try {
    parse();
  } catch (const std::bad_alloc &) {
    read.fail(ReadStatus::OutOfMemory, "out of memory");
  } catch (const std::length_error &) {
    read.fail(ReadStatus::OutOfMemory, "out of memory");
  }
  if (!read.out.ok()) {
    std::vector<double>().swap(read.out.vertices);
    std::vector<std::int32_t>().swap(read.out.faces);
  }
}

MeshFile readBytes(const char *data, std::size_t size,
                   const ReadOptions &options, std::string_view name,
                   MeshFormat format) {
  MeshFile out;
  Reader read{data, size, name, options, out};
  guarded(read, [&] { parse(read, format); });
  return out;
}

enum class Streamed {
  Done,      // read, or refused, as the whole file would be
  ReadAgain, // the file did not hold the bytes its size promised
  ReadError  // the system failed a read (errno kept)
};

// A binary STL whose header fits its size, parsed chunk by chunk as it is
// read, so that no file-sized buffer is filled. The size was taken before
// reading: a file that changes meanwhile (short, or longer) is read again
// whole, to be judged on the bytes it then has, as before. A refusal
// midway stands only once the rest of the file has been counted, as the
// size check comes first in a whole read.
Streamed streamBinaryStl(Reader &read, std::FILE *file, const char *header,
                         std::size_t chunkTriangles, int &error) {
  std::size_t n = 0;
  if (!detail::readBinaryStlHeader(read, header, n))
    return Streamed::Done;
  detail::BinaryStlRecords records(read, n);
  std::vector<char> chunk(50 * std::min(n, chunkTriangles));
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < n) {
    const std::size_t count = std::min(chunkTriangles, n - done);
    if (std::fread(chunk.data(), 1, 50 * count, file) != 50 * count)
      break;
    ok = records.add(chunk.data(), count);
    done += count;
  }
  std::size_t rest = 0, got = 0;
  char tail[1 << 12];
  char *spare = chunk.size() > sizeof tail ? chunk.data() : tail;
  const std::size_t spareSize = std::max(chunk.size(), sizeof tail);
  while ((got = std::fread(spare, 1, spareSize, file)) > 0)
    rest += got;
  if (std::ferror(file)) {
    error = errno;
    return Streamed::ReadError;
  }
  return (done == n || !ok) && rest == 50 * (n - done) ? Streamed::Done
                                                       : Streamed::ReadAgain;
}

MeshFile failure(const std::string &path, ReadStatus status,
                 const std::string &text) {
  MeshFile out;
  out.status = status;
  out.message = path + ": " + text;
  return out;
}

struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};

} // namespace

std::string describeFormat(MeshFormat format, MeshEncoding encoding) {
  const char *names[] = {"mesh", "STL", "OBJ", "PLY", "OFF"};
  const char *encodings[] = {"ASCII ", "binary ", "big-endian binary "};
  if (format == MeshFormat::Detect)
    return names[0];
  if (format == MeshFormat::Obj || format == MeshFormat::Off)
    return names[static_cast<int>(format)];
  if (format == MeshFormat::Ply && encoding == MeshEncoding::BinaryLittleEndian)
    return std::string("little-endian binary ") + names[3];
  return encodings[static_cast<int>(encoding)] +
         std::string(names[static_cast<int>(format)]);
}

MeshFile readMeshBuffer(const void *data, std::size_t size,
                        const ReadOptions &options, std::string_view name) {
  return readBytes(static_cast<const char *>(data), size, options, name,
                   options.format);
}

MeshFile readMeshFile(const std::string &path, const ReadOptions &options) {
  return detail::readMeshFileInChunks(path, options, detail::kChunkTriangles);
}

namespace detail {

MeshFile readMeshFileInChunks(const std::string &path,
                              const ReadOptions &options,
                              std::size_t chunkTriangles) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    return failure(path, ReadStatus::CannotOpen, "is a directory");
  // "rb" opens some non-files too (a FIFO would block on the size query).
  const auto status = std::filesystem::status(path, error);
  if (!error && !std::filesystem::is_regular_file(status))
    return failure(path, ReadStatus::CannotOpen, "is not a regular file");
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file)
    return failure(path, ReadStatus::CannotOpen,
                   "cannot open: " + std::generic_category().message(errno));
  const MeshFormat format = options.format == MeshFormat::Detect
                                ? formatFromExtension(path)
                                : options.format;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  const bool sized = !error && size > 0;
  // Binary STL, known by its size alone in either format, is read as it
  // comes; so is nothing else, as the other formats' checks need the whole.
  char header[84];
  if (sized && size >= 84 &&
      (format == MeshFormat::Stl || format == MeshFormat::Detect) &&
      validScale(options) && std::fread(header, 1, 84, file.get()) == 84 &&
      84 + 50 * loadUnsigned(header + 80, 4, false) == size) {
    MeshFile out;
    out.format = MeshFormat::Stl;
    Reader read{nullptr, static_cast<std::size_t>(size), path, options, out};
    Streamed streamed = Streamed::ReadAgain;
    int readError = 0;
    guarded(read, [&] {
      streamed =
          streamBinaryStl(read, file.get(), header, chunkTriangles, readError);
      if (streamed == Streamed::Done && out.ok())
        applyScale(read);
    });
    if (streamed == Streamed::ReadError)
      return failure(path, ReadStatus::CannotOpen,
                     "cannot read: " +
                         std::generic_category().message(readError));
    if (streamed == Streamed::Done || out.status == ReadStatus::OutOfMemory)
      return out;
  }
  std::rewind(file.get());
  std::string bytes;
  try {
    // One read of the size the file has now; then whatever it has grown by.
    if (sized) {
      bytes.resize(static_cast<std::size_t>(size));
      bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    }
    char chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
      bytes.append(chunk, got);
  } catch (const std::bad_alloc &) {
    return failure(path, ReadStatus::OutOfMemory, "out of memory");
  } catch (const std::length_error &) {
    return failure(path, ReadStatus::OutOfMemory, "out of memory");
  }
  if (std::ferror(file.get()))
    return failure(path, ReadStatus::CannotOpen,
                   "cannot read: " + std::generic_category().message(errno));
  return readBytes(bytes.data(), bytes.size(), options, path, format);
}

} // namespace detail

} // namespace solidprops::mesh_files
