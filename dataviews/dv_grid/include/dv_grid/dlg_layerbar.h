// The layer bar at the foot of a table view with layers (module sw_dlg2):
// four navigation buttons (first, previous, next, last layer) and a tab
// per layer with its name, the current one white and in front. A left
// press brings the bar's window forward; a left click on a tab or a
// button asks the table view to switch (message 2347, the layer in Info);
// a right click renames the tab's layer in the name box ("Jméno vrstvy")
// and tells the view (message 2348). The bar never
// switches layers itself: the view does, and gives the bar its current
// layer back (SetCurrent, SetLayerW, PaintViewLayer).
//
// Ownership: the table view makes the bar among its friend views and ends
// it with them; the bar owns its buttons and only points at the view, the
// layer list and the formula engine. Threads: the GUI thread. Errors: a
// refused name (a character the formula language reserves, or a name the
// engine already knows) is told in a message box and the old name stays.
#pragma once

#include <cstdint>
#include <vector>

#include "views/vtool.h"
#include "views/vview.h"

namespace sw_dta {
class CLayerList;
}
namespace sw_expr {
class CTableExprEngine;
}

namespace sw_dlg2 {

// The navigation buttons' commands and the messages to the table view.
inline constexpr std::uint32_t cmFirstLayer = 2343;
inline constexpr std::uint32_t cmLastLayer = 2344;
inline constexpr std::uint32_t cmPrevLayerTab = 2345;
inline constexpr std::uint32_t cmNextLayerTab = 2346;
inline constexpr std::uint32_t cmLayerChosen = 2347;
inline constexpr std::uint32_t cmLayerRenamed = 2348;
// The bar's height and its buttons' size at 96 dots per inch.
inline constexpr std::int32_t kLayerBarHeight = 16;

class CLayerBar : public view::CNodeView {
 public:
  // rect's x, y and width; view: the table view told of the choices (may
  // be null: the bar then only shows the tabs). renameAllowed, when set,
  // says whether a right click may rename.
  void Init(const vcore::TRect& rect, sw_dta::CLayerList* layers, sw_expr::CTableExprEngine* engine,
            view::CNodeView* view);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const vcore::TRect& rect) override;
  void PaintView() override;
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;

  // Counts the tabs that fit from the first shown layer.
  void SetLayerW();
  void SetButtons();
  // All the tabs; one tab painted again as the current one or as one not
  // current, its neighbours as they are, without painting the bar whole.
  void PaintLayer();
  void PaintSelectLayer(std::int32_t layer);
  void PaintDeselectLayer(std::int32_t layer);
  void PaintViewLayer();
  void SetCurrent(std::int32_t layer) { current_ = layer; }
  std::int32_t Current() const { return current_; }
  std::int32_t FirstShown() const { return first_; }
  std::int32_t ShownTabs() const { return shown_; }
  std::int32_t TabStart() const { return tabStart_; }
  // The layer whose tab holds the point (bar coordinates); 0 for none.
  std::int32_t HitTab(std::int32_t x, std::int32_t y);
  // The left edge of a shown tab's name area (x(i)); -1 for a tab not shown.
  std::int32_t TabX(std::int32_t layer);
  std::int32_t NameWidth(std::int32_t layer);
  vtool::CToolButton* Button(std::uint32_t command);
  // The table view's flag that allows renaming (null: always).
  const bool* RenameAllowed = nullptr;

 private:
  void Scroll();
  void PaintTab(std::int32_t layer, std::int32_t x, bool current, bool first);
  // The bar's paper and its tabs with that one in front (0: none).
  void PaintTabs(std::int32_t current);
  void PaintOneTab(std::int32_t layer, std::int32_t current);
  void Choose(std::int32_t layer);
  // To the layer beside the current one.
  void StepTo(std::int32_t layer);
  void Rename(std::int32_t layer);
  void Tell(std::uint32_t code, std::uint32_t info);
  std::int32_t LayerCount() const;
  view::CNodeView* view_ = nullptr;
  sw_dta::CLayerList* layers_ = nullptr;
  sw_expr::CTableExprEngine* engine_ = nullptr;
  vgr::TGContext gc_{};
  std::int32_t tabStart_ = 85;
  std::int32_t height_ = kLayerBarHeight;
  std::int32_t current_ = 1, first_ = 1, shown_ = 8;
  std::vector<vtool::CToolButton*> buttons_;
};

}  // namespace sw_dlg2
