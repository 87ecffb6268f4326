// A folder of a test that refuses new files, its files kept readable: a
// full disk (a small file system of its own filled to the last byte) or a
// read-only one (mounted so once its files are in). Both are a tmpfs
// mounted over the folder, which needs the right to mount (root, as the
// test machines run); without it a read-only folder is one without write
// permission, which refuses a user who is not root, and a full disk
// cannot be made (Make answers false, the test skips).
//
//   desktop_test::CRefusingFolder refusing;
//   if (!refusing.Make(plant.parent_path(), desktop_test::ERefusal::FullDisk)) GTEST_SKIP() << refusing.Error;
//
// Ownership: the object unmounts what it mounted when it ends (lazily, so
// that a program still holding a file there does not keep it); the
// folder's files are gone then. Threads: the test's. Errors: Make answers
// false with the reason in Error.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace desktop_test {

enum class ERefusal { FullDisk, ReadOnly };

class CRefusingFolder {
 public:
  CRefusingFolder() = default;
  ~CRefusingFolder() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  CRefusingFolder(const CRefusingFolder&) = delete;
  CRefusingFolder& operator=(const CRefusingFolder&) = delete;

  bool Make(const std::filesystem::path& folder, ERefusal refusal) {
    namespace fs = std::filesystem;
    folder_ = folder;
    const fs::path aside = folder.string() + ".aside";
    std::error_code ec;
    fs::rename(folder, aside, ec);
    if (ec) return Fail("cannot move " + folder.string() + " aside: " + ec.message());
    fs::create_directories(folder, ec);
    const std::string options = "size=" + std::to_string(kSizeBytes) + ",mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      const std::string why = std::strerror(errno);
      fs::remove(folder, ec);
      fs::rename(aside, folder, ec);
      if (refusal == ERefusal::FullDisk || ::geteuid() == 0)
        return Fail("no file system can be mounted here (" + why + ")");
      // Without the right to mount: a folder without write permission.
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec, ec);
      return !ec || Fail("cannot make the folder read-only: " + ec.message());
    }
    mounted_ = true;
    fs::copy(aside, folder, fs::copy_options::recursive, ec);
    if (ec) return Fail("cannot copy the files back: " + ec.message());
    fs::remove_all(aside, ec);
    if (refusal == ERefusal::ReadOnly) {
      if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return Fail(std::string("cannot make it read-only: ") + std::strerror(errno));
      return true;
    }
    // Filled until the disk says it is full.
    std::ofstream fill(folder / "fill", std::ios::binary);
    const std::vector<char> block(kBlockBytes, '\0');
    while (fill.write(block.data(), std::streamsize(block.size()))) {
    }
    return true;
  }
  std::string Error;

 private:
  static constexpr int kSizeBytes = 1 << 20, kBlockBytes = 4096;
  bool Fail(const std::string& why) {
    Error = why;
    return false;
  }
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace desktop_test
