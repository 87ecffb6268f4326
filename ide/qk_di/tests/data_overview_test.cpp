// The data elements overview page in the inspectors' host: the page at two
// widths (goldens), the narrower one wrapping its explanations on a longer
// page that the scroller follows, the corner square between the bars, the
// icon and the text of one link sending the same command, and the
// inspector answering each link with the new identifier dialog of its kind.
#include "di_host.h"
#include "golden_files.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_di/data_overview.h"
#include "qk_di/kinds.h"
#include "qk_di/new_id_box.h"
#include "qk_di/texts.h"
#include "views/vtest.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace data_overview_tests {

using qk::DWORD;

// Each test gets a new temporary home and a new host, and editor is borrowed from the inspector,
// so it is valid only until TearDown resets the host.
class DataOverview : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_overview_");
    host = std::make_unique<di_host::CHost>();
    ASSERT_TRUE(host->ok) << host->Messages();
    // ItemOf puts the earlier selection back before it returns, so the item has to be selected
    // here for the inspector to open its editor. The dynamic_cast then fails the test if the item
    // opens an editor of another type.
    qk_dicom::CDITreeViewerItem* item = host->ItemOf("Datové elementy"_cz);
    ASSERT_NE(nullptr, item);
    host->inspector->tree->SelectItem(item, true);
    editor = dynamic_cast<qk_dide::CDataOverviewEditor*>(host->inspector->currentEditor);
    ASSERT_NE(nullptr, editor);
  }
  void TearDown() override {
    // The host goes first, so that its inspector and window end while the temporary home still
    // stands.
    host.reset();
    home_.reset();
  }
  // The explanations' heights, kind by kind.
  std::vector<std::int32_t> ExplanationHeights() const {
    // The heights are copied out as numbers, so a list taken before a resize keeps the old layout
    // for comparison.
    std::vector<std::int32_t> out;
    for (const qk_dide::TDataKindGroup& g : editor->page.groups) out.push_back(g.explanation->Rect.h);
    return out;
  }

  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_host::CHost> host;
  qk_dide::CDataOverviewEditor* editor = nullptr;
};

TEST_F(DataOverview, TheEditorIsRegisteredWithoutMenuAndQuery) {
  EXPECT_EQ(qk_dide::kOverviewContext, editor->GetEditorContext());
  qke_di::TEditorControlRecord* entry = nullptr;
  ASSERT_TRUE(host->ide.LookupEditor(2, qk_dide::kOverviewContext, entry));
  EXPECT_EQ(nullptr, entry->menuBar);
  EXPECT_EQ(nullptr, entry->query);
  EXPECT_TRUE(editor->scroller.TrackMode);
  EXPECT_EQ(&editor->page, editor->scroller.Content());
}

TEST_F(DataOverview, ThePageWrapsAnewAtANarrowerWidth) {
  const qk_dide::CDataOverviewView& page = editor->page;
  // The vertical bar's width is set aside, so the text wraps within the visible part of the
  // editor.
  EXPECT_EQ(editor->Rect.w - vcore::ScrollBarSize, page.Rect.w);
  const qk_dide::TDataKindGroup& last = page.groups[qk_dide::kOverviewKinds - 1];
  // The page ends below the lower of the last link's icon and text. With an icon from 500 to 516
  // and a text from 502 to 522, the larger bottom, 522, plus the margin is the height.
  EXPECT_EQ(std::max(last.elementIcon->Rect.y + last.elementIcon->Rect.h,
                     last.elementText->Rect.y + last.elementText->Rect.h) + qk_dide::kPageMargin,
            page.contentHeight);
  EXPECT_EQ("Přidat sekci"_cz, last.sectionText->Text());
  EXPECT_EQ(qk_di_::_ArchivedAlarmedTitle, last.title->Text());
  // A text link's three colours are its context's text colour.
  for (vexctl::TLinkColour c : {vexctl::lcNormal, vexctl::lcActive, vexctl::lcVisited})
    EXPECT_EQ(last.elementText->PGContext->TextColor, last.elementText->Colour(c));
  ExpectGolden("overview_wide", vtest::WindowImage(&host->win), 0, 0.02);
  // Both values are saved before the resize because page refers to the live view. Read afterwards,
  // the wide layout would be compared with itself.
  const std::vector<std::int32_t> wide = ExplanationHeights();
  const std::int32_t wideHeight = page.contentHeight;

  // Position and height stay as they were, so a change in the page's height comes from the
  // wrapping alone.
  editor->NewRect({editor->Rect.x, editor->Rect.y, 260, editor->Rect.h});
  EXPECT_EQ(260 - vcore::ScrollBarSize, page.Rect.w);
  const std::vector<std::int32_t> narrow = ExplanationHeights();
  // A short explanation may need no more lines at 260 pixels, so a single kind may keep its
  // height. The unequal lists below then require that at least one has grown.
  for (DWORD i = 0; i < qk_dide::kOverviewKinds; ++i) EXPECT_GE(narrow[i], wide[i]) << i;
  EXPECT_NE(wide, narrow);
  EXPECT_GT(page.contentHeight, wideHeight);
  // The next group starts 10 pixels below the links of the one before.
  for (DWORD i = 1; i < qk_dide::kOverviewKinds; ++i) {
    const qk_dide::TDataKindGroup& before = page.groups[i - 1];
    EXPECT_EQ(std::max(before.elementIcon->Rect.y + before.elementIcon->Rect.h,
                       before.elementText->Rect.y + before.elementText->Rect.h) + qk_dide::kGroupGap,
              page.groups[i].title->Rect.y) << i;
  }
  // The scroller's range follows the page.
  EXPECT_EQ(page.contentHeight - 1, editor->scroller.VBar->Max());
  host->win.InvalidateView();
  ExpectGolden("overview_narrow", vtest::WindowImage(&host->win), 0, 0.02);
}

TEST_F(DataOverview, TheCornerBetweenTheBarsIsFilledUnlessBothBarsLeaveIt) {
  qk_dide::CDataOverviewScroller& scroller = editor->scroller;
  // The probed pixel lies 4 pixels right of and below the visible area, which is inside the square
  // where the bars meet. With the scroller at 200, 20 in the window and a view of 500 x 400, that
  // is pixel 704, 424.
  const vcore::TRect v = scroller.ViewRect();
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(scroller.PosInTop(x, y));
  const auto corner = [&] {
    // The bars' state is changed below by writing its bits directly, so the scroller is
    // invalidated before each picture to have the corner painted for the new state.
    scroller.InvalidateView();
    // The mask drops the alpha byte, as it does for green below, so that just the three colour
    // bytes are compared.
    return vtest::WindowImage(&host->win).pixel(x + v.w + 4, y + v.h + 4) & 0xFFFFFF;
  };
  // Context 4 in a colour of its own for the test.
  vgr::TGContext* context = vcore::GCArray(4);
  // The context is reached through a pointer to a shared entry, so the colour must be put back at
  // the end or later tests would paint with it. The checks in between are EXPECTs, which let the
  // test run on to that restore.
  const vgr::TColor was = context->PaperColor;
  context->PaperColor = 0x00FF00;
  // Green occupies the middle byte, so 0x00FF00 means the same colour whichever of red and blue
  // comes first.
  const QRgb green = qRgb(0, 0xFF, 0) & 0xFFFFFF;
  EXPECT_EQ(green, corner());
  scroller.HBar->State |= view::sfDisabled;
  EXPECT_EQ(green, corner());
  scroller.VBar->State |= view::sfDisabled;
  EXPECT_NE(green, corner());
  context->PaperColor = was;
  scroller.HBar->State &= ~view::sfDisabled;
  scroller.VBar->State &= ~view::sfDisabled;
}

TEST_F(DataOverview, TheIconAndTheTextOfALinkSendTheSameCommand) {
  vwin::CWindow win;
  win.Init(vcore::TRect{0, 0, 600, 400}, vwin::wsFrame, "");
  std::int32_t cw = 0, ch = 0;
  win.GetClientSize(cw, ch);
  // The recorder stands in for the inspector as receiver, so the clicks leave their codes in a
  // list and open no dialog. It is declared before the page and therefore outlives it.
  qk_edit_host::CCommandRecorder receiver;
  qk_dide::CDataOverviewEditor page;
  page.Init({0, 0, cw, ch}, nullptr, &receiver, nullptr);
  win.Register(&page);
  host->edit.Background().Register(&win);
  const qk_dide::TDataKindGroup& variables = page.page.groups[qk_dicom::dekVariable - 2];
  // The order of this list is the order of the codes expected below: two for the section, then two
  // for the element.
  for (view::CView* link : std::vector<view::CView*>{variables.sectionIcon, variables.sectionText,
                                                     variables.elementIcon, variables.elementText})
    ASSERT_TRUE(vtest::ClickOn(win, *link));
  std::vector<std::uint32_t> codes;
  for (const auto& c : receiver.Commands) {
    EXPECT_EQ(vcore::evBroadcast, c.Kind);
    codes.push_back(c.Code);
  }
  // The codes checked here fit pairs counted from 13040: 13040 + 2 * index for a section and one
  // more for an element. Index 1 gives 13042 and 13043, and 13055 is the element code of index 7.
  EXPECT_EQ((std::vector<std::uint32_t>{13042, 13042, 13043, 13043}), codes);
  // The first and the last kind.
  EXPECT_EQ(13040u, page.page.groups[0].sectionIcon->Command);
  EXPECT_EQ(13055u, page.page.groups[qk_dide::kOverviewKinds - 1].elementText->Command);
  // The page is ended before the window it is registered in, while both objects still exist.
  page.Done();
  win.Done();
}

TEST_F(DataOverview, TheInspectorAnswersEachLinkWithTheNewIdentifierDialogOfItsKind) {
  const qk_dide::TDataKindGroup& channels = editor->page.groups[qk_dicom::dekChannel - qk_dide::kFirstOverviewKind];
  const struct {
    view::CView* link;
    std::string title;
  } links[] = {
      {channels.sectionIcon, "Přidat sekci"_cz},
      {channels.sectionText, "Přidat sekci"_cz},
      {channels.elementIcon, "Přidat nový kanál"_cz},
      {channels.elementText, "Přidat nový kanál"_cz},
  };
  for (const auto& l : links) {
    std::string seen;
    // The click does not come back until the dialog is closed, so the step that reads the title
    // must also close it. The returned count of 1 proves that the dialog did appear; without it
    // seen would stay empty.
    const std::size_t ran = vtest::RunWithSteps<qk_dicom::CNewIdWindow>(
        [&] { EXPECT_TRUE(vtest::ClickOn(host->win, *l.link)); },
        {[&](qk_dicom::CNewIdWindow& dialog) {
          seen = dialog.WinTitle();
          vcore::TEvent cancel;
          cancel.Kind = vcore::evBroadcast;
          // Cancelling closes the dialog without accepting an identifier, so the next link is
          // clicked on the same page.
          cancel.Code = vcore::cmCancel;
          dialog.ReceiveEvent(&cancel);
        }},
        nullptr);  // the box: a window of the desktop of its own
    EXPECT_EQ(1u, ran);
    EXPECT_EQ(l.title, seen);
  }
}

}  // namespace data_overview_tests
