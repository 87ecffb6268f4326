// The settings dialog "Nastavení trendu" over the viewer of the window
// tests, run modally with scripted input: its pages against their goldens,
// OK applying and reading the window again, Cancel and the close box
// keeping everything, the mask's extension, the series page's checks, its
// change question and deleting the last series, the colour grid and the
// preview, the item names the archive offers; and the about box.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "../../../platform/views/tests/control_fixtures.h"
#include "../../../platform/views/tests/golden_files.h"
#include "dv_trend/settingsdlg.h"
#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "qk/cp1250.h"
#include "trend_window.h"
#include "views/vcore.h"
#include "views/vmsg.h"
#include "views/vtab.h"
#include "views/vtest.h"
#include "w32/msgbox.h"
#include "w32/codepage.h"

namespace dv_trend_settings_dialog_test {

using dv_trend::CSerieDescriptor;
using dv_trend::CTrendSettingsTab;
using qk::DWORD;

// The message boxes the code shows, answered from a queue (OK when empty).
struct TBoxes {
  // The two lists grow together, so entry i of both belongs to the same box. They hold CP1250
  // bytes, which lets the tests compare them directly with the program's message constants.
  std::vector<std::string> texts, captions;
  std::deque<int> answers;
};
// The hook is a plain function without an object of its own, so it reaches the running test's
// record through this pointer. It is null outside SetUp and TearDown.
TBoxes* gBoxes = nullptr;
// Red: column 4, row 0 of the colour grid.
constexpr vgr::TColor kRed = 0x0000FF;

// A null text becomes an empty string before the conversion.
std::string Cp1250(const w32::WCHAR* text) { return w32::Utf16ToCp1250(text != nullptr ? text : u""); }

// The box is recorded before an answer is looked up, so it is counted even when the queue is
// empty. Without a running fixture it returns 0, which is no button.
int AnswerBox(w32::HWND, const w32::WCHAR* text, const w32::WCHAR* caption, w32::UINT) {
  if (gBoxes == nullptr) return 0;
  gBoxes->texts.push_back(Cp1250(text));
  gBoxes->captions.push_back(Cp1250(caption));
  if (gBoxes->answers.empty()) return w32::IDOK;
  const int a = gBoxes->answers.front();
  gBoxes->answers.pop_front();
  return a;
}

// Puts the recording hook under the inherited viewer and drives the modal dialog from inside.
// Tests compare two states: the dialog's controls and its copy of the series within a step, and
// the viewer `v_` once Run has returned.
class TrendSettingsDialog : public dv_trend_window_test::TrendViewerWindow {
 protected:
  // The record is in place before the hook is installed, so no box can reach the hook without it.
  void SetUp() override {
    TrendViewerWindow::SetUp();
    gBoxes = &boxes_;
    previous_ = w32::SetMessageBoxHook(AnswerBox);
  }
  // Undone in reverse: the earlier hook comes back before the record's pointer is cleared and the
  // window goes away.
  void TearDown() override {
    w32::SetMessageBoxHook(previous_);
    gBoxes = nullptr;
    TrendViewerWindow::TearDown();
  }
  using TStep = std::function<void(CTrendSettingsTab&, vtab::CTabDialogBox&)>;
  // Opens the dialog by the viewer's command 1003 and runs the steps in it;
  // every step must run.
  void Run(std::vector<TStep> steps) {
    // Each step is wrapped to receive the settings tab as well as the box. The cast holds because
    // command 1003 opens this dialog, whose Tab is a CTrendSettingsTab.
    std::vector<std::function<void(vtab::CTabDialogBox&)>> boxSteps;
    for (TStep& s : steps)
      boxSteps.push_back([s](vtab::CTabDialogBox& box) { s(*static_cast<CTrendSettingsTab*>(box.Tab), box); });
    const std::size_t n = boxSteps.size();
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = dv_trend::cmProperties;
    // ReceiveEvent returns after the modal dialog has closed, so the last step has to close it by
    // OK, Cancel or the close command. The count returned is compared with the steps given, which
    // reveals a dialog that closed early.
    EXPECT_EQ(n, vtest::RunWithSteps<vtab::CTabDialogBox>([&] { v_->ReceiveEvent(&ev); }, std::move(boxSteps)));
  }
  // A failed ASSERT in here leaves this helper alone; the step that called it goes on.
  static void Click(vtab::CTabDialogBox& box, view::CView* v) {
    ASSERT_NE(nullptr, v);
    ASSERT_TRUE(vtest::ClickOn(box, *v));
  }
  // A click on a line of a list box.
  static void ClickLine(vtab::CTabDialogBox& box, vcont::CListBox* list, std::int32_t line) {
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(list->Pane->PosInTop(x, y));
    const std::int32_t h = list->Pane->ItemHeight();
    vtest::Click(&box, x + 10, y + line * h + h / 2);
  }
  // Reads the viewer's own list, not the dialog's `seriesCopy`, so it shows what has really been
  // taken over.
  std::vector<std::string> Labels() const {
    std::vector<std::string> out;
    for (vlist::CListElem* e = v_->series.first; e != nullptr; e = e->next)
      out.push_back(static_cast<CSerieDescriptor*>(e)->label);
    return out;
  }
  // New for each test, but shared by all dialogs opened within one test. A test that loops over
  // cases therefore clears the texts itself.
  TBoxes boxes_;
  w32::MessageBoxHook previous_ = nullptr;
};

TEST_F(TrendSettingsDialog, EachPageEqualsItsGolden) {
  // Indexed by page number, so the names must stand in the order of the pages.
  const char* goldens[dv_trend::kSettingsPages] = {"settings_graph", "settings_data", "settings_series",
                                                   "settings_statistics"};
  Run({[&](CTrendSettingsTab& tab, vtab::CTabDialogBox& box) {
    EXPECT_EQ(std::string("Nastavení trendu"_cz), box.WinTitle());
    EXPECT_EQ(dv_trend::spGraph, tab.GetSelected());
    EXPECT_EQ(dv_trend::kSettingsPages, tab.TabCount());
    // The archive's folder differs from run to run.
    const std::string mask = tab.mask->Text();
    EXPECT_EQ("/ARCH*.DBF", mask.substr(mask.size() - 10));
    // A fixed text replaces the varying folder before the images are taken; otherwise the data
    // page would never match its golden.
    tab.mask->SetText("/data/ARCH*.DBF");
    for (std::int32_t page = 0; page < dv_trend::kSettingsPages; ++page) {
      ASSERT_TRUE(tab.ActivateTab(page, false));
      ExpectGolden(goldens[page], vtest::WindowImage(&box), 8, 0.01);
    }
    Click(box, &box.Cancel);
  }});
}

TEST_F(TrendSettingsDialog, OkAppliesThePagesAndReadsTheWindowAgain) {
  // The document has to start as saved, or the check after OK would not show that OK marks it
  // changed.
  ASSERT_TRUE(v_->Saved);
  Run({[](CTrendSettingsTab& tab, vtab::CTabDialogBox& box) {
    EXPECT_EQ("Kotelna", tab.titleText->Text());
    EXPECT_EQ(4, tab.hLines->GetValue());
    // The blanks around the name are there to be trimmed: the viewer ends up with "Strojovna".
    tab.titleText->SetText("  Strojovna ");
    tab.hLines->SetValue(7);
    Click(box, tab.content->Children()[4]);  // "Legenda" off
    ASSERT_TRUE(tab.ActivateTab(dv_trend::spData, false));
    tab.samples->SetValue(12);
    ASSERT_TRUE(tab.ActivateTab(dv_trend::spStatistics, false));
    tab.statRows[dv_trend::stMinimum].title->SetText("Min");
    Click(box, tab.statRows[dv_trend::stSum].shown);
    Click(box, &box.OK);
  }});
  EXPECT_STREQ("Strojovna", v_->title);
  EXPECT_EQ(7u, v_->hGrid);
  // Legend was switched off and statistics left alone, so the pair of checks shows that the other
  // bits of the content survive.
  EXPECT_EQ(0u, v_->content & dv_trend::ctLegend);
  EXPECT_NE(0u, v_->content & dv_trend::ctStatistics);
  EXPECT_STREQ("Min", v_->stats[dv_trend::stMinimum].label);
  // The shown statistics are a bit set in which the statistic's number is the bit's position.
  EXPECT_NE(0u, v_->statsVisible & (1u << dv_trend::stSum));
  EXPECT_FALSE(v_->Saved);
  EXPECT_EQ(12u, v_->graphLength);
  EXPECT_EQ(12u, v_->samplesRead) << "the window was read again";
  EXPECT_EQ((std::vector<std::string>{"Teplota", "Tlak", "Hladina"}), Labels()) << "the series were not changed";
  EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(TrendSettingsDialog, CancelAndTheCloseBoxChangeNothing) {
  // Listing the archive's columns for the item names leaves the viewer's
  // series bound to their columns.
  const dv_trend::CColumnListElem* bound = v_->SerieAt(0)->column;
  ASSERT_NE(nullptr, bound);
  // Both ways of closing run against the same viewer. The second pass finds three series again
  // only because the first one kept nothing.
  for (const bool closeBox : {false, true}) {
    Run({[closeBox](CTrendSettingsTab& tab, vtab::CTabDialogBox& box) {
      tab.titleText->SetText("Jiný");
      ASSERT_TRUE(tab.ActivateTab(dv_trend::spSeries, false));
      Click(box, tab.serieButtons[3]);  // "Smazat" the first series
      EXPECT_EQ(2, tab.seriesList->Count());
      tab.label->SetText("Upraveno");
      // Writes the new label into the dialog's copy, so at closing time there are a deletion and
      // an edit to throw away, not merely typed text.
      Click(box, tab.serieButtons[0]);  // "Opravit"
      if (closeBox) box.MakeEvent(vcore::evCommand, vcore::cmClose);
      else Click(box, &box.Cancel);
    }});
    EXPECT_STREQ("Kotelna", v_->title) << closeBox;
    EXPECT_EQ((std::vector<std::string>{"Teplota", "Tlak", "Hladina"}), Labels()) << closeBox;
    EXPECT_TRUE(v_->Saved) << closeBox;
    EXPECT_EQ(20u, v_->samplesRead);
    // Compares the pointer itself: the series must still refer to the same column element as
    // before the dialog.
    EXPECT_EQ(bound, v_->SerieAt(0)->column) << closeBox;
  }
}

TEST_F(TrendSettingsDialog, AMaskWithoutExtensionGetsDbfOnlyWithoutOdbc) {
  // The pass without ODBC comes first because Apply leaves its values in the viewer and the next
  // dialog starts from them. The second pass then clicks a box that is still off.
  for (const bool odbc : {false, true}) {
    Run({[odbc](CTrendSettingsTab& tab, vtab::CTabDialogBox& box) {
      ASSERT_TRUE(tab.ActivateTab(dv_trend::spData, false));
      tab.mask->SetText(" ARCHIV ");
      if (odbc) Click(box, tab.useODBC);
      ASSERT_EQ(odbc, tab.useODBC->Checked());
      // The apply step alone: Cancel then keeps the viewer from reading.
      tab.Apply();
      Click(box, &box.Cancel);
    }});
    // The applied mask outlives Cancel. In both passes the blanks around the name are gone; the
    // extension is added in the first one alone.
    EXPECT_STREQ(odbc ? "ARCHIV" : "ARCHIV.DBF", v_->fileMask) << odbc;
  }
}

TEST_F(TrendSettingsDialog, TheSamplesCannotGoBelowTwo) {
  Run({[](CTrendSettingsTab& tab, vtab::CTabDialogBox& box) {
    ASSERT_TRUE(tab.ActivateTab(dv_trend::spData, false));
    // From 3 the first step down gives 2, and the second one stays there.
    tab.samples->SetValue(3);
    tab.samples->StepDown();
    tab.samples->StepDown();
    EXPECT_EQ(2, tab.samples->GetValue());
    tab.samples->SetValue(1000000);
    EXPECT_EQ("1000000", tab.samples->Text()) << "a long window is shown whole";
    Click(box, &box.Cancel);
  }});
}

TEST_F(TrendSettingsDialog, TheSeriesPageRefusesBadInputWithItsWarnings) {
  // One attempt to add a series: name and range go into the page's fields, `odbc` ticks the box on
  // the data page first.
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    bool odbc;
    const char* warning;  // null: accepted
  };
  // The refused rows break one rule apiece: no name, a leading digit, a small letter, a space,
  // equal ends of the range. A reversed range such as 10 to 0 is accepted, since the ends merely
  // have to differ. With ODBC on, small letters and spaces pass.
  const Case cases[] = {
      {"", "0", "10", false, dv_trend_::_ItemNameNotDefined},
      {"1T", "0", "10", false, dv_trend_::_ItemNameCantBeginNumber},
      {"t1", "0", "10", false, dv_trend_::_InadmissibleCharInItemName},
      {"T 1", "0", "10", false, dv_trend_::_InadmissibleCharInItemName},
      {"T#_9", "5", "5", false, dv_trend_::_InvalidRange},
      {"T#_9", "10", "0", false, nullptr},
      {"teplota 2", "0", "10", true, nullptr},
  };
  for (const Case& c : cases) {
    // The record lives through the whole loop, and the check below expects exactly one box for the
    // case at hand.
    boxes_.texts.clear();
    Run({[&c](CTrendSettingsTab& tab, vtab::CTabDialogBox& box) {
      if (c.odbc) {
        ASSERT_TRUE(tab.ActivateTab(dv_trend::spData, false));
        Click(box, tab.useODBC);
      }
      ASSERT_TRUE(tab.ActivateTab(dv_trend::spSeries, false));
      tab.itemName->SetTextString(c.name);
      tab.rangeFrom->SetText(c.from);
      tab.rangeTo->SetText(c.to);
      Click(box, tab.serieButtons[1]);  // "Přidat"
      // The viewer has three series, so 3 lines mean the input was refused and 4 that it was
      // added.
      EXPECT_EQ(c.warning != nullptr ? 3 : 4, tab.seriesList->Count()) << c.name;
      if (c.warning == nullptr) {
        // "Přidat" appends, so the new series is the last of the dialog's copy, and it becomes the
        // current one.
        auto* added = static_cast<CSerieDescriptor*>(tab.seriesCopy.last);
        EXPECT_STREQ(c.name, added->itemName);
        // In the reversed case the start stays 10; the ends are not swapped into order.
        EXPECT_EQ(std::strtod(c.from, nullptr), added->rangeFrom) << "stored as entered";
        EXPECT_EQ(added, tab.current);
      }
      // Cancel drops the added series, so the next case starts from three again.
      Click(box, &box.Cancel);
    }});
    if (c.warning != nullptr) {
      // Must stop here on a wrong count, because the following line indexes the first text.
      ASSERT_EQ(1u, boxes_.texts.size()) << c.name;
      EXPECT_EQ(c.warning, boxes_.texts[0]) << c.name;
      EXPECT_EQ(dv_trend_::_Warning, boxes_.captions[0]);
    } else {
      EXPECT_TRUE(boxes_.texts.empty()) << c.name;
    }
  }
}

TEST_F(TrendSettingsDialog, TheChangeQuestionKeepsOrTakesTheEditedSerie) {
  // "No" goes first because it leaves the viewer's label "Teplota", which the next pass expects to
  // find. After "Yes" and OK the viewer holds "Voda".
  for (const int answer : {w32::IDNO, w32::IDYES}) {
    boxes_.texts.clear();
    // One answer is queued for the one expected question. A second box would be answered OK, but
    // the count after the dialog would give it away.
    boxes_.answers = {answer};
    Run({[answer](CTrendSettingsTab& tab, vtab::CTabDialogBox& box) {
           ASSERT_TRUE(tab.ActivateTab(dv_trend::spSeries, false));
           EXPECT_EQ("Teplota", tab.label->Text());
           EXPECT_EQ("50.0", tab.rangeTo->Text()) << "with the series' precision";
           // Typed but not confirmed by "Opravit". Choosing another line with such a pending edit
           // is what raises the question.
           tab.label->SetText("Voda");
           ClickLine(box, tab.seriesList, 1);
         },
         [answer](CTrendSettingsTab& tab, vtab::CTabDialogBox& box) {
           EXPECT_EQ(1, tab.CurrentIndex());
           EXPECT_EQ("Tlak", tab.label->Text()) << "the other series is shown";
           const auto* first = static_cast<CSerieDescriptor*>(tab.seriesCopy.first);
           EXPECT_STREQ(answer == w32::IDYES ? "Voda" : "Teplota", first->label);
           // The copy counts as changed only when the edit was taken; after "No" the flag stays
           // off.
           EXPECT_EQ(answer == w32::IDYES, tab.seriesChanged);
           Click(box, &box.OK);
         }});
    // A single box in all: the OK button did not ask again.
    ASSERT_EQ(1u, boxes_.texts.size());
    EXPECT_EQ(dv_trend_::_UpdateChanges, boxes_.texts[0]);
    EXPECT_EQ(answer == w32::IDYES ? "Voda" : "Teplota", Labels()[0]);
  }
}

TEST_F(TrendSettingsDialog, DeletingTheLastSerieLeavesAnEmptyList) {
  Run({[](CTrendSettingsTab& tab, vtab::CTabDialogBox& box) {
    ASSERT_TRUE(tab.ActivateTab(dv_trend::spSeries, false));
    ClickLine(box, tab.seriesList, 2);
    EXPECT_EQ("Hladina", tab.label->Text());
    Click(box, tab.serieButtons[3]);
    EXPECT_EQ(1, tab.seriesList->GetSel()) << "the selection stays at its place, now the last";
    EXPECT_EQ("Tlak", tab.label->Text());
    // Two more deletions empty the list: from index 1 to index 0, then to no selection and a null
    // current series.
    Click(box, tab.serieButtons[3]);
    Click(box, tab.serieButtons[3]);
    EXPECT_EQ(0, tab.seriesList->Count());
    EXPECT_EQ(nullptr, tab.current);
    Click(box, tab.serieButtons[3]);  // nothing left: nothing happens
    Click(box, &box.OK);
  }});
  // OK hands over the empty copy too, so the viewer loses its three series instead of keeping
  // them.
  EXPECT_TRUE(v_->series.IsEmpty());
  EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(TrendSettingsDialog, TheColourGridPaintsThePreviewOnlyOnTheGraphPage) {
  Run({[](CTrendSettingsTab& tab, vtab::CTabDialogBox& box) {
    EXPECT_EQ(0, tab.colorList->GetSel());
    // The mask keeps the three colour bytes and drops whatever stands in the top byte.
    EXPECT_EQ(tab.PreviewColor(dv_trend::ciValue), tab.colorBox->GetSelColor() & 0xFFFFFF)
        << "the grid ends on the value colour";
    ClickLine(box, tab.colorList, dv_trend::ciGraph);
    EXPECT_EQ(0xFFFFFFu, tab.colorBox->GetSelColor() & 0xFFFFFF) << "the graph's white selected";
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(tab.colorBox->PosInTop(x, y));
    // The point lies 55 pixels right and 9 down from the grid's corner: 2 + 12 * 4 = 50 is where
    // column 4 starts, and 5 more is inside it.
    vtest::Click(&box, x + 2 + 12 * 4 + 5, y + 2 + 7);
    EXPECT_EQ(kRed, tab.PreviewColor(dv_trend::ciGraph));
    // The text colour follows into the axis font control.
    ClickLine(box, tab.colorList, dv_trend::ciText);
    // The same cell as before, but the line chosen in the list decides which colour it sets, now
    // the text's.
    vtest::Click(&box, x + 2 + 12 * 4 + 5, y + 2 + 7);
    EXPECT_EQ(kRed, tab.axisFont->Color());
    // On another page the grid's notification changes nothing.
    ASSERT_TRUE(tab.ActivateTab(dv_trend::spData, false));
    tab.colorList->SetSel(dv_trend::ciTitle);
    // Remembered after the list is on the title, so a wrongly handled notification would show in
    // this very colour.
    const vgr::TColor title = tab.PreviewColor(dv_trend::ciTitle);
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = vcont::ncColorChosen;
    ev.Data = tab.colorBox;
    tab.colorBox->SetColorSelect(kRed);
    tab.ReceiveEvent(&ev);
    EXPECT_EQ(title, tab.PreviewColor(dv_trend::ciTitle));
    Click(box, &box.OK);
  }});
  // The colours chosen for the graph and the text arrive in the viewer's drawing context as paper
  // and text colour.
  EXPECT_EQ(kRed, v_->PGContext->PaperColor);
  EXPECT_EQ(kRed, v_->PGContext->TextColor);
}

TEST_F(TrendSettingsDialog, TheItemNamesAreTheArchivesNumericColumns) {
  Run({[](CTrendSettingsTab& tab, vtab::CTabDialogBox& box) {
    std::vector<std::string> names;
    // The strings of the list are numbered from 1, so the loop runs up to and including Count.
    for (std::int32_t i = 1; i <= tab.itemName->Count(); ++i) names.push_back(tab.itemName->GetString(i));
    EXPECT_EQ((std::vector<std::string>{"T1", "T2", "T3"}), names) << "DATE and TIME are not numeric";
    // A mask that finds no file: going from the data page to the series
    // page reads the names again and finds none.
    ASSERT_TRUE(tab.ActivateTab(dv_trend::spData, false));
    tab.mask->SetText("/no/such/folder/X*.DBF");
    ASSERT_TRUE(tab.ActivateTab(dv_trend::spSeries, false));
    EXPECT_EQ(0, tab.itemName->Count());
    // The field's text is separate from its list: emptying the list does not clear the name.
    EXPECT_EQ("T1", tab.itemName->GetText()) << "the current series' name is still shown";
    Click(box, &box.Cancel);
  }});
}

TEST_F(TrendSettingsDialog, ThePreviewFollowsTheFontsTheContentAndTheGridStyle) {
  // One line answers one font choice, in order: the first goes to the axis font, the second to the
  // title font. The object has to live until the dialog has closed.
  control_fixtures::ScriptFile answers("Arial, 12, bold, #00FF00\nCourier New, 10, normal\n");
  Run({[](CTrendSettingsTab& tab, vtab::CTabDialogBox& box) {
    Click(box, &tab.axisFont->button);
    EXPECT_EQ("'Arial', 12, bold", tab.axisFont->Text());
    EXPECT_EQ(0x00FF00u, tab.PreviewColor(dv_trend::ciText)) << "the preview's text colour follows";
    Click(box, &tab.titleFont->button);
    EXPECT_EQ("'Courier New', 10, normal", tab.titleFont->Text());
    // The legend must be on beforehand, or the click would switch it on and the next check would
    // mean nothing.
    ASSERT_NE(0u, tab.preview->content & dv_trend::ctLegend);
    Click(box, tab.content->Children()[4]);  // "Legenda" off
    EXPECT_EQ(0u, tab.preview->content & dv_trend::ctLegend);
    // The style is set in the control and its notification sent by hand; the preview changes when
    // the tab handles that event, before any OK.
    tab.gridStyle->SetCode(dv_trend::lsDot);
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = vcont::ncSelectionConfirmed;
    ev.Data = tab.gridStyle;
    tab.ReceiveEvent(&ev);
    EXPECT_EQ(dv_trend::lsDot, tab.preview->gridLine);
    ASSERT_TRUE(tab.ActivateTab(dv_trend::spData, false));
    EXPECT_NE(0u, tab.password->Options() & vcont::eoPassword) << "the password is not shown";
    ASSERT_TRUE(tab.ActivateTab(dv_trend::spStatistics, false));
    // Blanks around a number are accepted: " 8 " is stored as 8.
    tab.statRows[dv_trend::stRange].width->SetText(" 8 ");
    tab.statRows[dv_trend::stRange].precision->SetText("3");
    Click(box, &box.OK);
  }});
  EXPECT_EQ("'Arial', 12, bold", dv_trend::FontSelectText(v_->PGContext->Font));
  EXPECT_EQ(v_->PGContext->Font, v_->statsSheet->PGContext->Font) << "the table writes in the axis font";
  EXPECT_EQ(0x00FF00u, v_->PGContext->TextColor);
  EXPECT_EQ("'Courier New', 10, normal", dv_trend::FontSelectText(v_->titleFont));
  EXPECT_EQ(dv_trend::lsDot, v_->gridLine);
  EXPECT_EQ(8u, v_->stats[dv_trend::stRange].width);
  EXPECT_EQ(3u, v_->stats[dv_trend::stRange].precision);
}

TEST_F(TrendSettingsDialog, BrowseChoosesADbfFileAndInsertPutsASerieBeforeTheCurrent) {
  // The file choice is answered with a name that has no extension, to see one added.
  control_fixtures::ScriptFile answers("/archiv/NOVY\n");
  Run({[](CTrendSettingsTab& tab, vtab::CTabDialogBox& box) {
    ASSERT_TRUE(tab.ActivateTab(dv_trend::spData, false));
    Click(box, tab.browse);
    EXPECT_EQ("/archiv/NOVY.DBF", tab.mask->Text()) << "a name without extension gets .DBF";
    ASSERT_TRUE(tab.ActivateTab(dv_trend::spSeries, false));
    // Clicks count lines from 0, so this chooses the second series.
    ClickLine(box, tab.seriesList, 1);
    tab.itemName->SetTextString("T9");
    tab.label->SetText("Nová");
    Click(box, tab.serieButtons[2]);  // "Vložit"
    ASSERT_EQ(4, tab.seriesList->Count());
    // Here the count starts at 1: string 2 is the line with index 1, where the new series now
    // stands. It is also the current one, and the old second has moved to the third place.
    EXPECT_EQ("T9", tab.seriesList->GetString(2)) << "before the second";
    EXPECT_EQ(1, tab.CurrentIndex());
    Click(box, &box.Cancel);
  }});
  // Insertion worked on the dialog's copy, which Cancel threw away.
  EXPECT_EQ(3u, v_->series.count);
}

TEST_F(TrendSettingsDialog, TheAboutBoxNamesTheViewer) {
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = dv_trend::cmAboutTrend;
  v_->ReceiveEvent(&ev);
  // A handled event has its Kind set to 0.
  EXPECT_EQ(0u, ev.Kind) << "the viewer took the command";
  // Stops before the first caption and text are indexed when no box was shown.
  ASSERT_EQ(1u, boxes_.captions.size());
  EXPECT_EQ(vmsg_::_About, boxes_.captions[0]);
  EXPECT_NE(std::string::npos, boxes_.texts[0].find(dv_trend_::_Trend));
  EXPECT_NE(std::string::npos, boxes_.texts[0].find(std::to_string(dv_trend::Version())));
}

}  // namespace dv_trend_settings_dialog_test
