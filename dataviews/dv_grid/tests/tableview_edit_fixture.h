// The start of the table view's editing tests: a table view made through
// the DataView registry in a window of its own, with undo on, and scripts
// of real input (keys and mouse through the window's event path) that run
// step by step inside the view's own modal loops.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "dv_grid/status.h"
#include "dv_grid/texts.h"
#include "tableview_window.h"
#include "views/vmenu.h"

namespace dv_grid_edit {

using dv_grid::CTableView;

struct TPt {
  std::int32_t x, y;
};

class TableEdit : public dv_grid_picture::TableWindow {
 protected:
  CTableView* MakeView() override {
    if (registry_.Scan(QK_RUN_DIR) == 0) return nullptr;
    auto* v = dynamic_cast<CTableView*>(registry_.InitDataView(".TBL"));
    if (v == nullptr) return nullptr;
    v->Options |= dv_grid::opUndo;
    v->PDTA->UndoInit();
    return v;
  }
  void SetUp() override {
    TableWindow::SetUp();
    v_->Select();
    unsetenv("QK_MSGBOX_ANSWERS");
    // Typed keys go to the in-cell editor; the edit line's tests show the
    // tool box.
    v_->PaintStatus &= ~dv_grid::psToolBox;
  }
  void TearDown() override {
    v_->PMenuBar = nullptr;
    v_->PStatusBar = nullptr;
    TableWindow::TearDown();
    registry_.Done();
  }

  // A point of the view in the window's frame coordinates.
  TPt At(std::int32_t x, std::int32_t y) {
    v_->ConvertToAbs(x, y);
    return {x - win_->Rect.x, y - win_->Rect.y};
  }
  // The middle of a cell (view coordinates).
  TPt Mid(std::int32_t row, std::int32_t col) {
    return {v_->GetXPos(col) + v_->ColSize.GetSize(std::uint32_t(col)) / 2,
            v_->GetYPos(row) + v_->RowSize.GetSize(std::uint32_t(row)) / 2};
  }
  // A key as the framework codes it: virtual key, character, modifiers.
  void KeyCode(std::uint32_t code) {
    vtest::KeyPress(win_, vcore::KeyVirtual(code), std::uint8_t(vcore::KeyChar(code)), code & 0xFFFF0000u);
    vtest::KeyRelease(win_, vcore::KeyVirtual(code), std::uint8_t(vcore::KeyChar(code)), code & 0xFFFF0000u);
  }
  void Char(char c) {
    const auto u = static_cast<unsigned char>(c);
    const std::uint32_t vk = std::isalnum(u) ? std::uint32_t(std::toupper(u)) : 0;
    vtest::KeyPress(win_, vk, u);
    vtest::KeyRelease(win_, vk, u);
  }
  std::function<void()> CharStep(char c) {
    return [this, c] { Char(c); };
  }
  std::function<void()> KeyStep(std::uint32_t code) {
    return [this, code] { KeyCode(code); };
  }
  std::function<void()> Press(TPt p, std::uint32_t mods = 0, std::uint8_t button = vcore::mbLeft) {
    return [this, p, mods, button] {
      const TPt w = At(p.x, p.y);
      vtest::MousePress(win_, w.x, w.y, button, mods);
    };
  }
  std::function<void()> Move(TPt p, std::uint32_t mods = 0) {
    return [this, p, mods] {
      const TPt w = At(p.x, p.y);
      vtest::MouseMove(win_, w.x, w.y, vcore::mbLeft, mods);
    };
  }
  std::function<void()> Release(TPt p, std::uint32_t mods = 0, std::uint8_t button = vcore::mbLeft) {
    return [this, p, mods, button] {
      const TPt w = At(p.x, p.y);
      vtest::MouseRelease(win_, w.x, w.y, button, mods);
    };
  }
  // The first step starts a modal loop of the view; the others run inside
  // it, one a timer tick.
  void Script(const std::function<void()>& first, std::vector<std::function<void()>> steps) {
    bool done = false;
    steps.push_back([&done] { done = true; });
    const std::size_t ran = vtest::RunWithSteps(
        [&] {
          first();
          vtest::PumpUntil([&done] { return done; }, 10000);
        },
        std::move(steps));
    EXPECT_TRUE(done) << "steps ran: " << ran;
  }
  // Types a text into the cursor cell and ends it with a key.
  void Type(const std::string& text, std::uint32_t end) {
    std::vector<std::function<void()>> steps;
    for (std::size_t i = 1; i < text.size(); ++i) steps.push_back(CharStep(text[i]));
    steps.push_back(KeyStep(end));
    Script(CharStep(text[0]), std::move(steps));
  }
  // A plain drag from one point to another through a point beside the first.
  void Drag(TPt from, TPt to, std::uint32_t mods = 0) {
    Script(Press(from, mods), {Move({from.x + 5, from.y + 5}, mods), Move(to, mods), Release(to, mods)});
  }

  // The cells' part of a picture: the view's edge carries the focus mark
  // of the window system, which the end of a modal loop moves.
  static QImage Inner(const QImage& img) { return img.copy(1, 1, img.width() - 2, img.height() - 2); }
  // The stored cell (its item) of the shown layer.
  const gr_dta::TItem& Cell(std::int32_t row, std::int32_t col) {
    v_->PDTA->ReadLayerElem(v_->ActualLayer, row, col);
    return v_->PDTA->item;
  }
  double Value(std::int32_t row, std::int32_t col) { return gr_dta::ItemReal(Cell(row, col)); }
  // The marked areas, newest first, as first row, first column, last row, last column.
  std::vector<std::vector<std::int32_t>> Areas() {
    std::vector<std::vector<std::int32_t>> out;
    for (vlist::CBListElem* p = v_->SelectAreas.first; p != nullptr; p = p->next) {
      const sw_dlg::TTableArea& a = static_cast<sw_dlg::CTableAreaListElem*>(p)->area;
      out.push_back({a.firstRow, a.firstCol, a.lastRow, a.lastCol});
    }
    return out;
  }
  // A formula entered into a cell as the user would, without the editor.
  void Formula(std::int32_t row, std::int32_t col, const char* text) {
    v_->SetItem(col, row);
    v_->PDTA->ReadLayerElem(v_->ActualLayer, row, col);
    char buf[dv_grid::kTextHigh + 1] = {};
    std::snprintf(buf, sizeof buf, "%s", text);
    ASSERT_TRUE(v_->MakeActualItem(dv_grid::kTextHigh, buf, false)) << text;
    v_->StoreActualItem();
  }
  // A command as the menu bar sends it, to a view.
  static void CommandTo(CTableView& v, std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = dv_grid::evCommand;
    e.Code = code;
    v.ReceiveEvent(&e);
  }
  // A menu bar holding the commands, given to the view.
  void MenuOf(std::initializer_list<std::uint32_t> commands) {
    for (const std::uint32_t c : commands) menu_.AddItem("x", nullptr, -1, nullptr, nullptr, c);
    v_->PMenuBar = &menu_;
  }
  void StatusOf(std::uint32_t kind) {
    status_.Kind = kind;
    v_->PStatusBar = &status_;
  }

  vdata::CDataViewBase registry_;
  view::CMenuBar menu_;
  sw_dlg::CStatus status_;
};

// The table with its edit line in the tool box, and text typed into it.
class TableWithLine : public TableEdit {
 protected:
  void SetUp() override {
    TableEdit::SetUp();
    v_->PaintStatus |= dv_grid::psToolBox;
    ASSERT_NE(v_->PEditLine, nullptr);
    line_ = v_->PEditLine;
    box_ = line_->Box();
    ASSERT_NE(box_, nullptr);
  }
  void Keys(const std::string& text) {
    for (char c : text) Char(c);
  }
  dv_grid::CEditLine* line_ = nullptr;
  dv_grid::CEditLineBox* box_ = nullptr;
};

}  // namespace dv_grid_edit
