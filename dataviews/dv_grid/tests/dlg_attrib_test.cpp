// The word boxes: attributes (undetermined over a mixed selection), frame
// properties (word 2 opens on the first button and saves 3) and title
// locking; Cancel and the close box leave every word as it was.
#include <gtest/gtest.h>

#include "dlg_test.h"
#include "dv_grid/dlg_attrib.h"

namespace dlg_attrib_tests {

using dlgtest::DialogTest;
using namespace sw_dlg;

// RunBox keeps the box open while Drive hands it to the steps, so each step sees the word as it
// stands before the box closes. A mixed selection opens both check boxes undetermined whatever the
// word holds. With no clicks, abLocked therefore comes back as the two undetermined flags.
TEST_F(DialogTest, AttributesAreUndeterminedOverAMixedSelectionAndTickedOverOneCell) {
  struct TCase {
    std::uint32_t in;
    bool mixed;
    std::uint32_t clicksLock, clicksHide;
    std::uint32_t out;
  } const cases[] = {
      {abLocked, true, 0, 0, abLockedUndetermined | abHiddenUndetermined},
      {abLocked, true, 2, 1, abLocked},  // undetermined, off, on; undetermined, off
      {abLocked | abHidden, false, 0, 1, abLocked},
      {0, false, 1, 0, abLocked},
  };
  for (const TCase& c : cases) {
    std::uint32_t word = c.in;
    bool ok = false;
    Drive<CAttribBox>([&] { ok = RunBox<CAttribBox>(&bg, &word, c.mixed) == vcore::cmOK; },
                      {[&](CAttribBox& box) {
                        auto& pane = *static_cast<CAttribPane*>(box.Pane());
                        for (std::uint32_t i = 0; i < c.clicksLock; ++i) Click(box, *pane.Lock);
                        for (std::uint32_t i = 0; i < c.clicksHide; ++i) Click(box, *pane.Hide);
                        // The clicks have changed only the check boxes; the caller's word must
                        // stay as it was until OK.
                        EXPECT_EQ(c.in, word);
                        Click(box, *box.OK);
                      }});
    EXPECT_TRUE(ok);
    EXPECT_EQ(c.out, word) << std::hex << c.in << " " << c.mixed;
  }
  // Ticking Lock and then pressing OK would give abLocked | abHidden, so an unchanged abHidden
  // shows that closing dropped a real change.
  std::uint32_t word = abHidden;
  Drive<CAttribBox>([&] { RunBox<CAttribBox>(&bg, &word, false); },
                    {[&](CAttribBox& box) {
                      Click(box, *static_cast<CAttribPane*>(box.Pane())->Lock);
                      CloseBox(box);
                    }});
  EXPECT_EQ(abHidden, word);
}

TEST_F(DialogTest, FramePropertiesAndTitleLockingWriteTheirWordsOnlyOnOK) {
  // The group's value has one bit per button: 1, 2 or 4. fmSizes wins over fmMoves when the button
  // is chosen, so 7 opens on 1 and is saved as 3, without its third bit.
  struct TCase {
    std::uint32_t in, shown, out;
  } const cases[] = {{fmSizes, 1, fmMoves | fmSizes}, {fmMoves, 2, fmMoves}, {0, 4, 0}, {7, 1, 3}};
  for (const TCase& c : cases) {
    std::uint32_t word = c.in;
    Drive<CPropertiesBox>([&] { RunBox<CPropertiesBox>(&bg, &word); },
                          {[&](CPropertiesBox& box) {
                            EXPECT_EQ(c.shown, box.Group->GetValue()) << c.in;
                            Click(box, *box.OK);
                          }});
    EXPECT_EQ(c.out, word) << c.in;
  }
  std::uint32_t word = fmSizes;
  Drive<CPropertiesBox>([&] { RunBox<CPropertiesBox>(&bg, &word); },
                        {[&](CPropertiesBox& box) {
                          // By the third case above, button 4 stands for the word 0, so a write on
                          // Cancel would show.
                          box.Group->SetValue(4);
                          Click(box, *box.Cancel);
                        }});
  EXPECT_EQ(fmSizes, word);
  std::uint32_t title = tlRows;
  Drive<CLockTitleBox>([&] { RunBox<CLockTitleBox>(&bg, &title); },
                       {[&](CLockTitleBox& box) {
                         // Here the group's value is the word itself, and the boxes tick
                         // independently: clicking the first adds tlColumns to tlRows.
                         EXPECT_EQ(tlRows, box.Group->GetValue());
                         ExpectPicture("lock_title", box);
                         Click(box, *box.Group->Children()[0]);
                         Click(box, *box.OK);
                       }});
  EXPECT_EQ(tlColumns | tlRows, title);
  Drive<CLockTitleBox>([&] { RunBox<CLockTitleBox>(&bg, &title); },
                       {[&](CLockTitleBox& box) {
                         // This click would take tlRows out of the word that the box before it
                         // saved.
                         Click(box, *box.Group->Children()[1]);
                         Click(box, *box.Cancel);  // the close button
                       }});
  EXPECT_EQ(tlColumns | tlRows, title);
}

}  // namespace dlg_attrib_tests
