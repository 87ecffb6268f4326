// The numeric control converter: the control's two box modes become a form
// with a text field that shows the value and posts a new one; its five
// picture modes show the instrument's picture inside an element whose
// click calls the page script with the instrument's number, a content code
// and its range, and a hidden form carries the new value back. In the
// httpd text: the forms entry, the form call, the value and login
// expressions, the static variable that takes a value when the control
// writes to no global data element, and for the picture modes the image
// item, the range procedure and its call.
//
// The page position is one pixel higher than the instrument's. A mode the
// control does not offer writes no HTML and no entries of its own.
//
// Ownership, threads and errors: as the converter base (converter.h).
#pragma once

#include <string>

#include "qkw_http/converter.h"

namespace qkw_http {

class CNumericControlConverter : public CInstrumentConverter {
 public:
  void WritePageHTML(CPageWriter* writer, INT refresh) override;
  void WriteForms(dv_note::CTextView* view) override;
  void WriteFormCalls(dv_note::CTextView* view) override;
  void WriteExpressions(dv_note::CTextView* view) override;
  void WriteStatic(dv_note::CTextView* view) override;
  void WriteInstruments(dv_note::CTextView* view) override;
  void WriteProcedures(dv_note::CTextView* view) override;
  void WriteCalls(dv_note::CTextView* view) override;

 protected:
  bool BoxMode() const;
  bool PictureMode() const;
  // The box form: its element, the form, the text field named field (with
  // the instrument's height or only its width) and the call's field.
  void WriteBoxForm(CPageWriter& writer, const std::string& field, bool withHeight);
  // The box's login expression, with access checks on.
  void WriteBoxLogin(dv_note::CTextView* view);
  // The static variable that takes a posted value when the control writes
  // to no global data element.
  void WriteUpdateVariable(dv_note::CTextView* view, const char* type);
};

}  // namespace qkw_http
