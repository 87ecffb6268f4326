// The style dialogs: hot keys move with the style (F3 onto a style that
// had F1 unbinds F1, the empty entry unbinds), an immediate OK writes the
// same style back, "Více řádků" unchecked clears bit 9; the list editor
// refuses a name already there (logged headless) but sets the list-changed
// byte, keeps the default style, and selects the new last style after the
// last is removed; the style box against its golden.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dlg_test.h"
#include "dv_grid/dlg_justify.h"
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
  }
  void TearDown() override {
    styles.Done();
    fonts.Done();
    DialogTest::TearDown();
  }
  std::uint32_t RunStyles(const std::function<void(sw_dlg::CStyleBox&, sw_dlg::CStylePane&)>& step) {
    std::uint32_t result = 0;
    Drive<sw_dlg::CStyleBox>(
        [&] {
          result = sw_dlg::RunBox<sw_dlg::CStyleBox>(&bg, &styles, &fonts, static_cast<gr_dta::CNumberList*>(nullptr),
                                                     &index, &changed, &user);
        },
        {[&](sw_dlg::CStyleBox& box) { step(box, *static_cast<sw_dlg::CStylePane*>(box.Pane())); }});
    return result;
  }
  gr_dta::CFontList fonts;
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
