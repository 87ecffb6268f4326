// The local section server: admission of a section's clients, queries and
// matching, connecting elements and attributes, updates of changed values,
// change requests and marking, written values with their confirmations,
// history requests, and the in-process request interface that brings the
// requests of this process's own remote sections.
#include "qk_main/local_section.h"

#include <cstring>
#include <memory>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_core/core.h"
#include "qk_err/codes.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "qk_net/adpstream.h"
#include "qk_main/work_queues.h"
#include "qk_rcomm/serialize.h"
#include "w32/thread.h"

namespace qk_main {

namespace {

using qk_expr::CDataElement;

// The longest element name of a query or match (characters).
constexpr DWORD kElementNameHigh = 63;
// Messages of attribute reads (not shown anywhere).
constexpr DWORD kReadMessageHigh = 255;
// The attribute-read result that means "read".
constexpr DWORD kAttributeRead = 1;
// A 24-bit array offset in the upper bits of a written value's type word.
constexpr DWORD kWrittenOffsetShift = 8;
// Bits of the index of a written attribute: its low byte.
constexpr DWORD kAttributeNumberMask = 0xFF;
// In the attribute form the element index sits above the attribute's byte, so an index word of
// 0x0503 names attribute 3 of element 5.
constexpr DWORD kAttributeIndexShift = 8;
// Attribute numbers of a mask (0 is the value).
constexpr DWORD kAttributeCount = 256;

// The set keeps one bit per attribute, lowest bit first: attribute 10 is bit 2 of byte 1. A number
// of 256 or more is answered with false before the bytes are touched.
bool InMask(const qk_clnt::TAttributeSet& mask, DWORD attribute) {
  return attribute < kAttributeCount && (mask.bits[attribute >> 3] >> (attribute & 7)) & 1u;
}
// Clears one bit and leaves its seven neighbours. The complement is computed in a wider type, so
// the cast cuts it back to the byte. Numbers beyond the set are ignored.
void ExcludeFromMask(qk_clnt::TAttributeSet& mask, DWORD attribute) {
  if (attribute < kAttributeCount) mask.bits[attribute >> 3] &= static_cast<std::uint8_t>(~(1u << (attribute & 7)));
}

// True means a range with at least one position. For a scalar the bounds are left at 0 and -1, an
// empty range, so a caller that loops over positions must put 0 to 0 there itself. An array whose
// high bound is below its low one also gives false.
bool ArrayRange(CDataElement* e, qk::INT& low, qk::INT& high) {
  low = 0;
  high = -1;
  if (!e->IsArray()) return false;
  e->GetArrayRange(low, high);
  return high >= low;
}

// The cast checks nothing at run time: the caller must know that the tree element is a data
// element. Null stays null.
CDataElement* AsDataElement(qk_expr::CIdTreeElem* elem) { return static_cast<CDataElement*>(elem); }

}  // namespace

// --- Guard ---------------------------------------------------------------------------
CLocalSection::CGuard::CGuard(CLocalSection* section, bool dataArea) : section_(section) {
  // The data area's lock is taken before the section's. Every guard keeps this order, so two
  // threads that both need the pair cannot each hold one and wait for the other. Without a
  // compiler there is no data area lock and the section's lock stands alone.
  if (dataArea) dataArea_ = section->DataAreaLock();
  if (dataArea_ != nullptr) w32::EnterCriticalSection(dataArea_);
  section_->Enter();
}

// The locks go in reverse order. The remembered pointer decides, not the constructor's flag, so a
// lock that was not taken is not released.
CLocalSection::CGuard::~CGuard() {
  section_->Leave();
  if (dataArea_ != nullptr) w32::LeaveCriticalSection(dataArea_);
}

// The lock belongs to the compiler, not to this section, so holding it also keeps out whoever else
// enters EvaluateLock.
w32::CRITICAL_SECTION* CLocalSection::DataAreaLock() {
  return PCompiler != nullptr ? &PCompiler->EvaluateLock : nullptr;
}

// A stub pointer may have left the client list while its call waited for the lock. The handlers
// therefore ask here after taking their guard, and go no further with a stub that gives null.
CClientDataStub* CLocalSection::Listed(CClientDataStub* stub) {
  return stub != nullptr && IsClientLocked(stub) ? stub : nullptr;
}

// The off bit wins when both are set. The state is loaded once, so both tests see the same moment.
bool CLocalSection::IsMarkingMode(const CClientDataStub* stub) const {
  const DWORD s = stub->state.load();
  return (s & coMarkingOn) != 0 && (s & coMarkingOff) == 0;
}

// The data section's kind flags are its Kind (the compiler keeps the block
// marks in SectionKind).
DWORD CLocalSection::SectionKind() const { return PSection != nullptr ? PSection->Kind : 0; }

// Null stands for no section, an index at or past the end, or a failed lookup. Handlers may
// therefore pass an index straight from a client and test the result.
CDataElement* CLocalSection::ElementAt(DWORD index) {
  if (PSection == nullptr || index >= PSection->NumberOfElements()) return nullptr;
  qk_expr::CIdTreeElem* elem = nullptr;
  return PSection->GetIndex(index, elem) ? AsDataElement(elem) : nullptr;
}

// Bytes needed for an element index in the streams, chosen by the element count: 255 elements give
// 1, 256 give 2, 65535 still give 2 and 65536 give 4.
DWORD CLocalSection::GetStreamItemSize() {
  const DWORD n = NumberOfElements();
  if (n < 256) return 1;
  if (n > 65535) return 4;
  return 2;
}

// The stream kind has to name the same width that GetStreamItemSize gives, so it is derived from
// that and not from the element count again.
DWORD CLocalSection::GetStreamItemSizeKind() {
  switch (GetStreamItemSize()) {
    case 1: return qk_clnt::stkByte;
    case 2: return qk_clnt::stkWord;
    default: return qk_clnt::stkDWord;
  }
}

// --- Life ----------------------------------------------------------------------------
void CLocalSection::Init(CProjectManager* manager, CProjectElement* module, qk_expr::CDataElementSection* section,
                         qk_comp::CCompiler* compiler) {
  CLocalElement::Init(manager, module, section, compiler);
  // Event procedures that clients' writes raise run from the manager's call
  // queue (the manager outlives the engines of its project).
  CWorkQueues* queues = manager != nullptr ? manager->GetWorkQueues() : nullptr;
  if (compiler != nullptr && queues != nullptr) compiler->Links.ProjectManager = &queues->EngineLink;
  // A section of constants gets no tracker, which is why the users of Tracker test it for null.
  // The test here keeps a repeated call from making a second one.
  if (section != nullptr && (section->Kind & dskConstant) == 0 && Tracker == nullptr) {
    Tracker = new CCoreTracker();
    Tracker->Init(this);
  }
  // A synchronised section makes its module the module of a pair's copy.
  auto* owner = dynamic_cast<CLocalModule*>(module);
  // The owner is null when the module is of another type than CLocalModule, and Paired is null
  // when it has no pair. In both cases the section stays outside any pair.
  if (section != nullptr && (section->Scope & afSynchronizedSection) != 0 && owner != nullptr &&
      owner->Paired != nullptr) {
    ModulePair = owner->Paired;
    ModulePair->Add(this);
  }
}

// Takes down in an order that stops callers before their targets go: the role and the pair first,
// then the stall watch and the element store, then the tracker and the notifier, and the base
// last.
void CLocalSection::Done() {
  ActiveRole.store(false);
  if (ModulePair != nullptr) {
    ModulePair->Remove(this);
    ModulePair.reset();
  }
  Stall.Stop();
  Elements.Done();
  if (Tracker != nullptr) {
    // The tracker's Done takes it off the core's list. Deleting it before that would leave the
    // core calling a destroyed object at the next time step.
    Tracker->Done();
    delete Tracker;
    Tracker = nullptr;
  }
  if (Notifier != nullptr) {
    // The compiler was given the notifier's address at registration, so all three receivers are
    // withdrawn before the notifier is deleted.
    if (PCompiler != nullptr) {
      PCompiler->ForgetDENReceiver(Notifier->HistoryValues);
      PCompiler->ForgetDENReceiver(Notifier->HistoryRanges);
      PCompiler->ForgetDENReceiver(Notifier->AlarmEvents);
    }
    delete Notifier;
    Notifier = nullptr;
  }
  CLocalElement::Done();
}

// Solves the externals of the common container and then of each element. A failure does not end
// the loop: the rest are still solved and the first non-zero code is returned, so results of 0, 7,
// 0, 9 give 7.
DWORD CLocalSection::RemapData() {
  if (PSection == nullptr) return qk_err::ecGenericCompileError;
  DWORD first = 0;
  if (PSection->CommonContainer != nullptr) first = PSection->CommonContainer->ExternalsSolved(true);
  for (DWORD i = 0, n = PSection->NumberOfElements(); i < n; ++i) {
    CDataElement* e = ElementAt(i);
    if (e == nullptr) continue;
    const DWORD r = e->ExternalsSolved(false);
    if (first == 0) first = r;
  }
  return first;
}

// With the flag down, UpdateClients returns at once and StepEnds just clears its mark.
// ConnectElementsDone raises it again for the next client.
void CLocalSection::rhmLastClientDisconnected() { HasConnectedClients = false; }

// Counted from the list, not kept beside it: a client leaves the count the
// moment it stops being connected or listed, whichever way its connection
// ended (a disconnect, a close after a lost link or a failed keep-alive,
// the section's clients closed at its stop or its switch to passive), and
// a client that finished connecting twice is still one client.
DWORD CLocalSection::ServerDrivenClients() {
  // The section's lock alone is enough here, since the client list and the state words are read
  // but no element is.
  CGuard guard(this, false);
  DWORD n = 0;
  for (DWORD i = 0; i < Clients.count; ++i) {
    // The list stores its items untyped. They must go in as CLogInADPHandler pointers, because a
    // reinterpret_cast adjusts nothing when the type differs.
    const DWORD s = reinterpret_cast<CLogInADPHandler*>(Clients.items[i])->state.load();
    if ((s & qk_clnt::asConnected) != 0 && (s & coServerDriven) != 0) ++n;
  }
  return n;
}

// --- Opening ---------------------------------------------------------------------------
DWORD CLocalSection::Open(DWORD argument, CLogInADPHandler* client) {
  auto* stub = dynamic_cast<CClientDataStub*>(client);
  if (stub == nullptr) return qk_err::ecUnknownClient;
  stub->OwnRequest.SetSection(this);
  if (const DWORD r = CLocalElement::Open(argument, stub)) return r;
  DWORD options = 0;
  const DWORD kind = SectionKind();
  if (kind & dskMarkable) options |= kOpenMarkable;
  if (kind & dskScheduled) options |= kOpenScheduled;
  {
    CGuard guard(this, false);
    // The bit set is sized before the client can name any element. The guard ends with this block,
    // so the callbacks below run without the locks it took.
    stub->ClientElements.SetNumberOfBits(NumberOfElements());
  }
  // The open word names the section (its handle; never 0, which the
  // client reads as not opened).
  const DWORD opened = stub->cbOpened(stub->Handle(), Handle, options);
  // The client learns who is logged in at this computer.
  NotifyClientsAboutLogin(lhCurrentUser, stub, PublishedLoginName().c_str());
  // A failed open callback is reported only here, after the login notice has been sent.
  if (opened != 0) return opened;
  // A scheduled section's client also gets the update mode, as four bytes with the lowest first.
  // The result of that hint becomes the result of the open.
  if (kind & dskScheduled) {
    std::uint8_t word[4] = {};
    vnet::PutLE32(word, PSection != nullptr ? PSection->UpdateMode : 0);
    return stub->cbOpenedHint(kScheduleHintKind, word, sizeof word);
  }
  return 0;
}

DWORD CLocalSection::Disconnect(CLogInADPHandler* client) {
  auto* stub = dynamic_cast<CClientDataStub*>(client);
  // The state is read before the base disconnects the client, because the tests below ask what the
  // client was until now.
  const DWORD before = client != nullptr ? client->state.load() : 0;
  const DWORD r = CLocalElement::Disconnect(client);
  // A client that was not known here has no pair role and no requests to clean up.
  if (r == qk_err::ecUnknownClient) return r;
  if ((before & qk_clnt::asConnected) && (before & coServerDriven)) PassiveCopyLost(stub);
  // History requests can be waiting for an alarm client or a client of an archive section, the
  // same two cases for which FinishConnecting prepares the history objects.
  if (stub != nullptr && ((before & coAlarms) || (SectionKind() & dskArchive))) {
    if (CWorkQueues* q = Manager != nullptr ? Manager->GetWorkQueues() : nullptr) q->CancelHistoryOf(stub);
  }
  return r;
}

DWORD CLocalSection::Close(CLogInADPHandler* client, bool byServer, DWORD code, bool flag1, bool flag2) {
  // A client that goes without disconnecting (its connection was lost) may
  // still have history requests waiting for the window: they must not
  // outlive it.
  auto* stub = dynamic_cast<CClientDataStub*>(client);
  // The lookup comes first, so that a stub no longer in the list is not touched by the clean-up
  // here.
  if (stub != nullptr && LookupClient(stub)) {
    if (CWorkQueues* q = Manager != nullptr ? Manager->GetWorkQueues() : nullptr) q->CancelHistoryOf(stub);
    // The passive copy that goes no longer takes the values.
    if (stub->state.load() & qk_clnt::asConnected) PassiveCopyLost(stub);
  }
  // The base closes the client last: nothing in this method uses the stub after that.
  return CLocalElement::Close(client, byServer, code, flag1, flag2);
}

// --- Queries ---------------------------------------------------------------------------
DWORD CLocalSection::QueryElements(CClientDataStub* stub) {
  // Elements belongs to the section and not to the client, so the guard is held from StartStoring
  // to Stop and no other client's entries can come between.
  CGuard guard(this, true);
  if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
  const DWORD n = NumberOfElements();
  DWORD r = Elements.StartStoring(ssServer, stub, n, false);
  if (r != 0) return r;
  char name[kElementNameHigh + 1] = {};
  for (DWORD i = 0; i < n; ++i) {
    CDataElement* e = ElementAt(i);
    if (e == nullptr) continue;
    e->GetId(kElementNameHigh, name);
    // A scalar keeps the bounds 0 and -1, so its high word goes out as 0xFFFFFFFF.
    qk::INT low = 0, high = -1;
    const bool array = ArrayRange(e, low, high);
    r = Elements.AddElement((e->Kind & ~kElementTypeMask) | (array ? kElementIsArray : 0), e->Type, name,
                            static_cast<DWORD>(std::strlen(name)), static_cast<DWORD>(low), static_cast<DWORD>(high));
    // The store is ended with the same code that is returned, so it does not stay open after a
    // failed add.
    if (r != 0) return Elements.Stop(r), r;
  }
  return Elements.Stop(0);
}

// First of three calls: this one opens the store, QueryAndMatchElements answers the client's
// entries, and QueryAndMatchElementsDone ends it. An error met here is kept in PendingError, which
// the two later calls return without doing their work.
DWORD CLocalSection::StartQueryAndMatchElements(CClientDataStub* stub, DWORD count, bool exact) {
  CGuard guard(this, true);
  if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
  const DWORD n = NumberOfElements();
  stub->PendingError = Elements.StartStoring(ssServer, stub, n, false);
  if (stub->PendingError != 0) return stub->PendingError;
  // An exact match needs equal counts: a client that announces 9 elements for a section of 10
  // fails here. The store is ended with the error, yet the call itself returns 0, and the code
  // comes back from the calls that follow.
  if (exact && count != n) {
    stub->PendingError = qk_err::ecQueryMatchBadNumberOfElements;
    Elements.Stop(stub->PendingError);
    return 0;
  }
  if (n == 0) Elements.Stop(0);
  return 0;
}

DWORD CLocalSection::QueryAndMatchElements(CClientDataStub* stub, qk_clnt::CChunkedStream* stream) {
  CGuard guard(this, true);
  if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
  // No stream counts as no entries and is not an error.
  if (stream == nullptr) return 0;
  if (stub->PendingError != 0) return stub->PendingError;
  const std::uint8_t* bytes = stream->Bytes();
  const DWORD total = stream->Length();
  // The length is checked before the start position is formed, so that the position cannot lie
  // behind the end.
  if (total < qk_clnt::kChunkHeader) return qk_err::ecGenericCompileError;
  const std::uint8_t* pos = bytes + qk_clnt::kChunkHeader;
  const std::uint8_t* end = bytes + total;
  char name[kElementNameHigh + 1] = {};
  // Each entry is a 4-byte word of kind and type, the name, and for an array two more 4-byte words
  // with the low and high bounds. The remaining length is checked before each fixed part is read.
  while (pos < end) {
    if (end - pos < 4) return qk_err::ecGenericCompileError;
    const DWORD word = vnet::GetLE32(pos);
    pos += 4;
    // The loop relies on this call to move the position past the name, because the bounds or the
    // next entry are read from there.
    if (!qk_rcomm::DeserializeString(stub, pos, end, kElementNameHigh, name)) return qk_err::ecGenericCompileError;
    qk::INT wantLow = 0, wantHigh = -1;
    const bool array = (word & kElementIsArray) != 0;
    if (array) {
      if (end - pos < 8) return qk_err::ecGenericCompileError;
      wantLow = static_cast<qk::INT>(vnet::GetLE32(pos));
      wantHigh = static_cast<qk::INT>(vnet::GetLE32(pos + 4));
      pos += 8;
    }
    // The element of that name in this section (an alias gives its target).
    DWORD index = kNoItem;
    // The answer starts as "unknown identifier" and stays so unless the name is found and has an
    // index in this section.
    DWORD result = qk_err::ecUnknownIdentifier;
    qk_expr::CIdTreeElem* found = nullptr;
    if (PCompiler != nullptr && PSection != nullptr &&
        PCompiler->GlobalTree.SearchIdSection(kElementNameHigh, name, PSection, found) && found != nullptr) {
      qk_expr::CIdTreeElem* target = found;
      found->GetSelf(target);
      if (PSection->GetIndexOfElement(found, index)) {
        CDataElement* e = ElementAt(index);
        result = 0;
        if (e == nullptr) {
          result = qk_err::ecUnknownIdentifier;
        } else if (((e->Kind ^ word) & kMatchKindMask) != 0 || (e->Type & kElementTypeMask) != (word & kElementTypeMask)) {
          // The exclusive or leaves the bits in which the two kinds differ, and the mask drops
          // those that do not matter for a match. The type is compared within its own mask.
          result = qk_err::ecQueryMatchBadKindOrType;
        } else if (array) {
          qk::INT low = 0, high = -1;
          ArrayRange(e, low, high);
          // The element's range must lie inside the range the client gave. An element of 1 to 10
          // matches a wanted 0 to 20, but fails against 2 to 20 because its position 1 is not
          // covered.
          if (low < wantLow || high > wantHigh) result = qk_err::ecQueryMatchBadArrayRange;
        }
      } else {
        index = kNoItem;
      }
    }
    // A failing add (a chunk full) is not reported to the client.
    if (result == 0)
      Elements.AddMatch(index);
    else
      Elements.AddMatchError(result);
  }
  // Mismatches do not fail the call: each parsed entry has put either an index or an error code
  // into the answers.
  return 0;
}

DWORD CLocalSection::QueryAndMatchElementsDone(CClientDataStub* stub, DWORD) {
  CGuard guard(this, true);
  if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
  // With a pending error the store was either never opened or already ended by the start call, so
  // it is not stopped again.
  if (stub->PendingError != 0) return stub->PendingError;
  return Elements.Stop(0);
}

// --- Connecting ------------------------------------------------------------------------
DWORD CLocalSection::Connect(CClientDataStub* stub, DWORD options) {
  {
    CGuard guard(this, true);
    if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
    // This answer comes before the options are merged, so a second connect cannot change the
    // options of a connected client.
    if (stub->state.load() & qk_clnt::asConnected) return qk_clnt::stAlreadyConnected;
    // Only bits inside the option mask are taken from the client's word, so it cannot set the
    // other bits of the state.
    stub->state.fetch_or(options & qk_clnt::asOptions);
    stub->ClientElements.SetNumberOfBits(NumberOfElements());
    stub->ClientElements.InclAll();
    for (DWORD i = 0, n = NumberOfElements(); i < n; ++i)
      if (CDataElement* e = ElementAt(i)) e->SetRemoteUse(kRemoteUseValue);
  }
  // The guard has ended by now. The shared second half makes callbacks and takes its own locks, in
  // the order an update needs.
  return ConnectElementsDone(stub);
}

DWORD CLocalSection::StartConnectElements(CClientDataStub* stub, DWORD options) {
  CGuard guard(this, true);
  if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
  if (stub->state.load() & qk_clnt::asConnected) return qk_clnt::stAlreadyConnected;
  stub->state.fetch_or(options & qk_clnt::asOptions);
  return 0;
}

// Takes a stream of bits whose header holds, at byte 8, the element index of the first bit. With a
// first index of 100, bit 5 names element 105. Bits are only added, so a client may spread its
// elements over several streams. The caller holds the guard.
void CLocalSection::ConnectBits(CClientDataStub* stub, qk_clnt::CBitStream* bits, bool attributes) {
  const DWORD length = bits->Length();
  if (length < qk_clnt::kChunkHeader) return;
  const DWORD first = vnet::GetLE32(bits->Bytes() + 8);
  const DWORD n = NumberOfElements();
  // The count and the sum below are 64 bits wide. A first index of 0xFFFFFFFF plus bit 1 gives
  // 4294967296, which the range test drops; in 32 bits it would wrap round to element 0.
  const qk::ULONGLONG count = qk::ULONGLONG(length - qk_clnt::kChunkHeader) * 8;
  for (qk::ULONGLONG b = 0; b < count; ++b) {
    if (!bits->GetBit(static_cast<DWORD>(b))) continue;
    // A bit whose element lies beyond the section names nothing, whatever
    // the first index says.
    const qk::ULONGLONG index = qk::ULONGLONG(first) + b;
    if (index >= n) continue;
    CDataElement* e = ElementAt(static_cast<DWORD>(index));
    if (e == nullptr) continue;
    // The element's flags change inside its data area, where the window
    // thread changes them beside the value.
    e->EnterDataArea(false);
    if (attributes) {
      // The attribute bit set must exist by now, and ConnectAttributes tests for it before it
      // calls.
      stub->AttributeElements->Incl(static_cast<DWORD>(index));
      e->SetRemoteUse(kRemoteUseAttributes);
    } else {
      stub->ClientElements.Incl(static_cast<DWORD>(index));
      e->SetRemoteUse(kRemoteUseValue);
    }
    e->LeaveDataArea(false);
  }
}

DWORD CLocalSection::ConnectElements(CClientDataStub* stub, qk_clnt::CBitStream* bits) {
  CGuard guard(this, true);
  if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
  if (bits == nullptr) return qk_err::ecConnectEmptyClientItems;
  // The kind is checked before the bytes are read, because a stream of another layout would be
  // taken for element bits.
  if ((bits->Kind() & kBitStreamKind) == 0) return qk_err::ecConnectBadClientItemsStream;
  ConnectBits(stub, bits, false);
  return 0;
}

DWORD CLocalSection::ConnectElementsDone(CClientDataStub* stub) {
  {
    CGuard guard(this, true);
    if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
    // SecondElements holds the elements a client names in its check requests. SendUpdates looks
    // there unless the mode or the client's state asks for all connected elements.
    if (!IsServerDrivenSection()) stub->SecondElements.SetNumberOfBits(NumberOfElements());
    // This has to be set before the first update below, because UpdateClients does nothing while
    // it is false.
    HasConnectedClients = true;
    if (PSection != nullptr) PSection->Scope |= kScopeHasClients;
  }
  // The client is told of each stage in turn, outside the guard: elements, section attributes,
  // first update, and at last connected. An error from one of the first two callbacks ends the
  // sequence.
  if (const DWORD r = stub->cbConnected(0, ccsElements)) return r;
  UpdateSectionAttributes(stub);
  if (const DWORD r = stub->cbConnected(0, ccsAttributesSent)) return r;
  // A client that also wants element attributes stops here. It goes on with the three attribute
  // calls, and ConnectAttributesDone then makes the first update and finishes.
  if (stub->state.load() & coAttributesFollow) return 0;
  UpdateClients(true, stub, 0, kUpdateAtConnect);
  stub->cbConnected(0, ccsFirstUpdate);
  return FinishConnecting(stub, 0);
}

DWORD CLocalSection::StartConnectAttributes(CClientDataStub* stub, const qk_clnt::TAttributeSet& mask) {
  CGuard guard(this, true);
  if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
  if (stub->state.load() & qk_clnt::asConnected) return qk_clnt::stAlreadyConnected;
  // The set and the bit field are made at the first call and used again at a later one, which
  // replaces the mask but keeps element bits already set.
  if (stub->AttributeSet == nullptr) stub->AttributeSet = new qk_clnt::TAttributeSet();
  *stub->AttributeSet = mask;
  if (stub->AttributeElements == nullptr) {
    stub->AttributeElements = new qk_def::CLongBitset();
    stub->AttributeElements->SetNumberOfBits(NumberOfElements());
  }
  return 0;
}

DWORD CLocalSection::ConnectAttributes(CClientDataStub* stub, qk_clnt::CBitStream* bits) {
  CGuard guard(this, true);
  if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
  if (bits == nullptr) return qk_err::ecConnectEmptyClientItems;
  if ((bits->Kind() & kBitStreamKind) == 0) return qk_err::ecConnectBadClientItemsStream;
  // The bit field comes from StartConnectAttributes, so its absence means that the client skipped
  // that call.
  if (stub->AttributeElements == nullptr) return qk_err::ecConnectBadClientItemsStream;
  ConnectBits(stub, bits, true);
  return 0;
}

DWORD CLocalSection::ConnectAttributesDone(CClientDataStub* stub) {
  // No guard is held over the whole method, because it makes callbacks. UpdateClients and
  // FinishConnecting check the client again under their own locks.
  if (!LookupClient(stub)) return qk_err::ecUnknownClient;
  stub->cbConnected(0, ccsAttributeStart);
  UpdateClients(true, stub, 0, kUpdateAtConnect);
  {
    // These attributes leave the mask after the first update was started above, so every update
    // that is sent from here on goes without them.
    CGuard guard(this, true);
    if (stub->AttributeSet != nullptr)
      for (DWORD a : kAttributesNeverServed) ExcludeFromMask(*stub->AttributeSet, a);
  }
  stub->cbConnected(0, ccsAttributesDone);
  stub->cbConnected(0, ccsFirstUpdate);
  return FinishConnecting(stub, 0);
}

// Last stage of both ways of connecting. It makes the history and alarm objects that the client's
// options or the section's kind need, keeps those that already exist, and then reports the end
// outside the guard.
DWORD CLocalSection::FinishConnecting(CClientDataStub* stub, DWORD code) {
  {
    CGuard guard(this, true);
    if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
    const DWORD s = stub->state.load();
    // The passive copy that went connected anew takes the values again.
    PassiveCopyConnected(stub);
    const bool alarms = (s & coAlarms) != 0;
    // An alarm client needs the history objects too, so the alarm block further down can count on
    // the notifier being there.
    if (alarms || (SectionKind() & dskArchive)) {
      if (stub->History == nullptr) {
        stub->History = new CDBDataSerializer();
        stub->History->SetHandler(stub);
      }
      if (stub->HistoryLock == nullptr) {
        // The lock is initialised once, when it is made. Initialising it again at a reconnect
        // could destroy its state under a thread that holds it.
        stub->HistoryLock = new w32::CRITICAL_SECTION;
        w32::InitializeCriticalSection(stub->HistoryLock);
      }
      // One notifier serves the section's clients together, so only the first client that needs it
      // makes it.
      if (Notifier == nullptr) {
        Notifier = new CServerDENotifier();
        Notifier->Section = this;
      }
      // The value receiver stands for both history receivers: they are registered together, so one
      // test tells whether either is still missing.
      if (PCompiler != nullptr && Notifier->HistoryValues == qk_expr::kNoReceiver) {
        Notifier->HistoryValues =
            PCompiler->RegisterDENReceiver(kHistoryValuesNotify, Notifier, true, PSection, nullptr, nullptr, 0, 0, 0);
        Notifier->HistoryRanges =
            PCompiler->RegisterDENReceiver(kHistoryRangeNotify, Notifier, true, PSection, nullptr, nullptr, 0, 0, 0);
      }
    }
    if (alarms) {
      if (stub->Alarms == nullptr) {
        stub->Alarms = new CAlarmSerializer(true);
        stub->Alarms->SetHandler(stub);
      }
      // The alarm receiver has a test of its own, because the notifier may have been made earlier
      // for a client without alarms.
      if (PCompiler != nullptr && Notifier->AlarmEvents == qk_expr::kNoReceiver)
        Notifier->AlarmEvents = PCompiler->RegisterDENReceiver(qk_expr::denkAlarmEvents, Notifier, true, PSection,
                                                               nullptr, nullptr, 0, 0, 0);
      stub->ClientElements.AdjustBitsCount();
    }
  }
  return stub->cbConnected(code, ccsConnected);
}

// --- Section attributes ------------------------------------------------------------------
void CLocalSection::UpdateSectionAttributes(CClientDataStub* stub) {
  CGuard guard(this, true);
  // A client that did not ask for section attributes gets none, and the caller still reports the
  // stage as done.
  if (Listed(stub) == nullptr || (stub->state.load() & coSectionAttributes) == 0) return;
  if (stub->Values.StartStoring(0, 1, false, true) != 0) return;
  CDataElement* holder = PSection != nullptr ? PSection->CommonContainer : nullptr;
  char message[kReadMessageHigh + 1] = {};
  for (DWORD a : kSectionAttributesSent) {
    // Leaves the loop instead of the method, so that the store opened above is still ended below.
    if (holder == nullptr) break;
    qk_def::TValue value{};
    if (holder->GetAttributeErrorString(kReadMessageHigh, message, value, 0, a) != kAttributeRead) {
      // The value is released on the failing path as well, since the read may have put something
      // into it before it gave up.
      qk_def::DoneValue(&value);
      continue;  // not an attribute of this kind of section
    }
    if (a == kPasswordAttribute || a == kArchivePasswordAttribute) {
      // A database password never leaves this computer.
      qk_def::DoneValue(&value);
      // The value is replaced and not skipped, so the client still receives an entry for the
      // attribute.
      qk_def::SetValueString(&value, 0, "");
    }
    stub->Values.AddValue(a, value, 0);
    qk_def::DoneValue(&value);
  }
  stub->Values.Stop(0);
}

// --- Updates -----------------------------------------------------------------------------
void CLocalSection::AnswerEmpty(CClientDataStub* stub, DWORD requestId) {
  // An empty answer is a start and an end under the same request number with nothing between them.
  // That is enough to release a client waiting for this number.
  stub->cbStartUpdatingChangedData(requestId, 1);
  stub->cbChangedDataUpdated(requestId, stNoChange);
}

// Decides whether this client gets an update and starts it. True means that an update is open and
// the caller must end it with StopUpdate; on false nothing is open, and a client that asked has
// been answered. The caller holds the locks.
bool CLocalSection::PrepareUpdate(CClientDataStub* stub, DWORD requestId, DWORD mode) {
  const DWORD s = stub->state.load();
  // A client's request is answered whether or not an update starts: its
  // read waits for that answer.
  const bool asked = (mode & (umClientAsked | umEmptyAnswer)) != 0;
  // Without a connected element there is nothing to send. A client that has not finished
  // connecting is served only when the mode allows it, which the first update depends on.
  if (stub->ClientElements.numberOfSetBits == 0 || ((s & qk_clnt::asConnected) == 0 && (mode & umNotYetConnected) == 0)) {
    stub->state.fetch_and(~kStubUpdating);
    if (asked) AnswerEmpty(stub, requestId);
    return false;
  }
  if (mode & umEmptyAnswer) {
    AnswerEmpty(stub, requestId);
    return false;
  }
  // An update starts when the mode says so, when the client is server driven or has a forced
  // update waiting, or when a client in marking mode asked to be notified.
  const bool start = (mode & umSendUnasked) || (s & coServerDriven) || (s & csForcedUpdate) ||
                     ((s & qk_clnt::asNotifyRequested) && IsMarkingMode(stub));
  if (!start) {
    // A client that wants notices but is not in marking mode is only told that data changed. It
    // fetches the values with a request of its own.
    if ((s & qk_clnt::asNotifyRequested) != 0) stub->cbDataChanged();
    if (asked) AnswerEmpty(stub, requestId);
    return false;
  }
  // The forced mark counts for one update, so it is cleared as that update starts.
  stub->state.fetch_and(~csForcedUpdate);
  // The change counter is read under the locks before any element is sent, and the index width
  // given here must suit the section's element count.
  return stub->StartUpdate(PSection != nullptr ? PSection->ChangeCounter.load() : 0, requestId, GetStreamItemSize()) == 0;
}

void CLocalSection::SendElement(CClientDataStub* stub, CDataElement* e, DWORD index, DWORD mode) {
  const bool attributes =
      stub->AttributeSet != nullptr && stub->AttributeElements != nullptr && stub->AttributeElements->In(index);
  // With this mode the change marks are not consulted, so unchanged values and attributes go out
  // too.
  const bool every = (mode & umEveryValue) != 0;
  qk::INT low = 0, high = -1;
  const bool array = ArrayRange(e, low, high);
  // A scalar is treated as one position, 0 to 0. With the empty range it came with, the loop below
  // would not run at all.
  if (!array) low = high = 0;
  // The counter is wider than the index. With a high bound of 2147483647 a 32-bit counter could
  // never pass the bound, and the loop would have no proper end.
  for (qk::LONGLONG i = low; i <= high; ++i) {
    const qk::INT at = static_cast<qk::INT>(i);
    // Values and attributes are compared with separate marks of the client, so a position can send
    // either one without the other.
    const bool value = every || e->CheckUpdateVIndex(false, at, stub->LastVUpdateIn);
    const bool attrs = attributes && (every || e->CheckUpdateAIndex(false, at, stub->LastUpdateCopy));
    // Attributes of a position go out before its value. The loop starts at 1 because number 0 is
    // the value, sent by the line after it.
    if (attrs)
      for (DWORD a = 1; a < kAttributeCount; ++a)
        if (InMask(*stub->AttributeSet, a)) stub->ProcessSingleElementUpdate(e, a, at);
    if (value) stub->ProcessSingleElementUpdate(e, 0, at);
  }
}

void CLocalSection::UpdateClients(bool lock, CClientDataStub* stub, DWORD requestId, DWORD mode) {
  if (!HasConnectedClients) return;
  // One client, or a caller that passes false for the lock, takes the simple way with a guard. An
  // update of all clients has to hold their connections too and goes through
  // WithClientConnections.
  if (stub != nullptr || !lock) {
    CGuard guard(this, lock);
    // Values wait for the step's end, each request for its own answer; an
    // empty answer carries none.
    if (stub != nullptr && StepRuns.load() && (mode & umEmptyAnswer) == 0 && Listed(stub) != nullptr) {
      // The list of waiting requests is bounded. A request beyond the bound gets an empty answer
      // at once, because its client would otherwise wait for a reply that never comes.
      if (stub->Deferred.size() < kDeferredUpdatesHigh) {
        stub->Deferred.push_back({requestId, mode});
        return;
      }
      AnswerEmpty(stub, requestId);
      return;
    }
    SendUpdates(stub, requestId, mode);
    return;
  }
  WithClientConnections([&] { SendUpdates(nullptr, requestId, mode); });
}

template <class TSend>
void CLocalSection::WithClientConnections(TSend send) {
  // An update of every client takes their connection locks before it
  // sends, by trying; when one is busy the section's locks are let go for
  // a moment.
  for (;;) {
    {
      // The inner block matters: on a failed try the connections and then the guard are released
      // at its end, before the sleep. Sleeping with them held would keep out the very thread that
      // has the busy connection.
      CGuard guard(this, true);
      CHeldConnections held;
      // A try and not a wait, because a connection's thread may hold its own lock while it waits
      // for the section's.
      if (TryHoldClientConnections(held)) {
        send();
        return;
      }
    }
    w32::Sleep(kBusyConnectionBackOff);
  }
}

void CLocalSection::StepBegins() {
  // Under the locks: an update being sent ends before the step writes.
  CGuard guard(this, true);
  // From here until StepEnds, an update for a single client is put into its Deferred list by
  // UpdateClients.
  StepRuns.store(true);
}

void CLocalSection::StepEnds() {
  // Without connected clients there is nobody to send to, so no connection needs to be held.
  if (!HasConnectedClients) {
    StepRuns.store(false);
    return;
  }
  WithClientConnections([&] {
    // Cleared under the same locks under which the lists are emptied, so no request can be
    // deferred after its list was served.
    StepRuns.store(false);
    for (DWORD i = 0; i < Clients.count; ++i) {
      auto* c = dynamic_cast<CClientDataStub*>(reinterpret_cast<CLogInADPHandler*>(Clients.items[i]));
      if (c == nullptr || c->Deferred.empty()) continue;
      std::vector<CClientDataStub::TDeferredUpdate> deferred;
      // The swap empties the client's list before anything is sent, so the loop runs over a list
      // that nobody else changes.
      deferred.swap(c->Deferred);
      // Each request is sent in the order it came, with its own number and mode, because the
      // client matches the answers by number.
      for (const CClientDataStub::TDeferredUpdate& d : deferred) SendUpdates(c, d.Request, d.Mode);
    }
    // The step's own update follows the answers and goes to all listed clients.
    SendUpdates(nullptr, 0, kUpdateAtTimeStep);
  });
}

// Sends to one client, or to all when the stub is null. It takes no locks itself: the callers hold
// the guard, and for all clients their connections as well.
void CLocalSection::SendUpdates(CClientDataStub* stub, DWORD requestId, DWORD mode) {
  if (Clients.count == 0) {
    // The section's mark for clients is taken back here once the list is empty.
    // ConnectElementsDone sets it.
    if (PSection != nullptr) PSection->Scope &= ~kScopeHasClients;
    return;
  }
  if (stub != nullptr) {
    if (Listed(stub) == nullptr || !PrepareUpdate(stub, requestId, mode)) return;
    // True sends from all connected elements; otherwise only from those the client named in its
    // check requests.
    const bool all = (mode & umAllConnected) || (stub->state.load() & coServerDriven);
    DWORD bit = 0;
    for (bool more = stub->ClientElements.GetFirstBit(bit); more; more = stub->ClientElements.GetNextBit(bit, bit)) {
      if (all || stub->SecondElements.In(bit))
        if (CDataElement* e = ElementAt(bit)) SendElement(stub, e, bit, mode);
      // The client's position moves for each connected element, sent or not, so that it stays in
      // step with the set bits.
      stub->MoveToUpdateNextElement();
    }
    stub->StopUpdate(0);
    return;
  }
  std::vector<CClientDataStub*> running;
  running.reserve(Clients.count);
  for (DWORD i = 0; i < Clients.count; ++i) {
    auto* c = dynamic_cast<CClientDataStub*>(reinterpret_cast<CLogInADPHandler*>(Clients.items[i]));
    // Only clients whose update was really started are kept, since each of these must be stopped
    // at the end.
    if (c != nullptr && PrepareUpdate(c, requestId, mode)) running.push_back(c);
  }
  if (running.empty()) return;
  // The elements form the outer loop, so each is looked up at most once, and only when some client
  // needs it. The price is that all the updates stay open until the last element.
  for (DWORD i = 0, n = NumberOfElements(); i < n; ++i) {
    CDataElement* e = nullptr;
    for (CClientDataStub* c : running) {
      if (!c->ClientElements.In(i)) continue;
      if ((mode & umAllConnected) || (c->state.load() & coServerDriven) || c->SecondElements.In(i)) {
        if (e == nullptr) e = ElementAt(i);
        if (e != nullptr) SendElement(c, e, i, mode);
      }
      c->MoveToUpdateNextElement();
    }
  }
  for (CClientDataStub* c : running) c->StopUpdate(0);
}

// --- Change requests ---------------------------------------------------------------------
bool CLocalSection::MarkConnected(CClientDataStub* stub) {
  // Marks every position of the client's connected elements and asks for one time step after that,
  // not one for each element. False means that there is no tracker or no core to run the step.
  DWORD bit = 0;
  for (bool more = stub->ClientElements.GetFirstBit(bit); more; more = stub->ClientElements.GetNextBit(bit, bit)) {
    CDataElement* e = ElementAt(bit);
    if (e == nullptr) continue;
    qk::INT low = 0, high = -1;
    if (ArrayRange(e, low, high))
      e->MarkRangeIndex(low, high, 0, this);
    else
      e->MarkIndex(0, 0, this);
  }
  return Tracker != nullptr && Tracker->RequestTimeStep();
}

DWORD CLocalSection::UpdateRequestNotify(CClientDataStub* stub) {
  {
    CGuard guard(this, true);
    if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
    if (stub->ClientElements.numberOfSetBits != 0) {
      // In marking mode values are requested by marking elements, so this call is refused for such
      // a client.
      if (IsMarkingMode(stub)) return qk_err::ecGenericCompileError;
      // A counter above the client's last update means there is something new: with 12 against 10
      // the client is only notified and no values are sent here.
      if (PSection != nullptr && PSection->ChangeCounter.load() > stub->LastVUpdateIn) return stub->cbDataChanged();
    }
  }
  UpdateClients(true, stub, 0, kUpdateOnNotify);
  return 0;
}

DWORD CLocalSection::CheckUpdates(CClientDataStub* stub, DWORD requestId) {
  bool marking = false;
  {
    CGuard guard(this, true);
    if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
    marking = IsMarkingMode(stub);
    // In marking mode no update is started here. The marks and the requested step do the work, and
    // the step's end brings its own update.
    if (marking) MarkConnected(stub);
  }
  // Called after the guard has ended, because UpdateClients takes its own locks.
  if (!marking) UpdateClients(true, stub, requestId, kUpdateOnCheck);
  return 0;
}

DWORD CLocalSection::StartCheckUpdatesOfElements(CClientDataStub* stub, DWORD) {
  // Nothing is stored at the start. The indexes come with CheckUpdatesOfElements, and the Done
  // call starts the update or the time step.
  return LookupClient(stub) ? 0 : qk_err::ecUnknownClient;
}

DWORD CLocalSection::CheckUpdatesOfElements(CClientDataStub* stub, DWORD, qk_clnt::C2IndexStream* indexes) {
  CGuard guard(this, true);
  if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
  if (indexes == nullptr || indexes->Length() <= qk_clnt::kStreamHeader) return 0;
  const bool marking = IsMarkingMode(stub);
  // A second word for each item gives the position inside an array. Without it an array in this
  // stream is noted but not marked.
  const bool second = (indexes->Kind() & qk_clnt::skSecondWords) != 0;
  const DWORD secondAt = second ? indexes->GetData2Offset() : 0;
  const DWORD n = NumberOfElements();
  for (DWORD p = 0, count = indexes->GetNumberOfItems(); p < count; ++p) {
    const DWORD index = indexes->GetItemIndex1(p);
    if (index >= n) continue;  // names nothing in this section
    CDataElement* e = ElementAt(index);
    if (e == nullptr) continue;
    // Noted in both modes, since SendUpdates takes its elements from here.
    stub->SecondElements.Incl(index);
    if (!marking) continue;
    qk::INT low = 0, high = -1;
    if (!ArrayRange(e, low, high)) {
      e->MarkIndex(0, 0, this);
      continue;
    }
    if (!second) continue;
    // The second word counts from the low bound: low -5 with 3 gives position -2. The sum is 64
    // bits wide, so a large word cannot wrap back into the range.
    const qk::LONGLONG at = qk::LONGLONG(low) + static_cast<qk::INT>(indexes->GetItemIndex2(secondAt, p));
    if (at < low || at > high) continue;  // beyond the element's range
    e->MarkIndex(static_cast<qk::INT>(at), 0, this);
  }
  return 0;
}

DWORD CLocalSection::CheckUpdatesOfElementsDone(CClientDataStub* stub, DWORD requestId) {
  bool marking = false;
  {
    CGuard guard(this, true);
    if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
    marking = IsMarkingMode(stub);
    // One step is requested for the whole burst, after all its streams have marked their elements.
    if (marking && Tracker != nullptr) Tracker->RequestTimeStep();
  }
  // The added flag makes PrepareUpdate answer this request even when no update starts.
  if (!marking) UpdateClients(true, stub, requestId, kUpdateOfElements | umClientAsked);
  return 0;
}

// --- Written values ----------------------------------------------------------------------
DWORD CLocalSection::StartUpdatingChangedData(CClientDataStub* stub, DWORD requestId) {
  CGuard guard(this, true);
  if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
  // Opens the list of confirmations under the client's request number. UpdateChangedData adds to
  // it and ChangedDataUpdated closes it, so a client has to keep this order.
  return stub->Confirmations.StartStoring(requestId);
}

void CLocalSection::HandChangesToPassiveCopy() {
  // Nothing to do outside a synchronised section or without a connected server-driven client. The
  // count takes and releases its own lock.
  if (PSection == nullptr || (PSection->Scope & afSynchronizedSection) == 0 || ServerDrivenClients() == 0) return;
  UpdateClients(true, nullptr, 0, kUpdateAtTimeStep);
  // The update leaves the process now, not when the passive copy's
  // connection thread comes to it: the writer's confirmation is queued
  // next, on another connection whose thread may send it first, and a copy
  // killed in between would have confirmed a value its peer never got.
  // The locks are let go first: a connection's thread may wait for them.
  // Their streams are held meanwhile (a client may close and go).
  std::vector<std::unique_ptr<qk_adp::CHeldStream>> peers;
  {
    CGuard guard(this, true);
    for (DWORD i = 0; i < Clients.count; ++i) {
      auto* c = dynamic_cast<CClientDataStub*>(reinterpret_cast<CLogInADPHandler*>(Clients.items[i]));
      if (c == nullptr || (c->state.load() & coServerDriven) == 0) continue;
      // A stream that is already gone gives an empty holder and is left out.
      auto held = std::make_unique<qk_adp::CHeldStream>(c->stream);
      if (*held) peers.push_back(std::move(held));
    }
  }
  for (const auto& held : peers) (*held)->SendQueued();
}

DWORD CLocalSection::ChangedDataUpdated(CClientDataStub* stub, DWORD, DWORD code) {
  // The active copy of a synchronised section (a passive one has no
  // clients) hands what was written to its passive peer before the writer
  // hears that the write is done: a confirmed value is on both copies,
  // whichever of them serves next.
  HandChangesToPassiveCopy();
  CGuard guard(this, true);
  if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
  return stub->Confirmations.Stop(code);
}

DWORD CLocalSection::UpdateChangedData(CClientDataStub* stub, DWORD, qk_clnt::CValueStream* values,
                                       qk_clnt::CCommonStream* strings) {
  CGuard guard(this, true);
  if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
  // All bits of the kind are required, not just one. The trailing words must be there too, because
  // they carry the numbers by which single writes are confirmed.
  if (values == nullptr || (values->Kind() & kWrittenValuesKind) != kWrittenValuesKind || !values->HasTrailingWords())
    return qk_err::ecGenericCompileError;
  const bool attributeForm = (values->Kind() & vsAttributeForm) != 0;
  // The string stream may be missing when no value needs it. The length is then 0, so nothing can
  // be read from it.
  const std::uint8_t* blob = strings != nullptr ? strings->Bytes() : nullptr;
  const DWORD blobLength = strings != nullptr ? strings->Length() : 0;
  // A copy of a pair that is not the confirmed active one applies nothing:
  // each write fails with the reason.
  const DWORD refusal = WriteRefusal();
  char message[kReadMessageHigh + 1] = {};
  DWORD confirmed = 0;
  for (DWORD p = 0, count = values->GetNumberOfItems(); p < count; ++p) {
    const DWORD id = values->GetTrailingWord(p);
    // Refused items still get their confirmation one by one, so the client learns the reason for
    // each write.
    if (refusal != 0) {
      stub->Confirmations.AddConfirmationWithCode(id, refusal);
      continue;
    }
    DWORD index = values->GetIndexOfItem(p);
    DWORD attribute = 0;
    if (attributeForm) {
      attribute = index & kAttributeNumberMask;
      index >>= kAttributeIndexShift;
    }
    const std::uint8_t* wire = values->ValueOfItem(p);
    CDataElement* e = ElementAt(index);
    // A bad item is confirmed as failed and the loop goes on, so it does not stop the writes after
    // it.
    if (e == nullptr || wire == nullptr) {
      stub->Confirmations.AddConfirmationWithCode(id, qk_err::ecBadValueIndex);
      continue;
    }
    // The array offset: checked against the element's range, so that
    // nothing is written outside the element.
    const DWORD offset = vnet::GetLE32(wire) >> kWrittenOffsetShift;
    qk::INT low = 0, high = -1;
    qk::INT at = 0;
    if (ArrayRange(e, low, high)) {
      // For a range of 10 to 19 the span is 9: offset 9 writes position 19 and offset 10 is
      // refused. The difference is taken in 64 bits because the bounds may lie far apart on both
      // sides of zero.
      if (qk::LONGLONG(offset) > qk::LONGLONG(high) - low) {
        stub->Confirmations.AddConfirmationWithCode(id, qk_err::ecBadValueIndex);
        continue;
      }
      at = static_cast<qk::INT>(low + qk::LONGLONG(offset));
    } else if (offset != 0) {
      // A scalar has the single position 0, so any other offset is an error.
      stub->Confirmations.AddConfirmationWithCode(id, qk_err::ecBadValueIndex);
      continue;
    }
    qk_def::TValue value{};
    bool reference = false;
    if (qk_rcomm::DeserializeStringValue(stub, wire, blob, blobLength, value, reference) != 0) {
      // A failed read may have filled part of the value, so it is released here as on the normal
      // path.
      qk_def::DoneValue(&value);
      stub->Confirmations.AddConfirmationWithCode(id, qk_err::ecUnableToSetValue);
      continue;
    }
    if (attribute == 0) {
      const bool ok = e->SetValueErrorStringInternal(kReadMessageHigh, message, value, at, 0, true);
      stub->Confirmations.AddConfirmationWithCode(id, ok ? 0 : qk_err::ecUnableToSetValue);
      confirmed += ok ? 1 : 0;
    } else if (!e->SetAttributeErrorStringInternal(kReadMessageHigh, message, value, at, attribute, true, false)) {
      stub->Confirmations.AddConfirmationWithCode(id, qk_err::ecUnableToSetValue);
    } else {
      ++confirmed;
    }
    qk_def::DoneValue(&value);
  }
  // The number counts writes that were applied, values and attributes together. Refused and failed
  // items are not in it.
  WritesConfirmed(confirmed);
  return 0;
}

// --- History -------------------------------------------------------------------------------
DWORD CLocalSection::cldbGetTableValue(CClientDataStub* stub, DWORD requestId, DWORD elementIndex, qk::INT arrayIndex,
                                       const qk_def::CUTC& time, const qk_def::CUTC& rangeStart,
                                       const qk_def::CUTC& rangeEnd, DWORD count, DWORD flags) {
  // Checks the request and puts it into the manager's queue. Nothing is read here: the pending
  // status tells the client that the answer comes later under its request number.
  CDataElement* e = nullptr;
  {
    CGuard guard(this, true);
    if (Listed(stub) == nullptr) return qk_err::ecUnknownClient;
    e = ElementAt(elementIndex);
    if (e == nullptr) return qk_err::ecBadElementIndex;
    qk::INT low = 0, high = -1;
    // An array index must lie inside the range, and for anything without a range it must be 0.
    if (ArrayRange(e, low, high) ? (arrayIndex < low || arrayIndex > high) : arrayIndex != 0)
      return qk_err::ecBadElementIndex;
  }
  CWorkQueues* queues = Manager != nullptr ? Manager->GetWorkQueues() : nullptr;
  if (queues == nullptr) return qk_err::ecBadElementIndex;
  auto* request = new CGetDBDataServerElem();
  // The request keeps the plain stub pointer while it waits, which is why Close cancels the
  // requests of a client that goes.
  request->Stub = stub;
  request->Section = this;
  request->RequestId = requestId;
  request->Flags = request->WorkFlags = flags;
  request->Element = e;
  request->ArrayIndex = arrayIndex;
  request->Time = time;
  request->RangeStart = rangeStart;
  request->RangeEnd = rangeEnd;
  // The client's count is capped, so a single request cannot ask for more than the maximum.
  request->Count = count < kHistoryRequestMax ? count : kHistoryRequestMax;
  // Kind 1 is a plain history request, 2 an alarm request and 3 an alarm request with the second
  // flag. That second flag alone changes nothing.
  request->Kind = (flags & kHistoryAlarmFlag) ? ((flags & kHistoryOtherAlarmFlag) ? 3 : 2) : 1;
  // The queue takes over the request; it is neither used nor deleted here afterwards.
  queues->RegisterGetDBData(request);
  return stHistoryPending;
}

void CLocalSection::dbServerNotify(qk_expr::TDENotifyKind kind, DWORD code, DWORD request, const qk_def::CUTC& first,
                                   const qk_def::CUTC& last, CDataElement* element) {
  if (CWorkQueues* q = Manager != nullptr ? Manager->GetWorkQueues() : nullptr)
    q->dbServerNotify(kind, code, request, first, last, element);
}

// --- Tracker and notifier ------------------------------------------------------------------
void CCoreTracker::Init(CLocalSection* section) {
  Section = section;
  qk_comp::CCompiler* c = section != nullptr ? section->GetCompiler() : nullptr;
  core_ = c != nullptr ? c->PCore : nullptr;
  // Registered last, when the section is already set, because the core may call from the moment it
  // knows the tracker.
  if (core_ != nullptr) core_->RegisterTimeStepTracker(this);
}

void CCoreTracker::Done() {
  // Withdrawn before the section is cleared, so the core loses the tracker first.
  if (core_ != nullptr) core_->ForgetTimeStepTracker(this);
  core_ = nullptr;
  Section = nullptr;
}

void CCoreTracker::TimeStepBegin() {
  if (Section == nullptr) return;
  // The activity check runs before the step is marked and outside the locks that StepBegins takes.
  Section->CheckActivityAfterStall();
  Section->StepBegins();
}

void CCoreTracker::TimeStepEnd() {
  // Ends what TimeStepBegin started. Without this call the deferred requests of the clients would
  // stay unanswered.
  if (Section != nullptr) Section->StepEnds();
}

bool CCoreTracker::RequestTimeStep() {
  // Without a core no step can come, and false lets the caller know that its marks will not be
  // worked on.
  if (Core.load() == nullptr) return false;
  WakeUp(false, true);
  return true;
}

void CServerDENotifier::StartDENotifying(qk_expr::TDENotifyKind kind, bool, void*) {
  // Only alarm events come as a bracketed series of start, single events and end. For the history
  // kinds the start is ignored.
  if (kind == qk_expr::denkAlarmEvents && Section != nullptr) Section->cbAlarmStartNotification();
}

void CServerDENotifier::DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement* element, void* data) {
  if (Section == nullptr || data == nullptr) return;
  // The kind decides which structure the untyped data points to, so both history kinds must come
  // with a THistoryNotify and the alarm kind with a TAlarmEventNotify.
  if (kind == kHistoryValuesNotify || kind == kHistoryRangeNotify) {
    const auto* n = static_cast<const qk_expr::THistoryNotify*>(data);
    Section->dbServerNotify(kind, n->Result, n->Hint, n->From, n->To, element);
  } else if (kind == qk_expr::denkAlarmEvents) {
    Section->cbAlarmNotify(element, static_cast<const qk_expr::TAlarmEventNotify*>(data));
  }
}

void CServerDENotifier::DENotified(qk_expr::TDENotifyKind kind) {
  if (kind == qk_expr::denkAlarmEvents && Section != nullptr) Section->cbAlarmNotified();
}

// --- In-process requests ---------------------------------------------------------------------
CClientDataStub* CServerRequestDataInterface::DataStub() { return static_cast<CClientDataStub*>(owner); }

// Expands to a whole return statement. While the interface has no section the answer is "unknown
// client", and the arguments, DataStub included, are not evaluated.
#define QK_SECTION_CALL(call) return Section != nullptr ? Section->call : qk_err::ecUnknownClient

DWORD CServerRequestDataInterface::clQueryElements() { QK_SECTION_CALL(QueryElements(DataStub())); }
DWORD CServerRequestDataInterface::clStartQueryAndMatchElements(DWORD count, BYTE exact) {
  QK_SECTION_CALL(StartQueryAndMatchElements(DataStub(), count, exact != 0));
}
DWORD CServerRequestDataInterface::clQueryAndMatchElements(qk_clnt::CChunkedStream* items) {
  QK_SECTION_CALL(QueryAndMatchElements(DataStub(), items));
}
DWORD CServerRequestDataInterface::clQueryAndMatchElementsDone(DWORD result) {
  QK_SECTION_CALL(QueryAndMatchElementsDone(DataStub(), result));
}
DWORD CServerRequestDataInterface::clConnect(DWORD options) { QK_SECTION_CALL(Connect(DataStub(), options)); }
DWORD CServerRequestDataInterface::clStartConnectElements(DWORD options) {
  QK_SECTION_CALL(StartConnectElements(DataStub(), options));
}
DWORD CServerRequestDataInterface::clConnectElements(qk_clnt::CBitStream* elements) {
  QK_SECTION_CALL(ConnectElements(DataStub(), elements));
}
// The client's own result word is dropped: the section decides by its state how connecting goes
// on.
DWORD CServerRequestDataInterface::clConnectElementsDone(DWORD) { QK_SECTION_CALL(ConnectElementsDone(DataStub())); }
DWORD CServerRequestDataInterface::clStartConnectAttributes(const qk_clnt::TAttributeSet& attributes) {
  QK_SECTION_CALL(StartConnectAttributes(DataStub(), attributes));
}
DWORD CServerRequestDataInterface::clConnectAttributes(qk_clnt::CBitStream* elements) {
  QK_SECTION_CALL(ConnectAttributes(DataStub(), elements));
}
DWORD CServerRequestDataInterface::clConnectAttributesDone(DWORD) {
  QK_SECTION_CALL(ConnectAttributesDone(DataStub()));
}
DWORD CServerRequestDataInterface::clUpdateRequestNotify() { QK_SECTION_CALL(UpdateRequestNotify(DataStub())); }
DWORD CServerRequestDataInterface::clCheckUpdates(DWORD userId) { QK_SECTION_CALL(CheckUpdates(DataStub(), userId)); }
DWORD CServerRequestDataInterface::clStartCheckUpdatesOfElements(DWORD userId) {
  QK_SECTION_CALL(StartCheckUpdatesOfElements(DataStub(), userId));
}
DWORD CServerRequestDataInterface::clCheckUpdatesOfElements(DWORD userId, qk_clnt::C2IndexStream* elements) {
  QK_SECTION_CALL(CheckUpdatesOfElements(DataStub(), userId, elements));
}
// The second word is not used. The request number is passed on, since the update's answer carries
// it.
DWORD CServerRequestDataInterface::clCheckUpdatesOfElementsDone(DWORD userId, DWORD) {
  QK_SECTION_CALL(CheckUpdatesOfElementsDone(DataStub(), userId));
}
DWORD CServerRequestDataInterface::clStartUpdatingChangedData(DWORD userId, BYTE) {
  QK_SECTION_CALL(StartUpdatingChangedData(DataStub(), userId));
}
DWORD CServerRequestDataInterface::clUpdateChangedData(DWORD userId, qk_clnt::CValueStream* values,
                                                       qk_clnt::CCommonStream* blob) {
  QK_SECTION_CALL(UpdateChangedData(DataStub(), userId, values, blob));
}
DWORD CServerRequestDataInterface::clChangedDataUpdated(DWORD userId, DWORD result) {
  // A burst the client ended with an error is its own to end: the section
  // neither confirms nor answers it.
  if (result != 0) return result;
  QK_SECTION_CALL(ChangedDataUpdated(DataStub(), userId, result));
}
DWORD CServerRequestDataInterface::cldbGetTableValue(DWORD userId, DWORD element, std::int32_t reserved,
                                                     qk_def::CUTC first, qk_def::CUTC second, qk_def::CUTC third,
                                                     DWORD maxRecords, DWORD flags) {
  // The parameter called "reserved" is the array index of the section's method, and the three
  // times are the time, the range's start and the range's end, in this order.
  QK_SECTION_CALL(cldbGetTableValue(DataStub(), userId, element, reserved, first, second, third, maxRecords, flags));
}

DWORD CServerRequestDataInterface::clAlarmStartConfirmation(DWORD userId) {
  QK_SECTION_CALL(clAlarmStartConfirmation(DataStub(), userId));
}
DWORD CServerRequestDataInterface::clAlarmConfirm(DWORD userId, qk_clnt::CUTCStream* confirmations) {
  QK_SECTION_CALL(clAlarmConfirm(DataStub(), userId, confirmations));
}
// The client's closing word is not passed on; the section gets just the stub and the request
// number.
DWORD CServerRequestDataInterface::clAlarmConfirmed(DWORD userId, DWORD) {
  QK_SECTION_CALL(clAlarmConfirmed(DataStub(), userId));
}

#undef QK_SECTION_CALL

}  // namespace qk_main
