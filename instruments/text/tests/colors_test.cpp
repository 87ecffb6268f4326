// The window colours vi_textkit exports, called as another library calls
// them: with the framework running (the library's start-up starts it) they
// are the colours of the runtime's shared context 18, and they follow it.
#include <gtest/gtest.h>

#include <string>

#include "mangled_names.h"
#include "qk_tool/instrument_views.h"
#include "views/vgr.h"
#include "w32/module.h"

namespace {

using TColorFunction = vgr::TColor (*)();

TEST(TextkitColours, TheExportedWindowColoursAreThoseOfSharedContext18) {
  const std::string path = std::string(QK_RUN_DIR) + "/vi_textkit.so";
  w32::HMODULE module = w32::LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr);
  auto bind = [&](const char* name) {
    return reinterpret_cast<TColorFunction>(reinterpret_cast<void*>(
        w32::GetProcAddress(module, vi_frame_test::Mangled(std::string("vi_textkit::") + name, true).c_str())));
  };
  const TColorFunction face = bind("GetWinFaceColor");
  const TColorFunction light = bind("GetWinLightFrameColor");
  const TColorFunction dark = bind("GetWinDarkFrameColor");
  ASSERT_TRUE(face && light && dark);
  vgr::TGContext* gc = qk_tool::GetPQKGContext(18);
  ASSERT_NE(gc, nullptr);
  const vgr::TGContext saved = *gc;
  EXPECT_EQ(face(), gc->PaperColor);
  EXPECT_EQ(light(), gc->TShadow);
  EXPECT_EQ(dark(), gc->BShadow);
  gc->PaperColor = 0x123456;
  gc->TShadow = 0x010203;
  gc->BShadow = 0x0A0B0C;
  EXPECT_EQ(face(), 0x123456u);
  EXPECT_EQ(light(), 0x010203u);
  EXPECT_EQ(dark(), 0x0A0B0Cu);
  *gc = saved;
  w32::FreeLibrary(module);
}

}  // namespace
