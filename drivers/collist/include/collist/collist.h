// The multi-column list widget: a node view with a header of column titles
// and, under it, one column view for each column; each shown row of the
// owner's row list takes one line, and each of its cells is painted by the
// row itself (CColumnListRow::PaintCell) in the column's view.
//
// Ownership: the view owns its column views; the row list and its rows are
// the caller's, who keeps them until the view is given another list or
// ends (SetRows(nullptr) lets go of a list).
//
// Threads: GUI thread only, as every view.
//
// Errors: none; a column id that is not there is ignored, rows beyond the
// view's height are not painted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vview.h"

namespace collist {

using qk::DWORD;

// A row of the widget; owners derive their rows from it.
class CColumnListRow : public vlist::CListElem {
 public:
  // Draws the cell's text at (x, y) in the context the widget prepared for
  // the column (x is the cell margin); the base draws nothing.
  virtual void PaintCell(std::int32_t x, std::int32_t y, DWORD column);
  // Only shown rows take a line and count.
  qk::BYTE Shown = 1;
};

class CColumnListView : public view::CNodeView {
 public:
  CColumnListView();
  ~CColumnListView() override;

  // Builds the header and the row area inside the rectangle.
  void Init(const vcore::TRect& rect);
  // Appends a column; width -1 gives the widget's default width (the
  // title's width and a margin on each side, at least kMinWidth).
  void AddColumn(DWORD id, DWORD titleHigh, const char* title, std::int32_t width);
  // Attaches the row list (not owned) and lays the view out again.
  void SetRows(vlist::CList* rows);
  // Counts the shown rows again and lays the view out again.
  void RowsChanged();
  // Repaints the column in every visible row.
  void RepaintColumn(DWORD id);
  void NewRect(const vcore::TRect& rect) override;
  void Done() override;
  void PaintView() override;

  // The lines: header height, row height, and the shown rows counted.
  std::int32_t HeaderHeight() const;
  std::int32_t RowHeight() const;
  DWORD ShownRows() const { return shown_; }
  vlist::CList* Rows() const { return rows_; }
  // The left edge and width of a column (false when there is none).
  bool ColumnPlace(DWORD id, std::int32_t& x, std::int32_t& width) const;

  static constexpr std::int32_t kCellMargin = 2;
  static constexpr std::int32_t kTitleMargin = 6;
  static constexpr std::int32_t kMinWidth = 64;

 private:
  class CColumn;
  void Layout();
  std::vector<std::unique_ptr<CColumn>> columns_;
  vlist::CList* rows_ = nullptr;
  DWORD shown_ = 0;
};

}  // namespace collist
