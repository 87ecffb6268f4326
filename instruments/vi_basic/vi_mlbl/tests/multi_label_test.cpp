// The multi_label: its items measured and the faults of its section, and
// in a running application driven by a counter the selection of the
// first item that holds, hiding without one, its events, element writes
// and procedures, resizing and following a position expression, against
// goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_basic/shared.h"
#include "vi_basic_/icons.h"
#include "vi_mlbl/multi_label.h"

namespace {

using vi_basic_test::CSectionCompiler;
using vi_basic_test::CTestHost;
using vi_basic_test::FindInstrument;
using vi_basic_test::HasLine;
using vi_basic_test::IconSize;
using vi_basic_test::kTextChannelDiff;
using vi_basic_test::kTextShare;
using vi_mlbl::CMultiLabel;
using vi_mlbl::CMultiLabelItem;


CMultiLabelItem* Item(CMultiLabel* m, int number) {
  vlist::CListElem* e = m->Items.first;
  while (e != nullptr && --number > 0) e = e->next;
  return static_cast<CMultiLabelItem*>(e);
}

TEST(MultiLabel, ItemsAreMeasuredAndFaultyEntriesEndReading) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n"
                        "  multi_label framed; position = 10, 20; frame = 2;\n"
                        "    item; text = 'abc'; text = 'defgh'; end_item; item; text = 'x'; end_item;\n"
                        "  end_multi_label;\n"
                        "  multi_label bare; blink = true; end_multi_label;\n"
                        "  multi_label sized; position = 1, 2, 150, 40; item; text = 'abc'; end_item;"
                        " end_multi_label;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  auto* framed = dynamic_cast<CMultiLabel*>(c.Instrument("framed"));
  auto* bare = dynamic_cast<CMultiLabel*>(c.Instrument("bare"));
  auto* sized = dynamic_cast<CMultiLabel*>(c.Instrument("sized"));
  ASSERT_TRUE(framed && bare && sized);
  // The widest line + twice the frame + 6, the lines' heights + twice the frame.
  vgr::HFONT f = vgr::DefaultFont();
  const qk::INT widest = std::max(vgr::GetTextW(f, 2, "abc"), vgr::GetTextW(f, 4, "defgh"));
  EXPECT_EQ(Item(framed, 1)->Size.x, widest + 4 + 6);
  EXPECT_EQ(Item(framed, 1)->Size.y, 2 * vgr::GetTextD(f) + 4);
  EXPECT_EQ(framed->Rect.w, widest + 4 + 6) << "the largest text item";
  EXPECT_EQ(framed->Rect.x, 10);
  EXPECT_EQ(framed->BaseOrigin.y, 20);
  // Items without conditions need timing; without items never.
  EXPECT_TRUE(framed->NeedsTiming());
  EXPECT_FALSE(bare->NeedsTiming());
  qk::INT iw = 0, ih = 0;
  vgr::GetIconSize(vi_basic_::PiconMLabel40, iw, ih);
  EXPECT_EQ(bare->Rect.w, iw);
  EXPECT_EQ(bare->Rect.h, ih);
  // A size given by position stays.
  EXPECT_EQ(sized->Rect.w, 150);
  EXPECT_EQ(sized->Rect.h, 40);
  EXPECT_TRUE(sized->ExplicitSize);

  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"item; expression = on; expression = on; end_item;", "Výraz redefinován"_cz},
      {"item; expression = on; out = on; end_item;", "Výraz redefinován"_cz},
      {"item; expression = on; nothing = on; end_item;", "Neznámý identifikátor"_cz},
      {"item; number = 1; end_item;", "nesprávný typ"_cz},
      {"item; 3; end_item;", "Očekáván identifikátor"_cz},
      {"x_position = 1; x_position = 2;", "Výraz redefinován"_cz},
      {"justify = middle;", "Neznámé klíčové slovo"_cz},
      {"nonsense = 1;", "Neznámý identifikátor"_cz},
      {"blink_colors; shade = red; end_blink_colors;", "Neznámé klíčové slovo"_cz},
  };
  for (const TCase& k : cases) {
    CSectionCompiler bad;
    bad.Compile(std::string("var on : boolean; out : boolean; number : real; end_var;\ninstrument\n  multi_label m; ") +
                k.Body + " end_multi_label;\nend_instrument;\n");
    EXPECT_EQ(bad.FirstMessage(), w32::Cp1250ToUtf8(k.Message)) << k.Body;
  }
  host.Stop();
}

// The counter selects the items of `choice`, whose activations the
// sequencer runs through Update; the other multi_labels are timed.
constexpr char kChoiceApp[] = R"(var
  step : real {init_value = 0};
  count : real {init_value = 0};
  xpos : real {init_value = 120};
  hits : real {init_value = 0};
  outs : real {init_value = 0};
  idx : real {init_value = 0};
  got : real {init_value = -1};
  one : boolean {init_value = false};
  two : boolean {init_value = false};
end_var;
instrument
  panel main;
    owner = background;
    position = 0, 0, 300, 180;
    colors; color = white; end_colors;
  end_panel;
  multi_label choice; owner = main; position = 10, 10;
    colors; paper = lcyan; end_colors;
    item; one = (count = 1) or (count = 2); text = 'jedna'; paper = lgray; end_item;
    item; two = (count = 2) or (count = 3); text = 'druhá položka'; text = 'dvě řádky'; paper = lyellow; ink = red;
    end_item;
    procedure OnIndex(Index : integer); begin idx = Index; hits = hits + 1 end_procedure;
    procedure OnIndexOutput(Index : integer; Output : boolean); begin outs = outs + 1 end_procedure;
  end_multi_label;
  multi_label fixed; owner = main; position = 10, 80; fixed_size; timer = 0.05;
    item; expression = count <= 2; text = 'A'; end_item; item; expression = true; text = 'široká položka'; end_item;
  end_multi_label;
  multi_label sized; owner = main; position = 10, 110, 90, 30; frame = -2; timer = 0.05;
    item; expression = count <= 2; text = 'A'; end_item; item; expression = true; text = 'široká'; end_item;
  end_multi_label;
  multi_label plain; owner = main; position = 10, 145; frame = 2; timer = 0.05;
    item; text = 'bez podmínky'; end_item; item; text = 'druhá'; end_item;
  end_multi_label;
  multi_label up; owner = main; position = 250, 10; frame = 1; text_direction = vertical_up; timer = 0.05;
    item; text = 'svisle nahoru'; text = 'celé'; end_item;
  end_multi_label;
  multi_label mover; owner = main; position = 120, 140; x_position = xpos; timer = 0.05;
    item; text = 'jede'; end_item;
  end_multi_label;
  multi_label far; owner = main; position = 200, 140; x_position = xpos * 1e300; timer = 0.05;
    item; text = 'daleko'; end_item;
  end_multi_label;
end_instrument;
timer
  sequencer steps;
    timer = 0.05;
    procedure OnActivate();
    begin
      step = step + 1;
      if step = 2 then count = 0; choice.Update(); core.DebugOutput('none') end;
      if step = 12 then
        count = 2; hits = 0; outs = 0; choice.Update();
        if (hits = 1) and (outs = 2) and (idx = 1) then core.DebugOutput('events') end;
        core.DebugOutput('both')
      end;
      if step = 22 then
        count = 3; choice.Update(false);
        if one then core.DebugOutput('not written') end;
        core.DebugOutput('third')
      end;
      if step = 32 then
        choice.Update();
        if (not one) and two then core.DebugOutput('written') end
      end;
      if step = 42 then count = 1; choice.Update(); core.DebugOutput('one') end;
      if step = 52 then
        choice.GetIndex(got);
        if got = 1 then core.DebugOutput('index 1') end;
        choice.SetIndex(5);
        choice.GetIndex(got);
        if (got = 0) and (not one) and (not two) then core.DebugOutput('set index') end;
        xpos = 160
      end;
      if step = 62 then core.DebugOutput('end') end
    end_procedure;
  end_sequencer;
end_timer;
)";

TEST(MultiLabel, TheFirstItemThatHoldsIsShownAndTheViewHidesWithoutOne) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(host, "multi_labels", kChoiceApp)) << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  auto* choice = dynamic_cast<CMultiLabel*>(FindInstrument(main, "choice"));
  auto* fixed = dynamic_cast<CMultiLabel*>(FindInstrument(main, "fixed"));
  auto* sized = dynamic_cast<CMultiLabel*>(FindInstrument(main, "sized"));
  auto* plain = dynamic_cast<CMultiLabel*>(FindInstrument(main, "plain"));
  auto* up = dynamic_cast<CMultiLabel*>(FindInstrument(main, "up"));
  auto* mover = dynamic_cast<CMultiLabel*>(FindInstrument(main, "mover"));
  auto* far = dynamic_cast<CMultiLabel*>(FindInstrument(main, "far"));
  ASSERT_TRUE(choice && fixed && sized && plain && up && mover && far);
  const view::TRect fixedRect = fixed->Rect, sizedRect = sized->Rect;
  // Deliberately the item's whole height, its frame's room included: the
  // height of its lines alone would cut its last line by the frame.
  EXPECT_EQ(plain->Rect.h, Item(plain, 1)->Size.y);

  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "none"); }));
  EXPECT_FALSE(choice->IsVisible());
  EXPECT_TRUE(choice->IsDisabled());
  EXPECT_TRUE(choice->HiddenForNoItem);

  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "both"); }));
  EXPECT_TRUE(HasLine(host, "events")) << "OnIndex once for the first, OnIndexOutput for both";
  EXPECT_TRUE(choice->IsVisible());
  EXPECT_FALSE(choice->IsDisabled());
  EXPECT_EQ(choice->SelectedNumber(), 1u);
  // The rectangle starts at the largest text item; the first item is the
  // current size, so it is painted in place.
  EXPECT_EQ(choice->Rect.w, Item(choice, 2)->Size.x);
  // The first item shown with a paper equal to the item default: the
  // instrument's paper is painted.
  ExpectGolden("multi_label_first", vtest::WindowImage(main), kTextChannelDiff, kTextShare);

  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "third"); }));
  EXPECT_TRUE(HasLine(host, "not written"));
  EXPECT_EQ(choice->SelectedNumber(), 2u);
  EXPECT_EQ(choice->Rect.x, 10);
  EXPECT_EQ(choice->Rect.w, Item(choice, 2)->Size.x);
  EXPECT_EQ(choice->Rect.h, Item(choice, 2)->Size.y);
  // fixed_size and a size from position keep the rectangle for the wide item.
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return fixed->SelectedNumber() == 2 && sized->SelectedNumber() == 2; }));
  EXPECT_EQ(fixed->Rect.w, fixedRect.w);
  EXPECT_EQ(sized->Rect.w, sizedRect.w);

  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "one"); }));
  EXPECT_EQ(choice->SelectedNumber(), 1u);
  EXPECT_EQ(choice->Rect.w, Item(choice, 1)->Size.x) << "items of two sizes resize the view";
  EXPECT_EQ(choice->Rect.h, Item(choice, 1)->Size.y);

  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "end"); }));
  EXPECT_TRUE(HasLine(host, "written"));
  EXPECT_TRUE(HasLine(host, "index 1"));
  EXPECT_TRUE(HasLine(host, "set index"));
  EXPECT_FALSE(choice->IsVisible()) << "SetIndex past the items hides the view";
  // ... and for the narrow one.
  EXPECT_EQ(fixed->SelectedNumber(), 1u);
  EXPECT_EQ(fixed->Rect.w, fixedRect.w);
  EXPECT_EQ(sized->Rect.w, sizedRect.w);
  EXPECT_EQ(sized->Rect.w, 90);
  // Items without conditions: the first is shown.
  EXPECT_EQ(plain->SelectedNumber(), 1u);
  EXPECT_TRUE(plain->IsVisible());
  // A vertical item lies along the height.
  EXPECT_GT(up->Rect.h, up->Rect.w);
  // The position expression moved the view by its change.
  EXPECT_EQ(mover->Rect.x, 160);
  EXPECT_EQ(mover->BaseOrigin.x, 160);
  // A position no coordinate holds ends each activation: nothing moves,
  // no item is selected.
  EXPECT_EQ(far->Rect.x, 200);
  EXPECT_EQ(far->SelectedNumber(), 0u);
  ExpectGolden("multi_label_end", vtest::WindowImage(main), kTextChannelDiff, kTextShare);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

// Deliberately moved with fixed_size too when an item of another size
// comes in the same activation as a new position: the base origin takes
// the new place, so a view left behind would never follow again.
constexpr char kFixedMoverApp[] = R"(var
  xpos : real {init_value = 120};
  step : real {init_value = 0};
end_var;
instrument
  panel main; owner = background; position = 0, 0, 300, 100; end_panel;
  multi_label fixmove; owner = main; position = 120, 10; fixed_size; x_position = xpos; timer = 0.05;
    item; expression = xpos < 150; text = 'A'; end_item; item; expression = true; text = 'široká položka'; end_item;
  end_multi_label;
end_instrument;
timer
  sequencer steps;
    timer = 0.05;
    procedure OnActivate();
    begin
      step = step + 1;
      if step = 4 then xpos = 160 end;
      if step = 12 then core.DebugOutput('end') end
    end_procedure;
  end_sequencer;
end_timer;
)";

TEST(MultiLabel, AFixedSizeLabelFollowsItsPositionWhenItsItemChangesWithIt) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(host, "fixed_mover", kFixedMoverApp)) << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  auto* label = dynamic_cast<CMultiLabel*>(FindInstrument(main, "fixmove"));
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return label->SelectedNumber() == 1; }));
  const view::TRect before = label->Rect;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "end"); }));
  EXPECT_EQ(label->SelectedNumber(), 2u);
  EXPECT_EQ(label->Rect.x, 160);
  EXPECT_EQ(label->Rect.w, before.w);
  EXPECT_EQ(label->Rect.h, before.h);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

}  // namespace
