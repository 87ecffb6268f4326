// The remote section: matching or learning the server's elements,
// connecting with the section's options and element sets, values received
// into the elements, written values sent with their numbers and their
// confirmations, hints of the server; and the callback interface that
// forwards the connection's callbacks to the section.
#include "qk_main/remote_section.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_core/core.h"
#include "qk_data/communicators.h"
#include "qk_data/reading.h"
#include "qk_data/value.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_expr/element.h"
#include "qk_expr/factory.h"
#include "qk_expr/idtree.h"
#include "qk_expr/section.h"
#include "qk_expr/server_lists.h"
#include "qk_expr/tree.h"
#include "qk_main/client_stubs.h"
#include "qk_main/core.h"
#include "qk_main/history_cache.h"
#include "qk_main/local_section.h"
#include "qk_main/project_manager.h"
#include "qk_main/serializers.h"
#include "qk_main/work_queues.h"
#include "qk_net/adpdata.h"
#include "qk_net/netbrowser.h"
#include "qk_net/netclient.h"
#include "qk_rcomm/serialize.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "utilkit/dstring.h"

namespace qk_main {

using qk_expr::CDataElement;

namespace {

// Whether a section with these connection flags reads through change
// notification: the server neither pushes its values nor takes a stream of
// requested elements, so each step asks to be told of a change, fetches
// what changed when told, and takes an empty answer as "nothing changed".
bool ReadsOnNotify(DWORD flags) {
  return (flags & qk_data::ccServerPushes) == 0 && (flags & qk_data::ccRequestSendMask) != qk_data::ccClientRequests;
}

// How long a read waits for its answer before a step asks again (ms).
constexpr DWORD kReadAskedAgainMs = 1000;

// Marks of the section's connection.
constexpr DWORD mkSendElementSet = 1u << 0;   // the element set goes with the connect
constexpr DWORD mkQueryFailed = 1u << 1;      // an element of the plain query could not be made
constexpr DWORD mkMatchFailed = 1u << 2;      // the server refused an element of the match
constexpr DWORD mkServerPushes = 1u << 3;     // connected server-driven
constexpr DWORD mkPeriodic = 1u << 4;         // a scheduled section's updates come each period
// Kind bits of a created element: remote, from the server, and (unless the
// server says the element keeps its values itself, bit 26) read from it.
constexpr DWORD kCreatedKindBits = (1u << 17) | (1u << 23);
constexpr DWORD kCreatedReadBit = 1u << 18;
constexpr DWORD kServerKeepsValue = 1u << 26;
// An element that has no value source of its own.
constexpr DWORD kNoValueSourceBit = 1u << 8;
constexpr DWORD kValueSourceKindBit = 1u << 30;
// Kinds of the report of a query failure.
constexpr DWORD kReportIdConflict = 2;
constexpr DWORD kReportNotAdded = 3;
constexpr DWORD kReportMatch = 4;
// A match answer that carries an error code.
constexpr DWORD kMatchRefused = 0xFFFFFFFF;
// The opened hint of a scheduled section: its period (one 32-bit value).
constexpr DWORD kPeriodHintKind = 1;
constexpr DWORD kPeriodHintLength = 4;
// Login kinds of a server's data hint whose text names the user.
constexpr DWORD kHintUserFirst = 1;
constexpr DWORD kHintUserLast = 2;
constexpr DWORD kHintLoggedOutFirst = 3;
constexpr DWORD kHintLoggedOutLast = 4;
// Message texts.
constexpr DWORD kMessageHigh = 255;
constexpr DWORD kServerTextHigh = 511;
constexpr char kServerTextSeparator[] = " -- ";
// The kind of the alarm records a server sends.
constexpr DWORD kAlarmEventNotification = 4;
// Between the user and the computer of an alarm's source text.
constexpr char kAlarmSourceComputer[] = "@";
// A written value without array position.
constexpr DWORD kScalarPosition = 0;
// Attribute numbers of the section's own values.
constexpr DWORD kAttributeNumbers = qk_data::kAttributeCount;

DWORD WidthOfCount(DWORD n) { return n < 256 ? 1 : n <= 65535 ? 2 : 4; }

void IncludeInSet(qk_clnt::TAttributeSet& set, DWORD a) {
  if (a < kAttributeNumbers) set.bits[a / 8] |= static_cast<std::uint8_t>(1u << (a % 8));
}
void ExcludeFromSet(qk_clnt::TAttributeSet& set, DWORD a) {
  if (a < kAttributeNumbers) set.bits[a / 8] &= static_cast<std::uint8_t>(~(1u << (a % 8)));
}
bool InSet(const qk_clnt::TAttributeSet& set, DWORD a) {
  return a < kAttributeNumbers && (set.bits[a / 8] >> (a % 8)) & 1u;
}

// The byte k of a bit set (bit j of byte k is bit 8k + j of the set).
std::uint8_t SetByte(const qk_def::CLongBitset& set, DWORD k) {
  return static_cast<std::uint8_t>(set.words[k / 4] >> (8 * (k % 4)));
}

}  // namespace

// --- The section's parts -----------------------------------------------------------------

struct TRemoteSectionParts;

// The section's update-request stream as the communicator fills it.
class CSectionRequests final : public qk_data::CUpdateRequestStream {
 public:
  TRemoteSectionParts* Parts = nullptr;
  DWORD StartStoring(DWORD counter, DWORD itemSize) override;
  DWORD Add(DWORD serverIndex, DWORD arrayIndex, DWORD reserved) override;
  DWORD StopStoring(DWORD result, DWORD argument) override;

 private:
  bool open_ = false;
  // The step's read is not sent: the one before it still waits for its
  // answer, and the step goes on with the values the section holds.
  bool held_ = false;
};

// The section's stream of written values: each value travels with the
// number under which it waits for its confirmation.
class CSectionValues final : public qk_data::CValueStream {
 public:
  TRemoteSectionParts* Parts = nullptr;
  DWORD StartStoring(DWORD counter, DWORD itemSize, bool attributes, DWORD flag) override;
  DWORD Add(DWORD item, const qk_def::TValue& value, const qk_core::CCommunicatedValue& record) override;
  DWORD StopStoring(DWORD result, DWORD argument) override;

 private:
  bool open_ = false;
};

// The data section's link to its remote section: the state of the
// connection for the section's attributes, and the history of its
// elements.
class CSectionLink final : public CRemoteElementLink {
 public:
  explicit CSectionLink(CRemoteSection* owner) : CRemoteElementLink(owner), Section(owner) {}
  CRemoteSection* Section;

  DWORD dbGetHistoricalValue(CDataElement* element, qk_def::TValue* value, qk::INT, DWORD request,
                             const qk_def::CUTC& time, qk_expr::TSequentialState* state, DWORD& count,
                             qk_expr::CHistoricalValueInfo* info) override {
    return Section->dbGetHistoricalValue(element, value, request, time.Empty() ? nullptr : &time, state, count, info);
  }
  DWORD dbGetAlarmEvent(CDataElement* element, DWORD request, const qk_def::CUTC& time,
                        qk_expr::TSequentialState* state, DWORD hint, qk_expr::CHistoricalValueInfo* info) override {
    return Section->dbGetAlarmEvent(element, request, time.Empty() ? nullptr : &time, state, hint, info);
  }
  void RegisterInternallyUsedAttributes(bool check, const qk_clnt::TAttributeSet& attributes) override {
    Section->RegisterInternallyUsedAttributes(check, attributes);
  }
  void RecordUsedAttribute(CDataElement* element, DWORD attribute) override {
    Section->RecordUsedAttribute(element, attribute);
  }
};

// Parts of TRemoteSectionParts (a named namespace: the section holds them,
// and the library is built in unity batches).
namespace remote_section_ {

// Where a value element keeps its values: its engine's value memory and
// the lock of its data area (null: none is needed). A section's elements
// share one or a few, so the table of client indexes names them by number.
struct TReceiveSite {
  qk_expr::CExpressionEngine* Engine = nullptr;
  w32::CRITICAL_SECTION* Lock = nullptr;
};
constexpr std::uint16_t kNoReceiveSite = 0xFFFF;
// The most positions a receiver counts (the range of an item's position is
// far below it).
constexpr DWORD kAllPositions = 0xFFFFFFFF;

// What a client index names, resolved when the section connects (the
// element tree, the elements' run data, their communicators and sections
// stand while it is connected): a received value then goes into its slot
// without looking the element's area, bounds, alias or lock up again.
// Kept to 32 bytes: a chunk walks the table beside the value slots.
struct TReceiver {
  CDataElement* Element = nullptr;  // null: the index names no element
  CDataElement* Target = nullptr;   // what the element stands for when it is an alias
  DWORD Area = qk_expr::kNoArea;    // the read area of a value element with a site
  qk::INT Low = 0;
  // The positions an item may name: an array's range (Low on), a scalar's
  // position 0; none without an element. An item's position is below 2^24
  // (the bits of its wire form's first word above the type), so the count
  // kept to 32 bits answers every position as the whole range would.
  DWORD Positions = 0;
  // The site of a value element whose values lie in its read area and
  // whose alias target needs no other data area (the slot is found from
  // the area here); kNoReceiveSite: the element's own store slot is
  // called, in its own data area.
  std::uint16_t Site = kNoReceiveSite;
  bool Array = false;
  // A scalar that stands for itself (not an array, Target is Element): its
  // only position is 0, and a store marks only the element. The call-free
  // loop of the plain path stores such an item without Positions, Low or
  // Target.
  bool Direct = false;

  // The receiver of e; a value element's site is found in sites or added.
  static TReceiver Of(CDataElement* e, std::vector<TReceiveSite>& sites) {
    TReceiver r;
    if (e == nullptr) return r;
    r.Element = e;
    r.Target = e->AliasTarget();
    r.Array = e->IsArray();
    r.Direct = !r.Array && r.Target == e;
    r.Positions = 1;
    if (r.Array) {
      qk::INT high = -1;
      e->GetArrayRange(r.Low, high);
      const qk::LONGLONG positions = qk::LONGLONG(high) - r.Low + 1;
      r.Positions = positions <= 0 ? 0 : positions >= kAllPositions ? kAllPositions : static_cast<DWORD>(positions);
    }
    auto* v = dynamic_cast<qk_data::CValueElement*>(e);
    if (v == nullptr || v->PExpressionEngine == nullptr || v->RDataArea == qk_expr::kNoArea) return r;
    w32::CRITICAL_SECTION* const lock = v->DataAreaLock();
    auto* target = dynamic_cast<qk_data::CValueElement*>(r.Target);
    w32::CRITICAL_SECTION* const targetLock = target == nullptr ? nullptr : target == v ? lock : target->DataAreaLock();
    if (targetLock != nullptr && targetLock != lock) return r;
    const TReceiveSite site{v->PExpressionEngine, lock};
    std::size_t at = sites.size();
    while (at > 0 && (sites[at - 1].Engine != site.Engine || sites[at - 1].Lock != site.Lock)) --at;
    if (at == 0) {
      if (sites.size() >= kNoReceiveSite) return r;
      sites.push_back(site);
      at = sites.size();
    }
    r.Site = static_cast<std::uint16_t>(at - 1);
    r.Area = v->RDataArea;
    return r;
  }
  // The value element of a receiver with a site.
  qk_data::CValueElement* Value() const { return static_cast<qk_data::CValueElement*>(Element); }
};
static_assert(sizeof(TReceiver) == 32);

// The data area a run of received values is stored in: taken by the first
// store that needs it and held across the following stores of the same
// lock, left before anything that may run the application's code or take
// other data areas (data events, attribute writes, stores through the
// element's own slot) and at the end of the stream.
class CReceiveAreaHold {
 public:
  CReceiveAreaHold() = default;
  CReceiveAreaHold(const CReceiveAreaHold&) = delete;
  CReceiveAreaHold& operator=(const CReceiveAreaHold&) = delete;
  ~CReceiveAreaHold() { Leave(); }

  void Hold(w32::CRITICAL_SECTION* lock) {
    if (lock == held_) return;
    Leave();
    if (lock != nullptr) w32::EnterCriticalSection(lock);
    held_ = lock;
  }
  void Leave() {
    if (held_ != nullptr) w32::LeaveCriticalSection(held_);
    held_ = nullptr;
  }
  w32::CRITICAL_SECTION* Held() const { return held_; }

 private:
  w32::CRITICAL_SECTION* held_ = nullptr;
};

}  // namespace remote_section_

using namespace remote_section_;

// What a remote section owns. The kernel's communicator talks to the
// section through this port.
struct TRemoteSectionParts final : qk_data::CRemoteSectionPort {
  explicit TRemoteSectionParts(CRemoteSection* owner) : Owner(owner), Link(owner) {
    RequestPort.Parts = this;
    ValuePort.Parts = this;
  }
  ~TRemoteSectionParts() override {
    Matched.Done();
    AttributeNumbers.Done();
    AttributeElementSet.Done();
    delete Attributes;
    delete Alarms;
    delete AlarmReceiver;
  }

  CRemoteSection* Owner;
  CSectionLink Link;
  CDBCache History;
  CClientCallbackDataInterface Callback;
  CElementSerializer Elements;
  CUpdateRequestSerializer Requests;
  CClientValueSerializer Written;
  CSectionRequests RequestPort;
  CSectionValues ValuePort;
  qk_data::CRemoteClientCommunicator Communicator;
  bool CommunicatorReady = false;
  qk_core::CCore* Core = nullptr;  // the kernel the communicator joined
  // A server has matched the section's elements once: until then a read
  // without a connection is no loss (the opening is under way, or no
  // server answered yet), though a write fails.
  std::atomic<bool> OpenedOnce{false};

  // By server index; the connection's thread writes it while it matches,
  // the window thread reads it when it connects (after the opened mark).
  qk_def::CLongBitset Matched;
  // The width of the client indexes in the request and value streams,
  // taken from the matched set when the section connects: the kernel's
  // thread reads it for each stream it starts, and never the set itself.
  std::atomic<DWORD> StreamItemSize{1};
  DWORD ServerCount = 0;                   // elements the server announced
  std::vector<CDataElement*> ByServer;     // own elements by server index (during a match)
  std::vector<TReceiver> ClientOrder;      // client index -> element, fixed at connecting
  std::vector<TReceiveSite> ReceiveSites;  // what ClientOrder's sites name
  std::unordered_map<CDataElement*, DWORD> ServerIndexes;
  DWORD Marks = 0;
  DWORD ConnectOptions = 0;  // what the section asked for at connecting
  // What the server granted at open (markable, scheduled); network thread.
  std::atomic<DWORD> GrantedOptions{0};
  // The connection's flags: the granted options with the asked ones.
  std::atomic<DWORD> AgreedOptions{0};
  qk_clnt::TAttributeSet* Attributes = nullptr;      // made on first use
  qk_def::CLongBitset AttributeElementSet;           // by position in the section
  qk_def::CLongBitset* AttributeElements = nullptr;  // the set above once it was made
  CAlarmSerializer* Alarms = nullptr;                // confirmations; sections with alarms
  CAlarmNotifyReceiver* AlarmReceiver = nullptr;     // sections with alarms
  bool AlarmStreamReady = false;
  qk_def::CLongBitset AttributeNumbers;              // the attribute set as the communicator reads it
  DWORD WrittenCounter = 0;

  // Written values waiting for their confirmation: the number a value
  // travels with is its slot + 1 here (never an address). A record waits
  // in one slot at most, which SlotOf names, and the free slots are taken
  // again first, so that a step's writes of many items cost each one
  // look-up, whatever their number.
  struct TWrite {
    qk_core::CCommunicatedValue* Record = nullptr;
    DWORD Request = 0;
  };
  mutable std::mutex WriteLock;
  std::vector<TWrite> Writes;
  std::unordered_map<const qk_core::CCommunicatedValue*, DWORD> SlotOf;
  std::vector<DWORD> FreeSlots;
  DWORD WriteRequest = 0;  // the number of the last write request

  // The write of the slot no longer waits. Under WriteLock.
  void ClearWrite(DWORD slot) {
    TWrite& w = Writes[slot];
    if (w.Record == nullptr) return;
    SlotOf.erase(w.Record);
    w = {};
    FreeSlots.push_back(slot);
  }
  // No write waits any more. Under WriteLock.
  void ClearWrites() {
    Writes.clear();
    SlotOf.clear();
    FreeSlots.clear();
    WriteWaits.store(false);
  }

  // Whether writes wait for their confirmation, and the tick count since
  // when the server confirmed none of them. Under WriteLock: marked by the
  // kernel's thread before the writes go out (a confirmation may come on
  // the connection's thread before the send returns); each confirmation
  // that leaves writes waiting counts the silence from itself, the last
  // one clears the mark.
  std::atomic<bool> WriteWaits{false};
  std::atomic<DWORD> WriteSince{0};
  void WritesGoOut() {
    if (!SlotOf.empty() && !WriteWaits.exchange(true)) WriteSince.store(rtbase::TickCount());
  }
  void WritesConfirmed() {
    if (SlotOf.empty())
      WriteWaits.store(false);
    else
      WriteSince.store(rtbase::TickCount());
  }

  // The attribute-element set exists and holds a bit for each of the n
  // elements of the section (those learnt later come after the others);
  // the bits it held stay.
  void SizeAttributeElements(DWORD n) {
    if (AttributeElements == nullptr) {
      AttributeElementSet.SetNumberOfBits(n);
      AttributeElements = &AttributeElementSet;
      return;
    }
    if (AttributeElementSet.numberOfBits == n) return;
    std::vector<DWORD> kept;
    DWORD bit = 0;
    for (bool more = AttributeElementSet.GetFirstBit(bit); more; more = AttributeElementSet.GetNextBit(bit, bit))
      if (bit < n) kept.push_back(bit);
    AttributeElementSet.SetNumberOfBits(n);
    for (DWORD j : kept) AttributeElementSet.Incl(j);
  }
  // The section asks for attributes: their set exists (empty at first).
  void MakeAttributeSets() {
    if (Attributes == nullptr) Attributes = new qk_clnt::TAttributeSet();
    if (AttributeNumbers.numberOfBits == 0) AttributeNumbers.SetNumberOfBits(kAttributeNumbers);
  }
  // The attribute joins the attributes the section asks for.
  void AskForAttribute(DWORD a) {
    MakeAttributeSets();
    IncludeInSet(*Attributes, a);
    AttributeNumbers.Incl(a);
  }

  // The section's elements moved (put in server order, or some dropped):
  // the attribute-element set, kept by position, moves with them. Bit j
  // of the new set is bit from[j] of the old one.
  void MoveAttributeElements(const std::vector<DWORD>& from) {
    if (AttributeElements == nullptr) return;
    std::vector<DWORD> kept;
    for (DWORD j = 0; j < from.size(); ++j)
      if (AttributeElementSet.In(from[j])) kept.push_back(j);
    AttributeElementSet.SetNumberOfBits(static_cast<DWORD>(from.size()));
    for (DWORD j : kept) AttributeElementSet.Incl(j);
  }

  // A write of record ends with its server's code (0: done); one that
  // ended already keeps its outcome when unlessEnded. Under WriteLock.
  void EndWrite(qk_core::CCommunicatedValue* record, DWORD code, bool unlessEnded) {
    bool done = false;
    w32::EnterCriticalSection(&Communicator.ListLock);
    if (!unlessEnded || (record->VStatus & (qk_core::vsOutputDone | qk_core::vsInputError)) == 0) {
      if (code == 0) {
        record->VStatus |= qk_core::vsOutputDone;
        done = true;
      } else {
        record->VStatus |= qk_core::vsInputError;
        record->LastError = code;
      }
    }
    w32::LeaveCriticalSection(&Communicator.ListLock);
    if (done) WriteDone(record);
  }

  // A value written again while its earlier write waits: the new write
  // decides its outcome, so the earlier one leaves the table, and what its
  // confirmation already set is cleared (a read still waiting keeps its
  // error). Under WriteLock.
  void Supersede(qk_core::CCommunicatedValue* record) {
    const auto waiting = SlotOf.find(record);
    if (waiting == SlotOf.end()) return;
    ClearWrite(waiting->second);
    w32::EnterCriticalSection(&Communicator.ListLock);
    record->VStatus &= ~qk_core::vsOutputDone;
    if ((record->VStatus & qk_core::vsInputRequested) == 0) record->VStatus &= ~qk_core::vsInputError;
    w32::LeaveCriticalSection(&Communicator.ListLock);
  }

  DWORD RegisterWrite(qk_core::CCommunicatedValue* record) {
    std::lock_guard<std::mutex> lock(WriteLock);
    Supersede(record);
    DWORD slot;
    if (!FreeSlots.empty()) {
      slot = FreeSlots.back();
      FreeSlots.pop_back();
    } else {
      slot = static_cast<DWORD>(Writes.size());
      Writes.emplace_back();
    }
    Writes[slot] = {record, WriteRequest};
    SlotOf[record] = slot;
    return slot + 1;
  }

  // --- CRemoteSectionPort ---
  qk_expr::CIdTreeElem* LocalModule() override { return Owner->OwnerModule; }
  qk_expr::CDataElementSection* DataSection() override { return Owner->PSection; }
  DWORD ConnectionFlags() override { return AgreedOptions.load(); }
  DWORD GetStreamItemSize() override { return Owner->GetStreamItemSize(); }
  DWORD ServerIndex(CDataElement* element) override { return Owner->ServerIndexOf(element); }
  const qk_def::CLongBitset* RegisteredAttributes() override {
    return Attributes != nullptr ? &AttributeNumbers : nullptr;
  }
  qk_data::CUpdateRequestStream& UpdateRequests() override { return RequestPort; }
  qk_data::CValueStream& Values() override { return ValuePort; }
  DWORD clUpdateRequestNotify() override { return Owner->clUpdateRequestNotify(); }
  void SetWrittenCounter(DWORD counter) override { WrittenCounter = counter; }
  // A step's activations see the answers that came before it began.
  void StepBegins() override { StoreHeldAnswers(); }
  void StepEnded() override {
    StoreHeldAnswers();
    if (ServerSilent()) Owner->LeaveSilentServer();
  }
  void MarkSectionInputs() override { Owner->MarkSectionInputs(); }

  // The step's read that waits for the server's answer, since when the
  // server was last heard from and when the read last went out (tick
  // counts): marked by the kernel's thread before the read goes out (its
  // answer may come on the connection's thread before the send returns),
  // cleared by the answer or by the connection's end.
  std::atomic<bool> ReadWaits{false};
  std::atomic<DWORD> ReadSince{0};
  std::atomic<DWORD> ReadSentAt{0};
  void ReadGoesOut() {
    const DWORD now = rtbase::TickCount();
    ReadSentAt.store(now);
    if (!ReadWaits.exchange(true)) ReadSince.store(now);
  }
  // Whether a step sends the read that waits again. One answer is waited
  // for at a time, but a request or an answer lost on the way must not
  // leave the section without values for good (one without an input
  // time-out never leaves its server): a read that waited
  // kReadAskedAgainMs, or half the input time-out when that is shorter, is
  // asked again; the server answers each request. The silence that leaves
  // the server is still counted from the last time it was heard.
  bool AskAgain() const {
    if (!ReadWaits.load()) return false;
    DWORD after = kReadAskedAgainMs;
    const DWORD timeout = Owner->InputTimeout();
    if (timeout != 0 && timeout < qk_expr::kUndefinedTime) after = std::min(after, timeout / 2);
    return rtbase::TickCount() - ReadSentAt.load() >= after;
  }
  // A change notice or a part of an answer shows that the server still
  // answers reads: a read that waits counts the server's silence from then
  // (connection's thread). A server slow under load is thus kept, and one
  // that stands still is left once it sent neither for the input time-out.
  // A write's confirmation does not count: a server that confirms writes
  // while the read's answer never comes is left all the same, and the
  // reopening asks again.
  void ServerHeard() {
    if (ReadWaits.load()) ReadSince.store(rtbase::TickCount());
  }
  void ReadAnswered() {
    ReadWaits.store(false);
    ReadAsked.store(false);
  }
  // A step asked the server to tell it of changes and has not fetched
  // them yet: the server's notice is fetched once for that step's read,
  // and a notice that comes while no step asks is left to the next step's
  // read, so that no answer is stored while a step reads the section.
  std::atomic<bool> ReadAsked{false};
  // The answers to the section's reads, held until no step runs: the step
  // does not wait for its read (the client keeps its own pace on a slow or
  // stalled link), so an answer may come while a step runs. Each received
  // chunk is copied (connection thread); an answer's chunks join the held
  // ones whole when the answer ends, and the beginning or the end of a
  // step, whichever comes first, stores them (kernel thread), so that
  // every step sees one update of the section, whole, and the first step
  // already sees the connection's first values.
  // Each answer is numbered when it begins to arrive; one without values
  // is held as a chunk that stores nothing, so that its number is stored
  // in its turn.
  struct THeldChunk {
    std::vector<std::uint8_t> Values, Blob;
    bool Trailing = false, HasBlob = false, Empty = false;
    DWORD Answer = 0;
  };
  std::mutex HeldLock;
  std::vector<THeldChunk> Receiving;  // the answer being received
  std::vector<THeldChunk> Held;       // whole answers not stored yet
  DWORD AnswersBegun = 0;             // the number of the latest answer begun
  bool AnswerOpen = false;            // the latest one is being received
  void HoldChunk(const qk_clnt::CValueStream& values, const qk_clnt::CCommonStream* blob) {
    THeldChunk chunk;
    chunk.Values.assign(values.Bytes(), values.Bytes() + values.Length());
    chunk.Trailing = values.HasTrailingWords();
    if (blob != nullptr) {
      chunk.HasBlob = true;
      chunk.Blob.assign(blob->Bytes(), blob->Bytes() + blob->Length());
    }
    std::lock_guard<std::mutex> lock(HeldLock);
    if (!AnswerOpen) {
      AnswerOpen = true;
      ++AnswersBegun;
    }
    chunk.Answer = AnswersBegun;
    Receiving.push_back(std::move(chunk));
  }
  // The answer ended: whole, its chunks wait for the step's end; failed,
  // they are dropped.
  void AnswerEnded(bool whole) {
    std::lock_guard<std::mutex> lock(HeldLock);
    if (!AnswerOpen) ++AnswersBegun;
    AnswerOpen = false;
    if (whole && Receiving.empty()) {
      THeldChunk none;
      none.Empty = true;
      none.Answer = AnswersBegun;
      Held.push_back(std::move(none));
    }
    if (whole)
      for (THeldChunk& c : Receiving) Held.push_back(std::move(c));
    Receiving.clear();
  }
  // The connection ended: what it answered is not stored (the next
  // server's elements may lie in another order). An answer of it stored
  // already may have taken back what a confirmed write set, and no answer
  // of it will bring the write: each confirmed write is shown again at the
  // next step, and from then on until an answer of the next server, begun
  // after the end, is stored (it holds what the writes set).
  void DropAnswers() {
    std::lock_guard<std::mutex> lock(HeldLock);
    Receiving.clear();
    Held.clear();
    AnswerOpen = false;
    for (auto& [record, w] : Shown) {
      w.Before = AnswersBegun;
      w.Shown = false;
    }
  }
  void StoreHeldAnswers() {
    std::vector<THeldChunk> held;
    {
      std::lock_guard<std::mutex> lock(HeldLock);
      held.swap(Held);
    }
    // A copy of a pair that serves keeps its own values: what its peer
    // sent while this copy was passive, or sends while it still takes
    // itself for the active one after a stall, is not stored.
    if (!held.empty() && Owner->ServesAsActiveCopy()) return;
    DWORD newest = 0;
    for (THeldChunk& c : held) {
      newest = c.Answer;
      if (c.Empty) continue;
      qk_clnt::CValueStream values(c.Values.data(), static_cast<DWORD>(c.Values.size()), c.Trailing);
      qk_clnt::CCommonStream blob(c.Blob.data(), static_cast<DWORD>(c.Blob.size()));
      // A server whose answer cannot be stored is left with the store's
      // error, as one whose connection ended.
      if (const DWORD r = Owner->StoreReceived(&values, c.HasBlob ? &blob : nullptr); r != 0) {
        Owner->LeaveServer(r);
        return;
      }
    }
    ShowConfirmedWrites(newest, !held.empty());
  }

  // The writes the server confirmed as done, each shown by the writer
  // from the step after the confirmation: an answer that began to arrive
  // before the confirmation may hold the value from before the write, and
  // is stored at a step's beginning or end; the written value is then
  // stored again over it. An answer begun after the confirmation holds
  // the write or a newer value, and ends the showing. Under HeldLock.
  // The confirmed writes, by record (one a record: a later confirmation
  // of the same record takes its place).
  struct TShownWrite {
    DWORD Before = 0;  // answers numbered up to it began before the confirmation
    bool Shown = false;
  };
  std::unordered_map<qk_core::CCommunicatedValue*, TShownWrite> Shown;
  // Connection's thread, under WriteLock. Pushed values are stored as
  // they come, never held behind a confirmation.
  void WriteDone(qk_core::CCommunicatedValue* record) {
    if ((Marks & mkServerPushes) != 0) return;
    std::lock_guard<std::mutex> lock(HeldLock);
    Shown[record] = {AnswersBegun, false};
  }
  // Kernel's thread, after the held answers up to `newest` were stored
  // (stored: some were).
  void ShowConfirmedWrites(DWORD newest, bool stored) {
    std::vector<qk_core::CCommunicatedValue*> show;
    {
      std::lock_guard<std::mutex> lock(HeldLock);
      if (stored) std::erase_if(Shown, [&](const auto& w) { return newest > w.second.Before; });
      for (auto& [record, w] : Shown)
        if (stored || !w.Shown) {
          w.Shown = true;
          show.push_back(record);
        }
    }
    for (qk_core::CCommunicatedValue* record : show) ShowWritten(record);
  }
  // Stores the value of a write again into its element, as received,
  // while the record still says it is done (a value written again since
  // clears that; the record holds the latest value written).
  void ShowWritten(qk_core::CCommunicatedValue* record) {
    CDataElement* e = record->Element;
    if (e == nullptr) return;
    w32::EnterCriticalSection(&Communicator.ListLock);
    const bool done = (record->VStatus & (qk_core::vsOutputDone | qk_core::vsOutputOK)) != 0;
    w32::LeaveCriticalSection(&Communicator.ListLock);
    if (!done) return;
    qk::INT at = 0;
    if (e->IsArray()) {
      if (record->Index == qk_core::kWholeElement) return;
      at = record->Index;
    }
    qk_def::TValue value{};
    e->EnterDataArea(false);
    qk_def::CopyValue(&value, record->Value);
    e->LeaveDataArea(false);
    char message[kMessageHigh + 1] = {};
    e->StoreValueErrorStringInternal(kMessageHigh, message, value, at, nullptr, true, false, qk_expr::kDataAreaNotHeld);
    qk_def::DoneValue(&value);
  }

  // Ends the reads that wait for the server: code 0 completes them with
  // the values they hold, another code fails them with it (the values stay
  // as they are).
  void EndReads(DWORD code) {
    ReadWaits.store(false);
    ReadAsked.store(false);
    Communicator.FinalizeReading(code);
    Communicator.NotifyInputFinalized();
  }
  // Ends the writes that wait for their confirmation as the connection
  // ends with code (or the server is left): those whose requests went out
  // may have been applied, so their outcome is unknown
  // (ecWriteOutcomeUnknown), never a failure; a write asked for that no
  // connection took (none was open) fails with the code, as nothing of it
  // took effect.
  void EndSentWrites(DWORD code) {
    bool unknown = false;
    {
      std::lock_guard<std::mutex> lock(WriteLock);
      for (const TWrite& w : Writes)
        if (w.Record != nullptr) {
          EndWrite(w.Record, qk_err::ecWriteOutcomeUnknown, false);
          unknown = true;
        }
      ClearWrites();
    }
    // Both ends are the loss of the connection, told in its one line.
    if (unknown) Communicator.EndedWithConnection(qk_err::ecWriteOutcomeUnknown);
    Communicator.FinalizeWriting(0, code != 0 ? code : qk_err::ecClientNotOpened);
    Communicator.NotifyOutputFinalized();
  }
  // A write request that could not be sent whole ends with code: its writes
  // fail when none of its items went out (nothing took effect), and are
  // unknown when some did; the writes of earlier requests, which went out,
  // are unknown too.
  void EndFailedRequest(DWORD request, bool partlySent, DWORD code) {
    bool unknown = false;
    {
      std::lock_guard<std::mutex> lock(WriteLock);
      for (const TWrite& w : Writes)
        if (w.Record != nullptr && (w.Request != request || partlySent)) {
          EndWrite(w.Record, qk_err::ecWriteOutcomeUnknown, false);
          unknown = true;
        }
      ClearWrites();
    }
    // Both ends are the loss of the connection, told in its one line.
    if (unknown) Communicator.EndedWithConnection(qk_err::ecWriteOutcomeUnknown);
    Communicator.FinalizeWriting(0, code);
    Communicator.NotifyOutputFinalized();
  }
  // Whether the server said nothing for the section's input time-out while
  // a read waits, or confirmed none of the waiting writes for its output
  // time-out (a section without the time-out never finds its server silent
  // that way).
  bool ServerSilent() const {
    return Silent(ReadWaits, ReadSince, Owner->InputTimeout()) ||
           Silent(WriteWaits, WriteSince, Owner->OutputTimeout());
  }
  static bool Silent(const std::atomic<bool>& waits, const std::atomic<DWORD>& since, DWORD timeout) {
    return waits.load() && timeout != 0 && timeout < qk_expr::kUndefinedTime &&
           rtbase::TickCount() - since.load() >= timeout;
  }

  // Once the project's stop has begun the section asks the server nothing
  // more: the step keeps the values it holds, and its reads end now.
  bool Stopping() const { return Owner->ProjectStops(); }
  bool EndReadsWhenStopping() {
    if (!Stopping()) return false;
    EndReads(0);
    return true;
  }
  // The outcome of sending the step's read: sent, the step goes on with
  // the values the section holds, and the answer is stored at a step's
  // end; not sent (no connection, or the stop), the reads end at once with
  // the error, so that the step goes on at its time. A passive copy of a
  // pair without its connection to the active copy (not reached yet, or
  // lost while its service decides) waits for it: its reads end with the
  // values it holds, which is no communication error.
  DWORD ReadOutcome(DWORD result) {
    if (result == 0) {
      Communicator.FinalizeReading(0);
    } else if (!EndReadsWhenStopping()) {
      if (!Connected() && (Owner->Synchronised() || !OpenedOnce.load()))
        EndReads(0);
      else
        EndReads(Connected() ? result : qk_err::ecClientNotOpened);
    }
    return result;
  }
  bool Connected() const {
    return Owner->Handler != nullptr && (Owner->Handler->state.load() & qk_clnt::asConnected) != 0;
  }
};

DWORD CSectionRequests::StartStoring(DWORD counter, DWORD itemSize) {
  // A stopping project's requests are not sent (StopStoring ends the reads).
  open_ = false;
  if (Parts->Stopping()) return qk_err::ecClientNotOpened;
  // One read waits for its answer at a time: on a slow link the next step
  // asks again once it came, or once it waited too long.
  held_ = Parts->ReadWaits.load() && !Parts->AskAgain();
  if (held_) return qk_err::ecClientNotOpened;
  Parts->Requests.SetHandler(Parts->Owner->Handler);
  const DWORD r = Parts->Requests.StartStoring(counter, itemSize);
  open_ = r == 0;
  return r;
}
DWORD CSectionRequests::Add(DWORD serverIndex, DWORD arrayIndex, DWORD) {
  if (!open_) return qk_err::ecClientNotOpened;
  return Parts->Requests.AddRequest(serverIndex, arrayIndex == qk_data::kScalarRequestIndex ? kNoItem : arrayIndex);
}
DWORD CSectionRequests::StopStoring(DWORD result, DWORD) {
  if (held_) {
    held_ = false;
    Parts->Communicator.FinalizeReading(0);
    return 0;
  }
  if (!open_) return Parts->ReadOutcome(qk_err::ecClientNotOpened);
  open_ = false;
  Parts->ReadGoesOut();
  return Parts->ReadOutcome(Parts->Requests.Stop(result));
}

DWORD CSectionValues::StartStoring(DWORD, DWORD itemSize, bool attributes, DWORD) {
  Parts->Written.SetHandler(Parts->Owner->Handler);
  DWORD request;
  {
    std::lock_guard<std::mutex> lock(Parts->WriteLock);
    request = ++Parts->WriteRequest;
  }
  const DWORD r = Parts->Written.StartStoring(request, itemSize, attributes, false);
  open_ = r == 0;
  return r;
}

DWORD CSectionValues::Add(DWORD item, const qk_def::TValue& value, const qk_core::CCommunicatedValue& record) {
  if (!open_) return qk_err::ecClientNotOpened;
  DWORD offset = kScalarPosition;
  if (CDataElement* e = record.Element; e != nullptr && e->IsArray() && record.Index != qk_core::kWholeElement) {
    qk::INT low = 0, high = -1;
    e->GetArrayRange(low, high);
    offset = static_cast<DWORD>(qk::LONGLONG(record.Index) - low);
  }
  const DWORD id = Parts->RegisterWrite(const_cast<qk_core::CCommunicatedValue*>(&record));
  return Parts->Written.AddValue(item, value, offset, id);
}

DWORD CSectionValues::StopStoring(DWORD result, DWORD) {
  // Writes that cannot go out end at once, as reads do.
  DWORD r = qk_err::ecClientNotOpened;
  DWORD request = 0;
  {
    std::lock_guard<std::mutex> lock(Parts->WriteLock);
    request = Parts->WriteRequest;
    if (open_) Parts->WritesGoOut();
  }
  if (open_) r = Parts->Written.Stop(result);
  const bool partlySent = open_ && Parts->Written.ItemsSent() > 0;
  open_ = false;
  if (r != 0) Parts->EndFailedRequest(request, partlySent, Parts->Connected() ? r : qk_err::ecClientNotOpened);
  return r;
}

// --- The callback interface ------------------------------------------------------------------

void CClientCallbackDataInterface::Done() {
  Section = nullptr;
  qk_clnt::CADPCallbackInterface::Done();
}

DWORD CClientCallbackDataInterface::cbOpened(DWORD, DWORD, DWORD options) {
  if (Section == nullptr) return 0;
  Section->TakeGrantedOptions(options);
  return Section->cbOpened(nullptr, nullptr);
}
void CClientCallbackDataInterface::cbServerAnswered() {
  if (Section != nullptr) Section->OpeningAnswered();
}

DWORD CClientCallbackDataInterface::cbOpenedHint(DWORD kind, const qk::BYTE* bytes, DWORD count) {
  return Section != nullptr ? Section->cbOpenedHint(kind, bytes, count) : 0;
}
DWORD CClientCallbackDataInterface::cbStartQueryElementsResponse(DWORD count) {
  return Section != nullptr ? Section->cbStartQueryElementsResponse(count) : 0;
}
DWORD CClientCallbackDataInterface::cbQueryElementsResponse(qk_clnt::CChunkedStream* items) {
  return Section != nullptr ? Section->cbQueryElementsResponse(items) : 0;
}
DWORD CClientCallbackDataInterface::cbQueryElementsResponseDone(DWORD result) {
  return Section != nullptr ? Section->cbQueryElementsResponseDone(result) : 0;
}
DWORD CClientCallbackDataInterface::cbClosed(qk::BYTE flag, bool release, DWORD reason) {
  return Section != nullptr ? Section->cbClosed(flag != 0, release, reason) : 0;
}
DWORD CClientCallbackDataInterface::cbConnected(DWORD result, DWORD state) {
  return Section != nullptr ? Section->cbConnected(result, state) : 0;
}
DWORD CClientCallbackDataInterface::cbDataChanged() { return Section != nullptr ? Section->cbDataChanged() : 0; }
DWORD CClientCallbackDataInterface::cbStartUpdatingChangedData(DWORD, qk::BYTE) { return 0; }
DWORD CClientCallbackDataInterface::cbUpdateChangedData(DWORD, qk_clnt::CValueStream* values,
                                                        qk_clnt::CCommonStream* blob) {
  return Section != nullptr ? Section->cbUpdateChangedData(values, blob) : 0;
}
DWORD CClientCallbackDataInterface::cbChangedDataUpdated(DWORD, DWORD result) {
  return Section != nullptr ? Section->cbChangedDataUpdated(result) : 0;
}
DWORD CClientCallbackDataInterface::cbStartConfirmWrittenData(DWORD, qk::BYTE) { return 0; }
DWORD CClientCallbackDataInterface::cbConfirmWrittenData(DWORD userId, qk_clnt::CIndexStream* ids,
                                                         qk_clnt::CCommonStream* codes) {
  return Section != nullptr ? Section->cbConfirmWrittenData(userId, ids, codes) : 0;
}
DWORD CClientCallbackDataInterface::cbWrittenDataConfirmed(DWORD userId, DWORD result) {
  return Section != nullptr ? Section->cbWrittenDataConfirmed(userId, result) : 0;
}
DWORD CClientCallbackDataInterface::cbAlarmStartNotification(DWORD) {
  return Section != nullptr ? Section->cbAlarmStartNotification() : 0;
}
DWORD CClientCallbackDataInterface::cbAlarmNotify(DWORD, qk_clnt::CAlarmEventStream* events) {
  return Section != nullptr ? Section->cbAlarmNotify(events) : 0;
}
DWORD CClientCallbackDataInterface::cbAlarmNotified(DWORD, DWORD) {
  return Section != nullptr ? Section->cbAlarmNotified() : 0;
}
DWORD CClientCallbackDataInterface::cbDataHint(DWORD kind, const qk::BYTE* bytes, DWORD count) {
  return Section != nullptr ? Section->cbDataHint(kind, bytes, count) : 0;
}
DWORD CClientCallbackDataInterface::cbdbTimeRangeGot(DWORD userId, DWORD result, DWORD, qk_def::CUTC first,
                                                    qk_def::CUTC last) {
  return Section != nullptr ? Section->cbdbTimeRangeGot(userId, result, first, last) : 0;
}
DWORD CClientCallbackDataInterface::cbdbStartGetTableValueResponse(DWORD userId, DWORD flags, DWORD startIndex) {
  return Section != nullptr ? Section->cbdbStartGetTableValueResponse(userId, flags, startIndex) : 0;
}
DWORD CClientCallbackDataInterface::cbdbGetTableValue(DWORD userId, qk_clnt::CCommonStream* records,
                                                     qk_clnt::CCommonStream* blob) {
  return Section != nullptr ? Section->cbdbGetTableValue(userId, records, blob) : 0;
}
DWORD CClientCallbackDataInterface::cbdbGetTableValueResponseDone(DWORD userId, DWORD result) {
  return Section != nullptr ? Section->cbdbGetTableValueResponseDone(userId, result) : 0;
}
DWORD CClientCallbackDataInterface::cbDisconnected(qk::BYTE, DWORD) {
  return Section != nullptr ? Section->cbDisconnected() : 0;
}

// --- Life ---------------------------------------------------------------------------------

CRemoteSection::CRemoteSection() { SectionKind |= kRemoteSectionKindBit; }

void CRemoteSection::Init(CProjectManager* manager, CProjectElement* owner, qk_expr::CDataElementSection* section) {
  CRemoteElement::Init(manager, owner, section);
  SectionKind |= kRemoteSectionKindBit;
  matchPosition_ = -1;
  updatePeriod_ = kUpdatePeriodUnknown;
  parts_ = new TRemoteSectionParts(this);
  parts_->Callback.Init(this);
  // History answers are finished on the manager's window thread.
  parts_->History.NotifyWindow = manager != nullptr ? manager->ElementWindow() : nullptr;
  parts_->History.Section = static_cast<CProjectElement*>(this);
  parts_->CommunicatorReady = parts_->Communicator.Init(parts_) == 0;
  if (SectionKind & kAlarms) parts_->Alarms = new CAlarmSerializer(false);
  JoinLocalClient();
}

DWORD CRemoteSection::JoinLocalClient() {
  if (parts_ == nullptr) return 0;
  qk_core::CCore* core = PCompiler != nullptr ? PCompiler->PCore : nullptr;
  if (core != nullptr && parts_->CommunicatorReady) {
    core->RegisterDataCommunicator(&parts_->Communicator);
    parts_->Core = core;
  }
  // The application's confirmations of the section's alarms go to the
  // server.
  if ((SectionKind & kAlarms) != 0 && PCompiler != nullptr && PSection != nullptr) {
    if (parts_->AlarmReceiver == nullptr) parts_->AlarmReceiver = new CAlarmNotifyReceiver();
    parts_->AlarmReceiver->Section = this;
    if (parts_->AlarmReceiver->Registration == qk_expr::kNoReceiver)
      parts_->AlarmReceiver->Registration = PCompiler->RegisterDENReceiver(
          qk_expr::denkAlarm, parts_->AlarmReceiver, true, PSection, nullptr, nullptr, 0, 0, 0);
  }
  return 0;
}

void CRemoteSection::LeaveLocalClient() {
  if (parts_ == nullptr) return;
  if (parts_->Core != nullptr) parts_->Core->ForgetTimeStepTracker(&parts_->Communicator);
  parts_->Core = nullptr;
  if (parts_->AlarmReceiver != nullptr && PCompiler != nullptr)
    PCompiler->ForgetDENReceiver(parts_->AlarmReceiver->Registration);
}

void CRemoteSection::Done() {
  // The server forgets this client before its handler ends; the handler may
  // still call back while it ends, so it is ended before the parts.
  clClose();
  if (Handler != nullptr) {
    Handler->Done(false);
    delete Handler;
    Handler = nullptr;
  }
  if (parts_ != nullptr) {
    LeaveLocalClient();
    parts_->Elements.Done();
    parts_->Requests.Done();
    parts_->Written.Done();
    if (parts_->Alarms != nullptr) parts_->Alarms->Done();
    parts_->Callback.Done();
    if (parts_->CommunicatorReady) parts_->Communicator.Done();
    delete parts_;
    parts_ = nullptr;
  }
  CRemoteElement::Done();
}

void CRemoteSection::GetFilePath(DWORD high, char* buf) {
  if (OwnerModule != nullptr) {
    OwnerModule->GetFilePath(high, buf);
  } else if (buf != nullptr) {
    buf[0] = '\0';
  }
}

void CRemoteSection::GetErrorMessage(DWORD code, DWORD high, char* buf) {
  CRemoteElement::GetErrorMessage(code, high, buf);
  if (code != qk_err::ecQueryMatchBadNumberOfElements || PCurrentServer == nullptr) return;
  char server[kServerTextHigh + 1] = {};
  // Shown to the user: the login password is not written.
  qk_expr::CIdTreeElem::ServerAttributeToString(PCurrentServer, 0, true, true, true, kServerTextHigh, server, false);
  rtbase::StrAppend(high, buf, sizeof kServerTextSeparator - 1, kServerTextSeparator);
  rtbase::StrAppend(high, buf, kServerTextHigh, server);
}

// --- Helpers ------------------------------------------------------------------------------

bool CRemoteSection::Synchronised() const { return PSection != nullptr && (PSection->Scope & afSynchronizedSection) != 0; }

CLocalSection* CRemoteSection::LocalCopy() {
  auto* manager = dynamic_cast<CMainProjectManager*>(Manager);
  CProjectElement* local = manager != nullptr && PSection != nullptr ? manager->LocalElementOf(PSection) : nullptr;
  return local != nullptr && local->GetKind() == pekLocalSection ? static_cast<CLocalSection*>(local) : nullptr;
}

bool CRemoteSection::IsPassive() {
  const CLocalSection* local = LocalCopy();
  return local != nullptr && local->Passive;
}

bool CRemoteSection::ServesAsActiveCopy() {
  if (!Synchronised()) return false;
  CLocalSection* local = LocalCopy();
  return local != nullptr && local->SynchronizationActive();
}

bool CRemoteSection::ProjectStops() const {
  return Manager != nullptr && (Manager->State.load() & (kPmStopping | pmStopRunning)) != 0;
}

CDataElement* CRemoteSection::SectionElement(DWORD index) {
  if (PSection == nullptr || index >= PSection->NumberOfElements()) return nullptr;
  qk_expr::CIdTreeElem* elem = nullptr;
  return PSection->GetIndex(index, elem) ? dynamic_cast<CDataElement*>(elem) : nullptr;
}

const qk_def::CLongBitset& CRemoteSection::Matched() const { return parts_->Matched; }

DWORD CRemoteSection::ServerIndexOf(CDataElement* element) const {
  if (parts_ == nullptr) return kNoItem;
  auto it = parts_->ServerIndexes.find(element);
  return it == parts_->ServerIndexes.end() ? kNoItem : it->second;
}

DWORD CRemoteSection::ConnectOptions() const { return parts_ != nullptr ? parts_->ConnectOptions : 0; }
DWORD CRemoteSection::ConnectionFlags() const { return parts_ != nullptr ? parts_->AgreedOptions.load() : 0; }
void CRemoteSection::TakeGrantedOptions(DWORD options) {
  if (parts_ != nullptr) parts_->GrantedOptions = options & qk_clnt::asOptions;
}
qk::INT CRemoteSection::UpdatePeriod() const { return updatePeriod_; }
bool CRemoteSection::SendsElementSet() const { return parts_ != nullptr && (parts_->Marks & mkSendElementSet) != 0; }
qk_data::CRemoteClientCommunicator* CRemoteSection::Communicator() {
  return parts_ != nullptr ? &parts_->Communicator : nullptr;
}
bool CRemoteSection::OpenedOnce() const { return parts_ != nullptr && parts_->OpenedOnce.load(); }
DWORD CRemoteSection::PendingWrites() const {
  if (parts_ == nullptr) return 0;
  std::lock_guard<std::mutex> lock(parts_->WriteLock);
  return static_cast<DWORD>(parts_->SlotOf.size());
}

DWORD CRemoteSection::GetStreamItemSize() {
  return parts_ != nullptr ? parts_->StreamItemSize.load() : WidthOfCount(0);
}

DWORD CRemoteSection::GetStreamItemSizeKind() {
  switch (GetStreamItemSize()) {
    case 1: return qk_clnt::stkByte;
    case 2: return qk_clnt::stkWord;
    default: return qk_clnt::stkDWord;
  }
}

qk::ULONGLONG CRemoteSection::CompilerTime() {
  if (PCompiler == nullptr || PCompiler->PCore == nullptr || PCompiler->PCore->StepTime < 0) return 0;
  return static_cast<qk::ULONGLONG>(PCompiler->PCore->StepTime);
}

// --- Phases -------------------------------------------------------------------------------

// The elements of the section that no source line uses (the compiler
// marks the ones a name resolves to) leave the element tree; the server is
// asked only for the others, so the element set goes with the connect. A
// section this module also serves (shared or synchronised) keeps them all:
// its clients may use them.
void CRemoteSection::DropUnreferencedElements() {
  if (parts_ == nullptr || PSection == nullptr || PCompiler == nullptr) return;
  if (Synchronised() || (PSection->Scope & qk_expr::scExported) != 0) return;
  struct TDropped {
    CDataElement* Element;
    DWORD Position;
  };
  std::vector<TDropped> dropped;
  for (DWORD i = 0, n = PSection->NumberOfElements(); i < n; ++i) {
    CDataElement* e = SectionElement(i);
    if (e != nullptr && (e->StateFlags & qk_expr::sfReferenced) == 0) dropped.push_back({e, i});
  }
  if (dropped.empty()) return;
  // The section's chain of retained values may hold them already (it is
  // filled when the data are read back): it keeps the others alone.
  if (!PSection->BackupChain.Empty()) {
    std::vector<CDataElement*> kept;
    CDataElement* e = nullptr;
    while (PSection->BackupChain.GetFirst(e, true))
      if (std::none_of(dropped.begin(), dropped.end(), [e](const TDropped& d) { return d.Element == e; }))
        kept.push_back(e);
    for (CDataElement* k : kept) PSection->BackupChain.Queue(k);
  }
  // The attribute-element set is by position: the kept elements close up,
  // and their bits with them.
  std::vector<DWORD> keptPositions;
  for (DWORD i = 0, n = PSection->NumberOfElements(), next = 0; i < n; ++i) {
    if (next < dropped.size() && dropped[next].Position == i)
      ++next;
    else
      keptPositions.push_back(i);
  }
  for (const TDropped& d : dropped) {
    // The matched set is by server index: the bit the server connects.
    if (auto it = parts_->ServerIndexes.find(d.Element); it != parts_->ServerIndexes.end()) {
      if (it->second < parts_->Matched.numberOfBits) parts_->Matched.Excl(it->second);
      parts_->ServerIndexes.erase(it);
    }
    PCompiler->GlobalTree.DeleteElement(d.Element);
  }
  parts_->MoveAttributeElements(keptPositions);
  parts_->Marks |= mkSendElementSet;
}

DWORD CRemoteSection::CompileCode() {
  if (PSection == nullptr) return 0;
  DropUnreferencedElements();
  // What the application writes to an element goes through the section
  // from the start, so that a write before any server answered fails as
  // one that never went out, not kept as the element's own value. (A
  // synchronised section's elements are its own until it turns passive.)
  if (!Synchronised())
    for (DWORD i = 0, n = NumberOfElements(); i < n; ++i)
      if (CDataElement* e = SectionElement(i); e != nullptr) GiveValueSource(e);
  if (NumberOfElements() != 0) return 0;
  // An imported section without elements connects to nothing: it counts as
  // connected at once.
  char id[kMessageHigh + 1] = {};
  GetLongId(kMessageHigh, id);
  if (Manager != nullptr)
    Manager->AddCompileWarning(this, DeclarationPosition, qk_err::ecEmptySectionWillNotBeConnected, 0, nullptr,
                               static_cast<DWORD>(std::strlen(id)), id);
  cbConnected(0, qk_clnt::kConnectedState);
  return 0;
}

// --- Steps of the opening ------------------------------------------------------------------

DWORD CRemoteSection::rhmCreateClient(DWORD kind, qk_clnt::CADPHandler*& handler) {
  // The callback interface of an ended handler let go of the section.
  parts_->Callback.Init(this);
  if (kind == qk_clnt::afModule) {
    auto* stub = handler != nullptr ? dynamic_cast<CClientDataStub*>(handler) : new CClientDataStub;
    if (stub == nullptr) return qk_err::ecUnsupportedClientType;
    stub->Init(qk_clnt::afModule, nullptr, nullptr, &parts_->Callback);
    handler = stub;
    return 0;
  }
  if (kind == qk_clnt::afNetworkClient) {
    auto* pm = dynamic_cast<CMainProjectManager*>(Manager);
    auto* client = handler != nullptr ? dynamic_cast<qk_clnt::CNetworkClient*>(handler) : new qk_clnt::CNetworkClient;
    if (client == nullptr) return qk_err::ecUnsupportedClientType;
    client->Init(pm != nullptr ? ProjectStreamManagerBase(pm->StreamManager) : nullptr, true, nullptr,
                 &parts_->Callback);
    handler = client;
    return 0;
  }
  return CRemoteElement::rhmCreateClient(kind, handler);
}

DWORD CRemoteSection::rhmQuerySection(std::uint32_t address, std::uint32_t mask, const char* module,
                                      const char* section, void*& remoteObject) {
  remoteObject = nullptr;
  if (PQK_IPC_Browser == nullptr || PSection == nullptr) return qk_err::ecNoNextServerAvailable;
  // A server publishes its section with the section's identifier flags as
  // the value the browser compares, so the query asks for the same.
  qk_net::CNetSection* found = nullptr;
  const DWORD r = PQK_IPC_Browser->QuerySection(address, mask, PSection->Kind, rtbase::StrLength(kOpenNameHigh, module),
                                                module, rtbase::StrLength(kOpenNameHigh, section), section, found,
                                                false, true, false, false);
  remoteObject = found;
  return r;
}

DWORD CRemoteSection::rhmOpenLocalServer() {
  auto* pm = dynamic_cast<CMainProjectManager*>(Manager);
  auto* client = dynamic_cast<CLogInADPHandler*>(Handler);
  if (pm == nullptr || client == nullptr || PCurrentServer == nullptr) return qk_err::ecIllegalOpenLocalServer;
  qk_expr::TStr128_ name{};
  char module[kRemoteElementNameHigh + 1] = {};
  char section[kRemoteElementNameHigh + 1] = {};
  PCurrentServer->GetModuleId(kRemoteElementNameHigh, module, true, false);
  PCurrentServer->GetSectionId(kRemoteElementNameHigh, section, true, false);
  rtbase::StrAssign(kOpenNameHigh, name.Text, kRemoteElementNameHigh, module);
  if (module[0] != '\0') rtbase::StrAppend(kOpenNameHigh, name.Text, 1, ".");
  rtbase::StrAppend(kOpenNameHigh, name.Text, kRemoteElementNameHigh, section);
  return pm->OpenLocalServer(kOpenSection, name, 0, client, nullptr);
}

DWORD CRemoteSection::rhmServerOpened() {
  CRemoteElement::rhmServerOpened();
  return NumberOfElements() != 0 ? clQueryAndMatchElements() : clQueryElements();
}

DWORD CRemoteSection::rhmServerConnected(DWORD, DWORD kind) {
  if (kind == ccsAttributesSent && parts_ != nullptr && parts_->Attributes != nullptr &&
      (parts_->ConnectOptions & rcAttributesFollow) != 0)
    return ConnectAttributes();
  if (kind == qk_clnt::kConnectedState && parts_ != nullptr) parts_->Communicator.ConnectionMade();
  // A passive copy connected to the serving copy tells its service at once
  // that it takes the values (its keep-alive answer), before a takeover
  // could ask.
  if (kind == qk_clnt::kConnectedState && Synchronised())
    if (auto* pm = dynamic_cast<CMainProjectManager*>(Manager); pm != nullptr) pm->PassiveCopyReads(PSection);
  if (kind == qk_clnt::kConnectedState && parts_ != nullptr && (parts_->Marks & mkPeriodic) != 0 && updatePeriod_ > 0)
    nextUpdateTime_ = CompilerTime() + static_cast<qk::ULONGLONG>(updatePeriod_);
  return 0;
}

DWORD CRemoteSection::rhmDisconnected(bool closedByServer, bool terminated, DWORD code) {
  // No answer and no confirmation can come any more: the waiting reads end
  // now with the connection's code (an orderly end completes them), the
  // waiting writes that went out with an unknown outcome and any other
  // with the code; their values keep what they hold, and the step goes on.
  if (parts_ != nullptr) {
    parts_->DropAnswers();
    parts_->EndReads(code);
    parts_->EndSentWrites(code);
    // Viewers waiting for history are released with the connection's end.
    parts_->History.ConnectionLost();
  }
  return CRemoteElement::rhmDisconnected(closedByServer, terminated, code);
}

DWORD CRemoteSection::InputTimeout() {
  CDataElement* holder = PSection != nullptr ? PSection->CommonContainer : nullptr;
  if (holder != nullptr) return holder->GetInputTimeout(nullptr);
  return PCompiler != nullptr ? PCompiler->DefaultInputTimeout : qk_expr::kUndefinedTime;
}

DWORD CRemoteSection::OutputTimeout() {
  CDataElement* holder = PSection != nullptr ? PSection->CommonContainer : nullptr;
  if (holder != nullptr) return holder->GetOutputTimeout(nullptr);
  return PCompiler != nullptr ? PCompiler->DefaultOutputTimeout : qk_expr::kUndefinedTime;
}

void CRemoteSection::LeaveSilentServer() { LeaveServer(qk_err::resTI_Timeout); }

void CRemoteSection::LeaveServer(DWORD code) {
  if (dynamic_cast<qk_clnt::CNetworkClient*>(Handler) == nullptr) return;
  parts_->EndReads(code);
  parts_->EndSentWrites(code);
  LeaveConnection(code);
}

DWORD CRemoteSection::PrepareStop(bool afterError) {
  // The step that still waits for the server ends now, not with its answer;
  // a server already silent is not waited for to answer the close either.
  const bool silent = parts_ != nullptr && parts_->ServerSilent();
  if (parts_ != nullptr) parts_->EndReads(0);
  const DWORD r = CRemoteElement::PrepareStop(afterError);
  if (silent) LeaveUnansweredClose();
  return r;
}

void CRemoteSection::MarkSectionInputs() {
  if (parts_ == nullptr) return;
  char message[kMessageHigh + 1] = {};
  for (const TReceiver& r : parts_->ClientOrder) {
    if (r.Element == nullptr || r.Positions == 0) continue;
    qk::BYTE marked = 0;
    if (r.Array)
      r.Element->MarkArrayErrorString(kMessageHigh, message, r.Low,
                                      static_cast<qk::INT>(qk::LONGLONG(r.Low) + r.Positions - 1), 0, marked);
    else
      r.Element->MarkErrorString(kMessageHigh, message, 0, 0, marked);
  }
}

// --- Requests -----------------------------------------------------------------------------

DWORD CRemoteSection::clQueryElements() {
  if (Handler == nullptr || (Handler->state.load() & qk_clnt::asOpened) == 0) return qk_err::ecClientNotOpened;
  parts_->Matched.ExclAll();
  matchPosition_ = -1;
  return Handler->clQueryElements();
}

DWORD CRemoteSection::clQueryAndMatchElements() {
  if (Handler == nullptr || (Handler->state.load() & qk_clnt::asOpened) == 0) return qk_err::ecClientNotOpened;
  parts_->Matched.ExclAll();
  parts_->ServerIndexes.clear();
  parts_->ByServer.clear();
  matchPosition_ = 0;
  const DWORD n = NumberOfElements();
  DWORD r = parts_->Elements.StartStoring(ssClient, Handler, n, Synchronised());
  if (r != 0) return r;
  char name[kRemoteElementNameHigh + 1] = {};
  for (DWORD i = 0; i < n; ++i) {
    CDataElement* e = SectionElement(i);
    if (e == nullptr) continue;
    e->GetId(kRemoteElementNameHigh, name);
    qk::INT low = 0, high = -1;
    const bool array = e->IsArray();
    if (array) e->GetArrayRange(low, high);
    r = parts_->Elements.AddElement((e->Kind & ~kElementTypeMask) | (array ? kElementIsArray : 0), e->Type, name,
                                    static_cast<DWORD>(std::strlen(name)), static_cast<DWORD>(low),
                                    static_cast<DWORD>(high));
    if (r != 0) {
      parts_->Elements.Stop(r);
      return r;
    }
  }
  return parts_->Elements.Stop(0);
}

DWORD CRemoteSection::clUpdateRequestNotify() {
  if (Handler == nullptr || parts_ == nullptr) return 0;
  // A section whose values the server pushes has nothing to ask.
  if (!ReadsOnNotify(parts_->AgreedOptions.load())) return 0;
  // One that closes for the stop asks nothing more.
  if (parts_->EndReadsWhenStopping()) return 0;
  // One read waits for its answer at a time, unless it waited too long;
  // the step goes on meanwhile.
  if (parts_->ReadWaits.load() && !parts_->AskAgain()) {
    parts_->Communicator.FinalizeReading(0);
    return 0;
  }
  // Asked before it goes out: the server's notice may come at once.
  parts_->ReadAsked.store(true);
  parts_->ReadGoesOut();
  const DWORD r = Handler->clUpdateRequestNotify();
  if (r != 0) parts_->ReadAsked.store(false);
  return parts_->ReadOutcome(r);
}

void CRemoteSection::RegisterInternallyUsedAttributes(bool check, const qk_clnt::TAttributeSet& attributes) {
  if (parts_ == nullptr) return;
  const DWORD n = PSection != nullptr ? PSection->NumberOfElements() : 0;
  parts_->MakeAttributeSets();
  // Every element of the section is included: the set follows the
  // section's present count (elements learnt from the server come after
  // an early registration).
  parts_->SizeAttributeElements(n);
  CDataElement* holder = PSection != nullptr ? PSection->CommonContainer : nullptr;
  char message[kMessageHigh + 1] = {};
  for (DWORD a = 0; a < kAttributeNumbers; ++a) {
    if (!InSet(attributes, a)) continue;
    if (check) {
      DWORD type = 0;
      if (a < kFirstCheckedAttribute || a > kLastCheckedAttribute || holder == nullptr ||
          !holder->IsValidAttribute(kMessageHigh, message, a, type))
        continue;
    }
    parts_->AskForAttribute(a);
  }
  parts_->AttributeElements->InclAll();
}

void CRemoteSection::RecordUsedAttribute(CDataElement* element, DWORD attribute) {
  if (parts_ == nullptr || PSection == nullptr || element == nullptr || attribute >= kAttributeNumbers) return;
  DWORD position = 0;
  if (!PSection->GetIndexOfElement(element, position)) return;
  parts_->AskForAttribute(attribute);
  parts_->SizeAttributeElements(PSection->NumberOfElements());
  parts_->AttributeElementSet.Incl(position);
}

// Sends a set of bits in pieces of at most kElementSetPiece bytes, each a
// bit stream (kind, piece + 12, first bit) through clConnectElements or
// clConnectAttributes.
DWORD CRemoteSection::SendSet(const qk_def::CLongBitset& set, DWORD streamKind, bool attributes) {
  const DWORD bytes = static_cast<DWORD>((qk::ULONGLONG(set.numberOfBits) + 7) / 8);
  qk_clnt::CBitStream stream;
  for (DWORD at = 0; at < bytes; at += kElementSetPiece) {
    const DWORD piece = std::min(kElementSetPiece, bytes - at);
    std::uint8_t* p = stream.Bytes();
    std::memset(p + qk_clnt::kChunkHeader, 0, kElementSetPiece);
    for (DWORD k = 0; k < piece; ++k) p[qk_clnt::kChunkHeader + k] = SetByte(set, at + k);
    stream.SetHeader(streamKind, piece + qk_clnt::kChunkHeader);
    vnet::PutLE32(p + qk_clnt::kStreamHeader, at * 8);
    const DWORD r = attributes ? Handler->clConnectAttributes(&stream) : Handler->clConnectElements(&stream);
    if (r != 0) return r;
  }
  return 0;
}

DWORD CRemoteSection::rhmConnect() {
  if (Handler == nullptr || parts_ == nullptr) return qk_err::ecClientNotOpened;
  const DWORD kind = SectionKind;
  // The data_flow_mode marks sit in the section's connection flags.
  const DWORD connection = PSection != nullptr ? PSection->StateFlags : 0;
  DWORD options = 0;
  if (parts_->Marks & mkSendElementSet) options |= rcElementSetFollows;
  if (Synchronised())
    options |= rcServerDriven | rcNoMarking;
  else if (kind & (kArchive | kAlarms))
    options |= rcSectionAttributes;
  if ((connection & dfServerDriven) != 0 || (DataFlow & kDataFlowServerDriven) != 0) options |= rcServerDriven;
  if (connection & dfUseCurrentValues) options |= rcNoMarking;
  if (kind & kAlarms) {
    options |= rcAlarms;
    qk_clnt::TAttributeSet alarms{};
    for (DWORD a : kAlarmAttributes) IncludeInSet(alarms, a);
    RegisterInternallyUsedAttributes(false, alarms);
  }
  if (parts_->Attributes != nullptr) options |= rcAttributesFollow;
  parts_->ConnectOptions = options;
  parts_->AgreedOptions = options | parts_->GrantedOptions.load();
  if (options & rcServerDriven)
    parts_->Marks |= mkServerPushes;
  else
    parts_->Marks &= ~mkServerPushes;
  if (kind & kScheduled)
    parts_->Marks |= mkPeriodic;
  else
    parts_->Marks &= ~mkPeriodic;

  // The client indexes of the values the server sends follow the set it
  // connects: the matched elements by rank, or every server element.
  parts_->ClientOrder.clear();
  parts_->ReceiveSites.clear();
  std::vector<CDataElement*> byServer(parts_->ServerCount, nullptr);
  for (const auto& [element, index] : parts_->ServerIndexes)
    if (index < byServer.size()) byServer[index] = element;
  if (options & rcElementSetFollows) {
    DWORD bit = 0;
    for (bool more = parts_->Matched.GetFirstBit(bit); more; more = parts_->Matched.GetNextBit(bit, bit))
      parts_->ClientOrder.push_back(
          TReceiver::Of(bit < byServer.size() ? byServer[bit] : nullptr, parts_->ReceiveSites));
  } else {
    parts_->ClientOrder.reserve(byServer.size());
    for (CDataElement* e : byServer) parts_->ClientOrder.push_back(TReceiver::Of(e, parts_->ReceiveSites));
  }

  parts_->StreamItemSize.store(WidthOfCount(parts_->Matched.numberOfSetBits));

  if ((options & rcElementSetFollows) == 0) return Handler->clConnect(options);
  DWORD r = Handler->clStartConnectElements(options);
  if (r == 0) r = SendSet(parts_->Matched, kElementSetStreamKind, false);
  if (r == 0) r = Handler->clConnectElementsDone(0);
  return r;
}

DWORD CRemoteSection::ConnectAttributes() {
  if (parts_ == nullptr || parts_->Attributes == nullptr || parts_->AttributeElements == nullptr) {
    qk_expr::AssertionFailed("attribute set");
    return 0;
  }
  // The server reads the set by its own element indexes; the section
  // keeps it by position.
  qk_def::CLongBitset byServer;
  byServer.SetNumberOfBits(parts_->ServerCount);
  DWORD position = 0;
  for (bool more = parts_->AttributeElements->GetFirstBit(position); more;
       more = parts_->AttributeElements->GetNextBit(position, position)) {
    const DWORD index = ServerIndexOf(SectionElement(position));
    if (index < parts_->ServerCount) byServer.Incl(index);
  }
  DWORD r = Handler != nullptr ? Handler->clStartConnectAttributes(*parts_->Attributes) : qk_err::ecClientNotOpened;
  if (r == 0) r = SendSet(byServer, kAttributeSetStreamKind, true);
  byServer.Done();
  if (r == 0) r = Handler->clConnectAttributesDone(0);
  if (r != 0) {
    NotifyAsynchronousNetworkError(r, false, false);
    return r;
  }
  for (DWORD a : kAttributesAskedOnce) {
    ExcludeFromSet(*parts_->Attributes, a);
    parts_->AttributeNumbers.Excl(a);
  }
  return 0;
}

// --- Callbacks: the element list ------------------------------------------------------------

DWORD CRemoteSection::cbOpenedHint(DWORD kind, const qk::BYTE* data, DWORD length) {
  if (kind != kPeriodHintKind) return 0;
  if (length != kPeriodHintLength || data == nullptr) return qk_err::ecOpenedHintBadLength;
  if (SectionKind & kScheduled) updatePeriod_ = static_cast<qk::INT>(vnet::GetLE32(data));
  return 0;
}

DWORD CRemoteSection::cbStartQueryElementsResponse(DWORD count) {
  if (parts_ == nullptr) return 0;
  parts_->ServerCount = count;
  parts_->Matched.SetNumberOfBits(count);
  parts_->Matched.ExclAll();
  parts_->Marks &= ~(mkQueryFailed | mkMatchFailed);
  parts_->ByServer.clear();
  if (matchPosition_ >= 0 && !Synchronised()) parts_->ByServer.assign(count, nullptr);
  return 0;
}

void CRemoteSection::CreateQueriedElements(qk_clnt::CChunkedStream* stream) {
  if (PSection == nullptr || PCompiler == nullptr) {
    parts_->Marks |= mkQueryFailed;
    return;
  }
  const std::uint8_t* bytes = stream->Bytes();
  const std::uint8_t* end = bytes + stream->Length();
  const std::uint8_t* pos = bytes + qk_clnt::kChunkHeader;
  DWORD index = stream->FirstItem();
  char name[kRemoteElementNameHigh + 1] = {};
  char message[kMessageHigh + 1] = {};
  auto* pm = dynamic_cast<CMainProjectManager*>(Manager);
  for (; pos < end; ++index) {
    // Each item: flags with the type in the low byte, the counted name,
    // and for an array its low and high index; the server index must lie
    // below the count the server announced.
    if (end - pos < 4 || index >= parts_->ServerCount) {
      parts_->Marks |= mkQueryFailed;
      return;
    }
    const DWORD flags = vnet::GetLE32(pos);
    pos += 4;
    if (!qk_rcomm::DeserializeString(Handler, pos, end, kRemoteElementNameHigh, name)) {
      parts_->Marks |= mkQueryFailed;
      return;
    }
    qk::INT low = 0, high = -1;
    if (flags & kElementIsArray) {
      if (end - pos < 8) {
        parts_->Marks |= mkQueryFailed;
        return;
      }
      low = static_cast<qk::INT>(vnet::GetLE32(pos));
      high = static_cast<qk::INT>(vnet::GetLE32(pos + 4));
      pos += 8;
    }
    const DWORD nameLength = static_cast<DWORD>(std::strlen(name));
    qk_expr::CIdTreeElem* existing = nullptr;
    if (PCompiler->GlobalTree.SearchIdSection(kRemoteElementNameHigh, name, PSection, existing) && existing != nullptr) {
      if (pm != nullptr) pm->ReportNetworkError(this, qk_err::ecQueryElementsErrorIdConflict, PCurrentServer,
                                                kReportIdConflict, nameLength, name);
      parts_->Marks |= mkQueryFailed;
      continue;
    }
    qk_expr::TDataClass cls = qk_expr::dcVariable;
    qk_expr::ElementClassOfKind(flags & ~kElementTypeMask, false, cls);
    CDataElement* e = qk_expr::NewElementOfClass(cls);
    if (e == nullptr) e = qk_expr::NewElementOfClass(qk_expr::dcVariable);
    bool added = false;
    if (e != nullptr) {
      e->Kind |= (flags & ~(kElementTypeMask | kElementIsArray)) | kCreatedKindBits;
      if ((flags & kServerKeepsValue) == 0) e->Kind |= kCreatedReadBit;
      qk_data::SetElementType(e, flags & kElementTypeMask);
      if (auto* v = dynamic_cast<qk_data::CValueElement*>(e); v != nullptr && (flags & kElementIsArray) != 0) {
        v->Kind |= qk_expr::dkArray;
        v->LowIndex = low;
        v->HighIndex = high;
      }
      e->SetId(nameLength, name);
      added = PCompiler->GlobalTree.AddElementToSection(nameLength, name, PSection, e);
    }
    if (!added) {
      if (e != nullptr) {
        e->Done();
        void* p = e;
        rtbase::StorageFree(p);
      }
      if (pm != nullptr)
        pm->ReportNetworkError(this, qk_err::ecQueryElementsErrorAddElement, PCurrentServer, kReportNotAdded,
                               nameLength, name);
      parts_->Marks |= mkQueryFailed;
      continue;
    }
    e->InitElement(PSection);
    if (dynamic_cast<qk_data::CValueElement*>(e) != nullptr && (e->Kind & kNoValueSourceBit) != 0)
      e->Kind &= ~kValueSourceKindBit;
    GiveValueSource(e);
    (void)message;
    parts_->Matched.Incl(index);
    parts_->ServerIndexes[e] = index;
  }
}

void CRemoteSection::ApplyMatchAnswers(qk_clnt::CChunkedStream* stream) {
  const std::uint8_t* bytes = stream->Bytes();
  const std::uint8_t* end = bytes + stream->Length();
  const std::uint8_t* pos = bytes + qk_clnt::kChunkHeader;
  auto* pm = dynamic_cast<CMainProjectManager*>(Manager);
  char display[kMessageHigh + 1] = {};
  while (pos < end) {
    if (end - pos < 4) {
      parts_->Marks |= mkMatchFailed;
      return;
    }
    const DWORD answer = vnet::GetLE32(pos);
    pos += 4;
    CDataElement* e = matchPosition_ >= 0 ? SectionElement(static_cast<DWORD>(matchPosition_)) : nullptr;
    ++matchPosition_;
    if (answer == kMatchRefused) {
      DWORD code = qk_err::ecQueryMatchError;
      if (end - pos >= 4) {
        code = vnet::GetLE32(pos);
        pos += 4;
      }
      parts_->Marks |= mkMatchFailed;
      if (e != nullptr) e->GetDisplayNameIndex(0, kMessageHigh, display);
      if (pm != nullptr)
        pm->ReportNetworkError(this, code, PCurrentServer, kReportMatch, static_cast<DWORD>(std::strlen(display)),
                               display);
      continue;
    }
    // An answer for no element of ours, or a server index beyond the
    // count the server announced, is a failed match.
    if (e == nullptr || answer >= parts_->ServerCount) {
      parts_->Marks |= mkMatchFailed;
      continue;
    }
    parts_->Matched.Incl(answer);
    parts_->ServerIndexes[e] = answer;
    // A synchronised section's elements take the communicator when the
    // section turns passive; until then their values are its own.
    if (!Synchronised()) {
      if (answer < parts_->ByServer.size()) parts_->ByServer[answer] = e;
      GiveValueSource(e);
    }
  }
}

// The section's communicator carries the values of an element the server
// serves: what the application writes to it goes to the server. A
// constant has no value source.
void CRemoteSection::GiveValueSource(CDataElement* e) {
  auto* v = dynamic_cast<qk_data::CValueElement*>(e);
  if (v != nullptr && parts_ != nullptr && (e->Kind & kNoValueSourceBit) == 0)
    v->PCommunicator = &parts_->Communicator;
}
void CRemoteSection::TakeBackValueSource(CDataElement* e) {
  auto* v = dynamic_cast<qk_data::CValueElement*>(e);
  if (v != nullptr && parts_ != nullptr) v->PCommunicator.Release(&parts_->Communicator);
}

DWORD CRemoteSection::cbQueryElementsResponse(qk_clnt::CChunkedStream* stream) {
  HeardFromServer();
  if (parts_ == nullptr) return 0;
  if (matchPosition_ < 0) {
    if ((parts_->Marks & mkQueryFailed) != 0 || stream == nullptr) return 0;
    if (stream->Length() < qk_clnt::kChunkHeader) {
      parts_->Marks |= mkQueryFailed;
      return 0;
    }
    CreateQueriedElements(stream);
    return 0;
  }
  if (stream == nullptr || stream->Length() < qk_clnt::kChunkHeader) {
    parts_->Marks |= mkMatchFailed;
    return qk_err::ecQueryMatchError;
  }
  ApplyMatchAnswers(stream);
  return 0;
}

DWORD CRemoteSection::cbQueryElementsResponseDone(DWORD result) {
  if (parts_ == nullptr) return 0;
  const bool matching = matchPosition_ >= 0;
  if (result == 0) {
    if (!matching && (parts_->Marks & mkQueryFailed) != 0) {
      parts_->Matched.ExclAll();
      // The elements this query made are taken out again.
      if (PCompiler != nullptr)
        for (const auto& [element, index] : parts_->ServerIndexes) PCompiler->GlobalTree.DeleteElement(element);
      parts_->ServerIndexes.clear();
      result = qk_err::ecQueryElementsError;
    } else if (matching && (parts_->Marks & mkMatchFailed) != 0) {
      matchPosition_ = -1;
      result = qk_err::ecQueryMatchError;
    }
  } else if (result == qk_err::ecQueryMatchBadNumberOfElements) {
    parts_->Marks |= mkMatchFailed;
  }
  if (matching && result == 0) {
    if (Synchronised()) {
      parts_->Marks &= ~mkSendElementSet;
    } else {
      if (parts_->Matched.numberOfSetBits < parts_->ByServer.size())
        parts_->Marks |= mkSendElementSet;
      else
        parts_->Marks &= ~mkSendElementSet;
      ArrangeInServerOrder();
    }
  }
  parts_->ByServer.clear();
  matchPosition_ = -1;
  const bool proceed = (parts_->Marks & (mkQueryFailed | mkMatchFailed)) == 0 || Synchronised();
  // Opened last: once the window thread sees the mark it connects with the
  // marks set above, and this thread reads them no more.
  if (result == 0) {
    parts_->OpenedOnce.store(true);
    MarkFromConnection(cmOpened);
  }
  if (proceed) {
    ProceedWithOpening(0, 0, 0, result);
    return result;
  }
  NotifyAsynchronousNetworkError(result, false, false);
  return 0;
}

// After a match the section's elements stand in the order of their server
// indexes, so that the client's index of an element (its rank among the
// connected ones, which alarm events and acknowledgements name) is its
// position in the section. Slots that took no part in the match keep
// their order behind the matched ones.
void CRemoteSection::ArrangeInServerOrder() {
  if (PSection == nullptr) return;
  qk_def::CLWArray& slots = PSection->Elements;
  const DWORD n = slots.count;
  std::unordered_map<qk_expr::CIdTreeElem*, DWORD> slotOf;
  for (DWORD i = 0; i < n; ++i)
    if (qk_expr::CIdTreeElem* slot = PSection->Slot(i)) slotOf.emplace(slot->GetSelf2(), i);
  std::vector<DWORD> from;  // new position -> old position
  std::vector<bool> placed(n, false);
  for (CDataElement* e : parts_->ByServer) {
    if (e == nullptr) continue;
    auto it = slotOf.find(e);
    if (it == slotOf.end() || placed[it->second]) continue;
    placed[it->second] = true;
    from.push_back(it->second);
  }
  for (DWORD i = 0; i < n; ++i)
    if (!placed[i]) from.push_back(i);
  bool moved = false;
  for (DWORD j = 0; j < n; ++j) moved = moved || from[j] != j;
  // A reopening that finds the same server order changes nothing.
  if (!moved) return;
  std::vector<qk_def::TLWord> words(slots.items, slots.items + n);
  for (DWORD j = 0; j < n; ++j) slots.SetIndex(j, words[from[j]]);
  parts_->MoveAttributeElements(from);
}

// --- Callbacks: values -----------------------------------------------------------------------

DWORD CRemoteSection::cbDataChanged() {
  if (parts_ == nullptr) return 0;
  // A section that reads on notification fetches what changed, once for
  // the step that asked; its step's reads end with that update.
  parts_->ServerHeard();
  const DWORD agreed = parts_->AgreedOptions.load();
  if (ReadsOnNotify(agreed))
    return Handler != nullptr && !ProjectStops() && parts_->ReadAsked.exchange(false) ? Handler->clCheckUpdates(0) : 0;
  // A section that reads on request has nothing to ask here: its steps'
  // reads ended when they went out, and the next step asks again.
  return 0;
}

namespace {

// What the items of one received stream share: the table of client
// indexes, the text form and BLOB their values are decoded with, whether
// the server pushes them, and the data area held across a run of stores.
struct TReceiveRun {
  const std::vector<TReceiver>& Receivers;
  const std::vector<TReceiveSite>& Sites;
  const std::uint8_t* Blob = nullptr;
  DWORD BlobLength = 0;
  // The connection's text form is the same for every value of the stream.
  qk_clnt::TTextForm Form{};
  bool Pushed = false;
  DWORD Mask = 0;  // the stream's index mask (CValueStream::Items)
  // The value of the general path: one value decodes them all in turn (the
  // decoder releases or reuses what it held).
  qk_def::TValue Value{};
  char Message[kMessageHigh + 1] = {};
  CReceiveAreaHold Hold;

  TReceiveRun(const std::vector<TReceiver>& receivers, const std::vector<TReceiveSite>& sites)
      : Receivers(receivers), Sites(sites) {}
  TReceiveRun(const TReceiveRun&) = delete;
  TReceiveRun& operator=(const TReceiveRun&) = delete;
  ~TReceiveRun() {
    Hold.Leave();
    qk_def::DoneValue(&Value);
  }
};

// The receiver and position an item of an element names in the table of
// client indexes (count receivers): 0, or ecBadElementIndex when the client
// index names no element or the position (offset) lies outside the
// element's range (a scalar has position 0 only).
DWORD AddressReceived(const TReceiver* receivers, std::size_t count, DWORD client, DWORD offset, const TReceiver*& r,
                      qk::INT& at) {
  if (client >= count || receivers[client].Element == nullptr) return qk_err::ecBadElementIndex;
  r = &receivers[client];
  // A position outside the element's range names nothing.
  if (offset >= r->Positions) return qk_err::ecBadElementIndex;
  if (r->Array) at = static_cast<qk::INT>(r->Low + qk::LONGLONG(offset));
  return 0;
}

// A value received for the element at position `at` (offset: the position
// within an array's range) is stored as received from the network
// (StoreValueErrorStringInternal, the pushed mark as its special flag). This
// runs on the connection's thread: the store takes the element's data area,
// as the kernel's readers do. A value element's slot comes from its
// resolved read area, inside the data area `hold` keeps for the run of
// values; a reported change leaves it before the target's sequence number,
// data event and clients, so they come in item order as for single stores.
bool StoreReceivedValue(const TReceiver& r, const std::vector<TReceiveSite>& sites, qk::INT at, DWORD offset,
                        const qk_def::TValue& value, char* message, bool pushed, CReceiveAreaHold& hold) {
  if (r.Site == kNoReceiveSite) {
    hold.Leave();
    return r.Element->StoreValueErrorStringInternal(kMessageHigh, message, value, at, nullptr, true, pushed,
                                                    qk_expr::kDataAreaNotHeld);
  }
  const TReceiveSite& site = sites[r.Site];
  qk_data::CValueElement* v = r.Value();
  hold.Hold(site.Lock);
  void* slot = nullptr;
  if (!qk_data::CValueElement::AreaSlot(site.Engine, v->IsCommunicated(), r.Area, r.Array,
                                        static_cast<qk::INT>(offset), slot))
    return false;
  bool reported = false;
  if (!v->StoreInDataArea(
          [&](DWORD mode, bool* report) {
            return v->StoreIntoSlot(kMessageHigh, message, value, slot, mode, report, qk_expr::kDataAreaHeld);
          },
          nullptr, true, pushed, reported))
    return false;
  if (r.Target != v) r.Target->MarkModifiedExternally(true);
  if (reported) {
    hold.Leave();
    r.Target->ChangedByStore(at, true);
  }
  return true;
}

// The element objects lie apart and a large section's do not stay in the
// cache: the lines every store reads (the flags, and beside them the dead
// band and limits; the span may straddle two lines) are asked for
// kReceivePrefetchAhead items ahead of the store, while the items before
// them are stored. Asking for a whole chunk's at once measured slower: the
// lines asked for last arrive no sooner, and those of the first items
// still keep their stores waiting. Eight items ahead measured best for the
// call-free loop (against 6, 10, 12 and 16).
constexpr DWORD kReceivePrefetchAhead = 8;

inline void PrefetchReceiver(const TReceiver* receivers, std::size_t count, DWORD client) {
  if (client >= count) return;
  if (const CDataElement* e = receivers[client].Element) {
    __builtin_prefetch(&e->RTFlags, 1);
    __builtin_prefetch(reinterpret_cast<const char*>(&e->HiRange + 1) - 1);
  }
}

// The lines of the first items of a stream of element values, before the
// first is stored (the stores ask for those of the items after them).
[[gnu::noinline]] void PrefetchFirstReceivers(const TReceiveRun& run, const qk_clnt::CValueStream::TItems& items,
                                              DWORD n) {
  const DWORD end = std::min({n, items.Count, kReceivePrefetchAhead});
  for (DWORD p = 0; p < end; ++p)
    PrefetchReceiver(run.Receivers.data(), run.Receivers.size(), items.Numbers[p] & items.Mask);
}

// The receiver of an item of an element whose addressing and wire form
// suit the plain path: AddressReceived's checks passed (client index below
// the table, position within the element's range), a receiver with a site
// (it has an element) and a pointer-free wire form (it decodes without the
// BLOB and cannot fail); null otherwise.
inline const TReceiver* PlainReceiver(const TReceiver* receivers, std::size_t count, DWORD client, DWORD word) {
  if (client >= count) return nullptr;
  const TReceiver* const r = &receivers[client];
  if (r->Site == kNoReceiveSite || (word >> kValueOffsetShift) >= r->Positions ||
      !qk_clnt::IsPointerFreeType(word & qk_clnt::wvTypeMask))
    return nullptr;
  return r;
}

// The loop of the plain path that calls nothing, so that what it keeps
// stays in registers: from `number` on (`left` items, their wire forms
// from `wire` on), while each item names a receiver of the site whose data
// area is held (engine: that site's), its element keeps its values in the
// memory Records names (communication records or bare values), and its
// store is a copy (PlainCopySlot), the item is stored; answers the number
// of the first item it leaves, as it was, to StorePlainRun. The checks are
// PlainReceiver's: the held site is a site, and the types a copy takes are
// pointer-free (decoded here once the slot is known). One instance for
// each memory keeps a single slot look-up in the loop.
template <bool Records>
[[gnu::noinline]] const DWORD* StoreCopiedRun(const TReceiveRun& run, const DWORD* number, std::size_t left,
                                              const std::uint8_t* wire, qk_expr::CExpressionEngine* engine,
                                              std::uint16_t site) {
  const TReceiver* const receivers = run.Receivers.data();
  const std::size_t count = run.Receivers.size();
  const DWORD mask = run.Mask;
  // Checked once here so that AreaSlot's check drops out of the loop.
  if (engine == nullptr) return number;
  // Each item but the last kReceivePrefetchAhead asks for the lines of the
  // item that far ahead of it.
  for (; left != 0; --left, ++number, wire += qk_clnt::kWireValue) {
    if (left > kReceivePrefetchAhead) PrefetchReceiver(receivers, count, number[kReceivePrefetchAhead] & mask);
    const DWORD client = *number & mask;
    if (client >= count) [[unlikely]] break;
    const TReceiver& r = receivers[client];
    const DWORD word = vnet::GetLE32(wire);
    const DWORD offset = word >> kValueOffsetShift;
    if (r.Site != site) [[unlikely]] break;
    // The store of the item at position `at` of its element (direct: the
    // receiver is Direct). Written out twice below, so that a direct
    // receiver's store, the common one, keeps neither the position nor the
    // target in a register.
    auto store = [&](DWORD at, bool direct) {
      qk_data::CValueElement* const v = r.Value();
      if (v->IsCommunicated() != Records) [[unlikely]] return false;
      const DWORD type = word & qk_clnt::wvTypeMask;
      void* const found = v->PlainCopySlot(engine, r.Area, static_cast<qk::INT>(at), type, run.Pushed);
      if (found == nullptr) [[unlikely]] return false;
      qk_def::TValue value{};
      qk_clnt::DecodePointerFreeWireValue(type, wire, &value);
      v->CopyIntoPlainSlot(found, value, true);
      if (!direct && r.Target != v) r.Target->MarkModifiedExternally(true);
      return true;
    };
    // A direct receiver's only position is 0 (Positions is 1): its slot is
    // the area's first, as for an array's position 0.
    if (r.Direct) [[likely]] {
      if (offset != 0 || !store(0, true)) [[unlikely]] break;
    } else if (offset >= r.Positions || !store(offset, false)) [[unlikely]] {
      break;
    }
  }
  return number;
}

// Stores the items of a stream of element values (not attributes) from
// position p on while each is a common one; answers the position of the
// first that is not (n when none is left), which then takes the general
// path. A common item names a value element with a site, by a pointer-free
// wire form (PlainReceiver), and the element's store is a plain assignment
// into a slot of the value's type (no dead band, limits or change
// detection: nothing compared, nothing reported, no step outside the data
// area): it is stored as StoreReceivedValue would store it, with nothing in
// between. An item that is not common is left as it was. Runs of items of
// one site whose stores are copies go through StoreCopiedRun; the item it
// leaves is taken here, with what may call (taking the site's data area,
// the assignment with conversion, the pushed-value notice).
[[gnu::noinline]] DWORD StorePlainRun(TReceiveRun& run, const qk_clnt::CValueStream::TItems& items, DWORD p,
                                      DWORD n) {
  // Read once: nothing stored below changes them. The items are walked
  // within the count both of the stream's accessors answer for; an item
  // beyond it goes to the general path, which asks the accessors.
  const TReceiver* const receivers = run.Receivers.data();
  const std::size_t count = run.Receivers.size();
  const DWORD end = std::min(n, items.Count);
  // The site whose data area this loop took, and its engine. A site always
  // names the same lock, and only this loop changes the hold while it
  // runs, so an item of the same site finds its lock held. The first item
  // asks the hold (the general path may have left it).
  std::uint16_t site = kNoReceiveSite;
  qk_expr::CExpressionEngine* engine = nullptr;
  // The memory of the element the last item was stored in (or opened the
  // site's run): the call-free loop that is tried next. An item of the
  // other memory leaves that loop and is stored here, and the loop of its
  // memory takes over after it.
  bool records = false;
  while (p < end) {
    if (site != kNoReceiveSite) {
      const DWORD* const number = items.Numbers + p;
      const std::uint8_t* const wire = items.Values + qk_clnt::kWireValue * p;
      const DWORD* const stopped = records ? StoreCopiedRun<true>(run, number, end - p, wire, engine, site)
                                           : StoreCopiedRun<false>(run, number, end - p, wire, engine, site);
      if ((p = static_cast<DWORD>(stopped - items.Numbers)) == end) break;
    }
    const std::uint8_t* const wire = items.Values + qk_clnt::kWireValue * p;
    const DWORD word = vnet::GetLE32(wire);
    const TReceiver* const r = PlainReceiver(receivers, count, items.Numbers[p] & items.Mask, word);
    if (r == nullptr) break;
    if (r->Site != site) {
      // The item opens a run of its site: the call-free loop of its
      // element's memory tries it first, and it comes back here (its site
      // now held, so this branch is not taken again) only when that loop
      // leaves it.
      site = r->Site;
      run.Hold.Hold(run.Sites[site].Lock);
      engine = run.Sites[site].Engine;
      records = r->Value()->IsCommunicated();
      continue;
    }
    qk_data::CValueElement* const v = r->Value();
    void* slot = nullptr;
    qk_def::TValue value{};
    qk_clnt::DecodePointerFreeWireValue(word & qk_clnt::wvTypeMask, wire, &value);
    if (!qk_data::CValueElement::AreaSlot(engine, v->IsCommunicated(), r->Area, r->Array,
                                          static_cast<qk::INT>(word >> kValueOffsetShift), slot) ||
        !v->StorePlainIntoSlot(value, slot, true, run.Pushed))
      break;
    if (r->Target != v) r->Target->MarkModifiedExternally(true);
    records = v->IsCommunicated();
    ++p;
  }
  return p;
}

// The general path of an item of an element: its value decoded into the
// run's value, then stored as its attribute and its addressing (what
// AddressReceived answered) say. Out of line: the plain path's loop keeps
// its registers.
[[gnu::noinline]] DWORD StoreReceivedItem(TReceiveRun& run, const std::uint8_t* wire, const TReceiver* r,
                                          DWORD attribute, qk::INT at, DWORD offset, DWORD addressed) {
  if (qk_clnt::DecodeWireValue(wire, run.Blob, run.BlobLength, run.Form, &run.Value) != 0)
    return qk_err::ecUnableToSetValue;
  if (addressed != 0) return addressed;
  if (attribute != 0) {
    run.Hold.Leave();
    if (!r->Element->SetAttributeErrorStringInternal(kMessageHigh, run.Message, run.Value, at, attribute, true,
                                                     false))
      return qk_err::ecUnableToSetValue;
    return 0;
  }
  if (!StoreReceivedValue(*r, run.Sites, at, offset, run.Value, run.Message, run.Pushed, run.Hold))
    return qk_err::ecUnableToStoreValue;
  return 0;
}

// An item of a stream of the section's own attributes: the attribute
// number is the item; the section's common container holds them.
[[gnu::noinline]] DWORD StoreReceivedSectionAttribute(TReceiveRun& run, const std::uint8_t* wire, DWORD item,
                                                      qk_expr::CDataElementSection* section) {
  if (qk_clnt::DecodeWireValue(wire, run.Blob, run.BlobLength, run.Form, &run.Value) != 0)
    return qk_err::ecUnableToSetValue;
  CDataElement* holder = section != nullptr ? section->CommonContainer : nullptr;
  run.Hold.Leave();
  if (holder == nullptr || item == 0 || item >= kAttributeNumbers ||
      !holder->SetAttributeErrorStringInternal(kMessageHigh, run.Message, run.Value, 0, item, true, false))
    return qk_err::ecUnableToSetValue;
  return 0;
}

}  // namespace

DWORD CRemoteSection::StoreReceived(qk_clnt::CValueStream* values, qk_clnt::CCommonStream* blob) {
  const DWORD kind = values->Kind();
  const bool attributeForm = (kind & vsAttributeForm) != 0;
  const bool sectionAttributes = attributeForm && (kind & vsSectionAttributes) != 0;
  TReceiveRun run(parts_->ClientOrder, parts_->ReceiveSites);
  run.Pushed = (parts_->Marks & mkServerPushes) != 0;
  run.Blob = blob != nullptr ? blob->Bytes() : nullptr;
  run.BlobLength = blob != nullptr ? blob->Length() : 0;
  run.Form = Handler != nullptr ? Handler->TextForm() : qk_clnt::TTextForm{};
  const DWORD n = values->GetNumberOfItems();
  const qk_clnt::CValueStream::TItems items = values->Items();
  run.Mask = items.Mask;
  if (!attributeForm) PrefetchFirstReceivers(run, items, n);
  for (DWORD p = 0; p < n; ++p) {
    // Values of elements run the plain path until an item needs more.
    if (!attributeForm && (p = StorePlainRun(run, items, p, n)) == n) break;
    const std::uint8_t* wire = values->ValueOfItem(p);
    if (wire == nullptr) return qk_err::ecBadElementIndex;
    const DWORD index = values->GetIndexOfItem(p);
    DWORD result = 0;
    if (sectionAttributes) {
      result = StoreReceivedSectionAttribute(run, wire, index, PSection);
    } else {
      const DWORD client = attributeForm ? index >> kValueOffsetShift : index;
      const DWORD attribute = attributeForm ? index & (kAttributeNumbers - 1) : 0;
      const DWORD offset = vnet::GetLE32(wire) >> kValueOffsetShift;
      const TReceiver* r = nullptr;
      qk::INT at = 0;
      const DWORD addressed = AddressReceived(run.Receivers.data(), run.Receivers.size(), client, offset, r, at);
      result = StoreReceivedItem(run, wire, r, attribute, at, offset, addressed);
    }
    if (result != 0) return result;
  }
  return 0;
}

DWORD CRemoteSection::cbUpdateChangedData(qk_clnt::CValueStream* values, qk_clnt::CCommonStream* blob) {
  if (parts_ == nullptr) return 0;
  if (values == nullptr || (values->Kind() & kWrittenValuesKind) != kWrittenValuesKind ||
      qk_clnt::IndexWidth(values->Kind()) == 0) {
    qk_expr::AssertionFailed("value stream");
    return qk_err::ecGenericCompileError;
  }
  // Pushed updates are taken as they come; an answer to a read waits until
  // no step runs.
  if ((parts_->Marks & mkServerPushes) == 0) {
    parts_->ServerHeard();
    parts_->HoldChunk(*values, blob);
    return 0;
  }
  // A copy of a pair that serves keeps its own values: what its peer
  // pushes while it still takes itself for the active one after a stall
  // is not stored, as its held answers are not.
  if (ServesAsActiveCopy()) return 0;
  parts_->Communicator.BeginPushedUpdate();
  const DWORD r = StoreReceived(values, blob);
  parts_->Communicator.EndPushedUpdate();
  return r;
}

DWORD CRemoteSection::cbChangedDataUpdated(DWORD result) {
  if (parts_ == nullptr) return 0;
  if ((parts_->Marks & mkServerPushes) == 0) {
    parts_->AnswerEnded(qk_err::IsSuccess(result));
    parts_->ReadAnswered();
    // The empty answer to a change notification says the values the
    // section holds are the server's current ones: the step's reads are
    // complete. Elsewhere it completes nothing.
    const bool current = result == stNoChange && ReadsOnNotify(parts_->AgreedOptions.load());
    parts_->Communicator.FinalizeReading(current ? 0 : result);
    parts_->Communicator.NotifyInputFinalized();
  }
  if (!qk_err::IsSuccess(result)) return result;
  if ((parts_->Marks & mkPeriodic) != 0 && updatePeriod_ > 0) nextUpdateTime_ += static_cast<qk::ULONGLONG>(updatePeriod_);
  return 0;
}

DWORD CRemoteSection::cbConfirmWrittenData(DWORD request, qk_clnt::CIndexStream* ids, qk_clnt::CCommonStream* codes) {
  if (parts_ == nullptr) return 0;
  if (ids == nullptr || (ids->Kind() & qk_clnt::skIndex) == 0 || qk_clnt::IndexWidth(ids->Kind()) == 0) {
    qk_expr::AssertionFailed("index stream");
    return qk_err::ecGenericCompileError;
  }
  // The codes of valued confirmations: one 4-byte number an identifier.
  std::unique_ptr<qk_clnt::CIndexStream> codeView;
  if (codes != nullptr) {
    if ((codes->Kind() & qk_clnt::skIndex) == 0 || qk_clnt::IndexWidth(codes->Kind()) != 4) {
      qk_expr::AssertionFailed("error stream");
      return qk_err::ecGenericCompileError;
    }
    codeView = std::make_unique<qk_clnt::CIndexStream>(codes->Bytes(), codes->Length());
  }
  const DWORD n = ids->GetNumberOfItems();
  const DWORD valued = codeView != nullptr ? codeView->GetNumberOfItems() : 0;
  std::lock_guard<std::mutex> lock(parts_->WriteLock);
  for (DWORD p = 0; p < n; ++p) {
    const DWORD id = ids->GetIndexOfItem(p);
    // A number that names no waiting write of this section is ignored.
    if (id == 0 || id > parts_->Writes.size() || parts_->Writes[id - 1].Record == nullptr) continue;
    TRemoteSectionParts::TWrite& w = parts_->Writes[id - 1];
    if (codeView != nullptr) {
      if (p >= valued) continue;
      parts_->EndWrite(w.Record, codeView->GetIndexOfItem(p), false);
    } else if (request >= w.Request) {
      parts_->EndWrite(w.Record, 0, false);
    } else {
      continue;
    }
    parts_->ClearWrite(id - 1);
  }
  parts_->WritesConfirmed();
  return 0;
}

DWORD CRemoteSection::cbWrittenDataConfirmed(DWORD request, DWORD result) {
  if (parts_ == nullptr) return result;
  {
    // Whatever this request, and those before it, left unconfirmed is
    // finished by the result; the writes of later requests, already on
    // their way, wait for their own.
    std::lock_guard<std::mutex> lock(parts_->WriteLock);
    for (DWORD slot = 0; slot < parts_->Writes.size(); ++slot) {
      const TRemoteSectionParts::TWrite& w = parts_->Writes[slot];
      if (w.Record == nullptr || w.Request > request) continue;
      parts_->EndWrite(w.Record, result, true);
      parts_->ClearWrite(slot);
    }
    parts_->WritesConfirmed();
  }
  parts_->Communicator.NotifyOutputFinalized();
  return result;
}

// --- Alarms -------------------------------------------------------------------------------------

DWORD CRemoteSection::clAlarmStartConfirmation() {
  if (parts_ == nullptr || parts_->Alarms == nullptr || (parts_->ConnectOptions & rcAlarms) == 0 ||
      Handler == nullptr)
    return qk_err::ecClientIsUnableToConfirmAlarms;
  parts_->Alarms->SetHandler(Handler);
  const DWORD r = parts_->Alarms->StartStoring(0);
  parts_->AlarmStreamReady = r == 0;
  return r;
}

DWORD CRemoteSection::clAlarmConfirm(CDataElement* element, const qk_expr::TAlarmConfirmationRequest* request) {
  if (parts_ == nullptr || !parts_->AlarmStreamReady || request == nullptr) return qk_err::ecClientIsUnableToConfirmAlarms;
  const DWORD index = ServerIndexOf(element);
  if (index == kNoItem) return qk_err::ecBadElementIndex;  // not an element of this connection
  return parts_->Alarms->AddConfirmation(static_cast<std::uint8_t>(request->Alarm), request->ConfirmationUTC(), index);
}

DWORD CRemoteSection::clAlarmConfirmed() {
  if (parts_ == nullptr || !parts_->AlarmStreamReady) return qk_err::ecClientIsUnableToConfirmAlarms;
  parts_->AlarmStreamReady = false;
  return parts_->Alarms->Stop(0);
}

// Hands an alarm record of the server to the project's queue, which gives
// it to the alarm system on the window thread.
DWORD CRemoteSection::QueueAlarmRecord(CAlarmNotification* record) {
  CWorkQueues* queues = Manager != nullptr ? Manager->GetWorkQueues() : nullptr;
  if (queues == nullptr) {
    delete record;
    return 0;
  }
  record->Compiler = PCompiler;
  record->Kind = kAlarmEventNotification;
  queues->RegisterAlarmNotification(record);
  return 0;
}

DWORD CRemoteSection::cbAlarmStartNotification() {
  auto* record = new CAlarmNotification();
  record->Start = true;
  return QueueAlarmRecord(record);
}

DWORD CRemoteSection::cbAlarmNotify(qk_clnt::CAlarmEventStream* events) {
  if (events == nullptr || events->Kind() != qk_clnt::skAlarmEvents || events->Length() < qk_clnt::kStreamHeader) {
    qk_expr::AssertionFailed("alarm event stream");
    return qk_err::ecGenericCompileError;
  }
  auto* record = new CAlarmNotification();
  record->Section = PSection;
  record->Data.assign(events->Bytes(), events->Bytes() + events->Length());
  record->User = AlarmSourceText();
  return QueueAlarmRecord(record);
}

// Who raised the server's alarm events: the user logged in at the current
// server and, for a server found on the network, "@" and its computer.
std::string CRemoteSection::AlarmSourceText() const {
  const qk_expr::CServerListElem* server = PCurrentServer;
  if (server == nullptr) return std::string();
  std::string text = server->LoginName != nullptr && server->LoginName->length != 0
                         ? std::string(server->LoginName->Chars(), server->LoginName->length)
                         : std::string(kLoggedOutUser);
  const auto* remote = static_cast<const qk_clnt::CSectionTreeElem*>(server->RemoteObject);
  if (remote != nullptr && remote->server != nullptr && remote->server->hostName != nullptr) {
    text += kAlarmSourceComputer;
    text.append(remote->server->hostName->Chars(), remote->server->hostName->length);
  }
  return text;
}

DWORD CRemoteSection::cbAlarmNotified() {
  auto* record = new CAlarmNotification();
  record->End = true;
  return QueueAlarmRecord(record);
}

void CAlarmNotifyReceiver::StartDENotifying(qk_expr::TDENotifyKind, bool, void*) {
  if (Section != nullptr) Section->clAlarmStartConfirmation();
}

void CAlarmNotifyReceiver::DENotify(qk_expr::TDENotifyKind, CDataElement* element, void* data) {
  if (Section != nullptr) Section->clAlarmConfirm(element, static_cast<const qk_expr::TAlarmConfirmationRequest*>(data));
}

void CAlarmNotifyReceiver::DENotified(qk_expr::TDENotifyKind) {
  if (Section != nullptr) Section->clAlarmConfirmed();
}

// --- Callbacks: hints -------------------------------------------------------------------------

DWORD CRemoteSection::cbDataHint(DWORD kind, const qk::BYTE* data, DWORD length) {
  if (PCurrentServer == nullptr || kind != kLoginHintKind || data == nullptr || length < 4) return 0;
  const DWORD login = vnet::GetLE32(data);
  if (login >= kHintUserFirst && login <= kHintUserLast) {
    // A 16-bit text up to its 0, within the hint and at most 63 characters.
    char name[kLoginHintNameMax + 1] = {};
    DWORD n = 0;
    for (DWORD at = 4; at + 2 <= length && n < kLoginHintNameMax; at += 2) {
      const std::uint16_t unit = static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
      if (unit == 0) break;
      const int b = qk::UnicodeToCp1250(unit);
      name[n++] = static_cast<char>(b < 0 ? '?' : b);
    }
    utilkit::DStrAssignChars(PCurrentServer->LoginName, name, n);
  } else if (login >= kHintLoggedOutFirst && login <= kHintLoggedOutLast) {
    utilkit::DStrAssignChars(PCurrentServer->LoginName, kLoggedOutUser, sizeof kLoggedOutUser - 1);
  }
  return 0;
}

// --- History -------------------------------------------------------------------------------

CDBCache* CRemoteSection::HistoryCache() { return parts_ != nullptr ? &parts_->History : nullptr; }

qk_expr::CRemoteSectionLink* CRemoteSection::SectionLink() { return parts_ != nullptr ? &parts_->Link : nullptr; }

DWORD CRemoteSection::dbGetAlarmEvent(CDataElement* element, DWORD flags, const qk_def::CUTC* time,
                                      qk_expr::TSequentialState* state, DWORD requestValue,
                                      qk_expr::CHistoricalValueInfo* info) {
  if (parts_ == nullptr || info == nullptr) return qk_err::ecDBGenericError;
  const DWORD serverIndex = ServerIndexOf(element);
  if (serverIndex == kNoItem) return qk_err::ecDBGenericError;
  return parts_->History.dbGetTableValue(element, serverIndex, Handler, flags, time, state, requestValue, *info,
                                         nullptr);
}

DWORD CRemoteSection::dbGetHistoricalValue(CDataElement* element, qk_def::TValue* value, DWORD flags,
                                           const qk_def::CUTC* time, qk_expr::TSequentialState* state,
                                           DWORD requestValue, qk_expr::CHistoricalValueInfo* info) {
  if (parts_ == nullptr) return qk_err::ecDBGenericError;
  const DWORD serverIndex = ServerIndexOf(element);
  if (serverIndex == kNoItem) return qk_err::ecDBGenericError;
  // The cache fills a record of its own; the caller's gets what the
  // outcome warrants.
  qk_expr::CHistoricalValueInfo own;
  qk_def::TValue found{};
  const bool range = (flags & hrTimeRange) != 0;
  const DWORD r = parts_->History.dbGetTableValue(element, serverIndex, Handler, flags, time, state, requestValue,
                                                  own, range ? nullptr : &found);
  if (r == 0 && !range && value != nullptr) {
    qk_def::DoneValue(value);
    *value = found;
    found = qk_def::TValue{};
  }
  qk_def::DoneValue(&found);
  if (info == nullptr) return r;
  if (r == 0 || r == qk_err::ecDBNoData) {
    *info = own;
  } else {
    info->SequentialState.Position = own.SequentialState.Position;
    info->SequentialState.Words[0] = own.SequentialState.Words[0];
    info->SequentialState.Time = own.SequentialState.Time;
    info->UTC = own.UTC;
    info->PrevUTC = own.PrevUTC;
    info->NextUTC = own.NextUTC;
  }
  return r;
}

DWORD CRemoteSection::cbdbTimeRangeGot(DWORD request, DWORD result, const qk_def::CUTC& first,
                                       const qk_def::CUTC& last) {
  return parts_ != nullptr ? parts_->History.cbdbTimeRangeGot(request, result, first, last) : 0;
}

DWORD CRemoteSection::cbdbStartGetTableValueResponse(DWORD request, DWORD flags, DWORD startIndex) {
  return parts_ != nullptr ? parts_->History.cbdbStartGetTableValueResponse(request, flags, startIndex) : 0;
}

DWORD CRemoteSection::cbdbGetTableValue(DWORD request, qk_clnt::CCommonStream* records,
                                        qk_clnt::CCommonStream* blob) {
  return parts_ != nullptr ? parts_->History.cbdbGetTableValue(request, records, blob, Handler) : 0;
}

DWORD CRemoteSection::cbdbGetTableValueResponseDone(DWORD request, DWORD result) {
  return parts_ != nullptr ? parts_->History.cbdbGetTableValueResponseDone(request, result) : 0;
}

void CRemoteSection::dbClientNotify(DWORD request) {
  if (parts_ == nullptr) return;
  qk_expr::THistoryNotify record;
  const void* asked = nullptr;
  const qk_expr::TDENotifyKind kind = parts_->History.FinishAnswer(request, record, asked);
  if (kind == kNoHistoryAnswer || asked == nullptr) return;
  // The cache names the element only; it is told only while it is still
  // one of this section's.
  auto it = parts_->ServerIndexes.find(static_cast<CDataElement*>(const_cast<void*>(asked)));
  if (it == parts_->ServerIndexes.end()) return;
  CWorkQueues* queues = Manager != nullptr ? Manager->GetWorkQueues() : nullptr;
  if (queues != nullptr) queues->dbClientNotify(it->first, kind, record);
}

}  // namespace qk_main
