// The inspector's source writer (qk_sdi/source_writer.h): local data
// sections, the parameter cells and the procedure entries written as the
// body of the edited instrument, with the marks of every stretch.
#include "qk_sdi/source_writer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/idtree.h"
#include "qk_expr/reference.h"
#include "qk_expr/section.h"
#include "qk_expr/source_buffer.h"
#include "qk_iprc/proc_entries.h"
#include "qk_keyw/keywords.h"
#include "qk_proc/keywords.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/source_marks.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_sdiv/vi_editor.h"
#include "qk_tool/literals.h"
#include "qk_vinst/description.h"
#include "rtbase/str.h"

namespace qk_sdi {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kEndPrefix[] = "end_";
constexpr char kSemicolon[] = ";";
constexpr char kEqualSign[] = " = ";
constexpr char kBlank[] = " ";
constexpr char kElementIndent[] = "  ";
constexpr char kTrue[] = "true";
constexpr char kApostrophe = '\'';
constexpr DWORD kIndentStep = 2;
constexpr DWORD kKeywordHigh = 63;
constexpr DWORD kSectionNameHigh = 63;
constexpr DWORD kEndMarkBack = 2;  // the line end after a mark's last line
constexpr DWORD kErrorHigh = 255;
// The local sections written: any kind of 0xF00, none system.
constexpr DWORD kLocalKinds = 0xF00;
constexpr DWORD kLocalNotWritten = qk_expr::dkSystem;
// A variables section (with dkVar a "var" one, else "static").
constexpr DWORD kVariablesKind = 1u << 9;

CEditPane* PaneOf(CSyntaxListElem* cell) { return dynamic_cast<CEditPane*>(cell->EditPane); }

bool IsFixedPart(const CSyntaxListElem* c) { return c->Token == qk_desc::stEqual || c->Token == qk_desc::stSeparator; }

// Whether a cell gives text: defined (or always written); a block when it
// is defined itself or a cell inside it gives text; a property only when
// a value part holds text or a pane (a property said defined without a
// value would write "keyword = ;", which no reader takes).
bool Writable(CSyntaxListElem* cell) {
  const bool always = (cell->Attributes & abAlwaysWritten) != 0;
  if (cell->Token == qk_desc::stSheetPane || cell->Token == qk_desc::stTabPane) {
    CEditPane* pane = PaneOf(cell);
    return always || (pane && pane->IsDefined());
  }
  if (cell->IsBlock()) {
    if (always || (cell->Attributes & abDefined)) return true;
    for (CSyntaxListElem* c = FirstCell(cell->Children); c; c = NextCell(c))
      if (Writable(c)) return true;
    return false;
  }
  if (!always && !cell->IsDefined()) return false;
  if (!cell->Children || (cell->State & csFlagExpanded)) return true;
  for (CSyntaxListElem* c = FirstCell(cell->Children); c; c = NextCell(c))
    if (!IsFixedPart(c) && (!c->Text.empty() || PaneOf(c))) return true;
  return false;
}

std::string SectionName(qk_expr::CIdTreeElem* section) {
  const char* chars = nullptr;
  DWORD length = 0;
  section->GetIdAddress(chars, length);
  return chars ? std::string(chars, std::min<DWORD>(length, kSectionNameHigh)) : std::string();
}

}  // namespace

void CInspectorSourceWriter::Init(qk_comp::CCompiler* engine, DWORD nameHigh, const char* name, qk::INT classId,
                                  vlist::CBList* parameters, qk_expr::CStackFrame* frame, vlist::CBList* procedures,
                                  CSourceMarks* marks, qk_sdiv::CVIEditor* editor, bool copyEditor) {
  PEngine = engine;
  PCompiler = engine;
  rtbase::StrAssign(sizeof Name.Text - 1, Name.Text, nameHigh, name ? name : "");
  ClassHandle = classId;
  PParameters = parameters;
  PFrame = frame;
  PProcedures = procedures;
  PMarks = marks;
  PEditor = editor;
  CopyEditor = copyEditor;
}

void CInspectorSourceWriter::Done() {
  // Nothing of the inspector is the instrument's to end.
  ClassHandle = qk_vinst::kNoClass;
  PCompiler = nullptr;
  PStackFrame = nullptr;
  PEngine = nullptr;
  PParameters = nullptr;
  PFrame = nullptr;
  PProcedures = nullptr;
  PMarks = nullptr;
  PEditor = nullptr;
  qk_vinst::CInstrument::Done();
}

DWORD CInspectorSourceWriter::Offset() {
  return PEngine && PEngine->PSourceText ? PEngine->PSourceText->GetCurrentStoreOffset() : 0;
}

bool CInspectorSourceWriter::HumanReadable() { return PEngine && PEngine->PSourceText && PEngine->PSourceText->HumanReadable(); }

void CInspectorSourceWriter::WriteLine(DWORD high, const char* text) {
  if (!HumanReadable()) {
    qk_vinst::CInstrument::WriteLine(high, text);
    return;
  }
  std::string line(Indentation, ' ');
  line.append(text ? text : "", text ? rtbase::StrLength(high, text) : 0);
  if (PEditor)
    PEditor->AddLine(DWORD(line.size()), line.c_str());
  else
    qk_vinst::CInstrument::WriteLine(DWORD(line.size()), line.c_str());
}

bool CInspectorSourceWriter::WriteSelf(DWORD high, char* err, DWORD flags) {
  (void)flags;
  if (!PEngine || !PEngine->PSourceText) return false;
  if (CopyEditor) {
    CopyEditorText();
    return true;
  }
  PEngine->InstrumentEnumerator().SetOutput(PEngine->PSourceText);
  PEngine->PSourceText->SetIndentation(0);
  Indentation = 0;
  if (PFrame) {
    PEngine->PushStackFrame(PFrame, false);
    const bool ok = WriteLocalData(high, err);
    PEngine->PopStackFrame();
    if (!ok) return false;
  }
  CMark* parameters = PMarks ? &PMarks->Marks[smParameters] : nullptr;
  if (parameters) parameters->Start = Offset();
  WriteTopLevel();
  if (parameters) parameters->End = Offset();
  WriteProcedures();
  return true;
}

void CInspectorSourceWriter::CopyEditorText() {
  PEngine->PSourceText->SetIndentation(0);
  if (PMarks) PMarks->CopiedStart = Offset();
  if (!PEditor) return;
  // Line by line from the whole text, so that no line is cut.
  const char* text = nullptr;
  DWORD length = 0;
  PEditor->GetTextBlock(text, length);
  for (DWORD at = 0; text && at < length;) {
    const DWORD n = qk_sdiv::LineEnd(text + at, length - at);
    const DWORD whole = n == 0 ? 1 : n;
    const std::string line(text + at, n == 0 ? 0 : qk_sdiv::LineWithoutEnd(text + at, n));
    qk_vinst::CInstrument::WriteLine(DWORD(line.size()), line.c_str());
    at += whole;
  }
}

// --- Local data --------------------------------------------------------------------------------

bool CInspectorSourceWriter::WriteLocalData(DWORD high, char* err) {
  DWORD textFlags = kLocalTextFlags;
  if (PEngine->Flags & kCompilerOutsideMode) textFlags |= kLocalTextModeFlag;
  const std::string indent(Indentation, ' ');
  std::vector<char> text(kWriterLineHigh + 1);
  auto unknownKind = [&](qk_expr::CIdSection* s) {
    rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Unknown_section_kind), qk_err_::_Unknown_section_kind);
    const std::string name = SectionName(s);
    rtbase::StrAppend(high, err, DWORD(name.size()), name.c_str());
    return false;
  };
  auto add = [&](const std::string& line) {
    const std::string cut = line.substr(0, kWriterLineHigh + 1);
    PEngine->AddString(DWORD(cut.size()), cut.c_str());
  };
  if (!PEngine->TopFrame()) return true;
  qk_expr::TSectionParseData pd;
  qk_expr::CIdSection* s = nullptr;
  for (bool more = PEngine->GetFirstSectionOfKind(pd, qk_expr::ssFrames, qk_expr::skFilterByKind, kLocalKinds,
                                                  kLocalNotWritten, 0, s);
       more; more = PEngine->GetNextSectionOfKind(pd, s)) {
    auto* data = dynamic_cast<qk_expr::CDataElementSection*>(s);
    if (!data || data->IsEmpty()) continue;
    char keyword[kKeywordHigh + 1] = "";
    if (!qk_expr::DEKindToStartKeyword(s->Kind, kKeywordHigh, keyword)) return unknownKind(s);
    std::string head = indent + keyword;
    if (data->CommonContainer) {
      text[0] = '\0';
      const DWORD status = data->CommonContainer->ToString(kWriterLineHigh, text.data(), textFlags | kSectionTextFlag);
      if (status != qk_err::ecNothingDescribed && text[0] != '\0') head += std::string(text.data()) + kSemicolon;
    }
    CMark* mark = nullptr;
    if (PMarks && (s->Kind & qk_expr::dkConst)) mark = &PMarks->Marks[smConstants];
    else if (PMarks && (s->Kind & kVariablesKind)) mark = &PMarks->Marks[(s->Kind & qk_expr::dkVar) ? smVariables : smStatics];
    if (mark) mark->Start = Offset();
    add(head + kLineEnd);
    for (DWORD i = 0; i < s->NumberOfElements(); ++i) {
      qk_expr::CIdTreeElem* e = nullptr;
      if (!s->GetIndex(i, e) || !e || (e->Kind & kLocalNotWritten)) continue;
      text[0] = '\0';
      e->ToString(kWriterLineHigh, text.data(), textFlags);
      add(kElementIndent + indent + text.data() + kSemicolon + kLineEnd);
    }
    char endWord[kKeywordHigh + 1] = "";
    if (!qk_expr::DEKindToEndKeyword(s->Kind, kKeywordHigh, endWord)) return unknownKind(s);
    add(indent + endWord + kSemicolon + kLineEnd);
    if (mark) mark->End = (s->Kind & qk_expr::dkConst) ? Offset() - kEndMarkBack : Offset();
  }
  WriteLine(0, "");
  return true;
}

// --- Parameters --------------------------------------------------------------------------------

std::string CInspectorSourceWriter::StringText(const std::string& text) {
  if (text.empty() || text.front() != kApostrophe) {
    // A constant's name stays bare.
    char err[kErrorHigh + 1] = "";
    DWORD found = 0;
    if (PFrame) PEngine->PushStackFrame(PFrame, false);
    qk_expr::CDataElement* element =
        text.empty() ? nullptr : PEngine->IdentifyDataElement(kErrorHigh, err, DWORD(text.size() - 1), text.c_str(), found);
    if (PFrame) PEngine->PopStackFrame();
    if (element && (element->Kind & qk_expr::dkConst)) return text;
  }
  // The kit's enclosed form loses its outer apostrophes; the literal
  // doubles the ones inside.
  std::string inner = text;
  if (!inner.empty() && inner.front() == kApostrophe) {
    inner.erase(0, 1);
    if (!inner.empty() && inner.back() == kApostrophe) inner.pop_back();
  }
  std::string out(2 * inner.size() + 3, '\0');
  DWORD written = 0;
  qk_tool::StringToStringLiteralAdrLen(inner.data(), DWORD(inner.size()), out.data(), DWORD(out.size()), written);
  out.resize(written);
  return out;
}

void CInspectorSourceWriter::WriteTopLevel() {
  // The tree starts with the class keyword cell (the compiler writes the
  // heading itself) and the block of the common properties, which the
  // language knows as plain statements of the section, not as a block.
  CSyntaxListElem* c = FirstCell(PParameters);
  if (c && c->Token == qk_desc::stKeyword) c = NextCell(c);
  if (c && c->Token == qk_desc::stBlock) {
    c->Mark.Clear();
    c->Mark.Start = Offset();
    if (c->Children) WriteParameters(c->Children);
    c->Mark.End = Offset() - kEndMarkBack;
    c = NextCell(c);
  }
  for (; c; c = NextCell(c)) WriteParameter(c);
}

void CInspectorSourceWriter::WriteParameters(vlist::CBList* list) {
  for (CSyntaxListElem* c = FirstCell(list); c; c = NextCell(c)) WriteParameter(c);
}

void CInspectorSourceWriter::WriteParameter(CSyntaxListElem* cell) {
  cell->Mark.Clear();
  CEditPane* pane = PaneOf(cell);
  const bool panePage = cell->Token == qk_desc::stSheetPane || cell->Token == qk_desc::stTabPane;
  if (!Writable(cell)) return;
  qk_desc::CPropertiesEnumerator* enumerator = &PEngine->InstrumentEnumerator();
  auto writePane = [&](CEditPane* p) {
    p->PrepareWriteSelf(Indentation, PEngine, enumerator, PEditor);
    p->WriteSelf(enumerator);
  };
  if (cell->Token == qk_desc::stBlock) {
    cell->Mark.Start = Offset();
    WriteLine(DWORD(cell->Text.size()), cell->Text.c_str());
    Indentation += kIndentStep;
    if (cell->Children) WriteParameters(cell->Children);
    Indentation -= kIndentStep;
    const std::string end = kEndPrefix + cell->Text + kSemicolon;
    WriteLine(DWORD(end.size()), end.c_str());
    cell->Mark.End = Offset() - kEndMarkBack;
    return;
  }
  if (cell->Token == qk_desc::stRepeatBlock) {
    cell->Mark.Start = Offset();
    if (cell->Children) WriteParameters(cell->Children);
    cell->Mark.End = Offset() - kEndMarkBack;
    return;
  }
  if (panePage) {
    cell->Mark.Start = Offset();
    if (pane) writePane(pane);
    cell->Mark.End = Offset();
    return;
  }
  if (cell->State & csFlagExpanded) {
    CSyntaxListElem* value = cell->Children ? NextCell(FirstCell(cell->Children)) : nullptr;
    if (!value || value->Text != kTrue) return;
    const std::string line = cell->Text + kSemicolon;
    cell->Mark.Start = Offset();
    WriteLine(DWORD(line.size()), line.c_str());
    cell->Mark.End = Offset() - kEndMarkBack;
    return;
  }
  if (cell->Token == qk_desc::stCellPane && pane && (pane->Options & poWritesAssignment)) {
    cell->Mark.Start = Offset();
    writePane(pane);
    pane->WriteString(0, kSemicolon);
    cell->Mark.End = Offset();
    pane->WriteEOL();
    return;
  }
  std::string line = cell->Token == qk_desc::stString ? StringText(cell->Text) : cell->Text;
  // Where the line's text will start in the buffer.
  DWORD base = Offset();
  if (HumanReadable()) base += Indentation;
  if (!PEditor) base += PEngine->PSourceText->GetCurrentIndentation();
  for (CSyntaxListElem* child = cell->Children ? FirstCell(cell->Children) : nullptr; child; child = NextCell(child)) {
    child->Mark.Start = base + DWORD(line.size());
    if (child->Token == qk_desc::stEqual && child->Text.empty()) {
      line += kEqualSign;
    } else if (child->Token == qk_desc::stString) {
      line += StringText(child->Text);
    } else if (child->Token == qk_desc::stCellPane && PaneOf(child)) {
      char source[kSourceTextHigh + 1] = "";
      if (auto* cellPane = dynamic_cast<CCellEditPane*>(PaneOf(child))) cellPane->GetSourceText(kSourceTextHigh, source);
      line += source;
    } else {
      line += child->Text;
    }
    child->Mark.End = base + DWORD(line.size());
    if (child->Token == qk_desc::stSeparator) line += kBlank;
  }
  line += kSemicolon;
  cell->Mark.Start = Offset();
  WriteLine(DWORD(line.size()), line.c_str());
  cell->Mark.End = Offset() - kEndMarkBack;
}

// --- Procedures --------------------------------------------------------------------------------

void CInspectorSourceWriter::WriteProcedures() {
  if (!PProcedures) return;
  CMark* mark = PMarks ? &PMarks->Marks[smProcedures] : nullptr;
  bool any = false;
  for (qk_iprc::CEditorProcListElem* e = qk_iprc::FirstEntry(PProcedures); e; e = qk_iprc::NextEntry(e)) {
    e->Mark.Clear();
    if (!e->Text || e->TextLength == 0) continue;
    const bool untouchedTemplate = (e->Flags & qk_iprc::pfDefined) && !(e->Flags & qk_iprc::pfModified);
    if (e->Kind != qk_desc::pekPrivate && untouchedTemplate) continue;
    if (!any) {
      WriteLine(0, "");
      if (mark) mark->Start = Offset();
    }
    any = true;
    e->Mark.Start = Offset();
    WriteProcedureBlock(e->Text, e->TextLength);
    e->Mark.End = Offset();
    WriteLine(0, "");
  }
  if (any && mark) mark->End = Offset();
}

void CInspectorSourceWriter::WriteProcedureBlock(const char* text, DWORD length) {
  const DWORD saved = Indentation;
  Indentation = 0;
  PEngine->PSourceText->SetIndentation(0);
  if (!HumanReadable()) {
    PEngine->AddText(text, length);
    Indentation = saved;
    return;
  }
  enum { kHeading = 0, kCopying = 1, kDeindenting = 2 } state = kHeading;
  std::size_t column = 0;
  DWORD at = 0;
  while (at < length) {
    const DWORD n = qk_sdiv::LineEnd(text + at, length - at);
    // A bare line feed at a line's start is an empty line, as a CR LF is.
    const bool empty = n == 0;
    const DWORD taken = empty ? 1 : n;
    std::string line(text + at, empty ? 0 : qk_sdiv::LineWithoutEnd(text + at, n));
    at += taken;
    if (state == kHeading) {
      const std::size_t head = line.find(qk_keyw::kwPROCEDURE);
      if (head != std::string::npos) {
        line.erase(0, head);
      } else if (const std::size_t body = qk_sdiv::FindBodyStart(line.data(), line.size()); body != std::string::npos) {
        line.erase(0, body);
        column = body;
        state = kDeindenting;
      } else {
        state = kCopying;
      }
    } else if (state == kDeindenting) {
      std::size_t blanks = 0;
      while (blanks < column && blanks < qk_sdiv::kMaxDeindent && blanks < line.size() && line[blanks] == ' ') ++blanks;
      line.erase(0, blanks);
    }
    WriteLine(DWORD(line.size()), line.c_str());
  }
  Indentation = saved;
}

}  // namespace qk_sdi
