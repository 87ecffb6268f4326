// The instrument's procedures and local data: reading a procedure (its
// header, recognising event procedures, clashes, the body through the
// procedure compiler, its place in Procedures), the local const, var and
// static sections with their frame, the data element names of entries,
// and the procedure services other modules ask the instrument for.
#include <cstring>
#include <string>
#include <string_view>

#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_err/status.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/signature.h"
#include "qk_proc/messages.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_vinst {

namespace {

constexpr char kEndProcedure[] = "end_procedure";
// sizeof counts the terminator, so 14 - 1 gives 13. ReadProcedureInternal also uses this length to
// step back over the closing word when it cuts out the source text.
constexpr DWORD kEndProcedureLength = sizeof kEndProcedure - 1;
// The High constants are last indexes, not sizes: a buffer is declared with one more element, here
// 64 characters for a name of 63 and its terminator.
constexpr DWORD kProcedureNameHigh = 63;
constexpr DWORD kMessageHigh = 511;
// Events 0 to 3 every class offers.
constexpr DWORD kAlwaysOfferedEvents = 0xF;
// Local section kinds and the hidden section flag.
constexpr DWORD kLocalSectionReading = 0x30000028;
constexpr DWORD kLocalConstKind = 256;
constexpr DWORD kLocalVarKind = 0x80200;
constexpr DWORD kLocalStaticKind = 512;
constexpr DWORD kHiddenSection = 0x10000000;
// Data element names: the buffer of a name with its parts, the name of
// the name-only readers, the kind bits that decide writing.
constexpr DWORD kElementNameHigh = 193;
constexpr DWORD kShortElementNameHigh = 128;
// An element with this bit loses its read-only mark when ReadDataElement meets it with write
// access.
constexpr DWORD kWritableOnRead = 1u << 31;
constexpr DWORD kReadOnly = qk_expr::dkInputOnly;
constexpr DWORD kParseQualified = 1u << 0;
// This bit is also tested in the word that IdentifyDataElement returns, so its value has to agree
// with what the compiler sets there.
constexpr DWORD kParseAlias = 1u << 1;
constexpr DWORD kStateHiddenBit = 1u << 3;

// Returns false in every case, so a reader can set its message and leave in one statement. N
// includes the literal's terminator, hence N - 1.
template <std::size_t N>
bool Fail(DWORD high, char* err, const char (&text)[N]) {
  rtbase::StrAssign(high, err, DWORD(N - 1), text);
  return false;
}

// The kind is tested first, so a token of another kind with the same letters does not count as the
// word. The text is bounded by Length and needs no terminator.
bool IsWord(const vtape::TToken& t, std::string_view word) {
  return t.Kind == vtape::tkIdentifier && std::string_view(t.Text, t.Length) == word;
}

}  // namespace

// --- Procedures ------------------------------------------------------------------------------

void CInstrument::DisposeProcedures() {
  // The bodies are finished and deleted before DisposeList, because the elements hold the pointers
  // to them and those would be lost with the list. Done runs before delete, and the pointer is
  // cleared so that no element refers to a deleted body.
  for (vlist::CListElem* e = Procedures.first; e; e = e->next) {
    auto* p = static_cast<qk_proc::CProcedureListElem*>(e);
    if (!p->Procedure) continue;
    p->Procedure->Done(this);
    delete p->Procedure;
    p->Procedure = nullptr;
  }
  Procedures.DisposeList();
}

// Finds the element by the address of its body; null means that the procedure does not belong to
// this instrument.
qk_proc::CProcedureListElem* CInstrument::FindProcedureElement(const qk_proc::CProcedure* procedure) {
  for (vlist::CListElem* e = Procedures.first; e; e = e->next) {
    auto* p = static_cast<qk_proc::CProcedureListElem*>(e);
    if (p->Procedure == procedure) return p;
  }
  return nullptr;
}

// The pointer is just compared with the bodies in the list and never followed, so an unknown
// address gives false and leaves signature untouched. The text copied is the whole decoration, the
// procedure's name followed by its parameters.
bool CInstrument::GetProcedureSignature(void* procedure, DWORD high, char* signature) {
  qk_proc::CProcedureListElem* p = FindProcedureElement(static_cast<qk_proc::CProcedure*>(procedure));
  if (!p) return false;
  rtbase::StrAssign(high, signature, qk_proc::kDecorationHigh, p->Decoration);
  return true;
}

bool CInstrument::RegisterExceptionReceiver(DWORD errHigh, char* errBuf, DWORD module, DWORD nameHigh,
                                            const char* name, INT& handle) {
  if (!PCompiler) return false;
  DWORD id = 0;
  // Registered as a receiver of exceptions (activations), not as a call.
  const DWORD status = PCompiler->RemapInstrument(module, nameHigh, name, false, this, 0, "", id);
  // Zero is success. Any other status is turned into text for errBuf, and handle keeps its former
  // value.
  if (status != 0) {
    qk_err::GetErrorMessage(status, errHigh, errBuf);
    return false;
  }
  handle = INT(id);
  return true;
}

// True says that the name is an event's, even when the event is not offered or the parameters do
// not fit. Those two cases add a compile error and the caller goes on reading the body. On false
// none of the outputs has been written.
bool CInstrument::IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature,
                                         DWORD& event, bool& sorted, bool& second, DWORD& form) {
  const std::string n(name, rtbase::StrLength(nameHigh, name));
  // A quick filter before the table is searched: "Open" fails at its second letter, while "Once"
  // passes here and is turned down by the exact comparison below.
  if (n.size() < 2 || n[0] != 'O' || n[1] != 'n') return false;
  DWORD i = 0;
  while (i < qk_proc::kEventProcedureCount && n != qk_proc::ProcedureNames[i].Text) ++i;
  if (i == qk_proc::kEventProcedureCount) return false;
  // One bit stands for each event. Event 2 passes even when SystemEvents is zero, because 0xF
  // covers bits 0 to 3; event 5 needs bit 0x20 in SystemEvents.
  if (((SystemEvents | kAlwaysOfferedEvents) & (1u << i)) == 0) {
    const std::string text = std::string(qk_proc_::_Procedure_head) + n + qk_proc_::_Event_not_offered_tail;
    AddCompileError(-1, DWORD(text.size()), text.c_str());
  }
  form = qk_proc::kOnActivatePlain;
  const auto fits = [&](const char* declared) {
    return qk_expr::Match2(DWORD(std::strlen(declared)), declared, sigHigh, signature, true);
  };
  bool right = false;
  // OnActivate may be declared with any of three parameter lists. They are tried in turn and the
  // first that fits decides form, which the caller stores with the procedure; other events have
  // one list and keep the plain form.
  if (i == qk_proc::kOnActivate) {
    if (fits(qk_proc::ProcedureDecoration[i].Text)) {
      right = true;
    } else if (fits(qk_proc::OnActivateDecoration2)) {
      right = true;
      form = qk_proc::kOnActivateMode;
    } else if (fits(qk_proc::OnActivateDecoration3)) {
      right = true;
      form = qk_proc::kOnActivateReasons;
    }
  } else {
    right = fits(qk_proc::ProcedureDecoration[i].Text);
  }
  if (!right) {
    const std::string text = std::string(qk_proc_::_Wrong_event_parameters) + n;
    AddCompileError(-1, DWORD(text.size()), text.c_str());
  }
  event = i;
  // sorted makes ReadProcedureInternal place the procedure by event number, and with second false
  // its clash test compares event numbers instead of decorations.
  sorted = true;
  second = false;
  return true;
}

bool CInstrument::ReadProcedure(DWORD high, char* err) {
  vtape::TToken t;
  if (!ReadToken(high, err, t, false)) return false;
  if (t.Kind != vtape::tkIdentifier) return Fail(high, err, qk_err_::_Expected_identifier);
  // The name is copied out of the token before the parameters are read. From here on the event
  // lookup and the clash test work with this copy of at most 63 characters.
  char name[kProcedureNameHigh + 1] = "";
  rtbase::StrAssign(kProcedureNameHigh, name, t.Length, t.Text);
  return ReadProcedureInternal(high, err, kProcedureNameHigh, name);
}

namespace {

// After a procedure that was dropped: its closing word and ";" are read,
// so that the section goes on behind it.
bool SkipClosing(CInstrument* instrument, DWORD high, char* err) {
  // The reader stands before the closing word, so the first read consumes it. The ";" is peeked at
  // and taken just when it is there; any other token stays unread for the section that follows.
  vtape::TToken t;
  if (!instrument->ReadToken(high, err, t, false)) return false;
  if (!instrument->ReadToken(high, err, t, true)) return false;
  if (t.Kind == vtape::tkSemicolon) instrument->ReadToken(high, err, t, false);
  return true;
}

// RecoverToKeyword with end_procedure; a stop before the word reads it.
bool RecoverToEndProcedure(CInstrument* instrument, DWORD high, char* err) {
  bool atSemicolon = false;
  if (!RecoverToKeyword(instrument, kEndProcedureLength, kEndProcedure, high, err, atSemicolon)) return false;
  return atSemicolon || SkipClosing(instrument, high, err);
}

// After a body that could not be read: err is reported where the skip
// starts and everything up to and with `end_procedure ;` is passed over
// (a ";" inside the body does not end the skip).
bool SkipBody(CInstrument* instrument, DWORD high, char* err) {
  // Taken before anything is skipped, so that the error points to where the body stopped being
  // readable and not to its end.
  const INT position = INT(instrument->GetCurrentTapeReaderOffset());
  instrument->AddCompileError(position, high, err);
  // The skip has its own message buffer, which leaves err alone until the skip itself fails.
  char text[kMessageHigh + 1] = "";
  for (;;) {
    vtape::TToken t;
    // Peeking keeps end_procedure unread for SkipClosing, which expects to consume it. A failed
    // peek leaves the loop for the end test below.
    if (!instrument->ReadToken(kMessageHigh, text, t, true)) break;
    if (IsWord(t, kEndProcedure)) return SkipClosing(instrument, high, err);
    if (!instrument->ReadToken(kMessageHigh, text, t, false)) break;
  }
  // Reaching the protected end counts as success, since the error of the body has been reported
  // already. Any other stop hands the message of the failed read to the caller.
  if (instrument->PCompiler && instrument->PCompiler->ProtectedEndReached) return true;
  rtbase::StrAssign(high, err, kMessageHigh, text);
  return false;
}

}  // namespace

// True means that the section can be read on, not that a procedure was added: one that was dropped
// with its error reported returns true as well. Once the element is in Procedures it stays there,
// even when the closing word or the ";" turns out to be wrong.
bool CInstrument::ReadProcedureInternal(DWORD high, char* err, DWORD nameHigh, const char* name) {
  if (!PCompiler) return false;
  const std::string procedureName(name, rtbase::StrLength(nameHigh, name));
  vlist::CList parameters;
  DWORD resultType = qk_proc::kResultAny;
  if (!qk_proc::ReadParameters(high, err, parameters, resultType, *PCompiler)) {
    bool atSemicolon = false;
    if (!RecoverToKeyword(this, kEndProcedureLength, kEndProcedure, high, err, atSemicolon)) {
      // The list is local and its elements are not freed by leaving the method, so each exit up to
      // a failed body disposes them explicitly.
      parameters.DisposeList();
      return false;
    }
    // When the recovery stopped at a ";", the heading counts as finished and the body is still
    // read, with the parameters gathered so far.
    if (!atSemicolon) {  // the procedure is dropped
      parameters.DisposeList();
      return SkipClosing(this, high, err);
    }
  }
  // The signature, the event it may implement, and the decoration.
  char signature[qk_proc::kDecorationHigh + 1] = "";
  // The signature leaves out the name: the event check compares parameters and result alone. The
  // decoration built below is the name with this signature appended, and that is what later
  // procedures are compared with.
  qk_proc::ParametersToDecoration(parameters, resultType, qk_proc::kDecorationHigh, signature);
  DWORD event = 0;
  bool sorted = false;
  bool second = false;
  DWORD form = 0;
  const bool isEvent = IdentifyEventProcedure(DWORD(procedureName.size()), procedureName.c_str(),
                                              qk_proc::kDecorationHigh, signature, event, sorted, second, form);
  // -1 marks an ordinary procedure. The clash test, the OnActivate test and the sorted insertion
  // below all rely on it.
  const INT eventNumber = isEvent ? INT(event) : -1;
  if (!isEvent) sorted = false;
  char decoration[qk_proc::kDecorationHigh + 1] = "";
  rtbase::StrAssign(qk_proc::kDecorationHigh, decoration, DWORD(procedureName.size()), procedureName.c_str());
  rtbase::StrAppend(qk_proc::kDecorationHigh, decoration, qk_proc::kDecorationHigh, signature);
  // Clashes with the procedures read before.
  if (Procedures.first) {
    // The wild form of the new heading is matched against the stored decorations, so ordinary
    // procedures may share a name as long as these do not match. An event may be implemented once,
    // whatever parameters were written.
    char wild[qk_proc::kDecorationHigh + 1] = "";
    char wildSignature[qk_proc::kDecorationHigh + 1] = "";
    qk_proc::ParametersToWildDecoration(parameters, resultType, qk_proc::kDecorationHigh, wildSignature);
    rtbase::StrAssign(qk_proc::kDecorationHigh, wild, DWORD(procedureName.size()), procedureName.c_str());
    rtbase::StrAppend(qk_proc::kDecorationHigh, wild, qk_proc::kDecorationHigh, wildSignature);
    for (vlist::CListElem* e = Procedures.first; e; e = e->next) {
      auto* p = static_cast<qk_proc::CProcedureListElem*>(e);
      const bool clash = (!isEvent || second)
                             ? qk_expr::Match(qk_proc::kDecorationHigh, wild, qk_proc::kDecorationHigh, p->Decoration)
                             : p->EventNumber == eventNumber;
      if (clash) {
        const std::string text = std::string(qk_proc_::_Procedure_head) + procedureName + qk_proc_::_Procedure_redefined_tail;
        // A clash is reported but does not stop the reading. The loop goes on, so each earlier
        // procedure that clashes gives its own error, and the new one is still compiled and added.
        AddCompileError(-1, DWORD(text.size()), text.c_str());
      }
    }
  }
  auto* element = utilkit::StorageNew<qk_proc::CProcedureListElem>();
  rtbase::StrAssign(qk_proc::kDecorationHigh, element->Decoration, qk_proc::kDecorationHigh, decoration);
  element->EventNumber = eventNumber;
  element->OnActivateForm = form;
  element->EventFlag = isEvent ? 1 : 0;
  element->HiddenFlag = (OptionFlags & ofReadingHiddenData) ? 1 : 0;
  // The reader now stands behind the heading. The same offset serves as the start of the text that
  // is stored for the procedure further down.
  element->SourceOffset = INT(GetCurrentTapeReaderOffset());
  const DWORD textStart = DWORD(element->SourceOffset);
  auto* procedure = new qk_proc::CProcedure;
  // While this flag is set, ReadExpression does not record the expressions it reads in
  // PReadExpressions. The body reader therefore has to run between setting and clearing it.
  OptionFlags |= ofReadingProcedure;
  if ((StateFlags & sfDataDriven) && eventNumber == INT(qk_proc::kOnActivate)) OptionFlags |= ofReadingDataDrivenActivate;
  const bool suspension =
      eventNumber == INT(qk_proc::kOnActivate) || PCompiler->SettingsRecord.IndependentProcedureExecution != 0;
  const bool compiled =
      procedure->ReadProcedure(high, err, parameters, resultType, suspension, (StateFlags & kStateHiddenBit) != 0, this);
  // Cleared before the result is looked at, so that a faulty body does not leave the instrument in
  // procedure mode for the entries after it.
  OptionFlags &= ~(ofReadingProcedure | ofReadingDataDrivenActivate);
  if (!compiled) {
    parameters.DisposeList();
    procedure->Done(this);
    delete procedure;
    // The element came from StorageNew and goes back through StorageFree, whereas the procedure
    // was made with new and is deleted. Neither is in the list yet, so nothing else refers to
    // them.
    void* block = element;
    rtbase::StorageFree(block);
    return SkipBody(this, high, err);
  }
  element->Procedure = procedure;
  // Event procedures by event number, ordinary ones (-1) behind them.
  vlist::CListElem* before = nullptr;
  // Compared as DWORD, -1 becomes the largest value. With events 1 and 4 and an ordinary procedure
  // in the list, event 2 goes before 4 and event 7 before the ordinary one. An ordinary procedure
  // skips the search and is appended.
  if (sorted)
    for (vlist::CListElem* e = Procedures.first; e && !before; e = e->next)
      if (DWORD(static_cast<qk_proc::CProcedureListElem*>(e)->EventNumber) >= DWORD(eventNumber)) before = e;
  // Insert works at the element that Locate has made current. Without such an element the new one
  // goes to the end.
  if (before && Procedures.Locate(before))
    Procedures.Insert(element);
  else
    Procedures.Append(element);
  // end_procedure ;
  vtape::TToken t;
  if (!ReadToken(high, err, t, false)) return RecoverToEndProcedure(this, high, err);
  if (!IsWord(t, kEndProcedure)) {
    Fail(high, err, qk_proc_::_Expected_end_procedure);
    return RecoverToSemicolon(high, err);
  }
  // The reader stands right behind end_procedure, so its 13 characters are taken off: with
  // textStart 100 and an offset of 180, stop is 167 and 67 characters are kept. This has to happen
  // before the ";" is read, which would move the offset. An empty range stores nothing.
  if (!(StateFlags & sfReady) && PCompiler->PSourceText) {
    const DWORD end = GetCurrentTapeReaderOffset();
    const DWORD stop = end >= kEndProcedureLength ? end - kEndProcedureLength : end;
    if (stop > textStart) procedure->SetSourceText(PCompiler->PSourceText, textStart, stop - textStart);
  }
  if (!ReadToken(high, err, t, false)) return RecoverToEndProcedure(this, high, err);
  if (t.Kind != vtape::tkSemicolon) {
    Fail(high, err, qk_err_::_Expected_semicolon);
    return RecoverToSemicolon(high, err);
  }
  return true;
}

// --- Local sections ---------------------------------------------------------------------------

bool CInstrument::ReadLocalSection(DWORD high, char* err, DWORD kind) {
  if (!PCompiler) return false;
  // The first local section creates the frame and later ones find it, so const, var and static
  // data share a single frame.
  if (!PStackFrame) {
    // The new frame joins the engine's frames at once: the instrument's
    // push is closed and opened again around its creation.
    const bool open = StackDepth > 0;
    if (open) PopStackFrame();
    PStackFrame = new qk_expr::CStackFrame;
    PStackFrame->Init(qk_expr::itkInstrument, PCompiler);
    if (open) PushStackFrame(false);
  }
  // A depth of zero means that the frame is not pushed yet. Just then is it pushed here, and it is
  // popped before the result is tested, which keeps the pushes balanced when the section fails.
  const bool pushHere = FrameDepth == 0;
  if (pushHere) PushStackFrame(false);
  const DWORD flags = (OptionFlags & ofReadingHiddenData) ? kHiddenSection : 0;
  const bool ok = PCompiler->ReadDataSection(high, err, kLocalSectionReading, flags, kind);
  if (pushHere) PopStackFrame();
  // RecoverToSemicolon reports err and skips the faulty section, so the caller can usually go on
  // with the next one.
  if (!ok) return RecoverToSemicolon(high, err);
  // The section itself is complete, so a missing ";" is reported without failing. ReadSemicolon
  // leaves a wrong token unread, and the next section starts with it.
  if (!ReadSemicolon(high, err)) AddCompileError(-1, high, err);
  return true;
}

bool CInstrument::ReadConst(DWORD high, char* err) { return ReadLocalSection(high, err, kLocalConstKind); }
bool CInstrument::ReadVar(DWORD high, char* err) { return ReadLocalSection(high, err, kLocalVarKind); }
bool CInstrument::ReadStatic(DWORD high, char* err) { return ReadLocalSection(high, err, kLocalStaticKind); }

bool CInstrument::WriteDataElements(DWORD high, char* err) {
  // An instrument without local sections has no frame and nothing to write, which counts as
  // success.
  if (!PStackFrame || !PCompiler) return true;
  // The same rule as in ReadLocalSection: the frame is pushed for the write if it is not pushed
  // yet, and popped on failure too.
  const bool pushHere = FrameDepth == 0;
  if (pushHere) PushStackFrame(false);
  const bool ok = PCompiler->WriteDataSections(high, err, false, true, false);
  if (pushHere) PopStackFrame();
  return ok;
}

// --- Data element names ------------------------------------------------------------------------

namespace {

// Reads up to two ".part" suffixes onto name; false with the message.
bool ReadDottedParts(CInstrument* instrument, DWORD high, char* err, DWORD nameHigh, char* name, DWORD& parse) {
  // For "a" followed by ".b.3" the name becomes "a.b.3"; a third point would stay unread. The
  // point is peeked at first, so whatever follows the name, such as "=", is left to the caller.
  for (int part = 0; part < 2; ++part) {
    vtape::TToken t;
    if (!instrument->ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkPoint) return true;
    instrument->ReadToken(high, err, t, false);
    if (!instrument->ReadToken(high, err, t, false)) return false;
    if (t.Kind != vtape::tkIdentifier && t.Kind != vtape::tkNumber)
      return Fail(high, err, qk_err_::_Expected_identifier_or_number);
    rtbase::StrAppend(nameHigh, name, 1, ".");
    rtbase::StrAppend(nameHigh, name, t.Length, t.Text);
    parse |= kParseQualified;
  }
  return true;
}

// The handle takes its flags from the element's Kind at this moment, so a change of Kind by a
// write access has to come before the call.
qk_expr::TDELongHandle Reference(qk_expr::CDataElement* element, DWORD parse) {
  DWORD flags = element->Kind;
  if (parse & kParseQualified) flags |= qk_expr::rfQualified;
  if (parse & kParseAlias) flags |= qk_expr::rfAlias;
  qk_expr::TDELongHandle ref = 0;
  qk_expr::CreateDELongHandle(ref, flags, element->Handle);
  return ref;
}

}  // namespace

bool CInstrument::ReadDataElement(DWORD high, char* err, DWORD nameHigh, const char* firstName, DWORD access,
                                  qk_expr::TDELongHandle& reference, qk_expr::TExprTreeRecord*& index, DWORD& type) {
  // Cleared before the first possible failure, so a caller never finds an old tree here after
  // false.
  index = nullptr;
  if (!PCompiler) return false;
  char name[kElementNameHigh + 1] = "";
  rtbase::StrAssign(kElementNameHigh, name, nameHigh, firstName);
  type = kAnyType;
  DWORD parse = 0;
  if (!ReadDottedParts(this, high, err, kElementNameHigh, name, parse)) return false;
  DWORD found = 0;
  qk_expr::CDataElement* element =
      PCompiler->IdentifyDataElement(high, err, rtbase::StrLength(kElementNameHigh, name), name, found);
  if (!element) return false;
  parse |= found & kParseAlias;
  DWORD attribute = 0;
  // Runs once the dotted name has been resolved and supplies the index, the attribute and the type
  // that belong to this use of the element.
  if (!PCompiler->FinalizeReadDataElement(high, err, element, index, attribute, type)) return false;
  if (access == kAccessWrite) {
    // The mark is removed from the element itself, not from this reference, so later uses see it
    // writable too. It comes before the test below and before Reference, which both look at Kind.
    if (element->Kind & kWritableOnRead) element->Kind &= ~kReadOnly;
    // An attribute carries its own read-only mark in the reference bits.
    const qk_attr::TAttributeRecord* record = attribute ? qk_attr::GetAttributeRecord(attribute) : nullptr;
    if ((element->Kind & kReadOnly) || (record && (record->RefBits & kReadOnly)))
      AddCompileError(-1, qk_err::High(qk_err_::_Cannot_assign_readonly_dataelement),
                      qk_err_::_Cannot_assign_readonly_dataelement);
  }
  // Reached after a read-only error as well: the error is added, the reading goes on and the rest
  // of the entry is still consumed.
  AddToDataElementList(access == kAccessWrite ? deWriteOnly : deRead, element, attribute, index);
  reference = Reference(element, parse);
  // With an attribute, type stays as FinalizeReadDataElement set it, since the attribute may
  // differ from its element. Without one the element's own type is returned.
  if (attribute)
    qk_attr::CreateAttribute1(reference, reference, attribute);
  else
    type = element->Type;
  return true;
}

bool CInstrument::ReadDataElementEquExpression(DWORD high, char* err, DWORD nameHigh, const char* firstName,
                                               qk_expr::TDELongHandle& reference,
                                               qk_expr::TExprTreeRecord*& expression, qk_expr::TExprTreeRecord*& index,
                                               DWORD& type) {
  expression = nullptr;
  // The order carries the type: ReadDataElement sets it from the target, and ReadExpression then
  // reads the right side for that type.
  if (ReadDataElement(high, err, nameHigh, firstName, kAccessWrite, reference, index, type) && ReadEqu(high, err) &&
      ReadExpression(high, err, expression, type) && ReadSemicolon(high, err))
    return true;
  // The recovery runs for its effect, reporting err and skipping to the ";". The result is false
  // even when it succeeds, because no usable assignment was read.
  return RecoverToSemicolon(high, err) && false;
}

bool CInstrument::ReadDataElementNameInternal(DWORD high, char* err, DWORD nameHigh, const char* firstName,
                                              DWORD access, bool checking, qk_expr::TDELongHandle& reference,
                                              DWORD& type) {
  if (!PCompiler || !PCompiler->PSourceText) return false;
  const DWORD saved = PCompiler->PSourceText->GetReadOutPos();
  // When checking, the destructor seeks back on each way out, failures included, so a check
  // consumes no token.
  struct TRestore {
    CInstrument* i;
    bool on;
    DWORD at;
    ~TRestore() {
      if (on) i->PCompiler->SeekTo(at);
    }
  } restore{this, checking, saved};
  char name[kShortElementNameHigh + 1] = "";
  rtbase::StrAssign(kShortElementNameHigh, name, nameHigh, firstName);
  DWORD parse = 0;
  if (!ReadDottedParts(this, high, err, kShortElementNameHigh, name, parse)) return false;
  DWORD found = 0;
  qk_expr::CDataElement* element =
      PCompiler->IdentifyDataElement(high, err, rtbase::StrLength(kShortElementNameHigh, name), name, found);
  if (!element) return false;
  parse |= found & kParseAlias;
  // A check leaves no trace: the element is not entered as used, and a read-only target below
  // gives false instead of a compile error.
  if (!checking) AddToDataElementList(access == kAccessWrite ? deWriteOnly : deRead, element, 0, nullptr);
  reference = Reference(element, parse);
  if (access == kAccessWrite && (element->Kind & kReadOnly)) {
    if (checking) return false;
    AddCompileError(-1, qk_err::High(qk_err_::_Cannot_assign_readonly_dataelement),
                    qk_err_::_Cannot_assign_readonly_dataelement);
  }
  type = element->Type;
  return true;
}

bool CInstrument::ReadDataElementName(DWORD high, char* err, DWORD nameHigh, const char* firstName, DWORD access,
                                      qk_expr::TDELongHandle& reference, DWORD& type) {
  return ReadDataElementNameInternal(high, err, nameHigh, firstName, access, false, reference, type);
}

bool CInstrument::CheckDataElementName(DWORD high, char* err, DWORD nameHigh, const char* firstName, DWORD access,
                                       qk_expr::TDELongHandle& reference, DWORD& type) {
  return ReadDataElementNameInternal(high, err, nameHigh, firstName, access, true, reference, type);
}

bool CInstrument::CheckDataElementName2(DWORD nameHigh, const char* firstName) {
  char err[4] = "";
  qk_expr::TDELongHandle reference = 0;
  DWORD type = 0;
  // The caller wants a plain yes or no, so the message may be cut to three characters. The access
  // value just has to differ from kAccessWrite, which leaves out the read-only test.
  return ReadDataElementNameInternal(sizeof err - 1, err, nameHigh, firstName, kAccessWrite - 1, true, reference,
                                     type);
}

// --- Hooks ----------------------------------------------------------------------------------------

void CInstrument::InstrumentRegistered() {
  // The instrument's view is its window when it is shown in one.
  view::CView* view = this;
  if ((StateFlags & sfInWindow) && Owner) view = Owner;
  // The warning is for a view without an owner, where the ascend, descend, visibility and select
  // expressions have nothing visible to act on.
  if (view->Owner) return;
  if (AscendExpr || DescendExpr || VisibilityExpr || SelectExpr)
    AddCompileWarning(qk_err::High(qk_proc_::_Invisible_instrument_expressions),
                      qk_proc_::_Invisible_instrument_expressions);
}

}  // namespace qk_vinst
