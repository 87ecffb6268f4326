// A sheet over a recording data source for the tests: row counts and cell
// texts per table, title rows, switches that make each callback refuse, an
// edit box as cell editor, and a log of the calls the view made.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sheetlib/sheetview.h"
#include "views/view.h"

namespace sheetlib_test {

using qk::DWORD;
using sheetlib::CColumnListElem;
using sheetlib::CNodeCellTreeElem;
using sheetlib::CTableTreeElem;

// A cell editor: a plain view that remembers whether it was disposed.
class TestEditor : public view::CView {
 public:
  // The counter is shared: it rises here and falls in the destructor, so it reads 0 again once
  // each editor made has been deleted. It must outlive the editor.
  explicit TestEditor(int* alive) : alive_(alive) { ++*alive_; }
  ~TestEditor() override { --*alive_; }

 private:
  int* alive_;
};

// The callbacks answer from the public members, so a test sets up the data first, drives the view,
// then reads log, notes and doneEditors.
class TestSheet : public sheetlib::CSheetView {
 public:
  // A table without an entry has 0 rows.
  std::map<DWORD, DWORD> rows;
  // Cell texts; an absent text makes the read fail.
  std::map<std::array<DWORD, 3>, std::string> texts;
  std::set<std::pair<DWORD, DWORD>> titles;
  // Holds the exceptions as (table, row, column); a cell not listed can be edited.
  std::set<std::array<DWORD, 3>> notEditable;
  bool preparesTable = true, appends = true, inserts = true, deletes = true, checks = true;
  // Two separate switches: with createsEditor on and givesEditorView off, creation reports success
  // but hands back a null editor.
  bool createsEditor = true, givesEditorView = true;
  // Off, it silences just the row, read and cancel row entries; the table, append, insert, delete
  // and create entries are still logged.
  bool logReads = true;
  std::vector<std::string> log;
  // Each entry is (kind, table, row, column), in the order of the calls.
  std::vector<std::array<DWORD, 4>> notes;
  std::vector<std::pair<DWORD, DWORD>> doneEditors;  // (row, discard)
  int editorsAlive = 0;
  // Written over the whole buffer without a terminator when set.
  bool fillsBuffer = false;

  void Text(DWORD t, DWORD r, DWORD c, const std::string& s) { texts[{t, r, c}] = s; }

  DWORD DS_ReadRowsCount(DWORD t) override {
    // Uses find, since operator[] would add an entry for each table merely asked about.
    auto it = rows.find(t);
    return it == rows.end() ? 0 : it->second;
  }
  qk::BOOLEAN DS_PrepareTableData(DWORD t) override {
    log.push_back("prepare " + std::to_string(t));
    return preparesTable;
  }
  qk::BOOLEAN DS_PrepareRowData(DWORD t, DWORD r) override {
    if (logReads) log.push_back("row " + std::to_string(t) + "." + std::to_string(r));
    return 1;
  }
  qk::BOOLEAN DS_ReadCellData(DWORD t, DWORD r, DWORD c, DWORD high, char* text, vgr::TIcon& icon,
                              vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor) override {
    if (logReads) log.push_back("read " + std::to_string(t) + "." + std::to_string(r) + "." + std::to_string(c));
    // These expectations pin down what the view must pass in before each read: an empty text, no
    // icon or font, and default colours. A value left over from the previous cell fails here.
    EXPECT_EQ(high, sheetlib::kCellTextHigh);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(icon, nullptr);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(textColor, sheetlib::kDefaultColor);
    EXPECT_EQ(paperColor, sheetlib::kDefaultColor);
    if (fillsBuffer) {
      // high is the highest index, not the size, so the buffer has high + 1 bytes and the last one
      // is overwritten too.
      std::memset(text, 'W', std::size_t(high) + 1);
      return 1;
    }
    auto it = texts.find({t, r, c});
    if (it == texts.end()) return 0;
    std::strncpy(text, it->second.c_str(), high);
    return 1;
  }
  void DS_CancelRowData(DWORD t, DWORD r) override {
    if (logReads) log.push_back("cancel row " + std::to_string(t) + "." + std::to_string(r));
  }
  void DS_CancelTableData(DWORD t) override { log.push_back("cancel " + std::to_string(t)); }
  qk::BOOLEAN DS_IsTitleRow(DWORD t, DWORD r) override { return titles.count({t, r}) ? 1 : 0; }
  // Title rows read their text from the cell texts of column 0 and their
  // papers from titlePapers (the defaults when absent).
  std::map<std::pair<DWORD, DWORD>, std::pair<vgr::TColor, vgr::TColor>> titlePapers;
  qk::BOOLEAN DS_ReadTitleRow(DWORD t, DWORD r, vgr::TIcon&, DWORD high, char* text, vgr::HFONT&, vgr::TColor&,
                              vgr::TColor& paper1, vgr::TColor& paper2) override {
    auto it = texts.find({t, r, 0});
    // Without a text the read fails before the papers are looked up, so a titlePapers entry alone
    // has no effect.
    if (it == texts.end()) return 0;
    std::strncpy(text, it->second.c_str(), high);
    auto p = titlePapers.find({t, r});
    if (p != titlePapers.end()) {
      paper1 = p->second.first;
      paper2 = p->second.second;
    }
    return 1;
  }
  void DS_Notify(DWORD kind, DWORD t, DWORD r, DWORD c) override { notes.push_back({kind, t, r, c}); }
  qk::BOOLEAN DS_AppendRow(DWORD t) override {
    log.push_back("append " + std::to_string(t));
    // The count changes before the return, so the next DS_ReadRowsCount already includes the row.
    // A table without an entry goes from 0 to 1.
    if (appends) ++rows[t];
    return appends;
  }
  qk::BOOLEAN DS_InsertRowNumber(DWORD t, DWORD r) override {
    log.push_back("insert " + std::to_string(t) + "." + std::to_string(r));
    // Only the count grows; texts, titles and notEditable keep their row numbers. A text stored
    // for row 2 still answers for row 2 after an insert at row 1.
    if (inserts) ++rows[t];
    return inserts;
  }
  qk::BOOLEAN DS_DeleteRowNumber(DWORD t, DWORD r) override {
    log.push_back("delete " + std::to_string(t) + "." + std::to_string(r));
    if (deletes) --rows[t];
    return deletes;
  }
  qk::BOOLEAN DS_EditableCell(DWORD t, DWORD r, DWORD c) override { return notEditable.count({t, r, c}) ? 0 : 1; }
  qk::BOOLEAN DS_CreateCellEditor(DWORD t, DWORD r, DWORD c, view::CView*& editor) override {
    log.push_back("create " + std::to_string(t) + "." + std::to_string(r) + "." + std::to_string(c));
    // Cleared first, so a refusal leaves no stale pointer with the caller.
    editor = nullptr;
    if (createsEditor && givesEditorView) {
      auto* e = new TestEditor(&editorsAlive);
      e->Init(vcore::TRect{0, 0, 10, 10});
      editor = e;
    }
    return createsEditor;
  }
  void DS_DoneCellEditor(DWORD, DWORD r, DWORD, view::CView*& editor, qk::BOOLEAN discard) override {
    // Recorded even when the editor is null, so closing one that never had a view shows up as
    // well.
    doneEditors.push_back({r, discard});
    if (editor) {
      editor->Done();
      delete editor;
    }
    // The parameter is a reference: this clears the caller's pointer to the deleted view.
    editor = nullptr;
  }
  qk::BOOLEAN DS_CheckCellEditorData(DWORD, DWORD, DWORD, view::CView*) override { return checks; }

  // Gives null for an unknown handle, which tests use to check that a table is gone.
  CTableTreeElem* T(DWORD handle) {
    CTableTreeElem* t = nullptr;
    FindTableByHandle(handle, t);
    return t;
  }
  CColumnListElem* C(DWORD handle, DWORD n) {
    CColumnListElem* c = nullptr;
    FindTableColumnByNumber(handle, n, c);
    return c;
  }
  void Column(DWORD t, const char* name, sheetlib::TColumnMode mode = sheetlib::cmDefault, DWORD flags = 0,
              std::int32_t minWidth = 0, std::int32_t userWidth = 0, DWORD maxChars = 0) {
    // Passes the length as the highest index, which takes in the terminator: "last" gives 4.
    DescribeColumn(t, DWORD(std::strlen(name)), name, mode, flags, minWidth, userWidth, sheetlib::alDefaultText,
                   sheetlib::alDefaultIcon, maxChars, 0, 0, nullptr, sheetlib::kDefaultColor);
  }
  // The column must already be described, as C's result is used unchecked. The flag alone moves
  // nothing; the next layout applies it.
  void Hide(DWORD t, DWORD n) { C(t, n)->State |= sheetlib::csHidden; }
  // One entry per node cell in tree order, so a row repeats: cells (1, 1), (1, 2) and (2, 1) give
  // 1, 1, 2.
  std::vector<DWORD> NodeRows(DWORD t) {
    std::vector<DWORD> out;
    vtree::CAVLTreeElem* e = nullptr;
    for (bool ok = T(t)->NodeCells.GetFirst(e); ok; ok = T(t)->NodeCells.GetNext(e, e))
      out.push_back(static_cast<CNodeCellTreeElem*>(e)->Row);
    return out;
  }
};

struct SheetDeleter {
  void operator()(TestSheet* s) const {
    // Done must come before delete. Being in the deleter, it also runs when a failed ASSERT leaves
    // the test early.
    s->Done();
    delete s;
  }
};
using SheetPtr = std::unique_ptr<TestSheet, SheetDeleter>;

inline SheetPtr NewSheet() {
  sheetlib::Init_();
  SheetPtr s(new TestSheet);
  s->Init(vcore::TRect{0, 0, 400, 300});
  return s;
}

// Root table 1 with four columns (name, node column, hidden, unselectable),
// numbered rows and a column header; sub-tables 10 and 11 under node cells
// (1, 2) and (3, 2), each with two columns.
inline constexpr DWORD kRoot = 1, kSubA = 10, kSubB = 11;
// Both sub-tables start closed. Keep rootRows at 3 or more if the node cell in row 3 is to lie on
// an existing row.
inline SheetPtr NewTreeSheet(DWORD rootRows = 5) {
  SheetPtr s = NewSheet();
  s->DescribeTable(kRoot, sheetlib::kNoHandle, sheetlib::tfDefault | sheetlib::tfRowNumbers, sheetlib::kDefaultColor);
  s->Column(kRoot, "Name");
  s->Column(kRoot, "Node", sheetlib::cmDefault, sheetlib::cfNode);
  s->Column(kRoot, "Hidden");
  s->Column(kRoot, "Fixed", sheetlib::cmDefault, sheetlib::cfNoSelect);
  s->Hide(kRoot, 3);
  for (DWORD sub : {kSubA, kSubB}) {
    s->DescribeTable(sub, kRoot, sheetlib::tfDefault, sheetlib::kDefaultColor);
    s->Column(sub, "A");
    s->Column(sub, "B");
    s->rows[sub] = 2;
  }
  s->rows[kRoot] = rootRows;
  s->DescribeNodeCell(kRoot, 1, 2, kSubA);
  s->DescribeNodeCell(kRoot, 3, 2, kSubB);
  // Comes last, so that the layout sees the row counts, the hidden column and the node cells set
  // above.
  s->PrepareSheet();
  return s;
}

}  // namespace sheetlib_test
