// The text view writer: parameter and channel map lines into a text view.
#include "qk_pdt/writer.h"

#include "dv_note/textview.h"
#include "rtbase/str.h"

namespace qk_pdt {

namespace {
constexpr char kLineEnd[] = "\r\n";
constexpr char kKeyIndent[] = "  ";
constexpr char kKeyAssign[] = " = ";
}  // namespace

void CTextViewWriter::WriteText(DWORD high, const char* text) {
  // Without a view the text is dropped.
  if (view == nullptr) return;
  DWORD n = rtbase::StrLength(high, text);
  if (n > 0) view->InsertText(text, n);
}

// The size of the array counts the terminating zero, so one is taken off.
void CTextViewWriter::NewLine() { WriteText(sizeof kLineEnd - 1, kLineEnd); }

void CTextViewWriter::WriteLine(DWORD high, const char* text) {
  WriteText(high, text);
  NewLine();
}

void CTextViewWriter::WriteSectionLine(DWORD high, const char* text) {
  // high is the index of the last character, so 0 writes a one-character text.
  WriteText(0, "[");
  WriteText(high, text);
  WriteText(0, "]");
  NewLine();
}

// A key abc comes out as two spaces, abc and an equals sign between spaces, and the value follows
// on the same line.
void CTextViewWriter::WriteKeyStart(DWORD high, const char* text) {
  WriteText(sizeof kKeyIndent - 1, kKeyIndent);
  WriteText(high, text);
  WriteText(sizeof kKeyAssign - 1, kKeyAssign);
}

void CTextViewWriter::WriteComma() {
  if (view) view->InsertChar(',');
}

}  // namespace qk_pdt
