// What the model readers' tests share: a folder of the test's own with the
// model files written into it, a reading into a fresh model with the
// message it leaves, the 3DS chunk writer, and the comparison of two
// models' welded geometry.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dv_pict/imageview.h"
#include "glmodel/model.h"
#include "glviewext/glviewext.h"
#include "qk/cp1250.h"
#include "views/view.h"

namespace glmodel_tests {

namespace fs = std::filesystem;
inline constexpr qk::DWORD kErrHigh = 1023;

inline std::string ModelData(const char* name) { return std::string(QK_TEST_DATA_DIR) + "/models/" + name; }

class ModelFiles : public ::testing::Test {
 protected:
  // The framework and the image component, for the textures of materials.
  static void SetUpTestSuite() {
    const fs::path home = fs::path(::testing::TempDir()) / ("qk_glmodel_" + std::to_string(::getpid()));
    fs::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
    ASSERT_TRUE(view::Init_());
    dv_pict::Init_();
    glviewext::Initialize3DSystem();
  }
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qk_models_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    model_.DisposeModel();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // Reads the file into the fixture's model through ReadModel; the message
  // is kept in err_.
  bool Read(const std::string& path) {
    std::memset(err_, 0, sizeof err_);
    return model_.ReadModel(kErrHigh, err_, static_cast<qk::DWORD>(path.size()), path.c_str(), nullptr) != 0;
  }
  bool ReadText(const std::string& name, const std::string& text) { return Read(Write(name, text)); }
  // The "Soubor : " prefix the readers put before their messages.
  std::string Prefix(const std::string& path) const { return std::string("Soubor : ") + path + " "; }

  fs::path dir_;
  glmodel::CGLModel model_;
  char err_[kErrHigh + 1] = {};
};

// A 3DS chunk: identifier, own data and sub-chunks; its length is computed.
struct Chunk3DS {
  std::uint16_t id;
  std::string data;
  std::vector<Chunk3DS> kids;

  std::string Bytes() const {
    std::string body = data;
    for (const Chunk3DS& k : kids) body += k.Bytes();
    return U16(id) + U32(static_cast<std::uint32_t>(body.size() + 6)) + body;
  }
  static std::string U16(std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
  static std::string U32(std::uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
  }
  static std::string F32(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return U32(bits);
  }
  static std::string Str(const std::string& s) { return s + std::string(1, '\0'); }
};

// The chunks of a model file, as 3D Studio writes one: the main chunk with
// a version, the editor data, and keyframer data at its end.
inline std::string File3DS(const std::vector<Chunk3DS>& editor, std::uint32_t version = 3) {
  Chunk3DS main{0x4D4D, "", {}};
  if (version != 0) main.kids.push_back({0x0002, Chunk3DS::U32(version), {}});
  main.kids.push_back({0x3D3D, "", editor});
  main.kids.push_back({0xB000, "", {{0xB00A, Chunk3DS::U16(5) + Chunk3DS::Str("MAXSCENE"), {}}}});
  return main.Bytes();
}

inline Chunk3DS Vertices3DS(const std::vector<glview::TVertex>& v) {
  std::string d = Chunk3DS::U16(static_cast<std::uint16_t>(v.size()));
  for (const glview::TVertex& p : v) d += Chunk3DS::F32(p.x) + Chunk3DS::F32(p.y) + Chunk3DS::F32(p.z);
  return {0x4110, d, {}};
}

inline Chunk3DS Faces3DS(const std::vector<std::array<std::uint16_t, 3>>& f, std::vector<Chunk3DS> kids = {}) {
  std::string d = Chunk3DS::U16(static_cast<std::uint16_t>(f.size()));
  for (const auto& t : f) d += Chunk3DS::U16(t[0]) + Chunk3DS::U16(t[1]) + Chunk3DS::U16(t[2]) + Chunk3DS::U16(7);
  return {0x4120, d, std::move(kids)};
}

inline Chunk3DS FaceMaterial3DS(const std::string& material, const std::vector<std::uint16_t>& faces) {
  std::string d = Chunk3DS::Str(material) + Chunk3DS::U16(static_cast<std::uint16_t>(faces.size()));
  for (std::uint16_t f : faces) d += Chunk3DS::U16(f);
  return {0x4130, d, {}};
}

inline Chunk3DS Object3DS(const std::string& name, std::vector<Chunk3DS> mesh) {
  return {0x4000, Chunk3DS::Str(name), {{0x4100, "", std::move(mesh)}}};
}

// A triangle as the positions of its corners (to 1/10000, the rounding of
// the 3DS reader's turn), turned so that its smallest corner comes first
// (the same triangle of two files compares equal whichever corner they
// start at).
using TCornerTriple = std::array<std::array<float, 3>, 3>;

inline std::vector<TCornerTriple> TrianglesOf(const glmodel::CGLModel& m) {
  std::vector<TCornerTriple> out;
  for (globject::CMeshObject* mesh = m.mesh; mesh != nullptr;) {
    for (qk::DWORD i = 0; i < mesh->numTriangles; ++i) {
      TCornerTriple t;
      for (int k = 0; k < 3; ++k) {
        const glview::TVertex& v = mesh->vertices[mesh->triangles[i].w[k]];
        auto r = [](float f) { return std::round(f * 10000.0f) / 10000.0f + 0.0f; };
        t[k] = {r(v.x), r(v.y), r(v.z)};
      }
      const auto first = std::min_element(t.begin(), t.end()) - t.begin();
      std::rotate(t.begin(), t.begin() + first, t.end());
      out.push_back(t);
    }
    mesh = mesh->next == m.mesh ? nullptr : mesh->next;
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace glmodel_tests
