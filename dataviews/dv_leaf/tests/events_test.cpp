// The sheet's input: keys with the cell editor open and closed, the
// commands of the keys, mouse presses and double clicks on cells, the
// table tree's commands and the notification that closes the editor.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../src/menus.h"
#include "dv_leaf/friends.h"
#include "sheet_double.h"
#include "qk/cp1250.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vtool.h"

using namespace qk::literals;

namespace dv_leaf::test::events {

namespace {

enum : DWORD { kGrid = 1, kRows = 2 };

// "Grid": 4 rows of cells A, B, C; "Rows": 6 rows selected whole.
void Describe(CRecordingSheet& s) {
  TTestTable grid;
  grid.handle = kGrid;
  grid.name = "Grid";
  grid.flags = tfCellSelect;
  grid.rows = 4;
  grid.columns = {Named("A"), Named("B"), Named("C")};
  TTestTable rows;
  rows.handle = kRows;
  rows.name = "Rows";
  rows.flags = tfRowSelect;
  rows.rows = 6;
  rows.columns = {Named("X"), Named("Y")};
  s.source = {grid, rows};
}

bool Has(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

}  // namespace

class Events : public SheetTest {
 protected:
  void SetUp() override {
    sheet.Init({0, 0, 400, 300}, 0, 5, "Sheet");
    Describe(sheet);
    sheet.SetData();
  }
  void TearDown() override { sheet.Done(); }
  // Sends an event; answers whether the sheet consumed it.
  bool Send(std::uint32_t kind, std::uint32_t code, std::int32_t y = 0, std::uint32_t info = 0) {
    vcore::TEvent e;
    e.Kind = kind;
    e.Code = code;
    e.Y = y;
    e.Info = info;
    sheet.ReceiveEvent(&e);
    return e.Kind == 0;
  }
  bool Key(std::uint32_t vk, std::uint32_t ch = 0, std::uint32_t modifiers = 0) {
    return Send(vcore::evKeyDown, vcore::MakeKeyCode(vk, ch, modifiers));
  }
  // A press (or the second press of a double click) in the middle of a cell.
  void Click(DWORD row, DWORD position, bool doubleClick = false) {
    CColumnListElem* c = sheet.ColumnAt(position);
    ASSERT_NE(c, nullptr);
    const std::int32_t x = c->x + c->width / 2 - kLogUnit * sheet.LogPos.x;
    const std::int32_t y = (std::int32_t(row) - sheet.LogPos.y - 1) * sheet.rowHeight + sheet.rowHeight / 2;
    Send(vcore::evMouseDown, std::uint32_t(x), y, vcore::mbLeft | (doubleClick ? vcore::mbLeft << 8 : 0));
  }
  CRecordingSheet sheet;
};

TEST_F(Events, FileCommandsReachTheFrameworkOnlyWithTheFileMenu) {
  EXPECT_TRUE(Send(vcore::evCommand, 193));  // swallowed without option 7
  EXPECT_TRUE(Send(vcore::evCommand, 192));
  // Table commands need a shown table.
  EXPECT_FALSE(Send(vcore::evCommand, cmWordWrap));
  ASSERT_TRUE(sheet.ShowTable(kGrid));
  EXPECT_TRUE(Send(vcore::evCommand, cmWordWrap));
  EXPECT_NE(sheet.drawFlags & dfWordWrap, 0u);
}

TEST_F(Events, TabMovesAlongTheRowThenToTheNextAndStopsAtTheEnd) {
  ASSERT_TRUE(sheet.ShowTable(kGrid));
  ASSERT_TRUE(sheet.SelCellNumber(2, 3));
  EXPECT_TRUE(Key(vcore::VK_TAB, '\t'));
  EXPECT_EQ(sheet.selRow, 3u);  // the end of a row goes on at the next one
  EXPECT_EQ(sheet.selColumn, 1u);
  EXPECT_TRUE(Key(vcore::VK_TAB, '\t', vcore::kcShift));
  EXPECT_EQ(sheet.selRow, 2u);
  EXPECT_EQ(sheet.selColumn, 3u);
  ASSERT_TRUE(sheet.SelCellNumber(4, 3));
  Key(vcore::VK_TAB, '\t');
  EXPECT_EQ(sheet.selRow, 4u);  // the end of the last row stays
  EXPECT_EQ(sheet.selColumn, 3u);
  // Arrows and Ctrl+Page Up move the cell; Enter opens its editor.
  EXPECT_TRUE(Key(vcore::VK_LEFT));
  EXPECT_EQ(sheet.selColumn, 2u);
  EXPECT_TRUE(Key(vcore::VK_PRIOR, 0, vcore::kcCtrl));
  EXPECT_EQ(sheet.selRow, 1u);
  EXPECT_TRUE(Key(vcore::VK_RETURN, '\r'));
  ASSERT_NE(sheet.cellEditor, nullptr);
  EXPECT_EQ(sheet.editColumn, 2u);
  // With the editor open a plain arrow stays a key; Tab edits the next cell.
  EXPECT_FALSE(Key(vcore::VK_RIGHT));
  EXPECT_EQ(sheet.selColumn, 2u);
  EXPECT_TRUE(Key(vcore::VK_TAB, '\t'));
  EXPECT_EQ(sheet.editColumn, 3u);
  sheet.Take();
  EXPECT_TRUE(Key(vcore::VK_ESCAPE, 0x1B));
  EXPECT_EQ(sheet.cellEditor, nullptr);
  EXPECT_EQ(sheet.Take(), (std::vector<std::string>{"DoneEditor 1 1 3 1"}));  // discarded, not checked
}

TEST_F(Events, PageKeysAndRowKeysFollowTheSelectionKind) {
  ASSERT_TRUE(sheet.ShowTable(kRows));
  sheet.NewRect({0, 0, 400, 4 * sheet.rowHeight});
  ASSERT_GT(sheet.LogSize.y, 2);
  ASSERT_TRUE(sheet.SelRowNumber(3));
  EXPECT_TRUE(Key(vcore::VK_PRIOR));
  EXPECT_EQ(sheet.selRow, 1u);  // a page up from row 3: the first row
  EXPECT_TRUE(Key(vcore::VK_NEXT));
  EXPECT_EQ(sheet.selRow, 1u + DWORD(sheet.LogSize.y));
  sheet.Take();
  EXPECT_TRUE(Key(vcore::VK_INSERT));
  EXPECT_TRUE(Has(sheet.Take(), "Insert 2 " + std::to_string(sheet.selRow)));
  // Under a cell selection Insert stays a key.
  ASSERT_TRUE(sheet.ShowTable(kGrid));
  ASSERT_TRUE(sheet.SelCellNumber(2, 2));
  sheet.Take();
  EXPECT_FALSE(Key(vcore::VK_INSERT));
  EXPECT_FALSE(Key(vcore::VK_DELETE));
  EXPECT_TRUE(sheet.Take().empty());
}

TEST_F(Events, PressesAndDoubleClicksOnCellsAndRows) {
  ASSERT_TRUE(sheet.ShowTable(kGrid));
  Click(2, 2);
  EXPECT_EQ(sheet.selRow, 2u);
  EXPECT_EQ(sheet.selColumn, 2u);
  ASSERT_NE(sheet.cellEditor, nullptr);  // without option 8 a press opens the editor
  // A press below the last row accepts the edit.
  sheet.Take();
  Send(vcore::evMouseDown, 10, 10 * sheet.rowHeight, vcore::mbLeft);
  EXPECT_EQ(sheet.cellEditor, nullptr);
  EXPECT_EQ(sheet.Take(), (std::vector<std::string>{"Check 1 2 2", "DoneEditor 1 2 2 0"}));
  // Without option 8 a double click tells the data source.
  Click(3, 1, true);
  EXPECT_TRUE(Has(sheet.Take(), "Notify 4 1 3 1"));
  // With option 8 a press only selects; the double click opens the editor.
  sheet.options |= soEditOnDoubleClick;
  Click(4, 3);
  EXPECT_EQ(sheet.selRow, 4u);
  EXPECT_EQ(sheet.cellEditor, nullptr);
  Click(4, 3, true);
  ASSERT_NE(sheet.cellEditor, nullptr);
  EXPECT_EQ(sheet.editRow, 4u);
  // The notification 0x4000 code 1 closes it as a discard.
  sheet.Take();
  Send(vcore::evSettings, 1);
  EXPECT_EQ(sheet.cellEditor, nullptr);
  EXPECT_EQ(sheet.Take(), (std::vector<std::string>{"DoneEditor 1 4 3 1"}));

  // Rows: a press selects; a double click on the selected row edits nothing,
  // on another row asks the source to edit it.
  ASSERT_TRUE(sheet.ShowTable(kRows));
  Click(3, 1);
  EXPECT_EQ(sheet.selRow, 3u);
  sheet.Take();
  Click(3, 1, true);
  EXPECT_FALSE(Has(sheet.Take(), "EditRow 2 3"));
  Click(5, 2, true);
  EXPECT_TRUE(Has(sheet.Take(), "EditRow 2 5"));
}

TEST_F(Events, TreeCommandsNotifyAndShowTheChosenTable) {
  CRecordingSheet s;
  s.Init({0, 0, 400, 300}, soTableTree, 5, "Sheet");
  vcore::TRect rect{0, 0, 400, 300};
  ASSERT_EQ(s.InitFriendView(rect), s.tableTree);
  Describe(s);
  s.SetData();
  ASSERT_TRUE(s.tableTree->SelectTable(kRows));
  s.Take();
  auto command = [&](DWORD code, DWORD data) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = code;
    e.Y = std::int32_t(data);
    s.ReceiveEvent(&e);
    return e.Kind == 0;
  };
  EXPECT_TRUE(command(1070, kRows));
  const auto calls = s.Take();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "Notify 8 2 0 0");
  EXPECT_EQ(s.currentHandle, kRows);
  EXPECT_TRUE(command(1071, 7));
  EXPECT_TRUE(command(1073, 9));
  EXPECT_EQ(s.Take(), (std::vector<std::string>{"Notify 9 7 0 0", "Notify 10 9 0 0"}));
  s.DoneFriendViews();
  s.Done();
  // Without a tree the tree commands are left alone.
  EXPECT_FALSE(Send(vcore::evCommand, 1071, 7));
}

// The DataView menu, the friend menu bar and the friend tool box.
TEST_F(Events, MenusAndToolBoxHoldTheirItems) {
  struct TItem {
    std::string text, shortcut;
    std::int32_t letter;
    std::uint32_t command;
    bool operator==(const TItem&) const = default;
  };
  const auto items = [](const view::CAbstractMenu* menu) {
    std::vector<TItem> out;
    for (const view::TMenuItemRec& i : menu->Items()) out.push_back({i.Text, i.Shortcut, i.Mnemonic, i.Command});
    return out;
  };
  const std::vector<TItem> options = {{"Písmo..."_cz, "", 0, 1020},
                                      {"Buňky..."_cz, "", 0, 1021},
                                      {"Sloupce..."_cz, "", 0, 1022},
                                      {"Lámat řádky"_cz, "", 0, 1023}};
  const std::vector<TItem> document = {{vmsg_::_FileNew, "Ctrl+N", 0, 192},
                                       {vmsg_::_FileOpen, "Ctrl+O", 0, 193},
                                       {vmsg_::_FileSave, "Ctrl+S", 0, 195},
                                       {vmsg_::_FileSaveAs, "Ctrl+Shift+S", 1, 196}};
  const std::vector<TItem> print = {{vmsg_::_FilePrint, "Ctrl+P", 0, 197},
                                    {vmsg_::_FilePrinterSetup, "", 1, 198},
                                    {vmsg_::_FilePageSetup, "", 10, 199}};
  // Without option 7 the File pop-up only prints.
  ASSERT_EQ(sheet.Menu->Items().size(), 3u);
  EXPECT_EQ(items(sheet.Menu->Items()[0].Sub.get()), print);
  EXPECT_EQ(sheet.Menu->Items()[2].Mnemonic, 1);
  EXPECT_EQ(items(sheet.Menu->Items()[2].Sub.get()), options);
  CRecordingSheet withFile;
  withFile.Init({0, 0, 100, 100}, soFileMenu, 5, "Sheet");
  std::vector<TItem> file = document;
  file.push_back({"", "", -1, 0});  // the line
  file.insert(file.end(), print.begin(), print.end());
  EXPECT_EQ(items(withFile.Menu->Items()[0].Sub.get()), file);
  withFile.Done();
  CRecordingSheet none;
  none.Init({0, 0, 100, 100}, soNoMenu, 5, "Sheet");
  EXPECT_TRUE(none.Menu->Items().empty());
  none.Done();

  // The window's menu bar: every File item and Exit; built once.
  view::CMenuBar* bar = sheet.InitFriendMenu();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(sheet.InitFriendMenu(), nullptr);
  ASSERT_EQ(bar->Items().size(), 2u);
  file.push_back({"", "", -1, 0});
  file.push_back({vmsg_::_FileExit, "", 0, 33});
  EXPECT_EQ(items(bar->Items()[0].Sub.get()), file);
  EXPECT_EQ(items(bar->Items()[1].Sub.get()), options);
  // The word wrap mark follows in both menus.
  sheet.SetWordWrap(true);
  EXPECT_TRUE(bar->IsChecked(cmWordWrap));
  EXPECT_TRUE(sheet.Menu->IsChecked(cmWordWrap));
  auto* box = dynamic_cast<vtool::CToolBox*>(sheet.InitFriendToolBox());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(sheet.InitFriendToolBox(), nullptr);
  sheet.DoneFriendWinViews();
  EXPECT_EQ(sheet.friendMenu, nullptr);
}

// The corner's context menu, answered by the dialog script: column widths,
// row heights and the Options items sent back as commands; nothing with
// option 6; kept on the screen.
TEST_F(Events, TheContextMenuCarriesOutItsChoice) {
  const std::string script = (std::filesystem::path(::testing::TempDir()) /
                              ("qk_dv_leaf_menu_" + std::to_string(::getpid()) + ".txt")).string();
  std::ofstream(script) << "1042\n1045\n1023\n";
  setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  ASSERT_TRUE(sheet.ShowTable(kGrid));
  CColumnListElem* a = sheet.ColumnAt(1);
  ASSERT_NE(a, nullptr);
  a->stateFlags |= csUserWidth;
  EXPECT_TRUE(Send(vcore::evCommand, cmSheetContextMenu));
  for (CColumnListElem* c : Elems<CColumnListElem>(sheet.currentTable->columns)) {
    EXPECT_EQ(c->widthMode, wmOptimal);
    EXPECT_EQ(c->stateFlags & csUserWidth, 0u);
  }
  Send(vcore::evCommand, cmSheetContextMenu);
  EXPECT_EQ(sheet.currentTable->rowMode, rmOptimal);
  sheet.options |= soNoContextMenu;
  Send(vcore::evCommand, cmSheetContextMenu);  // takes no answer
  sheet.options &= ~soNoContextMenu;
  Send(vcore::evCommand, cmSheetContextMenu);
  EXPECT_NE(sheet.drawFlags & dfWordWrap, 0u);
  unsetenv("QK_DIALOG_ANSWERS");
  std::filesystem::remove(script);

  // Near the bottom right corner the menu opens above and left of the mouse.
  const vcore::TRect corner = PopUpPlace(vcore::ScreenWidth - 10, vcore::ScreenDepth - 5, 120, 90);
  EXPECT_EQ(corner.x, vcore::ScreenWidth - 120);
  EXPECT_EQ(corner.y, vcore::ScreenDepth - 90);
  const vcore::TRect free = PopUpPlace(40, 50, 120, 90);
  EXPECT_EQ(free.x, 40);
  EXPECT_EQ(free.y, 50);
}

// The font dialog: a chosen font for the sheet, and with a column of its
// own colour the question whether every column takes it.
TEST_F(Events, TheFontDialogAsksAboutColumnsOfTheirOwn) {
  const std::string script = (std::filesystem::path(::testing::TempDir()) /
                              ("qk_dv_leaf_font_" + std::to_string(::getpid()) + ".txt")).string();
  std::ofstream(script) << "Arial, 12, bold\nArial, 14, normal\ncancel\n";
  setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  setenv("QK_MSGBOX_ANSWERS", "yes", 1);
  ASSERT_TRUE(sheet.ShowTable(kGrid));
  EXPECT_TRUE(Send(vcore::evCommand, cmFontDialog));
  vgr::TFontInfoEx info;
  ASSERT_TRUE(vgr::GetFontInfoEx(sheet.gc->Font, info));
  EXPECT_STREQ(info.FaceName, "Arial");
  EXPECT_EQ(info.Weight, vgr::fwBold);
  // A column of its own colour: "yes" gives every column the sheet's.
  sheet.ColumnAt(2)->colour = 0x0000FF;
  Send(vcore::evCommand, cmFontDialog);
  EXPECT_EQ(sheet.ColumnAt(2)->colour, kDefaultColour);
  ASSERT_TRUE(vgr::GetFontInfoEx(sheet.gc->Font, info));
  EXPECT_EQ(info.Weight, vgr::fwNormal);
  const vgr::HFONT before = sheet.gc->Font;
  Send(vcore::evCommand, cmFontDialog);  // cancelled: nothing changes
  EXPECT_EQ(sheet.gc->Font, before);
  unsetenv("QK_DIALOG_ANSWERS");
  unsetenv("QK_MSGBOX_ANSWERS");
  std::filesystem::remove(script);
}

// After the table tree's split bar moved, a sheet in a container rebuilds
// its friend views keeping the tree, the header and the row numbers.
TEST_F(Events, ASplitBarCommandRebuildsTheFriendsInAContainer) {
  EXPECT_FALSE(Send(vcore::evCommand, cmRebuildFriends));  // not in a container: left alone
  CRecordingSheet s;
  s.Init({0, 0, 400, 300}, soTableTree | soColumnHeader | soRowNumbers, 5, "Sheet");
  vdata::CDataContainer container;
  container.Init({0, 0, 400, 300}, &s);
  CTableTreePane* tree = s.tableTree;
  CColumnView* header = s.columnView;
  CNumberView* numbers = s.numberView;
  ASSERT_NE(tree, nullptr);
  vcore::TEvent e;
  e.Kind = vcore::evCommand;
  e.Code = cmRebuildFriends;
  s.ReceiveEvent(&e);
  EXPECT_EQ(e.Kind, 0u);
  EXPECT_EQ(s.tableTree, tree);
  EXPECT_EQ(s.columnView, header);
  EXPECT_EQ(s.numberView, numbers);
  EXPECT_EQ(tree->Owner, &container);
  EXPECT_EQ(header->Owner, &container);
  container.Done();
  s.Done();
}

// A corner view sends its command to its receiver on a right press only;
// a filler has no receiver and sends nothing. Either takes the selection
// for the view that holds it.
TEST(CornerViews, ARightPressSendsTheCommandAndAFillerSendsNothing) {
  class CReceiver : public view::CEventHandler {
   public:
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Got;
    void ReceiveEvent(vcore::TEvent* e) override { Got.emplace_back(e->Kind, e->Code); }
  } receiver;
  struct TCase {
    bool Filler;
    std::uint32_t Buttons;
    bool Sent;
  } cases[] = {{false, vcore::mbRight, true}, {false, vcore::mbLeft, false}, {true, vcore::mbRight, false}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << "filler " << k.Filler << ", buttons " << k.Buttons);
    receiver.Got.clear();
    view::CNodeView holder;
    holder.Init({0, 0, 100, 100});
    auto* corner = new CSheetCornerView;
    corner->Init({0, 0, 16, 16}, k.Filler ? nullptr : &receiver, k.Filler ? 0 : DWORD(cmSheetContextMenu));
    holder.Register(corner);
    vcore::TEvent e;
    e.Kind = vcore::evMouseDown;
    e.Code = 4;
    e.Y = 4;
    e.Info = k.Buttons;
    corner->ReceiveEvent(&e);
    EXPECT_TRUE(holder.IsSelected());
    using TGot = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    const TGot sent = {{vcore::evBroadcast, DWORD(cmSheetContextMenu)}};
    EXPECT_EQ(receiver.Got, k.Sent ? sent : TGot{});
    EXPECT_EQ(e.Kind == 0, k.Sent) << "the event is stopped when it is sent on";
    holder.Forget(corner);
    corner->Done();
    delete corner;
    holder.Done();
  }
}

}  // namespace dv_leaf::test::events
