// The batch connection: a framed connection that reports its events
// (connected, ready, sent, data waiting, terminated, destroyed) to an owner
// as posted window messages or through a queue and a signalled event, and
// holds each received frame body until the owner fetches it with
// GetReceivedData.
//
// Reception: a frame body is reported (neReceived, value its length) only
// once it lies whole in the connection's receive buffer; reception then
// pauses until the owner has taken the body. The receive buffer grows to
// hold a body of up to kBatchReceiveLimit bytes; a larger frame is refused:
// the connection ends with foReceive and the error 10040 (message too
// long), which neTerminated reports.
//
// Records (CNotifyData) come from the storage service; whoever receives a
// posted one releases it with rtbase::StorageFree. Queued ones are taken
// with GetNotifyData. At most 16 records wait in the queue: a 17th drops
// the oldest.
//
// A batch connection terminated with the reason foUser destroys itself
// (its dispatcher finalizes and releases it once it is idle), so its owner
// forgets it after Terminate (foUser); for every other end the owner
// closes it (ipclink::CloseIPCChannel).
#pragma once

#include "ipclink/connection.h"
#include "qk/types.h"
#include "utilkit/list.h"
#include "w32/handle.h"
#include "w32/message.h"

namespace vnet {

using qk::DWORD;
using qk::UINT;

// The notification message the system's own handlers use for batch
// connections (any message number may be given).
inline constexpr UINT cmBatchNotify = 1196;

enum TNotifyEvent : DWORD {
  neConnected = 0,   // Connected succeeded
  neReady = 1,       // InitFinished succeeded
  neSent = 2,        // the send queue was drained
  neWritten = 3,     // the send queue was drained
  neReceived = 4,    // a frame body waits to be fetched (value: its length)
  neTerminated = 5,  // an end of the connection is taken down (value: the error)
  neDone = 6,        // the connection is about to be destroyed
};

// Event selection bits (bit n selects event n) and the receiver bits.
inline constexpr DWORD NotifyBit(TNotifyEvent e) { return DWORD{1} << e; }
inline constexpr DWORD kNotifyEventMask = 0x7F;
inline constexpr DWORD nfEvent = 0x80;   // an event handle is given
inline constexpr DWORD nfWindow = 0x100; // a window is given

// Most records kept in the queue of an event receiver.
inline constexpr DWORD kNotifyQueueLimit = 16;

// The largest frame body a batch connection takes: its receive buffer grows
// to hold a whole body up to this size.
inline constexpr DWORD kBatchReceiveLimit = 0x10000;
// Error with which a larger frame is refused (the platform's "message too
// long").
inline constexpr DWORD kFrameTooLarge = 10040;

class CNotifyData : public vlist::CListElem {
 public:
  class CBatchConnection* connection = nullptr;
  w32::SOCKET socket = w32::INVALID_SOCKET;
  TNotifyEvent event = neConnected;
  DWORD value = 0;
};

struct TNotifyParameters {
  DWORD flags = 0;          // events (bits 0-6), nfEvent, nfWindow
  vlist::CList queue;       // CNotifyData, oldest first
  w32::HWND window = nullptr;
  UINT message = 0;
  w32::HANDLE event = nullptr;
  DWORD pending = 0;        // bytes of the received frame body waiting
};

class CBatchConnection : public CConnection {
 public:
  TNotifyParameters* notifyParameters = nullptr;  // owned; null: no reports

  // Where the events go (under the connection's lock). With a window or an
  // event the parameters are made when there are none, and get an empty
  // queue, the selection, the receivers and pending 0; with neither they
  // are released and nothing is reported any more.
  void SetNotifyParameters(DWORD events, w32::HWND window, UINT message, w32::HANDLE event);
  // Reports one event (when it has a receiver; selection is the caller's
  // test).
  void Notify(TNotifyEvent event, DWORD value);
  // Takes the oldest queued record: copies it into out and releases it.
  bool GetNotifyData(CNotifyData& out);
  // Fetches the waiting frame body, from the owner's thread after
  // neReceived. With length 0 count is the number of bytes waiting.
  // Otherwise at most length bytes are copied into buffer; once the whole
  // body has been taken, reception resumes.
  void GetReceivedData(void* buffer, DWORD length, DWORD& count);
  // Terminates; unless notify, without the neTerminated and neDone
  // reports.
  DWORD Terminate(DWORD reason, bool keep, bool notify);
  using CConnection::Terminate;  // (reason, keep): with every report

  // True when the event is selected.
  bool Selected(TNotifyEvent event);

  void Finalize() override;
  DWORD Connected(bool sameThread) override;
  DWORD InitFinished() override;
  bool SetFlowStatus(DWORD direction, DWORD action) override;
  DWORD DoReceive() override;
  DWORD DataReceived(const std::uint8_t* data, DWORD length, DWORD remainder,
                     DWORD& consumed) override;
  void DelayedDone() override;
  // neTerminated (value: the error), when selected.
  void Ended(DWORD reason, DWORD error, bool afterError) override;

 private:
  void ReleaseParameters();
  // Grows the receive buffer so that the frame body being received fits.
  void MakeRoomForBody();
};

}  // namespace vnet
