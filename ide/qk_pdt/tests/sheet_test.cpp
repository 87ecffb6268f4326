// The parameter sheet over a real document: the disabled cross, the
// bubble after an editor opens (none for an empty text), command 1003 only
// for an accepted edit, node cells following their rows when a sub-table
// goes, the sheet's settings read at the paint after a marked rebuild, and
// Enter typed into a cell editor in a real window.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "qk_pdt/document.h"
#include "qk_pdt/sheet.h"
#include "qk_pdt/window.h"
#include "document_helpers.h"
#include "recording_window.h"
#include "sheetlib/sheetview.h"
#include "views/vgr.h"
#include "views/vcont.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/registry.h"

namespace qk_pdt {
namespace sheet_test {

namespace fs = std::filesystem;

class Sheet : public ::testing::Test {
 protected:
  CRecordingWindow window;
  CParDocument doc;
  CParSheetView* sheet = nullptr;

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    sheetlib::Init_();
    ConfigDocument = &doc;
    sheet = new CParSheetView;
    doc.AttachWindow(&window, sheet);
  }
  void TearDown() override {
    sheet->Done();
    delete sheet;
    doc.Done();
    ConfigDocument = nullptr;
  }
  void Load(const std::string& pdt, const std::string& par) {
    LoadDocument(doc, pdt, par);
    sheet->Init(vcore::TRect{0, 0, 500, 300}, &doc);
    Paint();
  }
  void Paint() { PaintedView(sheet); }
  // The sheet's reading of a cell.
  std::string Read(DWORD table, DWORD row, DWORD column, vgr::HFONT& font, vgr::TColor& colour) {
    char text[sheetlib::kCellTextSize] = {};
    vgr::TIcon icon = nullptr;
    vgr::TColor paper = sheetlib::kDefaultColor;
    font = nullptr;
    colour = sheetlib::kDefaultColor;
    sheet->DS_ReadCellData(table, row, column, sheetlib::kCellTextHigh, text, icon, font, colour, paper);
    return text;
  }
  // Whether the window was told of an edit since the last question.
  bool CellEdited() {
    auto& c = window.commands;
    const auto edited = [](const std::pair<DWORD, DWORD>& p) { return p.first == cmCellEdited; };
    const bool seen = std::any_of(c.begin(), c.end(), edited);
    c.erase(std::remove_if(c.begin(), c.end(), edited), c.end());
    return seen;
  }
};

const char* kPdt = R"(
def_section name = 'S'; required;
  def_key name = 'on'; label = 'On'; par = options { option = 'yes'; option = 'no'; id = %on% }; end_key
  def_key name = 'speed'; label = 'Speed'; par = number { default = 5; bubble = 'Rychlost'; enable_if %on% = 'yes' }; end_key
  def_key name = 'tag'; label = 'Tag'; par = string { default = 'x' }; end_key
end_section
)";

TEST_F(Sheet, DisabledCrossBubbleAndEditCommand) {
  Load(kPdt, "[S]\non = no\n");
  const DWORD s = doc.SectionAt(0)->tableHandle;
  ASSERT_NE(s, 0u);
  vgr::HFONT font = nullptr;
  vgr::TColor colour = 0;
  EXPECT_EQ(Read(s, 2, 2, font, colour), std::string(1, kDisabledMark));
  EXPECT_EQ(font, vgr::SymbolFont());
  EXPECT_EQ(sheet->disabledMark, 1);
  EXPECT_EQ(Read(s, 3, 2, font, colour), "x");
  EXPECT_EQ(font, nullptr);
  EXPECT_EQ(sheet->disabledMark, 0);

  // The tag has no bubble text: no timer, the status line cleared all the
  // same.
  view::CView* editor = nullptr;
  ASSERT_TRUE(sheet->DS_CreateCellEditor(s, 3, 2, editor));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(sheet->bubbleState, bsNone);
  ASSERT_EQ(window.hints.size(), 1u);
  EXPECT_EQ(window.hints[0], "");
  sheet->DS_DoneCellEditor(s, 3, 2, editor, 1);
  EXPECT_EQ(editor, nullptr);
  EXPECT_EQ(doc.editRecord, nullptr);
  EXPECT_FALSE(CellEdited()) << "a cancelled edit sends no 1003";

  // The speed, enabled, has one: the timer runs until the editor is done;
  // an accepted edit sends 1003.
  CVariable* on = doc.scope.FindVariable(kTextHigh, "on");
  ASSERT_NE(on, nullptr);
  bool accepted = false;
  on->SetValue(TextValue(3, "yes"), accepted);
  ASSERT_TRUE(sheet->DS_CreateCellEditor(s, 2, 2, editor));
  EXPECT_EQ(sheet->bubbleState, bsTimer);
  EXPECT_STREQ(sheet->bubbleText, "Rychlost");
  EXPECT_EQ(window.hints.back(), "Rychlost");
  sheet->DS_DoneCellEditor(s, 2, 2, editor, 0);
  EXPECT_EQ(sheet->bubbleState, bsNone);
  EXPECT_TRUE(CellEdited());
}

// Painted, the disabled value's cross is grey where the section's text goes
// on one line and keeps the cell's colour in a paragraph; the cell after it
// is painted as usual, and the mark is let go once the cell is done.
TEST_F(Sheet, TheDisabledCrossIsGreyOnOneLineAndPlainInAParagraph) {
  Load(kPdt, "[S]\non = no\n");
  const DWORD s = doc.SectionAt(0)->tableHandle;
  ASSERT_NE(s, 0u);
  sheet->ExpandTable(s);
  Paint();
  sheetlib::CTableTreeElem* t = nullptr;
  ASSERT_TRUE(sheet->FindTableByHandle(s, t));
  // The pixels of a cell's inside (its grid lines left out) in grey and in
  // another colour than the paper's.
  struct TInk {
    int Grey = 0, Other = 0;
  };
  const auto ink = [&](const QImage& img, DWORD row) {
    vcom::CRect r;
    sheet->GetTableCellRect(s, row, 2, r);
    const QRgb paper = img.pixel(r.x + 2, r.y + 2);
    const vgr::TColor g = GrayTextColor();
    const QRgb grey = qRgb(int(g & 0xFF), int((g >> 8) & 0xFF), int((g >> 16) & 0xFF));
    TInk n;
    for (int y = r.y + 2; y < r.y + r.height - 2; ++y)
      for (int x = r.x + 2; x < r.x + r.width - 2; ++x) {
        const QRgb p = img.pixel(x, y);
        if (p == grey)
          ++n.Grey;
        else if (p != paper)
          ++n.Other;
      }
    return n;
  };
  QImage img = PaintedView(sheet);
  TInk cross = ink(img, 2), tag = ink(img, 3);
  EXPECT_GT(cross.Grey, 0);
  EXPECT_EQ(cross.Other, 0) << "the cross is all grey";
  EXPECT_EQ(tag.Grey, 0);
  EXPECT_GT(tag.Other, 0) << "the next cell in its own colour";
  EXPECT_EQ(sheet->disabledMark, 0);
  t->RowOptions |= sheetlib::roWordWrap;
  img = PaintedView(sheet);
  cross = ink(img, 2);
  EXPECT_EQ(cross.Grey, 0) << "a paragraph is not greyed";
  EXPECT_GT(cross.Other, 0);
  EXPECT_EQ(sheet->disabledMark, 0);
}

// Removing the sub-table of row 3 of a table whose rows 5 and 7 have node
// cells leaves node cells on rows 4 and 6.
TEST_F(Sheet, NodeCellsFollowTheirRows) {
  Load(kPdt, "[S]\n");
  sheet->DescribeTable(50, sheetlib::kNoHandle, kSheetTableFlags, sheetlib::kDefaultColor);
  for (DWORD sub : {51u, 52u, 53u}) sheet->DescribeTable(sub, 50, kSheetTableFlags, sheetlib::kDefaultColor);
  sheet->DescribeNodeCell(50, 3, 1, 51);
  sheet->DescribeNodeCell(50, 5, 1, 52);
  sheet->DescribeNodeCell(50, 7, 1, 53);
  sheet->RemoveSubTable(51);
  sheetlib::CTableTreeElem* t = nullptr;
  ASSERT_TRUE(sheet->FindTableByHandle(50, t));
  sheetlib::CNodeCellTreeElem* cell = nullptr;
  EXPECT_FALSE(t->FindNodeCell(3, 1, cell));
  EXPECT_FALSE(t->FindNodeCell(5, 1, cell));
  ASSERT_TRUE(t->FindNodeCell(4, 1, cell));
  EXPECT_EQ(cell->SubTable, 52u);
  ASSERT_TRUE(t->FindNodeCell(6, 1, cell));
  EXPECT_EQ(cell->SubTable, 53u);
  EXPECT_FALSE(sheet->FindTableByHandle(51, t));
}

// The layout settings are read at the paint after a marked rebuild, once,
// from the sheet's key under the framework's registry path.
TEST_F(Sheet, SettingsAreReadAtTheNextPaintAfterAMarkedRebuild) {
  const fs::path home = fs::path(::testing::TempDir()) / "qk_pdt_sheet_settings";
  fs::remove_all(home);
  const char* previous = std::getenv("QK_HOME");
  const std::string kept = previous ? previous : "";
  ::setenv("QK_HOME", home.c_str(), 1);
  Load(kPdt, "[S]\n");
  EXPECT_EQ(sheet->settingsPending, 0);
  char path[260] = {};
  vcore::GetRegistryIniPath(4, sizeof path - 1, path);
  const std::string key = std::string(path) + kSheetSettingsKey;
  constexpr vgr::TColor kStored = 0x123456;
  sheet->BorderColor = kStored;
  ASSERT_TRUE(sheet->RegistryWriteSettings(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER));
  sheet->BorderColor = 0;
  Paint();
  EXPECT_EQ(sheet->BorderColor, 0u) << "nothing is read before a marked rebuild";
  sheet->Rebuild();
  sheet->settingsPending = 1;
  Paint();
  EXPECT_EQ(sheet->settingsPending, 0);
  EXPECT_EQ(sheet->BorderColor, kStored);
  sheet->BorderColor = 0;
  Paint();
  EXPECT_EQ(sheet->BorderColor, 0u) << "read once";
  EXPECT_EQ(doc.ReadRowsCount(kRootTable), 1u);
  if (previous)
    ::setenv("QK_HOME", kept.c_str(), 1);
  else
    ::unsetenv("QK_HOME");
  fs::remove_all(home);
}

// Typed into the sheet's editors in a real window: in a tabular section,
// Enter takes the text of a string's edit box into the document and opens
// the count box of the number beside it; Enter there takes the number and
// goes on to the next key's string.
TEST_F(Sheet, EnterInACellEditorTakesTheValueAndEditsTheNextValue) {
  const char* pdt = R"(
def_section name = 'T'; required;
  def_key name = 'k1'; label = 'K1';
    par = string { label = 'N'; default = 'x' }; par = number { label = 'V'; range_from = 0; range_to = 100; default = 5 };
  end_key
  def_key name = 'k2'; label = 'K2';
    par = string { label = 'N'; default = 'y' }; par = number { label = 'V'; range_from = 0; range_to = 100; default = 6 };
  end_key
end_section
)";
  Load(pdt, "[T]\n");
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(vcore::TRect{10, 10, 520, 340}, vwin::wsTitle | vwin::wsFrame, "sheet");
  win.Register(sheet);
  bg.Register(&win);
  win.Show();
  vtest::WindowImage(&win);  // what is pending is painted
  const DWORD s = doc.SectionAt(0)->tableHandle;
  ASSERT_NE(s, 0u);
  const auto type = [&](const std::string& text) {
    for (char ch : text)
      vtest::KeyPress(&win, std::uint32_t(std::toupper(static_cast<unsigned char>(ch))), static_cast<std::uint8_t>(ch));
  };
  vgr::HFONT font = nullptr;
  vgr::TColor colour = 0;
  const auto editing = [&] { return std::vector<DWORD>{sheet->EditTable, sheet->EditRow, sheet->EditColumn}; };

  sheet->ShowCellEditor(s, 1, 2);
  ASSERT_NE(dynamic_cast<vcont::CEditBox*>(sheet->CellEditor), nullptr);
  type("ab");
  vtest::KeyPress(&win, vcore::VK_RETURN, '\r');
  EXPECT_EQ(Read(s, 1, 2, font, colour), "xab");
  EXPECT_TRUE(CellEdited());
  ASSERT_NE(dynamic_cast<vcont::CCountBox*>(sheet->CellEditor), nullptr);
  EXPECT_EQ(editing(), (std::vector<DWORD>{s, 1, 3}));

  type("7");
  vtest::KeyPress(&win, vcore::VK_RETURN, '\r');
  EXPECT_EQ(Read(s, 1, 3, font, colour), "57");
  EXPECT_TRUE(CellEdited());
  ASSERT_NE(dynamic_cast<vcont::CEditBox*>(sheet->CellEditor), nullptr);
  EXPECT_EQ(editing(), (std::vector<DWORD>{s, 2, 2}));
  win.Forget(sheet);
  win.Done();
}

}  // namespace sheet_test
}  // namespace qk_pdt
