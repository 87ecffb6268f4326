// The string control converter (string_control_converter.h).
#include "qkw_http/string_control_converter.h"

#include <string>

#include "qk_vinst/instrument.h"

namespace qkw_http {

namespace {

// Writes the box of a string control into the page and its lines into the script, adding to what
// the base converter writes. The page part appears only for a chosen instrument with a reader, and
// the reader's Mode decides whether it is an edit box.
constexpr const char* kEditBoxMode = "edit_box";

}  // namespace

void CStringControlConverter::WritePageHTML(CPageWriter* writer, INT refresh) {
  CInstrumentConverter::WritePageHTML(writer, refresh);
  if (!Chosen || Reader == nullptr) return;
  WriteNameComment(*writer);
  WriteBoxForm(*writer, std::string(UniqueName) + "_", std::string(Reader->Mode) == kEditBoxMode);
}

void CStringControlConverter::WriteForms(dv_note::CTextView* view) {
  if (Reader == nullptr || view == nullptr) return;
  if (Reader->Output[0] != '\0') {
    CInstrumentConverter::WriteForms(view);
    return;
  }
  // Reached only without an output. For number 7 and unique name box the line is box_ =
  // UpdateInstrument_7;
  AppendLine(view, std::string(UniqueName) + "_ = UpdateInstrument_" + NumberText + ";");
}

void CStringControlConverter::WriteExpressions(dv_note::CTextView* view) {
  if (Reader == nullptr) return;
  CInstrumentConverter::WriteExpressions(view);
  WriteBoxLogin(view);
}

void CStringControlConverter::WriteStatic(dv_note::CTextView* view) { WriteUpdateVariable(view, "string"); }

void CStringControlConverter::WriteInstruments(dv_note::CTextView* view) { CInstrumentConverter::WriteInstruments(view); }
void CStringControlConverter::WriteProcedures(dv_note::CTextView*) {}
void CStringControlConverter::WriteCalls(dv_note::CTextView*) {}

}  // namespace qkw_http
