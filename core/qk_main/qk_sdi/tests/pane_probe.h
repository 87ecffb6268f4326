// The probes the inspector's tests and benchmark read beside the editors'
// fixture (an instrument of the fixture would change what the other
// editors' tests list): a probe with its own edit panes ("panes", a note,
// a grid) and a probe with a long list of values, each compiled from its
// section text into an unregistered instrument of the fixture's compiler.
//
// Ownership: the caller ends what it gets (qk_vinst::DestroyInstrument).
// Threads: the GUI thread. Errors: null when the section does not compile.
#pragma once

#include <string>

#include "dv_note/textview.h"
#include "qk_comp/compiler.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"

namespace qk_edit_host {

// The reading flags of an edited copy.
inline constexpr qk::DWORD kCopyReadingFlags = 27;

inline qk_vinst::CInstrument* CompileSection(qk_comp::CCompiler* c, const std::string& text) {
  dv_note::CTextView view;
  view.Clear();
  view.InsertText(text.data(), qk::DWORD(text.size()));
  qk_vinst::TErrorRecord error;
  qk_vinst::CInstrument* read = nullptr;
  if (!c || !c->ReadInstrumentFromText(error, &view, true, kCopyReadingFlags, 0, read)) return nullptr;
  return read;
}

// "probe fourth" with a cell, a sheet and a tab pane.
inline qk_vinst::CInstrument* ReadPaneProbe(qk_comp::CCompiler* c) {
  return CompileSection(c,
                        "probe fourth;\r\n  owner = background;\r\n  position = 600, 10, 80, 40;\r\n  count = 4;\r\n"
                        "  panes;\r\n  note = 'it''s';\r\n  grid = 1, 2, 3;\r\nend_probe;\r\n");
}

// "probe big" whose list "values" holds items numbers.
inline qk_vinst::CInstrument* ReadListProbe(qk_comp::CCompiler* c, int items) {
  std::string text = "probe big;\r\n  owner = background;\r\n  position = 0, 0, 80, 40;\r\n  count = 3;\r\n  values = ";
  for (int i = 0; i < items; ++i) text += (i ? ", " : "") + std::to_string(i);
  return CompileSection(c, text + ";\r\nend_probe;\r\n");
}

}  // namespace qk_edit_host
