// The history cache of a remote section: the answers of the server to the
// history requests of the section's elements (values, alarm events, the
// time range of an element's history), kept in buffers of up to 256
// samples each so that neighbouring requests of a viewer that pages
// through history are answered without asking the server again.
//
// A buffer's number in the cache is the request id sent to the server and
// handed back in its answer; an answer for a number not in use, or not
// waiting for that kind of answer, is ignored. A request whose sending
// failed leaves the failure mark (kFailureMark0/1 as the first two words
// of the information's time) and the error in the information's index,
// so that sequential requests built on it return the error without
// sending again.
//
// Ownership: the cache owns its buffers and their samples; it names the
// elements it serves (never owns them). Threads: requests run on the
// window thread, the answer's callbacks on the connection's thread; both
// take the cache's lock around the buffer they touch. The final step of
// an answer goes back to the window thread as the project manager's
// kMsgDBClientNotify (wParam the buffer number, lParam Section). Errors:
// status codes (0 found, qk_err::ecCompileProjectWait sent, ecDBNoData,
// ecDBGenericError for a bad request, else the sending's error).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_data/alarm_info.h"
#include "qk_expr/notify.h"
#include "qk_net/adphandler.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "w32/errors.h"
#include "w32/message.h"

namespace qk_main {

using qk::DWORD;
using qk::INT;

// Request flags of a history request (and the status of a buffer).
inline constexpr DWORD hrExact = 1u << 0;
inline constexpr DWORD hrAtTime = 1u << 1;
inline constexpr DWORD hrAtOrBefore = 1u << 2;
inline constexpr DWORD hrAtOrAfter = 1u << 3;
inline constexpr DWORD hrPrevious = 1u << 4;
inline constexpr DWORD hrNext = 1u << 5;
inline constexpr DWORD hrTimeRange = 1u << 6;
inline constexpr DWORD hrAlarms = 1u << 7;
inline constexpr DWORD hrFullAlarms = 1u << 8;
inline constexpr DWORD hrOutstanding = 1u << 9;   // buffer: the request waits for its answer
inline constexpr DWORD hrUp = 1u << 10;           // the answer runs up
inline constexpr DWORD hrDown = 1u << 11;         // the answer runs down
inline constexpr DWORD hrDataEndAfter = 1u << 12;   // the data end after the last sample
inline constexpr DWORD hrDataEndBefore = 1u << 13;  // the data end before the first sample
inline constexpr DWORD kHistoryDirectionFlags = hrUp | hrDown;

// Kinds of a buffer.
enum THistoryBufferKind : DWORD { hbFree = 0, hbValues = 1, hbSingleEventAlarms = 2, hbAlarms = 3, hbTimeRange = 4 };

inline constexpr INT kSamplesPerBuffer = 256;
// The pool: buffers at first, how many more when full, the size from
// which retired buffers are given back, and how long a buffer stays
// unused before it is retired.
inline constexpr DWORD kCacheFirstBuffers = 4;
inline constexpr DWORD kCacheGrowBy = 2;
inline constexpr DWORD kCacheTrimFrom = 65;
inline constexpr DWORD kBufferRetireMs = 150;
// The failure mark of a request whose sending failed.
inline constexpr DWORD kFailureMark0 = 0xE93FF9F5;
inline constexpr DWORD kFailureMark1 = 0xCD384F03;
// The socket code of an operation under way (the request went out).
inline constexpr DWORD kSendUnderWay = 10035;
// A server's answer that more of it follows (not the end of the answer).
inline constexpr DWORD kAnswerContinues = 0x612014F1;
// A server's answer that ends where the data end (on the side the answer
// runs to).
inline constexpr DWORD kAnswerDataEnd = 0x612014F4;
// The connection's end, given to every waiting request.
inline constexpr DWORD kHistoryConnectionLost = w32::WSAECONNRESET;
// FinishAnswer's kind when no request of the number waited.
inline constexpr qk_expr::TDENotifyKind kNoHistoryAnswer = 0;
// The debug channel of the traces of the server's answers ("$$ ADPD ").
inline constexpr DWORD kHistoryDebugChannel = 7;

// The failure mark as a time; whether a time carries it.
qk_def::CUTC FailureMark();
bool IsFailureMark(const qk_def::CUTC& time);

// One buffer: the request that filled it and its samples.
class CDBCacheBuffer {
 public:
  DWORD Status = 0;
  DWORD BufferKind = hbFree;
  // The samples of a value buffer, or of an alarm buffer (the stages of a
  // whole alarm left empty for single events), decoded with their values
  // and texts (owned).
  qk_expr::CTransportValueInfo* Samples = nullptr;
  qk_data::CTransportAlarmValueInfo* Alarms = nullptr;
  INT First = -1;
  INT Last = 0;
  INT StoreIndex = 0;
  INT Direction = 1;
  qk_def::CUTC RequestTime;
  qk_def::CUTC FirstTime;
  qk_def::CUTC LastTime;
  DWORD LastUse = 0;
  const void* Element = nullptr;
  DWORD RequestValue = 0;
  DWORD Result = 0;

  // Frees the samples' contents, (re)allocates the sample area when the
  // kind changes, empties the buffer and stores the request time (null:
  // none).
  void PrepareData(DWORD kind, const qk_def::CUTC* time);
  DWORD Occupied() const;
  bool Empty() const { return Last < First || First < 0; }
  // The bytes of one received record of the buffer's kind.
  DWORD RecordSize() const;
  // Stores a received record at the index, its value and, for alarms, its
  // texts decoded from the BLOB (a text offset of kNoText gives "none", an
  // operator of a stage with kSameText the set-off's operator); false for
  // an index outside 0 to 255 or a record that cannot be decoded.
  bool SetIndex(INT index, const std::uint8_t* record, const qk_clnt::CADPHandler* handler, const std::uint8_t* blob,
                DWORD blobLength);
  // The time of the sample at the index.
  qk_def::CUTC SampleTime(INT index) const;
  // Whether the buffer answers a request of the flags for the time: any
  // request within its samples; outside them only one at its request time
  // that its own request answered (one for that time, or a previous or a
  // next value like its own).
  bool InRange(DWORD flags, const qk_def::CUTC& time) const;
  // The sample a request asks for: found (info and, when given, value
  // filled) or not (info's index the position next to where it would be).
  bool GetSample(DWORD flags, INT knownIndex, const qk_def::CUTC& time, qk_expr::CHistoricalValueInfo& info,
                 qk_def::TValue* value);
  // Ends the samples and, with freeArea, frees the sample area.
  void Done(bool freeArea);

 private:
  void Take(INT position, qk_expr::CHistoricalValueInfo& info, qk_def::TValue* value);
};

// The cache of one remote section.
class CDBCache {
 public:
  // The window the final step of an answer goes to and the section it
  // names (null window: the answers are finished by the owner itself).
  w32::HWND NotifyWindow = nullptr;
  void* Section = nullptr;

  CDBCache();
  ~CDBCache();
  CDBCache(const CDBCache&) = delete;
  CDBCache& operator=(const CDBCache&) = delete;

  // A history request of an element (its server index on the handler's
  // connection): answered from the cache, or sent (the information's time
  // the request time, its index -1; ecCompileProjectWait), or failed with
  // the failure mark. value: the found sample's value (values only).
  DWORD dbGetTableValue(const void* element, DWORD serverIndex, qk_clnt::CADPHandler* handler, DWORD flags,
                        const qk_def::CUTC* time, const qk_expr::TSequentialState* state, DWORD requestValue,
                        qk_expr::CHistoricalValueInfo& info, qk_def::TValue* value);

  // The server's answers (connection thread).
  DWORD cbdbTimeRangeGot(DWORD request, DWORD result, const qk_def::CUTC& first, const qk_def::CUTC& last);
  DWORD cbdbStartGetTableValueResponse(DWORD request, DWORD flags, DWORD startIndex);
  DWORD cbdbGetTableValue(DWORD request, qk_clnt::CCommonStream* records, qk_clnt::CCommonStream* blob,
                          const qk_clnt::CADPHandler* handler);
  // The end of an answer; while debug channel 7 is on, its trace line
  // (the outcome, the request, the local times of the first and the last
  // sample) is written first.
  DWORD cbdbGetTableValueResponseDone(DWORD request, DWORD result);
  // Finishing an answer on the window thread (kMsgDBClientNotify): the
  // buffer of a number whose request waits is settled as the project
  // manager's notification asks (FinishHistoryBuffer: a sample buffer's
  // range is the time of its first and last sample, an empty one answers
  // no data, an answer that reached the data's end marks that side, the
  // request no longer waits) and its last use is now. Gives the kind of
  // the notification with its record and the element that asked;
  // kNoHistoryAnswer (nothing filled) for a number that waits for nothing.
  qk_expr::TDENotifyKind FinishAnswer(DWORD request, qk_expr::THistoryNotify& record, const void*& element);
  // The connection ended: every waiting request gets
  // kHistoryConnectionLost and is finished.
  void ConnectionLost();

  // The buffer of a number, null when it is not in use (the caller holds
  // the lock).
  CDBCacheBuffer* Buffer(DWORD request);
  DWORD Buffers() const;
  void Enter() { lock_.lock(); }
  void Leave() { lock_.unlock(); }
  // The tick count (rtbase::TickCount); tests give their own clock.
  virtual DWORD Now();

 protected:
  // Hands the finished answer to the window thread.
  virtual void NotifyAnswer(DWORD request);
  // Writes one trace line to the debug output (tests keep them).
  virtual void WriteTrace(const std::string& line);

 private:
  struct TSlot {
    bool InUse = false;
    CDBCacheBuffer Buffer;
  };
  DWORD Allocate();
  void Release(DWORD request);
  std::recursive_mutex lock_;
  std::vector<TSlot*> slots_;
};

}  // namespace qk_main
