// The client side of an imported data section: the remote section learns
// or matches the elements of the section its server serves, connects with
// the options the section's data flow asks for (sending the set of the
// elements it uses in pieces), receives changed values into its elements,
// sends the values the kernel writes and takes their confirmations, and
// reads the server's hints. The remote element (qk_main/elements.h)
// chooses, opens and reopens the server; the callback interface here
// forwards the connection's callbacks to the section.
//
// Ownership: the manager's element tree owns the section and ends it with
// Done, without its destructor; everything the section owns (serializers,
// its kernel communicator, element sets, the table of waiting writes) is
// therefore made in Init and freed in Done. The data elements belong to
// the data section.
// Threads: phases, requests and the opening run on the manager's window
// thread; callbacks come on the network thread of a network server, on the
// caller's thread for a server of this process. The table of waiting
// writes has its own lock; the communicator takes its list lock.
// Errors: status codes of qk_err (0, an error; callbacks give 0 or the
// error that ends the exchange).
#pragma once

#include <cstdint>
#include <string>

#include "qk_main/elements.h"
#include "qk_net/adphandler.h"
#include "qk_net/bitset.h"
#include "qk_expr/notifier.h"
#include "qk_expr/notify.h"

namespace qk_expr {
class CDataElement;
class CRemoteSectionLink;
}
namespace qk_data {
class CRemoteClientCommunicator;
}
namespace qk_core {
struct CCommunicatedValue;
}

namespace qk_main {

class CRemoteSection;
class CAlarmNotification;
class CDBCache;
struct TRemoteSectionParts;

// Connect options a remote section sends (what each asks of the server).
inline constexpr DWORD rcServerDriven = 1u << 0;      // the server pushes changes each time step
inline constexpr DWORD rcElementSetFollows = 1u << 1;  // the elements to connect follow as a bit set
inline constexpr DWORD rcNoMarking = 1u << 4;          // no marking mode for this client
inline constexpr DWORD rcSectionAttributes = 1u << 5;  // the section's attributes at connect
inline constexpr DWORD rcAttributesFollow = 1u << 6;   // an attribute connection follows
inline constexpr DWORD rcAlarms = (1u << 7) | (1u << 8);
// Connection flags of the section (data_flow_mode): use_current_values
// (also set with server_driven) and server_driven.
inline constexpr DWORD dfUseCurrentValues = 1u << 3;
inline constexpr DWORD dfServerDriven = 1u << 4;
// Kind bit that every remote section carries.
inline constexpr DWORD kRemoteSectionKindBit = 1u << 23;
// The bytes of an element set that one bit stream carries.
inline constexpr DWORD kElementSetPiece = 8192;
// Kinds of the bit streams of the element and attribute sets.
inline constexpr DWORD kElementSetStreamKind = 6;
inline constexpr DWORD kAttributeSetStreamKind = 10;
// Longest element name of a query answer (characters).
inline constexpr DWORD kRemoteElementNameHigh = 63;
// The update period before the server announced one.
inline constexpr qk::INT kUpdatePeriodUnknown = -2;
// The login kinds of a server's data hint whose text names the user, and
// the name a logged-out server takes.
inline constexpr char kLoggedOutUser[] = "none";
// Attributes the section asks for with alarms, and the attributes that are
// asked only once, at connect.
inline constexpr DWORD kAlarmAttributes[] = {97, 98};
inline constexpr DWORD kAttributesAskedOnce[] = {22,  27,  28,  29,  42,  47,  66,  69,  70,  86,  87,
                                                 95,  96,  115, 116, 117, 118, 119, 120, 121, 122, 132};
// The range of attribute numbers a check accepts.
inline constexpr DWORD kFirstCheckedAttribute = 2;
inline constexpr DWORD kLastCheckedAttribute = 145;

// The callbacks of a remote section's connection, forwarded to the
// section; the ones no section answers keep the protocol's defaults.
class CClientCallbackDataInterface : public qk_clnt::CADPCallbackInterface {
 public:
  CRemoteSection* Section = nullptr;
  void Init(CRemoteSection* section) { Section = section; }
  void Done() override;

  DWORD cbOpened(DWORD handle, DWORD openWord, DWORD options) override;
  void cbServerAnswered() override;
  DWORD cbOpenedHint(DWORD kind, const qk::BYTE* bytes, DWORD count) override;
  DWORD cbStartQueryElementsResponse(DWORD count) override;
  DWORD cbQueryElementsResponse(qk_clnt::CChunkedStream* items) override;
  DWORD cbQueryElementsResponseDone(DWORD result) override;
  DWORD cbClosed(qk::BYTE flag, bool release, DWORD reason) override;
  DWORD cbConnected(DWORD result, DWORD state) override;
  DWORD cbDataChanged() override;
  DWORD cbStartUpdatingChangedData(DWORD userId, qk::BYTE flag) override;
  DWORD cbUpdateChangedData(DWORD userId, qk_clnt::CValueStream* values, qk_clnt::CCommonStream* blob) override;
  DWORD cbChangedDataUpdated(DWORD userId, DWORD result) override;
  DWORD cbStartConfirmWrittenData(DWORD userId, qk::BYTE flag) override;
  DWORD cbConfirmWrittenData(DWORD userId, qk_clnt::CIndexStream* ids, qk_clnt::CCommonStream* codes) override;
  DWORD cbWrittenDataConfirmed(DWORD userId, DWORD result) override;
  DWORD cbAlarmStartNotification(DWORD userId) override;
  DWORD cbAlarmNotify(DWORD userId, qk_clnt::CAlarmEventStream* events) override;
  DWORD cbAlarmNotified(DWORD userId, DWORD result) override;
  DWORD cbDataHint(DWORD kind, const qk::BYTE* bytes, DWORD count) override;
  DWORD cbDisconnected(qk::BYTE flag, DWORD reason) override;
  // The server's history answers, for the section's history cache.
  DWORD cbdbTimeRangeGot(DWORD userId, DWORD result, DWORD reserved, qk_def::CUTC first, qk_def::CUTC last) override;
  DWORD cbdbStartGetTableValueResponse(DWORD userId, DWORD flags, DWORD startIndex) override;
  DWORD cbdbGetTableValue(DWORD userId, qk_clnt::CCommonStream* records, qk_clnt::CCommonStream* blob) override;
  DWORD cbdbGetTableValueResponseDone(DWORD userId, DWORD result) override;
};

// The application's confirmations of the alarms of a remote section's
// elements (notification kind 5), sent to the server by the section.
class CAlarmNotifyReceiver : public qk_expr::CDataElementNotifyReceiver {
 public:
  CRemoteSection* Section = nullptr;
  qk_expr::TReceiverHandle Registration = qk_expr::kNoReceiver;

  void StartDENotifying(qk_expr::TDENotifyKind kind, bool immediate, void* data) override;
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement* element, void* data) override;
  void DENotified(qk_expr::TDENotifyKind kind) override;
  bool ConvertNotifyData(qk_expr::TDENotifyKind, qk_expr::TDENotifyKind, qk_expr::CDataElement*, void*, void*,
                         DWORD) override {
    return false;
  }
};

class CRemoteSection : public CRemoteElement {
 public:
  // Kind bits read from the section (scheduled, archive, alarms).
  static constexpr DWORD kScheduled = 1u << 20;
  static constexpr DWORD kArchive = 1u << 21;
  static constexpr DWORD kAlarms = 1u << 22;

  // The data section's data-flow word as the engine gives it (bit 1:
  // server-driven).
  DWORD DataFlow = 0;

  CRemoteSection();

  // The remote element's Init, then the section's own parts (see the file
  // comment) and JoinLocalClient.
  void Init(CProjectManager* manager, CProjectElement* owner, qk_expr::CDataElementSection* section);
  // LeaveLocalClient, frees every owned part, then the remote element's Done.
  void Done() override;
  TProjectElementKind GetKind() override { return pekRemoteSection; }
  // The owning module's file path.
  void GetFilePath(DWORD high, char* buf) override;
  // The base text; for ecQueryMatchBadNumberOfElements with a current
  // server, " -- " and the server attribute as source text (its password
  // left out).
  void GetErrorMessage(DWORD code, DWORD high, char* buf) override;

  // The communicator joins the compiler's kernel; 0.
  DWORD JoinLocalClient();
  void LeaveLocalClient();

  // Phase 3: the elements no source line uses are dropped (the element set
  // then goes with the connect); a section left empty counts as connected
  // at once (warning ecEmptySectionWillNotBeConnected).
  DWORD CompileCode() override;

  // --- Requests --------------------------------------------------------------------
  // The server's element list (ecClientNotOpened without an opened handler).
  DWORD clQueryElements();
  // Every element of the section sent for matching.
  DWORD clQueryAndMatchElements();
  // Asks the server to announce changes (the communicator asks for values).
  DWORD clUpdateRequestNotify();
  // The attribute set and the attribute-element set, in pieces.
  DWORD ConnectAttributes();
  // Attributes the client takes from the server: checked ones must exist
  // for the section's elements (numbers 2 to 145), unchecked are taken as
  // given. Every element is included.
  void RegisterInternallyUsedAttributes(bool check, const qk_clnt::TAttributeSet& attributes);
  // One attribute of one element that the application's expressions read
  // (its number taken as given): the element alone joins the
  // attribute-element set.
  void RecordUsedAttribute(qk_expr::CDataElement* element, DWORD attribute);
  // 1, 2 or 4 bytes by the number of elements matched when the section
  // last connected (1 before), and the stream kind. Any thread.
  DWORD GetStreamItemSize();
  DWORD GetStreamItemSizeKind();

  // Alarm confirmations of the application: the start (the connection
  // must take alarms, else ecClientIsUnableToConfirmAlarms), one per
  // confirmed alarm, and the end.
  DWORD clAlarmStartConfirmation();
  DWORD clAlarmConfirm(qk_expr::CDataElement* element, const qk_expr::TAlarmConfirmationRequest* request);
  DWORD clAlarmConfirmed();

  // --- Callbacks (from CClientCallbackDataInterface) ------------------------------
  // The server's alarm events go to the project's queue (a record each for
  // the start, every chunk and the end).
  DWORD cbAlarmStartNotification();
  DWORD cbAlarmNotify(qk_clnt::CAlarmEventStream* events);
  DWORD cbAlarmNotified();
  DWORD cbOpenedHint(DWORD kind, const qk::BYTE* data, DWORD length);
  DWORD cbStartQueryElementsResponse(DWORD count);
  DWORD cbQueryElementsResponse(qk_clnt::CChunkedStream* stream);
  DWORD cbQueryElementsResponseDone(DWORD result);
  DWORD cbDataChanged();
  DWORD cbUpdateChangedData(qk_clnt::CValueStream* values, qk_clnt::CCommonStream* blob);
  DWORD cbChangedDataUpdated(DWORD result);
  DWORD cbConfirmWrittenData(DWORD request, qk_clnt::CIndexStream* ids, qk_clnt::CCommonStream* codes);
  DWORD cbWrittenDataConfirmed(DWORD request, DWORD result);
  DWORD cbDataHint(DWORD kind, const qk::BYTE* data, DWORD length);

  // --- History ----------------------------------------------------------------------
  // The section's elements ask their history here (the data section's
  // remote link forwards it); each request is answered from the section's
  // history cache or sent to the server (qk_main/history_cache.h). time:
  // null for a sequential request that continues from state. An element
  // the server does not know (no server index) is a bad request
  // (ecDBGenericError).
  // A value: the found value and information; "no data" gives the
  // information; any other code only the information's index, buffer
  // number and times (the failure mark of a failed sending among them).
  DWORD dbGetHistoricalValue(qk_expr::CDataElement* element, qk_def::TValue* value, DWORD flags,
                             const qk_def::CUTC* time, qk_expr::TSequentialState* state, DWORD requestValue,
                             qk_expr::CHistoricalValueInfo* info);
  // An alarm event (flags with hrAlarms), straight from the cache.
  DWORD dbGetAlarmEvent(qk_expr::CDataElement* element, DWORD flags, const qk_def::CUTC* time,
                        qk_expr::TSequentialState* state, DWORD requestValue, qk_expr::CHistoricalValueInfo* info);
  // Nothing of a remote element's history is kept beyond the cache, which
  // retires its buffers by itself: nothing to sweep.
  void dbSweep(qk_expr::CDataElement*) {}
  // The server's answers (connection thread), handed to the cache.
  DWORD cbdbTimeRangeGot(DWORD request, DWORD result, const qk_def::CUTC& first, const qk_def::CUTC& last);
  DWORD cbdbStartGetTableValueResponse(DWORD request, DWORD flags, DWORD startIndex);
  DWORD cbdbGetTableValue(DWORD request, qk_clnt::CCommonStream* records, qk_clnt::CCommonStream* blob);
  DWORD cbdbGetTableValueResponseDone(DWORD request, DWORD result);
  // The answer of a cache buffer is complete (message kMsgDBClientNotify,
  // window thread): the buffer is finished and, when the element that
  // asked is still one of this section's, its engine notifies the
  // element's receivers of the kind (values or the time range).
  void dbClientNotify(DWORD request);
  // The section's history cache (null before Init and after Done).
  CDBCache* HistoryCache();
  // What the data section's PRemoteSection names, so that its elements
  // reach this section (connection state, history); made by Init, ended
  // by Done. The section does not set it itself: the data section may end
  // before it, so whoever links the two unlinks them.
  qk_expr::CRemoteSectionLink* SectionLink();

  // --- State ------------------------------------------------------------------------
  // The server indexes of the elements this client uses.
  const qk_def::CLongBitset& Matched() const;
  // The element's index at the server; kNoItem when it has none.
  DWORD ServerIndexOf(qk_expr::CDataElement* element) const;
  // The connect options the section asked for at its last connection.
  DWORD ConnectOptions() const;
  // The flags of the last connection, as the communicator reads them: the
  // options the server granted at open (a markable section: the client
  // asks for the values it wants and the server marks them) with the
  // asked ones.
  DWORD ConnectionFlags() const;
  // The options the server granted at open (connection thread); they join
  // the connection's flags at the next connect.
  void TakeGrantedOptions(DWORD options);
  // The update period the server announced (kUpdatePeriodUnknown: none).
  qk::INT UpdatePeriod() const;
  // Whether the element set is sent at connecting.
  bool SendsElementSet() const;
  qk_data::CRemoteClientCommunicator* Communicator();
  // The section's communicator becomes the element's value source (what
  // the application writes goes to the server); a constant gets none.
  void GiveValueSource(qk_expr::CDataElement* e);
  // The element's values are its own again: it leaves the communicator
  // when that is its value source.
  void TakeBackValueSource(qk_expr::CDataElement* e);
  // Sends the written values of the records (the kernel's output cycle
  // through the communicator): each travels with a number the
  // confirmation names.
  DWORD SendWrittenValues(qk_core::CCommunicatedValue* const* records, DWORD count);
  // Writes waiting for their confirmation.
  DWORD PendingWrites() const;
  // A server has matched the section's elements since the start (any thread).
  bool OpenedOnce() const;
  // The section's input time-out in ms (its own, else the application's
  // input_timeout; qk_expr::kUndefinedTime or 0: none): a read the server
  // leaves unanswered that long makes it a silent server.
  DWORD InputTimeout() override;
  // The section's output time-out in ms (its own, else the application's
  // output_timeout; qk_expr::kUndefinedTime or 0: none): a server that
  // confirms none of the waiting writes that long is a silent server.
  DWORD OutputTimeout();
  // A network server that left a read unanswered for its time-out, or the
  // writes unconfirmed for theirs: the waiting reads end with the
  // time-out's code, the waiting writes with an unknown outcome
  // (qk_err::ecWriteOutcomeUnknown: the server may have applied them), and
  // the connection is left as lost (the next server of the list is
  // opened). Kernel thread.
  void LeaveSilentServer();
  // The same for a server left with another code (an answer that could
  // not be stored). Kernel thread.
  void LeaveServer(DWORD code);
  // Marks every element the section receives for input (kernel thread): a
  // step's first read of the section asks for all of it, so that one
  // update of the server answers the whole step.
  void MarkSectionInputs();
  // Ends the waiting reads at once, then closes the connection.
  DWORD PrepareStop(bool afterError) override;

 protected:
  DWORD rhmCreateClient(DWORD kind, qk_clnt::CADPHandler*& handler) override;
  // The network browser's choice of a server publishing module.section
  // (both names are masks) with the same identifier flags.
  DWORD rhmQuerySection(std::uint32_t address, std::uint32_t mask, const char* module, const char* section,
                        void*& remoteObject) override;
  DWORD rhmOpenLocalServer() override;
  DWORD rhmServerOpened() override;
  bool rhmIsOpened() override { return (StateFlags & cmOpened) != 0; }
  DWORD rhmConnect() override;
  DWORD rhmServerConnected(DWORD result, DWORD kind) override;
  DWORD rhmDisconnected(bool closedByServer, bool terminated, DWORD code) override;
  // The current time of the compiler's engine (for the update schedule).
  virtual qk::ULONGLONG CompilerTime();
  // The passive copy of a synchronised section takes the data from the
  // active peer: passive is what its local section is.
  bool IsPassive() override;
  // This section belongs to a copy of a pair that holds the active role
  // (its values are its own, not its peer's). Step thread.
  bool ServesAsActiveCopy();

 private:
  friend struct TRemoteSectionParts;
  qk_expr::CDataElement* SectionElement(DWORD index);
  DWORD SendSet(const qk_def::CLongBitset& set, DWORD streamKind, bool attributes);
  void CreateQueriedElements(qk_clnt::CChunkedStream* stream);
  void ApplyMatchAnswers(qk_clnt::CChunkedStream* stream);
  void ArrangeInServerOrder();
  DWORD StoreReceived(qk_clnt::CValueStream* values, qk_clnt::CCommonStream* blob);
  bool Synchronised() const;
  // The project's local section of this section's data, when there is one.
  CLocalSection* LocalCopy();
  // Whether the project stops (its stop has begun).
  bool ProjectStops() const;
  void DropUnreferencedElements();
  DWORD QueueAlarmRecord(CAlarmNotification* record);
  std::string AlarmSourceText() const;

  TRemoteSectionParts* parts_ = nullptr;  // owned; made by Init, freed by Done
  qk::INT matchPosition_ = -1;
  qk::INT updatePeriod_ = kUpdatePeriodUnknown;
  qk::ULONGLONG nextUpdateTime_ = 0;
};

}  // namespace qk_main
