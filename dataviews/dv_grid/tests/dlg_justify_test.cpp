// The justification pane: the groups shown for a word, the word after the
// user's choices in the normal and the mixed form (undetermined groups
// marked, the other bits kept), the orientation buttons, and the box
// against its golden.
#include <gtest/gtest.h>

#include "dlg_test.h"
#include "dv_grid/dlg_justify.h"

namespace dlg_justify_tests {

using dlgtest::DialogTest;
using namespace sw_dlg;

void NotifyJustify(view::CView& pane, void* from, std::uint32_t code) {
  vcore::TEvent e;
  e.Kind = vcore::evCommand;
  e.Code = code;
  e.Data = from;
  pane.ReceiveEvent(&e);
}

TEST_F(DialogTest, JustifyWordsInAndOutInTheNormalForm) {
  constexpr std::uint32_t kKept = 1u | (1u << 6) | (1u << 8) | (1u << 13) | (1u << 24);
  struct TCase {
    std::uint32_t in;
    std::uint32_t shownH, shownV;
    std::int32_t pickH, pickV;  // the radio clicked (-1: none)
    bool lines;
    std::uint32_t out;
  } const cases[] = {
      {jbCenter | jbRight, 2, 0, -1, -1, false, jbCenter | jbRight},  // both: "Doprava"
      {kKept | jbLeft | jbTop, 1, 1, 2, 1, false, kKept | jbCenter | jbBottom},
      {kKept | jbLines | jbMiddle, 0, 4, 0, -1, false, kKept | jbLeft | jbMiddle},  // "Více řádků" off clears bit 9
      {jbBottom | jbMiddle, 0, 2, -1, 0, true, jbTop | jbLines},
  };
  for (const TCase& c : cases) {
    std::uint32_t word = c.in;
    CJustifyPane pane;
    pane.Init(dlgtest::Area(265, 230), nullptr, 0, &word, vgr::TPaper{}, false);
    EXPECT_EQ(c.shownH, pane.Horizontal->GetValue()) << std::hex << c.in;
    EXPECT_EQ(c.shownV, pane.Vertical->GetValue()) << std::hex << c.in;
    if (c.pickH >= 0) {
      pane.Horizontal->SetValue(1u << c.pickH);
      NotifyJustify(pane, pane.HorizontalItems[c.pickH], vcont::ncRadioChanged);
    }
    if (c.pickV >= 0) {
      pane.Vertical->SetValue(1u << c.pickV);
      NotifyJustify(pane, pane.VerticalItems[c.pickV], vcont::ncRadioChanged);
    }
    pane.Lines->SetChecked(c.lines);
    EXPECT_EQ(c.in, word);  // nothing before SaveChanges
    EXPECT_TRUE(pane.SaveChanges());
    EXPECT_EQ(c.out, word) << std::hex << c.in;
    pane.Done();
  }
}

TEST_F(DialogTest, JustifyMixedFormMarksWhatWasLeftUndeterminedAndOrientationPressedTwiceKeepsIt) {
  std::uint32_t word = jbRight | (1u << 6) | jbStacked;
  bool ok = false;
  vgr::TPaper white;
  white.Color = white.FColor = kWhite;
  Drive<CJustifyBox>([&] { ok = RunBox<CJustifyBox>(&bg, nullptr, 0u, &word, white, true) == vcore::cmOK; },
                     {[&](CJustifyBox& box) {
                       auto& pane = *static_cast<CJustifyPane*>(box.Pane());
                       EXPECT_EQ(0u, pane.Horizontal->GetValue());
                       EXPECT_TRUE(pane.HorizontalItems[0]->IsDisabled());
                       EXPECT_EQ(vcont::tsUndetermined, pane.Lines->GetState());
                       Click(box, *box.OK);
                     }});
  EXPECT_TRUE(ok);
  EXPECT_EQ(jbMixedHorizontal | jbMixedVertical | jbMixedLines | jbMixedOrientation | jbRight | (1u << 6) | jbStacked, word);
  // The vertical header checked and "Dolů" chosen; the orientation header
  // checked and 2361 pressed twice.
  word = jbRight | jbStacked;
  Drive<CJustifyBox>([&] { ok = RunBox<CJustifyBox>(&bg, nullptr, 0u, &word, white, true) == vcore::cmOK; },
                     {[&](CJustifyBox& box) {
                       auto& pane = *static_cast<CJustifyPane*>(box.Pane());
                       Click(box, *pane.VerticalHeader);
                       EXPECT_FALSE(pane.VerticalItems[1]->IsDisabled());
                       Click(box, *pane.VerticalItems[1]);
                       Click(box, *pane.OrientationHeader);
                       Click(box, *pane.Orientation[3]);
                       Click(box, *pane.Orientation[3]);
                       ExpectPicture("justify_mixed", box);
                       Click(box, *box.OK);
                     }});
  EXPECT_TRUE(ok);
  // The group left undetermined keeps none of its bits: the caller keeps each cell's own.
  EXPECT_EQ(jbMixedHorizontal | jbMixedLines | jbBottom | jbTurn270, word);
  // Cancel writes nothing.
  const std::uint32_t before = word;
  Drive<CJustifyBox>([&] { ok = RunBox<CJustifyBox>(&bg, nullptr, 0u, &word, vgr::TPaper{}, false) == vcore::cmOK; },
                     {[&](CJustifyBox& box) {
                       auto& pane = *static_cast<CJustifyPane*>(box.Pane());
                       Click(box, *pane.HorizontalItems[0]);
                       Click(box, *box.Cancel);
                     }});
  EXPECT_FALSE(ok);
  EXPECT_EQ(before, word);
}

}  // namespace dlg_justify_tests
