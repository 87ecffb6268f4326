// The property sheet on a box in a real (headless) window: its tables and
// node cells, cells read with hidden rows skipped, a name and a number
// edited in place (an invalid name shown as an error and blocking Apply,
// the line width held to its range), every change reaching the preview's
// object at once, the expand states kept for the next sheet, and the
// sheet's picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "golden_files.h"
#include "qk_err/messages.h"
#include "shape_fixture.h"
#include "sheetlib/sheetview.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvsi/expression_toggle.h"
#include "vi_cnvsi/pickers.h"
#include "vi_cnvsi/property_sheet.h"
#include "vi_cnvsi/tool_palette.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/colors.h"
#include "vi_cnvso/polyline.h"
#include "views/vtool.h"
#include "qk/cp1250.h"
#include "views/vcont.h"
#include "views/vmsg.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvsi::CPropertyRow;
using vi_cnvso::CDrawObject;

// The window's view that keeps what the sheet tells its owners.
class CSheetOwner : public view::CNodeView {
 public:
  std::vector<DWORD> Commands;
  std::vector<std::string> Errors;
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evCommand && (e->Code == vi_cnvsi::kCmdCellError || e->Code == vi_cnvsi::kCmdPreviewChanged ||
                                        e->Code == vi_cnvsi::kCmdCellDescription)) {
      Commands.push_back(e->Code);
      if (e->Code == vi_cnvsi::kCmdCellError) Errors.push_back(e->Data ? static_cast<const char*>(e->Data) : "");
      e->Kind = 0;
      return;
    }
    view::CNodeView::ReceiveEvent(e);
  }
};

class PropertySheet : public vi_cnvs_test::ShapeFixture<CDrawObject> {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    sheetlib::Init_();
  }
  void SetUp() override {
    ShapeFixture::SetUp();
    home = std::filesystem::path(::testing::TempDir()) /
           ("qk_cnvsi_sheet_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
    ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "Tank 10, 20, 100, 50 {x};", vi_cnvso::kLookBorder)) << err;
    win.Init(vcore::TRect{10, 10, 420, 360}, vwin::wsTitle | vwin::wsFrame, "Parametry");
    std::int32_t w = 0, h = 0;
    win.GetClientSize(w, h);
    owner.Init(vcore::TRect{0, 0, w, h});
    win.Register(&owner);
    sheet = new vi_cnvsi::CPropertySheet;
    sheet->Init(vcore::TRect{0, 0, w, h});
    owner.Register(sheet);
    bg.RegisterFirst(&win);
    win.Show();
  }
  void TearDown() override {
    if (sheet) {
      sheet->Done();
      delete sheet;
    }
    owner.Done();
    win.Done();
    ShapeFixture::TearDown();
    unsetenv("QK_HOME");
    std::filesystem::remove_all(home);
  }
  // The visible row numbers of a table and what their cells show.
  std::string Cell(DWORD table, DWORD row, DWORD column, DWORD* textColor = nullptr) {
    char text[256] = "";
    vgr::TIcon icon = nullptr;
    vgr::HFONT font = nullptr;
    vgr::TColor tc = 0, pc = 0;
    if (!sheet->DS_ReadCellData(table, row, column, 255, text, icon, font, tc, pc)) return "<none>";
    if (textColor) *textColor = tc;
    return text;
  }
  // The row's handle and visible number.
  bool Locate(const CPropertyRow* row, DWORD& table, DWORD& number) {
    for (const auto& [handle, t] : sheet->Tables) {
      DWORD n = 0;
      for (const auto& r : t->Rows) {
        if (r->State & vi_cnvsi::kRowHidden) continue;
        ++n;
        if (r.get() == row) {
          table = handle;
          number = n;
          return true;
        }
      }
    }
    return false;
  }
  CPropertyRow* Row(DWORD id) {
    CPropertyRow* found = nullptr;
    sheet->Root->ForEach([&](const CPropertyRow& r) {
      if (!found && r.Id == id) found = const_cast<CPropertyRow*>(&r);
    });
    return found;
  }
  // Opens the sheet's editor on the row's cell; the editor, or null.
  template <class T>
  T* Open(CPropertyRow* row, DWORD column) {
    DWORD t = 0, n = 0;
    if (!Locate(row, t, n)) return nullptr;
    sheet->ShowCellEditor(t, n, column);
    return dynamic_cast<T*>(sheet->CellEditor);
  }
  // What the open editor tells the sheet when its value changes.
  void Notify(DWORD code) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = code;
    e.Data = sheet->CellEditor;
    sheet->ReceiveEvent(&e);
    EXPECT_EQ(e.Kind, 0u) << code;
  }
  // Types the text into the cell's editor and closes it.
  void Edit(CPropertyRow* row, DWORD column, const std::string& text) {
    DWORD t = 0, n = 0;
    ASSERT_TRUE(Locate(row, t, n));
    view::CView* editor = nullptr;
    ASSERT_TRUE(sheet->DS_CreateCellEditor(t, n, column, editor));
    auto* box = dynamic_cast<vcont::CEditBox*>(editor);
    ASSERT_NE(box, nullptr);
    box->SetText(text.c_str());
    sheet->DS_DoneCellEditor(t, n, column, editor, false);
    EXPECT_EQ(editor, nullptr);
  }

  std::filesystem::path home;
  view::CBackground bg;
  vwin::CWindow win;
  CSheetOwner owner;
  vi_cnvsi::CPropertySheet* sheet = nullptr;
};

TEST_F(PropertySheet, TablesCellsAndHiddenRows) {
  sheet->SetObject(object);
  ASSERT_NE(sheet->Root, nullptr);
  const DWORD root = DWORD(sheet->Root->Handle);
  EXPECT_EQ(sheet->DS_ReadRowsCount(root), 5u);  // name, look, selectable, cursor, geometry
  EXPECT_EQ(Cell(root, 1, 1), "Jméno objektu"_cz);
  EXPECT_EQ(Cell(root, 1, 2), "Tank");
  EXPECT_EQ(Cell(root, 2, 2), "výplň s obrysem"_cz);
  EXPECT_EQ(Cell(root, 4, 2), "arrow");
  CPropertyRow* height = Row(vi_cnvso::kRowHeight);
  DWORD t = 0, n = 0;
  ASSERT_TRUE(Locate(height, t, n));
  EXPECT_EQ(Cell(t, n, 2), "50");
  EXPECT_EQ(Cell(t, n, 3), "x");
  // With the outline only, the fill rows are skipped by the numbering.
  CPropertyRow* look = Row(vi_cnvso::kRowLook);
  const DWORD lookTable = DWORD(look->SubTable->Handle);
  const DWORD before = sheet->DS_ReadRowsCount(lookTable);
  look->FillMode = vi_cnvsi::kFillModeOutline;
  look->UpdateVisibility();
  EXPECT_EQ(sheet->DS_ReadRowsCount(lookTable), 4u);
  EXPECT_LT(4u, before);
  EXPECT_EQ(sheet->FindRow(lookTable, 4)->Id, vi_cnvsi::kIdLineStyle);
  EXPECT_EQ(sheet->FindRow(lookTable, 5), nullptr);
  EXPECT_TRUE(sheet->DS_IsTitleRow(lookTable, 1));
}

// The row the sheet found last answers again only while the rows stay as
// they were: rows hidden by a new fill mode are not found from it.
TEST_F(PropertySheet, AFoundRowIsForgottenWhenRowsAreHidden) {
  sheet->SetObject(object);
  CPropertyRow* look = Row(vi_cnvso::kRowLook);
  ASSERT_TRUE(look && look->SubTable);
  const DWORD lookTable = DWORD(look->SubTable->Handle);
  ASSERT_GT(sheet->DS_ReadRowsCount(lookTable), 4u);
  CPropertyRow* fourth = sheet->FindRow(lookTable, 4);
  ASSERT_NE(fourth, nullptr);
  ASSERT_NE(sheet->FindRow(lookTable, 5), nullptr);
  EXPECT_EQ(sheet->FindRow(lookTable, 4), fourth);
  EXPECT_NE(sheet->FindRow(lookTable, 5), nullptr);
  ASSERT_TRUE(sheet->StoreComboChoice(look, 1));  // "obrys": only the outline rows
  EXPECT_EQ(sheet->FindRow(lookTable, 5), nullptr);
  ASSERT_NE(sheet->FindRow(lookTable, 4), nullptr);
  EXPECT_EQ(sheet->FindRow(lookTable, 4)->Id, vi_cnvsi::kIdLineStyle);
}

// A deleted gradient colour takes the table of its conditional colours
// out of the sheet at once, before the tree is described anew.
TEST_F(PropertySheet, ADeletedGradientColourLeavesNoTableBehind) {
  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "0, 0, 10, 10;", 3)) << err;
  vi_cnvso::CObjectCommon* a = object->Attributes;
  ASSERT_NE(a, nullptr);
  a->EnsureAttributes(vi_cnvso::kAllKinds & ~vi_cnvso::KindBit(vi_cnvso::kKindBitmap), false);
  ASSERT_NE(a->Gradient, nullptr);
  a->Gradient->AddColor();
  a->Gradient->AddColor();
  sheet->SetObject(object);
  CPropertyRow* gradient = Row(vi_cnvsi::kIdGradientColors);
  ASSERT_TRUE(gradient && gradient->SubTable && gradient->SubTable->Rows.size() >= 3);
  const DWORD list = DWORD(gradient->SubTable->Handle);
  CPropertyRow* first = gradient->SubTable->Rows[0].get();
  ASSERT_TRUE(first->SubTable && first->SubTable->Handle >= 0);
  const DWORD gone = DWORD(first->SubTable->Handle);
  ASSERT_NE(sheet->FindTable(gone), nullptr);
  CPropertyRow* second = gradient->SubTable->Rows[1].get();
  ASSERT_EQ(sheet->FindRow(list, 1), first);
  ASSERT_TRUE(sheet->DS_DeleteRowNumber(list, 1));
  EXPECT_EQ(sheet->FindTable(gone), nullptr);
  EXPECT_EQ(sheet->Tables.count(gone), 0u);
  EXPECT_EQ(sheet->DS_ReadRowsCount(gone), 0u);
  EXPECT_EQ(sheet->FindRow(list, 1), second);
  sheet->Refresh();
  gradient = Row(vi_cnvsi::kIdGradientColors);
  ASSERT_TRUE(gradient && gradient->SubTable);
  EXPECT_EQ(gradient->SubTable->Rows[0].get(), second);
  ASSERT_TRUE(second->SubTable);
  EXPECT_EQ(sheet->FindTable(DWORD(second->SubTable->Handle)), second->SubTable.get());
}

TEST_F(PropertySheet, AnInvalidNameIsShownAsAnErrorAndBlocksApply) {
  sheet->SetObject(object);
  CPropertyRow* name = Row(vi_cnvso::kRowName);
  Edit(name, 2, "1abc");
  DWORD color = 0;
  EXPECT_EQ(Cell(DWORD(sheet->Root->Handle), 1, 2, &color), "1abc");
  EXPECT_EQ(color, sheet->ErrorTextColor);
  ASSERT_FALSE(owner.Errors.empty());
  EXPECT_EQ(owner.Errors.back(), qk_err_::_Expected_identifier);
  EXPECT_TRUE(sheet->IsChanged());
  EXPECT_FALSE(sheet->IsValid());
  EXPECT_FALSE(sheet->Apply());
  EXPECT_STREQ(object->GetName(), "Tank");
  EXPECT_TRUE(sheet->IsChanged());
  Edit(name, 2, "Nadrz");
  EXPECT_TRUE(sheet->IsValid());
  EXPECT_TRUE(sheet->Apply());
  EXPECT_STREQ(object->GetName(), "Nadrz");
  EXPECT_FALSE(sheet->IsChanged());
  EXPECT_FALSE(name->State & vi_cnvsi::kRowModified);
}

TEST_F(PropertySheet, ChangesReachThePreviewAtOnce) {
  CDrawObject* clone = object->Clone();
  sheet->SetObject(object);
  sheet->SetPreviewTarget(clone);
  CPropertyRow* x = Row(vi_cnvso::kRowX);
  Edit(x, 2, "77");
  EXPECT_EQ(static_cast<vi_cnvso::CDrawBox*>(clone)->Rect[0].Value, 77);
  EXPECT_EQ(static_cast<vi_cnvso::CDrawBox*>(object)->Rect[0].Value, 10);  // until applied
  EXPECT_NE(std::find(owner.Commands.begin(), owner.Commands.end(), vi_cnvsi::kCmdPreviewChanged),
            owner.Commands.end());
  // The line width's count box holds it to 0 to 1023, and every step
  // reaches the row and the preview while the box is open.
  CPropertyRow* width = Row(vi_cnvsi::kIdLineWidth);
  auto* count = Open<vcont::CIntegerCountBox>(width, 2);
  ASSERT_NE(count, nullptr);
  count->SetText("1023");
  Notify(vcont::ncTextChanged);
  EXPECT_EQ(width->Number, 1023);
  EXPECT_EQ(clone->Attributes->PenWidth, 1023u);
  count->StepUp();
  Notify(vcont::ncStepUp);
  EXPECT_EQ(width->Number, 1023);
  for (const char* outside : {"5000", "-3", "abc"}) {
    count->SetText(outside);
    Notify(vcont::ncTextChanged);
    EXPECT_EQ(width->Number, 1023) << outside;
  }
  count->SetText("2");
  count->StepDown();
  Notify(vcont::ncStepDown);
  EXPECT_EQ(width->Number, 1);
  EXPECT_EQ(clone->Attributes->PenWidth, 1u);
  ASSERT_NE(sheet->CellEditor, nullptr) << "all of it while the box is open";
  sheet->HideCellEditor(false);
  EXPECT_EQ(width->Number, 1);
  sheet->SetPreviewTarget(nullptr);
  vi_cnvso::DisposeDrawObject(clone);
}

// A coordinate's expression cell opens the expression box with the
// "relative" toggle: a click on the toggle, checked while the editor is
// open, makes the row and the preview's coordinate relative; Esc closes an
// editor and leaves its row as it was.
TEST_F(PropertySheet, ACoordinatesRelativeToggleIsStoredAndEscLeavesTheRow) {
  CDrawObject* clone = object->Clone();
  sheet->SetObject(object);
  sheet->SetPreviewTarget(clone);
  // Wide enough for the expression column of the opened geometry.
  win.NewRect(vcore::TRect{10, 10, 640, 360});
  std::int32_t w = 0, h = 0;
  win.GetClientSize(w, h);
  owner.NewRect(vcore::TRect{0, 0, w, h});
  sheet->NewRect(vcore::TRect{0, 0, w, h});
  sheet->ExpandTable(DWORD(Row(vi_cnvso::kRowGeometry)->SubTable->Handle));
  sheet->PrepareSheet();
  CPropertyRow* x = Row(vi_cnvso::kRowX);
  ASSERT_FALSE(x->Relative);
  auto* box = Open<vi_cnvsi::CExpressionToggleBox>(x, 3);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->Toggle, nullptr);
  EXPECT_FALSE(box->Pressed());
  ASSERT_TRUE(vtest::ClickOn(win, *box->Toggle));
  EXPECT_TRUE(box->Pressed());
  EXPECT_TRUE(sheet->CheckCellEditorData());
  EXPECT_TRUE(x->Relative) << "stored by the check, the editor still open";
  EXPECT_NE(sheet->CellEditor, nullptr);
  auto* preview = static_cast<vi_cnvso::CDrawBox*>(clone);
  EXPECT_NE(preview->Rect[0].Flags & vi_cnvso::kCoordRelative, 0u);
  EXPECT_EQ(static_cast<vi_cnvso::CDrawBox*>(object)->Rect[0].Flags & vi_cnvso::kCoordRelative, 0u);
  sheet->HideCellEditor(false);
  ASSERT_TRUE(sheet->Apply());
  EXPECT_NE(static_cast<vi_cnvso::CDrawBox*>(object)->Rect[0].Flags & vi_cnvso::kCoordRelative, 0u);
  // Esc: the typed name is dropped.
  CPropertyRow* name = Row(vi_cnvso::kRowName);
  auto* edit = Open<vcont::CEditBox>(name, 2);
  ASSERT_NE(edit, nullptr);
  edit->SetText("Jiny");
  vcore::TEvent esc;
  esc.Kind = vcore::evKeyDown;
  esc.Code = 0x1B1B;
  sheet->ReceiveEvent(&esc);
  EXPECT_EQ(sheet->CellEditor, nullptr);
  EXPECT_EQ(name->Text, "Tank");
  EXPECT_FALSE(name->State & vi_cnvsi::kRowModified);
  sheet->SetPreviewTarget(nullptr);
  vi_cnvso::DisposeDrawObject(clone);
}

// One changed row at once into the preview: a colour and the fill mode go
// straight into the preview's attribute record, which stays the same
// record; a row the preview cannot take is told in a message box.
TEST_F(PropertySheet, AColourChangeReachesThePreviewWithoutConvertingTheAppearance) {
  CDrawObject* clone = object->Clone();
  sheet->SetObject(object);
  sheet->SetPreviewTarget(clone);
  vi_cnvso::CObjectCommon* record = clone->Attributes;
  ASSERT_NE(record, nullptr);
  CPropertyRow* ink = Row(vi_cnvsi::kIdOutlineColor);
  ASSERT_NE(ink, nullptr);
  ASSERT_TRUE(sheet->TakeTableColor(ink, 0x00FF00, nullptr));
  EXPECT_EQ(clone->Attributes, record);
  DWORD color = 0;
  clone->Attributes->GetColor(vi_cnvso::kKindInk, color);
  EXPECT_EQ(color, 0x00FF00u);
  CPropertyRow* look = Row(vi_cnvso::kRowLook);
  ASSERT_TRUE(sheet->StoreComboChoice(look, 1));  // "obrys"
  EXPECT_EQ(clone->Look, vi_cnvsi::kFillModeOutline);
  EXPECT_EQ(clone->Attributes, record);
  EXPECT_NE(std::find(owner.Commands.begin(), owner.Commands.end(), vi_cnvsi::kCmdPreviewChanged),
            owner.Commands.end());
  // A preview of another kind takes no box coordinate.
  vi_cnvso::DisposeDrawObject(clone);
  ASSERT_TRUE(Make(vi_cnvso::kObjectPolyline, "2, 10, 0, 21, -5;")) << err;
  clone = object;
  object = nullptr;
  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "Tank 10, 20, 100, 50 {x};", vi_cnvso::kLookBorder)) << err;
  sheet->SetObject(object);
  sheet->SetPreviewTarget(clone);
  testing::internal::CaptureStderr();
  Edit(Row(vi_cnvso::kRowX), 2, "77");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("SetElemProperty unsuccessful"), std::string::npos) << said;
  sheet->SetPreviewTarget(nullptr);
  vi_cnvso::DisposeDrawObject(clone);
}

TEST_F(PropertySheet, CombosChooseAtOnceAndFillModesShowTheirRows) {
  sheet->SetObject(object);
  // Picks the entry (from 1) in the row's combo as a person does (the
  // combo tells the sheet), runs the check while it is still open, and
  // closes it.
  const auto choose = [&](DWORD id, INT position, std::vector<std::string>* texts = nullptr,
                          const std::function<void()>& whileOpen = nullptr) {
    auto* combo = Open<vcont::CComboBox>(Row(id), 2);
    ASSERT_NE(combo, nullptr) << id;
    if (texts) {
      texts->clear();
      for (INT i = 1; i <= combo->Count(); ++i) texts->push_back(combo->GetString(i));
    }
    combo->SetSelIndex(position);
    Notify(vcont::ncSelectionConfirmed);
    if (whileOpen) whileOpen();
    sheet->HideCellEditor(false);
  };
  std::vector<std::string> texts;
  choose(vi_cnvso::kRowSelectable, 2, &texts);
  EXPECT_EQ(texts, (std::vector<std::string>{std::string(vmsg_::_No) + " (false)", std::string(vmsg_::_Yes) + " (true)"}));
  EXPECT_TRUE(Row(vi_cnvso::kRowSelectable)->Flag);
  choose(vi_cnvso::kRowMouseShape, 3);  // "finger"
  EXPECT_EQ(Row(vi_cnvso::kRowMouseShape)->Value, 4u);
  CPropertyRow* look = Row(vi_cnvso::kRowLook);
  const DWORD lookTable = DWORD(look->SubTable->Handle);
  // The fill mode and the fill kind act while their combo is open.
  choose(vi_cnvso::kRowLook, 1, &texts, [&] {  // "obrys": only the outline rows
    EXPECT_EQ(look->FillMode, vi_cnvsi::kFillModeOutline);
    EXPECT_EQ(sheet->DS_ReadRowsCount(lookTable), 4u);
  });
  EXPECT_EQ(texts.size(), 3u);
  choose(vi_cnvso::kRowLook, 2);  // "výplň" with the solid fill kind
  choose(vi_cnvsi::kIdFillKind, 2, &texts, [&] {
    EXPECT_EQ(Row(vi_cnvsi::kIdFillKind)->Value, vi_cnvso::kPaperPattern);
    EXPECT_TRUE(Row(vi_cnvsi::kIdFillColor)->State & vi_cnvsi::kRowHidden);
    EXPECT_FALSE(Row(vi_cnvsi::kIdPattern)->State & vi_cnvsi::kRowHidden);
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"Běžný"_cz, "Vzorek", "Přechod"_cz}));
  // The boolean waits for the editor to close.
  choose(vi_cnvso::kRowSelectable, 1, nullptr, [&] { EXPECT_TRUE(Row(vi_cnvso::kRowSelectable)->Flag); });
  EXPECT_FALSE(Row(vi_cnvso::kRowSelectable)->Flag);
  choose(vi_cnvso::kRowSelectable, 2);
  choose(vi_cnvsi::kIdFillKind, 1);
  ASSERT_TRUE(sheet->Apply());
  EXPECT_TRUE(object->Flags & vi_cnvso::kObjectSelectable);
  EXPECT_EQ(object->MouseShape, 4u);
  EXPECT_EQ(object->Look, vi_cnvsi::kFillModeFill);
  EXPECT_EQ(object->Attributes->GetPaperType(), vi_cnvso::kPaperSolid);
}

TEST_F(PropertySheet, ListCommandsEditVerticesAndPlaceholdersGrowTheList) {
  ASSERT_TRUE(Make(vi_cnvso::kObjectPolyline, "3, 10, 0, 21, -5, 40, 7;")) << err;
  vtool::CToolBox tools;
  tools.Init(vcore::TRect{0, 0, 300, 24});
  sheet->SetToolBox(&tools);
  sheet->SetObject(object);
  CPropertyRow* list = Row(vi_cnvso::kRowVertices);
  ASSERT_TRUE(list && list->SubTable);
  EXPECT_FALSE(tools.IsEnabled(vi_cnvsi::kCmdInsertVertex));
  // Selecting y of vertex 2 enables the vertex commands only.
  const DWORD handle = DWORD(list->SubTable->Handle);
  ASSERT_TRUE(sheet->SelTableCell(handle, 4, 2));
  sheet->DS_Notify(sheetlib::nkCell, handle, 4, 2);
  EXPECT_TRUE(tools.IsEnabled(vi_cnvsi::kCmdInsertVertex));
  EXPECT_TRUE(tools.IsEnabled(vi_cnvsi::kCmdDeleteVertex));
  EXPECT_FALSE(tools.IsEnabled(vi_cnvsi::kCmdInsertColorChange));
  const auto command = [&](DWORD code) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = code;
    sheet->ReceiveEvent(&e);
    EXPECT_EQ(e.Kind, 0u) << code;
  };
  command(vi_cnvsi::kCmdInsertVertex);  // the midpoint before vertex 2
  list = Row(vi_cnvso::kRowVertices);
  ASSERT_EQ(list->SubTable->Rows.size(), 10u);
  EXPECT_EQ(list->SubTable->Rows[2]->Number, 15);
  EXPECT_EQ(list->SubTable->Rows[3]->Number, -3);
  EXPECT_TRUE(sheet->IsChanged());
  // Typing into the placeholder pair makes it vertex 5 and adds a pair.
  CPropertyRow* placeholder = list->SubTable->Rows[8].get();
  Edit(placeholder, 2, "99");
  list = Row(vi_cnvso::kRowVertices);
  ASSERT_EQ(list->SubTable->Rows.size(), 12u);
  EXPECT_EQ(list->SubTable->Rows[8]->Caption, "Vrchol x (5)");
  EXPECT_TRUE(list->SubTable->Rows[10]->Placeholder());
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(static_cast<vi_cnvso::CDrawPolyline*>(object)->Count, 5u);
  EXPECT_EQ(static_cast<vi_cnvso::CDrawPolyline*>(object)->Vertices[4].XY[0].Value, 99);
  // The first vertex deleted again.
  sheet->Refresh();
  const DWORD again = DWORD(Row(vi_cnvso::kRowVertices)->SubTable->Handle);
  ASSERT_TRUE(sheet->SelTableCell(again, 1, 2));
  command(vi_cnvsi::kCmdDeleteVertex);
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(static_cast<vi_cnvso::CDrawPolyline*>(object)->Count, 4u);
  EXPECT_EQ(static_cast<vi_cnvso::CDrawPolyline*>(object)->Vertices[0].XY[0].Value, 15);
  sheet->Tools = nullptr;
}

TEST_F(PropertySheet, ExpandStatesOutliveTheSheetAndThePicture) {
  sheet->SetObject(object);
  const DWORD geometry = DWORD(Row(vi_cnvso::kRowGeometry)->SubTable->Handle);
  const DWORD look = DWORD(Row(vi_cnvso::kRowLook)->SubTable->Handle);
  sheet->ExpandTable(geometry);
  sheet->CollapseTable(look);
  sheet->PrepareSheet();
  ExpectGolden("property_sheet_box", vtest::WindowImage(&win));
  sheet->Done();
  delete sheet;
  sheet = nullptr;
  vi_cnvsi::CPropertySheet next;
  next.Init(vcore::TRect{0, 0, 300, 300});
  EXPECT_EQ(next.ExpandStates.count(vi_cnvso::kRowGeometry), 1u);
  EXPECT_EQ(next.ExpandStates.count(vi_cnvso::kRowLook), 0u);  // collapsed: nothing kept
  next.SetObject(object);
  CPropertyRow* g = nullptr;
  next.Root->ForEach([&](const CPropertyRow& r) {
    if (!g && r.Id == vi_cnvso::kRowGeometry) g = const_cast<CPropertyRow*>(&r);
  });
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(next.IsTableExpanded(DWORD(g->SubTable->Handle)));
  next.Done();
}

// The appearance rows open: the colour and line-style cells the sheet
// paints itself keep their colours to themselves; the rows and the empty
// part of the sheet after them keep the sheet's paper (the fill colour's
// swatch once reached the rest of the sheet).
TEST_F(PropertySheet, TheAppearanceRowsPaintTheirOwnCellsOnly) {
  object->Attributes->EnsureAttributes(vi_cnvso::kStyleShape & ~vi_cnvso::KindBit(vi_cnvso::kKindBitmap), false);
  object->Attributes->SetColor(vi_cnvso::kKindSolidPaper, 0x00C0FF);
  object->Attributes->SetPaperType(vi_cnvso::kPaperSolid);
  sheet->SetObject(object);
  sheet->ExpandTable(DWORD(Row(vi_cnvso::kRowLook)->SubTable->Handle));
  sheet->PrepareSheet();
  ExpectGolden("property_sheet_appearance", vtest::WindowImage(&win));
}


// The outline colour chosen from the instrument's named colours: through
// the pop-up (keys in its combo) the row names the entry and shows its
// conditional colours read-only; the same entry again changes nothing; a
// plain colour afterwards keeps the copies as editable rows, and applied,
// the object's record has the plain colour with the copied change.
TEST_F(PropertySheet, ANamedColourBindsTheConditionalColoursAndAPlainOneKeepsThemEditable) {
  draw.AddColorEntry(4, "calm")->Record.Design = 0x00FF00;
  vi_cnvs::CDrawColorEntry* alarm = draw.AddColorEntry(5, "alarm");
  alarm->Record.Design = 0x0000FF;
  alarm->Record.AddChange(vi_cnvsi::CompileExpressionText(&draw, "x > 1"), 0xFF0000);
  sheet->Instrument = &draw;
  sheet->SetObject(object);
  CPropertyRow* ink = Row(vi_cnvsi::kIdOutlineColor);
  ASSERT_NE(ink, nullptr);
  ASSERT_NE(ink->SubTable, nullptr);
  EXPECT_EQ(ink->Entry, nullptr);
  DWORD t = 0, n = 0;
  ASSERT_TRUE(Locate(ink, t, n));

  // "alarm" is the second named colour: the fourth item of the combo.
  const std::vector<std::function<void()>> steps = {[&] {
    auto* p = vtest::OpenWindow<vi_cnvsi::CTableColorPopUp>(sheet);
    ASSERT_NE(p, nullptr);
    p->Combo->Select();
    for (int i = 0; i < 3; ++i) vtest::KeyPress(&win, vcore::VK_DOWN, 0);
  }};
  view::CView* editor = nullptr;
  bool created = true;
  const std::size_t ran =
      vtest::RunWithSteps([&] { created = sheet->DS_CreateCellEditor(t, n, 2, editor); }, steps,
                          [&] { return vtest::OpenWindow<vi_cnvsi::CTableColorPopUp>(sheet) != nullptr; });
  ASSERT_EQ(ran, 1u);
  EXPECT_FALSE(created);
  EXPECT_EQ(editor, nullptr);
  sheet->Refresh();
  ink = Row(vi_cnvsi::kIdOutlineColor);
  EXPECT_EQ(ink->Entry, alarm);
  EXPECT_EQ(ink->Color, 0x0000FFu);
  ASSERT_EQ(ink->SubTable->Rows.size(), 2u);  // the change and the placeholder
  EXPECT_TRUE(ink->SubTable->Bound);
  EXPECT_EQ(ink->SubTable->Rows[0]->Text, "x > 1");
  EXPECT_EQ(ink->SubTable->Rows[0]->Color, 0xFF0000u);
  EXPECT_NE(ink->SubTable->Rows[0]->State & vi_cnvsi::kRowReadOnly, 0u);
  EXPECT_TRUE(sheet->IsChanged());

  EXPECT_FALSE(sheet->TakeTableColor(ink, 0x0000FF, alarm));
  EXPECT_TRUE(sheet->TakeTableColor(ink, 0x123456, nullptr));
  sheet->Refresh();
  ink = Row(vi_cnvsi::kIdOutlineColor);
  EXPECT_EQ(ink->Entry, nullptr);
  EXPECT_EQ(ink->Color, 0x123456u);
  EXPECT_FALSE(ink->SubTable->Bound);
  ASSERT_EQ(ink->SubTable->Rows.size(), 2u);
  EXPECT_EQ(ink->SubTable->Rows[0]->State & vi_cnvsi::kRowReadOnly, 0u);
  EXPECT_EQ(Cell(t, n, 2).find("alarm"), std::string::npos);

  ASSERT_TRUE(sheet->Apply());
  vi_cnvso::CColorRecord* record = object->Attributes->Colors[vi_cnvso::kKindInk];
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Design, 0x123456u);
  EXPECT_EQ(record->TableEntry, nullptr);
  vi_cnvse::TExprEntry* condition = nullptr;
  DWORD color = 0;
  ASSERT_TRUE(record->GetFirstChange(condition, color));
  EXPECT_EQ(color, 0xFF0000u);
  EXPECT_EQ(vi_cnvsi::ExpressionSourceText(&draw, condition), "x > 1");
  EXPECT_FALSE(record->GetNextChange(condition, color));
}

// The rows' pictures by value type, kind and id, and the line style
// chosen in the combo of the styles' pictures, which shows no texts.
TEST_F(PropertySheet, RowPicturesAndTheLineStyleCombo) {
  sheet->SetObject(object);
  struct TCase {
    DWORD Id;
    DWORD Icon;
  };
  for (const TCase c : {TCase{vi_cnvso::kRowX, vi_cnvsi::kIconRowNumber}, TCase{vi_cnvsi::kIdLineWidth, vi_cnvsi::kIconRowNumber},
                        TCase{vi_cnvsi::kIdLineStyle, vi_cnvsi::kIconRowLineStyle},
                        TCase{vi_cnvsi::kIdOutlineColor, vi_cnvsi::kIconRowColor},
                        TCase{vi_cnvsi::kIdFillKind, vi_cnvsi::kIconRowPosition}}) {
    CPropertyRow* r = Row(c.Id);
    ASSERT_NE(r, nullptr) << c.Id;
    EXPECT_EQ(vi_cnvsi::RowIcon(*r), c.Icon) << c.Id;
  }
  // The first cell shows the picture.
  CPropertyRow* style = Row(vi_cnvsi::kIdLineStyle);
  DWORD t = 0, n = 0;
  ASSERT_TRUE(Locate(Row(vi_cnvso::kRowX), t, n));
  char text[64] = "";
  vgr::TIcon icon = nullptr;
  vgr::HFONT font = nullptr;
  vgr::TColor tc = 0, pc = 0;
  ASSERT_TRUE(sheet->DS_ReadCellData(t, n, 1, 63, text, icon, font, tc, pc));
  EXPECT_EQ(icon, vi_cnvsi::EditorIcon(vi_cnvsi::kIconRowNumber));
  EXPECT_NE(icon, nullptr);

  auto* combo = Open<vcont::CComboBox>(style, 2);
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->Editable());
  ASSERT_EQ(combo->Count(), 5);
  for (INT i = 1; i <= 5; ++i) EXPECT_EQ(combo->GetString(i), "") << i;
  EXPECT_EQ(combo->GetSelIndex(), INT(style->Value) + 1);
  combo->SetSelIndex(3);  // dotted
  Notify(vcont::ncSelectionMoved);
  EXPECT_EQ(style->Value, 2u) << "at once";
  sheet->HideCellEditor(false);
  EXPECT_EQ(sheet->CellEditor, nullptr);
  EXPECT_EQ(style->Value, 2u);
  EXPECT_EQ(vi_cnvsi::LineStyleIcon(style->Value), 524u);
  EXPECT_EQ(vi_cnvsi::LineStyleIcon(77), vi_cnvsi::kIconLineSolid);
}

}  // namespace
