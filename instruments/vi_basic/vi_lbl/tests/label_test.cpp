// The label: its size from the content, frame and direction, the faults
// of its section, the four directions and three justifications painted
// against a golden, and its procedures in a running application.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_basic/shared.h"
#include "vi_basic_/icons.h"
#include "vi_lbl/label.h"

namespace {

using vi_basic_test::CSectionCompiler;
using vi_basic_test::CTestHost;
using vi_basic_test::FindInstrument;
using vi_basic_test::HasLine;
using vi_basic_test::IconSize;
using vi_basic_test::kTextChannelDiff;
using vi_basic_test::kTextShare;
using vi_lbl::CLabel;


// The application is only compiled here, not run. The expected sizes are worked out from the icon
// and from the font's own measures, so the test holds for whatever default font the machine gives.
TEST(Label, SizeFollowsContentFrameAndDirection) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n"
                        "  label plain; position = 10, 20; end_label;\n"
                        "  label sunken; frame = -3; end_label;\n"
                        "  label up; frame = 2; text_direction = vertical_up; text = 'abc'; text = 'defgh';"
                        " end_label;\n"
                        "  label flat; frame = 2; text = 'abc'; text = 'defgh'; end_label;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  auto* plain = dynamic_cast<CLabel*>(c.Instrument("plain"));
  auto* sunken = dynamic_cast<CLabel*>(c.Instrument("sunken"));
  auto* up = dynamic_cast<CLabel*>(c.Instrument("up"));
  auto* flat = dynamic_cast<CLabel*>(c.Instrument("flat"));
  // A dynamic_cast gives null both for a missing name and for an instrument of another class, so
  // this has to stop the test before the rectangles are read.
  ASSERT_TRUE(plain && sunken && up && flat);
  // A label without text takes the size of its icon, and the position entry supplies just the
  // corner.
  const qk_vinst::TPoint icon = IconSize(vi_basic_::PiconLabel40);
  EXPECT_EQ((std::array<qk::INT, 4>{plain->Rect.x, plain->Rect.y, plain->Rect.w, plain->Rect.h}),
            (std::array<qk::INT, 4>{10, 20, icon.x, icon.y}));
  // The sign of the frame does not count for the size: -3 adds three points on each side, six in
  // all.
  EXPECT_EQ(sunken->Rect.w, icon.x + 6);
  EXPECT_EQ(sunken->Rect.h, icon.y + 6);
  // Lines: the widest + 4 along, the heights across, twice the frame
  // around; a vertical label lies across.
  vgr::HFONT f = vgr::DefaultFont();
  // The first 4 is the margin along the text, the second is twice the frame of 2. GetTextW takes
  // the highest index of the text, not its length: 2 for the three characters of "abc".
  const qk::INT along = std::max(vgr::GetTextW(f, 2, "abc"), vgr::GetTextW(f, 4, "defgh")) + 4 + 4;
  // Two lines one below the other; the 4 here is the frame alone, since no margin is added across
  // the lines.
  const qk::INT across = 2 * vgr::GetTextD(f) + 4;
  EXPECT_EQ(flat->Rect.w, along);
  EXPECT_EQ(flat->Rect.h, across);
  // Label "up" has the same texts and frame as "flat", so the exchanged width and height can come
  // from the direction alone.
  EXPECT_EQ(up->Rect.w, across);
  EXPECT_EQ(up->Rect.h, along);
  // Fixed texts and no blink condition leave nothing to evaluate at an activation.
  EXPECT_FALSE(up->NeedsTiming());
  host.Stop();
}

TEST(Label, FaultyEntriesEndReadingWithTheirMessages) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  // Body is one or two entries put inside an otherwise correct label, so the first message can
  // come from them alone.
  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"justify = sideways;", "Neznámé klíčové slovo"_cz},
      {"justify = 5;", "Očekáván identifikátor"_cz},
      {"text_direction = Normal;", "Neznámé klíčové slovo"_cz},
      {"nonsense = 1;", "Neznámý identifikátor"_cz},
      {"blink = on; blink = on;", "Výraz redefinován"_cz},
      {"colors; shade = red; end_colors;", "Neznámé klíčové slovo"_cz},
      {"7;", "Očekáván identifikátor"_cz},
  };
  for (const TCase& k : cases) {
    // A compiler of its own for each case keeps FirstMessage from answering with the message of an
    // earlier one.
    CSectionCompiler c;
    // The boolean variable is declared for the case that repeats the blink entry; without it the
    // first "blink = on" would already be a fault of another kind.
    c.Compile(std::string("var on : boolean; end_var;\ninstrument\n  label l; ") + k.Body +
              " end_label;\nend_instrument;\n");
    // The expected text is held in code page 1250 and brought to UTF-8 before it is compared. The
    // body is printed on a failure to tell which case it was.
    EXPECT_EQ(c.FirstMessage(), w32::Cp1250ToUtf8(k.Message)) << k.Body;
  }
  host.Stop();
}

// The sequencer counts its activations. At the third it reports that the labels are painted, at
// the twentieth it changes them, and the seventeen between leave the test time to take the first
// picture and the old rectangles. The centred label starts at x = 200 and grows to both sides,
// hence the check for a px between 150 and 200 with py still 130.
constexpr char kLabelsApp[] = R"(var
  step : real {init_value = 0};
  px : real {init_value = 0};
  py : real {init_value = 0};
end_var;
instrument
  panel main;
    owner = background;
    position = 0, 0, 320, 200;
    colors; color = white; end_colors;
  end_panel;
  label icon3; owner = main; position = 4, 4; frame = -3; end_label;
  label left; owner = main; position = 60, 4; frame = 2; text = 'vlevo'; text = 'delší řádka'; end_label;
  label right; owner = main; position = 160, 4; frame = -2; justify = right; text = 'vpravo'; text = 'delší řádka';
    colors; paper = lyellow; ink = blue; end_colors;
  end_label;
  label centre; owner = main; position = 60, 50; justify = center; text = 'střed'; text = 'delší řádka';
    colors; paper = lcyan; end_colors;
  end_label;
  label glass; owner = main; position = 160, 50; transparent; text = 'průhledný'; end_label;
  label up; owner = main; position = 4, 90; frame = 1; text_direction = vertical_up; text = 'nahoru'; text = 'dvě';
  end_label;
  label down; owner = main; position = 50, 90; frame = 1; justify = right; text_direction = vertical_down;
    text = 'dolů'; text = 'dvě řádky';
  end_label;
  label upside; owner = main; position = 100, 100; justify = center; text_direction = upside_down;
    text = 'vzhůru nohama'; text = 'dvě';
  end_label;
  label grows; owner = main; position = 200, 100; justify = right; text = 'vpravo'; end_label;
  label middle; owner = main; position = 200, 130; justify = center; text = 'střed'; end_label;
  label gone; owner = main; position = 200, 160; text = 'zmizí'; end_label;
  label fonts; owner = main; position = 260, 160; end_label;
end_instrument;
timer
  sequencer steps;
    timer = 0.05;
    procedure OnActivate();
    begin
      step = step + 1;
      if step = 3 then core.DebugOutput('painted') end;
      if step = 20 then
        grows.AddText('mnohem delší řádka');
        middle.AddText('mnohem delší řádka');
        gone.ClearText();
        fonts.AddText('písmo', 'Arial', 12, 'klikatě');
        gone.SetTextColor(255, 128, 0);
        middle.SetDimension();
        middle.GetPosition(px, py);
        if (px > 150) and (px < 200) and (py = 130) then core.DebugOutput('position read') end;
        core.DebugOutput('changed')
      end
    end_procedure;
  end_sequencer;
end_timer;
)";

TEST(Label, DirectionsAndJustificationsPaintAndProceduresChangeTheLines) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(host, "labels", kLabelsApp)) << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  auto* grows = dynamic_cast<CLabel*>(FindInstrument(main, "grows"));
  auto* middle = dynamic_cast<CLabel*>(FindInstrument(main, "middle"));
  auto* gone = dynamic_cast<CLabel*>(FindInstrument(main, "gone"));
  auto* fonts = dynamic_cast<CLabel*>(FindInstrument(main, "fonts"));
  ASSERT_TRUE(grows && middle && gone && fonts);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "painted"); }));
  ExpectGolden("label_directions", vtest::WindowImage(main), kTextChannelDiff, kTextShare);

  // The edge, the middle and the width are noted before "changed" is awaited, as the procedures
  // move the rectangles afterwards.
  const qk::INT rightEdge = grows->Rect.x + grows->Rect.w;
  const qk::INT middleWas = middle->Rect.x + middle->Rect.w / 2;
  const qk::INT oldWidth = middle->Rect.w;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "changed"); }));
  // The justified edge stays: the right one, the middle (within the half
  // pixel the halving loses).
  EXPECT_GT(grows->Rect.w, 50);
  EXPECT_EQ(grows->Rect.x + grows->Rect.w, rightEdge);
  EXPECT_GT(middle->Rect.w, oldWidth);
  EXPECT_LE(std::abs(middle->Rect.x + middle->Rect.w / 2 - middleWas), 1);
  // GetPosition from a procedure, after SetDimension kept the place.
  EXPECT_EQ(middle->Rect.y, 130);
  // The sequencer writes this line before "changed" in the same activation, so it needs no waiting
  // of its own.
  EXPECT_TRUE(HasLine(host, "position read"));
  // ClearText turned the label into its icon.
  const qk_vinst::TPoint icon = IconSize(vi_basic_::PiconLabel40);
  EXPECT_TRUE(gone->Lines.IsEmpty());
  EXPECT_EQ(gone->Rect.w, icon.x);
  EXPECT_EQ(gone->Rect.h, icon.y);
  // The normal ink from its three parts; the blink ink stays.
  EXPECT_EQ(gone->Colors[vi_lbl::lcInk], vgr::MakeRGB(255, 128, 0));
  // SetTextColor was called on a label that is not blinking, and its blink block must still hold
  // the default.
  EXPECT_EQ(gone->BlinkColors[vi_lbl::lcInk], vi_lbl::LabelBlinkColors[vi_lbl::lcInk]);
  // A font that cannot be made: the line takes the default font.
  ASSERT_EQ(fonts->Lines.count, 1u);
  // The cast relies on the count asserted above; with an empty list "first" would be no element to
  // read.
  EXPECT_EQ(static_cast<vi_basic::CTextListElem*>(fonts->Lines.first)->Font, vgr::DefaultFont());
  ExpectGolden("label_changed", vtest::WindowImage(main), kTextChannelDiff, kTextShare);
  host.Stop();
  // Asked after Stop, so that an error raised anywhere in the run is counted, the closing
  // included.
  EXPECT_FALSE(host.StoppedAfterError());
}

}  // namespace
