// Helpers the sheet's sources share: typed views of the list and tree
// elements and the conversion of a sheet rectangle to a view rectangle.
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

}  // namespace sheetlib_
