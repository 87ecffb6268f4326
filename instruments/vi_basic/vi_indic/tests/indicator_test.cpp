// The indicator: its section read (sizes of its looks, the current font,
// the faults with their messages), its looks painted against goldens in
// both states, in place and resized, transparent and blinking, and its
// events, outputs and colour procedure in a running application.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_basic/shared.h"
#include "vi_basic_/icons.h"
#include "vi_indic/indicator.h"

namespace {

using vi_basic_test::CSectionCompiler;
using vi_basic_test::CTestHost;
using vi_basic_test::FindInstrument;
using vi_basic_test::HasLine;
using vi_basic_test::IconSize;
using vi_basic_test::kTextChannelDiff;
using vi_basic_test::kTextShare;
using vi_indic::CIndicator;


// The size of a look of lines measured by the framework.
qk_vinst::TPoint LinesSize(vlist::CList& lines) {
  qk::INT w = 0, h = 0;
  for (vlist::CListElem* e = lines.first; e; e = e->next) {
    auto* l = static_cast<vi_basic::CTextListElem*>(e);
    w = std::max(w, vgr::GetTextW(l->Font, l->TextSize - 1, l->Text));
    h += vgr::GetTextD(l->Font);
  }
  return {w + 8, h + 4};
}

TEST(Indicator, ReadingSizesItsLooksAndCarriesTheCurrentFont) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile(
      "var on : boolean {init_value = false}; end_var;\n"
      "instrument\n"
      "  indicator bulbs; position = 5, 6; expression = on; end_indicator;\n"
      "  indicator line; false_text = 'Vypnuto'; true_text_list; text = 'Zapnuto'; text = 'a dál'; "
      "end_true_text_list; end_indicator;\n"
      "  indicator fonts; true_text_list; font = 'Arial', 14, bold; text = 'A'; end_true_text_list;\n"
      "    false_text = 'B'; end_indicator;\n"
      "end_instrument;\n"))
      << c.FirstMessage();
  auto* bulbs = dynamic_cast<CIndicator*>(c.Instrument("bulbs"));
  auto* line = dynamic_cast<CIndicator*>(c.Instrument("line"));
  auto* fonts = dynamic_cast<CIndicator*>(c.Instrument("fonts"));
  ASSERT_TRUE(bulbs && line && fonts);

  // No looks given: the two bulbs, the rectangle at the false bulb's size.
  EXPECT_EQ(bulbs->TrueIcon, vi_basic_::PiconBulbOn);
  EXPECT_EQ(bulbs->FalseIcon, vi_basic_::PiconBulbOff);
  const qk_vinst::TPoint off = IconSize(vi_basic_::PiconBulbOff);
  EXPECT_EQ(bulbs->Rect.x, 5);
  EXPECT_EQ(bulbs->Rect.y, 6);
  EXPECT_EQ(bulbs->Rect.w, off.x);
  EXPECT_EQ(bulbs->Rect.h, off.y);
  EXPECT_TRUE(bulbs->NeedsTiming());

  // A look of lines: the widest line + 8 by the lines' heights + 4.
  const qk_vinst::TPoint falseLook = LinesSize(line->FalseTexts), trueLook = LinesSize(line->TrueTexts);
  EXPECT_EQ(line->FalseSize.x, falseLook.x);
  EXPECT_EQ(line->FalseSize.y, falseLook.y);
  EXPECT_EQ(line->TrueSize.x, trueLook.x);
  EXPECT_EQ(line->TrueSize.y, trueLook.y);
  EXPECT_EQ(line->Rect.w, falseLook.x);
  EXPECT_FALSE(line->SameSize);
  EXPECT_FALSE(line->NeedsTiming()) << "neither a value nor a blink expression";
  qk_vinst::TPoint minimum, maximum;
  ASSERT_TRUE(line->GetMinMaxSize(minimum, maximum));
  EXPECT_EQ(minimum.x, std::min(falseLook.x, trueLook.x));
  EXPECT_EQ(maximum.y, std::max(falseLook.y, trueLook.y));

  // The font of the true list is still in force for the false line.
  auto* a = static_cast<vi_basic::CTextListElem*>(fonts->TrueTexts.first);
  auto* b = static_cast<vi_basic::CTextListElem*>(fonts->FalseTexts.first);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->Font, vgr::DefaultFont());
  EXPECT_EQ(b->Font, a->Font);
  EXPECT_STREQ(b->Text, "B");
  host.Stop();
}

TEST(Indicator, FaultyEntriesEndReadingWithTheirMessages) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"expression = on; expression = on;", "Výraz redefinován"_cz},
      {"expression = on; out = on;", "Výraz redefinován"_cz},
      {"expression = on; nothing = on;", "Neznámý identifikátor"_cz},
      {"number = 1;", "nesprávný typ"_cz},
      {"blink = on; blink = on;", "Výraz redefinován"_cz},
      {"colors; shade = red; end_colors;", "Neznámé klíčové slovo"_cz},
      {"blink_colors; 5; end_blink_colors;", "Očekáván identifikátor"_cz},
      {"7;", "Očekáván identifikátor"_cz},
      {"true_text_list; 'x'; end_true_text_list;", "Očekáván identifikátor"_cz},
  };
  for (const TCase& k : cases) {
    CSectionCompiler c;
    const std::string text = std::string("var on : boolean; out : boolean; number : real; end_var;\ninstrument\n  indicator i; ") +
                             k.Body + " end_indicator;\nend_instrument;\n";
    c.Compile(text);
    EXPECT_EQ(c.FirstMessage(), w32::Cp1250ToUtf8(k.Message)) << k.Body;
  }
  host.Stop();
}

// The running application: a sequencer sets the value TRUE at its
// twentieth step (well after the test took the first picture) and calls
// the procedures of an indicator that nothing activates.
constexpr char kLooksApp[] = R"(var
  on : boolean {init_value = false};
  frozen : boolean {init_value = false};
  held : boolean {init_value = false};
  written : boolean {init_value = false};
  step : real {init_value = 0};
end_var;
instrument
  panel main;
    owner = background;
    position = 0, 0, 220, 100;
    colors; color = lgreen; end_colors;
  end_panel;
  indicator bulbs; owner = main; position = 4, 4; timer = 0.05; expression = on; end_indicator;
  indicator resized; owner = main; position = 50, 4; timer = 0.05; expression = on;
    false_text = 'Vypnuto'; true_text_list; text = 'Zapnuto'; text = 'druhá řádka'; end_true_text_list;
  end_indicator;
  indicator inplace; owner = main; position = 50, 60; timer = 0.05; expression = on;
    true_text = 'AB'; false_text = 'BA'; colors; true_paper = yellow; true_ink = red; end_colors;
  end_indicator;
  indicator glass; owner = main; position = 150, 4; timer = 0.05; transparent; expression = on;
    true_text = 'sklo'; false_text = 'okno';
  end_indicator;
  indicator blinker; owner = main; position = 150, 60; false_text = 'blik';
    blink_colors; false_paper = blue; false_ink = yellow; end_blink_colors;
  end_indicator;
  indicator lamp; owner = main; position = 190, 60; timer = 0.05; written = on;
    procedure OnOutputChanged(Output : boolean); begin core.DebugOutput('changed') end_procedure;
  end_indicator;
  indicator manual; owner = main; position = 190, 4; held = frozen;
    procedure OnOutput(Output : boolean); begin core.DebugOutput('manual output') end_procedure;
  end_indicator;
end_instrument;
timer
  sequencer steps;
    timer = 0.05;
    procedure OnActivate();
    begin
      step = step + 1;
      if step = 4 then core.DebugOutput('false shown') end;
      if step = 20 then on = true; manual.SetValue(true) end;
      if step = 21 then
        if held then core.DebugOutput('held') end;
        manual.SetValue(false, false, false, false)
      end;
      if step = 22 then
        if held then core.DebugOutput('still held') end;
        manual.SetColor('shade', 3)
      end;
      if step = 30 then
        if written then core.DebugOutput('written') end;
        core.DebugOutput('true shown')
      end
    end_procedure;
  end_sequencer;
end_timer;
)";

TEST(Indicator, LooksSwitchInPlaceOrResizeAndEventsFollowTheValue) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(host, "indicator_looks", kLooksApp)) << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  auto* resized = dynamic_cast<CIndicator*>(FindInstrument(main, "resized"));
  auto* inplace = dynamic_cast<CIndicator*>(FindInstrument(main, "inplace"));
  auto* blinker = dynamic_cast<CIndicator*>(FindInstrument(main, "blinker"));
  auto* manual = dynamic_cast<CIndicator*>(FindInstrument(main, "manual"));
  ASSERT_TRUE(resized && inplace && blinker && manual);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "false shown"); }));
  EXPECT_EQ(resized->Rect.w, resized->FalseSize.x);
  EXPECT_EQ(resized->Rect.h, resized->FalseSize.y);
  ExpectGolden("indicator_false", vtest::WindowImage(main), kTextChannelDiff, kTextShare);

  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "true shown"); }));
  // Looks of one size keep the rectangle, looks of two sizes follow the state.
  EXPECT_EQ(inplace->State, 1);
  EXPECT_EQ(inplace->Rect.w, inplace->FalseSize.x);
  EXPECT_EQ(resized->Rect.x, 50);
  EXPECT_EQ(resized->Rect.w, resized->TrueSize.x);
  EXPECT_EQ(resized->Rect.h, resized->TrueSize.y);
  EXPECT_TRUE(resized->IsVisible());
  EXPECT_FALSE(resized->IsDisabled());
  blinker->Blink(true);
  ExpectGolden("indicator_true", vtest::WindowImage(main), kTextChannelDiff, kTextShare);
  blinker->Blink(false);
  EXPECT_EQ(blinker->CurrentColors, blinker->Colors);

  // The lamp heard of the first TRUE once, however often it was shown,
  // and wrote it to its element.
  EXPECT_EQ(std::count(host.DebugLines.begin(), host.DebugLines.end(), "changed"), 1);
  EXPECT_TRUE(HasLine(host, "written"));
  // SetValue#l ran OnOutput and wrote the element; SetValue#llll with
  // three FALSE changed only the look.
  const auto falseShown = std::find(host.DebugLines.begin(), host.DebugLines.end(), "false shown");
  EXPECT_EQ(std::count(falseShown, host.DebugLines.end(), "manual output"), 1);
  EXPECT_TRUE(HasLine(host, "held"));
  EXPECT_TRUE(HasLine(host, "still held"));
  EXPECT_EQ(manual->State, 0);
  // An unknown colour name changes no colour.
  const CIndicator fresh;
  for (qk::DWORD i = 0; i < vi_indic::kIndicatorColors; ++i) {
    EXPECT_EQ(manual->Colors[i], fresh.Colors[i]) << i;
    EXPECT_EQ(manual->BlinkColors[i], fresh.BlinkColors[i]) << i;
  }
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

// An event procedure that fails stops the application with a run-time
// error.
TEST(Indicator, AFailingEventProcedureStopsTheApplication) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(host, "indicator_fails", R"(var
  zero : real {init_value = 0};
  q : real {init_value = 0};
end_var;
instrument
  panel main; owner = background; position = 0, 0, 100, 60; end_panel;
  indicator lamp; owner = main; position = 4, 4; timer = 0.05; expression = true;
    procedure OnOutput(Output : boolean); begin q = 1 / zero end_procedure;
  end_indicator;
end_instrument;
)")) << host.Error;
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return host.StoppedAfterError(); }, 20000));
  host.Stop();
}

}  // namespace
