// The panel's palette page: three thumbnails with the modes' icons and
// texts, all making the panel class; a panel dropped from the page takes
// the chosen mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qk_panel/messages.h"
#include "qk_panel/palette.h"
#include "qk_panel/panel.h"
#include "qk_serv/instrument_manager.h"
#include "rtbase/str.h"

namespace {

using qk::DWORD;
using qk::INT;

// Ends a page the way the instrument manager does.
struct TPageEnd {
  void operator()(qk_pal::CAbstractPaletteNode* page) const { page->DonePalette(); }
};
using TPage = std::unique_ptr<qk_panel::CPanelThumbnailContainer, TPageEnd>;

TEST(PanelPaletteTest, ThreeModesWithTheirTextsIconsAndTheClassHandle) {
  qk_panel::Init_();
  // The handle the instrument manager gave the panel class.
  DWORD& handle = qk_main::SystemClassInfo[qk_main::scPanel].ClassHandle;
  const DWORD saved = handle;
  handle = 6;
  TPage page(qk_panel::MakePanelPalette(10, 20, 340, 130));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Rect.x, 10);
  EXPECT_EQ(page->Rect.w, 340);
  auto* view = dynamic_cast<qk_panel::CPanelThumbnailView*>(page->View());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Owner, page.get());
  INT w = 0, h = 0;
  page->GetThumbnailSize(w, h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 100);
  EXPECT_EQ(view->ElemCount(), 3u);

  const std::string texts[] = {qk_panel_::_Palette_normal, qk_panel_::_Palette_window_less,
                               qk_panel_::_Palette_off_screen};
  vgr::TIcon icons[3] = {};
  for (INT i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    char text[256] = "x";
    view->GetElemText(i, sizeof text - 1, text);
    EXPECT_EQ(std::string(text), texts[i]);
    EXPECT_EQ(view->GetElemClassHandle(i), 6u);
    view->InitElem(i);
    icons[i] = view->Icon;
    ASSERT_NE(icons[i], nullptr);
    INT iw = 0, ih = 0;
    bool stretch = true;
    view->GetElemSize(i, iw, ih, stretch);
    EXPECT_GT(iw, 0);
    EXPECT_GT(ih, 0);
    view->DoneElem(i);
  }
  EXPECT_NE(icons[0], icons[1]);
  EXPECT_NE(icons[1], icons[2]);
  // A caption is cut at the caller's bounded string (full, it has no
  // terminator); outside the three there is none.
  char shortText[8] = "x";
  view->GetElemText(0, sizeof shortText - 1, shortText);
  EXPECT_EQ(std::string(shortText, rtbase::StrLength(sizeof shortText - 1, shortText)), texts[0].substr(0, 8));
  char none[8] = "x";
  view->GetElemText(3, sizeof none - 1, none);
  EXPECT_STREQ(none, "");
  handle = saved;
}

TEST(PanelPaletteTest, ADroppedPanelTakesTheChosenMode) {
  TPage page(qk_panel::MakePanelPalette(0, 0, 340, 130));
  char message[80] = "";
  const struct {
    INT selected;
    DWORD mode;
  } cases[] = {{2, qk_panel::pmOffScreen}, {1, qk_panel::pmWindowLess}, {0, qk_panel::pmNormal},
               {3, qk_panel::pmNormal}};  // no such element: the selection stays on element 0
  for (const auto& k : cases) {
    SCOPED_TRACE(k.selected);
    qk_panel::CPanel panel;
    panel.Mode = qk_panel::pmWindowLess;
    page->SetSelIndex(k.selected);
    EXPECT_EQ(page->GetSelIndex(), k.selected < 3 ? k.selected : 0);
    EXPECT_TRUE(page->FillInstrumentWithSelectedData(sizeof message - 1, message, &panel));
    EXPECT_EQ(panel.Mode, k.mode);
    panel.Done();
  }
  // Another instrument is left as it was made.
  page->SetSelIndex(2);
  qk_vinst::CInstrument other;
  EXPECT_TRUE(page->FillInstrumentWithSelectedData(sizeof message - 1, message, &other));
  other.Done();
}

}  // namespace
