// Writes the mesh_files fuzzer's seeds: the tests' fixtures in every format
// and variant, each after its options byte (mesh_files_fuzzer.cpp). Usage:
// write_mesh_file_seeds <corpus folder>; it writes <folder>/mesh_files/*.
#include "tests/mesh_files/writers.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char **argv) {
  using namespace solidprops::mesh_bytes;
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_mesh_file_seeds <corpus folder>\n");
    return 2;
  }
  const auto V = cubeVertices();
  const auto P = cubeQuads();
  const auto T = cubeTriangles();
  const PlyLayout little{PlyEncoding::Little, "float"};
  const PlyLayout big{PlyEncoding::Big, "double", "uint", "uint", true};
  const PlyLayout ascii{PlyEncoding::Ascii, "double", "uchar", "int", true};
  const std::string relative = "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
                               "f -4/1 -2/1 -3/1\nf 1//1 2//1 4//1\n"
                               "f 1/1/1 4/1/1 3/1/1\nf 2 3 4 # end\n";
  const std::string off = "# tetrahedron\nCOFF\n4 4 6\n0 0 0 1 1 1 1\n"
                          "1 0 0\n0 1 0\n0 0 1\n3 0 2 1 255 0 0\n3 0 1 3\n"
                          "3 0 3 2\n3 1 2 3\n";
  // The options byte: 0 detects, 0x08 welds everything, 0x20 scales.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"binary_stl", '\0' + binaryStl(T)},
      {"binary_stl_solid_header", '\x21' + binaryStl(T, "solid cube")},
      {"ascii_stl_solids", '\0' + asciiStl(T, 4)},
      {"obj_quads", '\x08' + objFile(V, P)},
      {"obj_relative", '\0' + relative},
      {"off_comments", '\x48' + off},
      {"off_quads", '\x04' + offFile(V, P)},
      {"ply_ascii_extras", '\0' + plyFile(V, P, ascii)},
      {"ply_little_float", '\x08' + plyFile(V, P, little)},
      {"ply_big_extras", '\x23' + plyFile(V, P, big)},
  };
  const std::filesystem::path dir =
      std::filesystem::path(argv[1]) / "mesh_files";
  std::filesystem::create_directories(dir);
  for (const auto &[name, bytes] : seeds)
    std::ofstream(dir / name, std::ios::binary) << bytes;
  std::printf("%zu seeds written to %s\n", seeds.size(), dir.string().c_str());
  return 0;
}
