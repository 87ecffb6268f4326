// The draw plug-in's page in the development environment's instrument
// palette: the class "draw" of vi_cnvs.so shows the library browser in
// place of the palette's icons, its scan lists the titles of the libraries
// on the browsers' search paths ("Paths" of the user's settings), and the
// window's picture equals its golden.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "golden_files.h"
#include "ide_host.h"
#include "palette_fixture.h"
#include "qk_pal/thumbnail_container.h"
#include "qke_com/instrument_services.h"
#include "qke_pal/palette_window.h"
#include "views/vcont.h"
#include "views/vtest.h"

namespace draw_palette_tests {

namespace fs = std::filesystem;

// An empty library file of the current version with a title.
void PutLibrary(const fs::path& file, const std::string& title) {
  std::string bytes = ".LDR";
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += char((v >> (8 * i)) & 0xFF);
  };
  u32(0x50000);
  u32(std::uint32_t(12 + title.size() + 1));
  bytes += title;
  bytes += '\0';
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(DrawPalettePage, TheDrawClassShowsTheLibraryBrowserWithTheLibrariesFound) {
  ide_test::CIDEHost host;
  host.ClassMapFixture = "instr_draw.ini";
  host.TestPlugins = {"vi_cnvs.so"};
  ASSERT_TRUE(host.Start("/I /T")) << host.Error;
  const fs::path libs = host.WorkDir / "libs";
  fs::create_directories(libs);
  PutLibrary(libs / "pumps.ldr", "Pumps");
  PutLibrary(libs / "tanks.ldr", "Tanks");
  ASSERT_NO_FATAL_FAILURE(palette_fixture::SetDrawLibraryPaths(libs.string()));
  qke_pal::CPaletteWindow* window = qke_pal::CreatePaletteWindow(host.IDE);
  ASSERT_NE(nullptr, window);
  window->NewRect(vcore::TRect{0, 0, 520, 360});
  view::PBackground->RegisterFirst(window);
  host.Settle();
  qke_com::CInstrumentServices* services = host.IDE->InstrumentServices;
  ASSERT_NE(nullptr, services);
  qke_pal::INT draw = -1;
  for (qk::DWORD i = 0; i < services->ClassCount; ++i)
    if (const auto* e = services->Entry(i); e != nullptr && std::strcmp(e->Name, "draw") == 0) draw = qke_pal::INT(i);
  ASSERT_GE(draw, 0);
  ASSERT_TRUE(window->ShowClassPage(-1, draw));
  ASSERT_NE(nullptr, window->ClassPage);
  // The page is the browser, not a page of variants.
  EXPECT_EQ(nullptr, dynamic_cast<qk_pal::CThumbnailContainer*>(window->ClassPage));
  vcont::CComboBox* combo = palette_fixture::FindView<vcont::CComboBox>(window->ClassPage);
  ASSERT_NE(nullptr, combo);
  ASSERT_TRUE(vtest::RunUntil([&] { return combo->Count() == 2; }));
  EXPECT_EQ("Pumps", combo->GetString(1));
  EXPECT_EQ("Tanks", combo->GetString(2));
  host.Settle();
  ExpectGolden("palette_draw_page", vtest::WindowImage(window), 8, 0.01);
  view::PBackground->Forget(window);
  qke_pal::DisposePaletteWindow(host.IDE);
}

}  // namespace draw_palette_tests
