// The thumbnail view of a palette page: it offers the variants (elements)
// of one instrument class, each drawn as a small picture with a caption,
// and remembers which one is selected. A page subclasses it to say how
// many variants there are, what they are called, how to draw one, which
// class to create and how to fill a dropped instrument in.
//
// This header holds the operations pages build on: the element operations
// with their base answers, the thumbnail size, the element count taken by
// ContentUpdated and the selection. Laying the elements out in a grid,
// caching their pictures, scrolling and dragging belong to the palette's
// own module and join these operations there.
//
// Ownership: a view belongs to the container that made it (its child
// view). Threads: the GUI thread. Errors: none; an index outside the
// elements is ignored.
#pragma once

#include "qk/types.h"
#include "views/vcore.h"
#include "views/vview.h"

namespace qk_vinst {
class CInstrument;
}

namespace qk_pal {

using qk::DWORD;
using qk::INT;

class CThumbnailContainer;

// The size of a picture before the page sets its own.
inline constexpr INT kDefaultThumbnailSize = 64;
// GetElemClassHandle of an element that makes no instrument.
inline constexpr DWORD kNoClassHandle = 0xFFFFFFFF;
// GetSelIndex while nothing is selected.
inline constexpr INT kNoSelection = -1;

class CThumbnailView : public view::CView {
 public:
  // --- Element operations (indices from 0 to GetElemCount() - 1) -------------------------
  // Acquires what RenderElem needs (base: nothing).
  virtual void InitElem(INT index);
  // Lets go of what InitElem acquired (base: nothing).
  virtual void DoneElem(INT index);
  // The element's natural size and whether it may be stretched to the
  // thumbnail (base: 0 x 0, stretch).
  virtual void GetElemSize(INT index, INT& width, INT& height, bool& stretch);
  // Draws the element at its natural size with its top-left corner at
  // 0, 0 through the framework's graphics (base: nothing).
  virtual void RenderElem(INT index);
  virtual DWORD GetElemCount();
  // The caption (base: empty).
  virtual void GetElemText(INT index, DWORD high, char* text);
  // The instrument class the element makes (base: kNoClassHandle).
  virtual DWORD GetElemClassHandle(INT index);
  // A new instrument was made from the element: the page fills it in
  // (base: nothing).
  virtual void DropCompleted(INT index, qk_vinst::CInstrument* instrument);

  // --- View operations ---------------------------------------------------------------------
  // Takes the element count again (the selection is dropped when its
  // element is gone) and repaints.
  virtual void ContentUpdated();
  virtual void GetThumbnailSize(INT& width, INT& height);
  virtual void SetThumbnailSize(INT width, INT height);
  virtual INT GetSelIndex();
  // Selects an element; an index outside the elements selects none.
  virtual void SetSelIndex(INT index);

  // The container that made the view (set by its Init).
  CThumbnailContainer* Container = nullptr;
  // The element count ContentUpdated took last.
  DWORD ElemCount() const { return elemCount_; }

 private:
  INT thumbWidth_ = kDefaultThumbnailSize;
  INT thumbHeight_ = kDefaultThumbnailSize;
  DWORD elemCount_ = 0;
  INT selected_ = kNoSelection;
};

}  // namespace qk_pal
