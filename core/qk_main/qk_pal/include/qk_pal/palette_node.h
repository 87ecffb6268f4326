// A page of the instrument palette: a node view that an instrument library
// (or the panel) makes for one class and the instrument manager disposes
// through Done.
//
// Ownership: the maker allocates the node; DoneInstrumentPalette ends it
// and the library that made it releases it. Threads: the GUI thread.
#pragma once

#include "views/vview.h"

namespace qk_pal {

class CAbstractPaletteNode : public view::CNodeView {
 public:
  // Ends the page and frees it; the node must not be used afterwards.
  virtual void DonePalette() {
    Done();
    delete this;
  }
};

}  // namespace qk_pal
