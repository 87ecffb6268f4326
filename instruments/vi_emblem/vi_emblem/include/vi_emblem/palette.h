// The palette pages of the symbol classes: a page container and its
// thumbnail view, made for a class from its palette table (element count,
// thumbnail size, drop size and the variant an element shows). An element
// is drawn by an instrument of the class made through the global
// instrument manager for that drawing only; a dropped instrument gets the
// element's variant and the drop size at its own position.
//
// Ownership: the container belongs to the development environment's
// palette, its view to the container. Threads: the GUI thread. Errors: an
// element whose class is not registered or cannot be made stays empty.
#pragma once

#include "qk/types.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "qk_vinst/instrument.h"

namespace vi_emblem {

struct TPaletteTable {
  const char* Keyword;
  qk::DWORD Count;
  qk::INT ThumbnailWidth, ThumbnailHeight;
  qk::INT DropWidth, DropHeight;  // 0: the variant sets the size
  // Sets the element's variant fields; thumbnail: also the shown value of
  // the picture.
  void (*SetVariant)(qk_vinst::CInstrument* instrument, qk::DWORD index, bool thumbnail);
  // The elements' texts (CP1250, Count of them), or null for none.
  const char* const* Texts = nullptr;
  // Drawn over an element's picture after the instrument painted it.
  void (*Overlay)(qk::DWORD index) = nullptr;
  // The page's own thumbnail view in place of live instruments (the
  // caller initialises it), or null.
  qk_pal::CThumbnailView* (*MakeView)(const TPaletteTable& table) = nullptr;
};

class CSymbolThumbnailView : public qk_pal::CThumbnailView {
 public:
  explicit CSymbolThumbnailView(const TPaletteTable& table) : table_(table) {}
  void GetElemSize(qk::INT index, qk::INT& width, qk::INT& height, bool& stretch) override;
  void RenderElem(qk::INT index) override;
  qk::DWORD GetElemCount() override { return table_.Count; }
  void GetElemText(qk::INT index, qk::DWORD high, char* text) override;
  qk::DWORD GetElemClassHandle(qk::INT index) override;
  void DropCompleted(qk::INT index, qk_vinst::CInstrument* instrument) override;

 private:
  const TPaletteTable& table_;
};

class CSymbolThumbnailContainer : public qk_pal::CThumbnailContainer {
 public:
  explicit CSymbolThumbnailContainer(const TPaletteTable& table) : table_(table) {}
  void CreateThumbnailView(qk_pal::CThumbnailView*& view, const vcore::TRect& rect) override;

 private:
  const TPaletteTable& table_;
};

// A new page of the table's class in the rectangle.
qk_pal::CAbstractPaletteNode* MakePalettePage(const TPaletteTable& table, qk::INT x, qk::INT y, qk::INT width,
                                              qk::INT height);

}  // namespace vi_emblem
