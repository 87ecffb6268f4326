// The library entry and icons, as the development environment meets them:
// qk_pdt.so loaded by name keeps its own module handle and has every icon
// of the table loaded at its number (grey twins where the table has them);
// a second attach loads nothing, a detach clears every pointer and the
// flag; and the contact sheet of the icons equals its golden.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "golden_files.h"
#include "mangled_names.h"
#include "qk_pdt/icons.h"
#include "views/view.h"
#include "w32/module.h"

namespace library_tests {

using vi_frame_test::Mangled;

// The plug-in loaded for one test, and its own copies of the icon module's
// data and operations.
class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    qk_pdt_::Init_();
    module_ = w32::LoadLibraryA((std::string(QK_RUN_DIR) + "/qk_pdt.so").c_str());
    ASSERT_NE(nullptr, module_);
  }
  void TearDown() override {
    if (module_) w32::FreeLibrary(module_);
  }
  void* Data(const std::string& name) {
    return reinterpret_cast<void*>(w32::GetProcAddress(module_, Mangled(name, false).c_str()));
  }
  vgr::TIcon* Icon(const std::string& name) { return static_cast<vgr::TIcon*>(Data("qk_pdt_::" + name)); }
  void Call(const std::string& name) {
    auto f = reinterpret_cast<void (*)()>(w32::GetProcAddress(module_, Mangled("qk_pdt_::" + name, true).c_str()));
    ASSERT_NE(nullptr, f) << name;
    f();
  }
  // Every slot of the plug-in's table, read through its exported names.
  struct TSlot {
    qk::DWORD number;
    vgr::TIcon* normal;
    vgr::TIcon* gray;
  };
  std::vector<TSlot> Table() {
    std::vector<TSlot> table;
    for (qk::DWORD n = 1001; n <= 1017; ++n) {
      const std::string name = "icon" + std::to_string(n);
      const bool greyed = n == 1002 || (n >= 1008 && n <= 1011) || n >= 1013;
      table.push_back({n, Icon(name), greyed ? Icon(name + "Gray") : nullptr});
    }
    return table;
  }

  w32::HMODULE module_ = nullptr;
};

bool SamePicture(vgr::TIcon a, vgr::TIcon b) {
  const QImage* x = vgr::IconImage(a);
  const QImage* y = vgr::IconImage(b);
  return x && y && *x == *y;
}

TEST_F(Library, LoadingKeepsTheModuleAndLoadsEveryIconAtItsNumber) {
  auto* instance = static_cast<void**>(Data("qk_pdt::HThisDLLInstance"));
  ASSERT_NE(nullptr, instance);
  EXPECT_EQ(static_cast<void*>(module_), *instance);
  auto* loaded = static_cast<qk::BYTE*>(Data("qk_pdt_::loaded"));
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ(1, *loaded);
  for (const TSlot& s : Table()) {
    SCOPED_TRACE(s.number);
    ASSERT_NE(nullptr, s.normal);
    ASSERT_NE(nullptr, *s.normal);
    vgr::TIcon own = vgr::InitResIconNum(module_, s.number);
    ASSERT_NE(nullptr, own);
    EXPECT_TRUE(SamePicture(own, *s.normal));
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(*s.normal, w, h);
    EXPECT_EQ(16, w);
    EXPECT_EQ(16, h);
    if (s.gray) {
      ASSERT_NE(nullptr, *s.gray);
      vgr::TIcon grey = vgr::InitGrayResIconNum(module_, s.number);
      EXPECT_TRUE(SamePicture(grey, *s.gray));
      EXPECT_FALSE(SamePicture(own, *s.gray));
      vgr::DoneIcon(grey);
    }
    vgr::DoneIcon(own);
  }
  // Only the twins of the table exist.
  for (const char* none : {"icon1001Gray", "icon1003Gray", "icon1012Gray"}) EXPECT_EQ(nullptr, Icon(none)) << none;
}

TEST_F(Library, SecondAttachLoadsNothingAndDetachClearsEverything) {
  const std::vector<TSlot> table = Table();
  std::vector<vgr::TIcon> before;
  for (const TSlot& s : table) before.push_back(*s.normal);
  auto attach = w32::ProcAs<void (*)(void*)>(
      w32::GetProcAddress(module_, "_ZN7qk_pdt_13AttachLibraryEPv"));
  ASSERT_NE(nullptr, attach);
  attach(module_);
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(before[i], *table[i].normal) << table[i].number;
  // The module initialiser running after the entry keeps the flag: the
  // icons loaded by the entry are still released by the detach below.
  Call("Init_");
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(before[i], *table[i].normal) << table[i].number;

  Call("DetachLibrary");
  auto* loaded = static_cast<qk::BYTE*>(Data("qk_pdt_::loaded"));
  EXPECT_EQ(0, *loaded);
  for (const TSlot& s : table) {
    EXPECT_EQ(nullptr, *s.normal) << s.number;
    if (s.gray) {
      EXPECT_EQ(nullptr, *s.gray) << s.number;
    }
  }
  // A detach with nothing loaded frees nothing twice (clean under ASan);
  // attaching again loads the set anew.
  Call("DetachLibrary");
  attach(module_);
  EXPECT_EQ(1, *loaded);
  for (const TSlot& s : table) EXPECT_NE(nullptr, *s.normal) << s.number;
}

// The seventeen icons in a row, the grey twins below their originals.
TEST_F(Library, ContactSheetEqualsItsGolden) {
  constexpr int kCell = 18;
  const std::vector<TSlot> table = Table();
  QImage img(int(table.size()) * kCell + 2, 2 * kCell + 2, QImage::Format_RGB32);
  img.fill(qRgb(236, 233, 216));
  vgr::TGContext gc;
  vgr::SetGContext(&gc);
  vgr::InitDeviceGC(&img);
  for (std::size_t i = 0; i < table.size(); ++i) {
    vgr::PutIcon(2 + int(i) * kCell, 2, *table[i].normal);
    if (table[i].gray) vgr::PutIcon(2 + int(i) * kCell, 2 + kCell, *table[i].gray);
  }
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  ExpectGolden("icons_sheet", img);
}

}  // namespace library_tests

namespace {
// The plug-in's entry points are found by their plain names, as the
// environment looks them up.
TEST(LibraryExports, TheEntryPointsAreExportedByName) {
  w32::HMODULE module = w32::LoadLibraryA((std::string(QK_RUN_DIR) + "/qk_pdt.so").c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_NE(w32::GetProcAddress(module, "CreateDriverConfigurator"), nullptr);
  EXPECT_NE(w32::GetProcAddress(module, "OpenEditor"), nullptr);
  EXPECT_NE(w32::GetProcAddress(module, "_ZN6qk_pdt5Init_Ev"), nullptr);
  w32::FreeLibrary(module);
}
}  // namespace
