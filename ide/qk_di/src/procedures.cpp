// The procedures of data sections as the inspector edits them: creating,
// removing and replacing procedures in the scheduler's list, their
// signature texts and the signature rows of a procedures list.
#include "qk_di/procedures.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_di/editor_texts.h"
#include "qk_err/record.h"
#include "qk_expr/section.h"
#include "qk_expr/source_buffer.h"
#include "qk_keyw/keywords.h"
#include "qk_net/value.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_sys/scheduler.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vtape.h"

namespace qk_diprc {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr DWORD kBooleanType = 2;
constexpr DWORD kStringType = 14;


// Walks Procedures and answers the element before e (null: e is the first
// or not in the list).
vlist::CListElem* Predecessor(vlist::CList& list, vlist::CListElem* e) {
  for (vlist::CListElem* p = list.first; p != nullptr; p = p->next)
    if (p->next == e) return p;
  return nullptr;
}

// Links e before `before` (at the end when it is null or not in the list).
void InsertBefore(vlist::CList& list, vlist::CListElem* e, vlist::CListElem* before) {
  if (before != nullptr && list.Locate(before))
    list.Insert(e);
  else
    list.Append(e);
}

// Unlinks e from the list (nothing when it is not in it).
void Unlink(vlist::CList& list, vlist::CListElem* e) {
  if (list.Locate(e)) list.Remove();
}

// Moves the section's first and last off a procedure that is about to be
// taken out of its run.
void MoveRunOff(vlist::CList& list, qk_expr::CDataElementSection* section, vlist::CListElem* p) {
  if (section->FirstProcedure == section->LastProcedure && section->FirstProcedure == p) {
    section->FirstProcedure = nullptr;
    section->LastProcedure = nullptr;
  } else if (section->FirstProcedure == p) {
    section->FirstProcedure = p->next;
  } else if (section->LastProcedure == p) {
    section->LastProcedure = Predecessor(list, p);
  }
}

// Moves the section's new last procedure (appended to the list by the
// scheduler) just after the run's former last, so that the run stays one
// stretch of the list; first and last are the run before reading.
void PlaceAfterRun(vlist::CList& list, qk_expr::CDataElementSection* section, void* first, void* last) {
  auto* fresh = static_cast<vlist::CListElem*>(section->LastProcedure);
  if (fresh == nullptr || fresh == last) return;
  Unlink(list, fresh);
  InsertBefore(list, fresh, last != nullptr ? static_cast<vlist::CListElem*>(last)->next : nullptr);
  section->FirstProcedure = first != nullptr ? first : fresh;
  section->LastProcedure = fresh;
}

void Release(qk_sys::CScheduler* scheduler, qk_proc::CProcedureListElem*& p) {
  if (p->Procedure != nullptr) {
    p->Procedure->Done(scheduler);
    delete p->Procedure;
    p->Procedure = nullptr;
  }
  void* block = p;
  rtbase::StorageFree(block);
  p = nullptr;
}

// One text compiled through the compiler's link buffer (or a buffer of its
// own when the environment gives none) with the scheduler as the compiled
// instrument: started by the constructor, ended by the destructor on every
// path.
class CTextCompile {
 public:
  CTextCompile(qk_comp::CCompiler* compiler, const char* text, DWORD length) : compiler_(compiler) {
    qk_expr::CSourceTextBuffer* shared = nullptr;
    if (compiler_->GetSourceBuffer(qk_expr::kLinkBufferId, shared))
      if (auto* link = dynamic_cast<qk_comp::CLinkBuffer*>(shared)) buffer_ = link;
    buffer_->Init(text, length);
    compiled_ = compiler_->PCompiledInstrument;
    compiler_->StartCompileText(buffer_, false, compiler_->PScheduler);
  }
  ~CTextCompile() {
    compiler_->StopCompileText();
    compiler_->PCompiledInstrument = compiled_;
  }
  CTextCompile(const CTextCompile&) = delete;
  CTextCompile& operator=(const CTextCompile&) = delete;
  qk_expr::CSourceTextBuffer* Buffer() const { return buffer_; }

 private:
  qk_comp::CCompiler* compiler_;
  qk_comp::CLinkBuffer own_;
  qk_comp::CLinkBuffer* buffer_ = &own_;
  qk_vinst::CInstrument* compiled_ = nullptr;
};

// At most length characters of a text, up to its first terminator.
std::string_view Bounded(DWORD length, const char* text) {
  if (text == nullptr) return {};
  const void* end = std::memchr(text, 0, length);
  return std::string_view(text, end != nullptr ? DWORD(static_cast<const char*>(end) - text) : length);
}

}  // namespace

void CreateProcedureText(DWORD headerLength, const char* header, DWORD resultType, DWORD high, char* text) {
  std::string out(Bounded(headerLength, header).substr(0, kProcedureTextHigh));
  if (out.empty() || out.back() != ';') out += ';';
  out += kLineEnd;
  out += qk_keyw::kwBEGIN;
  out += kLineEnd;
  const char* returnLine = qk_def::IsNumericType(resultType) ? "  return 0;"
                           : resultType == kBooleanType      ? "  return false;"
                           : resultType == kStringType       ? "  return '';"
                                                             : nullptr;
  if (returnLine != nullptr) {
    out += returnLine;
    out += kLineEnd;
  }
  out += qk_keyw::kwEND_PROCEDURE;
  out += ';';
  rtbase::StrAssign(high, text, DWORD(out.size()), out.c_str());
}

bool CreateProcedure(qk_comp::CCompiler* compiler, qk_expr::CDataElementSection* section, DWORD headerLength,
                     const char* header, DWORD resultType, DWORD high, char* message) {
  if (compiler == nullptr || compiler->PScheduler == nullptr || section == nullptr) return false;
  // The header, at most 1024 characters, and the lines around the body.
  std::string text(kProcedureTextHigh + 64 + 1, '\0');
  CreateProcedureText(headerLength, header, resultType, DWORD(text.size() - 1), text.data());
  text.resize(std::strlen(text.c_str()));
  qk_sys::CScheduler* scheduler = compiler->PScheduler;
  void* const first = section->FirstProcedure;
  void* const last = section->LastProcedure;
  bool read = false, ok = false;
  {
    CTextCompile compile(compiler, text.c_str(), DWORD(text.size()));
    read = scheduler->ReadProcedure(high, message, section);
    ok = read && compiler->GetErrorCount() == 0;
  }
  // The scheduler appends the procedure to the whole list; it joins the
  // section's run just after the run's former last.
  if (read) PlaceAfterRun(scheduler->Procedures, section, first, last);
  scheduler->RenumberProcedures();
  return ok;
}

void MoveProcedureBefore(qk_comp::CCompiler* compiler, qk_expr::CDataElementSection* section,
                         qk_proc::CProcedureListElem* procedure, qk_proc::CProcedureListElem* before) {
  if (compiler == nullptr || compiler->PScheduler == nullptr || section == nullptr || procedure == nullptr ||
      before == nullptr || procedure == before)
    return;
  vlist::CList& list = compiler->PScheduler->Procedures;
  if (!list.Locate(before) || !list.Locate(procedure)) return;
  if (section->LastProcedure == procedure) section->LastProcedure = Predecessor(list, procedure);
  Unlink(list, procedure);
  InsertBefore(list, procedure, before);
  if (section->FirstProcedure == before) section->FirstProcedure = procedure;
  compiler->PScheduler->RenumberProcedures();
}

void RemoveProcedure(qk_comp::CCompiler* compiler, qk_expr::CDataElementSection* section,
                     qk_proc::CProcedureListElem*& procedure) {
  if (procedure == nullptr || compiler == nullptr || compiler->PScheduler == nullptr) return;
  qk_sys::CScheduler* scheduler = compiler->PScheduler;
  if (section != nullptr) MoveRunOff(scheduler->Procedures, section, procedure);
  Unlink(scheduler->Procedures, procedure);
  Release(scheduler, procedure);
  scheduler->RenumberProcedures();
}

TReplaceResult ReplaceProcedure(qk_comp::CCompiler* compiler, qk_expr::CDataElementSection* section,
                                qk_proc::CProcedureListElem*& procedure, DWORD length, const char* text,
                                DWORD high, char* message, DWORD& errors) {
  errors = 0;
  if (compiler == nullptr || compiler->PScheduler == nullptr || section == nullptr) return rrFailed;
  qk_sys::CScheduler* scheduler = compiler->PScheduler;
  vlist::CList& list = scheduler->Procedures;
  CTextCompile compile(compiler, text, length);
  vtape::TToken token;
  const bool gotToken = compiler->ReadToken(high, message, token, false);
  if (token.Kind == vtape::tkEnd) return rrEmpty;
  if (!gotToken) return rrFailed;
  if (token.Kind != vtape::tkIdentifier ||
      std::string_view(token.Text, token.Length) != std::string_view(qk_keyw::kwPROCEDURE)) {
    rtbase::StrAssign(high, message, qk_err::High(qk_di_::_ProcedureExpected), qk_di_::_ProcedureExpected);
    return rrFailed;
  }
  // The old procedure leaves the list for the time of reading, so that the
  // new one does not clash with it.
  qk_proc::CProcedureListElem* old = procedure;
  vlist::CListElem* successor = old != nullptr ? old->next : nullptr;
  void* const first = section->FirstProcedure;
  void* const last = section->LastProcedure;
  if (old != nullptr) {
    MoveRunOff(list, section, old);
    Unlink(list, old);
  }
  const bool read = scheduler->ReadProcedure(high, message, section);
  errors = compile.Buffer()->GetErrorCount() + compiler->GetErrorCount();
  if (read && errors != 0) {
    // Read with errors: the new procedure never replaces the old one.
    auto* fresh = static_cast<qk_proc::CProcedureListElem*>(section->LastProcedure);
    Unlink(list, fresh);
    Release(scheduler, fresh);
  }
  const bool ok = read && errors == 0;
  if (ok) {
    auto* fresh = static_cast<qk_proc::CProcedureListElem*>(section->LastProcedure);
    if (old != nullptr) {
      Unlink(list, fresh);
      InsertBefore(list, fresh, successor);
      section->FirstProcedure = first == old ? fresh : first;
      section->LastProcedure = last == old ? fresh : last;
      Release(scheduler, old);
    } else {
      PlaceAfterRun(list, section, first, last);
    }
    procedure = fresh;
  } else {
    // The section's run is put back as it was, the old procedure at its
    // place.
    section->FirstProcedure = first;
    section->LastProcedure = last;
    if (old != nullptr) InsertBefore(list, old, successor);
  }
  scheduler->RenumberProcedures();
  return ok ? rrReplaced : rrFailed;
}

void GetProcedureSignature(qk_proc::CProcedureListElem* procedure, DWORD high, char* buffer) {
  if (buffer == nullptr) return;
  rtbase::StrAssign(high, buffer, 0, "");
  if (procedure == nullptr) return;
  std::string_view name = Bounded(qk_proc::kDecorationHigh + 1, procedure->Decoration);
  name = name.substr(0, name.find('#'));
  std::string out(name);
  if (procedure->Procedure != nullptr) {
    char parameters[kProcedureTextHigh + 1] = "";
    qk_proc::ParametersToString(procedure->Procedure->Parameters, procedure->Procedure->ResultType,
                                kProcedureTextHigh, parameters);
    out += parameters;
  }
  rtbase::StrAssign(high, buffer, DWORD(out.size()), out.c_str());
}

void ShortSignature(DWORD length, const char* signature, DWORD high, char* buffer) {
  std::string_view s = Bounded(length, signature);
  if (const std::size_t dot = s.find('.'); dot != std::string_view::npos) s.remove_prefix(dot + 1);
  if (!s.empty() && s.back() == ';') s.remove_suffix(1);
  const std::string shown(s);
  rtbase::StrAssign(high, buffer, DWORD(shown.size()), shown.c_str());
}

void GetProcedureDisplayName(qk_proc::CProcedureListElem* procedure, DWORD high, char* buffer) {
  char signature[kProcedureTextHigh + 1] = "";
  GetProcedureSignature(procedure, kProcedureTextHigh, signature);
  ShortSignature(DWORD(std::strlen(signature)), signature, high, buffer);
}

void CSignatureEnumerator::Init(vlist::CList* rows, bool user) {
  list = rows;
  wantedKind = qk_desc::TDescribeProcedureKind(user ? kUserProcedure : kEventProcedure);
}

void CSignatureEnumerator::EnumeratedSignature(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature,
                                               const vdstr::TDStringA* description, void*) {
  if (list == nullptr || qk_desc::PEKSetToPEK(kinds) != wantedKind) return;
  auto* row = utilkit::StorageNew<CSignatureListElem>();
  row->defined = implemented;
  if (description != nullptr)
    ShortSignature(std::min<DWORD>(description->length, kProcedureTextHigh), description->Chars(),
                   kProcedureTextHigh, row->text);
  else
    ShortSignature(sigHigh + 1, signature, kProcedureTextHigh, row->text);
  list->Append(row);
}

}  // namespace qk_diprc
