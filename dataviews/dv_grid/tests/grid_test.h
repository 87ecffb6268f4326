// What the table engine's tests share: a folder of their own, whole files
// as bytes, chunks written to a real file through the table file stream,
// and byte-for-byte goldens in tests/data/golden (QK_UPDATE_GOLDEN=1
// writes them anew).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dv_grid/bfstream.h"
#include "dv_grid/tableview.h"
#include "views/view.h"
#include "rtbase/file.h"

namespace gridtest {

using TBytes = std::vector<std::uint8_t>;

struct TFolder {
  std::filesystem::path dir;
  explicit TFolder(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~TFolder() { std::filesystem::remove_all(dir); }
  std::string Path(const std::string& file) const { return (dir / file).string(); }
};

inline TBytes ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(f), {});
}

inline void WriteBytes(const std::string& path, const TBytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline rtbase::HFILE Create(const std::string& path) {
  return rtbase::FileCreate(static_cast<qk::DWORD>(path.size()), path.c_str(), 0);
}
inline rtbase::HFILE OpenRead(const std::string& path) {
  return rtbase::FileOpenRead(static_cast<qk::DWORD>(path.size()), path.c_str(), rtbase::FILE_SHARE_READ_);
}

// For the tests that make table views: a home folder of the program's own
// (the settings the views read and write), the framework and the table
// library started. FALSE when the framework does not start.
inline bool StartViews(const std::string& name) {
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("qk_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  setenv("QK_HOME", home.c_str(), 1);
  const bool ok = view::Init_();
  dv_grid::Init_();
  return ok;
}

// Writes through a table file stream into a new file; the file's bytes.
inline TBytes WriteThroughFile(const std::string& path, const std::function<void(sw_dlg::CBFileStream&)>& write) {
  rtbase::HFILE h = Create(path);
  EXPECT_NE(rtbase::INVALID_FILE, h);
  sw_dlg::CBFileStream s;
  s.Init(h);
  write(s);
  s.Flush();
  EXPECT_EQ(0u, s.IOresult());
  s.Done();
  rtbase::FileClose(h);
  return ReadBytes(path);
}

// Reads a file through a table file stream opened for reading.
inline void ReadThroughFile(const std::string& path, const std::function<void(sw_dlg::CBFileStream&)>& read) {
  rtbase::HFILE h = OpenRead(path);
  ASSERT_NE(rtbase::INVALID_FILE, h);
  sw_dlg::CBFileStream s;
  s.Init(h);
  s.SetStatus(sw_dlg::kStatusReadOnly);
  read(s);
  s.Done();
  rtbase::FileClose(h);
}

// The bytes as a memory stream of the table engine, positioned at 0.
struct TMemory : sw_dlg::CBMemoryStream {
  explicit TMemory(const TBytes& b) { Init(b.data(), static_cast<std::uint32_t>(b.size())); }
};

inline std::string GoldenPath(const std::string& name) { return std::string(QK_TEST_DATA_DIR) + "/golden/" + name; }

inline void ExpectGolden(const std::string& name, const TBytes& bytes) {
  const char* u = std::getenv("QK_UPDATE_GOLDEN");
  if (u && std::string(u) == "1") {
    WriteBytes(GoldenPath(name), bytes);
    return;
  }
  const TBytes want = ReadBytes(GoldenPath(name));
  ASSERT_FALSE(want.empty()) << "missing golden " << name;
  EXPECT_EQ(want, bytes) << name;
}

// Little-endian writers for the older forms the tests build by hand.
struct TWriter {
  TBytes b;
  void Id(const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(id[i]));
  }
  void U16(std::uint32_t v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Text(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
  void Line(const std::string& s) { Text(s + "\r\n"); }
  std::uint32_t Pos() const { return static_cast<std::uint32_t>(b.size()); }
  void Patch(std::uint32_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
};

}  // namespace gridtest
