// A sheet over a recording data source for the tests: tables under tree
// nodes, described by plain records, and every callback the sheet makes
// written down in order ("RowsCount 1", "RowData 1 3" ...). It also counts
// how the sheet scrolls (shifting or repainting) and keeps its editors.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dv_leaf/sheet.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/view.h"

namespace dv_leaf::test {

// Plain record of what DS_GetColumnInfo reports for one column; the defaults describe a
// standard-width column with no flags and no font of its own.
struct TTestColumn {
  std::string title;
  DWORD widthMode = wmStandard;
  DWORD contentFlags = 0;
  std::int32_t width = 0;
  std::int32_t userWidth = 0;
  DWORD maxChars = 0;
  vcom::TPoint iconSize;
  vgr::HFONT font = nullptr;
  DWORD iconJustify = kIconJustifyDefault;
};

// A column of 40 pixels' minimum width.
inline TTestColumn Named(const char* title, DWORD flags = 0) {
  TTestColumn c;
  c.title = title;
  c.contentFlags = flags;
  c.width = 40;
  return c;
}

// A table's index is its place in the source vector counted from 1, while handle is the number the
// other callbacks pass. The two may differ, so lookups go through Source.
struct TTestTable {
  DWORD handle = 0;
  DWORD parent = kNoHandle;
  std::string name;
  DWORD flags = 0;
  // Counts the row for appending too: with tfAppendRow and 50 rows, row 50 is the one for
  // appending.
  DWORD rows = 0;
  std::set<DWORD> titleRows;
  std::vector<TTestColumn> columns;
  std::map<std::pair<DWORD, DWORD>, std::string> cells;  // (row, column handle)
};

struct TTestNode {
  DWORD id = 0;
  DWORD parent = kNoHandle;
  std::string name;
};

// Joins a callback's name and its arguments with single spaces, in decimal. The tests compare
// these strings whole, so a change of format or argument order breaks their expectations.
inline std::string Call(const char* what, std::initializer_list<DWORD> args) {
  std::string s = what;
  for (DWORD a : args) s += " " + std::to_string(a);
  return s;
}

// Answers the sheet's DS_ callbacks from nodes and source, logging each one in calls before it
// answers. The flags below let a test choose the answers while the sheet is running.
class CRecordingSheet : public CSheetDataView {
 public:
  std::vector<TTestNode> nodes;
  std::vector<TTestTable> source;
  std::vector<std::string> calls;
  bool prepareAnswer = true;
  bool rowAnswer = true;        // insert, delete, append
  bool createAnswer = true;
  // False together with createAnswer true gives the case of a source that agrees to edit but
  // supplies no view.
  bool giveEditor = true;
  bool checkAnswer = true;
  bool updateOnDone = false;    // DS_DoneCellEditor updates its table
  bool editBoxEditor = false;   // the editor is an edit box (else a plain view)
  bool refuseOnDone = false;    // DS_DoneCellEditor refuses a kept value
  int shifts = 0;
  int repaints = 0;
  std::vector<bool> discards;   // of DS_DoneCellEditor, in order

  // The pointer goes into the source vector, so adding or removing tables makes it stale. An
  // unknown handle gives nullptr, which the callers turn into a refusal, zero rows or no change.
  TTestTable* Source(DWORD handle) {
    for (TTestTable& t : source)
      if (t.handle == handle) return &t;
    return nullptr;
  }
  // Calls made since the last Take.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
  // Filters the log without emptying it, so a test must still call Take before expecting a fresh
  // list.
  std::vector<std::string> Notifications() const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind("Notify", 0) == 0) out.push_back(c);
    return out;
  }

  // Counts the shift without calling the base class, whereas InvalidateView counts and then passes
  // the call on.
  void ShiftView(std::int32_t, std::int32_t) override { ++shifts; }
  void InvalidateView() override {
    ++repaints;
    CSheetDataView::InvalidateView();
  }

  void DS_Notify(DWORD code, DWORD a, DWORD b, DWORD c) override { calls.push_back(Call("Notify", {code, a, b, c})); }
  bool DS_GetNodeTreeItemAttr(DWORD index, DWORD& id, DWORD& parentId, char* name, vgr::TIcon& icon,
                              vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour, DWORD& reserved) override {
    calls.push_back(Call("Node", {index}));
    // The base class fills the outputs first; id, parent and name are then overwritten from the
    // record, and the rest stay as the base class left them.
    CSheetDataView::DS_GetNodeTreeItemAttr(index, id, parentId, name, icon, secondIcon, font, textColour, reserved);
    // Indexes start at 1, and the first one past the end answers false, which ends the sheet's
    // enumeration: two nodes log "Node 1", "Node 2", "Node 3" before the tables are asked for.
    if (index == 0 || index > nodes.size()) return false;
    const TTestNode& n = nodes[index - 1];
    id = n.id;
    parentId = n.parent;
    std::strncpy(name, n.name.c_str(), kNameHigh);
    return true;
  }
  bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId, char* name,
                       vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                       DWORD& reserved, DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) override {
    calls.push_back(Call("Table", {index}));
    CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font,
                                    textColour, reserved, tableFlags, rowMode, rowDepth);
    if (index == 0 || index > source.size()) return false;
    const TTestTable& t = source[index - 1];
    handle = t.handle;
    parentId = t.parent;
    std::strncpy(name, t.name.c_str(), kNameHigh);
    tableFlags = t.flags;
    return true;
  }
  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override {
    calls.push_back(Call("Column", {index, table}));
    const TTestTable* t = Source(table);
    // The same convention as for nodes, within one table: a table with one column is asked for
    // columns 1 and 2, and the second answer is false.
    if (t == nullptr || index == 0 || index > t->columns.size()) return false;
    const TTestColumn& c = t->columns[index - 1];
    std::strncpy(title, c.title.c_str(), high);
    widthMode = c.widthMode;
    contentFlags = c.contentFlags;
    width = c.width;
    userWidth = c.userWidth;
    maxChars = c.maxChars;
    iconSize = c.iconSize;
    font = c.font;
    iconJustify = c.iconJustify;
    (void)textJustify;
    (void)colour;
    return true;
  }
  DWORD DS_ReadRowsCount(DWORD table) override {
    calls.push_back(Call("RowsCount", {table}));
    const TTestTable* t = Source(table);
    return t != nullptr ? t->rows : 0;
  }
  bool DS_PrepareForRead(DWORD table) override {
    calls.push_back(Call("Prepare", {table}));
    return prepareAnswer;
  }
  bool DS_ReadRowData(DWORD table, DWORD row) override {
    calls.push_back(Call("RowData", {table, row}));
    return true;
  }
  void DS_FinishRead(DWORD table) override { calls.push_back(Call("Finish", {table})); }
  bool DS_IsTitleRow(DWORD table, DWORD row) override {
    calls.push_back(Call("IsTitle", {table, row}));
    const TTestTable* t = Source(table);
    return t != nullptr && t->titleRows.count(row) != 0;
  }
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override {
    calls.push_back(Call("String", {table, row, column}));
    CSheetDataView::DS_ReadDataString(table, row, column, high, text, textColour);
    const TTestTable* t = Source(table);
    if (t == nullptr) return false;
    auto it = t->cells.find({row, column});
    // A cell with no entry in the map answers false, leaving text and colour as the base class
    // call set them.
    if (it == t->cells.end()) return false;
    std::strncpy(text, it->second.c_str(), high);
    // strncpy writes no terminator when the text fills all high characters, so it is added here;
    // the buffer must therefore hold high + 1 bytes.
    text[high] = '\0';
    return true;
  }
  bool DS_ReadDataPIcon(DWORD table, DWORD row, DWORD column, vgr::TIcon&) override {
    calls.push_back(Call("Icon", {table, row, column}));
    return false;
  }
  bool DS_AppendRow(DWORD table) override {
    // Unlike insert and delete, an append leaves the record's row count alone; a test that wants
    // the new row raises rows itself.
    calls.push_back(Call("Append", {table}));
    return rowAnswer;
  }
  bool DS_InsertRowNumber(DWORD table, DWORD row) override {
    calls.push_back(Call("Insert", {table, row}));
    // The count changes with the answer, so a later DS_ReadRowsCount agrees with it: inserting
    // into 6 rows reports 7. Keys in titleRows and cells are not renumbered.
    if (rowAnswer)
      if (TTestTable* t = Source(table)) ++t->rows;
    return rowAnswer;
  }
  bool DS_DeleteRowNumber(DWORD table, DWORD row) override {
    calls.push_back(Call("Delete", {table, row}));
    if (rowAnswer)
      if (TTestTable* t = Source(table)) --t->rows;
    return rowAnswer;
  }
  bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override {
    calls.push_back(Call("Create", {table, row, column}));
    // Cleared first, so the refusing and the viewless cases both hand back nullptr.
    editor = nullptr;
    if (createAnswer && giveEditor && editBoxEditor) {
      auto* box = new vcont::CEditBox;
      // The size is a placeholder; the sheet moves the editor over its cell after this returns.
      box->Init({0, 0, 10, 10}, 20, "");
      editor = box;
    } else if (createAnswer && giveEditor) {
      editor = new view::CView;
      editor->Init({0, 0, 10, 10});
    }
    return createAnswer;
  }
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard) override {
    // The last number is the discard flag: "DoneEditor 1 3 4 1" drops the edit in row 3, column 4,
    // and a final 0 keeps it. It is logged before the update below, whose own callbacks therefore
    // follow it.
    calls.push_back(Call("DoneEditor", {table, row, column, DWORD(discard)}));
    discards.push_back(discard);
    // The editor allocated in DS_CreateCellEditor is destroyed here, and the sheet's reference is
    // cleared before UpdateTable re-enters the sheet, which must not find a deleted view.
    if (editor != nullptr) {
      editor->Done();
      delete editor;
      editor = nullptr;
    }
    if (updateOnDone) UpdateTable(table);
    // A discarded edit is not refused; otherwise Escape could not close the editor.
    if (refuseOnDone && !discard) KeepCellInError();
  }
  bool DS_EditRowNumber(DWORD table, DWORD row) override {
    calls.push_back(Call("EditRow", {table, row}));
    return false;
  }
  bool DS_CheckCellEditorData(DWORD table, DWORD row, DWORD column, view::CView*) override {
    calls.push_back(Call("Check", {table, row, column}));
    // False turns a keeping close into a discard, so DS_DoneCellEditor then receives discard as
    // true.
    return checkAnswer;
  }
};

// The framework for the tests: headless, with a home of its own.
class SheetTest : public ::testing::Test {
 protected:
  // Runs once for each suite built on this fixture, so it may run several times in one process.
  static void SetUpTestSuite() {
    // The process id keeps test programs running at the same time apart; suites within one process
    // share the directory, and creating it again is harmless.
    const auto home = std::filesystem::path(::testing::TempDir()) / ("qk_dv_leaf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    // Set before the framework starts, so that whatever start-up reads from QK_HOME already points
    // at the test directory.
    setenv("QK_HOME", home.c_str(), 1);
    // A failed assertion returns from this function, so the sheet library is not initialised
    // without the framework.
    ASSERT_TRUE(view::Init_());
    dv_leaf::Init_();
  }
};

}  // namespace dv_leaf::test
