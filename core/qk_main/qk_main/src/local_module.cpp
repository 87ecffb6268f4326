// The local module as a server of remote modules: its clients' instrument
// and procedure queries and their remote calls (see qk_main/elements.h and
// qk_main/remote_calls.h).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ipclink/frame.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_expr/signature.h"
#include "qk_main/client_stubs.h"
#include "qk_main/elements.h"
#include "qk_main/local_section.h"
#include "qk_main/log.h"
#include "qk_main/work_queues.h"
#include "qk_main/remote_calls.h"
#include "qk_main/serializers.h"
#include "qk_main/stall_watch.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/methods.h"
#include "rtbase/case.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"

namespace qk_main {

namespace {

// Result letters tried before the name as given, in this order.
constexpr const char* kResultSuffixes[] = {"#l", "#R", "#s"};
// Three separators split the four answers of QueryAndMatchMethods, so a field's place tells which
// candidate it belongs to.
constexpr char kSignatureSeparator[] = ":";
// Stands for a procedure that was found but whose signature has nothing left after the skipped
// characters; an empty field means that the candidate was not found.
constexpr char kNothingLeft[] = ".";
// Bounds named "High" leave out the terminating zero, so the buffers for them are declared one
// larger.
constexpr DWORD kSignatureHigh = 255;
// Flag the module adds to a client's exception.
constexpr DWORD kRemoteExceptionFlag = 1u << 10;
// The line of a client's call that does not fit its procedure: the
// fault's text, the procedure's declaration and the client follow.
const char* const kCallMismatch = "Volání procedury nesouhlasí s její deklarací, nebylo provedeno: "_cz;
const char* const kCallMismatchClient = ", klient "_cz;
constexpr DWORD kMismatchClientHigh = 127;
constexpr DWORD kMismatchFaultHigh = 255;

// Procedures of the system instruments that no remote module may reach:
// starting programs, changing the user, deleting files, writing values.
constexpr const char* kGuardedInstruments[] = {"system", "core", "files"};
// Compared without regard to case and without the part from "#" on, see IsGuarded.
constexpr const char* kGuardedProcedures[] = {"ExecuteProgram", "SetNewUser", "DeleteFile", "SetValue"};

// The first text is given with its length and needs no terminator there, which lets IsGuarded
// compare just the part of a name before "#". Lengths are compared first, so a mere prefix does
// not match.
bool EqualNoCase(const char* a, DWORD na, const char* b) {
  const DWORD nb = static_cast<DWORD>(std::strlen(b));
  if (na != nb) return false;
  for (DWORD i = 0; i < na; ++i)
    if (rtbase::CharUpper(a[i]) != rtbase::CharUpper(b[i])) return false;
  return true;
}

// Both parts must match: a listed procedure name on another instrument is not guarded. For
// "setvalue#l" the base length is 8, so the name compares equal to "SetValue" whatever result
// letter follows.
bool IsGuarded(const char* instrument, const char* procedure) {
  bool system = false;
  for (const char* g : kGuardedInstruments)
    system = system || EqualNoCase(instrument, static_cast<DWORD>(std::strlen(instrument)), g);
  if (!system) return false;
  const char* hash = std::strchr(procedure, '#');
  const DWORD base = hash != nullptr ? static_cast<DWORD>(hash - procedure) : static_cast<DWORD>(std::strlen(procedure));
  for (const char* g : kGuardedProcedures)
    if (EqualNoCase(procedure, base, g)) return true;
  return false;
}

// The items of a received chunk after its header, or false when the
// chunk is missing or shorter than its header.
bool ChunkItems(qk_clnt::CChunkedStream* stream, const std::uint8_t*& pos, const std::uint8_t*& end) {
  if (stream == nullptr || stream->Bytes() == nullptr) return false;
  const DWORD length = stream->Length();
  // A length above the capacity is refused too, since end is computed from it and the readers
  // trust end as their limit. A chunk of exactly the header's length is accepted and holds no
  // items, as pos then equals end.
  if (length < qk_clnt::kChunkHeader || length > stream->Capacity()) return false;
  pos = stream->Bytes() + qk_clnt::kChunkHeader;
  end = stream->Bytes() + length;
  return true;
}

}  // namespace

// --- Call records --------------------------------------------------------------------------
void CRPCServerStackElem::Init(DWORD kind, CLocalModule* module, void* section, CLogInADPHandler* handler,
                               DWORD requestId, INT handle, DWORD method, DWORD countWord) {
  Kind = kind;
  Module = module;
  Section = section;
  Handler = handler;
  RequestId = requestId;
  ReceiverHandle = handle;
  MethodId = method;
  CountWord = countWord;
  const DWORD count = Count();
  if (count > kBuiltInParameters && Capacity < count) {
    // Rounds up to a whole multiple of kBuiltInParameters. If that were 8, a count of 9 would give
    // (9 + 7) / 8 * 8 = 16 slots.
    const DWORD grown = (count + kBuiltInParameters - 1) / kBuiltInParameters * kBuiltInParameters;
    auto* slots = new qk_def::TValue[grown];
    for (DWORD i = 0; i < grown; ++i) qk_def::InitValue(&slots[i]);
    // Capacity counts heap slots only: 0 means that Parameters is not an array to be deleted.
    const DWORD old = Capacity != 0 ? Capacity : 0;
    for (DWORD i = 0; i < old; ++i) slots[i] = Parameters[i];
    // The values were moved over by plain assignment, so the old array goes without DoneValue;
    // calling it here would release what the new slots now own.
    if (Capacity != 0) delete[] Parameters;
    Parameters = slots;
    Capacity = grown;
  }
  // ReadAt starts the age that CallMayBeGivenUp measures. The two fields below are reset here, so
  // StartCall must fill them after Init, not before.
  ReadAt = rtbase::TickCount64();
  ReadAfterStandstill = false;
  Deadline = {};
  State = rcsStarted;
}

// CountWord also carries the kCallHasResult flag, so the number of parameters must be taken
// through this mask.
DWORD CRPCServerStackElem::Count() const { return CountWord & kCallCountMask; }

// Releases the values and puts the record back on its built-in slots. The heap array is recognised
// by a nonzero Capacity, which is reset so that a second pass does not delete it again.
void CRPCServerStackElem::Done() {
  // A by-reference mark is not part of the type the value owns.
  for (qk_def::TValue& v : BuiltIn) {
    v.Type &= ~qk_clnt::wvFromReference;
    qk_def::DoneValue(&v);
  }
  if (Capacity != 0) {
    for (DWORD i = 0; i < Capacity; ++i) {
      Parameters[i].Type &= ~qk_clnt::wvFromReference;
      qk_def::DoneValue(&Parameters[i]);
    }
    delete[] Parameters;
    Capacity = 0;
  }
  Parameters = BuiltIn;
  qk_def::DoneValue(&Result);
}

// Takes the pointer by reference and clears it, so the caller's variable does not keep the address
// of the deleted record. Null is accepted.
void FreeRPCServerStackElem(CRPCServerStackElem*& call) {
  if (call == nullptr) return;
  call->Done();
  delete call;
  call = nullptr;
}

// A repeated grant for the same handle and method replaces the declaration. A null declaration is
// stored as empty text, which CallMismatch reads as a procedure without parameters.
void CGrantedMethods::Grant(INT handle, DWORD method, const char* declared) {
  std::lock_guard<std::mutex> g(lock_);
  granted_[{handle, method}] = declared != nullptr ? declared : "";
}
bool CGrantedMethods::Granted(INT handle, DWORD method) const {
  std::lock_guard<std::mutex> g(lock_);
  return granted_.count({handle, method}) != 0;
}
// Copies the text out under the lock, because a later Grant may replace the stored string. When
// nothing was granted, the caller's string stays as it was.
bool CGrantedMethods::Declared(INT handle, DWORD method, std::string& declared) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = granted_.find({handle, method});
  if (it == granted_.end()) return false;
  declared = it->second;
  return true;
}

// Walks the parameter part of the declaration, from behind its first separator to the next one or
// the end, beside the received values. Returns 0 on a match. With two declared parameters, one
// value fails at the second letter and three values fail at the final count check.
DWORD CallMismatch(const char* declared, const CRPCServerStackElem& call) {
  const char* p = declared != nullptr ? std::strchr(declared, qk_expr::kSigSeparator) : nullptr;
  // A declaration without parameter part takes no value.
  p = p != nullptr ? p + 1 : "";
  DWORD index = 0;
  while (*p != '\0' && *p != qk_expr::kSigSeparator) {
    const bool byReference = *p == qk_expr::kSigByRef;
    const bool array = *p == qk_expr::kSigArray;
    // At most one mark may stand before a type letter; a mark without a letter after it is
    // answered as a type mismatch.
    if (byReference || array) ++p;
    const char letter = *p;
    if (letter == '\0' || letter == qk_expr::kSigSeparator) return qk_err::ecTypeMismatch;
    ++p;
    if (index >= call.Count()) return qk_err::ecBadNumberOfParametersReceived;
    const qk_def::TValue& v = call.Parameters[index++];
    const DWORD type = v.Type & qk_clnt::wvTypeMask;
    // A slot still empty counts as a value that was not sent, so it is reported as a wrong number
    // of parameters and not as a wrong type.
    if (type == qk_def::vtEmpty) return qk_err::ecBadNumberOfParametersReceived;
    // A declared array parameter is refused whatever value came. The by-reference mark must agree
    // both ways: a missing mark is as much a mismatch as an unexpected one.
    if (array || byReference != ((v.Type & qk_clnt::wvFromReference) != 0)) return qk_err::ecTypeMismatch;
    DWORD wanted = qk_def::vtEmpty;
    // The number letter takes each numeric type and the any letter each known value; the remaining
    // letters must encode to exactly the type received.
    if (letter == qk_expr::kSigNumber) {
      if (!qk_def::IsNumericType(type)) return qk_err::ecTypeMismatch;
    } else if (letter == qk_expr::kSigAny) {
      if (!qk_def::IsKnownValue(v)) return qk_err::ecTypeMismatch;
    } else if (!qk_expr::EncodeCharToType(false, letter, qk_def::vtEmpty, wanted) || wanted != type) {
      return qk_err::ecTypeMismatch;
    }
  }
  // Values beyond the last declared parameter are a mismatch as well.
  return index == call.Count() ? 0 : qk_err::ecBadNumberOfParametersReceived;
}
// StartCall refuses the methods forgotten here until they are granted again.
void CGrantedMethods::Clear() {
  std::lock_guard<std::mutex> g(lock_);
  granted_.clear();
}

// --- The copy of a pair ------------------------------------------------------------------------
void CPairedSections::Add(CLocalSection* section) {
  std::lock_guard<std::mutex> g(lock_);
  // A section is held once however often it is added, so a single Remove takes it out. The list
  // stores bare pointers and does not delete the sections.
  if (std::find(sections_.begin(), sections_.end(), section) == sections_.end()) sections_.push_back(section);
}

void CPairedSections::Remove(CLocalSection* section) {
  std::lock_guard<std::mutex> g(lock_);
  sections_.erase(std::remove(sections_.begin(), sections_.end(), section), sections_.end());
}

bool CPairedSections::Empty() const {
  std::lock_guard<std::mutex> g(lock_);
  return sections_.empty();
}

// The first section that refuses decides the code. Without sections the answer is 0, so a module
// with no paired sections runs its calls.
DWORD CPairedSections::Refusal() const {
  std::lock_guard<std::mutex> g(lock_);
  for (const CLocalSection* s : sections_)
    if (const DWORD r = s->WriteRefusal()) return r;
  return 0;
}

// Returns a copy, so that the caller can walk the sections without holding the lock.
std::vector<CLocalSection*> CPairedSections::Sections() const {
  std::lock_guard<std::mutex> g(lock_);
  return sections_;
}

DWORD CLocalModule::StandbyRefusal() const { return Paired != nullptr ? Paired->Refusal() : 0; }

void CLocalModule::HandCallToPassiveCopies() {
  // Works on the copied list: the pair's lock is already released while the sections hand over
  // their changes.
  if (Paired == nullptr) return;
  for (CLocalSection* s : Paired->Sections()) s->HandChangesToPassiveCopy();
}

// --- The module -------------------------------------------------------------------------------
void CLocalModule::Init(CProjectManager* manager, CProjectElement* owner, qk_expr::CDataElementSection* section,
                        qk_comp::CCompiler* compiler) {
  // The members below are created only where they are still null, so a repeated Init keeps the
  // grants, the lock and the pair that exist. The compiler is deleted in Done, so the module owns
  // it from here.
  CLocalElement::Init(manager, owner, section, compiler);
  if (compiler != nullptr) compiler->PModuleElement = this;
  if (ValueSerializer == nullptr) ValueSerializer = new CRPCServerValueSerializer;
  if (Granted == nullptr) Granted = new CGrantedMethods;
  if (RequestLock == nullptr) {
    RequestLock = new w32::CRITICAL_SECTION;
    w32::InitializeCriticalSection(RequestLock);
  }
  if (Standstills == nullptr) Standstills = new CStallWatch;
  if (Paired == nullptr) Paired = std::make_shared<CPairedSections>();
}

void CLocalModule::Done() {
  // Clients are closed first, while the compiler, the serializer and the request lock still exist.
  // The pointers are cleared as their objects go, and the base class is finished last.
  CloseAllClients(0);
  delete PCompiler;
  PCompiler = nullptr;
  delete ValueSerializer;
  ValueSerializer = nullptr;
  delete Granted;
  Granted = nullptr;
  delete Standstills;  // its thread ends with it
  Standstills = nullptr;
  Paired.reset();
  if (RequestLock != nullptr) {
    w32::DeleteCriticalSection(RequestLock);
    delete RequestLock;
    RequestLock = nullptr;
  }
  CLocalElement::Done();
}

void CLocalModule::GetFilePath(DWORD high, char* buf) { rtbase::StrAssign(high, buf, kPathHigh, FilePath); }

void CLocalModule::SetFilePath(DWORD high, const char* path) { rtbase::StrAssign(kPathHigh, FilePath, high, path); }

// Compares upper-cased copies and leaves FilePath unchanged. Only case is evened out, so two
// different spellings of one folder stay different. A null path equals an empty one.
bool CLocalModule::SamePath(const char* path) const {
  char a[kPathHigh + 1] = {};
  char b[kPathHigh + 1] = {};
  rtbase::StrAssign(kPathHigh, a, kPathHigh, FilePath);
  rtbase::StrAssign(kPathHigh, b, kPathHigh, path != nullptr ? path : "");
  rtbase::StrUpper(kPathHigh, a);
  rtbase::StrUpper(kPathHigh, b);
  return std::strcmp(a, b) == 0;
}

void* CLocalModule::GetInstruments() { return PCompiler != nullptr ? &PCompiler->Administrator : nullptr; }

DWORD CLocalModule::AccessFlags() {
  const DWORD scope = PCompiler != nullptr ? PCompiler->SettingsRecord.ModuleScope : 0;
  // The module of a pair's copy admits clients as its synchronised
  // sections do: only while the copy serves.
  return Paired != nullptr && !Paired->Empty() ? scope | afSynchronizedSection : scope;
}

DWORD CLocalModule::Open(DWORD argument, CLogInADPHandler* client) {
  // The client hears cbOpened only after the base class has accepted it; a refusal goes back as
  // the return code alone.
  const DWORD r = CLocalElement::Open(argument, client);
  if (r != 0) return r;
  client->cbOpened(client->Handle(), 1, 0);
  return 0;
}

DWORD CLocalModule::Connect(CLogInADPHandler* client, DWORD) {
  if (!LookupClient(client)) return qk_err::ecUnknownClient;
  // A second Connect is answered with a status and causes no second cbConnected.
  if ((client->state.load() & qk_clnt::asConnected) != 0) return qk_clnt::stAlreadyConnected;
  client->cbConnected(0, qk_clnt::kConnectedState);
  return 0;
}

// --- What the module serves of its instruments -------------------------------------------
DWORD CLocalModule::InstrumentCount() { return PCompiler != nullptr ? PCompiler->Administrator.Items() : 0; }

bool CLocalModule::FindInstrument(const char* name, qk::INT& handle) {
  // The found handle is also passed through InstrumentOf, so a name is reported as found only when
  // the later queries and calls will accept its handle.
  handle = -1;
  return PCompiler != nullptr &&
         PCompiler->Administrator.GetReceiverHandle(static_cast<DWORD>(std::strlen(name)), name, true, handle) &&
         InstrumentOf(handle) != nullptr;
}

// An unknown handle gives an empty name, and the buffer needs room for high characters and the
// terminator.
void CLocalModule::InstrumentName(qk::INT handle, DWORD high, char* buf) {
  buf[0] = 0;
  if (InstrumentOf(handle) != nullptr) PCompiler->Administrator.GetReceiverName(handle, high, buf);
}

qk_vinst::CInstrument* CLocalModule::InstrumentOf(qk::INT handle) {
  // A handle from a peer: only a plain handle of this module's own
  // administrator names an instrument.
  if (PCompiler == nullptr || handle <= 0 || qk_comp::CInstrumentAdministrator::EntryOf(handle) == nullptr)
    return nullptr;
  qk_vinst::CInstrument* i = PCompiler->Administrator.GetInstrument(handle, nullptr, false);
  // The administrator must also confirm that it holds the instrument; otherwise the handle counts
  // as unknown.
  return i != nullptr && PCompiler->Administrator.Holds(i) ? i : nullptr;
}

DWORD CLocalModule::ProcedureId(qk_vinst::CInstrument* instrument, const char* name, DWORD sigHigh,
                                char* signature) {
  // Emptied before the lookup, so the caller has a terminated text even when the name is not
  // found.
  signature[0] = 0;
  return instrument->GetIdOfName(static_cast<DWORD>(std::strlen(name)), name, false, sigHigh, signature);
}

// --- Instrument queries ------------------------------------------------------------------
DWORD CLocalModule::StartQueryAndMatchInstruments(CClientCodeStub* stub, DWORD count) {
  if (!LookupClient(stub)) return qk_err::ecUnknownClient;
  const DWORD available = InstrumentCount();
  DWORD r = stub->Names.StartStoring(ssServer, false, stub, available);
  // A query for no names is finished at once, and one for more names than there are instruments is
  // stopped with an error. Otherwise the answer stays open for QueryAndMatchInstruments to fill
  // and QueryAndMatchInstrumentsDone to end.
  if (r == 0 && count == 0) r = stub->Names.Stop(0);
  else if (r == 0 && count > available) r = stub->Names.Stop(qk_err::ecQueryMatchBadNumberOfInstruments);
  return r;
}

DWORD CLocalModule::QueryAndMatchInstruments(CClientCodeStub* stub, qk_clnt::CChunkedStream* names) {
  if (!LookupClient(stub)) return qk_err::ecUnknownClient;
  const std::uint8_t* pos = nullptr;
  const std::uint8_t* end = nullptr;
  // A chunk that cannot be read adds no answers and is not reported as an error.
  if (!ChunkItems(names, pos, end)) return 0;
  DWORD r = 0;
  while (r == 0 && pos < end) {
    char name[kInstrumentNameHigh + 1] = {};
    if (!qk_rcomm::DeserializeString(stub, pos, end, kInstrumentNameHigh, name)) {
      r = qk_err::ecQueryMatchBadInstrumentName;
      break;
    }
    qk::INT handle = -1;
    // An unknown name still gets an entry, kNoItem with an error code, which keeps the answers in
    // step with the names asked for.
    r = FindInstrument(name, handle) ? stub->Names.AddInstrumentHandle(static_cast<DWORD>(handle), 0)
                                     : stub->Names.AddInstrumentHandle(kNoItem, qk_err::ecQueryMatchBadInstrumentName);
  }
  return r;
}

DWORD CLocalModule::QueryAndMatchInstrumentsDone(CClientCodeStub* stub, DWORD) {
  if (!LookupClient(stub)) return qk_err::ecUnknownClient;
  return stub->Names.Stop(0);
}

// --- Procedure queries -------------------------------------------------------------------
DWORD CLocalModule::StartQueryAndMatchMethods(CClientCodeStub* stub, DWORD more) {
  if (!LookupClient(stub)) return qk_err::ecUnknownClient;
  DWORD r = stub->Names.StartStoring(ssServer, true, stub, more);
  // With nothing announced, the answer is closed at once; otherwise QueryAndMatchMethodsDone
  // closes it.
  if (r == 0 && more == 0) r = stub->Names.Stop(0);
  return r;
}

DWORD CLocalModule::QueryAndMatchMethods(CClientCodeStub* stub, qk_clnt::CChunkedStream* names) {
  if (!LookupClient(stub)) return qk_err::ecUnknownClient;
  const std::uint8_t* pos = nullptr;
  const std::uint8_t* end = nullptr;
  if (!ChunkItems(names, pos, end)) return 0;
  DWORD r = 0;
  // The current instrument lives for one chunk only. A chunk that begins with
  // kMethodSameInstrument therefore has no instrument, and its names are answered with kNoItem
  // until a new one is given.
  qk_vinst::CInstrument* current = nullptr;
  qk::INT currentHandle = -1;
  char currentName[kInstrumentNameHigh + 1] = {};
  while (r == 0 && pos < end) {
    // An item is a tag byte, a four-byte little-endian handle if the tag is kMethodNewInstrument,
    // and then the procedure's name.
    const std::uint8_t tag = *pos++;
    if (tag == kMethodNewInstrument) {
      if (end - pos < 4) {
        r = qk_err::ecQueryMethodsBadStream;
        break;
      }
      currentHandle = static_cast<qk::INT>(vnet::GetLE32(pos));
      pos += 4;
      // An unknown handle does not end the chunk: current becomes null and the name empty, and the
      // procedures asked of it are answered as not found.
      current = InstrumentOf(currentHandle);
      InstrumentName(currentHandle, kInstrumentNameHigh, currentName);
    } else if (tag != kMethodSameInstrument) {
      r = qk_err::ecQueryMethodsBadStream;
      break;
    }
    char name[kMethodNameHigh + 1] = {};
    // The name is read before current is looked at, because pos must reach the next tag even when
    // the item cannot be served.
    if (!qk_rcomm::DeserializeString(stub, pos, end, kMethodNameHigh, name)) {
      r = qk_err::ecQueryMethodsBadStream;
      break;
    }
    if (current == nullptr) {
      r = stub->Names.AddMethodAnswer(kNoItem, nullptr, nullptr, 0);
      continue;
    }
    // Answered exactly like a procedure that does not exist, and nothing is granted for it.
    if (IsGuarded(currentName, name)) {
      r = stub->Names.AddMethodAnswer(kNoItem, nullptr, nullptr, 0);
      continue;
    }
    // Characters of the requested name up to and including its first "#"
    // are left out of each reported signature.
    const char* hash = std::strchr(name, '#');
    // For "Sum#l" the "#" is at index 3, so 4 characters are skipped, and a signature of 10
    // characters is reported by its last 6. A name without "#" skips nothing.
    const std::size_t skip = hash != nullptr ? static_cast<std::size_t>(hash - name) + 1 : 0;
    std::vector<DWORD> ids;
    std::string text;
    // The first three rounds add a result letter and the fourth takes the name as given, so one
    // request can yield up to four ids.
    for (int k = 0; k < 4; ++k) {
      std::string candidate = name;
      if (k < 3) candidate += kResultSuffixes[k];
      char signature[kSignatureHigh + 1] = {};
      // A name that grows too long with its suffix counts as not found and is not looked up.
      const DWORD id = candidate.size() <= kMethodNameHigh
                           ? ProcedureId(current, candidate.c_str(), kSignatureHigh, signature)
                           : qk_vinst::kNoMethod;
      if (id != qk_vinst::kNoMethod) {
        ids.push_back(id);
        // StartCall accepts only granted pairs, so an id is granted before it is reported. The
        // whole signature is kept, not the shortened text, since CallMismatch needs its parameter
        // part.
        Granted->Grant(currentHandle, id, signature);
        const std::size_t n = std::strlen(signature);
        text += n > skip ? std::string(signature + skip, n - skip) : std::string(kNothingLeft);
      }
      // Added whether or not the candidate was found. If only the "#R" form exists, the text is an
      // empty field, its signature and two more empty fields, as in ":signature::".
      if (k < 3) text += kSignatureSeparator;
    }
    r = ids.empty() ? stub->Names.AddMethodAnswer(kNoItem, nullptr, nullptr, 0)
                    : stub->Names.AddMethodAnswer(static_cast<DWORD>(ids.size()), ids.data(), text.c_str(),
                                                      static_cast<DWORD>(text.size()));
  }
  return r;
}

DWORD CLocalModule::QueryAndMatchMethodsDone(CClientCodeStub* stub, DWORD) {
  if (!LookupClient(stub)) return qk_err::ecUnknownClient;
  return stub->Names.Stop(0);
}

DWORD CLocalModule::Exception(CClientCodeStub* stub, DWORD, DWORD flags, DWORD detail) {
  if (!LookupClient(stub)) return qk_err::ecUnknownClient;
  // Handle -1 and a null instrument are passed because the exception belongs to the client and not
  // to an instrument here. Without a compiler it is dropped, still with 0.
  if (PCompiler != nullptr) PCompiler->Administrator.Exception(-1, nullptr, flags | kRemoteExceptionFlag, detail, false);
  return 0;
}

// --- Calls -----------------------------------------------------------------------------------
DWORD CLocalModule::Call(CClientCodeStub* stub, DWORD requestId, DWORD handle, DWORD method, bool hasResult) {
  // The short form for a call without parameters: the count word is either 0 or just the result
  // flag, and the call is started and finished in one go.
  const DWORD r = StartCall(stub, requestId, handle, method, hasResult ? kCallHasResult : 0);
  if (r != 0) return r;
  return FinishCall(stub, requestId);
}

DWORD CLocalModule::StartCall(CClientCodeStub* stub, DWORD requestId, DWORD handle, DWORD method, DWORD countWord) {
  if (!LookupClient(stub)) return qk_err::ecUnknownClient;
  // A client builds one call at a time; PendingCall must be emptied by FinishCall before the next
  // one starts.
  if (stub->PendingCall != nullptr) return qk_err::ecCallDiscardedByServer;
  const qk::INT receiver = static_cast<qk::INT>(handle);
  if (InstrumentOf(receiver) == nullptr) return qk_err::ecUnknownCalledInstrument;
  if (!Granted->Granted(receiver, method)) return qk_err::ecGenericInvokeFailure;
  // Checked before Init, which allocates slots for the number the client sent.
  if ((countWord & kCallCountMask) > kMaxCallParameters) return qk_err::ecBadNumberOfParametersReceived;
  auto* call = new CRPCServerStackElem;
  call->Init(kCallOfModule, this, nullptr, stub, requestId, receiver, method, countWord);
  call->ReadAfterStandstill = Standstills != nullptr && Standstills->StoodStillWithin(kCallTimeoutMs);
  // The deadline applies only to the request it names. It is cleared in both cases, so that one
  // sent for another request cannot stay behind for a later call.
  if (stub->NextDeadline.Set && stub->NextDeadline.RequestId == requestId) call->Deadline = stub->NextDeadline;
  stub->NextDeadline = {};
  stub->PendingCall = call;
  return 0;
}

DWORD CLocalModule::StoreCallParameters(CClientCodeStub* stub, DWORD requestId, qk_clnt::CValueArrayStream* stream,
                                        qk_clnt::CCommonStream* blob) {
  if (!LookupClient(stub)) return qk_err::ecUnknownClient;
  CRPCServerStackElem* call = stub->PendingCall;
  // Values are taken only for the pending call with this request id, and the stream must have all
  // bits of skValueArray and a length within its own buffer.
  if (stream == nullptr || call == nullptr || call->RequestId != requestId ||
      (stream->Kind() & qk_clnt::skValueArray) != qk_clnt::skValueArray || stream->Length() < qk_clnt::kChunkHeader ||
      stream->Length() > stream->Capacity())
    return qk_err::ecGenericCompileError;
  call->State = rcsParametersStored;
  // Index of the chunk's first value, so the parameters may arrive in several chunks. With first 3
  // and two items, slots 3 and 4 are filled and the call needs at least 5 parameters.
  const DWORD first = vnet::GetLE32(stream->Bytes() + qk_clnt::kStreamHeader);
  const DWORD items = stream->GetNumberOfItems();
  const std::uint8_t* blobBytes = blob != nullptr ? blob->Bytes() : nullptr;
  const DWORD blobLength = blob != nullptr ? blob->Length() : 0;
  // The first fault is kept on the call, which FinishCall answers with it.
  const auto refuse = [call](DWORD code, DWORD told) {
    // Two codes are in play: told is what the caller of the procedure will hear, code is what this
    // method returns.
    if (call->Refusal == 0) call->Refusal = told;
    return code;
  };
  for (DWORD i = 0; i < items; ++i) {
    // Added in 64 bits, as a 32-bit sum could wrap: 4294967295 + 1 gives 4294967296 here and fails
    // the count check, where it would otherwise become slot 0.
    const std::uint64_t index = std::uint64_t{first} + i;
    if (index >= call->Count())
      return refuse(qk_err::ecBadNumberOfParametersReceived, qk_err::ecBadNumberOfParametersReceived);
    bool wasReference = false;
    qk_def::TValue& slot = call->Parameters[index];
    const DWORD r = qk_rcomm::DeserializeStringValue(stub, stream->ValueOfItem(i), blobBytes, blobLength, slot,
                                                     wasReference);
    if (r != 0) return refuse(r, qk_err::ecTypeMismatch);
    // The mark rides on the type until the answer is sent: CallMismatch compares it with the
    // declaration, and PerformCall sends it back.
    if (wasReference) slot.Type |= qk_clnt::wvFromReference;
  }
  return 0;
}

DWORD CLocalModule::FinishCall(CClientCodeStub* stub, DWORD requestId) {
  if (!LookupClient(stub)) return qk_err::ecUnknownClient;
  CRPCServerStackElem* call = stub->PendingCall;
  if (call == nullptr || call->RequestId != requestId) return qk_err::ecGenericCompileError;
  call->State = rcsQueued;
  // The call leaves the client here, so the client can start its next one. From now on either the
  // work queue has it or this method frees it.
  stub->PendingCall = nullptr;
  // A copy of a pair that does not serve runs no call: its caller hears
  // why, as a client of its sections would.
  if (const DWORD refusal = StandbyRefusal()) {
    PerformCall(call, refusal);
    FreeRPCServerStackElem(call);
    // 0 says that the call has been dealt with, not that it ran; the refusal has already gone out
    // through PerformCall.
    return 0;
  }
  // Values that are not what the procedure declares never reach it: its
  // caller is told the fault, the log tells it once for the client.
  if (const DWORD mismatch = DeclarationRefusal(stub, *call)) {
    PerformCall(call, mismatch);
    FreeRPCServerStackElem(call);
    return 0;
  }
  // When there is no queue, the call is still owned here, so it is answered and freed. After a
  // successful hand-over it must not be touched any more.
  if (!QueueCall(call)) {
    PerformCall(call, qk_err::ecCallDiscardedByServer);
    FreeRPCServerStackElem(call);
  }
  return 0;
}

DWORD CLocalModule::DeclarationRefusal(CClientCodeStub* stub, const CRPCServerStackElem& call) {
  std::string declared;
  // A fault met while the values were stored comes first; the declaration is compared only when
  // there was none.
  DWORD code = call.Refusal;
  if (code == 0 && Granted->Declared(call.ReceiverHandle, call.MethodId, declared))
    code = CallMismatch(declared.c_str(), call);
  // Only the log line is limited to one for each client; the code is returned for every mismatched
  // call.
  if (code == 0 || stub->MismatchLogged) return code;
  stub->MismatchLogged = true;
  char fault[kMismatchFaultHigh + 1] = {};
  qk_err::GetErrorMessage(code, kMismatchFaultHigh, fault);
  char instrument[kInstrumentNameHigh + 1] = {};
  InstrumentName(call.ReceiverHandle, kInstrumentNameHigh, instrument);
  char client[kMismatchClientHigh + 1] = {};
  stub->GetDisplayPeer(kMismatchClientHigh, client);
  std::string line = kCallMismatch;
  line += fault;
  line += ", ";
  line += instrument;
  line += ".";
  // The declaration is also empty when the fault came from storing the values, as it is not looked
  // up then.
  line += declared.empty() ? std::string("?") : declared;
  line += kCallMismatchClient;
  line += client;
  if (line.size() > kLogTextHigh) line.resize(kLogTextHigh);
  AddLogError(1, static_cast<DWORD>(line.size()), line.c_str());
  return code;
}

// Tells whether the caller may no longer be waiting: after a standstill, when its deadline is past
// or too near, or when the call has waited too long since it was read.
bool CLocalModule::CallMayBeGivenUp(const CRPCServerStackElem& call) const {
  if (call.ReadAfterStandstill) return true;
  if (call.Deadline.Set &&
      static_cast<std::int32_t>(call.Deadline.At - ClockNow()) < static_cast<std::int32_t>(kCallRunMarginMs))
    return true;
  return rtbase::TickCount64() - call.ReadAt > kCallRunWithinMs;
}

// Deadlines are compared in this clock, and AnswerClock sends the same one, so both must keep
// using it.
DWORD CLocalModule::ClockNow() const { return rtbase::TickCount(); }

DWORD CLocalModule::DataHint(CLogInADPHandler* client, DWORD kind, const qk::BYTE* data, DWORD length) {
  if (kind != kCallClockHintKind) return CLocalElement::DataHint(client, kind, data, length);
  auto* stub = dynamic_cast<CClientCodeStub*>(client);
  // A hint that is too short or comes from no known client stub is ignored, with 0 as the answer.
  if (stub == nullptr || data == nullptr || length < kCallClockQuestionBytes || !LookupClient(stub)) return 0;
  const DWORD form = vnet::GetLE32(data);
  if (form == ccDeadline && length >= kCallDeadlineBytes) {
    // The request id is at offset 4 and the time at offset 8. The deadline waits on the client
    // until StartCall, so it has to arrive before its call.
    stub->NextDeadline = {true, vnet::GetLE32(data + 4), vnet::GetLE32(data + 8)};
    // Over the network the clock goes with the call's answer, in its write.
    if (stub->SendLock() != nullptr) {
      // PerformCall clears this flag and sends the clock. A client without a send lock gets the
      // clock at once below.
      stub->ClockAnswerHeld = true;
      return 0;
    }
  } else if (form != ccQuestion) {
    // An unknown form, or a deadline message too short for its fields, ends here without an
    // answer.
    return 0;
  }
  AnswerClock(*stub);
  return 0;
}

void CLocalModule::AnswerClock(CClientCodeStub& stub) {
  // Each question and each deadline is answered with this computer's
  // clock, which keeps the caller's view of it up to date.
  qk::BYTE clock[kServerClockBytes];
  // The form takes the first four bytes and the clock the next four, both little-endian.
  vnet::PutLE32(clock, ccServerClock);
  vnet::PutLE32(clock + 4, ClockNow());
  stub.cbDataHint(kCallClockHintKind, clock, kServerClockBytes);
}

// True means that the queue has taken the call over; false leaves it with the caller, who must
// answer and free it.
bool CLocalModule::QueueCall(CRPCServerStackElem* call) {
  CWorkQueues* queues = Manager != nullptr ? Manager->GetWorkQueues() : nullptr;
  if (queues == nullptr) return false;
  queues->RegisterRPCElem(rpcModuleCall, call);
  return true;
}

// Sends the answer of a call that ran or was refused; it neither runs the procedure nor frees the
// record. A nonzero result goes out as an error code without values.
void CLocalModule::PerformCall(CRPCServerStackElem* call, DWORD result) {
  if (call == nullptr || call->Handler == nullptr) return;
  CLogInADPHandler* handler = call->Handler;
  // A caller that left while its call waited in the queue or ran (its
  // connection ended, and the connection's thread freed the client) is
  // answered by nobody. It is still a client only under the module's lock,
  // and it stays one while its connection's lock is held too: the end of a
  // connection takes that lock before the module's, as the connection's
  // thread does when it hands a call here (and answers there a call the
  // copy refuses). Against that order the connection's lock is only tried
  // here; a busy connection makes the answer let go and try again.
  w32::CRITICAL_SECTION* connection = nullptr;
  for (;;) {
    Enter();
    if (!IsClientLocked(handler)) {
      Leave();
      return;
    }
    connection = handler->SendLock();
    // A handler without a send lock has no connection to wait for. A thread that already holds the
    // lock gets it again, since critical sections are recursive, so a refusal answered from the
    // connection's own thread does not wait for itself.
    if (connection == nullptr || w32::TryEnterCriticalSection(connection)) break;
    Leave();
    w32::Sleep(kBusyConnectionBackOff);
  }
  // The module has one ValueSerializer, bound to one handler at a time, so this lock is held from
  // before SetHandler until the handler is taken off again.
  w32::EnterCriticalSection(RequestLock);
  // The clock a deadline of the caller's asked for goes first, in the
  // answer's write.
  if (auto* stub = dynamic_cast<CClientCodeStub*>(handler); stub != nullptr && connection != nullptr &&
                                                             std::exchange(stub->ClockAnswerHeld, false))
    AnswerClock(*stub);
  DWORD code = result;
  // No parameters and no result: a bare acknowledgement is enough, and the serializer is not used.
  if (code == 0 && call->CountWord == 0) {
    handler->cbiCall(call->RequestId, 0);
  } else {
    if (code == 0) {
      ValueSerializer->SetHandler(handler);
      // Parameters go out in their order and the result last, closed by Stop. The first nonzero
      // code skips the remaining steps and is reported below.
      code = ValueSerializer->StartStoring(call->RequestId, 0);
      for (DWORD i = 0; code == 0 && i < call->Count(); ++i) {
        // A by-reference parameter goes back marked as one: only such a
        // value may be written into the caller's variable.
        qk_def::TValue& v = call->Parameters[i];
        const DWORD extra = v.Type & qk_clnt::wvFromReference;
        // The mark is handed over separately in extra, so the serializer sees the plain type.
        v.Type &= ~qk_clnt::wvFromReference;
        code = ValueSerializer->AddValue(v, extra);
      }
      if (code == 0 && (call->CountWord & kCallHasResult) != 0) code = ValueSerializer->AddValue(call->Result);
      if (code == 0) code = ValueSerializer->Stop(0);
    }
    // Covers both a refused or failed call and an answer that could not be stored. A count word of
    // 0 is answered through cbiCall, like its success, and the others through cbiFinishCall.
    if (code != 0) {
      if (call->CountWord != 0) {
        handler->cbiFinishCall(call->RequestId, code);
      } else {
        handler->cbiCall(call->RequestId, code);
      }
    }
  }
  // The serializer outlives this answer, while the client may be freed once the module's lock is
  // released, so its pointer must not stay behind.
  ValueSerializer->SetHandler(nullptr);
  // Released in the reverse of the order in which they were taken.
  w32::LeaveCriticalSection(RequestLock);
  if (connection != nullptr) w32::LeaveCriticalSection(connection);
  Leave();
}

}  // namespace qk_main
