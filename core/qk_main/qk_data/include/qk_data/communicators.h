// The driver and remote-client communicators: the two data communicators
// through which the kernel moves the values of one data source on every
// time step. A driver communicator serves one driver entry and forwards
// each request of the kernel to the loaded driver, moving values, the
// driver's status words and time stamps between the driver and the
// channels. A remote-client communicator serves one remote section of a
// distributed application: it fills the section's update-request and value
// streams, and the section's protocol callbacks finalise the waiting
// values when the server answers.
//
// Ownership: a driver communicator belongs to its driver entry (made when
// the entry makes its run data) and owns its cache of error texts; the
// driver and the entry are the entry's. A remote-client communicator
// belongs to its remote section and borrows it. Threads: the kernel calls
// every request operation on the GUI thread; FinalizeReading and
// FinalizeWriting run on the remote section's network thread and touch the
// value lists only under the base's list lock (the request operations that
// read what they write take it too); a remote section's error lines are
// told on the GUI thread (the collecting passes and the step's end), what
// they learn of the connection comes from any thread through atomics and
// a lock of its own. The driver communicator's data lock is
// the engine's evaluation lock, so driver data exchange and evaluation
// exclude each other; the remote one owns its data lock. Errors: driver
// results and error codes pass to the kernel unchanged; the streams'
// status words decide whether a remote request starts.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qk/types.h"
#include "qk_core/communicator.h"
#include "qk_expr/element.h"
#include "qk_net/bitset.h"
#include "qk_net/value.h"
#include "utilkit/list.h"

namespace qk_expr {
class CDataElementSection;
class CExpressionEngine;
class CIdTreeElem;
}  // namespace qk_expr
namespace qk_drv {
class CDriver;
}

namespace qk_data {

using qk::DWORD;

class CDriversTreeElem;

// Connection flags of a remote section's protocol handler.
inline constexpr DWORD ccServerPushes = 0x01;     // the server sends changes by itself
inline constexpr DWORD ccClientRequests = 0x04;   // values are requested by the client
inline constexpr DWORD ccRequestModeMask = 0x15;  // request mode: exactly ccClientRequests
inline constexpr DWORD ccRequestSendMask = 0x14;  // the request stream is sent: exactly ccClientRequests

// The array index of an update request of a scalar element.
inline constexpr DWORD kScalarRequestIndex = 0xFFFFFFFF;
// An item of the value stream of a section with registered attributes:
// the element's index at the server shifted by this, plus the attribute
// (0: the value).
inline constexpr DWORD kAttributeItemShift = 8;
inline constexpr DWORD kAttributeCount = 256;
// A finalisation status that leaves the values as they are.
inline constexpr DWORD kFinalizeIgnored = 0x61201471;
// The status with which a local section that becomes the active server
// finalises both lists.
inline constexpr DWORD kFinalizeTakenOver = 0x61201472;

// The update-request stream of a remote section.
class CUpdateRequestStream {
 public:
  virtual ~CUpdateRequestStream() = default;
  // 0 when storing may start.
  virtual DWORD StartStoring(DWORD counter, DWORD itemSize) = 0;
  virtual DWORD Add(DWORD serverIndex, DWORD arrayIndex, DWORD reserved) = 0;
  // Sends what is batched and ends the stream.
  virtual DWORD StopStoring(DWORD result, DWORD argument) = 0;
};

// The value stream of a remote section: one item a value or an attribute,
// read from value and from the communicated record (status and stamp) when
// it is added.
class CValueStream {
 public:
  virtual ~CValueStream() = default;
  virtual DWORD StartStoring(DWORD counter, DWORD itemSize, bool attributes, DWORD flag) = 0;
  virtual DWORD Add(DWORD item, const qk_def::TValue& value, const qk_core::CCommunicatedValue& record) = 0;
  virtual DWORD StopStoring(DWORD result, DWORD argument) = 0;
};

// What a remote-client communicator uses of its remote section (the
// project manager's remote section record).
class CRemoteSectionPort {
 public:
  virtual ~CRemoteSectionPort() = default;
  virtual qk_expr::CIdTreeElem* LocalModule() = 0;
  virtual qk_expr::CDataElementSection* DataSection() = 0;
  // Connection flags agreed with the server (ccServerPushes ...).
  virtual DWORD ConnectionFlags() = 0;
  // Byte width of an element index in the streams: 1, 2 or 4.
  virtual DWORD GetStreamItemSize() = 0;
  // The element's index at the server, assigned when the section's
  // elements were matched.
  virtual DWORD ServerIndex(qk_expr::CDataElement* element) = 0;
  // The registered attribute numbers (kAttributeCount bits); null: none.
  virtual const qk_def::CLongBitset* RegisteredAttributes() = 0;
  virtual CUpdateRequestStream& UpdateRequests() = 0;
  virtual CValueStream& Values() = 0;
  // Asks the server to send changed values by itself.
  virtual DWORD clUpdateRequestNotify() = 0;
  // The data section's change counter of the last values written.
  virtual void SetWrittenCounter(DWORD counter) = 0;
  // The kernel's time step begins, before any of its activations, and
  // ends (kernel thread): the answers that came meanwhile are stored
  // there, and at the end a section whose server has been silent too long
  // leaves that server.
  virtual void StepBegins() {}
  virtual void StepEnded() {}
  // A step asks for its first value of the section: every element the
  // section uses is marked for input with it (the marks come back through
  // the communicator's MarkInputs), so that the step's reads are answered
  // by one update of the server, whole.
  virtual void MarkSectionInputs() {}
};

// One cached driver text.
class CErrorCodeListElem : public vlist::CListElem {
 public:
  DWORD Code = 0;
  qk_expr::TStr255_ Text;
  qk::BYTE Valid = 0;  // the driver gave a text for the code

  CErrorCodeListElem() { Text.Text[0] = '\0'; }
};

class CDriverCommunicator : public qk_core::CDataCommunicator {
 public:
  qk_drv::CDriver* PDriver = nullptr;
  CDriversTreeElem* PDriverEntry = nullptr;
  vlist::CList ErrorCodes;  // CErrorCodeListElem, asked of the driver once each

  // The entry and its driver; the data lock is the entry's engine's
  // evaluation lock.
  DWORD Init(CDriversTreeElem* entry);
  void Done() override;

  void GetName(DWORD high, char* buffer) override;
  bool GetCorrespondingSection(qk_expr::CIdSection*& section) override;
  // The driver's text for a code: asked once, refusals cached too; false
  // when the driver has none.
  bool GetErrorCodeText(DWORD code, DWORD high, char* buffer) override;
  bool InputRequestStart() override;
  void InputRequest(qk_core::CCommunicatedValue* value) override;
  void InputRequestCompleted() override;
  bool InputFinalized(qk_core::CCommunicatedValue* value, DWORD& error) override;
  bool InputOOBDataQuery(DWORD& position, DWORD& channel) override;
  // The driver's value, status word and stamp (the step's stamp unless the
  // driver gives one); with the element's data flow on, a new status word
  // or stamp advances the element's sequence number.
  bool GetInput(DWORD& error, qk_def::TValue& value, qk_core::CCommunicatedValue* communicated) override;
  bool OutputRequestStart() override;
  // Copies of value, status word and stamp are handed over inside the
  // element's data area.
  bool OutputRequest(DWORD& error, qk_core::CCommunicatedValue* value, bool locked) override;
  void OutputRequestCompleted() override;
  bool OutputFinalized(qk_core::CCommunicatedValue* value, DWORD& error) override;
};

class CRemoteClientCommunicator : public qk_core::CDataCommunicator {
 public:
  CRemoteSectionPort* PRemoteSection = nullptr;
  DWORD Reserved4[2] = {0, 0};

  // The kernel never fetches a remote value through GetInput: the section
  // stores it.
  CRemoteClientCommunicator();
  // Detaches the engine it attached to the kernel's element services.
  ~CRemoteClientCommunicator() override;

  // An own data lock; called from the remote section's Init. Attaches the
  // section's engine to the kernel's element services.
  DWORD Init(CRemoteSectionPort* section);

  void TimeStepBegin() override;
  void TimeStepEnd() override;
  // "module.section".
  void GetName(DWORD high, char* buffer) override;
  // While the server pushes changes, only forced marks queue a value. The
  // first value a step marks marks the whole section with it
  // (CRemoteSectionPort::MarkSectionInputs): one request a step, answered
  // by one update.
  DWORD MarkInputs(qk_core::CCommunicatedValue* const* values, DWORD firstMemIndex, DWORD count, bool wakeCore,
                   bool force, bool locked) override;
  bool InputRequestStart() override;
  void InputRequest(qk_core::CCommunicatedValue* value) override;
  void InputRequestCompleted() override;
  bool InputFinalized(qk_core::CCommunicatedValue* value, DWORD& error) override;
  bool OutputRequestStart() override;
  bool OutputRequest(DWORD& error, qk_core::CCommunicatedValue* value, bool locked) override;
  void OutputRequestCompleted() override;
  bool OutputFinalized(qk_core::CCommunicatedValue* value, DWORD& error) override;

  // The server's answer to the values waiting for input (output): status 0
  // completes them, another status ends them with it as their error code;
  // kFinalizeIgnored (reading) changes nothing. Network thread.
  void FinalizeReading(DWORD status);
  void FinalizeWriting(DWORD word, DWORD status);
  // Values whose lists ended with the connection were ended one by one,
  // with this code (network or kernel thread): their failures join the
  // connection's loss as those that Finalize ends.
  void EndedWithConnection(DWORD code);
  // The section connected to a server (any thread): its next loss is
  // told anew.
  void ConnectionMade() { connections_.fetch_add(1); }
  // The section's error lines of a collecting pass. The failures of
  // values whose lists ended with the connection (lost, never made, or
  // left for its silence: the codes Finalize ended whole lists with) are
  // the loss of that connection: told once for each connection (and once
  // before the first), in one line at the end of the step, with its first
  // code and the count of the items that failed; nothing more until the
  // section loses another connection. Other failures (the server refused
  // an item) have a line a code at once. The recovery that follows a told
  // failure is one line with its count, at the end of the step.
  void LogCommErrors(const qk_core::TCommErrorLine* lines, DWORD count) override;

 private:
  using vwthread::CWorker::Finalize;
  void Finalize(bool output, DWORD status);
  bool Finished(qk_core::CCommunicatedValue* value, DWORD doneBit, DWORD& error);
  // A value about to be written drops the error an earlier write (or a
  // read no longer waiting) left it, so that its own end decides. Under
  // no lock of the caller's.
  void ForgetEarlierOutcome(qk_core::CCommunicatedValue* value);
  // The step whose reads marked the whole section (its sequence number
  // plus one; 0: none yet).
  std::atomic<qk::ULONGLONG> sectionMarkedStep_{0};

  qk_expr::CExpressionEngine* servicesEngine_ = nullptr;  // attached by Init
  // Whether whole lists were ended with the code (any thread).
  bool EndedTheLists(DWORD code);
  // Logs the loss and the recovery the step met.
  void TellLoss();
  void TellRecovery();
  // The connections made, the one whose end last ended the lists (its
  // count then), and the codes they were ended with; any thread, under
  // lossLock_ for the codes.
  std::atomic<DWORD> connections_{0};
  std::atomic<DWORD> endedConnection_{0};
  std::mutex lossLock_;
  std::vector<DWORD> lossCodes_;
  // A line the step met, not told yet: its code, first value and the
  // items it counts, each once (an item is an element's value at an index,
  // which its reads and its writes share; no value: none).
  struct TItemHash {
    std::size_t operator()(const std::pair<const qk_expr::CDataElement*, qk::INT>& item) const {
      return std::hash<const void*>()(item.first) ^ (std::hash<qk::INT>()(item.second) << 1);
    }
  };
  struct TPendingLine {
    DWORD Code = 0;
    qk_core::CCommunicatedValue* Value = nullptr;
    std::unordered_set<std::pair<const qk_expr::CDataElement*, qk::INT>, TItemHash> Items;
    void Add(const qk_core::TCommErrorLine& line);
  };
  // Kernel thread: the loss told last was of the connection lossTold_
  // names; the loss (of the connection lossConnection_ names) and the
  // recovery the step met; a told failure awaits its recovery line.
  bool lossToldOnce_ = false;
  DWORD lossTold_ = 0;
  TPendingLine loss_;
  DWORD lossConnection_ = 0;
  TPendingLine recovery_;
  bool failureTold_ = false;
};

}  // namespace qk_data
