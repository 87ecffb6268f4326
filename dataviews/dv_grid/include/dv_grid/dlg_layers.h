// The layer settings box "Nastavení vrstvy" (module sw_dlg2): the table's
// layers by name, added ("Přidat"), inserted ("Vložit"), renamed
// ("Přejmenovat"), deleted ("Smazat") and moved up and down. Names go into
// the layer list and the formula engine directly; what moves the cells is
// asked of the owning table view by messages (kind 0x2000, the layer in
// Info): 2348 a layer was renamed, 2352 a layer was appended, 2353 insert an empty layer at Info,
// 2354 delete layer Info, 2357 swap layers Info and Y.
//
// Ownership: DoLayerNames makes the box, runs it and frees it; the box only
// points at the list, the engine and the view. Threads: the GUI thread.
// Errors: a refused name is told in a message box ("Upozornění") and the
// layers stay as they were; at least 1 and at most 64 layers.
#pragma once

#include <cstdint>
#include <string>

#include "dv_grid/sw_dlg.h"
#include "views/vtool.h"

namespace sw_dta {
class CLayerList;
}
namespace sw_expr {
class CTableExprEngine;
}

namespace sw_dlg2 {

enum : std::uint32_t {
  cmLayerAppend = 2341,
  cmLayerInsert = 2351,
  cmLayerRename = 2326,
  cmLayerDelete = 13,
  cmLayerUp = 2355,
  cmLayerDown = 2356,
};
// The messages to the view.
// 2348 (as the layer bar's) tells of a renamed layer.
enum : std::uint32_t {
  cmLayerRenamedInBox = 2348,
  cmLayerAppended = 2352,
  cmInsertLayerAt = 2353,
  cmDeleteLayerAt = 2354,
  cmSwapLayers = 2357,
};

class CLayerNameBox : public sw_dlg::CDialogBox {
 public:
  // layer: the caller's current layer, in and (the selected line) out.
  void Init(const vcom::CRect& rect, sw_dta::CLayerList* layers, sw_expr::CTableExprEngine* engine,
            view::CNodeView* view, std::int32_t* layer);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;

  vcont::CEditBox* Name = nullptr;
  vcont::CListBox* List = nullptr;
  vcont::CButton* Append = nullptr;
  vcont::CButton* Insert = nullptr;
  vcont::CButton* Rename = nullptr;
  vcont::CButton* Delete = nullptr;
  vtool::CToolButton* Up = nullptr;
  vtool::CToolButton* Down = nullptr;

 private:
  // The typed name, checked (upper-cased) against the reserved characters
  // and the engine's names (own: the layer's own old name, no clash).
  bool CheckName(std::string& name, const std::string& own);
  void Tell(std::uint32_t code, std::int32_t a, std::int32_t b = 0);
  void SetButtons();
  using view::CView::Select;
  void Select(std::int32_t line);
  std::int32_t Count() const;
  sw_dta::CLayerList* layers_ = nullptr;
  sw_expr::CTableExprEngine* engine_ = nullptr;
  view::CNodeView* view_ = nullptr;
  std::int32_t* layer_ = nullptr;
  std::int32_t selected_ = 1;
};

std::uint32_t DoLayerNames(view::CNodeView* view, sw_dta::CLayerList* layers, sw_expr::CTableExprEngine* engine,
                           std::int32_t* layer);

}  // namespace sw_dlg2
