// The embedded page converter: an alarm viewer's place on the page holds
// an inline frame whose document the httpd instrument builds when it is
// asked for: the converter writes the procedure that produces the whole
// document (the alarm table from the viewer's column names and cells) and
// the page item that serves it. Column names and cells are written with
// "&", "<", ">" and both quotes replaced by character references, so no
// text of the alarms can end a cell or a tag.
//
// A timed viewer's document refreshes itself: its head names the time
// step divided by 100. The frame is not shifted by a pixel (the controls'
// forms are).
//
// Ownership, threads and errors: as the converter base (converter.h).
#pragma once

#include "qkw_http/converter.h"

namespace qkw_http {

class CEmbeddedPageConverter : public CInstrumentConverter {
 public:
  void WritePageHTML(CPageWriter* writer, INT refresh) override;
  void WriteProcedures(dv_note::CTextView* view) override;
  void WritePages(dv_note::CTextView* view) override;
  // None of the base's entries: no value, no login, no image.
  void WriteForms(dv_note::CTextView* view) override;
  void WriteFormCalls(dv_note::CTextView* view) override;
  void WriteExpressions(dv_note::CTextView* view) override;
  void WriteStatic(dv_note::CTextView* view) override;
  void WriteInstruments(dv_note::CTextView* view) override;
  void WriteCalls(dv_note::CTextView* view) override;
};

}  // namespace qkw_http
