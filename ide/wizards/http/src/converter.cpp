// The instrument converter's base: numbering through the page writer, the
// parameter reader made once, the default section entries (the forms
// entry, the value expression, the image item), template lines into the
// httpd text and the login expression.
#include <cstdio>
#include <string>

#include "dv_note/textview.h"
#include "qk_comp/compiler.h"
#include "qk_comp/settings.h"
#include "qk_vinst/instrument.h"
#include "qk_wiz/requests.h"
#include "qkw_http/converter.h"
#include "qkw_http/texts.h"
#include "rtbase/str.h"

namespace qkw_http {

namespace {

// InsertLine's line number that appends.
constexpr DWORD kAppendLine = 0xFFFFFFFF;

constexpr const char* kNameComment = "  <!-- Quorvik Lab instrument name:@ -->";

constexpr const char* kLoginFormat =
    "  _login_%u_ = %s.AccessAllowed( self.GetClientUID() );  { 'style=\"cursor: not-allowed\" nac', 'onclick' };";

}  // namespace

void AppendLine(dv_note::CTextView* view, const std::string& line) { AppendLine(view, line, kLineChars); }

// A line longer than chars is cut without notice. Zero is refused early because chars - 1 would
// wrap round to the largest DWORD. A null view makes the call do nothing, so callers may pass one
// on.
void AppendLine(dv_note::CTextView* view, const std::string& line, DWORD chars) {
  if (view == nullptr || chars == 0) return;
  const std::string cut = line.size() > chars ? line.substr(0, chars) : line;
  view->InsertLine(chars - 1, cut.c_str(), kAppendLine);
}

std::string Decimal(INT value) { return std::to_string(value); }

std::string RefreshText(INT refresh) { return refresh == kNoRefresh ? "null" : Decimal(refresh); }

// Asks for the current compiler on every call. With none the checks count as off, and a set flag
// is turned into a plain 1 whatever bit it occupies.
BOOLEAN AccessChecksEnabled() {
  qk_comp::CCompiler* compiler = nullptr;
  if (!qk_wiz::GetCurrentCompiler(&compiler) || compiler == nullptr) return 0;
  return (compiler->SettingsRecord.LoginFlags & qk_comp::kLoginEnabled) != 0 ? 1 : 0;
}

CInstrumentConverter::~CInstrumentConverter() { Release(); }

// Keeps the instrument and page pointers without owning them; Release deals with the reader alone.
// The number and its text are not set here but in WritePageHTML.
void CInstrumentConverter::Init(qk_vinst::CInstrument* instrument, DWORD classHigh, const char* className,
                                CPageDocument* page) {
  Instrument = instrument;
  rtbase::StrAssign(kClassNameHigh, ClassName, classHigh, className);
  Page = page;
  UniqueName[0] = '\0';
}

// Gives an empty text instead of null when there is no instrument, so callers can join it to a
// std::string or print it with %s.
const char* CInstrumentConverter::InstrumentName() const { return Instrument != nullptr ? Instrument->Name.Text : ""; }

bool CInstrumentConverter::InOwnWindow() const {
  return Instrument != nullptr && (Instrument->StateFlags & qk_vinst::sfInWindow) != 0;
}

void CInstrumentConverter::WriteNameComment(CPageWriter& writer) const { writer.WriteValue(kNameComment, InstrumentName()); }

void CInstrumentConverter::OwnerPosition(INT& x, INT& y) const {
  // Zeroed first, so an instrument without an owner reports 0, 0.
  x = y = 0;
  if (Instrument != nullptr && Instrument->PVOwner != nullptr)
    Instrument->PVOwner->IConvertSubordinatedToSelf(x, y, Instrument);
}

// Has to run before the section writers, which build their names from the number set here. A null
// writer or an unchosen instrument uses up no number.
void CInstrumentConverter::WritePageHTML(CPageWriter* writer, INT) {
  if (writer == nullptr || !Chosen) return;
  // The instrument describes its properties to the reader once. A later call keeps that reader but
  // still takes a new number.
  if (Reader == nullptr) {
    Reader = new CParameterReader;
    Reader->SetInstrument(Instrument);
    if (Instrument != nullptr) Instrument->DescribeProperties(kOwnParameters, Reader);
  }
  // UniqueName uses the count from before NextInstrument and Number the count after it, so the
  // order of these steps fixes both. An instrument temp met at count 4 becomes temp_4.
  const std::string unique = std::string(InstrumentName()) + "_" + std::to_string(writer->InstrumentCount);
  rtbase::StrAssign(kUniqueNameHigh, UniqueName, DWORD(unique.size()), unique.c_str());
  writer->NextInstrument();
  Number = writer->InstrumentCount;
  const std::string number = std::to_string(Number);
  rtbase::StrAssign(kNumberTextHigh, NumberText, DWORD(number.size()), number.c_str());
}

// Without an output there is nothing to receive a value and the entry is left out. With output
// out, temp_4 gives temp_4_ = out;.
void CInstrumentConverter::WriteForms(dv_note::CTextView* view) {
  if (Reader == nullptr || view == nullptr || Reader->Output[0] == '\0') return;
  AppendLine(view, std::string(UniqueName) + "_ = " + Reader->Output + ";");
}

void CInstrumentConverter::WriteFormCalls(dv_note::CTextView*) {}

void CInstrumentConverter::WriteExpressions(dv_note::CTextView* view) {
  if (Reader == nullptr || view == nullptr) return;
  // The markup uses the same name as the field's value, so number 5 must read form_get_value_5_ in
  // both.
  AppendLine(view, std::string("form_get_value_") + NumberText + "_ = " + InstrumentName() + ".GetValue();");
}

void CInstrumentConverter::WriteStatic(dv_note::CTextView*) {}

void CInstrumentConverter::WriteInstruments(dv_note::CTextView* view) {
  if (Instrument == nullptr) return;
  // The path is the one the image tags request. The entry is put together as a single line, so the
  // whole of it falls under the kLineChars limit, including the closing end_item.
  std::string line = std::string("item path='") + "/instrImg_" + NumberText + "_'; instrument=" + InstrumentName() + ";";
  if (InOwnWindow()) line += "options = exclude_frame, exclude_windows;";
  line += "end_item;";
  AppendLine(view, line);
}

// Empty defaults: a converter adds to these sections by overriding them.
void CInstrumentConverter::WriteProcedures(dv_note::CTextView*) {}
void CInstrumentConverter::WriteCalls(dv_note::CTextView*) {}
void CInstrumentConverter::WritePages(dv_note::CTextView*) {}

// Done runs while the reader still exists, then the pointer is cleared. A second call, such as the
// destructor's, then does nothing, and the next WritePageHTML would make a new reader.
void CInstrumentConverter::Release() {
  if (Reader == nullptr) return;
  Reader->Done();
  delete Reader;
  Reader = nullptr;
}

// The line passes two limits: high while the template is filled, then kLineChars in AppendLine.
void CInstrumentConverter::WriteTemplateToView(dv_note::CTextView* view, DWORD high, const char* templ,
                                               const char* const* values, DWORD count) {
  if (view == nullptr) return;
  AppendLine(view, FillTemplateList(high, templ, values, count));
}

void CInstrumentConverter::WriteLoginExpression(dv_note::CTextView* view) {
  if (!AccessChecksEnabled()) return;
  char line[kLineChars + 1] = {};
  std::snprintf(line, sizeof line, kLoginFormat, unsigned(Number), InstrumentName());
  AppendLine(view, line);
}

}  // namespace qkw_http
