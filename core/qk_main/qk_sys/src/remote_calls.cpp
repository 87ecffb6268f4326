// The remote-call handler and its method elements.
#include "qk_sys/remote_calls.h"

#include <cstring>

#include "qk_comp/administrator.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_expr/signature.h"
#include "qk_vinst/methods.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_sys {

namespace {

// Keeps the methods of remote instruments, turns a written call into a numeric method id, and
// sends calls with that id through RemoteModule. AddMethod creates an element per instrument and
// argument signature, SetMethodType fills in its declared types and remote ids, GetIdOfName
// matches a call against them, and Invoke2 splits the id again to find the element. An element is
// held both in the Methods tree, for searching, and in MethodArray, for access by index, and the
// two must agree.
constexpr char kSignatureSeparator = '#';
// A letter's position is its result kind, so 'l' is 0, 'R' is 1 and 's' is 2; ResultKindOf returns
// the loop index directly.
constexpr char kResultLetter[kResultKinds - 1] = {'l', 'R', 's'};

// The signature's text as far as its highest index and terminator.
std::string SignatureText(DWORD high, const char* signature) {
  return std::string(signature, rtbase::StrLength(high, signature));
}

// The name with its first "#" (the whole text when it has none).
std::string NameWithSeparator(const std::string& methodName) {
  const std::size_t p = methodName.find(kSignatureSeparator);
  return p == std::string::npos ? methodName : methodName.substr(0, p + 1);
}

// Swapping with an empty temporary gives the text's memory back at once, which clear() need not
// do.
void ReleaseString(std::string& s) { std::string().swap(s); }

// Gives each by-value argument passed for a declared number (a letter of a
// numeric type in the declared tail) that type.
void TakeDeclaredNumbers(const std::string& tail, DWORD count, qk_def::TValue* arguments) {
  DWORD k = 0;
  bool byReference = false;
  for (std::size_t i = 0; i < tail.size() && tail[i] != kSignatureSeparator && k < count; ++i) {
    const char letter = tail[i];
    // A mark belongs to the next letter only and uses up no argument, hence the flag is set here
    // and cleared after that letter.
    if (letter == qk_expr::kSigByRef || letter == qk_expr::kSigArray) {
      byReference = true;
      continue;
    }
    qk_def::TValue& v = arguments[k++];
    DWORD declared = qk_def::vtEmpty;
    if (!byReference && !qk_expr::IsByReference(v.Type) &&
        qk_expr::EncodeCharToType(false, letter, qk_def::vtEmpty, declared) && qk_def::IsNumericType(declared) &&
        v.Type != declared)
      qk_expr::ConvertNumericValue(declared, &v);
    byReference = false;
  }
}

}  // namespace

// --- Method elements -----------------------------------------------------------------------

qk::INT CMethodTreeElem::Compare(vtree::CAVLTreeElem* other) {
  auto* o = static_cast<CMethodTreeElem*>(other);
  // Ordering by instrument first keeps one instrument's methods adjacent; the pointer order itself
  // has no meaning.
  if (RemoteInstrument != o->RemoteInstrument) return RemoteInstrument < o->RemoteInstrument ? -1 : 1;
  const int c = MethodName.compare(o->MethodName);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Bound is left alone, so ids already handed out stay valid and SetMethodType can test those calls
// against the new types.
void CMethodTreeElem::ClearMethodTypes() {
  std::lock_guard<std::mutex> g(typesLock_);
  for (TTypeEntry& t : Types) {
    ReleaseString(t.Tail);
    t.RemoteId = kNoRemoteMethod;
  }
}

void CMethodTreeElem::SetMethodType(DWORD kind, const char* tail, DWORD remoteId) {
  if (kind >= kResultKinds) return;
  std::lock_guard<std::mutex> g(typesLock_);
  Types[kind].Tail = tail ? tail : "";
  const std::string& bound = Bound[kind];
  if (!bound.empty() && !Types[kind].Tail.empty()) {
    const std::string declared = NameWithSeparator(MethodName) + Types[kind].Tail;
    // A call bound before its method was declared is checked here. On a mismatch the remote id is
    // withheld, and Invoke2 then answers with UnmatchedCallCode instead of calling.
    if (!qk_expr::Match(DWORD(declared.size()), declared.c_str(), DWORD(bound.size()), bound.c_str()))
      remoteId = kNoRemoteMethod;
  }
  // Stored after the tail, because Invoke2 loads the id without the lock and then asks for the
  // tail.
  Types[kind].RemoteId = remoteId;
}

std::string CMethodTreeElem::DeclaredTail(DWORD kind) const {
  if (kind >= kResultKinds) return {};
  std::lock_guard<std::mutex> g(typesLock_);
  return Types[kind].Tail;
}

void CMethodTreeElem::Done() {
  ReleaseString(MethodName);
  ClearMethodTypes();
  vtree::CAVLTreeElem::Done();
}

// --- The handler -----------------------------------------------------------------------------

CRemoteCallHandler::CRemoteCallHandler() = default;

// Reads the kind from the text after the second "#". "Rand##R" has its separators at 4 and 5 and a
// size of 7, so the letter at 6 gives kind 1. Without a second "#" the kind is rkNoResult; a
// result letter such as 'C' is refused.
bool CRemoteCallHandler::ResultKindOf(DWORD sigHigh, const char* signature, DWORD& kind) {
  const std::string s = SignatureText(sigHigh, signature);
  const std::size_t first = s.find(kSignatureSeparator);
  const std::size_t second = first == std::string::npos ? first : s.find(kSignatureSeparator, first + 1);
  if (second == std::string::npos) {
    kind = rkNoResult;
    return true;
  }
  if (second + 2 != s.size()) return false;  // exactly one result letter
  for (DWORD k = 0; k < kResultKinds - 1; ++k) {
    if (s[second + 1] != kResultLetter[k]) continue;
    kind = k;
    return true;
  }
  return false;
}

INT CRemoteCallHandler::AddMethod(qk_comp::CInstrumentsTreeElem* remoteInstrument, DWORD sigHigh,
                                  const char* signature) {
  std::string key = SignatureText(sigHigh, signature);
  const std::size_t first = key.find(kSignatureSeparator);
  if (first != std::string::npos) {
    const std::size_t second = key.find(kSignatureSeparator, first + 1);
    // The result part is cut off, so "JDToString#R#s" and "JDToString#R" share one element whose
    // result kinds are told apart by the id.
    if (second != std::string::npos) key.resize(second);
  }
  CMethodTreeElem probe;
  probe.RemoteInstrument = remoteInstrument;
  probe.MethodName = key;
  vtree::CAVLTreeElem* found = nullptr;
  if (Methods.Find(&probe, found)) return static_cast<CMethodTreeElem*>(found)->MethodIndex;

  if (DWORD(LastIndex + 1) >= Capacity) {
    const DWORD grown = Capacity + kMethodArrayStep;
    void* p = nullptr;
    rtbase::StorageAllocate(p, grown * sizeof(CMethodTreeElem*));
    auto* array = static_cast<CMethodTreeElem**>(p);
    if (MethodArray) std::memcpy(array, MethodArray, Capacity * sizeof(CMethodTreeElem*));
    // MethodAt hands out slots by index, so the new part must hold nulls and not leftover memory.
    std::memset(array + Capacity, 0, kMethodArrayStep * sizeof(CMethodTreeElem*));
    if (MethodArray) rtbase::StorageFree(reinterpret_cast<void*&>(MethodArray));
    MethodArray = array;
    Capacity = grown;
  }
  auto* e = utilkit::StorageNew<CMethodTreeElem>();
  e->RemoteInstrument = remoteInstrument;
  e->MethodName = std::move(key);
  e->MethodIndex = ++LastIndex;
  Methods.Insert(e);
  MethodArray[e->MethodIndex] = e;
  return e->MethodIndex;
}

CMethodTreeElem* CRemoteCallHandler::MethodAt(INT index) const {
  if (index < 0 || index > LastIndex || !MethodArray) return nullptr;
  return MethodArray[index];
}

DWORD CRemoteCallHandler::GetIdOfName(DWORD sigHigh, const char* signature, bool strict, DWORD outHigh,
                                      char* out) {
  (void)strict;
  if (out) rtbase::StrAssign(outHigh, out, 0, "");
  DWORD kind = rkNoResult;
  if (!ResultKindOf(sigHigh, signature, kind)) return qk_vinst::kNoMethod;
  qk_comp::CInstrumentsTreeElem* instrument = qk_comp::CInstrumentAdministrator::EntryOf(ClassElement);
  const std::string call = SignatureText(sigHigh, signature);
  // The elements of one instrument lie together in the tree's order.
  vtree::CAVLTreeElem* it = nullptr;
  for (bool more = Methods.GetFirst(it); more; more = Methods.GetNext(it, it)) {
    auto* e = static_cast<CMethodTreeElem*>(it);
    if (e->RemoteInstrument != instrument) continue;
    const std::string tail = e->DeclaredTail(kind);
    const std::string declared = NameWithSeparator(e->MethodName) + tail;
    // Without a tail only the kind without a result can match, as a method without arguments has
    // nothing after its "#".
    if (tail.empty() && kind != rkNoResult) continue;
    if (!qk_expr::Match(DWORD(declared.size()), declared.c_str(), DWORD(call.size()), call.c_str())) continue;
    if (out) rtbase::StrAssign(outHigh, out, DWORD(declared.size()), declared.c_str());
    // Packs index and kind into one number. With four kinds, index 5 and kind 2 give 22, and
    // Invoke2 gets them back as 22 / 4 and 22 % 4.
    return DWORD(e->MethodIndex) * kResultKinds + kind;
  }
  if (RemoteModule == nullptr || !RemoteModule->BindsBeforeItsServer()) return qk_vinst::kNoMethod;
  // No server listed the method yet: bound as the call is written.
  std::string key = call;
  const std::size_t first = key.find(kSignatureSeparator);
  const std::size_t second = first == std::string::npos ? first : key.find(kSignatureSeparator, first + 1);
  if (second != std::string::npos) key.resize(second);
  for (bool more = Methods.GetFirst(it); more; more = Methods.GetNext(it, it)) {
    auto* e = static_cast<CMethodTreeElem*>(it);
    if (e->RemoteInstrument != instrument || e->MethodName != key) continue;
    e->Bound[kind] = call;
    if (out) rtbase::StrAssign(outHigh, out, DWORD(call.size()), call.c_str());
    return DWORD(e->MethodIndex) * kResultKinds + kind;
  }
  return qk_vinst::kNoMethod;
}

DWORD CRemoteCallHandler::Invoke2(DWORD methodId, DWORD argumentCount, qk_def::TValue* arguments,
                                  qk_def::TValue& result, DWORD errHigh, char* errBuf) {
  if (errBuf) errBuf[0] = '\0';
  CMethodTreeElem* e = methodId == qk_vinst::kNoMethod ? nullptr : MethodAt(INT(methodId / kResultKinds));
  DWORD code = qk_err::ecQueryMethodsMethodUnknown;
  if (e && RemoteModule) {
    const DWORD kind = methodId % kResultKinds;
    const DWORD remoteMethod = e->Types[kind].RemoteId.load();
    if (remoteMethod != kNoRemoteMethod) {
      // Only a call bound before the declaration needs this: its arguments were encoded as
      // written, not as declared.
      if (!e->Bound[kind].empty()) TakeDeclaredNumbers(e->DeclaredTail(kind), argumentCount, arguments);
      const INT remoteId = e->RemoteInstrument ? e->RemoteInstrument->RemoteHandle.load() : -1;
      code = RemoteModule->cliCall(remoteId, remoteMethod, argumentCount, arguments, result);
    } else {
      code = RemoteModule->UnmatchedCallCode();
    }
  }
  if (code != 0 && errBuf) qk_err::GetErrorMessage(code, errHigh, errBuf);
  return code;
}

// The tree disposes of the elements; the array holds the same pointers and frees only itself.
// LastIndex returns to -1 so that a next method would get index 0.
void CRemoteCallHandler::Done() {
  Methods.DisposeTree();
  if (MethodArray) rtbase::StorageFree(reinterpret_cast<void*&>(MethodArray));
  MethodArray = nullptr;
  Capacity = 0;
  LastIndex = -1;
  CInstrument::Done();
}

}  // namespace qk_sys
