// The tab switch converter: the tab switch drawn in HTML (a frame, for top
// and bottom tabs an interior, one element per tab whose click selects the
// page of the tab's panel) with its colours taken from the instrument when
// the page is served, through three colour expressions of the httpd text.
//
// A tab's panel is looked up among the chosen panels by PanelPages, which
// the selection code sets; without it, or for a panel that is not chosen,
// the tab selects no page ("null"). A converter without its page document
// writes the frame and the interior but no tabs. Titles are escaped for
// HTML.
//
// Ownership, threads and errors: as the converter base (converter.h).
#pragma once

#include <functional>

#include "qkw_http/converter.h"

namespace qkw_http {

// The page number of the chosen panel of that name; false when none.
using TPanelPageLookup = std::function<bool(const char* name, INT& page)>;

class CTabSwitchConverter : public CInstrumentConverter {
 public:
  BYTE NoFrame = 0;
  TPanelPageLookup PanelPages;

  void WritePageHTML(CPageWriter* writer, INT refresh) override;
  void WriteForms(dv_note::CTextView* view) override;
  void WriteFormCalls(dv_note::CTextView* view) override;
  void WriteExpressions(dv_note::CTextView* view) override;
  void WriteStatic(dv_note::CTextView* view) override;
  void WriteInstruments(dv_note::CTextView* view) override;
  void WriteProcedures(dv_note::CTextView* view) override;
  void WriteCalls(dv_note::CTextView* view) override;
};

}  // namespace qkw_http
