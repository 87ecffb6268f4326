// The sort box of the table, "Řadit" (module sw_dlg): by rows or by
// columns, and up to three keys, each a cell reference inside the block
// (sorting rows, its column is the key; sorting columns, its row) with
// ascending or descending order.
//
// OK checks the keys in order: a text that is no cell reference, or one
// whose key lies outside the block, is refused with "Nesprávně zadaný
// klíč!" and the box stays open; an empty text leaves its key at -1. The
// record is written only when every key is valid; Cancel changes nothing.
// Enter in a key field moves to the next control. Ownership, threads and
// errors: sw_dlg.h.
#pragma once

#include <cstdint>

#include "dv_grid/dlg_bodybox.h"
#include "dv_grid/layers.h"
#include "dv_grid/tablesort.h"

namespace sw_dlg {

inline constexpr std::uint32_t kSortKeys = 3;
inline constexpr std::uint32_t kKeyTextHigh = 32;

class CSortBox : public CBodyBox {
 public:
  // Rows count from 0; the layer list is not read.
  void Init(const vcom::CRect& rect, sw_dta::CLayerList* layers, std::int32_t firstRow, std::int32_t firstColumn,
            std::int32_t lastRow, std::int32_t lastColumn, TParamsRec* params);
  void ReceiveEvent(vcore::TEvent* event) override;
  vcont::CButtonGroup* Orientation = nullptr;
  vcont::CButtonGroup* Order[kSortKeys] = {};
  vcont::CEditBox* Key[kSortKeys] = {};

 protected:
  bool Accept() override;

 private:
  TParamsRec* params_ = nullptr;
  std::int32_t firstRow_ = 0, firstColumn_ = 0, lastRow_ = 0, lastColumn_ = 0;
};

bool DoSortBox(view::CNodeView* owner, sw_dta::CLayerList* layers, std::int32_t firstRow, std::int32_t firstColumn,
               std::int32_t lastRow, std::int32_t lastColumn, TParamsRec* params);

}  // namespace sw_dlg
