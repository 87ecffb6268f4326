// The string display in a running application: the frames and
// justifications painted against goldens, handing on (OnOutput always,
// OnOutputChanged only for a new text, a rewritten argument written and
// shown), the blink phase and SetPaperColor during it, which changes the
// blink context only; and the faults of its section.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "section_compiler.h"
#include "textkit_host.h"
#include "vi_textkitd/string_display.h"

namespace {

using vi_basic_test::CTestHost;
using vi_basic_test::FindInstrument;
using vi_textkitd::CStringDisplay;
namespace fs = std::filesystem;

// The fixture runs to its end first; its debug lines and window are then compared while the host
// is still up, and the blink checks work directly on the live instrument.
TEST(StringDisplay, PaintsFramesAndJustificationsAndHandsValuesOn) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_textkit_test::StartHost(host, error)) << error;
  const fs::path dir = vi_basic_test::NewTempFolder("display");
  ASSERT_TRUE(vi_textkit_test::RunUntilEnd(host, vi_textkit_test::PlaceFixture("string_display.qk", dir), error))
      << error;
  vi_textkit_test::ExpectGoldenLines("string_display.txt", host.DebugLines);
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  ExpectGolden("string_display", vtest::WindowImage(main), vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);

  // The blink phase paints with the blink context; SetPaperColor then
  // changes that context only.
  auto* ev = static_cast<CStringDisplay*>(FindInstrument(main, "ev"));
  ASSERT_NE(ev, nullptr);
  // A copy, not a reference, so the later comparisons are against the colours as they stood before
  // SetPaperColor.
  const vgr::TGContext normal = ev->NormalContext;
  // The phase is switched by hand, so the checks need not wait for a blink timer.
  ev->Blink(true);
  EXPECT_EQ(ev->PGContext, &ev->BlinkContext);
  qk_def::TValue rgb[3] = {};
  // All three arguments get a Card32 value, then the first is raised to 255, which gives red 255,
  // green 0, blue 0.
  for (qk_def::TValue& v : rgb) qk_def::SetValueCard32(&v, 0);
  qk_def::SetValueCard32(&rgb[0], 255);
  qk_def::TValue result{};
  char text[256] = "";
  // The length handed over is the buffer's last index, 255 for 256 bytes.
  ASSERT_TRUE(ev->Invoke(vi_textkitd::prSetPaperColor, rgb, result, sizeof text - 1, text));
  EXPECT_EQ(ev->BlinkContext.PaperColor, vgr::MakeRGB(255, 0, 0));
  EXPECT_EQ(ev->NormalContext.PaperColor, normal.PaperColor);
  // The first argument is the name's last index, not its length: 4 for the five letters of
  // "paper", 5 for "border".
  EXPECT_EQ(ev->InstrumentGetColor(4, "paper", true), vgr::MakeRGB(255, 0, 0));
  EXPECT_EQ(ev->InstrumentGetColor(4, "paper", false), normal.PaperColor);
  // A display has only the first four colours of the set, up to paper, so border reads as no
  // colour.
  EXPECT_EQ(ev->InstrumentGetColor(5, "border", false), vi_textkit::kNoColor);
  // Has to be taken before Blink(false), while the blink context is still the one in use.
  ExpectGolden("string_display_blink", vtest::WindowImage(main), vi_basic_test::kTextChannelDiff,
               vi_basic_test::kTextShare);
  ev->Blink(false);
  EXPECT_EQ(ev->PGContext, &ev->NormalContext);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
  fs::remove_all(dir);
}

// Each row is compiled as the body of a string_display section; an empty message means that the
// section must compile without errors.
TEST(StringDisplay, FaultyEntriesEndReadingWithTheirMessages) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_textkit_test::StartHost(host, error)) << error;
  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"justify = sideways;", "Neznámé klíčové slovo"},
      {"justify = 5;", "Očekáván identifikátor"},
      {"expression = s; expression = s;", "Výraz redefinován"},
      {"blink = b; blink = b;", "Výraz redefinován"},
      {"r = s;", "nesprávný typ"},
      {"expression = s; t = s;", "Výraz redefinován"},
      {"expression = s; nothing = s;", "Neznámý identifikátor"},
      {"colors; paper = red; end_colors frame = 2;", "Očekáván ;"},
      {"colors; shade = red; paper = red; end_colors;", "Neznámé klíčové slovo"},
      {"7;", "Očekáván identifikátor"},
      {"t = s; blink = b; frame = -3; text_shift = 2; justify = center; blink_rate = quick;"
       " colors; ink = red; paper = white; end_colors; blink_colors; paper = red; end_blink_colors;",
       ""},
  };
  for (const TCase& k : cases) {
    // A new compiler for each row, so errors of one row cannot show up in the next.
    vi_basic_test::CSectionCompiler c;
    c.Compile(std::string("var s : string {init_value = ''}; t : string {init_value = ''};"
                          " r : real {init_value = 0}; b : boolean {init_value = false}; end_var;\n"
                          "instrument\n  string_display d; ") +
              k.Body + " end_string_display;\nend_instrument;\n");
    // Only the first error counts; an empty list becomes an empty string, which matches the
    // accepted row.
    EXPECT_EQ(c.Errors.empty() ? std::string() : c.Errors[0], k.Message) << k.Body;
  }
  host.Stop();
}

}  // namespace
