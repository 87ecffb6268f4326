// A palette page: the node that frames one thumbnail view (made by
// CreateThumbnailView, which a page overrides to make its own view) and
// hands the environment's requests on to it.
//
// A library's page is made as: the container subclass, Init with the
// page's rectangle, SetThumbnailSize, ContentUpdated; the instrument
// manager ends it through DonePalette.
//
// Ownership: the container owns its view (registered as its child, ended
// with it). Threads: the GUI thread. Errors: none.
#pragma once

#include "qk_pal/palette_node.h"
#include "qk_pal/thumbnail_view.h"

namespace qk_pal {

class CThumbnailContainer : public CAbstractPaletteNode {
 public:
  // Takes the rectangle and makes the view over it (CreateThumbnailView).
  void Init(INT x, INT y, INT width, INT height);
  void Done() override;

  // Makes the page's view for a rectangle and initialises it with it
  // (base: a plain CThumbnailView).
  virtual void CreateThumbnailView(CThumbnailView*& view, const vcore::TRect& rect);
  // The view takes the element set again.
  virtual void ContentUpdated();
  virtual void GetThumbnailSize(INT& width, INT& height);
  virtual void SetThumbnailSize(INT width, INT height);
  // The view's selection; kNoSelection without a view.
  virtual INT GetSelIndex();
  virtual void SetSelIndex(INT index);
  // The view's DropCompleted with its selected element.
  bool FillInstrumentWithSelectedData(DWORD high, char* message, qk_vinst::CInstrument* instrument) override;

  CThumbnailView* View() const { return view_; }

 private:
  CThumbnailView* view_ = nullptr;
};

// Run once: starts the framework modules the palette paints with.
void Init_();

}  // namespace qk_pal
