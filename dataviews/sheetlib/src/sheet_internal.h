// Helpers the sheet's sources share: typed views of the list and tree
// elements, the conversion of a sheet rectangle to a view rectangle, the
// font of a column's cells and the trimming of cell texts.
#pragma once

#include "sheetlib/elements.h"
#include "views/vscreen.h"

namespace sheetlib_ {

inline sheetlib::CColumnListElem* Col(vlist::CBListElem* e) { return static_cast<sheetlib::CColumnListElem*>(e); }
inline sheetlib::CNodeCellTreeElem* Node(vtree::CAVLTreeElem* e) {
  return static_cast<sheetlib::CNodeCellTreeElem*>(e);
}
inline sheetlib::CTableTreeElem* Table(vtree::CAVLTreeElem* e) { return static_cast<sheetlib::CTableTreeElem*>(e); }
inline vcore::TRect ToViewRect(const vcom::CRect& r) { return vcore::TRect{r.x, r.y, r.width, r.height}; }

// The font of a column's cells when the data source gives none: the
// column's own, else the table's.
inline vgr::HFONT ColumnFont(const sheetlib::CColumnListElem* c, const sheetlib::CTableTreeElem* t) {
  return c->Font ? c->Font : t->TableFont();
}

// The icon beside the text takes room (it is not centred over the text).
inline bool IconBeside(const sheetlib::CColumnListElem* c) {
  return (c->Flags & sheetlib::cfIcon) && !(c->IconAlign & sheetlib::alCenter);
}

// Cuts leading and trailing blanks and tabs off the text in place.
inline char* Trim(char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  char* end = text;
  while (*end) ++end;
  while (end > text && (end[-1] == ' ' || end[-1] == '\t')) --end;
  *end = '\0';
  return text;
}

// Stock contexts the view uses beside its own: the title-row papers, the
// selected look while the view is selected and while it is not (the
// latter is also the headers' context), and the border.
inline constexpr std::uint32_t kTitlePaperContext = 10;
inline constexpr std::uint32_t kViewContext = 12;
inline constexpr std::uint32_t kSelectedContext = sheetlib::kSelectedCellContext;
inline constexpr std::uint32_t kHeaderContext = sheetlib::kUnfocusedSelectionContext;
inline constexpr std::uint32_t kBorderContext = 35;

}  // namespace sheetlib_
