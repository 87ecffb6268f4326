// The "O souboru" box of a table (module sw_dlg2): the document's file
// name, its length, the table format this program writes, the version the
// file was read in and the counts of layers, formulas, embedded DataViews
// and undo steps, from a TInfo record the table view fills.
//
// Ownership: DoFileInfo makes the box, runs it and frees it; the box and
// its pane only point at the record. Threads: the GUI thread. Errors:
// none; closing the box by its frame is the same as OK.
#pragma once

#include <cstdint>

#include "dv_grid/sw_dlg.h"
#include "dv_grid/tableview.h"

namespace sw_dlg2 {

// The record the box shows (dv_grid::TInfo): version, path, length and
// the counts of layers, formulas, DataViews and undo steps.
using TInfo = dv_grid::TInfo;
enum : std::uint32_t { ifLayers = 0, ifExpressions = 1, ifDataViews = 2, ifUndo = 3 };
// The version of the table format this program writes.
inline constexpr std::uint32_t kTableFormatVersion = 0x30020;

class CInfoPane : public sw_dlg::COptionPane {
 public:
  void Init(const TInfo* info);
  void PaintView() override;
  // The text of a line (0 to 7) as the pane paints it: label and value.
  void Line(std::uint32_t line, std::string& label, std::string& value) const;
  static constexpr std::uint32_t kLines = 8;

 private:
  const TInfo* info_ = nullptr;
  std::int32_t strip_ = 32;
};

class CInfoBox : public sw_dlg::CPaneBox {
 public:
  void Init(const vcom::CRect& rect, const TInfo* info);
  // A close request is OK.
  void ReceiveEvent(vcore::TEvent* event) override;
};

// Runs the box modally on the owner; its result (4).
std::uint32_t DoFileInfo(view::CNodeView* owner, const TInfo* info);

}  // namespace sw_dlg2
