// What the table view's cell commands share: the areas a command walks
// and the write protection it honours, and the walk itself — one undo
// step over every cell of the areas, each attribute written into the cell
// or into the cell's style when the style defines it, and the repaint,
// the cursor cell read again and the modified mark at its end.
//
// GUI thread. A walk belongs to the command that makes it and ends with
// Finish (or is dropped unfinished only before anything was changed).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "dv_grid/tableview.h"

namespace dv_grid {

// The format fields of a cell or a style (the two share one numbering of
// attributes: gr_dta::ppFont ... ppNumberFormat).
struct TFormat {
  std::uint16_t font = 0;
  std::uint32_t justify = 0;
  gr_dta::TBorder borders{};
  gr_dta::TPaper paper{};
  std::uint32_t textColor = 0;
  std::uint16_t numberFormat = 0;
};
TFormat FormatOf(const gr_dta::TItem& item);
TFormat FormatOf(const sw_dta::TStyle& style);
void StoreFormat(const TFormat& f, gr_dta::TItem& item);
void StoreFormat(const TFormat& f, sw_dta::TStyle& style);

// The current block (the cursor cell while no block was ever set).
sw_dlg::TTableArea CommandBlock(const CTableView& v);
// The marked areas in list order, or the current block when none is marked.
std::vector<sw_dlg::TTableArea> CommandAreas(const CTableView& v);
// The areas a changing command may write. FALSE, after RO(roCell), for a
// protected cursor cell when nothing is marked; otherwise the areas
// without protected cells, skipped set when an area was left out. Without
// lockProtects only array members protect (the cell-format dialog, which
// clears the lock where it sets it).
bool WritableAreas(CTableView& v, std::vector<sw_dlg::TTableArea>& out, bool& skipped, bool lockProtects = true);
// The same for the given areas (a lone area at the cursor cell while
// nothing is marked counts as the cursor cell).
bool WritableAreas(CTableView& v, const std::vector<sw_dlg::TTableArea>& areas, std::vector<sw_dlg::TTableArea>& out,
                   bool& skipped, bool lockProtects = true);
// The style record a cell refers to, or null.
sw_dta::CStyleTreeElem* StyleOfItem(CTableView& v, const gr_dta::TItem& item);

// The undo steps of a walk: one for every area together; one of an area
// kind, which takes the rectangle as it is now and is closed at once; or
// one for each area (its own corners), so that an undo gives back the
// last area walked alone.
enum class TWalkSteps { One, Snapshot, PerArea };

class CCellWalk {
 public:
  // Hides the frames and opens the undo step (zeroArea: the four area
  // arguments 0; else the areas' common rectangle); a walk of a step per
  // area opens each as Cells reaches its area.
  CCellWalk(CTableView& v, std::vector<sw_dlg::TTableArea> areas, bool skipped, std::uint32_t undoKind,
            std::uint32_t subKind, bool zeroArea, TWalkSteps steps = TWalkSteps::One);
  CCellWalk(const CCellWalk&) = delete;
  CCellWalk& operator=(const CCellWalk&) = delete;

  // Every cell of every area: the cell read, f called, the cell written
  // when an attribute went into it (each area in a step of its own when
  // the walk has one per area).
  void Cells(const std::function<void(std::int32_t row, std::int32_t col)>& f);
  // One cell by itself (read, f, written as Cells does).
  void Cell(std::int32_t row, std::int32_t col, const std::function<void()>& f);
  // Attribute part of the cell just read: change edits a copy of the
  // fields in force (the style's when the style defines part) and answers
  // FALSE when nothing changes. The style is recorded once per walk, the
  // cell once per visit; a cell write sets part in its own attributes and
  // makes an empty cell a formatted one.
  void SetAttribute(std::uint8_t part, const std::function<bool(TFormat&)>& change);
  // The cell item itself, recorded, changed and written (protection and
  // other non-format fields).
  void ChangeItem(const std::function<void(gr_dta::TItem&)>& change);
  // Closes the step, repaints (the whole view after a style change, else
  // the areas; overflow: with the neighbours texts overflow into), reads
  // the cursor cell, shows the frames, marks the document modified and
  // warns once about skipped areas.
  void Finish(bool overflow);

  const std::vector<sw_dlg::TTableArea>& Areas() const { return areas_; }
  bool styleChanged = false;

 private:
  void RecordCell();
  CTableView& v_;
  std::vector<sw_dlg::TTableArea> areas_;
  bool skipped_;
  TWalkSteps steps_;
  std::uint32_t undoKind_, subKind_;
  std::set<std::uint16_t> recordedStyles_;
  bool cellRecorded_ = false;
  bool cellDirty_ = false;
};

}  // namespace dv_grid
