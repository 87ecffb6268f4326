// The string control converter: the edit line that sets a text becomes a
// form with one text field that shows the current text and posts a new
// one, named after the converter's unique name; the field has the
// instrument's height only in the "edit_box" mode. In the httpd text: the
// forms entry, the form call (as the numeric control's), the value and
// login expressions, the string variable that takes the posted text when
// the control writes to no global data element, and the image item.
//
// Ownership, threads and errors: as the converter base (converter.h).
#pragma once

#include "qkw_http/control_converter.h"

namespace qkw_http {

class CStringControlConverter : public CNumericControlConverter {
 public:
  void WritePageHTML(CPageWriter* writer, INT refresh) override;
  void WriteForms(dv_note::CTextView* view) override;
  void WriteExpressions(dv_note::CTextView* view) override;
  void WriteStatic(dv_note::CTextView* view) override;
  void WriteInstruments(dv_note::CTextView* view) override;
  void WriteProcedures(dv_note::CTextView* view) override;
  void WriteCalls(dv_note::CTextView* view) override;
};

}  // namespace qkw_http
