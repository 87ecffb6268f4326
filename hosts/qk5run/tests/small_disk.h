// A folder of a test that is a small file system of its own, for the
// cases of a full disk: a tmpfs of the given size mounted over the folder,
// which needs the right to mount (root, as the test machines run; without
// it Mount answers false and the test skips; a mount refused to root is a
// failure), and filled to its last byte by a file of the test's.
//
//   qk5run_test::CSmallDisk disk;
//   if (!disk.Mount(folder, "256k")) GTEST_SKIP() << disk.Error;
//   ...
//   ASSERT_NO_FATAL_FAILURE(disk.Fill());   // fs::remove(disk.Filler()) gives the room back
//
// Ownership: the object unmounts what it mounted when it ends or on
// Unmount (lazily, so that a program still holding a file there does not
// keep it); the folder's files are gone then. Threads: the test's. Errors: Mount answers
// false with the reason in Error; a disk Fill leaves room on is a test
// failure.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace qk5run_test {

class CSmallDisk {
 public:
  CSmallDisk() = default;
  ~CSmallDisk() { Unmount(); }
  CSmallDisk(const CSmallDisk&) = delete;
  CSmallDisk& operator=(const CSmallDisk&) = delete;

  // The folder (made when missing) becomes a file system of size bytes
  // ("256k", "1m"), empty and for the test's user alone.
  bool Mount(const std::filesystem::path& folder, const std::string& size) {
    folder_ = folder;
    if (::geteuid() != 0) {
      Error = "mounting the small file system needs root";
      return false;
    }
    std::filesystem::create_directories(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0700").c_str()) != 0) {
      Error = std::string("the small file system cannot be mounted: ") + std::strerror(errno);
      ADD_FAILURE() << Error;
      return false;
    }
    mounted_ = true;
    return true;
  }
  // Takes every free byte of the file system.
  void Fill() {
    ASSERT_TRUE(mounted_) << "no small file system to fill";
    std::ofstream f(Filler(), std::ios::binary);
    const std::string block(4096, 'x');
    while (f.write(block.data(), std::streamsize(block.size()))) f.flush();
    struct statvfs st{};
    ASSERT_EQ(0, ::statvfs(folder_.c_str(), &st));
    ASSERT_EQ(0u, st.f_bavail) << "the file system is full";
  }
  std::filesystem::path Filler() const { return folder_ / "filler"; }
  // The folder as it was before (a test that removes its folders first).
  void Unmount() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

  std::string Error;

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace qk5run_test
