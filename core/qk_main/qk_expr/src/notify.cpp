// Notification receivers, element chains, edit data, the source-text
// element enumerator and the value-information records.
#include "qk_expr/notify.h"

#include <cstring>

#include "qk_err/codes.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_main/session.h"
#include "rtbase/str.h"

namespace qk_expr {

// --- Receivers -------------------------------------------------------------------------------

void CDataElementNotifyReceiver::StartDENotifying(TDENotifyKind, bool, void*) {}
void CDataElementNotifyReceiver::DENotify(TDENotifyKind, CDataElement*, void*) {}
void CDataElementNotifyReceiver::DENotified(TDENotifyKind) {}

// A true result tells ParseReceivers to deliver the buffer, false to deliver the caller's data as
// it stands.
bool CDataElementNotifyReceiver::ConvertNotifyData(TDENotifyKind kind, TDENotifyKind deliveredKind, CDataElement*,
                                                   void* data, void* buffer, DWORD size) {
  if (data == nullptr) return false;
  if (kind == denkAlarm) {
    if (deliveredKind != denkAlarm) return true;
    if (buffer == nullptr || size < sizeof(TAlarmNotify)) return false;
    // Works on a copy so that the caller's record keeps its own time and user name while the
    // receiver gets EventUTC and, where no user is named, the login name.
    TAlarmNotify copy = *static_cast<const TAlarmNotify*>(data);
    copy.EventTime = EventUTC;
    if (copy.UserName == nullptr) copy.UserName = qk_main::LoginName;
    std::memcpy(buffer, &copy, sizeof copy);
    return true;
  }
  if (kind != denkAlarmEvents) return false;
  auto* record = static_cast<TAlarmEventNotify*>(data);
  // Count comes with the data, so it is held to the size of the Events array before it is used as
  // a loop bound.
  const DWORD count = record->Count < kAlarmEventNotifyMax ? record->Count : kAlarmEventNotifyMax;
  if (deliveredKind == denkAlarmServer) {
    if (buffer == nullptr || size < sizeof(TAlarmEventNotify)) return false;
    TAlarmEventNotify confirmations;
    // A server receiver gets confirmations alone: of a set-off, a confirm and a confirm-all, two
    // records remain. With no confirmation the buffer is still delivered, with a count of zero.
    for (DWORD k = 0; k < count; ++k) {
      const TAlarmEventRecord& e = record->Events[k];
      if (e.Event == aeConfirm || e.Event == aeConfirmAll) confirmations.Events[confirmations.Count++] = e;
    }
    std::memcpy(buffer, &confirmations, sizeof confirmations);
    return true;
  }
  for (DWORD k = 0; k < count; ++k) {
    // A reference, so the login name is filled into the caller's own record, and receivers served
    // later in the same pass see it too.
    TAlarmEventRecord& e = record->Events[k];
    if ((e.Event == aeSetOff || e.Event == aeFinish) && e.UserName == nullptr) e.UserName = qk_main::LoginName;
  }
  return false;
}

// --- Chains ----------------------------------------------------------------------------------

void CDataElementChain::Queue(CDataElement* element) {
  element->SetChainNext(Selector, nullptr);
  if (Head == nullptr)
    Head = element;
  else
    Tail->SetChainNext(Selector, element);
  Tail = element;
}

void CDataElementChain::DequeueAll() {
  CDataElement* e = Head;
  while (e != nullptr) {
    // The next element has to be read before the link is overwritten with the not-chained mark.
    CDataElement* next = nullptr;
    if (!e->GetChainNext(Selector, next)) next = nullptr;
    e->SetChainNext(Selector, kNotChainedElement);
    e = next;
  }
  Head = Tail = nullptr;
}

// With dequeue the head is taken off and marked as not chained, so the receiver of the element may
// queue it again at once. Without dequeue the chain is left as it was.
bool CDataElementChain::GetFirst(CDataElement*& element, bool dequeue) {
  if (Head == nullptr) return false;
  element = Head;
  if (dequeue) {
    CDataElement* next = nullptr;
    if (!Head->GetChainNext(Selector, next)) next = nullptr;
    Head = next;
    if (Head == nullptr) Tail = nullptr;
    element->SetChainNext(Selector, kNotChainedElement);
  }
  return true;
}

bool CDataElementChain::GetNext(CDataElement* element, CDataElement*& next, bool dequeue) {
  if (element == nullptr) return false;
  next = nullptr;
  if (!element->GetChainNext(Selector, next)) next = nullptr;
  // Removes the element just when it is the head; from the middle it would need its predecessor,
  // which the chain does not keep. The result says whether there is a next element.
  if (dequeue && element == Head) {
    Head = next;
    if (Head == nullptr) Tail = nullptr;
    element->SetChainNext(Selector, kNotChainedElement);
  }
  return next != nullptr;
}

// --- Edit data -------------------------------------------------------------------------------

void CDEEditData::Done(CExpressionEngine* engine) {
  std::memset(GivenAttributes, 0, sizeof GivenAttributes);
  // Taken by reference so that the slots themselves become null and a second Done finds nothing to
  // free.
  for (TExprTreeRecord*& e : Expressions) {
    if (e != nullptr && engine != nullptr) engine->FreeExpression(e);
    e = nullptr;
  }
}

// --- Element descriptions as source text -----------------------------------------------------

namespace {

// State bits.
constexpr DWORD kStateFirst = 1u << 0;    // nothing written yet for the element
constexpr DWORD kStateWritten = 1u << 1;  // an attribute has been written

// Flag bits of Prepare, Attribute and Finish.
constexpr DWORD kDescStart = 1u << 1;
constexpr DWORD kDescList = 1u << 2;
constexpr DWORD kDescBlock = 1u << 3;
constexpr DWORD kDescOneLine = 1u << 4;
constexpr DWORD kDescKeyword = 1u << 5;
constexpr DWORD kDescValue = 1u << 7;
constexpr DWORD kDescIndent22 = 1u << 22;
constexpr DWORD kDescIndent23 = 1u << 23;

constexpr DWORD kElementAttributeSelf = 1;

// Blanks before an attribute line of a block.
DWORD DescAttributeIndent(DWORD flags) {
  const bool b22 = flags & kDescIndent22;
  const bool b23 = flags & kDescIndent23;
  if (b23 && !b22) return 4;
  if (b22 && !b23) return 8;
  return 6;
}

}  // namespace

// Without kDescStart the state is zero, and Attribute then writes neither an opening nor
// separators.
void CSourceTextElementEnumerator::Prepare(DWORD flags) { State = (flags & kDescStart) ? kStateFirst : 0; }

void CSourceTextElementEnumerator::Attribute(DWORD attribute, DWORD flags, const char* keyword, const char* value,
                                             const char*, DWORD, qk_desc::TSyntaxToken, std::uint64_t,
                                             qk_desc::TExclusiveAttributes, const char*) {
  auto put = [this](const char* text) {
    if (Output != nullptr && text != nullptr) rtbase::StrAppend(kOutputHigh, Output, qk_desc::kElementTextSize - 1, text);
  };
  const bool block = flags & kDescBlock;
  const bool oneLine = flags & kDescOneLine;
  // Separators go in front of an attribute, so the last one has none after it. A one-line block
  // with a = 1 and b = 2 comes out as " {a = 1; b = 2", and Finish adds the brace. State moves on
  // even when Output is null.
  if (State & kStateFirst) {
    if (block)
      put(oneLine ? " {" : (flags & kDescIndent23) ? "\r\n  {\r\n" : " {\r\n");
    else if (flags & kDescList)
      put(", ");
    State = (State & ~kStateFirst) | kStateWritten;
  } else if (State & kStateWritten) {
    if (block)
      put(oneLine ? "; " : ";\r\n");
    else if (flags & kDescList)
      put(", ");
  }
  if (block && (flags & kDescKeyword)) {
    if (!oneLine) {
      static const char kBlanks[] = "        ";
      // Points into the tail of the eight blanks: an indent of 6 starts at offset 2 and leaves
      // six. An indent above 8 would need a longer string.
      put(kBlanks + (sizeof kBlanks - 1 - DescAttributeIndent(flags)));
    }
    put(keyword);
    put(" = ");
  }
  if (flags & kDescValue) put(value);
  // Once the element itself has been written, the next attribute counts as the first and opens the
  // block.
  if (attribute == kElementAttributeSelf) State |= kStateFirst;
}

DWORD CSourceTextElementEnumerator::Finish(DWORD flags) {
  // The first-state is still set when no attribute followed the element itself, so no brace was
  // opened and none may be closed.
  if (State & kStateFirst) return qk_err::ecNothingDescribed;
  if ((flags & kDescBlock) && Output != nullptr) {
    if (flags & kDescOneLine) {
      rtbase::StrAppend(kOutputHigh, Output, 1, "}");
    } else {
      static const char kClose[] = "\r\n        }";
      // The closing brace stands two blanks left of the attributes.
      const DWORD blanks = DescAttributeIndent(flags) - 2;
      // kClose serves for the size alone. The widest closing has six blanks and takes 10
      // characters with its final zero.
      char text[sizeof kClose];
      std::memcpy(text, "\r\n", 2);
      std::memset(text + 2, ' ', blanks);
      text[2 + blanks] = '}';
      text[3 + blanks] = 0;
      rtbase::StrAppend(kOutputHigh, Output, sizeof text - 1, text);
    }
  }
  return 0;
}

// --- Value information -----------------------------------------------------------------------

void CHistoricalValueInfo::ClearTimes() {
  UTC.Clear();
  PrevUTC.Clear();
  NextUTC.Clear();
  UTCBias = 0;
  DSTBias = 0;
}

void CHistoricalValueInfo::CopyFrom(const CHistoricalValueInfo& source) {
  InfoFlags = source.InfoFlags;
  SequentialState = source.SequentialState;
  UTC = source.UTC;
  UTCBias = source.UTCBias;
  DSTBias = source.DSTBias;
  PrevUTC = source.PrevUTC;
  NextUTC = source.NextUTC;
}

void CTransportValueInfo::Done() {
  if (OwnsValue) {
    // The type word also carries the info flags, which must be masked off so that DoneValue sees a
    // plain type. A value that is not owned is simply dropped.
    Value.Type &= kTransportTypeMask;
    qk_def::DoneValue(&Value);
  }
  Value = qk_def::TValue{};
  OwnsValue = false;
}

// Keeps the low 16 bits and restores the sign: -60 stays -60, while a bias outside -32768 to 32767
// wraps, 40000 becoming -25536.
void CTransportValueInfo::SetBiases(INT utcBias, INT dstBias, TBiasPair& pair) {
  pair.UTCBias = std::int16_t(std::uint16_t(std::uint32_t(utcBias)));
  pair.DSTBias = std::int16_t(std::uint16_t(std::uint32_t(dstBias)));
}

void CTransportValueInfo::GetBiases(const TBiasPair& pair, INT& utcBias, INT& dstBias) {
  utcBias = pair.UTCBias;
  dstBias = pair.DSTBias;
}

// With copy this object owns the value and Done releases it. Without copy it refers to the
// caller's value, which has to live as long as it is used here.
void CTransportValueInfo::FromValueInfo(const CHistoricalValueInfo& info, const qk_def::TValue& value, bool copy,
                                        bool withoutFlags) {
  Done();
  if (copy) {
    qk_def::CopyValue(&Value, value);
    OwnsValue = true;
  } else {
    Value = value;
  }
  // Type and flags share one word: the bits of kTransportTypeMask come from the value, the rest
  // from InfoFlags. ToValueInfo splits them again.
  if (!withoutFlags) Value.Type = (Value.Type & kTransportTypeMask) | (info.InfoFlags & ~kTransportTypeMask);
  UTC = info.UTC;
  SetBiases(info.UTCBias, info.DSTBias, Biases);
}

// Restores what the transport form carries; the neighbouring times and SequentialState of info
// keep their former values. Without copy, value shares its contents with this object.
void CTransportValueInfo::ToValueInfo(CHistoricalValueInfo& info, qk_def::TValue& value, bool copy) const {
  qk_def::TValue plain = Value;
  plain.Type &= kTransportTypeMask;
  if (copy) {
    qk_def::CopyValue(&value, plain);
  } else {
    qk_def::DoneValue(&value);
    value = plain;
  }
  info.InfoFlags = Value.Type & ~kTransportTypeMask;
  info.UTC = UTC;
  GetBiases(Biases, info.UTCBias, info.DSTBias);
}

}  // namespace qk_expr
