// The icon palette (vdlg::CPalette): a pane of icon items laid out in rows
// that the user selects, hovers and drags. The palette fills itself through
// its callbacks: InitializeUsingCallBack asks GetItemCount and GetItem for
// every position, SetVisibility asks IsItemVisible of every item again. An
// item shows its icon centred in a cell and, with labels on, its text
// below; the cell is the widest (highest) icon plus the spares.
//
// The palette reports to its receiver (Receiver, else the top-level view)
// with events of kind 0x1000 whose Data is the palette:
//   320  the mouse came to rest on an item (HoverItem names it)
//   321  the selection changed (a press on an item or off every item)
//   323  an item was pressed with the right button (it is selected first)
// and takes command 325 (kind 0x1000 or 0x2000): lay the items out again.
//
// Items that need more rows than the pane shows scroll: a vertical bar
// beside the pane moves them by its thumb, its arrows (a row a step) and
// the mouse wheel over the items.
//
// Dragging an item: a left press on an item with pfDraggable and a move of
// kDragStart pixels with the button held start a drag; every later move
// calls DragItem with drop FALSE and the release calls it with drop TRUE.
//
// Ownership: the palette owns its items, its pane and its bar; icons are
// not owned.
// Threads: the GUI thread. Errors: positions outside the items are
// ignored (answered -1 or FALSE).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "views/vcont.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vscroll.h"

namespace vdlg {

// The palette's notifications and its command.
enum : std::uint32_t {
  pnMouseRest = 320,
  pnSelectionChanged = 321,
  pnContextMenu = 323,
  pcRelayout = 325,
};
// Members of an item's flags that the palette gives meaning to; the other
// members are the users' own.
enum : std::uint32_t {
  pfDraggable = 1u << 2,  // a press and a move drag the item
};
// Pixels the mouse moves with the button held before a drag starts.
inline constexpr std::int32_t kPaletteDragStart = 4;
// The spares a new palette starts with.
inline constexpr std::int32_t kDefaultSpareWidth = 19;
inline constexpr std::int32_t kDefaultSpareDepth = 4;

struct TPaletteItem {
  std::int32_t Id = -1;
  vgr::TIcon Icon = nullptr;  // not owned
  std::string Text;           // CP1250
  std::uint32_t Flags = pfDraggable;
  bool Visible = true;
};

class CPalette;

// The pane that paints the items and takes the mouse.
class CPalettePane : public vcont::CControl {
 public:
  void Init(const vcore::TRect& rect, CPalette* palette);
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;

  // Measures the widest and the highest icon of the items.
  void CountMaxIconWidth();
  // The cell of the visible items: its size, and how many fit in a row.
  std::int32_t CellWidth() const;
  std::int32_t CellDepth() const;
  std::int32_t Columns() const;

  CPalette* Palette = nullptr;
  std::int32_t MaxIconWidth = 0;
  std::int32_t MaxIconDepth = 0;

 private:
  std::int32_t pressed_ = -1;   // the draggable item pressed
  bool dragging_ = false;
  std::int32_t pressX_ = 0, pressY_ = 0;
};

class CPalette : public view::CNodeView {
 public:
  void Init(const vcore::TRect& rect);
  void Done() override;
  void NewRect(const vcore::TRect& rect) override;
  void ReceiveEvent(vcore::TEvent* event) override;

  // The callbacks: how many items, and the item of a position (FALSE: the
  // position gives none); whether an item is shown; a step of a drag of an
  // item at a point of the palette.
  virtual std::int32_t GetItemCount();
  virtual bool GetItem(std::int32_t position, TPaletteItem& item);
  virtual bool IsItemVisible(const TPaletteItem& item);
  virtual void DragItem(std::int32_t position, std::int32_t x, std::int32_t y, bool drop);
  // Told of every press, release and key the pane takes, before it acts.
  virtual void InputArrived(const vcore::TEvent& event);

  // Fills the items from the callbacks (the selection is cleared), asks
  // their visibility and lays them out.
  void InitializeUsingCallBack();
  // Asks every item's visibility again (refill: fills them first) and lays
  // them out; a selected item that is no longer shown is deselected.
  void SetVisibility(bool refill);
  // Lays the visible items out for the pane's width and repaints.
  void Relayout();

  void GetSpares(std::int32_t& width, std::int32_t& depth) const;
  void SetSpares(std::int32_t width, std::int32_t depth);
  bool ShowText() const { return showText_; }
  void SetShowText(bool show);

  // The selected item's position (-1: none); selecting with notify tells
  // the receiver 321.
  std::int32_t GetSelected() const { return selected_; }
  void SetSelected(std::int32_t position, bool notify);
  // The position of the item under a point of the palette (-1: none) and
  // the cell of a visible item in the palette's coordinates (as scrolled:
  // a cell above or below the pane lies outside it).
  std::int32_t ItemAtPoint(std::int32_t x, std::int32_t y) const;
  bool GetItemRect(std::int32_t position, vcore::TRect& rect) const;
  // The item the mouse rests on while 320 is told (-1 otherwise).
  std::int32_t HoverItem() const { return hover_; }

  // Sends a notification (kind 0x1000, Data this) to the receiver.
  void Report(std::uint32_t code);

  std::vector<TPaletteItem> Items;
  // The modifier keys (vcore::kcShift ...) of the mouse event of the
  // drag step being told.
  std::uint32_t DragModifiers = 0;
  CPalettePane* Pane = nullptr;
  // Shown while the items need more rows than the pane shows.
  view::CScrollBar* Bar = nullptr;
  view::CEventHandler* Receiver = nullptr;
  // How far the items are scrolled (pixels from their first row).
  std::int32_t ScrolledBy() const { return top_; }

 private:
  friend class CPalettePane;
  void Hovered(std::int32_t position);
  // Places the pane and the bar for the palette's size and the items.
  void Arrange();
  std::int32_t top_ = 0;
  std::int32_t spareWidth_ = kDefaultSpareWidth;
  std::int32_t spareDepth_ = kDefaultSpareDepth;
  bool showText_ = true;
  std::int32_t selected_ = -1;
  std::int32_t hover_ = -1;
  std::int32_t lastHover_ = -1;
};

}  // namespace vdlg
