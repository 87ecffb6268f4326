// The style dialogs: hot keys move with the style (F3 onto a style that
// had F1 unbinds F1, the empty entry unbinds), an immediate OK writes the
// same style back, "Více řádků" unchecked clears bit 9; the list editor
// refuses a name already there (logged headless) but sets the list-changed
// byte, keeps the default style, and selects the new last style after the
// last is removed; the style box against its golden; another style chosen,
// the justification headers, the colour picker and the border, paper and
// number dialogs reached through the pane's buttons.
#include <gtest/gtest.h>

#include <QTimer>

#include <cstring>
#include <functional>
#include <string>

#include "dlg_test.h"
#include "dv_grid/dlg_border.h"
#include "dv_grid/dlg_colors.h"
#include "dv_grid/dlg_justify.h"
#include "dv_grid/dlg_numbers.h"
#include "dv_grid/dlg_styles.h"
#include "qk/cp1250.h"

namespace dlg_styles_tests {

using dlgtest::DialogTest;
using namespace qk::literals;

sw_dta::TStyle NamedStyle(const char* name, std::uint32_t justify) {
  sw_dta::TStyle s = sw_dta::CDefaultStyle;
  std::memset(s.name, 0, sizeof s.name);
  std::strcpy(s.name, name);
  s.mask = sw_dlg::scFont | sw_dlg::scJustify;
  s.justify = justify;
  return s;
}

class StyleDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    sw_dlg::CharSetToList();
    fonts.Init();
    styles.Init(&fonts);
    styles.InitStyle();
    const std::uint32_t font = fonts.PackedFont("Arial (Středoevropské)"_cz, 10, 0);
    sw_dta::TStyle title = NamedStyle("Nadpis", sw_dlg::jbCenter | sw_dlg::jbLines);
    title.font = static_cast<std::uint16_t>(font);
    ASSERT_TRUE(styles.AppendStyle(title));
    titleHandle = styles.currentHandle;
    ASSERT_TRUE(styles.AppendStyle(NamedStyle("Poznámka"_cz, sw_dlg::jbLeft)));
    noteHandle = styles.currentHandle;
    styles.SetStyleIndex(titleHandle);
    styles.hotKeys[0] = titleHandle;  // F1
    styles.hotKeys[1] = noteHandle;   // F2
    numbers.Init();
  }
  void TearDown() override {
    numbers.Done();
    styles.Done();
    fonts.Done();
    DialogTest::TearDown();
  }
  std::uint32_t RunStyles(const std::function<void(sw_dlg::CStyleBox&, sw_dlg::CStylePane&)>& step) {
    std::uint32_t result = 0;
    Drive<sw_dlg::CStyleBox>(
        [&] {
          result = sw_dlg::RunBox<sw_dlg::CStyleBox>(&bg, &styles, &fonts, &numbers, &index, &changed, &user);
        },
        {[&](sw_dlg::CStyleBox& box) { step(box, *static_cast<sw_dlg::CStylePane*>(box.Pane())); }});
    return result;
  }
  gr_dta::CFontList fonts;
  gr_dta::CNumberList numbers;
  sw_dta::CStyleList styles;
  sw_dlg::TUserColors user;
  std::uint32_t titleHandle = 0, noteHandle = 0, index = 99;
  std::uint8_t changed = 7;
};

TEST_F(StyleDialogTest, AnImmediateOKWritesTheSameStyleBackAndHotKeysMoveWithTheStyle) {
  const sw_dta::TStyle before = styles.FindIndex(titleHandle)->style;
  EXPECT_EQ(vcore::cmOK, RunStyles([&](sw_dlg::CStyleBox& box, sw_dlg::CStylePane& pane) {
              EXPECT_EQ(0u, changed);
              EXPECT_EQ("Nadpis", pane.StyleCombo->GetText());
              EXPECT_EQ(1, pane.KeyCombo->GetSelIndex());
              EXPECT_TRUE(pane.HorizontalItems[2]->Checked());
              EXPECT_TRUE(pane.HorizontalItems[3]->Checked());
              EXPECT_FALSE(pane.VerticalHeader->Checked());
              ExpectPicture("style", box);
              Click(box, *box.OK);
            }));
  EXPECT_EQ(0, std::memcmp(&before, &styles.FindIndex(titleHandle)->style, sizeof before));
  EXPECT_EQ(titleHandle, index);
  // F3 for the style that had F1: F1 is free; F2 stays with the other style.
  RunStyles([&](sw_dlg::CStyleBox& box, sw_dlg::CStylePane& pane) {
    pane.KeyCombo->SetSelIndex(3);
    dlgtest::Notify(pane, pane.KeyCombo, vcont::ncSelectionMoved);
    Click(box, *pane.HorizontalItems[3]);  // "Více řádků" off
    Click(box, *box.OK);
  });
  EXPECT_EQ(sw_dta::kNoStyle, styles.hotKeys[0]);
  EXPECT_EQ(noteHandle, styles.hotKeys[1]);
  EXPECT_EQ(titleHandle, styles.hotKeys[2]);
  EXPECT_EQ(0u, styles.FindIndex(titleHandle)->style.justify & sw_dlg::jbLines);
  EXPECT_EQ(sw_dlg::jbCenter, styles.FindIndex(titleHandle)->style.justify & sw_dlg::kJustifyPlaceBits);
  // The empty entry unbinds it; Cancel keeps the hot keys as they were.
  RunStyles([&](sw_dlg::CStyleBox& box, sw_dlg::CStylePane& pane) {
    pane.KeyCombo->SetSelIndex(static_cast<std::int32_t>(sw_dlg::kHotKeyEntries));
    dlgtest::Notify(pane, pane.KeyCombo, vcont::ncSelectionMoved);
    Click(box, *box.OK);
  });
  for (std::uint32_t k = 0; k + 1 < sw_dta::kHotKeys; ++k) EXPECT_NE(titleHandle, styles.hotKeys[k]) << k;
  EXPECT_EQ(titleHandle, styles.hotKeys[9]);  // the empty choice holds it
  EXPECT_EQ(vcore::cmCancel, RunStyles([&](sw_dlg::CStyleBox& box, sw_dlg::CStylePane& pane) {
              pane.KeyCombo->SetSelIndex(5);
              dlgtest::Notify(pane, pane.KeyCombo, vcont::ncSelectionMoved);
              Click(box, *box.Cancel);
            }));
  EXPECT_NE(titleHandle, styles.hotKeys[4]);
}

// Choosing another style loads it and drops what was edited of the first
// (but its font); the headers switch their groups; the colour picker gives
// the text colour.
TEST_F(StyleDialogTest, AnotherStyleLoadsItselfTheHeadersSwitchTheirGroupsAndThePickerColoursTheText) {
  const sw_dta::TStyle title = styles.FindIndex(titleHandle)->style;
  EXPECT_EQ(vcore::cmOK, RunStyles([&](sw_dlg::CStyleBox& box, sw_dlg::CStylePane& pane) {
              Click(box, *pane.HorizontalHeader);  // off: the group is cleared and disabled
              for (int i = 0; i < 4; ++i) EXPECT_TRUE(pane.HorizontalItems[i]->IsDisabled()) << i;
              Click(box, *pane.VerticalHeader);  // on: its items can be chosen
              for (int i = 0; i < 3; ++i) EXPECT_FALSE(pane.VerticalItems[i]->IsDisabled()) << i;
              Click(box, *pane.HorizontalHeader);
              EXPECT_FALSE(pane.HorizontalItems[0]->IsDisabled());
              Click(box, *pane.Contents[2]);
              // To the other style: the title keeps what it had.
              for (std::int32_t i = 1; i <= pane.StyleCombo->Count(); ++i)
                if (pane.StyleCombo->GetString(i) == "Poznámka"_cz) pane.StyleCombo->SetSelIndex(i);
              dlgtest::Notify(pane, pane.StyleCombo, vcont::ncSelectionMoved);
              EXPECT_EQ("Poznámka"_cz, pane.StyleCombo->GetText());
              EXPECT_EQ(2, pane.KeyCombo->GetSelIndex()) << "F2 belongs to it";
              EXPECT_TRUE(pane.HorizontalHeader->Checked());
              EXPECT_TRUE(pane.HorizontalItems[0]->Checked());
              EXPECT_FALSE(pane.HorizontalItems[3]->Checked());
              dlgtest::PressCell(*pane.Colors, 4, 0);
              EXPECT_NE(vcolor::CColorBoxWin::kNoColor, pane.Colors->GetSelColor());
              Click(box, *box.OK);
            }));
  EXPECT_EQ(noteHandle, index);
  EXPECT_EQ(0, std::memcmp(&title, &styles.FindIndex(titleHandle)->style, sizeof title));
  const sw_dta::TStyle& note = styles.FindIndex(noteHandle)->style;
  EXPECT_EQ(sw_dlg::jbLeft, note.justify & sw_dlg::kJustifyPlaceBits);
  vcolor::CColorBoxWin probe;
  probe.Init(vcore::TRect{0, 0, vcolor::CColorBoxWin::kGridWidth, vcolor::CColorBoxWin::kGridHeight}, 0);
  EXPECT_EQ(probe.GetColorCell(4, 0), note.textColor);
  probe.Done();
}

// The three buttons open the border, paper and number dialogs; what they
// give on OK reaches the style on OK. Each button's command comes from a
// timer of its own, so that the steps go on ticking inside its dialog.
TEST_F(StyleDialogTest, TheBorderPaperAndNumberDialogsGiveTheStyleTheirChoices) {
  std::uint32_t pickedGroup = 0, pickedSlot = 0;
  const auto style = [&] { return vtest::OpenWindow<sw_dlg::CStyleBox>(&bg); };
  const auto border = [&] { return vtest::OpenWindow<sw_dlg::CBorderBox>(&bg); };
  const auto paper = [&] { return vtest::OpenWindow<sw_dlg::CColorBox>(&bg); };
  const auto number = [&] { return vtest::OpenWindow<sw_dlg::CFormatNumber>(&bg); };
  std::function<bool()> want = [&] { return style() != nullptr; };
  const auto open = [&](std::uint32_t command, std::function<bool()> then) {
    want = std::move(then);
    QTimer::singleShot(0, [&, command] { dlgtest::Command(*style()->Pane(), command); });
  };
  const auto backToStyle = [&] { want = [&] { return style() && !border() && !paper() && !number(); }; };
  std::vector<std::function<void()>> steps = {
      [&] { open(sw_dlg::cmStyleBorder, [&] { return border() != nullptr; }); },
      [&] {
        sw_dlg::CBorderBox* box = border();
        Click(*box, *static_cast<sw_dlg::CBorderPane2*>(box->Pane())->Sides[1]);
        backToStyle();
        Click(*box, *box->OK);
      },
      [&] { open(sw_dlg::cmStylePaper, [&] { return paper() != nullptr; }); },
      [&] {
        sw_dlg::CColorBox* box = paper();
        auto* pane = static_cast<sw_dlg::CColorPane*>(box->Pane());
        for (int i = 0; i < 3; ++i) pane->Targets[i]->SetChecked(i == 1);  // the background
        dlgtest::PressCell(*pane->Grid, 4, 0);
        backToStyle();
        Click(*box, *box->OK);
      },
      [&] { open(sw_dlg::cmStyleNumber, [&] { return number() != nullptr; }); },
      [&] {
        sw_dlg::CFormatNumber* box = number();
        auto* pane = static_cast<sw_dlg::CFormatNumberPane*>(box->Pane());
        dlgtest::Select(*pane->Groups, 2, *pane);
        dlgtest::Select(*pane->Formats, 2, *pane);
        pickedGroup = pane->CurrentGroup();
        pickedSlot = pane->CurrentSlot();
        backToStyle();
        Click(*box, *box->OK);
      },
      [&] { Click(*style(), *style()->OK); },
  };
  std::uint32_t result = 0;
  const std::size_t count = steps.size();
  const std::size_t ran = vtest::RunWithSteps(
      [&] { result = sw_dlg::RunBox<sw_dlg::CStyleBox>(&bg, &styles, &fonts, &numbers, &index, &changed, &user); },
      std::move(steps), [&] { return want(); });
  EXPECT_EQ(count, ran);
  EXPECT_EQ(vcore::cmOK, result);
  const sw_dta::TStyle& title = styles.FindIndex(titleHandle)->style;
  EXPECT_EQ(1, title.borders.side[sw_dlg::bsRight].width);
  vcolor::CColorBoxWin probe;
  probe.Init(vcore::TRect{0, 0, vcolor::CColorBoxWin::kGridWidth, vcolor::CColorBoxWin::kGridHeight}, 0);
  EXPECT_EQ(probe.GetColorCell(4, 0), title.paper.paperColor);
  probe.Done();
  EXPECT_NE(0u, pickedGroup);
  EXPECT_EQ(pickedGroup * 256 + (pickedSlot & 0xFF), title.numberFormat);
}

TEST_F(StyleDialogTest, TheListEditorRefusesATakenNameKeepsTheDefaultAndSelectsTheNewLastStyle) {
  std::uint8_t listChanged = 0;
  std::string log;
  const std::uint32_t count = styles.CountStyles();
  Drive<sw_dlg::CEditStyleBox>([&] { sw_dlg::RunBox<sw_dlg::CEditStyleBox>(&bg, &styles, &listChanged); },
                               {[&](sw_dlg::CEditStyleBox& box) {
                                 EXPECT_EQ(2, box.Names->GetSelIndex());  // the current style
                                 EXPECT_EQ("Nadpis", box.Name->Text());
                                 box.Name->SetText("nadpis");  // names are unique without regard to case
                                 testing::internal::CaptureStderr();
                                 Click(box, *box.Append);
                                 log = testing::internal::GetCapturedStderr();
                                 EXPECT_EQ(count, styles.CountStyles());
                                 EXPECT_EQ(1, listChanged);
                                 // The default style: neither renamed nor removed.
                                 box.Names->SetSelIndex(1);
                                 dlgtest::Notify(box, box.Names, vcont::ncSelectionMoved);
                                 EXPECT_TRUE(box.Rename->IsDisabled());
                                 EXPECT_TRUE(box.Remove->IsDisabled());
                                 // A new style, then the last one removed: the new last is selected.
                                 box.Name->SetText("Souhrn");
                                 Click(box, *box.Append);
                                 EXPECT_EQ(count + 1, styles.CountStyles());
                                 EXPECT_EQ("Souhrn", box.Names->GetString(box.Names->GetSelIndex()));
                                 Click(box, *box.Remove);
                                 EXPECT_EQ(count, styles.CountStyles());
                                 EXPECT_EQ(box.Names->Count(), box.Names->GetSelIndex());
                                 EXPECT_EQ("Poznámka"_cz, box.Name->Text());
                                 EXPECT_EQ(noteHandle, styles.currentHandle);
                                 Click(box, *box.OK);
                               }});
  EXPECT_NE(std::string::npos, log.find("stylu ji")) << "the refusal was told: " << log;
  EXPECT_NE(nullptr, styles.FindIndex(0));
}

}  // namespace dlg_styles_tests
