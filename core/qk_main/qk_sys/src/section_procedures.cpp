// The procedures and methods of data sections as the scheduler hosts them:
// method ids, reading, identifying and writing section procedures, name
// resolution, calls of procedures and section methods, descriptions,
// procedure binding, start and stop events and history reading.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_bckp/storage.h"
#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qk_data/expression.h"
#include "qk_desc/procedures.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/notifier.h"
#include "qk_expr/notify.h"
#include "qk_expr/signature.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_sys/scheduler.h"
#include "qk_sys/section_methods.h"
#include "qk_tool/sourcetext.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"

namespace qk_sys {

using qk_expr::CDataElement;
using qk_expr::CDataElementSection;
using qk_proc::CProcedureListElem;

namespace {

// Lets the scheduler host the procedures of data sections from source text to running calls.
// Reading a procedure appends it to the shared list Procedures and records its owner in
// procedureSections_, which is indexed by list position. Name resolution then packs a procedure or
// method number and the section's index into one id, and Invoke unpacks it, so both sides depend
// on the same IdShift. RemapRPC has to run after reading and before the event ids are used by Run,
// Stop or history notifications. History reading keeps its position in the scheduler, between a
// first and a next call.
const char* const kNotAllowedHead = "Procedure '";
const char* const kNotAllowedTail = "' není možno u tohoto přístroje použít"_cz;
const char* const kWrongParameters = "Špatné parametry systémové procedury: "_cz;
const char* const kProcedureReadError = "Chyba při čtení procedury"_cz;
const char* const kUnusedEventProcedure =
    "Událostní procedura není volána ani systémem, ani jiným přístroje ani tímto přístrojem. To může být chyba, "
    "například překlep ve jménu procedury nebo v typech parametrů procedury."_cz;
// Compared without its terminator, so two characters decide whether a name can be an event
// procedure at all.
constexpr char kEventPrefix[] = "On";
constexpr char kQualifiedEventMark[] = ".On";
// A high bound counts characters without the terminator, which is why the buffers in this code are
// declared one character longer than their bound.
constexpr DWORD kNameHigh = 255;
constexpr DWORD kSignatureHigh = qk_proc::kDecorationHigh;
// The longest qualified procedure name a section procedure may have.
constexpr DWORD kSectionProcedureNameHigh = 128;
// ln 2, as the ids are computed.
constexpr double kLn2 = 0.6931471805599452862;
// The section index sits in the low bits of an event code above this shift.
constexpr DWORD kEventSectionShift = 8;
// A history read code for "not applicable".
constexpr DWORD kHistoryNotApplicable = 0xFFFFFFFF;
// Where an element's own history reading starts: the empty stamp names no
// time a history can be asked for, so the first read takes the next value
// after the earliest stamp that is not empty, which lies before every row
// of any history (the first row).
constexpr qk_def::CUTC kBeforeEveryRow{0.0, 1};
// The serialisation buffer grows in steps of this many bytes.
constexpr DWORD kStreamStep = 256;
// The synchronized scope of a section.
constexpr DWORD kScopeSynchronized = qk_attr::sfImportance;

std::string Text(DWORD high, const char* text) { return std::string(text, rtbase::StrLength(high, text)); }

// The name of a section as its procedures are qualified: its identifier,
// or for an unnamed section its handle in decimal.
std::string SectionName(qk_expr::CIdSection* s) {
  // Reading and name resolution both build qualified names from this text, so it must give the
  // same answer at both times. An unnamed section with handle 17 yields procedures such as
  // 17.OnStartup.
  char name[kNameHigh + 1] = "";
  s->GetId(kNameHigh, name);
  if (name[0] != '\0') return name;
  return std::to_string(s->Handle);
}

// One character is enough to tell an empty identifier from a set one, so the name is not fetched
// in full.
bool SectionHasName(qk_expr::CIdSection* s) {
  char name[2] = "";
  s->GetId(1, name);
  return name[0] != '\0';
}

// The value types the binary stream carries, with their sizes (0: none).
DWORD StreamSize(DWORD type) {
  // The 0 for strings and unknown types is a refusal, not an empty field: one such element makes
  // the stream methods reject the whole section.
  if (qk_def::IsStringType(type) || type == qk_def::vtUnknown) return 0;
  return qk_def::ValueDataLength(type);
}

// Shifting the bytes out from the low end fixes their order in the stream: a two-byte value 0x1234
// is appended as 34, 12. The size must not exceed 8, the width of the intermediate integer.
void AppendLE(std::string& out, const qk_def::TValue& v, DWORD size) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, v.Bytes, size);
  for (DWORD i = 0; i < size; ++i) out.push_back(char((bits >> (8 * i)) & 0xFF));
}

// Reverses AppendLE and needs size readable bytes at in. The value is overwritten without being
// released first, so the caller has to pass one that owns nothing.
void ReadLE(const unsigned char* in, DWORD size, qk_def::TValue& v, DWORD type) {
  std::uint64_t bits = 0;
  for (DWORD i = 0; i < size; ++i) bits |= std::uint64_t(in[i]) << (8 * i);
  v = qk_def::TValue{};
  v.Type = type;
  std::memcpy(v.Bytes, &bits, size);
}

// Every index of an element: its array range, or the whole element.
template <class F>
void ForEachIndex(CDataElement* e, F f) {
  // A scalar gets exactly one call, with the whole-element mark instead of an index. Callers that
  // need a real index turn that mark into 0 themselves.
  if (!e->IsArray()) {
    f(qk_expr::kWholeElement);
    return;
  }
  // This starting range is empty, so the loop does not run unless GetArrayRange supplies bounds.
  INT low = 0, high = -1;
  e->GetArrayRange(low, high);
  // The counter is wider than the index type. With a high bound at the largest INT, an INT counter
  // would overflow on the last increment and the loop could not end properly.
  for (std::int64_t i = low; i <= high; ++i) f(INT(i));
}

template <class F>
void ForEachDataElement(qk_expr::CIdSection* s, F f) {
  // Walks the slots in index order, passing over empty slots and elements of other kinds. The
  // stream methods write and read in this order, so it is part of their data format. The kind bit
  // is what justifies the static cast.
  for (DWORD i = 0; i < s->NumberOfElements(); ++i) {
    qk_expr::CIdTreeElem* e = s->Slot(i);
    if (e && (e->GetIdKind() & qk_expr::ikDataElement)) f(static_cast<CDataElement*>(e));
  }
}

// The section's slot of an event of the system table. The table lists the
// data events as change, timeout, write request, communicated; the
// section keeps them as timeout, communicated, change, write request, for
// scalars and then for arrays, each in three value groups.
constexpr DWORD kFirstScalarDataEvent = 55;
constexpr DWORD kFirstArrayDataEvent = 67;
// Four kinds of data event times three value groups (numerical, logical, string) make the 12 rows
// of one shape, which is also the distance from 55 to 67.
constexpr DWORD kDataEventsOfAShape = 12;
constexpr DWORD kValueGroups = 3;
// Indexed by the table's order of event kinds, while the values give the section's order. This
// array is where the two orders are reconciled.
constexpr DWORD kDataEventSlots[] = {qk_expr::seScalarDataChange, qk_expr::seScalarDataTimeout,
                                     qk_expr::seScalarWriteRequest, qk_expr::seScalarDataCommunicated};
constexpr DWORD kArrayShift = qk_expr::seArrayDataTimeout - qk_expr::seScalarDataTimeout;
// The slot computation adds one shift for arrays whatever the event kind, so the scalar and array
// slots must be laid out alike. The assertion checks this for the change events against the
// timeout events.
static_assert(qk_expr::seArrayDataChange - qk_expr::seScalarDataChange == kArrayShift);

// Events 44 to 78.
DWORD SectionEventSlot(DWORD event) {
  // Events before the data events are in the same order on both sides, so subtracting is enough:
  // OnStartup, number 50, gets slot 6.
  if (event < kFirstScalarDataEvent) return event - kFirstSectionEvent;
  const bool array = event >= kFirstArrayDataEvent;
  // For event 71, OnArrayLogicalDataTimeout, within is 71 - 67 = 4. Then 4 / 3 = 1 picks the
  // timeout slots, 4 % 3 = 1 the logical group, and the array shift is added. Numbers 79 and 80
  // would wrap round to the slots of 67 and 68, so callers must handle them separately.
  const DWORD within = (event - (array ? kFirstArrayDataEvent : kFirstScalarDataEvent)) % kDataEventsOfAShape;
  return kDataEventSlots[within / kValueGroups] + within % kValueGroups + (array ? kArrayShift : 0);
}

// The element an argument designates (by reference), null otherwise.
CDataElement* ElementOfArgument(const qk_def::TValue* arguments, DWORD i, INT* index = nullptr) {
  // The index is written back on success alone, so a caller has to initialise its own variable. A
  // null array, a by-value argument and a reference that leads to no element all end in a null
  // result.
  if (arguments == nullptr) return nullptr;
  CDataElement* e = nullptr;
  INT x = qk_expr::kWholeElement;
  if (!qk_expr::IsByReference(arguments[i].Type) || !qk_expr::GetValueDataElement(arguments[i], e, x)) return nullptr;
  if (index) *index = x;
  return e;
}

// Writes a result into a by-reference argument: through its element, or
// into the argument itself when it is a plain value slot.
bool StoreIntoArgument(qk_def::TValue& argument, const qk_def::TValue& value) {
  CDataElement* e = nullptr;
  INT index = qk_expr::kWholeElement;
  // Going through the element lets it apply its own assignment rules, and a refusal there comes
  // back as false. The message text is dropped, since the callers use no more than the outcome.
  if (qk_expr::IsByReference(argument.Type) && qk_expr::GetValueDataElement(argument, e, index) && e) {
    char msg[kNameHigh + 1] = "";
    return e->SetValueErrorString(kNameHigh, msg, value, index, qk_expr::smAssign, nullptr);
  }
  // The old content is released before the copy, so the argument must already be a valid value
  // when it gets here.
  qk_def::DoneValue(&argument);
  qk_def::CopyValue(&argument, value);
  return true;
}

}  // namespace

// --- Ids ---------------------------------------------------------------------------------------

void CScheduler::ComputeIdShift() {
  // Works out how many low bits of an id the section index needs, from the number of root slots
  // and not of data sections, because the index is a slot position. Five slots give log2(5) + 1 =
  // 3.32, cut to 3 bits and mask 7. Ids made with one shift cannot be unpacked with another, so
  // ids obtained earlier become invalid when the slot count changes the shift.
  const DWORD n = PCompiler ? PCompiler->GlobalTree.RootSection.NumberOfElements() : 0;
  if (n == 0) {
    // Zero stands for "nothing to address". The early return also keeps the mask below from
    // shifting a 32-bit value by 32, which is undefined.
    IdShift = 0;
    SectionMask = 0;
    return;
  }
  IdShift = DWORD(std::log(double(n)) / kLn2 + 1);
  if (IdShift > 31) IdShift = 31;
  SectionMask = 0xFFFFFFFFu >> (32 - IdShift);
}

// With a shift of 3, procedure 2 of the section in slot 5 gets the base plus 2 * 8 + 5, that is
// base + 21. The base marks the id as a procedure, and Invoke tests for it first.
DWORD CScheduler::ProcedureId(DWORD number, DWORD sectionIndex) const {
  return qk_vinst::kProcedureMethodBase + (number << IdShift) + sectionIndex;
}

// Has the same layout without the base: method 81 in slot 5 with a shift of 3 becomes 648 + 5 =
// 653. The caller must have the current shift computed beforehand.
DWORD CScheduler::MethodId(DWORD number, DWORD sectionIndex) const { return (number << IdShift) + sectionIndex; }

// Slots may hold other kinds of section, and for those the cast gives null. Callers therefore have
// to test the result even for an index inside the tree.
CDataElementSection* CScheduler::SectionAt(DWORD index) const {
  if (PCompiler == nullptr) return nullptr;
  return dynamic_cast<CDataElementSection*>(PCompiler->GlobalTree.RootSection.Slot(index));
}

bool CScheduler::SectionIndex(qk_expr::CIdSection* section, DWORD& index) const {
  return PCompiler && section && PCompiler->GlobalTree.RootSection.GetIndexOfElement(section, index);
}

// The number is the position in Procedures, counted from 0. Null covers both a position beyond the
// map and a procedure that belongs to no section.
CDataElementSection* CScheduler::SectionOfProcedure(DWORD number) const {
  return number < procedureSections_.size() ? procedureSections_[number] : nullptr;
}

// Rebuilds the owner map from the list itself, for use when positions have changed. It relies on
// the procedures of a section standing together from FirstProcedure to LastProcedure. A list A1,
// A2, X, B1, where X has no section, gives the owners A, A, null, B.
void CScheduler::RenumberProcedures() {
  std::vector<CDataElementSection*> sections;
  auto add = [&](CDataElementSection* s) {
    if (s != nullptr && s->FirstProcedure != nullptr && std::find(sections.begin(), sections.end(), s) == sections.end())
      sections.push_back(s);
  };
  // The old map is consulted before it is overwritten below, so sections known only from there are
  // kept. The tree then adds the rest, and add drops duplicates and sections without procedures.
  for (CDataElementSection* s : procedureSections_) add(s);
  if (PCompiler != nullptr)
    for (DWORD i = 0; i < PCompiler->GlobalTree.RootSection.NumberOfElements(); ++i) add(SectionAt(i));
  procedureSections_.assign(Procedures.count, nullptr);
  CDataElementSection* run = nullptr;
  DWORD number = 0;
  for (vlist::CListElem* e = Procedures.first; e; e = e->next, ++number) {
    // A new run is looked for only between runs. Inside one the owner is already known.
    if (run == nullptr)
      for (CDataElementSection* s : sections)
        if (s->FirstProcedure == e) {
          run = s;
          s->FirstProcedureIndex = number;
          break;
        }
    procedureSections_[number] = run;
    // The run ends after its last procedure has been recorded, which makes a section with a single
    // procedure work: it opens and closes in the same step.
    if (run != nullptr && run->LastProcedure == e) run = nullptr;
  }
}

// Decides for resolution, calls and descriptions alike whether a table row applies to a section.
// One shared kind bit admits it, and one excluded bit overrules that: OnArrayStringDataTimeout,
// with kinds 0x800400 and exclusion 0x800, accepts kind 0x400 but refuses 0xC00. A row with no
// kinds is refused for every section.
bool CScheduler::IsProcedureAllowed(CDataElementSection* section, DWORD number, bool forDescription) const {
  const TSectionProcedureEntry* entry = SectionProcedureEntry(number);
  if (entry == nullptr || section == nullptr) return false;
  const DWORD kinds = section->Kind;
  if (!(entry->Kinds & kinds) || (entry->Excluded & kinds)) return false;
  if (forDescription && (entry->Flags & spfNotDescribed)) return false;
  // After the kinds have passed, one of three grounds must hold: the row permits local sections
  // and this one is local, it permits remote ones and this one is remote, or it permits
  // synchronized ones and the scope says so.
  const bool remote = IsRemoteSection(section);
  if ((entry->Flags & spfLocal) && !remote) return true;
  if ((entry->Flags & spfRemote) && remote) return true;
  // This is the last resort and is independent of location, so a remote section can still qualify
  // here when the row lacks the remote flag.
  return (entry->Flags & spfSynchronized) && (section->Scope & kScopeSynchronized);
}

// --- Reading and writing -----------------------------------------------------------------------

bool CScheduler::ReadProcedure(DWORD high, char* errBuf, qk_expr::CIdSection* section) {
  auto* s = dynamic_cast<CDataElementSection*>(section);
  if (s == nullptr || PCompiler == nullptr) return false;
  vtape::TToken t;
  if (!ReadToken(high, errBuf, t, false)) return false;
  if (t.Kind != vtape::tkIdentifier) {
    rtbase::StrAssign(high, errBuf, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
    return false;
  }
  // The section name is put in front before the procedure is read, so equal short names in two
  // sections stay apart in the common list.
  const std::string qualified = SectionName(s) + "." + std::string(t.Text, t.Length);
  const DWORD before = Procedures.count;
  // IdentifyEventProcedure takes the section from this member, which is therefore set for the
  // duration of the read and cleared again before success or failure is examined.
  ReadSection = s;
  bool ok = ReadProcedureInternal(high, errBuf, kSectionProcedureNameHigh, qualified.c_str());
  ReadSection = nullptr;
  if (!ok) return false;
  // A read that reports success without adding to the list would make the code below assign
  // somebody else's last procedure to this section, so it is turned into an error.
  if (Procedures.count == before) {
    rtbase::StrAssign(high, errBuf, DWORD(std::strlen(kProcedureReadError)), kProcedureReadError);
    return false;
  }
  const DWORD number = Procedures.count - 1;
  auto* elem = static_cast<CProcedureListElem*>(Procedures.last);
  // The first procedure is noted once, while the last moves with each read. Together they mark the
  // run that RenumberProcedures depends on.
  if (s->FirstProcedure == nullptr) {
    s->FirstProcedure = elem;
    s->FirstProcedureIndex = number;
  }
  s->LastProcedure = elem;
  // Procedures added since the last section read get a null owner in the gap.
  procedureSections_.resize(number + 1, nullptr);
  procedureSections_[number] = s;
  return true;
}

// Recognises an event procedure by its name and packs the event number and the section index into
// one code. A wrong section or wrong parameters add a compile error but still return true, because
// the name has been identified as an event. False means that the procedure is an ordinary one.
bool CScheduler::IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature,
                                        DWORD& event, bool& sorted, bool& second, DWORD& form) {
  sorted = false;
  second = false;
  form = 0;
  qk_tool::TNamePart p1 = "", p2 = "", p3 = "";
  qk_tool::SplitByDotAndCopy(nameHigh, name, p1, p2, p3);
  // A qualified name has its procedure part second, an unqualified one has it first.
  const char* shortName = p2[0] ? p2 : p1;
  if (std::strncmp(shortName, kEventPrefix, sizeof kEventPrefix - 1) != 0) return false;
  DWORD index = 0;
  const bool indexed = ReadSection && SectionIndex(ReadSection, index);
  // The section's own table is asked before the system table, so it takes precedence when both
  // know the name.
  if (ReadSection) {
    DWORD own = 0;
    bool f1 = false, f2 = false;
    DWORD word = 0;
    if (ReadSection->IdentifyEventProcedure(DWORD(std::strlen(shortName)), shortName, sigHigh, signature, own, f1,
                                            f2, word)) {
      // The number occupies the low eight bits: event 50 in the section with index 3 becomes 50 +
      // 3 * 256 = 818. Users of the code get 50 back with the mask 0xFF, so event numbers must
      // stay below 256.
      event = own + (indexed ? index << kEventSectionShift : 0);
      return true;
    }
  }
  for (DWORD n = kFirstSectionEvent; n <= kLastSectionEvent; ++n) {
    const TSectionProcedureEntry* entry = SectionProcedureEntry(n);
    if (std::strcmp(entry->Name, shortName) != 0) continue;
    const std::string shown = ReadSection && SectionHasName(ReadSection) ? Text(nameHigh, name) : shortName;
    // Permission is tested first and the signature only when it is granted, so one procedure
    // yields at most one of the two errors.
    if (!IsProcedureAllowed(ReadSection, n, false)) {
      const std::string text = kNotAllowedHead + shown + kNotAllowedTail;
      AddCompileError(-1, DWORD(text.size()), text.c_str());
    } else if (!qk_expr::Match2(DWORD(std::strlen(entry->Signature)), entry->Signature, sigHigh, signature,
                                true)) {
      // The table's signature is the declared side: its "n" takes any
      // numeric parameter the application declares.
      const std::string text = kWrongParameters + shown;
      AddCompileError(-1, DWORD(text.size()), text.c_str());
    }
    event = n + (indexed ? index << kEventSectionShift : 0);
    return true;
  }
  return false;
}

void CScheduler::WriteLine(DWORD high, const char* text) {
  if (PCompiler) PCompiler->AddLine(high, text);
}

// Writes the section's procedures back as source in list order, which is the order in which they
// were read. Those without stored source text are left out.
void CScheduler::WriteProcedures(qk_expr::CIdSection* section, bool humanReadable) {
  auto* s = dynamic_cast<CDataElementSection*>(section);
  if (s == nullptr || s->FirstProcedure == nullptr) return;
  DWORD number = 0;
  for (vlist::CListElem* e = Procedures.first; e; e = e->next, ++number) {
    if (SectionOfProcedure(number) != s) continue;
    auto* p = static_cast<CProcedureListElem*>(e);
    if (p->Procedure == nullptr || p->Procedure->Frame.SourceText == nullptr) continue;
    WriteLine(0, "");
    // The procedure's name after the section's dot, up to its signature.
    std::string head = p->Decoration;
    // The signature is cut off before the dot is searched for, so the search sees the name alone.
    // Sec.OnTerminate#l becomes Sec.OnTerminate and then OnTerminate.
    head = head.substr(0, head.find('#'));
    if (const std::size_t dot = head.find('.'); dot != std::string::npos) head = head.substr(dot + 1);
    char parameters[kSignatureHigh + 1] = "";
    qk_proc::ParametersToString(p->Procedure->Parameters, p->Procedure->ResultType, kSignatureHigh, parameters);
    const std::string line = "    procedure " + head + parameters;
    WriteLine(DWORD(line.size()), line.c_str());
    char error[kSignatureHigh + 1] = "";
    p->Procedure->WriteProcedure(kSignatureHigh, error, this, humanReadable);
    const std::string closing = "    end_procedure;";
    WriteLine(DWORD(closing.size()), closing.c_str());
    WriteLine(0, "");
  }
}

// --- Resolution ------------------------------------------------------------------------------

DWORD CScheduler::GetIdOfName(DWORD sigHigh, const char* signature, bool strict, DWORD outHigh, char* out) {
  // Finds where to look and leaves the search to GetIdOfNameInternal. A call on the own instrument
  // uses CurrentSection, so that must be set before resolution, as RemapRPC does. A call on
  // another instrument passes its name and a null section, which makes the inner method search the
  // tree.
  qk_expr::CIdSection* section = nullptr;
  std::string sectionName;
  if (ClassElement == qk_comp::rhSelf || ClassElement == qk_comp::rhEmpty) {
    section = CurrentSection;
  } else if (qk_comp::CInstrumentsTreeElem* e = qk_comp::CInstrumentAdministrator::EntryOf(ClassElement)) {
    char name[kNameHigh + 1] = "";
    e->GetName(false, kNameHigh, name);
    sectionName = name;
  }
  qk_expr::CIdTreeElem* found = nullptr;
  const DWORD id = GetIdOfNameInternal(section, DWORD(sectionName.size()), sectionName.c_str(), sigHigh, signature,
                                       0, strict ? 1 : 0, found);
  // The caller gets the declared form of what was found, not the form it asked for. On failure the
  // text is emptied so that no old declaration remains in it.
  if (out) {
    if (id == qk_expr::kNoHandle) rtbase::StrAssign(outHigh, out, 0, "");
    else rtbase::StrAssign(outHigh, out, DWORD(lastDeclared_.size()), lastDeclared_.c_str());
  }
  return id;
}

DWORD CScheduler::GetIdOfNameInternal(qk_expr::CIdSection* section, DWORD instrumentHigh, const char* instrumentName,
                                      DWORD nameHigh, const char* name, DWORD, DWORD strictness,
                                      qk_expr::CIdTreeElem*& elem) {
  // Tries the section's declared procedures, then its native methods, then the system table, and
  // stops at the first match, so an application procedure hides a method with a matching
  // signature. The declared text of the match is left in lastDeclared_.
  elem = nullptr;
  lastDeclared_.clear();
  if (PCompiler == nullptr) return qk_expr::kNoHandle;
  if (section == nullptr) {
    qk_expr::CIdSection* s = nullptr;
    // Any section of that name: only a section of data elements is taken.
    if (!PCompiler->SearchSectionOfKind(qk_expr::ssGlobalTree, 0, 0, 0, 0, instrumentHigh, instrumentName, s))
      return qk_expr::kNoHandle;
    section = s;
  }
  auto* s = dynamic_cast<CDataElementSection*>(section);
  DWORD index = 0;
  if (s == nullptr || !SectionIndex(s, index)) return qk_expr::kNoHandle;
  // Sections may have been added since the last call, and an id packed with an outdated shift
  // would lead to the wrong section.
  ComputeIdShift();
  const bool strict = strictness != 0;
  const std::string call = Text(nameHigh, name);
  const std::string qualified = SectionName(s) + "." + call;
  DWORD number = 0;
  for (vlist::CListElem* e = Procedures.first; e; e = e->next, ++number) {
    if (SectionOfProcedure(number) != s) continue;
    auto* p = static_cast<CProcedureListElem*>(e);
    if (!qk_expr::Match2(kSignatureHigh, p->Decoration, DWORD(qualified.size()), qualified.c_str(), strict))
      continue;
    // The mark keeps CheckEventProcedureRemapping from reporting the procedure as unused.
    p->CalledFlag = 1;
    if (strict) p->EventFlag = 1;
    lastDeclared_ = p->Decoration;
    return ProcedureId(number, index);
  }
  char declared[kSignatureHigh + 1] = "";
  const DWORD native = s->GetIdOfNativeName(nameHigh, name, strict, kSignatureHigh, declared);
  // Native numbers must stay below this bound, since Invoke tells native methods from table
  // methods by the number alone.
  if (native != qk_expr::kNoHandle && native < kNativeSectionMethods) {
    lastDeclared_ = declared;
    return MethodId(native, index);
  }
  // Only the method range is walked, so an event name without a declared procedure does not
  // resolve here. The text compared is name plus signature, for example Backup##l for the form
  // without arguments.
  for (DWORD n = kFirstSectionMethod; n <= kLastSectionMethod; ++n) {
    if (!IsProcedureAllowed(s, n, false)) continue;
    const TSectionProcedureEntry* entry = SectionProcedureEntry(n);
    const std::string full = std::string(entry->Name) + entry->Signature;
    if (!qk_expr::Match(DWORD(full.size()), full.c_str(), DWORD(call.size()), call.c_str())) continue;
    lastDeclared_ = SectionName(s) + "." + full;
    return MethodId(n, index);
  }
  return qk_expr::kNoHandle;
}

// --- Calls -------------------------------------------------------------------------------------

bool CScheduler::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                        char* errBuf) {
  // Takes an id apart again and routes it to a declared procedure, a native section method or a
  // table method. The return value says whether the call was carried out. What the method itself
  // achieved is reported in result.
  if (errBuf) errBuf[0] = '\0';
  if (IdShift == 0) ComputeIdShift();
  if (methodId & qk_vinst::kProcedureMethodBase) {
    // The section index is shifted away and the base put back, since the base class knows
    // procedures by number alone. With a shift of 3, base + 21 becomes base + 2.
    const DWORD own = ((methodId - qk_vinst::kProcedureMethodBase) >> IdShift) + qk_vinst::kProcedureMethodBase;
    return CInstrument::Invoke(own, arguments, result, errHigh, errBuf);
  }
  CDataElementSection* s = SectionAt(methodId & SectionMask);
  const DWORD number = IdShift ? methodId >> IdShift : methodId;
  // A zero mask means that the tree had no slots when the shift was computed, so the index taken
  // from the id would be meaningless.
  if (s == nullptr || SectionMask == 0) return false;
  if (number < kNativeSectionMethods) {
    // The section's own method; a section class without it comes back
    // here and is refused rather than recursing.
    if (nativeCall_) return false;
    // The flag is up only during this call. Since it belongs to the scheduler and not to the
    // section, a native method of another section that is called from inside is refused too.
    nativeCall_ = true;
    const bool ok = s->Invoke(number, arguments, result);
    nativeCall_ = false;
    return ok;
  }
  // An event number that arrives as a method id counts as done. Nothing runs, and the result stays
  // as the caller passed it.
  if (number <= kLastSectionEvent) return true;
  return InvokeSectionMethod(s, number, arguments, result);
}

// Carries out the methods of the system table. For methods that answer with a logical value, a
// refusal such as an element of a foreign section is a normal return with result false. A false
// return is kept for calls that could not be made.
bool CScheduler::InvokeSectionMethod(CDataElementSection* s, DWORD number, qk_def::TValue* arguments,
                                     qk_def::TValue& result) {
  // Permission is tested here as well as at resolution, so an id that reaches Invoke by another
  // way meets the same conditions.
  if (!IsProcedureAllowed(s, number, false)) return false;
  // Returns true whatever b is, so that a case can end with it in one statement. The old result is
  // released before the new value is set.
  auto answer = [&](bool b) {
    qk_def::DoneValue(&result);
    qk_def::SetValueBoolean(&result, b ? 1 : 0);
    return true;
  };
  DWORD handle = qk_bckp::kNoBackup;
  switch (number) {
    case smBackup:
      RealizeBackupOfSection(true, true, true, s, nullptr, -1, handle);
      return answer(true);
    case smBackupElement: {
      INT index = qk_expr::kWholeElement;
      CDataElement* e = ElementOfArgument(arguments, 0, &index);
      if (e == nullptr || e->DataSection() != s) return answer(false);
      // An index given by value replaces the one contained in the element reference.
      if (arguments && !qk_expr::IsByReference(arguments[1].Type)) index = qk_expr::ValueToInt32(arguments[1]);
      RealizeBackupOfSection(true, true, true, s, e, index, handle);
      return answer(true);
    }
    case smConfigureChannels:
    case smConfigureChannel:
    case smConfigureChannelElement:
    case smConnectServer:
    case smConnectServerNamed:
    case smConnectServerLogin:
      return true;
    case smSerializeToStream: {
      if (arguments == nullptr) return answer(false);
      std::string bytes;
      bool ok = true;
      // The stream is the bare values one after another, without names, types or counts: an 8-byte
      // scalar and four 4-byte array items make 24 bytes. The walk cannot be broken off, so ok
      // turns the remaining elements into no-ops once an unsupported type has appeared, and the
      // argument then keeps its old content.
      ForEachDataElement(s, [&](CDataElement* e) {
        const DWORD size = StreamSize(e->Type);
        if (!ok || size == 0) {
          ok = false;
          return;
        }
        ForEachIndex(e, [&](INT i) {
          qk_def::TValue v{};
          char msg[kNameHigh + 1] = "";
          e->GetValueErrorString(kNameHigh, msg, v, i == qk_expr::kWholeElement ? 0 : i);
          // The value is brought to the declared type first, because the size written next was
          // derived from that type.
          qk_expr::ConvertValue(e->Type, &v);
          if (bytes.capacity() < bytes.size() + size) bytes.reserve(bytes.capacity() + kStreamStep);
          AppendLE(bytes, v, size);
          qk_def::DoneValue(&v);
        });
      });
      if (!ok) return answer(false);
      qk_def::TValue stream{};
      stream.Type = qk_def::vtString;
      // The length is passed explicitly because the bytes may include zeros, which would end an
      // ordinary C string early.
      utilkit::DStrAssignChars(stream.String, bytes.data(), DWORD(bytes.size()));
      const bool stored = StoreIntoArgument(arguments[0], stream);
      qk_def::DoneValue(&stream);
      return answer(stored);
    }
    case smDeserializeFromStream: {
      if (arguments == nullptr || !qk_def::IsStringType(arguments[0].Type)) return answer(false);
      const char* chars = nullptr;
      DWORD length = 0;
      utilkit::DStrGet(arguments[0].String, chars, length);
      if (length == 0) return answer(false);
      // The whole section is checked before any element changes.
      std::uint64_t needed = 0;
      bool ok = true;
      ForEachDataElement(s, [&](CDataElement* e) {
        const DWORD size = StreamSize(e->Type);
        if (size == 0) ok = false;
        ForEachIndex(e, [&](INT) { needed += size; });
      });
      // Too short a stream is refused with the section untouched. Surplus bytes are accepted and
      // ignored.
      if (!ok || needed > length) return answer(false);
      const auto* in = reinterpret_cast<const unsigned char*>(chars);
      DWORD at = 0;
      ForEachDataElement(s, [&](CDataElement* e) {
        const DWORD size = StreamSize(e->Type);
        ForEachIndex(e, [&](INT i) {
          qk_def::TValue v{};
          ReadLE(in + at, size, v, e->Type);
          // The position advances before the assignment is tried, so a refused value does not
          // shift those that follow. Values already assigned remain in place, and the method
          // answers false.
          at += size;
          char msg[kNameHigh + 1] = "";
          if (!e->SetValueErrorString(kNameHigh, msg, v, i == qk_expr::kWholeElement ? 0 : i, qk_expr::smAssign,
                                      nullptr))
            ok = false;
        });
      });
      return answer(ok);
    }
    case smSerializeToText:
    case smSerializeToTextSeparated:
    case smDeserializeFromText:
    case smDeserializeFromTextSeparated:
      return false;
    case smSetAction:
    case smSetActionElement: {
      if (!IsScheduledSection(s) || arguments == nullptr) return answer(false);
      // The position follows the signatures: the action is the sole argument of #C but the second
      // of #&*C.
      const DWORD argument = number == smSetAction ? 0 : 1;
      const DWORD action = DWORD(qk_expr::ValueToInt32(arguments[argument]));
      if (number == smSetActionElement) {
        auto* x = dynamic_cast<qk_data::CScheduledExpression*>(ElementOfArgument(arguments, 0));
        if (x == nullptr || x->DataSection() != s) return answer(false);
        x->SetAction(action);
        return answer(true);
      }
      // Elements that are not scheduled expressions are passed over silently, so the answer is
      // true even when the section contains none.
      ForEachDataElement(s, [&](CDataElement* e) {
        if (auto* x = dynamic_cast<qk_data::CScheduledExpression*>(e)) x->SetAction(action);
      });
      return answer(true);
    }
    case smArchive:
    case smArchiveElement:
    case smEvaluateAlarms:
    case smEvaluateAlarmsElement: {
      // A null element stands for the whole section in both calls below. The element forms
      // therefore have to refuse an unusable argument first, or it would widen the operation to
      // the section.
      CDataElement* e = nullptr;
      if (number == smArchiveElement || number == smEvaluateAlarmsElement) {
        e = ElementOfArgument(arguments, 0);
        if (e == nullptr || e->DataSection() != s) return answer(false);
      }
      const bool archive = number == smArchive || number == smArchiveElement;
      return answer(archive ? RealizeArchiveOfSection(s, e) : RealizeEvaluationOfAlarmsOfSection(s, e));
    }
    case smGetFirstHistoricalValue:
    case smGetNextHistoricalValue: {
      const DWORD code = number == smGetFirstHistoricalValue ? GetFirstHistoricalValue(s, arguments)
                                                             : GetNextHistoricalValue(s, arguments);
      // The history methods answer with a code instead of a logical value, and 0 means that a
      // value was delivered.
      qk_def::DoneValue(&result);
      qk_def::SetValueCard32(&result, code);
      return true;
    }
    case smYieldActiveSynchronizeState:
    case smYieldActiveSynchronizeStateCode: {
      const DWORD code = number == smYieldActiveSynchronizeStateCode && arguments
                             ? DWORD(qk_expr::ValueToInt32(arguments[0]))
                             : 0;
      // Without a synchronizer there is nothing to give up, and the call still counts as made.
      if (ISectionSynchronizer* sync = SectionSynchronizer()) sync->SyncForsake(s, code);
      return true;
    }
    case smDisconnectActiveServer:
      if (ISectionSynchronizer* sync = SectionSynchronizer()) sync->CloseRemoteElement(s);
      return true;
    default:
      return false;
  }
}

// --- Descriptions ------------------------------------------------------------------------------

void CScheduler::DescribeProcedures(DWORD kinds, qk_desc::CProcedureEnumerator* enumerator) {
  // Reports procedures and methods by the bits of kinds: bit 1 events, bit 2 private procedures,
  // bit 3 methods. Bit 4 together with bit 1 adds the events that the section could have but does
  // not define.
  auto* s = dynamic_cast<CDataElementSection*>(CurrentSection);
  if (s == nullptr || enumerator == nullptr) return;
  DescribedSection = s;
  bool defined[kLastSectionEvent + 1] = {};
  DWORD number = 0;
  for (vlist::CListElem* e = Procedures.first; e; e = e->next, ++number) {
    if (SectionOfProcedure(number) != s) continue;
    auto* p = static_cast<CProcedureListElem*>(e);
    const std::string decoration = p->Decoration;
    const std::string own = decoration.substr(decoration.find('.') == std::string::npos ? 0 : decoration.find('.') + 1);
    if (p->EventNumber >= 0) {
      const DWORD event = DWORD(p->EventNumber) & 0xFF;
      // The masked number can be as high as 255 while the array ends with the last section event,
      // hence the test before the write.
      if (event <= kLastSectionEvent) defined[event] = true;
      if (!(kinds & (1u << 1))) continue;
      // A permitted system event is shown with the signature of the table. Otherwise, as for an
      // event of the section's own table, the declared text after the section's dot is used.
      if (IsProcedureAllowed(s, event, true)) {
        const TSectionProcedureEntry* entry = SectionProcedureEntry(event);
        const std::string sig = std::string(entry->Name) + entry->Signature;
        enumerator->SystemSignature(true, qk_desc::pekEvent, DWORD(sig.size()), sig.c_str(), 0, nullptr, p);
      } else {
        enumerator->SystemSignature(true, qk_desc::pekEvent, DWORD(own.size()), own.c_str(), 0, nullptr, p);
      }
    } else if (kinds & (1u << 2)) {
      enumerator->SystemSignature(true, qk_desc::pekPrivate, DWORD(own.size()), own.c_str(), 0, nullptr, p);
    }
  }
  if ((kinds & (1u << 1)) && (kinds & (1u << 4))) {
    for (DWORD n = kFirstSectionEvent; n <= kLastSectionEvent; ++n) {
      if (defined[n] || !IsProcedureAllowed(s, n, true)) continue;
      const TSectionProcedureEntry* entry = SectionProcedureEntry(n);
      const std::string sig = std::string(entry->Name) + entry->Signature;
      enumerator->Signature(false, qk_desc::pekEvent, DWORD(sig.size()), sig.c_str(),
                            DWORD(std::strlen(entry->ParameterNames)), entry->ParameterNames);
    }
  }
  if (kinds & (1u << 3)) {
    for (DWORD n = kFirstSectionMethod; n <= kLastSectionMethod; ++n) {
      if (!IsProcedureAllowed(s, n, true)) continue;
      const TSectionProcedureEntry* entry = SectionProcedureEntry(n);
      const std::string sig = std::string(entry->Name) + entry->Signature;
      enumerator->Signature(true, qk_desc::pekMethod, DWORD(sig.size()), sig.c_str(),
                            DWORD(std::strlen(entry->ParameterNames)), entry->ParameterNames);
    }
  }
}

// --- Binding -----------------------------------------------------------------------------------

void CScheduler::RemapRPC() {
  // Binds in three steps: event procedures get their ids, then the sections remap their methods,
  // and finally the procedures are initialised. The shift comes first because the ids of the first
  // step are packed with it.
  ComputeIdShift();
  DWORD number = 0;
  for (vlist::CListElem* e = Procedures.first; e; e = e->next, ++number) {
    auto* p = static_cast<CProcedureListElem*>(e);
    CDataElementSection* s = SectionOfProcedure(number);
    if (p->EventNumber < 0 || s == nullptr) continue;
    DWORD index = 0;
    if (!SectionIndex(s, index)) continue;
    const DWORD event = DWORD(p->EventNumber) & 0xFF;
    const DWORD id = ProcedureId(number, index);
    if (event >= kFirstSectionEvent && event <= kLastSectionEvent) {
      // These two events have no slot in EventMethodIds and would wrap onto those of other events
      // in SectionEventSlot, so they are sorted out beforehand.
      if (event == snOnDriverChannelConfigure)
        s->AssignEventMethodId(event, id);
      else if (event == snOnHistoricalValueRead)
        s->HistoricalValueReadId = id;
      else
        s->EventMethodIds[SectionEventSlot(event)] = id;
    } else {
      // An event of the section's own table (an alarm section's limit
      // events).
      s->AssignEventMethodId(event, id);
    }
    // The system itself calls a bound event, so it counts as used even if no procedure mentions
    // it.
    p->CalledFlag = 1;
  }
  if (PCompiler == nullptr) return;
  qk_expr::CIdSection& root = PCompiler->GlobalTree.RootSection;
  for (DWORD i = 0; i < root.NumberOfElements(); ++i) {
    auto* s = dynamic_cast<CDataElementSection*>(root.Slot(i));
    if (s == nullptr) continue;
    // Names that refer to the own instrument are resolved against this member, so it follows the
    // section being bound.
    CurrentSection = s;
    s->RemapMethods(s);
  }
  number = 0;
  for (vlist::CListElem* e = Procedures.first; e; e = e->next, ++number) {
    auto* p = static_cast<CProcedureListElem*>(e);
    // For a procedure outside the sections this sets null, so that the section of the procedure
    // before it is not carried over.
    CurrentSection = SectionOfProcedure(number);
    if (p->Procedure) p->Procedure->Initialize(this);
  }
  CurrentSection = nullptr;
}

// Has to run after RemapRPC and the resolution of calls, because they set the flags it reads.
// Earlier, properly bound events would be reported too.
void CScheduler::CheckEventProcedureRemapping() {
  for (vlist::CListElem* e = Procedures.first; e; e = e->next) {
    auto* p = static_cast<CProcedureListElem*>(e);
    if (p->CalledFlag) continue;
    // The text test catches misspelt events, which received no event number: Sec.OnStartupp still
    // contains the mark. Ordinary procedures that nobody calls are not reported.
    const bool eventLike = std::strstr(p->Decoration, kQualifiedEventMark) != nullptr || p->EventNumber >= 0;
    if (!eventLike || PCompiler == nullptr) continue;
    const std::string name = Text(kSignatureHigh, p->Decoration);
    PCompiler->AddCompileWarning(p->SourceOffset, DWORD(name.size()), name.c_str(),
                                 DWORD(std::strlen(kUnusedEventProcedure)), kUnusedEventProcedure);
  }
}

// The base class starts first, so the instrument is running when the startup procedures are
// called. They follow in slot order, which means that a section cannot count on the startup of a
// later one.
void CScheduler::Run() {
  CInstrument::Run();
  if (PCompiler == nullptr) return;
  qk_expr::CIdSection& root = PCompiler->GlobalTree.RootSection;
  for (DWORD i = 0; i < root.NumberOfElements(); ++i) {
    auto* s = dynamic_cast<CDataElementSection*>(root.Slot(i));
    if (s == nullptr || s->EventMethodIds[qk_expr::seStartup] == qk_expr::kNoHandle) continue;
    qk_def::TValue result{};
    s->Invoke(s->EventMethodIds[qk_expr::seStartup], s->Arguments, result);
    qk_def::DoneValue(&result);
  }
}

// Works in the opposite order to Run: the terminate procedures are called while the base class has
// not yet stopped.
void CScheduler::Stop(bool failure) {
  if (PCompiler) {
    qk_expr::CIdSection& root = PCompiler->GlobalTree.RootSection;
    for (DWORD i = 0; i < root.NumberOfElements(); ++i) {
      auto* s = dynamic_cast<CDataElementSection*>(root.Slot(i));
      if (s == nullptr || s->EventMethodIds[qk_expr::seTerminate] == qk_expr::kNoHandle) continue;
      // OnTerminate takes one logical parameter. The argument slot is shared by the section's
      // events, so what an earlier event left there is released first.
      qk_def::DoneValue(&s->Arguments[0]);
      qk_def::SetValueBoolean(&s->Arguments[0], failure ? 1 : 0);
      qk_def::TValue result{};
      s->Invoke(s->EventMethodIds[qk_expr::seTerminate], s->Arguments, result);
      qk_def::DoneValue(&result);
    }
  }
  CInstrument::Stop(failure);
}

// --- History reading ---------------------------------------------------------------------------

namespace {

// Runs the section's OnHistoricalValueRead with the result code.
void RunHistoricalValueRead(CDataElement* element, DWORD code) {
  qk_expr::CIdSection* source = element ? element->GetSourceSection2() : nullptr;
  auto* s = dynamic_cast<CDataElementSection*>(source);
  if (s == nullptr) return;
  qk_def::DoneValue(&s->Arguments[0]);
  qk_def::SetValueInt32(&s->Arguments[0], std::int32_t(code));
  qk_def::TValue result{};
  s->Invoke(s->HistoricalValueReadId, nullptr, result);
  qk_def::DoneValue(&result);
}

// One read of an element's own history for the section's read
// procedures: the index checked, then the read. Its code is the
// procedure's result; a failed read is no run-time error of the element.
DWORD ReadOwnHistory(CDataElement* e, INT index, DWORD request, const qk_def::CUTC& time,
                     qk_expr::TSequentialState* state, qk_def::TValue& value, qk_expr::CHistoricalValueInfo& info,
                     void* caller) {
  INT checked = index == qk_expr::kWholeElement ? 0 : index;
  // Scalars skip the check and are read at index 0. A bad array index returns before the read, so
  // LastHistoryResult keeps the code of the previous one.
  if (e->IsArray() && !e->CheckIndex(checked, checked, caller, nullptr)) return qk_err::ecIndexOutOfRange;
  DWORD count = 0;
  const DWORD code = e->GetHistoricalValueInternal(&value, checked, request, time, state, count, &info);
  e->LastHistoryResult = code;
  return code;
}

}  // namespace

void CGHV::DENotify(qk_expr::TDENotifyKind kind, CDataElement* element, void* data) {
  // Elements under merged reading are left out because their late answers arrive through
  // StartDENotifying, and the section's procedure would otherwise run twice for one answer.
  if (kind != qk_expr::denkHistory || !Active || data == nullptr || element == MergedElement) return;
  RunHistoricalValueRead(element, static_cast<const qk_expr::THistoryNotify*>(data)->Result);
}

void CScheduler::StartDENotifying(DWORD kind, bool immediate, void* data) {
  CAbstractSystemInstrument::StartDENotifying(kind, immediate, data);
  // The merger of merged reading tells its instrument, the scheduler, of
  // a late answer with its record.
  if (kind == qk_expr::denkHistory && MergedReading && data != nullptr) {
    const auto* answer = static_cast<const qk_data::TMergerNotifyRecord*>(data);
    RunHistoricalValueRead(answer->Element ? answer->Element : Merger.LastElement, answer->Result);
  }
}

// Starts a reading and leaves its position in the scheduler for GetNextHistoricalValue. There is
// one such position for all sections, so a new start replaces the one before. The value argument
// is written only when the code is 0.
DWORD CScheduler::GetFirstHistoricalValue(CDataElementSection* s, qk_def::TValue* arguments) {
  if (s == nullptr || !(s->Kind & qk_expr::dkArchived) || arguments == nullptr) return kHistoryNotApplicable;
  INT index = qk_expr::kWholeElement;
  CDataElement* e = ElementOfArgument(arguments, 0, &index);
  if (e == nullptr) return kHistoryNotApplicable;
  const double jd = qk_expr::ValueToLongReal(arguments[1]);
  DWORD code = 0;
  qk_def::TValue value{};
  // Exactly 1.0 selects merged reading. Other values select the element's own history, which is
  // read from its first row.
  if (jd == 1.0) {
    MergedReading = true;
    // The element reader stays registered but no longer answers for this
    // element; the late answers of the other sections' reads still come.
    HistoryReader.MergedElement = e;
    // The merger is emptied before it is set up again, so the element of an earlier reading does
    // not take part in this one.
    Merger.Done();
    Merger.Init(this, qk_data::hvkValues);
    Merger.LastElement = e;
    Merger.RegisterDataElement(e, index == qk_expr::kWholeElement ? 0 : index, false, 0);
    code = Merger.GetValueTime(qk_data::kLiveGroup, qk_def::CUTC{}, Merger.Info);
    if (code == 0) qk_def::CopyValue(&value, Merger.Info.Value);
  } else {
    MergedReading = false;
    // The reader listens for late values of every element read so far: a
    // read that another section's follows in the same step is still
    // answered to its own section.
    const bool listening = std::any_of(HistoryReceivers.begin(), HistoryReceivers.end(),
                                       [e](const auto& r) { return r.first == e; });
    // One registration per element is enough. A second one would deliver a late answer twice.
    if (PCompiler && !listening)
      HistoryReceivers.emplace_back(
          e, PCompiler->RegisterDENReceiver(qk_expr::denkHistory, &HistoryReader, false, e, nullptr, nullptr, 0, 0, 0));
    HistoryReader.Element = e;
    HistoryReader.Active = true;
    // An element that was last read merged has to be released here, or DENotify would go on
    // discarding its late answers.
    if (HistoryReader.MergedElement == e) HistoryReader.MergedElement = nullptr;
    // No sequential state is passed because this read begins the sequence. The state to continue
    // from is taken later from the reader's Info.
    code = ReadOwnHistory(e, index, qk_expr::hrNext, kBeforeEveryRow, nullptr, value, HistoryReader.Info, this);
  }
  if (code == 0) {
    qk_def::TValue real{};
    qk_def::SetValueLongReal(&real, qk_expr::ValueToLongReal(value));
    StoreIntoArgument(arguments[2], real);
  }
  qk_def::DoneValue(&value);
  return code;
}

DWORD CScheduler::GetNextHistoricalValue(CDataElementSection* s, qk_def::TValue* arguments) {
  if (s == nullptr || !(s->Kind & qk_expr::dkArchived) || arguments == nullptr) return kHistoryNotApplicable;
  DWORD code = 0;
  qk_def::TValue value{};
  // The choice made by the last first read decides which source goes on. The section passed in is
  // used only to test that it is archived.
  if (MergedReading) {
    code = Merger.GetNextValue(qk_data::kLiveGroup, Merger.Info.SequentialState, Merger.Info);
    if (code == 0) qk_def::CopyValue(&value, Merger.Info.Value);
  } else {
    CDataElement* e = HistoryReader.Element;
    // No first read has set an element yet, so there is no position to continue from.
    if (e == nullptr) return kHistoryNotApplicable;
    // The state is copied out because Info, which contains it, is handed to the same call as its
    // output.
    qk_expr::TSequentialState state = HistoryReader.Info.SequentialState;
    code = ReadOwnHistory(e, 0, qk_expr::hrNext, qk_def::CUTC{}, &state, value, HistoryReader.Info, this);
  }
  if (code == 0) {
    qk_def::TValue real{};
    qk_def::SetValueLongReal(&real, qk_expr::ValueToLongReal(value));
    StoreIntoArgument(arguments[0], real);
  }
  qk_def::DoneValue(&value);
  return code;
}

}  // namespace qk_sys
