// The procedures of the `core` group of the system instrument: stopping
// and refreshing the application, the time-step policy, activation,
// driver queries, the debug list of the message log, access to data
// elements by a name given at run time, calls by an encoded name, input
// injection for automated tests and the database profiling counters.
#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qk_core/core.h"
#include "qk_data/channel.h"
#include "qk_drv/driver.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/signature.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/records.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_main/profiling.h"
#include "qk_sys/scheduler.h"
#include "qk_tool/instrument_views.h"
#include "qk_net/valuetext.h"
#include "qk_sys/procedure_groups.h"
#include "call_values.h"
#include "qk_sys/system.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_sys {

namespace {

using qk_def::TValue;
using calls::ArgumentText;
using calls::ResultCard32;
using calls::ResultBoolean;
using calls::ResultReal;

// Debug entries carry a time stamp.
constexpr DWORD kDebugWithTime = 1;
// DebugOutputCharacters: the room its output has, and the room that must
// be left before a byte is added.
constexpr DWORD kCharactersOutput = kDebugTextHigh + 1;
// One byte can add more than this reserve: a space, "12:", "BACK" and "[08]" make 12 characters.
// The output is therefore cut once more after the loop.
constexpr DWORD kCharactersReserve = 10;
// The control characters below this code (and kDeleteCode) get names.
constexpr unsigned char kFirstPrintable = 33;
constexpr unsigned char kDeleteCode = 127;
// Indexed directly by the byte value, so the order and the count of 33 matter: entry 0 is "NUL"
// and entry 32, the space, is "SP".
const char* const kControlNames[kFirstPrintable] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BACK", "HTAB", "LF", "VTAB", "FF", "CR", "SO", "SI", "DLE",
    "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS", "RS", "US", "SP"};
const char* const kDeleteName = "DEL";
constexpr DWORD kHexBase = 16;
constexpr DWORD kDecimalBase = 10;
// Profiling reads outside the counters.
constexpr double kNoMeasuredValue = -1.0;

// Text beyond kDebugTextHigh + 1 characters is cut here by the length passed on, so callers may
// hand over longer texts.
void WriteDebug(const std::string& text) {
  qk_main::AddLogDebug(kDebugWithTime, DWORD(std::min<size_t>(text.size(), kDebugTextHigh + 1)), text.c_str());
}

// A number in a base (2 to 16), unsigned.
std::string NumberText(DWORD value, DWORD base) {
  // Base 2 needs the most room, 32 digits for a DWORD, which fits below the highest index 39. The
  // buffer starts zeroed, so a conversion that writes nothing yields an empty text.
  char digits[40] = {};
  bool ok = false;
  rtbase::CardToStr(value, sizeof digits - 1, digits, base, ok);
  return std::string(digits, rtbase::StrLength(sizeof digits - 1, digits));
}

// "[xx]": a byte in hexadecimal, at least two digits.
std::string BracketedHex(unsigned char byte) {
  std::string digits = NumberText(byte, kHexBase);
  // Only bytes below 16 come out as a single digit: 7 gives "7" and becomes "[07]".
  if (digits.size() < 2) digits.insert(0, "0");
  return "[" + digits + "]";
}

// Builds one debug line from a heading text and the bytes of a string, each byte preceded by a
// space. The four flags in p[2] to p[5] choose how a byte is shown.
void DebugOutputCharacters(const TSystemCall& call) {
  const TValue* p = call.Params;
  std::string out = ArgumentText(p[0], kDebugTextHigh);
  const char* bytes = nullptr;
  DWORD length = 0;
  // An argument that gives no string counts as zero bytes, so just the heading is written.
  if (!qk_def::GetValueStringAdrLen(p[1], bytes, length)) length = 0;
  const bool ctrlNumbers = qk_def::ValueToBoolean(p[2], 0);
  const bool ctrlNames = qk_def::ValueToBoolean(p[3], 0);
  const bool othersAsNumbers = qk_def::ValueToBoolean(p[4], 0);
  const bool displayIndexes = qk_def::ValueToBoolean(p[5], 0);
  for (DWORD i = 0; i < length; ++i) {
    // Checked before each byte is added, so a heading that already fills the room ends the call at
    // the first byte.
    if (out.size() + kCharactersReserve > kCharactersOutput) {
      // On overflow the text collected so far is dropped and this message is written in its place.
      WriteDebug(kCharactersOverflow);
      return;
    }
    const auto byte = static_cast<unsigned char>(bytes[i]);
    out += ' ';
    if (displayIndexes) out += NumberText(i, kDecimalBase) + ":";
    // Names and numbers can be combined: byte 9 gives " HTAB[09]" with both flags on. With both
    // off, a control byte leaves just its space and, if asked for, its index.
    if (byte < kFirstPrintable || byte == kDeleteCode) {
      if (ctrlNames) out += byte == kDeleteCode ? kDeleteName : kControlNames[byte];
      if (ctrlNumbers) out += BracketedHex(byte);
    } else if (othersAsNumbers) {
      out += BracketedHex(byte);
    } else {
      out += char(byte);
    }
  }
  // The reserve does not cover the longest possible addition, so the last byte added may run past
  // the limit and is cut here.
  if (out.size() > kDebugTextHigh + 1) out.resize(kDebugTextHigh + 1);
  WriteDebug(out);
}

// Serves all the debug output ids. Except for the plain text and the character dump, each writes
// the first argument, a space and a second part whose formatting depends on the id.
bool DebugOutputBody(TSystemCall& call) {
  const TValue* p = call.Params;
  // Handled first because its parameters have their own layout and it builds and writes the whole
  // line itself.
  if (call.Id == kIdDebugOutputCharacters) {
    DebugOutputCharacters(call);
    return true;
  }
  std::string text = ArgumentText(p[0], kDebugTextHigh);
  if (call.Id == kIdDebugOutput) {
    WriteDebug(text);
    return true;
  }
  std::string part;
  switch (call.Id) {
    case kIdDebugOutputValue:
      part = ArgumentText(p[1], kDebugValueHigh);
      break;
    case kIdDebugOutputNumBase:
      part = NumberText(qk_def::ValueToCard32(p[1], 0), qk_def::ValueToCard32(p[2], 0));
      break;
    case kIdDebugOutputNumPlaces: {
      char buffer[kDebugPartHigh + 1] = {};
      qk_def::ValueToStringDecPlaces(p[1], qk_def::ValueToInt32(p[2], 0), kDebugPartHigh, buffer);
      part = std::string(buffer, rtbase::StrLength(kDebugPartHigh, buffer));
      break;
    }
    case kIdDebugOutputNumFormat: {
      const std::string format = ArgumentText(p[2], kDebugPartHigh);
      std::string buffer(kDebugValueHigh + 1, '\0');
      qk_def::ValueToStringFormat(p[1], DWORD(format.size()), format.c_str(), kDebugValueHigh, buffer.data());
      part.assign(buffer.data(), rtbase::StrLength(kDebugValueHigh, buffer.data()));
      break;
    }
    default:
      break;
  }
  text += ' ';
  text += part;
  // The leading text and the part share one limit. A leading text that already has kDebugTextHigh
  // + 1 characters pushes out the space and the part completely.
  if (text.size() > kDebugTextHigh + 1) text.resize(kDebugTextHigh + 1);
  WriteDebug(text);
  return true;
}

// Removes just the entries of the debug kind; without a message log the call does nothing.
bool DebugClearBody(TSystemCall&) {
  if (qk_main::PLog != nullptr) qk_main::PLog->ClearEntries(qk_main::lkDebug);
  return true;
}

// The stop is requested by raising a runtime error whose text is kStopApplication; the procedure
// itself still reports success.
bool StopApplicationBody(TSystemCall& call) {
  qk_main::RuntimeError(call.Self->PCompiler, 0, "", DWORD(std::strlen(qk_main::kStopApplication)),
                        qk_main::kStopApplication);
  return true;
}

// The reset returns before any parameter is read. The two reading calls share the index check and
// differ in the counter function they ask.
bool ProfilingBody(TSystemCall& call) {
  if (call.Id == kIdDBProfilingReset) {
    qk_main::DBProfilingReset();
    return true;
  }
  const DWORD index = qk_def::ValueToCard32(call.Params[0], 0);
  double value = kNoMeasuredValue;
  // The index is zero-based, so kMeasuredValueCount itself is already outside; such an index gives
  // -1.0 as the result and no error.
  if (index < qk_main::kMeasuredValueCount)
    value = call.Id == kIdDBProfilingGetTime ? qk_main::DBProfilingGetMeasuredTime(index)
                                             : qk_main::DBProfilingGetTotalMeasuredTime(index);
  ResultReal(call, value);
  return true;
}

// --- Application control ------------------------------------------------------------------

bool RefreshAllBody(TSystemCall& call) {
  qk_comp::CCompiler* c = call.Self->PCompiler;
  if (c == nullptr) return true;
  qk_vinst::CInstrument* i = nullptr;
  // The administrator keeps the position of the walk, so GetFirst must come before GetNext. An
  // entry without an instrument is skipped and does not end the loop.
  for (bool more = c->Administrator.GetFirst(i); more; more = c->Administrator.GetNext(i)) {
    if (i == nullptr) continue;
    // Each update runs in a stack frame of its instrument. Push and pop must stay paired, so an
    // early exit added between them would have to pop first.
    i->PushStackFrame(false);
    i->InstrumentUpdate(false, false, false);
    i->PopStackFrame();
  }
  return true;
}

bool AllTimeStepsBody(TSystemCall& call) {
  qk_comp::CCompiler* c = call.Self->PCompiler;
  if (c == nullptr || c->PCore == nullptr) return true;
  // Every time step runs: the timing thread catches up missed timer
  // periods one by one instead of skipping to the next boundary.
  qk_core::SetCatchUp(c->PCore, qk_def::ValueToBoolean(call.Params[0], 0) != 0);
  return true;
}

// The activation reason of a scheduler activation asked for here.
constexpr DWORD kSchedulerReason = 1;

bool ActivateSchedulerBody(TSystemCall& call) {
  qk_comp::CCompiler* c = call.Self->PCompiler;
  // The index is tested while still signed: -1 cast to DWORD would become 4294967295 and pass for
  // a very large instrument index.
  if (c == nullptr || c->PCore == nullptr || c->PScheduler == nullptr || c->PScheduler->RuntimeIndex < 0)
    return true;
  c->PCore->ActivateInstrumentAfter(DWORD(c->PScheduler->RuntimeIndex), 0, kSchedulerReason, false);
  return true;
}

// Administration request 31 asking the cluster to take this node offline.
constexpr DWORD kClusterNotificationCode = 0x00010001;
constexpr DWORD kClusterNotificationValue2 = 0;

bool ClusterNotifyFailureBody(TSystemCall&) {
  if (qk_main::PQK_IPC_Client == nullptr) return true;
  // Zeroed first, so the bytes of the record that are not set below go out as zero.
  std::uint8_t record[qk_ipc::kMaxFixedLength] = {};
  qk_ipc::PutU32(record, qk_ipc::kAdminIdOffset, qk_ipc::aiNotification);
  qk_ipc::PutU32(record, qk_ipc::kNotificationCodeOffset, kClusterNotificationCode);
  qk_ipc::PutU32(record, qk_ipc::kNotificationValueOffset, qk_err::ecClusterFailureRequest);
  qk_ipc::PutU32(record, qk_ipc::kNotificationValue2Offset, kClusterNotificationValue2);
  qk_main::PQK_IPC_Client->SendAdminRequest(record);
  return true;
}

// The value an argument slot holds (read through its element when it is a
// reference), converted to type unless any type will do.
void TakeArgumentValue(const qk_def::TValue& argument, DWORD type, qk_def::TValue& out, void* caller) {
  // The old content of out is released, so out must be a valid value on entry, if only an empty
  // one. Afterwards the caller owns the new content and has to release it.
  qk_def::DoneValue(&out);
  out = qk_def::TValue{};
  if (type == qk_expr::kTypeAny) {
    qk_expr::CDataElement* e = nullptr;
    INT index = qk_expr::kWholeElement;
    if (qk_expr::IsByReference(argument.Type)) {
      // When the reference leads to no element, out keeps the empty value set above.
      if (qk_expr::GetValueDataElement(argument, e, index) && e != nullptr) e->GetValueIndex(out, index, 0, caller);
    } else {
      qk_def::CopyValue(&out, argument);
    }
    return;
  }
  // Eight aligned bytes receive the converted value in the raw form of its type; for a string they
  // hold the pointer to the text.
  alignas(8) unsigned char data[sizeof(std::uint64_t)] = {};
  qk_expr::ValueToTypeEx(argument, type, data, caller);
  qk_expr::SetValueType(&out, type, type, data);
  // A text is made into a string of our own, which SetValueType copied.
  if (type == qk_def::vtString) {
    void* text = nullptr;
    // Copies the pointer out of the raw bytes. It has to be read after SetValueType, which still
    // needs the text, and then freed, or each string argument would leak.
    std::memcpy(&text, data, sizeof text);
    if (text != nullptr) rtbase::StorageFree(text);
  }
}

// --- Drivers ------------------------------------------------------------------------------

constexpr DWORD kDriverNameHigh = 63;
const char* const kNoSuchDriver = "volání QueryProc neexistujícího ovladače"_cz;

// Finds the driver by its name, passes it a copy of the second argument and exchanges the third
// one with it. Unlike most bodies here it can return false, with the reason in ErrBuf when the
// caller supplied one.
bool DriverQueryProcBody(TSystemCall& call) {
  const std::string name = ArgumentText(call.Params[0], kDriverNameHigh);
  qk_comp::CCompiler* c = call.Self->PCompiler;
  qk_data::CDriversTreeElem* entry = nullptr;
  qk_expr::CIdTreeElem* found = nullptr;
  // The search covers identifiers in general, so the cast sorts out names that belong to something
  // other than a driver. Such a name is reported like an unknown one.
  if (!name.empty() && c != nullptr && c->SearchId(DWORD(name.size()), name.c_str(), found))
    entry = dynamic_cast<qk_data::CDriversTreeElem*>(found);
  if (entry == nullptr || entry->PDriver == nullptr) {
    if (call.ErrBuf != nullptr)
      rtbase::StrAssign(call.ErrHigh, call.ErrBuf, DWORD(std::strlen(kNoSuchDriver)), kNoSuchDriver);
    return false;
  }
  DWORD status = 0;
  qk_def::TValue input{};
  // The driver works on a copy, which must be released whether or not the query succeeds; that is
  // why DoneValue comes before ok is examined.
  qk_def::CopyValue(&input, call.Params[1]);
  // The third argument is the driver's answer: the element's value goes to
  // the driver and what the driver left in it comes back into the element.
  qk_def::TValue& target = call.Params[2];
  qk_def::TValue answer{};
  TakeArgumentValue(target, qk_expr::kTypeAny, answer, call.Self);
  const bool ok = entry->PDriver->QueryProc(status, input, answer);
  qk_def::DoneValue(&input);
  // A reference is written through to its element, while a plain value is replaced in the argument
  // slot, whose old content has to be released first. After a failed query the target is not
  // written.
  if (ok && qk_expr::IsByReference(target.Type)) {
    qk_expr::AssignValueEx(&target, answer, call.Self);
  } else if (ok) {
    qk_def::DoneValue(&target);
    qk_def::CopyValue(&target, answer);
  }
  qk_def::DoneValue(&answer);
  if (!ok) {
    if (call.ErrBuf != nullptr) qk_err::GetErrorMessage(status, call.ErrHigh, call.ErrBuf);
    return false;
  }
  return true;
}

// --- Element access -----------------------------------------------------------------------

enum TElementAccessCode : DWORD {
  // These numbers reach the caller unchanged as the result of the call, so renumbering them
  // changes what applications see.
  eaDone = 0,
  eaNoElement = 1,
  eaNeedsQualifiedName = 2,
  eaNotAnArray = 3,
  eaMissingIndex = 4,
  eaIndexOutOfRange = 5,
  eaRefused = 6,
  eaUnknownAttribute = 7,
  eaReadOnlyAttribute = 8,
};
constexpr DWORD kElementNameHigh = 255;
constexpr DWORD kAttributeNameHigh = 2047;
constexpr DWORD kAccessMessageHigh = 255;
// The reference bit of the attribute table that marks an attribute that
// may only be read.
constexpr DWORD kAttributeReadOnlyBit = 1u << 26;
// An attribute access succeeded.
constexpr DWORD kAttributeDone = 1;
// The write mode of SetValue (an outside write).
constexpr DWORD kSetValueMode = 1;

// The parts of a name given at run time. Index has a meaning of its own just when HasIndex is set;
// otherwise it stands for the whole element.
struct TElementName {
  std::string Name;
  std::string Attribute;
  bool HasAttribute = false;
  bool HasIndex = false;
  INT Index = qk_expr::kWholeElement;
};

// Splits "name[index]:attribute"; false (code 1) for a bad index text.
bool ParseElementName(const std::string& text, TElementName& out) {
  // Works from the right end. "tab[3]:width" is first cut at the colon into "tab[3]" and "width";
  // then the bracket splits off "3]", whose digits give Index 3 and leave the name "tab".
  std::string name = text;
  // The attribute has to come off before the bracket search, so that a bracket inside the
  // attribute text is not taken for an index.
  const std::size_t colon = name.rfind(':');
  if (colon != std::string::npos) {
    out.HasAttribute = true;
    out.Attribute = name.substr(colon + 1, kAttributeNameHigh + 1);
    name.resize(colon);
  }
  const std::size_t bracket = name.rfind('[');
  if (bracket != std::string::npos) {
    const std::string rest = name.substr(bracket + 1);
    name.resize(bracket);
    const std::size_t close = rest.rfind(']');
    if (close == std::string::npos) return false;
    const std::string digits = rest.substr(0, close);
    bool ok = false;
    const qk::LONG index = rtbase::StrToInt(DWORD(digits.size()), digits.c_str(), kDecimalBase, ok);
    // Empty brackets, as in "tab[]", are refused as well as text that is no number.
    if (!ok || digits.empty()) return false;
    out.HasIndex = true;
    out.Index = INT(index);
  }
  out.Name = name;
  return true;
}

// Resolves the name to an element, checks that index and element fit together, then reads or
// writes either the value or an attribute. The checks run before any access, so their codes mean
// that nothing was changed.
DWORD AccessElement(TSystemCall& call) {
  // Each other id registered for this body is a read into the second argument.
  const bool set = call.Id == kIdSetValue;
  TElementName n;
  if (!ParseElementName(ArgumentText(call.Params[0], kElementNameHigh), n)) return eaNoElement;
  qk_comp::CCompiler* c = call.Self->PCompiler;
  if (c == nullptr || n.Name.empty()) return eaNoElement;
  char msg[kAccessMessageHigh + 1] = "";
  DWORD nameFlags = 0;
  qk_expr::CDataElement* e = c->IdentifyDataElement(kAccessMessageHigh, msg, DWORD(n.Name.size()), n.Name.c_str(),
                                                    nameFlags);
  if (e == nullptr) return eaNoElement;
  if ((e->Kind & qk_expr::kKindQualifiedName) && n.Name.find('.') == std::string::npos) return eaNeedsQualifiedName;
  if (n.HasIndex && !e->IsArray()) return eaNotAnArray;
  // Arrays can be reached one item at a time: an array without an index is refused, just as an
  // index on a plain element is.
  if (!n.HasIndex && e->IsArray()) return eaMissingIndex;
  INT index = qk_expr::kWholeElement;
  if (n.HasIndex && !e->CheckIndex(n.Index, index, call.Self, nullptr)) return eaIndexOutOfRange;
  // CheckIndex hands back the index to use. If it differs from the one asked for, the access is
  // refused, so another item is never touched by mistake.
  if (n.HasIndex && index != n.Index) return eaIndexOutOfRange;

  qk_def::TValue read{};
  bool ok = false;
  if (n.HasAttribute) {
    DWORD attribute = 0, type = 0;
    if (!qk_attr::IdentifyAttribute1(kAccessMessageHigh, msg, e, DWORD(n.Attribute.size()), n.Attribute.c_str(),
                                     attribute, type))
      return eaUnknownAttribute;
    if (set) {
      const qk_attr::TAttributeRecord* r = qk_attr::GetAttributeRecord(attribute);
      // An attribute without a record is not stopped here; the set call below then decides.
      if (r != nullptr && (r->RefBits & kAttributeReadOnlyBit)) return eaReadOnlyAttribute;
      ok = e->SetAttributeErrorString(kAccessMessageHigh, msg, call.Params[1], index, attribute) == kAttributeDone;
    } else {
      ok = e->GetAttributeErrorString(kAccessMessageHigh, msg, read, index, attribute) == kAttributeDone;
    }
  } else if (set) {
    ok = e->SetValueErrorStringInternal(kAccessMessageHigh, msg, call.Params[1], index, kSetValueMode, false);
  } else {
    ok = e->GetValueErrorString(kAccessMessageHigh, msg, read, index);
  }
  // The value is handed over after a successful read only, so a refused read leaves the caller's
  // variable as it was.
  if (ok && !set) qk_expr::AssignValueEx(&call.Params[1], read, call.Self);
  qk_def::DoneValue(&read);
  return ok ? eaDone : eaRefused;
}

// A failed access is not an error of the procedure: the body returns true and the code in the
// result tells what happened.
bool ElementAccessBody(TSystemCall& call) {
  const DWORD code = AccessElement(call);
  ResultCard32(call, code);
  return true;
}

// --- Activation ---------------------------------------------------------------------------

enum TActivateCode : DWORD { acDone = 0, acNoReceiver = 1 };
constexpr char kSelfName[] = "self";
constexpr char kChildrenName[] = "children";
// SingleInstrumentException: the application's own module, no reason.
constexpr std::uintptr_t kOwnModule = std::uintptr_t(-1);

bool ActivateBody(TSystemCall& call) {
  const std::string name = ArgumentText(call.Params[0], kElementNameHigh);
  DWORD code = acNoReceiver;
  qk_comp::CCompiler* c = call.Self->PCompiler;
  INT handle = -1;
  // The names "self" and "children" are not looked up as receivers and end with acNoReceiver. The
  // comparison is case-sensitive.
  if (name != kSelfName && name != kChildrenName && c != nullptr &&
      c->Administrator.GetReceiverHandle(DWORD(name.size()), name.c_str(), true, handle)) {
    call.Self->SingleInstrumentException(kOwnModule, handle, 0);
    code = acDone;
  }
  ResultCard32(call, code);
  return true;
}

// --- Calls by an encoded name ----------------------------------------------------------------

enum TDebugInvokeCode : DWORD {
  diDone = 0,
  diNoInstrument = 1,
  diNoProcedure = 2,
  diNoHash = 3,
  diReferenceAtEnd = 4,
  diArrayAtEnd = 5,
  diNotATypeLetter = 6,
  diNotAnElement = 7,
  diNotAnArray = 8,
  diTooManyParameters = 9,
  diEvalFailed = 10,
  diInvokeFailed = 11,
};
constexpr DWORD kInstrumentNameHigh = 63;
constexpr DWORD kEncodedNameHigh = 255;
constexpr DWORD kInvokeErrorHigh = 255;
// The places of the call before its argument slots.
constexpr DWORD kFirstArgumentSlot = 3;
// The call's places are 0 for the instrument name, 1 for the encoded name, 2 for the return value
// and from 3 on the arguments.
constexpr DWORD kReturnValueSlot = 2;

// Decodes the parameter types from the encoded name, fills the shared CallParameters from the
// argument slots, evaluates them into CallValues and invokes the procedure. Results are copied
// back just after a successful invocation, and each early return gives the code of the step that
// failed.
DWORD DebugInvoke(TSystemCall& call) {
  CSystem& self = *call.Self;
  qk_comp::CCompiler* c = self.PCompiler;
  // The id itself carries the number of argument slots: kIdFirstDebugInvoke + 2 is the form with
  // two. The ids must therefore stay consecutive.
  const DWORD slots = call.Id - kIdFirstDebugInvoke;  // argument slots after ReturnValue
  const std::string instrumentName = ArgumentText(call.Params[0], kInstrumentNameHigh);
  // The name has to be unique; with two instruments of the same name it would be unclear which one
  // is meant.
  if (c == nullptr ||
      c->Administrator.GetNumberOfInstrumentsOfName(DWORD(instrumentName.size()), instrumentName.c_str()) != 1)
    return diNoInstrument;
  qk_vinst::CInstrument* target =
      c->Administrator.GetInstrumentByName(DWORD(instrumentName.size()), instrumentName.c_str());
  if (target == nullptr) return diNoInstrument;
  const std::string encoded = ArgumentText(call.Params[1], kEncodedNameHigh);
  const DWORD id = target->GetIdOfName(DWORD(encoded.size()), encoded.c_str(), false, 0, nullptr);
  if (id == kNoProcedure) return diNoProcedure;
  const std::size_t hash = encoded.find('#');
  if (hash == std::string::npos) return diNoHash;

  // CallParameters belongs to the instrument and is reused from call to call, so it is cleared
  // before being filled. An early return in the loop below leaves entries behind for the next call
  // to release.
  self.ReleaseCallParameters();
  DWORD count = 0;
  // Parameters stand between the first '#' and the next one or the end. Each is a type letter,
  // optionally preceded by '&' and then '['; with valid letters X, Y and Z, "P#X&Y[Z" describes a
  // value, a reference and an array.
  for (std::size_t i = hash + 1; i < encoded.size() && encoded[i] != '#'; ++i) {
    bool byReference = false, array = false;
    if (encoded[i] == '&') {
      byReference = true;
      if (++i >= encoded.size()) return diReferenceAtEnd;
    }
    if (encoded[i] == '[') {
      array = true;
      if (++i >= encoded.size()) return diArrayAtEnd;
    }
    DWORD type = 0;
    if (!qk_expr::EncodeCharToType(false, encoded[i], qk_expr::kTypeAny, type)) return diNotATypeLetter;
    // Tested before the slot is used, against both the slots of this form and the capacity of the
    // shared arrays. In the form with two slots a third letter ends here.
    if (count >= slots || count >= CSystem::kCallSlots) return diTooManyParameters;
    qk_def::TValue& argument = call.Params[kFirstArgumentSlot + count];
    qk_expr::TParameter& p = self.CallParameters[count];
    p.ExpectedType = type;
    // The array mark is tested first, so "&[" is treated as an array and not as a reference to one
    // element.
    if (array) {
      qk_expr::CDataElement* e = nullptr;
      if (!qk_expr::GetValueArray(argument, e, true) || e == nullptr) return diNotAnArray;
      p.Flag = qk_expr::pfArray;
      p.DataElement = e;
    } else if (byReference) {
      qk_expr::CDataElement* e = nullptr;
      INT index = qk_expr::kWholeElement;
      if (!qk_expr::GetValueDataElement(argument, e, index) || e == nullptr) return diNotAnElement;
      p.Flag = qk_expr::pfVarDataElement;
      p.DataElement = e;
      p.Index = index;
    } else {
      p.Flag = qk_expr::pfConstant;
      TakeArgumentValue(argument, type, p.Constant, &self);
    }
    ++count;
  }
  // A procedure without parameters skips the evaluation and is invoked with a null argument list.
  if (count > 0 && !c->Eval(self.CallValues, self.CallParameters, nullptr, count, &self, nullptr))
    return diEvalFailed;
  qk_def::TValue result{};
  char error[kInvokeErrorHigh + 1] = "";
  if (!target->Invoke(id, count > 0 ? self.CallValues : nullptr, result, kInvokeErrorHigh, error)) {
    qk_def::DoneValue(&result);
    return diInvokeFailed;
  }
  // By-value arguments are copied back from CallValues. References and arrays need no copy,
  // because the element itself was put into the call.
  for (DWORD i = 0; i < count; ++i)
    if (self.CallParameters[i].Flag == qk_expr::pfConstant)
      qk_expr::AssignValueEx(&call.Params[kFirstArgumentSlot + i], self.CallValues[i], &self);
  // Type 0 marks an empty result, as from a procedure that returns nothing; the return slot then
  // keeps its content.
  if (result.Type != 0) qk_expr::AssignValueEx(&call.Params[kReturnValueSlot], result, &self);
  qk_def::DoneValue(&result);
  return diDone;
}

bool DebugInvokeBody(TSystemCall& call) {
  const DWORD code = DebugInvoke(call);
  ResultCard32(call, code);
  return true;
}

// --- Input injection ---------------------------------------------------------------------

// The framework's event kinds injected here.
constexpr std::uint32_t kEventKeyDown = 1;
constexpr std::uint32_t kEventKeyUp = 2;
constexpr std::uint32_t kEventMouseDown = 16;
constexpr std::uint32_t kEventMouseUp = 32;
// Buttons of the mouse events.
constexpr std::uint32_t kLeftButton = 1;
constexpr std::uint32_t kRightButton = 2;
// The double-click field sits in the second byte of the event's Info.
constexpr std::uint32_t kDoubleClickShift = 8;

// The instrument a named form names (null when none has the name).
qk_vinst::CInstrument* NamedInstrument(TSystemCall& call) {
  qk_comp::CCompiler* c = call.Self->PCompiler;
  if (c == nullptr) return nullptr;
  const std::string name = ArgumentText(call.Params[0], kInstrumentNameHigh);
  return c->Administrator.GetInstrumentByName(DWORD(name.size()), name.c_str());
}

// These forms have the instrument name as their first parameter. A new named form must be listed
// here, or its name would be read as the first ordinary argument.
bool NamedForm(DWORD id) {
  switch (id) {
    case kIdDebugSelect:
    case kIdDebugMouseClickNamed:
    case kIdDebugMouseDoubleClickNamed:
    case kIdDebugMouseDragNamed:
    case kIdDebugKeyboardCharNamed:
    case kIdDebugKeyboardCodeNamed:
      return true;
    default:
      return false;
  }
}

// Turns one call into a button press and a release, with a second press between them for a double
// click. After x and y, p holds the left and right button flags for clicks but the distance for
// drags.
void InjectMouse(TSystemCall& call, qk_vinst::CInstrument* named, const TValue* p) {
  INT x = qk_def::ValueToInt16(p[0], 0);
  INT y = qk_def::ValueToInt16(p[1], 0);
  // Coordinates given with a named instrument are relative to it. They are converted before the
  // drag distance is added, since a distance must not be shifted by the instrument's position.
  if (named != nullptr) qk_tool::IConvertToAbs(named, false, x, y);
  const bool drag = call.Id == kIdDebugMouseDrag || call.Id == kIdDebugMouseDragNamed;
  std::uint32_t button = 0;
  // A drag uses the left button because p[2] and p[3] are its distance. For clicks the left flag
  // wins when both are set; with neither set the events are still sent, with button 0.
  if (drag || qk_def::ValueToBoolean(p[2], 0))
    button = kLeftButton;
  else if (qk_def::ValueToBoolean(p[3], 0))
    button = kRightButton;
  CSystem& self = *call.Self;
  self.MakeEvent(kEventMouseDown, std::uint32_t(x), y, button);
  if (call.Id == kIdDebugMouseDoubleClick || call.Id == kIdDebugMouseDoubleClickNamed) {
    // The button is repeated in the second byte: left gives 1 + 256 = 257, right gives 2 + 512 =
    // 514.
    self.MakeEvent(kEventMouseDown, std::uint32_t(x), y, button | (button << kDoubleClickShift));
  }
  // The press stays at the start and the release moves: from x = 100 with a distance of 20, the
  // button goes up at 120.
  if (drag) {
    x += qk_def::ValueToInt16(p[2], 0);
    y += qk_def::ValueToInt16(p[3], 0);
  }
  self.MakeEvent(kEventMouseUp, std::uint32_t(x), y, button);
}

bool InjectionBody(TSystemCall& call) {
  qk_vinst::CInstrument* named = nullptr;
  const bool namedForm = NamedForm(call.Id);
  if (namedForm) {
    named = NamedInstrument(call);
    // Tells the caller whether the name was found, before any event is made. The forms without a
    // name set no result.
    ResultBoolean(call, named != nullptr);
    if (named == nullptr) return true;
  }
  // Steps over the name, so that both forms of a call find their remaining arguments at the same
  // places.
  const TValue* p = call.Params + (namedForm ? 1 : 0);
  switch (call.Id) {
    case kIdDebugSelect:
      named->Select();
      break;
    case kIdDebugKeyboardChar:
    case kIdDebugKeyboardCharNamed:
    case kIdDebugKeyboardCode:
    case kIdDebugKeyboardCodeNamed: {
      // Key events carry no target, so the named instrument has to be selected before they are
      // made.
      if (named != nullptr) named->Select();
      std::uint32_t key = 0;
      if (call.Id == kIdDebugKeyboardChar || call.Id == kIdDebugKeyboardCharNamed) {
        const std::string text = ArgumentText(p[0], 1);
        // The cast keeps bytes above 127 positive: 0xE9 gives 233, where a signed char would turn
        // into 4294967273. An empty text still sends a press and a release, with key 0.
        key = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
      } else {
        key = qk_def::ValueToCard32(p[0], 0);
      }
      call.Self->MakeEvent(kEventKeyDown, key);
      call.Self->MakeEvent(kEventKeyUp, key);
      break;
    }
    // Each id of the registered range that is not listed above is taken for a mouse call.
    default:
      InjectMouse(call, named, p);
      break;
  }
  return true;
}

}  // namespace

// Ties the bodies to inclusive id ranges. A body serving several ids tells them apart by call.Id,
// so an id added inside a range reaches that body without further registration and must be handled
// there.
void RegisterCoreProcedures() {
  RegisterProcedureBody(kIdStopApplication, kIdStopApplication, StopApplicationBody);
  RegisterProcedureBody(kIdRefreshAll, kIdRefreshAll, RefreshAllBody);
  RegisterProcedureBody(kIdAllTimeSteps, kIdAllTimeSteps, AllTimeStepsBody);
  RegisterProcedureBody(kIdDriverQueryProc, kIdDriverQueryProc, DriverQueryProcBody);
  RegisterProcedureBody(kIdClusterNotifyFailure, kIdClusterNotifyFailure, ClusterNotifyFailureBody);
  RegisterProcedureBody(kIdSetValue, kIdGetValueString, ElementAccessBody);
  RegisterProcedureBody(kIdActivate, kIdActivate, ActivateBody);
  RegisterProcedureBody(kIdActivateScheduler, kIdActivateScheduler, ActivateSchedulerBody);
  RegisterProcedureBody(kIdFirstDebugInvoke, kIdLastDebugInvoke, DebugInvokeBody);
  RegisterProcedureBody(kIdDebugSelect, kIdDebugKeyboardCodeNamed, InjectionBody);
  RegisterProcedureBody(kIdDebugOutput, kIdDebugOutputCharacters, DebugOutputBody);
  RegisterProcedureBody(kIdDebugClear, kIdDebugClear, DebugClearBody);
  RegisterProcedureBody(kIdDBProfilingReset, kIdDBProfilingGetTotalTime, ProfilingBody);
}

}  // namespace qk_sys
