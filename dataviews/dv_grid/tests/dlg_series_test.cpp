// The series box (the default word's choices and disabled step groups, a
// date series by months, a word read back, the step and end value starting
// at 1 and 0), the sort box (keys of both orientations inside the block,
// the refusal keeping it open, an empty middle key, Enter moving on) and
// the move box of an embedded DataView by its move and copy titles, with
// their pictures.
#include <gtest/gtest.h>

#include <cstring>

#include "dlg_test.h"
#include "dv_grid/dlg_dvmove.h"
#include "dv_grid/dlg_series.h"
#include "dv_grid/dlg_sort.h"
#include "qk/cp1250.h"

namespace dlg_series_tests {

using dlgtest::DialogTest;
using namespace qk::literals;

// The loop stops at the first enabled child. A group without children answers true, so the later
// checks that expect false also show that each group has children.
bool AllDisabled(vcont::CButtonGroup& g) {
  for (view::CView* c : g.Children())
    if (!c->IsDisabled()) return false;
  return true;
}

TEST_F(DialogTest, TheSeriesBoxFromTheDefaultWordToADateSeriesByMonths) {
  std::uint32_t flags = sw_dta::kSeriesDefault;
  // Both values differ from the 1.000 and 0.000 shown below, so the test can tell that the box
  // does not fill its fields from the caller. Starting from 1 and 0 would hide this.
  double step = 7, end = 9;
  bool ok = false;
  Drive<sw_dlg::CSeriesBox>([&] { ok = sw_dlg::DoSeriesBox(&bg, &flags, &step, &end); },
                            {[&](sw_dlg::CSeriesBox& box) {
                               EXPECT_EQ(1u, box.Orientation->GetValue());
                               EXPECT_EQ(1u, box.Direction->GetValue());
                               EXPECT_EQ(1u, box.Kind->GetValue());
                               EXPECT_EQ(1u, box.DateStep->GetValue());
                               EXPECT_EQ(1u, box.TimeStep->GetValue());
                               // A disabled step group still holds a choice: its value was 1 just
                               // above.
                               EXPECT_TRUE(AllDisabled(*box.DateStep));
                               EXPECT_TRUE(AllDisabled(*box.TimeStep));
                               EXPECT_EQ("1.000", box.Step->Text());
                               EXPECT_EQ("0.000", box.End->Text());
                               ExpectPicture("series", box);
                               Click(box, *box.Kind->Children()[2]);  // dates
                               EXPECT_FALSE(AllDisabled(*box.DateStep));
                               EXPECT_TRUE(AllDisabled(*box.TimeStep));
                               Click(box, *box.DateStep->Children()[1]);  // months
                               // The text goes straight into the field without Enter, so the value
                               // must be read from the field when OK is pressed.
                               box.End->SetText("12.5");
                               Click(box, *box.OK);
                             }});
  EXPECT_TRUE(ok);
  // sfHours is in the word although the time steps were never enabled here: the choice of a
  // disabled group is written along with the others.
  EXPECT_EQ(sw_dta::sfAlongRows | sw_dta::sfForward | sw_dta::sfDate | sw_dta::sfMonths | sw_dta::sfHours, flags);
  // The caller's 7 is replaced by the 1.000 of a field nobody touched; OK writes the step whether
  // or not it was edited.
  EXPECT_EQ(1.0, step);
  EXPECT_EQ(12.5, end);
  // Opened again on that word it shows months; Cancel leaves all three.
  Drive<sw_dlg::CSeriesBox>([&] { ok = sw_dlg::DoSeriesBox(&bg, &flags, &step, &end); },
                            {[&](sw_dlg::CSeriesBox& box) {
                               // Months was child 1 of the group, counted from 0, and reads back
                               // as value 2.
                               EXPECT_EQ(2u, box.DateStep->GetValue());
                               EXPECT_EQ("1.000", box.Step->Text());
                               Click(box, *box.Kind->Children()[4]);  // copies: both step groups on
                               EXPECT_FALSE(AllDisabled(*box.TimeStep));
                               Click(box, *box.Cancel);
                             }});
  EXPECT_FALSE(ok);
  // The kind was switched to copies before Cancel, so a word that still has sfDate shows that the
  // click stayed inside the box.
  EXPECT_EQ(sw_dta::sfAlongRows | sw_dta::sfForward | sw_dta::sfDate | sw_dta::sfMonths | sw_dta::sfHours, flags);
  EXPECT_EQ(12.5, end);
}

class Sort : public DialogTest {
 protected:
  // Sorts A1:C10 (rows from 0) with the keys typed into the three fields;
  // after a refusal the box is still open and is cancelled. The result and
  // the message log of the first OK.
  std::uint32_t Run(bool rows, const char* k1, const char* k2, const char* k3, std::string& log) {
    // These two flags tell the three endings apart: ok means the entry function accepted, open
    // means the second step ran because the first OK was refused.
    bool ok = false;
    bool open = false;
    Drive<sw_dlg::CSortBox>([&] { ok = sw_dlg::DoSortBox(&bg, nullptr, 0, 0, 9, 2, &params); },
                            {[&](sw_dlg::CSortBox& box) {
                               EXPECT_EQ("A1", box.Key[0]->Text());
                               // The box opens by rows, so a click is needed only for the other
                               // orientation.
                               if (!rows) Click(box, *box.Orientation->Children()[1]);
                               const char* keys[] = {k1, k2, k3};
                               for (int k = 0; k < 3; ++k) box.Key[k]->SetText(keys[k]);
                               // Capture starts right before OK, so the log holds only what that
                               // click and its handling write. gtest allows one stderr capture at
                               // a time, so each start needs exactly one matching read: in the
                               // second step after a refusal, otherwise after the modal loop.
                               testing::internal::CaptureStderr();
                               Click(box, *box.OK);
                             },
                             [&](sw_dlg::CSortBox& box) {
                               log = testing::internal::GetCapturedStderr();
                               open = true;
                               Click(box, *box.Cancel);
                             }});
    if (!open) log = testing::internal::GetCapturedStderr();
    // A box that closed without accepting and without reaching the second step gives cmCancel. No
    // case in the table expects that, so such an ending fails the test.
    return ok ? std::uint32_t(vcore::cmOK) : open ? 0 : std::uint32_t(vcore::cmCancel);
  }
  sw_dlg::TParamsRec params{};
};

TEST_F(Sort, KeysOfBothOrientationsInsideTheBlock) {
  struct TCase {
    bool rows;
    const char *k1, *k2, *k3;
    std::uint32_t result;  // 0: refused, the box stayed open
    std::int32_t key1, key2, key3;
    const char* refused;
  };
  // By rows the column letter is the key: B5 gives 1, C1 gives 2, and D1 would be 3, past the last
  // column 2. Otherwise the row number counts, from 0: A3 gives 2, and A11 would be 10, past the
  // last row 9. An empty field gives -1, even when all three are empty.
  const TCase cases[] = {
      {true, "B5", "", "C1", vcore::cmOK, 1, -1, 2, nullptr},
      {true, "D1", "", "", 0, 0, 0, 0, "D1="},
      {false, "A3", "", "", vcore::cmOK, 2, -1, -1, nullptr},
      {false, "A11", "", "", 0, 0, 0, 0, "A11="},
      {true, "", "", "", vcore::cmOK, -1, -1, -1, nullptr},
      {true, "B2", "x?", "A1", 0, 0, 0, 0, "x?="},
  };
  for (const TCase& c : cases) {
    // The 7s match no expected key or flag, so a field that OK failed to write would show up, and
    // so would one written in spite of a refusal.
    params = sw_dlg::TParamsRec{7, 7, 7, 7, 7, 7, 7};
    const sw_dlg::TParamsRec before = params;
    std::string log;
    EXPECT_EQ(c.result, Run(c.rows, c.k1, c.k2, c.k3, log)) << c.k1 << c.k2 << c.k3;
    if (c.result == vcore::cmOK) {
      EXPECT_EQ(c.rows ? 1 : 0, params.byRows);
      EXPECT_EQ(c.key1, std::int32_t{params.key1}) << c.k1;
      EXPECT_EQ(c.key2, std::int32_t{params.key2}) << c.k2;
      EXPECT_EQ(c.key3, std::int32_t{params.key3}) << c.k3;
      EXPECT_EQ(1, params.ascending1);
    } else {
      // The log is written in UTF-8.
      EXPECT_NE(std::string::npos, log.find("Nesprávně zadaný klíč!")) << log;
      EXPECT_NE(std::string::npos, log.find(c.refused)) << log;
      // In the last case B2 and A1 are good keys and only the middle one is refused; still none of
      // the three may reach the record.
      EXPECT_EQ(0, std::memcmp(&before, &params, sizeof params));
    }
  }
}

TEST_F(Sort, EnterInAKeyFieldMovesOnAndTheOrderIsKept) {
  bool ok = false;
  Drive<sw_dlg::CSortBox>([&] { ok = sw_dlg::DoSortBox(&bg, nullptr, 0, 0, 9, 2, &params); },
                          {[&](sw_dlg::CSortBox& box) {
                             ExpectPicture("sort", box);
                             // Leaving the field must not end the box: OK is pressed in a step of
                             // its own, which runs only if the box is still open.
                             TypeInto(box, *box.Key[0], "C2");
                             EXPECT_FALSE(box.Key[0]->IsSelected());
                             Click(box, *box.Order[0]->Children()[1]);  // descending
                           },
                           [&](sw_dlg::CSortBox& box) { Click(box, *box.OK); }});
  EXPECT_TRUE(ok);
  // C2 gives 2 for column C; its row would give 1. The box therefore sorts by rows although byRows
  // is 0 in the zeroed record it was given.
  EXPECT_EQ(2, std::int32_t{params.key1});
  EXPECT_EQ(0, params.ascending1);
}

TEST_F(DialogTest, TheDataViewMoveBoxOffersTheTablesLayers) {
  sw_dta::CLayerList layers;
  ASSERT_TRUE(layers.SetName(1, 31, "Jedna"));
  ASSERT_TRUE(layers.AppendLayer(31, "Dva"));
  ASSERT_TRUE(layers.AppendLayer(31, "Tri"));
  // The caller's layer is 2, yet the box opens on "Jedna", layer 1.
  std::int32_t layer = 2;
  bool ok = false;
  // The last argument picks the title: true for the move, false for the copy.
  Drive<sw_dlg::CFrameMove>([&] { ok = sw_dlg::DoFrameMove(&bg, &layer, &layers, true); },
                            {[&](sw_dlg::CFrameMove& box) {
                               EXPECT_EQ("Jedna", box.Layer->Text());
                               EXPECT_EQ("Přesun DataView"_cz, box.WinTitle());
                               ExpectPicture("dv_move", box);
                               // The name is matched without regard to case: "TRI" finds "Tri",
                               // layer 3.
                               TypeInto(box, *box.Layer, "TRI");
                               EXPECT_EQ(3, box.Layer->Value());
                               // An unknown name leaves the last good layer in place, and stepping
                               // up from the last layer stops there.
                               TypeInto(box, *box.Layer, "nikde");
                               EXPECT_EQ(3, box.Layer->Value());
                               box.Layer->StepUp();
                               EXPECT_EQ(3, box.Layer->Value());
                               Click(box, *box.OK);
                             }});
  EXPECT_TRUE(ok);
  EXPECT_EQ(3, layer);
  // Cancel keeps the caller's layer; one layer offers only layer 1.
  sw_dta::CLayerList one;
  Drive<sw_dlg::CFrameMove>([&] { ok = sw_dlg::DoFrameMove(&bg, &layer, &one, false); },
                            {[&](sw_dlg::CFrameMove& box) {
                               EXPECT_EQ("Kopie DataView", box.WinTitle());
                               box.Layer->StepUp();
                               EXPECT_EQ(1, box.Layer->Value());
                               Click(box, *box.Cancel);
                             }});
  EXPECT_FALSE(ok);
  // The box stood on layer 1 when it was cancelled, so a 3 here shows that nothing was written
  // back.
  EXPECT_EQ(3, layer);
}

}  // namespace dlg_series_tests
