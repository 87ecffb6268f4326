// Writing the parameter file and the channel map into a text view.
//
// The writer inserts at the view's cursor; lines end with CR LF. Without a
// view every operation does nothing. Texts are the inspector's 256-
// character strings.
//
// Ownership: the view is not owned. Threads: the window thread only.
// Errors: none; the view's own limits apply.
#pragma once
#include "qk_pdt/value.h"

namespace dv_note {
class CTextView;
}

namespace qk_pdt {

class CTextViewWriter {
 public:
  dv_note::CTextView* view = nullptr;

  void SetView(dv_note::CTextView* v) { view = v; }
  // The text, then CR LF.
  void WriteLine(DWORD high, const char* text);
  // "[" text "]", then CR LF.
  void WriteSectionLine(DWORD high, const char* text);
  // Two blanks, text and " = ", no line end.
  void WriteKeyStart(DWORD high, const char* text);
  void WriteText(DWORD high, const char* text);
  void WriteComma();
  void NewLine();
};

}  // namespace qk_pdt
