// What the tests of the image cache and of materials share: the
// framework started headless with its own settings folder, a folder of
// the test's own, and real PNG and JPEG files written into it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dv_pict/bitmap.h"
#include "dv_pict/imageview.h"
#include "dv_pict/registry.h"
#include "glview/glsettings.h"
#include "glview/imagecache.h"
#include "glviewext/glviewext.h"
#include "reference_codecs.h"
#include "rtbase/storage.h"
#include "views/view.h"
#include "views/vstream.h"

namespace glview_tests {

using namespace glview;
namespace fs = std::filesystem;

inline constexpr qk::DWORD kMsgHigh = 511;

// Writes a 24-bit picture of w x h through the library's writer of the
// type (".PNG", ".JPG"), each pixel's colour from pixel(x, y, rgb) with
// y counted from the top.
template <class Pixel>
inline void WritePicturePixels(const fs::path& p, const char* type, std::uint32_t w, std::uint32_t h, Pixel pixel) {
  img_dlg::TPackedBitmap* bm = img_dlg::AllocPackedBitmap(w, h, 24);
  ASSERT_NE(bm, nullptr);
  for (std::uint32_t y = 0; y < h; ++y) {
    std::uint8_t* row = img_dlg::GetBitmapAddr(bm) + std::size_t{img_dlg::GetBPL(bm)} * y;
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t rgb[3] = {0, 0, 0};
      pixel(x, h - 1 - y, rgb);  // the packed rows are bottom first
      row[3 * x] = rgb[2];
      row[3 * x + 1] = rgb[1];
      row[3 * x + 2] = rgb[0];
    }
  }
  vstream::CFileStream s;
  ASSERT_TRUE(s.Open(p.string(), vstream::CFileStream::omCreate));
  char msg[128] = {};
  const bool ok = img_dlg::SaveImage(&s, img_dlg::kIdHigh, type, bm, img_dlg::kCompressNone, 127, msg);
  s.Done();
  rtbase::StorageFree(bm);
  ASSERT_TRUE(ok) << msg;
}

// The same in one colour (r, g, b) everywhere.
inline void WritePicture(const fs::path& p, const char* type, std::uint32_t w, std::uint32_t h, std::uint8_t r,
                  std::uint8_t g, std::uint8_t b) {
  WritePicturePixels(p, type, w, h, [&](std::uint32_t, std::uint32_t, std::uint8_t* rgb) {
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
  });
}

// A JPEG of w x h in one colour, written by the reference encoder.
inline void WriteJpeg(const fs::path& p, std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::uint8_t rgb[3] = {r, g, b};
  const std::vector<std::uint8_t> file =
      pict_tests::EncodeJpeg(w, h, 3, JCS_RGB, 95, [&](std::uint32_t, std::uint32_t, int k) { return rgb[k]; });
  std::FILE* f = std::fopen(p.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

inline void WriteFile(const fs::path& p, const char* type, std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g,
               std::uint8_t b) {
  if (std::string(type) == ".JPG") {
    WriteJpeg(p, w, h, r, g, b);
  } else {
    WritePicture(p, type, w, h, r, g, b);
  }
}

class ImageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path home = fs::path(::testing::TempDir()) / ("qk_glview_images_" + std::to_string(::getpid()));
    fs::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
    ASSERT_TRUE(view::Init_());
    dv_pict::Init_();  // what glview::Init_ brings up for the image cache
    glviewext::Initialize3DSystem();
  }
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / ("glview_img_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    savedMax_ = glviewext::MaxTextureSize;
    glviewext::MaxTextureSize = 1024;
    before_ = ImageManager.count;
  }
  void TearDown() override {
    glviewext::MaxTextureSize = savedMax_;
    fs::remove_all(dir_);
  }
  std::string P(const char* name) const { return (dir_ / name).string(); }
  CImageTreeElem* Load(const std::string& path, std::uint32_t format = kImageFormatRGB, double gamma = 1.0) {
    msg_[0] = 0;
    return ImageManager.LoadImageFromFile(kMsgHigh, msg_, format, gamma, path.c_str(), nullptr);
  }

  view::CBackground bg_;
  fs::path dir_;
  std::int32_t savedMax_ = 0;
  qk::DWORD before_ = 0;
  char msg_[kMsgHigh + 1] = {};
};

}  // namespace glview_tests
