// The print dialogs: the print box's range of layers on a three-layer
// table (the whole document, the current layer, each end stopping at the
// other), the page setup writing the lines, the first page and the grid
// byte on OK only, and a header font changed and then cancelled leaving
// the record and every use count of the font list as they were, while OK
// keeps the new font with one use taken.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <QTimer>

#include "dlg_test.h"
#include "font_list_fixture.h"
#include "dv_grid/dlg_print.h"
#include "qk/cp1250.h"

namespace dlg_print_tests {

using dlgtest::DialogTest;
using namespace qk::literals;

class Print : public dlgtest::FontListTest {
 protected:
  void SetUp() override {
    dlgtest::FontListTest::SetUp();
    // The header and the footer use the font.
    page.headerFont = page.footerFont = arial;
    fonts.IncFont(arial);
    ASSERT_TRUE(layers.SetName(1, 31, "Leden"));
    ASSERT_TRUE(layers.AppendLayer(31, "Unor"));
    ASSERT_TRUE(layers.AppendLayer(31, "Brezen"));
  }
  // The page setup with its header font changed to bold in the font box,
  // then closed by the button the last step presses.
  void SetupWithBoldHeader(const std::function<void(sw_dlg::CPrintPageSetup&)>& last) {
    auto setup = [&] { return vtest::OpenWindow<sw_dlg::CPrintPageSetup>(&bg); };
    Drive<sw_dlg::CPrintPageSetup>(
        [&] { sw_dlg::SetPrintPage(&bg, &fonts, &page, &grid); },
        {[&](sw_dlg::CPrintPageSetup& box) {
           // The font box runs modally inside the click: a timer of its own
           // makes the header bold there (it goes to the framework's
           // background).
           QTimer::singleShot(20, [&] {
             sw_dlg::CFontBox* font = vtest::OpenWindow<sw_dlg::CFontBox>();
             ASSERT_NE(nullptr, font);
             Click(*font, *PaneOf(*font).Toggles[0]);
             Click(*font, *font->OK);
           });
           Click(box, *box.Font[0]);
         },
         [&](sw_dlg::CPrintPageSetup&) { last(*setup()); }});
  }
  sw_dlg::TPrintPage page;
  std::uint8_t grid = 1;
  sw_dta::CLayerList layers;
};

TEST_F(Print, TheRangeOfLayersOnAThreeLayerTable) {
  std::int32_t first = 0, last = 0;
  bool ok = false;
  Drive<sw_dlg::CPrintBox>([&] { ok = sw_dlg::DoPrintBox(&bg, 2, &first, &last, &page, &grid, &fonts, &layers); },
                           {[&](sw_dlg::CPrintBox& box) {
                              EXPECT_EQ(1u, box.Range->GetValue());
                              EXPECT_EQ(1, box.First->Value());
                              EXPECT_EQ(3, box.Last->Value());
                              EXPECT_EQ("Leden", box.First->Text());
                              ExpectPicture("print", box);
                              Click(box, *box.Range->Children()[1]);  // the current layer
                              EXPECT_EQ(2, box.First->Value());
                              EXPECT_EQ(2, box.Last->Value());
                              // Each end stops at the other; counting makes it a range.
                              box.First->StepUp();
                              vcont::SendNotification(&box, box.First, vcont::ncStepUp);
                              EXPECT_EQ(2, box.First->Value());
                              EXPECT_EQ(4u, box.Range->GetValue());
                              box.Last->StepDown();
                              vcont::SendNotification(&box, box.Last, vcont::ncStepDown);
                              EXPECT_EQ(2, box.Last->Value());
                              box.Last->StepUp();
                              vcont::SendNotification(&box, box.Last, vcont::ncStepUp);
                              Click(box, *box.Range->Children()[0]);  // the whole document again
                              EXPECT_EQ(1, box.First->Value());
                              EXPECT_EQ(3, box.Last->Value());
                              box.Last->StepDown();
                              vcont::SendNotification(&box, box.Last, vcont::ncStepDown);
                              Click(box, *box.OK);
                            }});
  EXPECT_TRUE(ok);
  EXPECT_EQ(1, first);
  EXPECT_EQ(2, last);
}

TEST_F(Print, ThePageSetupWritesItsLinesOnOkOnly) {
  page.headerJustify = sw_dlg::paCentre;
  page.footerJustify = 0;  // no alignment chosen: kept
  std::uint32_t result = 0;
  Drive<sw_dlg::CPrintPageSetup>(
      [&] { result = sw_dlg::RunBox<sw_dlg::CPrintPageSetup>(&bg, &bg, &fonts, &page, &grid); },
      {[&](sw_dlg::CPrintPageSetup& box) {
         EXPECT_EQ("@N", box.Text[0]->Text());
         EXPECT_EQ(1u | 4u, box.Line[0]->GetValue());
         ExpectPicture("print_page", box);
         box.Text[0]->SetText("Tržby"_cz);
         Click(box, *box.Line[0]->Children()[3]);  // right
         Click(box, *box.Line[1]->Children()[0]);  // the footer not printed
         box.FirstPage->SetValue(7);
         Click(box, *box.Grid);
         Click(box, *box.Cancel);
       }});
  EXPECT_EQ(5u, result);
  EXPECT_STREQ("@N", page.header);
  EXPECT_EQ(1, grid);
  Drive<sw_dlg::CPrintPageSetup>(
      [&] { result = sw_dlg::RunBox<sw_dlg::CPrintPageSetup>(&bg, &bg, &fonts, &page, &grid); },
      {[&](sw_dlg::CPrintPageSetup& box) {
         box.Text[0]->SetText("Tržby"_cz);
         Click(box, *box.Line[0]->Children()[3]);
         Click(box, *box.Line[1]->Children()[0]);
         box.FirstPage->SetValue(7);
         Click(box, *box.Grid);
         Click(box, *box.OK);
       }});
  EXPECT_EQ(4u, result);
  EXPECT_STREQ("Tržby"_cz, page.header);
  EXPECT_EQ(sw_dlg::paRight, page.headerJustify);
  EXPECT_EQ(0, page.footerShown);
  EXPECT_EQ(0u, page.footerJustify);
  EXPECT_EQ(7, page.firstPage);
  EXPECT_EQ(0, grid);
}

TEST_F(Print, AHeaderFontCancelledLeavesRecordAndCountsAndOkKeepsIt) {
  const sw_dlg::TPrintPage before = page;
  const std::uint32_t count = fonts.CountFonts();
  ASSERT_EQ(2u, Uses(arial));
  SetupWithBoldHeader([&](sw_dlg::CPrintPageSetup& box) {
    EXPECT_NE(arial, box.FontEntry(0));
    CloseBox(box);
  });
  EXPECT_EQ(before.headerFont, page.headerFont);
  EXPECT_EQ(before.headerReserved, page.headerReserved);  // the colour
  EXPECT_EQ(before.footerFont, page.footerFont);
  EXPECT_STREQ(before.header, page.header);
  EXPECT_EQ(2u, Uses(arial));
  EXPECT_EQ(count, fonts.CountFonts());
  std::uint32_t bold = 0;
  SetupWithBoldHeader([&](sw_dlg::CPrintPageSetup& box) {
    bold = box.FontEntry(0);
    Click(box, *box.OK);
  });
  ASSERT_NE(arial, bold);
  EXPECT_EQ(bold, page.headerFont);
  EXPECT_EQ(arial, page.footerFont);
  EXPECT_EQ(1u, Uses(bold));
  EXPECT_EQ(1u, Uses(arial));
  EXPECT_EQ(count + 1, fonts.CountFonts());
}

}  // namespace dlg_print_tests
