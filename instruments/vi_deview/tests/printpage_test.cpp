// The print page pane and dialog driven from inside the modal loop: the
// dialog's size and parts in table and chart mode, the sample of the
// focused line with its placeholders expanded, the tools off and the font
// key dead on the first-page box, the placeholder keys, OK storing the
// texts and the chosen font, Cancel after a font choice leaving the whole
// setup as it was, and the close box cancelling.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_views.h"
#include "qk/cp1250.h"
#include "vi_dlg/fonts.h"
#include "vi_dlg/printpage.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace {

using vi_dlg::CPrintPagePane;

CPrintPagePane* PaneOf(vwin::CWindow& w) {
  for (view::CView* v : w.Children())
    if (auto* p = dynamic_cast<CPrintPagePane*>(v)) return p;
  return nullptr;
}

vcont::CButton* PageButton(CPrintPagePane& pane, std::uint32_t command) {
  for (view::CView* v : pane.Children())
    if (auto* b = dynamic_cast<vcont::CButton*>(v); b != nullptr && b->Command == command) return b;
  return nullptr;
}

class PrintPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void SetUp() override {
    std::strcpy(setup.Header.Parts[0].Lines[0].Text, "Strana #");
    std::strcpy(setup.Footer.Parts[2].Lines[1].Text, "@D @T");
    setup.Header.Visible = 1;
    setup.Zooming = 1;
    setup.FirstPageNumber = 3;
    script = ::testing::TempDir() + "print_page_" + std::to_string(::getpid());
  }
  void TearDown() override {
    ::unsetenv("QK_DIALOG_ANSWERS");
    std::remove(script.c_str());
  }
  void Answers(const std::string& lines) {
    std::ofstream(script) << lines;
    ASSERT_EQ(0, ::setenv("QK_DIALOG_ANSWERS", script.c_str(), 1));
  }
  bool Run(bool tableMode, std::vector<std::function<void(vwin::CWindow&)>> steps) {
    bool ok = false;
    const std::size_t count = steps.size();
    const std::size_t ran = vtest::RunWithSteps<vwin::CWindow>(
        [&] { ok = vi_dlg::ExecPrintPageDialog(&bg, tableMode, view::TRect{100, 100, 600, 400}, setup, fonts); },
        std::move(steps), &bg);
    EXPECT_EQ(ran, count) << "the dialog ended before its script";
    return ok;
  }
  static void Key(vwin::CWindow& w, char letter) { vtest::KeyPress(&w, std::uint32_t(letter), std::uint8_t(letter - '@'), vcore::kcCtrl); }

  view::CBackground bg;
  vi_dlg::CPrintSetup setup;
  vi_dlg::CFontKeeper fonts;
  std::string script;
};

TEST_F(PrintPage, SizesAndPartsInTableAndChartMode) {
  EXPECT_FALSE(Run(true, {[](vwin::CWindow& w) {
                 EXPECT_EQ(w.WinTitle(), "Nastavení tiskové strany"_cz);
                 EXPECT_EQ(w.Style(), vi_dlg::kPrintPageStyle);
                 std::int32_t cw = 0, ch = 0;
                 w.GetClientSize(cw, ch);
                 EXPECT_EQ(cw, vi_dlg::kPrintPageWidth);
                 EXPECT_EQ(ch, vi_dlg::kPrintPageTableHeight);
                 EXPECT_EQ(w.Rect.x, 100 + (600 - w.Rect.w) / 2) << "centred on the anchor";
                 EXPECT_EQ(w.Rect.y, 100);
                 CPrintPagePane& p = *PaneOf(w);
                 EXPECT_EQ(p.SizeGroup, nullptr) << "no chart-size group in table mode";
                 EXPECT_TRUE(p.HeaderFrame->IsChecked());
                 EXPECT_FALSE(p.FooterFrame->IsChecked());
                 EXPECT_EQ(p.FirstPage->GetValue(), 3);
                 EXPECT_EQ(p.Lines[0]->Text(), "Strana #");
                 EXPECT_EQ(p.Lines[11]->Text(), "@D @T");
                 ASSERT_TRUE(vtest::ClickOn(w, *PageButton(p, vcore::cmCancel)));
               }}));
  EXPECT_EQ(setup.Zooming, 1u) << "zooming stays as it was";
  EXPECT_FALSE(Run(false, {[](vwin::CWindow& w) {
                 std::int32_t cw = 0, ch = 0;
                 w.GetClientSize(cw, ch);
                 EXPECT_EQ(ch, vi_dlg::kPrintPageHeight);
                 CPrintPagePane& p = *PaneOf(w);
                 ASSERT_NE(p.SizeGroup, nullptr);
                 EXPECT_EQ(p.SizeGroup->GetValue(), 2u) << "the second choice for maximize";
                 ExpectGolden("print_page_dialog", vtest::WindowImage(&w), chart_test::kTextTolerance,
                              chart_test::kTextShare);
                 vcore::TEvent ev;
                 ev.Kind = vcore::evCommand;
                 ev.Code = vcore::cmClose;
                 w.ReceiveEvent(&ev);
               }}));
}

TEST_F(PrintPage, TheSampleFollowsTheFocusedLine) {
  EXPECT_TRUE(Run(true, {[](vwin::CWindow& w) {
                CPrintPagePane& p = *PaneOf(w);
                // The first header box has the focus: its text, left, "#" shown as 12.
                EXPECT_EQ(p.FocusedLine(), 0);
                EXPECT_STREQ(p.SampleView->Sample, "Strana 12");
                EXPECT_EQ(p.SampleView->Justify, vi_dlg::kSampleLeft);
                EXPECT_TRUE(p.Tools->IsEnabled(vi_dlg::cmLineFont));
                // Two "#" and one "@D": only the first "#" is replaced.
                ASSERT_TRUE(vtest::ClickOn(w, *p.Lines[1]));
                EXPECT_EQ(p.SampleView->Justify, vi_dlg::kSampleCentre);
                p.Lines[1]->SetText("# / # @D");
                p.SampleView->SetText(255, p.Lines[1]->Text().c_str());
                EXPECT_EQ(std::string(p.SampleView->Sample), "12 / # " + std::string(p.SampleView->DateText));
                // The placeholder keys insert at the caret.
                p.Lines[1]->SetText("x");
                Key(w, 'N');
                Key(w, 'D');
                Key(w, 'T');
                EXPECT_EQ(p.Lines[1]->Text(), "x#@D@T");
                // Deleting the whole text empties the sample.
                for (int i = 0; i < 6; ++i) vtest::KeyPress(&w, vcore::VK_BACK, 0x08);
                EXPECT_EQ(p.Lines[1]->Text(), "");
                EXPECT_STREQ(p.SampleView->Sample, "");
                // The right column is right-justified.
                ASSERT_TRUE(vtest::ClickOn(w, *p.Lines[11]));
                EXPECT_EQ(p.SampleView->Justify, vi_dlg::kSampleRight);
                // On the first-page box: the tools off, the sample empty,
                // Ctrl+F does nothing (the dialog script is not asked).
                ASSERT_TRUE(vtest::ClickOn(w, *p.FirstPage));
                EXPECT_EQ(p.FocusedLine(), -1);
                EXPECT_FALSE(p.Tools->IsEnabled(vi_dlg::cmLineFont));
                EXPECT_STREQ(p.SampleView->Sample, "");
                Key(w, 'F');
                EXPECT_FALSE(p.Chosen[0]);
                ASSERT_TRUE(vtest::ClickOn(w, *PageButton(p, vcore::cmOK)));
              }}));
  EXPECT_STREQ(setup.Header.Parts[1].Lines[0].Text, "");
}

TEST_F(PrintPage, AFontChoiceIsStoredOnOKOnly) {
  Answers("Arial, 14, bold\nArial, 16, italic\n");
  const vgr::HFONT before = setup.Header.Parts[0].Lines[0].Font;
  // Cancel after a font choice and a text change: the setup unchanged.
  EXPECT_FALSE(Run(true, {[](vwin::CWindow& w) {
                 CPrintPagePane& p = *PaneOf(w);
                 Key(w, 'F');
                 EXPECT_TRUE(p.Chosen[0]);
                 EXPECT_EQ(p.SampleView->Font, p.LineFonts[0]);
                 p.Lines[0]->SetText("Jiný text");
                 ASSERT_TRUE(vtest::ClickOn(w, *PageButton(p, vcore::cmCancel)));
               }}));
  EXPECT_EQ(setup.Header.Parts[0].Lines[0].Font, before);
  EXPECT_STREQ(setup.Header.Parts[0].Lines[0].Text, "Strana #");
  // OK after a font choice: the texts and the font stored.
  EXPECT_TRUE(Run(true, {[](vwin::CWindow& w) {
                CPrintPagePane& p = *PaneOf(w);
                ASSERT_TRUE(vtest::ClickOn(w, *p.Lines[3]));
                Key(w, 'F');
                p.Lines[3]->SetText("Druhý"_cz);
                p.HeaderFrame->SetChecked(false);
                p.FooterFrame->SetChecked(true);
                p.FirstPage->SetValue(7);
                ASSERT_TRUE(vtest::ClickOn(w, *PageButton(p, vcore::cmOK)));
              }}));
  const vgr::HFONT stored = setup.Header.Parts[0].Lines[1].Font;
  EXPECT_NE(stored, before);
  EXPECT_GT(vgr::GetTextD(stored), vgr::GetTextD(vgr::DefaultFont())) << "the 16-point font of the second answer";
  EXPECT_STREQ(setup.Header.Parts[0].Lines[1].Text, "Druhý"_cz);
  EXPECT_EQ(setup.Header.Visible, 0);
  EXPECT_EQ(setup.Footer.Visible, 1);
  EXPECT_EQ(setup.FirstPageNumber, 7u);
  EXPECT_EQ(setup.Header.Parts[0].Lines[0].Font, before) << "the line without a choice keeps its font";
}

}  // namespace
