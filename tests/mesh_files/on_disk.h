// A fixture for tests that read mesh files from disk: a folder of its own
// for each test program, removed afterwards.
#ifndef SOLIDPROPS_TESTS_MESH_FILES_ON_DISK_H
#define SOLIDPROPS_TESTS_MESH_FILES_ON_DISK_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

class MeshFileOnDisk : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("solidprops_mesh_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string &name, const std::string &bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path dir_;
};

#endif // SOLIDPROPS_TESTS_MESH_FILES_ON_DISK_H
