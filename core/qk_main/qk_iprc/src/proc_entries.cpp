// The procedure entries, the enumerator that fills a list of them from an
// instrument's procedure description, and the procedure kind's info pane
// (qk_iprc/proc_entries.h).
#include "qk_iprc/proc_entries.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk_expr/engine.h"
#include "qk_expr/signature.h"
#include "qk_net/value.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_sdi_/sdi_.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace qk_iprc {

namespace {

// These pieces are joined into a block of the form "procedure <header>;", CR LF, the body and
// "end_procedure;". Init and CreateEmptyProcedure both build from them, so a change here alters
// both kinds of block.
constexpr char kProcedureWord[] = "procedure ";
constexpr char kEndProcedure[] = "end_procedure;";
constexpr char kCrLf[] = "\r\n";
constexpr char kBeginLine[] = "begin\r\n";
constexpr char kReturnNumber[] = "  return 0;\r\n";
constexpr char kReturnBoolean[] = "  return false;\r\n";
constexpr char kReturnString[] = "  return '';\r\n";
constexpr char kNumberType[] = ": number";
constexpr char kRealType[] = ": real";
// In "Max#RR#l" the name ends at the first mark, the parameter letters follow it, and the letter
// after the second mark gives the result.
constexpr char kSignatureMark = '#';
constexpr char kQualifier = '.';
constexpr char kReference = '&';
constexpr char kSemicolon = ';';
// The "High" values are highest indexes, not sizes, so a buffer is declared one larger to hold the
// terminating null.
constexpr DWORD kParametersHigh = 1023;
constexpr DWORD kDescriptionHigh = 1023;
constexpr DWORD kSignatureHigh = 127;  // a source procedure's name as a declaration
// Value types of the template's return lines.
constexpr DWORD kBooleanType = 2;
constexpr DWORD kStringType = 14;
// The info pane's texts: the title at (10, 10), the paragraph under it.
constexpr std::int32_t kInfoMargin = 10;
constexpr vgr::TColor kPaper = 0xFFFFFF;
// The info pane's context: the framework's context 16.
constexpr std::uint32_t kInfoContext = 16;

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, since it would match at every position
// and the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool EndsWith(const std::string& text, char c) { return !text.empty() && text.back() == c; }

// The value type of a signature's result letter (after its second "#"); 0
// without one.
DWORD SignatureResultType(const char* signature) {
  // For "Max#RR#l" the marks are at 3 and 6 and the letter is at 7. With a single mark, or nothing
  // behind the second one, the type stays 0.
  const char* first = std::strchr(signature, kSignatureMark);
  const char* second = first ? std::strchr(first + 1, kSignatureMark) : nullptr;
  DWORD type = 0;
  if (second && second[1]) qk_expr::EncodeCharToType(true, second[1], 0, type);
  return type;
}

// Overwrites the pointer without releasing what it held, so the old text must be freed first. The
// copy gets no terminating null; readers have to go by the length.
void StoreText(char*& text, DWORD& length, const std::string& block) {
  void* p = nullptr;
  rtbase::StorageAllocate(p, block.size());
  std::memcpy(p, block.data(), block.size());
  text = static_cast<char*>(p);
  length = DWORD(block.size());
}

}  // namespace

// --- CEditorProcListElem ------------------------------------------------------------------------

CEditorProcListElem::~CEditorProcListElem() { FreeText(); }

// Clearing the pointer and the length makes a second call do nothing, so the destructor can call
// this whatever happened before.
void CEditorProcListElem::FreeText() {
  if (Text) {
    void* p = Text;
    rtbase::StorageFree(p);
    Text = nullptr;
  }
  TextLength = 0;
}

// With a list element the header is made from the signature's name and the compiled parameters,
// and the header passed in is ignored; that one serves only when there is no element. The source
// block is added last, and only for a procedure that carries source text.
void CEditorProcListElem::Init(bool enabled, qk_desc::TDescribeProcedureKind kind, DWORD nameHigh, const char* name,
                               DWORD headerHigh, const char* header, qk_proc::CProcedureListElem* procedure) {
  Done();
  if (enabled) Flags |= pfEnabled;
  Kind = kind;
  rtbase::StrAssign(kEntryNameHigh, Name, nameHigh, name ? name : "");
  qk_proc::CProcedure* compiled = procedure ? procedure->Procedure : nullptr;
  std::string head;
  if (procedure) {
    const std::string full(Name);
    // A name without a mark is taken whole, because find then returns npos. Only the part up to
    // the first dot is cut next: "Form.Load#i" gives "Load", while "A.B.C" gives "B.C".
    head = full.substr(0, full.find(kSignatureMark));
    const std::size_t dot = head.find(kQualifier);
    if (dot != std::string::npos) head.erase(0, dot + 1);
    if (compiled) {
      char parameters[kParametersHigh + 1] = "";
      qk_proc::ParametersToString(compiled->Parameters, compiled->ResultType, kParametersHigh, parameters);
      head += parameters;
    }
    if (EndsWith(head, kSemicolon)) head.pop_back();
  } else if (header) {
    head.assign(header, rtbase::StrLength(headerHigh, header));
  }
  // The compiled procedure's type wins; the signature's letter is used when nothing is compiled.
  ResultType = compiled ? compiled->ResultType : SignatureResultType(Name);
  // A plain text replacement over the whole header, so it reaches the parameters as well as the
  // result.
  ReplaceAll(head, kNumberType, kRealType);
  rtbase::StrAssign(kEntryHeaderHigh, Header, DWORD(head.size()), head.c_str());
  if (!compiled || !compiled->Frame.SourceText) return;
  std::string block = kProcedureWord;
  // Uses the stored Header, not the local string, so the block's first line agrees with what the
  // entry shows.
  block += Header;
  if (!EndsWith(Header, kSemicolon)) block += kSemicolon;
  block += kCrLf;
  const DWORD bodyLength = compiled->Frame.SourceLength;
  const char* body = compiled->Frame.SourceText;
  block.append(body, bodyLength);
  // The length test comes first because a body of fewer than two characters would otherwise be
  // read before its start.
  const bool endsWithCrLf = bodyLength >= 2 && body[bodyLength - 2] == '\r' && body[bodyLength - 1] == '\n';
  if (!endsWithCrLf) block += kCrLf;
  block += kEndProcedure;
  StoreText(Text, TextLength, block);
}

// Builds a stub from Header and ResultType, so Init must have run. For "Go( &b : string )" with a
// boolean result it gives "procedure Go( b : string );", "begin", "  return false;" and
// "end_procedure;".
void CEditorProcListElem::CreateEmptyProcedure() {
  FreeText();
  std::string head(Header);
  head.erase(std::remove(head.begin(), head.end(), kReference), head.end());
  std::string block = kProcedureWord + head;
  if (!EndsWith(head, kSemicolon)) block += kSemicolon;
  block += kCrLf;
  block += kBeginLine;
  // A type that is neither numeric, boolean nor string gets no return line.
  if (qk_def::IsNumericType(ResultType)) block += kReturnNumber;
  else if (ResultType == kBooleanType) block += kReturnBoolean;
  else if (ResultType == kStringType) block += kReturnString;
  block += kEndProcedure;
  StoreText(Text, TextLength, block);
  // The stub counts as defined but not as modified, so the flags tell it apart from a text
  // somebody has edited.
  Flags |= pfDefined;
  Flags &= ~pfModified;
}

CEditorProcListElem* FirstEntry(const vlist::CBList* list) {
  return list ? static_cast<CEditorProcListElem*>(list->first) : nullptr;
}

CEditorProcListElem* NextEntry(const CEditorProcListElem* entry) {
  return entry ? static_cast<CEditorProcListElem*>(entry->next) : nullptr;
}

// The next pointer is read before the entry is deleted. Resetting the ends and the count leaves an
// empty list that can be filled again.
void DisposeEntries(vlist::CBList& list) {
  while (list.first) {
    auto* e = static_cast<CEditorProcListElem*>(list.first);
    list.first = e->next;
    e->Done();
    delete e;
  }
  list.last = list.current = nullptr;
  list.count = 0;
}

// --- CEditorProcEnum ----------------------------------------------------------------------------

void CEditorProcEnum::EnumeratedSignature(bool enabled, DWORD kinds, DWORD sigHigh, const char* signature,
                                          const vdstr::TDStringA* description, void* procedure) {
  if (!PList) return;
  // The instrument base reports the compiled procedure; the entry takes
  // the instrument's list element that holds it, or, without one, the
  // first source procedure the signature fits.
  qk_proc::CProcedureListElem* source = nullptr;
  // Without an instrument the loop does not run and the entry relies on the description alone. The
  // loop stops at the first hit, so the list's order decides between several fitting procedures.
  for (vlist::CListElem* l = PInstrument ? PInstrument->Procedures.first : nullptr; l && !source; l = l->next) {
    auto* p = static_cast<qk_proc::CProcedureListElem*>(l);
    if (procedure ? p->Procedure == procedure : qk_expr::Match(kSignatureHigh, p->Decoration, sigHigh, signature))
      source = p;
  }
  // A hidden procedure gets no entry at all; this test comes before the allocation, so nothing has
  // to be released.
  if (source && source->HiddenFlag) return;
  char header[kDescriptionHigh + 1] = "";
  // StrAssign takes a highest index, hence length - 1; the test above keeps an empty description
  // from producing an index below zero.
  if (description && description->length > 0)
    rtbase::StrAssign(kDescriptionHigh, header, description->length - 1, description->Chars());
  auto* entry = new CEditorProcListElem;
  entry->Init(enabled, qk_desc::PEKSetToPEK(kinds), sigHigh, signature, kDescriptionHigh, header, source);
  PList->Append(entry);
}

// --- CProcedureInfoPane -------------------------------------------------------------------------

CProcedureInfoPane::CProcedureInfoPane() { GCKind = kInfoContext; }

void CProcedureInfoPane::Init(const vcore::TRect& rect, qk_desc::TDescribeProcedureKind kind) {
  view::CNodeView::Init(rect);
  Kind = kind;
}

void CProcedureInfoPane::SetProcKind(qk_desc::TDescribeProcedureKind kind) {
  Kind = kind;
  InvalidateView();
}

// Other kinds than the two below get the filled frame without text. That return comes before the
// paper mode is switched, so the mode needs no restoring there.
void CProcedureInfoPane::PaintView() {
  vgr::SetGCPaperColor(kPaper);
  vgr::BorderFrame(0, 0, Rect.w, Rect.h, vcore::HeightOfFrame, vgr::bfFill | vgr::bfSunken);
  const char* title = nullptr;
  const char* text = nullptr;
  if (Kind == qk_desc::pekEvent) {
    title = qk_sdi_::_EventProcedures;
    text = qk_sdi_::_EventProcDescription;
  } else if (Kind == qk_desc::pekPrivate) {
    title = qk_sdi_::_UserProcedures;
    text = qk_sdi_::_UserProcDescription;
  }
  if (!title) return;
  const vgr::HFONT caption = vgr::CaptionFont();
  const std::int32_t h = vgr::GetTextD(caption);
  vgr::SetGCSolidPaper(false);
  vgr::SetGCFont(caption);
  vgr::OutTextXY(kInfoMargin, kInfoMargin, DWORD(std::strlen(title)), title);
  vgr::SetGCFont(vgr::DefaultFont());
  // One margin lies above the title, one between title and paragraph, one at the bottom. With a
  // title height of 16 in a pane 200 high, the paragraph starts at 36, is 154 high and ends at
  // 190.
  vgr::OutParagraph(kInfoMargin, h + 2 * kInfoMargin, Rect.w - 2 * kInfoMargin, Rect.h - h - 3 * kInfoMargin,
                    DWORD(std::strlen(text)), text);
  // Solid paper was off so that the texts did not paint over the fill; it is turned on again for
  // whatever draws next.
  vgr::SetGCSolidPaper(true);
}

}  // namespace qk_iprc
