// A page of the instrument palette: a node view that an instrument library
// (or the panel) makes for one class and the instrument manager disposes
// through Done. The development environment asks the page to fill in an
// instrument dropped from it.
//
// Ownership: the maker allocates the node; DoneInstrumentPalette ends it
// and the library that made it releases it. Threads: the GUI thread.
// Errors: FillInstrumentWithSelectedData answers false with the text in
// the caller's buffer.
#pragma once

#include "qk/types.h"
#include "views/vcont.h"

namespace qk_vinst {
class CInstrument;
}

namespace qk_pal {

class CAbstractPaletteNode : public view::CDBNodeView {
 public:
  // Ends the page and frees it; the node must not be used afterwards.
  virtual void DonePalette() {
    Done();
    delete this;
  }
  // Fills a new instrument of the page's class in as the variant chosen on
  // the page; a page without variants leaves it as made.
  virtual bool FillInstrumentWithSelectedData(qk::DWORD high, char* message, qk_vinst::CInstrument* instrument) {
    (void)high;
    (void)message;
    (void)instrument;
    return true;
  }
  // Stops (or allows again) dragging variants off the page.
  virtual void SetDragDisabled(bool disabled) { (void)disabled; }
};

}  // namespace qk_pal
