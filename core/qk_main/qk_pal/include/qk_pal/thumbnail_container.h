// A palette page: the node that frames one thumbnail view (made by
// CreateThumbnailView, which a page overrides to make its own view) with
// a vertical scroll bar, and hands the environment's requests on to it.
//
// A library's page is made as: the container subclass, Init with the
// page's rectangle, SetThumbnailSize, ContentUpdated; the instrument
// manager ends it through DonePalette.
//
// The view lies inside a sunken frame of 2 pixels; when its content is
// deeper than that, the scroll bar stands at the right and the view
// narrows by its width. The scroll bar's notices (66, 67), the view's
// cmScrollTo and the wheel move the view's vertical offset.
//
// Ownership: the container owns its view and its scroll bar (registered as
// its children, ended with it). Threads: the GUI thread. Errors: none.
#pragma once

#include "qk_pal/palette_node.h"
#include "qk_pal/thumbnail_view.h"
#include "views/vscroll.h"

namespace qk_pal {

// The scroll bar's notices: a new position, and the thumb released.
inline constexpr std::uint32_t ncScrollMoved = 66;
inline constexpr std::uint32_t ncScrollReleased = 67;
// The frame around the view.
inline constexpr INT kContainerFrame = 2;
// The wheel's delta of one notch.
inline constexpr INT kWheelNotch = 120;

class CThumbnailContainer : public CAbstractPaletteNode {
 public:
  // Takes the rectangle and makes the scroll bar and the view over it
  // (CreateThumbnailView).
  void Init(INT x, INT y, INT width, INT height);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const TRect& rect) override;
  void PaintView() override;

  // The view takes the element set again; the scroll bar goes back to the
  // top and element 0 is selected.
  virtual void ContentUpdated();
  virtual void GetThumbnailSize(INT& width, INT& height);
  // Forwards, then lays the container out again.
  virtual void SetThumbnailSize(INT width, INT height);
  virtual void GetThumbnailOuterSize(INT& width, INT& height);
  // The view's selection; kNoSelection without a view.
  virtual INT GetSelIndex();
  // The view's selection, scrolled into view.
  virtual void SetSelIndex(INT index);
  // Makes the page's view for a rectangle and initialises it with it
  // (base: a plain CThumbnailView).
  virtual void CreateThumbnailView(CThumbnailView*& view, const TRect& rect);
  // The view's DropCompleted with its selected element; true.
  bool FillInstrumentWithSelectedData(DWORD high, char* message, qk_vinst::CInstrument* instrument) override;
  void SetDragDisabled(bool disabled) override;

  CThumbnailView* View() const { return view_; }
  view::CScrollBar* ScrollBar() const { return scrollBar_; }
  // The scroll bar stands (shown and enabled).
  bool ScrollBarShown() const;

 private:
  // Moves the view to a new offset by shifting what it shows.
  void ScrollViewTo(INT offset, bool paintNow);
  // Sends the container the scroll bar's notice of its present position.
  void ScrolledByBar();
  CThumbnailView* view_ = nullptr;
  view::CScrollBar* scrollBar_ = nullptr;
};

// Run once: starts the framework modules the palette paints with (the
// libraries' start chains start the core's modules themselves).
void Init_();

}  // namespace qk_pal
