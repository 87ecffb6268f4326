// The viewer's small dialogs run modally with scripted input: the graph
// dimensions dialog converting between the units, answering 5 and writing
// nothing when nothing changed, writing the registry on a change, Cancel
// after editing; the time interval dialog's texts and what OK stores; the
// viewer's commands that open them; the line style combo's mapping.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dv_trend/dialogs.h"
#include "dv_trend/trendview.h"
#include "trend_window.h"
#include "qk/cp1250.h"
#include "utilkit/regscan.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "views/vdate.h"
#include "views/view.h"
#include "views/vtest.h"
#include "w32/registry.h"

namespace dv_trend_dialogs_test {

using dv_trend::CGraphDimensionsDialog;
using dv_trend::CTimeIntervalDialog;
using dv_trend::TIntervalRec;
using dv_trend::TPrintSettings;
using qk::DWORD;

// The stored print width of the registry (0 when none).
double StoredWidth() {
  // The registry path joins the ini root and the print defaults key. Init takes the index of the
  // last character, not the length, hence size() - 1.
  const std::string path = vcore::GetRegistryIniPath() + dv_trend::kPrintDefaultsKey;
  vscan::CRegScannerA reg;
  double w = 0;
  // A failed Init leaves w at its initial 0, and a failed read sets it back to 0, so both cases
  // give the same answer. Done runs on either path.
  if (reg.Init(0, "", DWORD(path.size() - 1), path.c_str(), w32::HKEY_CURRENT_USER) && !reg.GetKeyReal(10, "graph_width", w))
    w = 0;
  reg.Done();
  return w;
}

// The ASSERT macros return from this helper, not from the calling step: a null or unclickable
// control is recorded as a failure and the step goes on.
void ClickIn(view::CView& top, view::CView* v) {
  ASSERT_NE(nullptr, v);
  ASSERT_TRUE(vtest::ClickOn(top, *v));
}

// Index 0 selects inches and 1 centimetres, as the first test shows. An index past the children
// gives null, which ClickIn reports as a failure.
view::CView* Radio(CGraphDimensionsDialog& box, std::size_t i) {
  const auto& buttons = box.unitGroup->Children();
  return i < buttons.size() ? buttons[i] : nullptr;
}

class TrendDialogs : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no dialog is run on views that did not
  // start.
  void SetUp() override { ASSERT_TRUE(view::Init_()); }
  // Runs the dimensions dialog over the caller's record and returns the modal answer. The number
  // of steps that ran must equal the number given, so a dialog that closes too early fails the
  // test even if the later checks would pass.
  std::uint32_t Dimensions(TPrintSettings& s, std::vector<std::function<void(CGraphDimensionsDialog&)>> steps) {
    std::uint32_t result = 0;
    // Counted first, because steps is moved from inside the expression below.
    const std::size_t n = steps.size();
    EXPECT_EQ(n, vtest::RunWithSteps<CGraphDimensionsDialog>(
                     [&] {
                       // The dialog lives on this lambda's stack, so the steps may use it and its
                       // controls just while RunModal is running.
                       CGraphDimensionsDialog box;
                       box.Init({40, 40, 0, 0}, &s);
                       result = view::PBackground->RunModal(&box, view::rmAsIs);
                       box.Done();
                     },
                     std::move(steps)));
    return result;
  }
  // Members are built in this order, home_ before bg_, both before SetUp, and destroyed in
  // reverse.
  dv_trend_window_test::CPrivateHome home_;
  view::CBackground bg_;
};

TEST_F(TrendDialogs, DimensionsConvertBetweenUnitsAndNoChangeWritesNothing) {
  TPrintSettings sentinel;
  // 99 differs from the record's 15, so a dialog that wrote its settings would be seen in
  // StoredWidth.
  sentinel.graphWidth = 99;
  ASSERT_TRUE(dv_trend::WritePrintDefaults(sentinel));
  TPrintSettings s;  // 15 x 10 cm
  const std::uint32_t r = Dimensions(s, {[](CGraphDimensionsDialog& box) {
                                           EXPECT_EQ(std::string("Nastavení rozměrů grafu pro tisk"_cz), box.WinTitle());
                                           EXPECT_EQ("15.00", box.width->Text());
                                           EXPECT_EQ("10.00", box.depth->Text());
                                           ClickIn(box, Radio(box, 0));
                                         },
                                         [](CGraphDimensionsDialog& box) {
                                           EXPECT_EQ(dv_trend::unInches, box.ShownUnits());
                                           // 15 / 2.54 = 5.9055, shown with three decimals;
                                           // centimetres are shown with two.
                                           EXPECT_EQ("5.906", box.width->Text());
                                           EXPECT_EQ("3.937", box.depth->Text());
                                           ClickIn(box, Radio(box, 1));
                                         },
                                         [](CGraphDimensionsDialog& box) {
                                           EXPECT_EQ("15.00", box.width->Text());
                                           ClickIn(box, box.ok);
                                         }});
  // OK was clicked, yet the answer is cmCancel, so a caller can't tell an unchanged OK from
  // Cancel.
  EXPECT_EQ(vcore::cmCancel, r) << "nothing changed";
  // An exact comparison: the rounded 5.906 in converts back to 15.00124, which the box would also
  // show as 15.00. The record must still hold 15 itself.
  EXPECT_EQ(15.0, s.graphWidth);
  EXPECT_EQ(dv_trend::unCentimetres, s.units);
  EXPECT_EQ(99.0, StoredWidth()) << "the registry was not written";
}

TEST_F(TrendDialogs, DimensionsOkStoresAChangeAndCancelKeepsTheRecord) {
  TPrintSettings s;
  std::uint32_t r = Dimensions(s, {[](CGraphDimensionsDialog& box) {
                                     box.width->SetText("20.5");
                                     ClickIn(box, box.bw);
                                   },
                                   [](CGraphDimensionsDialog& box) { ClickIn(box, box.ok); }});
  EXPECT_EQ(vcore::cmOK, r);
  // 20.5 has an exact binary form, so comparing doubles for equality holds here and for the
  // registry value below.
  EXPECT_EQ(20.5, s.graphWidth);
  EXPECT_TRUE(s.bwPrint);
  EXPECT_EQ(20.5, StoredWidth());

  // The second run starts from the record the first one stored; this copy is what Cancel has to
  // preserve.
  const TPrintSettings before = s;
  r = Dimensions(s, {[](CGraphDimensionsDialog& box) {
                       box.depth->SetText("3");
                       ClickIn(box, box.landscape);
                     },
                     [](CGraphDimensionsDialog& box) { ClickIn(box, box.cancel); }});
  EXPECT_EQ(vcore::cmCancel, r);
  EXPECT_EQ(before.graphDepth, s.graphDepth);
  EXPECT_EQ(before.landscape, s.landscape);
}

TEST_F(TrendDialogs, DimensionBoxesTakeDigitsAndPointOnly) {
  TPrintSettings s;
  Dimensions(s, {[](CGraphDimensionsDialog& box) {
                   box.width->SetText("");
                   // The keys below are sent to the dialog, not to the box, so the width box has
                   // to be selected first.
                   box.width->Select();
                   // The virtual keys of letters and digits are their upper-case
                   // characters; '.' and '-' have keys of their own.
                   for (char c : std::string("1a2.-5")) {
                     // For example 'a' (0x61) becomes key 0x41, while '1' keeps its own code 0x31.
                     const std::uint32_t vk = c == '.' ? 0xBE : c == '-' ? 0xBD : std::uint32_t(c >= 'a' ? c - 32 : c);
                     vtest::KeyPress(&box, vk, std::uint8_t(c));
                   }
                   // The letter and the minus are dropped, and the characters typed after them
                   // still arrive.
                   EXPECT_EQ("12.5", box.width->Text());
                   ClickIn(box, box.cancel);
                 }});
}

TEST_F(TrendDialogs, TimeIntervalTextsAndWhatOkStores) {
  TIntervalRec from{vdate::DMYtoDate(5, 3, 2004), vdate::HMStoTime(8, 0, 0)};
  // The end time starts as kNoValue, which the dialog shows as an empty box.
  TIntervalRec to{vdate::DMYtoDate(6, 3, 2004), dv_trend::kNoValue};
  std::uint32_t result = 0;
  const std::size_t ran = vtest::RunWithSteps<CTimeIntervalDialog>(
      [&] {
        CTimeIntervalDialog box;
        box.Init({40, 40, 0, 0}, &from, &to);
        result = view::PBackground->RunModal(&box, view::rmAsIs);
        box.Done();
      },
      {[](CTimeIntervalDialog& box) {
         EXPECT_EQ(std::string("Zobrazit časový interval"_cz), box.WinTitle());
         EXPECT_EQ("05.03.2004", box.fromDate->Text());
         EXPECT_EQ("08:00:00", box.fromTime->Text());
         EXPECT_EQ("06.03.2004", box.toDate->Text());
         EXPECT_EQ("", box.toTime->Text()) << "a time not set";
         // The spaces around the time must not prevent it from being read.
         box.fromTime->SetText(" 09:30:15 ");
         box.toDate->SetText("");
         ClickIn(box, box.ok);
       }});
  EXPECT_EQ(1u, ran);
  EXPECT_EQ(vcore::cmOK, result);
  EXPECT_EQ(vdate::HMStoTime(9, 30, 15), from.time);
  EXPECT_EQ(vdate::DMYtoDate(5, 3, 2004), from.date);
  EXPECT_EQ(vdate::DMYtoDate(0, 0, 0), to.date) << "an empty date";
  // OK reads the boxes back, so the untouched empty time ends as 00:00:00 and no longer as
  // kNoValue.
  EXPECT_EQ(vdate::HMStoTime(0, 0, 0), to.time);
}

TEST_F(TrendDialogs, TableSelectionDecodesWhatItCanAndGivesTheChosenName) {
  vlist::CBList sources;
  for (const char* name : {"ARC$$$$$", "ZASOBNIK"}) {
    // The elements belong to the test: they must outlive the modal run and are released by
    // DisposeSources at the end.
    auto* e = utilkit::StorageNew<dv_trend::CDBFFileListElem>();
    std::strcpy(e->path, name);
    sources.Append(e);
  }
  // A starting text that is no source name shows whether OK really wrote the choice.
  char chosen[80] = "unchanged";
  std::uint32_t result = 0;
  const std::size_t ran = vtest::RunWithSteps<dv_trend::CTableSelectDialog>(
      [&] {
        dv_trend::CTableSelectDialog box;
        box.Init({40, 40, 0, 0}, sources, chosen);
        result = view::PBackground->RunModal(&box, view::rmAsIs);
        box.Done();
      },
      {[](dv_trend::CTableSelectDialog& box) {
         EXPECT_EQ(2, box.list->Count());
         EXPECT_EQ(0, box.list->GetSel());
         EXPECT_EQ("ARC$$$$$", box.status->Text());
         ClickIn(box, box.decode);
       },
       [](dv_trend::CTableSelectDialog& box) {
         EXPECT_EQ("01.01.1988 00:00:00", box.status->Text()) << "decoded";
         box.list->SetSel(1);
         // Called directly after SetSel, so the check does not depend on the list telling the
         // dialog about the new selection.
         box.UpdateStatus();
         EXPECT_EQ("ZASOBNIK", box.status->Text()) << "a name that does not decode stays";
         ClickIn(box, box.ok);
       }});
  EXPECT_EQ(2u, ran);
  EXPECT_EQ(vcore::cmOK, result);
  // The caller gets the stored name, whatever the status line shows.
  EXPECT_STREQ("ZASOBNIK", chosen);
  dv_trend::DisposeSources(sources);
}

TEST(TrendLineStyles, ComboEntriesBothWays) {
  // Indexed by style code, with combo entries counted from 1. Codes 1 and 2 are swapped in the
  // combo: code 1 is entry 3 and code 2 is entry 2.
  const std::uint32_t entries[5] = {1, 3, 2, 4, 5};
  for (std::uint32_t code = 0; code < 5; ++code) {
    EXPECT_EQ(entries[code], dv_trend::LineStyleEntry(code)) << code;
    EXPECT_EQ(code, dv_trend::LineStyleCode(entries[code])) << code;
  }
  // Values out of range fall back to the first entry and to code 0.
  EXPECT_EQ(1u, dv_trend::LineStyleEntry(9));
  EXPECT_EQ(0u, dv_trend::LineStyleCode(9));
}

// The viewer's commands open the dialogs over its window.
using TrendDialogCommands = dv_trend_window_test::TrendViewerWindow;

TEST_F(TrendDialogCommands, DimensionsAndIntervalCommands) {
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = dv_trend::cmGraphDimensions;
  // ReceiveEvent returns after the modal dialog has closed, so the viewer can be checked right
  // away.
  ASSERT_EQ(1u, vtest::RunWithSteps<CGraphDimensionsDialog>([&] { v_->ReceiveEvent(&ev); },
                                                            {[](CGraphDimensionsDialog& box) {
                                                              box.width->SetText("12");
                                                              ClickIn(box, box.ok);
                                                            }}));
  EXPECT_EQ(12.0, v_->graphWidth);
  EXPECT_FALSE(v_->Saved);

  // The interval from samples 5 to 9: a window of five samples.
  ev.Kind = vcore::evCommand;
  // The event is filled in again, since the viewer had a pointer to it and may have changed it.
  ev.Code = dv_trend::cmTimeInterval;
  ASSERT_EQ(1u, vtest::RunWithSteps<CTimeIntervalDialog>([&] { v_->ReceiveEvent(&ev); },
                                                         {[](CTimeIntervalDialog& box) {
                                                           EXPECT_EQ("08:00:00", box.fromTime->Text());
                                                           EXPECT_EQ("08:19:00", box.toTime->Text());
                                                           box.fromTime->SetText("08:05:00");
                                                           box.toTime->SetText("08:09:00");
                                                           ClickIn(box, box.ok);
                                                         }}));
  // Guards the read of stamps[0] below.
  ASSERT_GT(v_->samplesRead, 0u);
  EXPECT_EQ(vdate::HMStoTime(8, 5, 0), v_->stamps[0].time);
  // Both bounds count: 08:05 to 08:09 at one sample a minute is 9 - 5 + 1 = 5.
  EXPECT_EQ(5u, v_->graphLength);
}

}  // namespace dv_trend_dialogs_test
