// What the image view's tests share: the framework started headless with
// its own settings folder, a background view, pictures to open, and files
// written through the library's writers.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dv_pict/imageview.h"
#include "dv_pict/registry.h"
#include "pict_fixtures.h"
#include "views/view.h"
#include "views/vstream.h"

namespace pict_tests {

namespace fs = std::filesystem;

// A 24-bit picture: red grows to the right, green downwards, a blue square
// in the top-left corner (so that the orientation shows).
inline Bitmap Picture24(std::uint32_t w = 40, std::uint32_t h = 30) {
  Bitmap b(w, h, 24);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = b.Top(y) + 3 * x;
      const bool corner = x < w / 4 && y < h / 4;
      p[0] = corner ? 255 : 0;
      p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
      p[2] = static_cast<std::uint8_t>(x * 255 / (w - 1));
    }
  return b;
}

// An 8-bit picture of four stripes in colours of the standard palette
// with a black diagonal.
inline Bitmap Picture8(std::uint32_t w = 32, std::uint32_t h = 24) {
  Bitmap b(w, h, 8);
  b.SetEntry(0, 0, 0, 0);
  b.SetEntry(1, 255, 0, 0);
  b.SetEntry(2, 0, 255, 0);
  b.SetEntry(3, 0, 0, 255);
  b.SetEntry(4, 255, 255, 0);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) b.Top(y)[x] = x == y ? 0 : static_cast<std::uint8_t>(1 + x * 4 / w);
  return b;
}

inline std::vector<std::uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes a bitmap through the writer of a save type.
inline bool WriteImage(const fs::path& p, const char* type, const img_dlg::TPackedBitmap* b) {
  vstream::CFileStream s;
  if (!s.Open(p.string(), vstream::CFileStream::omCreate)) return false;
  char msg[kMsgHigh + 1] = {};
  const bool ok = img_dlg::SaveImage(&s, img_dlg::kIdHigh, type, b, img_dlg::kCompressNone, kMsgHigh, msg);
  s.Done();
  return ok;
}

// A packed bitmap copied into storage, for the calls that take one over.
inline img_dlg::TPackedBitmap* Detached(const Bitmap& b) { return img_dlg::CopyBitmap(b.p); }

// The framework headless with a settings folder of the test program's own.
class ViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path home = fs::path(::testing::TempDir()) / ("qk_dv_pict_view_" + std::to_string(::getpid()));
    fs::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
    ASSERT_TRUE(view::Init_());
    dv_pict::Init_();
  }
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) /
           ("dv_pict_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // A view constructed and initialised directly, as embedders make it.
  static dv_pict::CImageView* NewView() {
    auto* v = new dv_pict::CImageView;
    v->Init();
    return v;
  }
  static void Dispose(dv_pict::CImageView* v) {
    v->Done();
    delete v;
  }
  view::CBackground bg_;
  fs::path dir_;
};

}  // namespace pict_tests
