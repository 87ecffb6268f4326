// The font controls: the font and script lists over a fixed set of
// installed fonts (the bitmap face never listed), the size lists, the font
// pane's mixed form (an untouched OK, the bold toggle's cycle, a size that
// is not a number) and DoSetFont's use counts after OK and Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../../../platform/views/tests/font_fixture.h"
#include "dlg_test.h"
#include "font_list_fixture.h"
#include "dv_grid/dlg_fonts.h"
#include "qk/cp1250.h"
#include "rtbase/case.h"

namespace dlg_fonts_tests {

using dlgtest::DialogTest;
using namespace qk::literals;

std::vector<std::string> Lines(const vcont::CListBox& list) {
  std::vector<std::string> out;
  for (std::int32_t i = 1; i <= list.Count(); ++i) out.push_back(list.GetString(i));
  return out;
}

TEST_F(DialogTest, FontListsHoldEachOutlineFontOncePerScriptAndEachScriptOnce) {
  fontfixture::CTestFonts fonts;
  ASSERT_TRUE(fonts.Loaded());
  const char* const scripts[] = {"Západní"_cz, "Středoevropské"_cz, "Cyrilice"_cz, "Řecké"_cz,
                                 "Turecké"_cz, "Baltské"_cz,        "Hebrejské"_cz, "Vietnamské"_cz};
  const std::uint8_t codes[] = {0, 238, 204, 161, 162, 186, 177, 163};
  std::vector<std::string> expected;
  for (const char* face : {"Arial", "Liberation Sans"})
    for (const char* s : scripts) expected.push_back(std::string(face) + " (" + s + ")");
  expected.push_back("DejaVu Sans Mono");  // no script: the face alone
  std::sort(expected.begin(), expected.end());
  vcont::CListBox list;
  list.Init(vcore::TRect{0, 0, 200, 100});
  list.AddString("old entry");
  sw_dlg::FontsToList(&list);
  std::vector<std::string> shown = Lines(list);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(expected, shown);  // "QK Bitmap" is no outline font
  std::vector<std::pair<int, std::string>> charSets, wanted;
  for (std::size_t i = 0; i < std::size(codes); ++i) wanted.push_back({codes[i], scripts[i]});
  auto gathered = [&] {
    std::vector<std::pair<int, std::string>> out;
    for (auto* e = static_cast<gr_dta::CCharSetElem*>(gr_dta::CharSetList.first); e != nullptr;
         e = static_cast<gr_dta::CCharSetElem*>(e->next)) {
      out.push_back({e->code, e->name});
      char lower[32] = {};
      std::memcpy(lower, e->name, sizeof lower);
      rtbase::StrLower(sizeof lower - 1, lower);
      EXPECT_STREQ(lower, e->lower);
    }
    return out;
  };
  EXPECT_EQ(wanted, gathered());
  // The script list alone, by the same enumeration.
  gr_dta::CharSetList.DisposeList();
  sw_dlg::CharSetToList();
  EXPECT_EQ(wanted, gathered());
  // The combo's size table: the offered sizes for every entry.
  vcont::CComboBox face, size;
  face.Init(vcore::TRect{0, 0, 200, 21}, 0, 0);
  size.Init(vcore::TRect{0, 0, 60, 21}, 0, 0);
  std::vector<sw_dlg::TBS80> sizes;
  sw_dlg::FontsToCombo(&face, sizes);
  ASSERT_EQ(static_cast<std::size_t>(face.Count()), sizes.size());
  sw_dlg::SizeToCombo(&size, 2, sizes);
  ASSERT_EQ(17, size.Count());
  EXPECT_EQ("7", size.GetString(1));
  EXPECT_EQ("72", size.GetString(17));
  EXPECT_EQ(1, size.GetSelIndex());
  // An entry without sizes: an empty combo with nothing chosen.
  sizes[1] = sw_dlg::TBS80{};
  sw_dlg::SizeToCombo(&size, 2, sizes);
  EXPECT_EQ(0, size.Count());
  EXPECT_EQ(0, size.GetSelIndex());
  face.Done();
  size.Done();
  list.Done();
  // The machine's own fonts again for the other tests.
  sw_dlg::CharSetToList();
}

class FontDialogTest : public dlgtest::FontListTest {
 protected:
  // Runs DoSetFont on the entry while step acts on the pane of its box.
  void SetFont(std::uint32_t& entry, std::uint32_t& colour, const std::function<void(sw_dlg::CFontBox&)>& step) {
    vgr::TPaper paper;
    paper.Color = paper.FColor = sw_dlg::kWhite;
    Drive<sw_dlg::CFontBox>([&] { sw_dlg::DoSetFont(&bg, &fonts, &colour, paper, &entry); }, {step});
  }
};

TEST_F(FontDialogTest, DoSetFontTakesTheNewEntryGivesBackTheOldAndCancelChangesNothing) {
  std::uint32_t entry = arial, colour = 0x0000FF;
  const std::uint32_t count = fonts.CountFonts();
  // OK without a change: the same entry, its use given back and taken.
  SetFont(entry, colour, [&](sw_dlg::CFontBox& box) {
    EXPECT_EQ("Arial (Středoevropské)"_cz, PaneOf(box).Face->GetText());
    EXPECT_EQ("10", PaneOf(box).Size->GetText());
    ExpectPicture("font", box);
    Click(box, *box.OK);
  });
  EXPECT_EQ(arial, entry);
  EXPECT_EQ(1u, Uses(arial));
  EXPECT_EQ(count, fonts.CountFonts());
  // Cancel after a change in the box: entry, counts and colour as they were.
  SetFont(entry, colour, [&](sw_dlg::CFontBox& box) {
    Click(box, *PaneOf(box).Toggles[0]);
    Click(box, *box.Cancel);
  });
  EXPECT_EQ(arial, entry);
  EXPECT_EQ(1u, Uses(arial));
  EXPECT_EQ(count, fonts.CountFonts());
  EXPECT_EQ(0x0000FFu, colour);
  // A new face and bold: a new entry used once, the old one given back.
  fonts.IncFont(arial);
  SetFont(entry, colour, [&](sw_dlg::CFontBox& box) {
    sw_dlg::CFontPane& pane = PaneOf(box);
    pane.Face->SetText("Liberation Serif (Středoevropské)"_cz);
    dlgtest::Notify(pane, pane.Face, vcont::ncTextChanged);
    Click(box, *pane.Toggles[0]);
    Click(box, *box.OK);
  });
  ASSERT_NE(arial, entry);
  EXPECT_EQ(1u, Uses(entry));
  EXPECT_EQ(1u, Uses(arial));
  char face[81] = {};
  std::uint32_t size = 0, style = 0;
  ASSERT_TRUE(fonts.GetNameEx(entry, face, size, style));
  EXPECT_STREQ("Liberation Serif (Středoevropské)"_cz, face);
  EXPECT_EQ(10u, size);
  EXPECT_EQ(gr_dta::fbBold, style);
}

TEST_F(FontDialogTest, MixedFormGivesUndeterminedValuesAndTheBoldToggleCycles) {
  char face[81] = "Arial";
  std::uint32_t size = 12, style = 0, colour = 0;
  std::uint32_t result = 0;
  Drive<sw_dlg::CFontBox>(
      [&] { result = sw_dlg::RunBox<sw_dlg::CFontBox>(&bg, true, &fonts, 80u, face, &size, &style, &colour, 36u, vgr::TPaper{}); },
      {[&](sw_dlg::CFontBox& box) {
        sw_dlg::CFontPane& pane = PaneOf(box);
        EXPECT_EQ("", pane.Face->GetText());
        EXPECT_EQ(0, pane.Face->GetSelIndex());
        EXPECT_EQ(vcont::tsUndetermined, pane.Toggles[0]->GetState());
        Click(box, *box.OK);
      }});
  EXPECT_EQ(vcore::cmOK, result);
  EXPECT_STREQ("", face);
  EXPECT_EQ(0u, size);
  EXPECT_EQ(0x0F | (0x0Fu << 16) | (1u << 20) | (1u << 21), style);
  // Bold: undetermined, off, on, undetermined; only on and off clear bit 16.
  std::strcpy(face, "Arial");
  Drive<sw_dlg::CFontBox>(
      [&] { sw_dlg::RunBox<sw_dlg::CFontBox>(&bg, true, &fonts, 80u, face, &size, &style, &colour, 36u, vgr::TPaper{}); },
      {[&](sw_dlg::CFontBox& box) {
        sw_dlg::CFontPane& pane = PaneOf(box);
        struct TStep {
          std::uint32_t state, bits;
        } const steps[] = {{vcont::tsOff, 0}, {vcont::tsOn, 1}, {vcont::tsUndetermined, 1u | (1u << 16)}};
        for (const TStep& s : steps) {
          Click(box, *pane.Toggles[0]);
          EXPECT_EQ(s.state, pane.Toggles[0]->GetState());
          EXPECT_EQ(s.bits, pane.Style() & (1u | (1u << 16)));
        }
        EXPECT_EQ(1u << 17, pane.Style() & (1u << 17));  // italic stays undetermined
        Click(box, *box.Cancel);
      }});
}

TEST_F(FontDialogTest, ASizeThatIsNoNumberIsSavedAsEightAndPackedAsSeven) {
  char face[81] = {};
  std::strcpy(face, "Arial (Středoevropské)"_cz);
  std::uint32_t size = 10, style = gr_dta::fbItalic, colour = 0x00FF00;
  sw_dlg::CFontPane pane;
  pane.Init(dlgtest::Area(275, 220), false, &fonts, 80, face, &size, &style, &colour, 36, vgr::TPaper{});
  EXPECT_TRUE(pane.Toggles[1]->Checked());
  // The face combo at x 10, the size combo at x 185 of the pane.
  EXPECT_EQ(sw_dlg::Scaled(10, 25, 165, 0, sw_dlg::kComboHeight).x, pane.Face->Rect.x);
  EXPECT_EQ(sw_dlg::Scaled(185, 25, 75, 0, sw_dlg::kComboHeight).x, pane.Size->Rect.x);
  pane.Size->SetText("abc");  // typed, not yet taken
  const std::uint32_t entry = pane.GetFontHandle();
  char packedFace[81] = {};
  std::uint32_t packedSize = 0, packedStyle = 0;
  ASSERT_TRUE(fonts.GetNameEx(entry, packedFace, packedSize, packedStyle));
  EXPECT_EQ(sw_dlg::kSampleNotNumber, packedSize);
  EXPECT_EQ(gr_dta::fbItalic, packedStyle);
  // Nothing reaches the caller before SaveChanges.
  EXPECT_EQ(10u, size);
  EXPECT_TRUE(pane.SaveChanges());
  EXPECT_EQ(sw_dlg::kSizeNotNumber, size);
  EXPECT_STREQ("Arial (Středoevropské)"_cz, face);
  EXPECT_EQ(0x00FF00u, colour);
  pane.Done();
}

}  // namespace dlg_fonts_tests
