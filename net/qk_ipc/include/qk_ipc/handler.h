// The protocol handler of the administration protocol and the connections
// built on it: the single connection of a client, the client connection of
// a runtime instance (with the registry operations it carries out through
// the service), the connection of an administration tool, and the
// connection manager on which the administration server is built.
//
// Threads: a handler is a worker. The notifications of its batch
// connections (message 1196), the parsing of records and the calls of the
// handler's and its friends' operations run in the thread of its hidden
// window: a thread of the default dispatcher, or the thread that called
// Init with callerThread. Everything else documented below may be called
// from any thread. Registry operations block their caller until the
// service answers, so they are never called on the handler's own thread
// (a programming error); calls from several threads wait their turn.
//
// Ownership: handlers are made from the storage service
// (utilkit::StorageNew), ended with Done and released with
// vwthread::ReleaseStorage. Friends registered with a handler are made
// from the storage service as well: those still registered when the
// handler ends are released with it (no destructor runs).
//
// Input: records come from peers. A record is handed over only when all
// its bytes have arrived (for 55 and 56 their data too); a 55 or 56 with a
// count above 512 ends the connection that sent it; nothing is read beyond
// the received bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ipclink/batch.h"
#include "ipclink/buffers.h"
#include "ipclink/creator.h"
#include "ipclink/frame.h"
#include "qk/types.h"
#include "qk_ipc/records.h"
#include "utilkit/list.h"
#include "utilkit/locked.h"
#include "utilkit/tree2.h"
#include "w32/handle.h"
#include "w32/winsock.h"

namespace qk_ipc {

using qk::DWORD;

// The result of CreateConnection of a handler: it creates none.
inline constexpr DWORD kNoConnectionCreated = 0xFFFFFFFF;
// The result of a registry operation called on the handler's own thread.
inline constexpr DWORD stWrongThread = 1444;  // ERROR_INVALID_THREAD_ID

// Open flags of a single connection (ipclink open flags): a ciphered
// channel connected in the calling thread, or asynchronously.
inline constexpr DWORD kOpenBlocking = 17;
inline constexpr DWORD kOpenAsynchronous = 21;
// Stream parameter of administration channels.
inline constexpr DWORD kAdminStreamParameter = 3;

// A listener of a handler; every operation does nothing by default. The
// record given to DataReceived is the listener's own copy of the record as
// it arrived (RequestToSendLen bytes), which it may change.
class CQKAdminProtocolFriend : public vlist::CListElem {
 public:
  virtual void Connected(vnet::CBatchConnection* connection);
  virtual void InitFinished(vnet::CBatchConnection* connection);
  virtual void DataReceived(vnet::CBatchConnection* connection, std::uint8_t* record);
  virtual void ConnectionClosed(vnet::CBatchConnection* connection);
};

class CQKAdminProtocolHandler : public vnet::CConnectionCreator {
 public:
  vnet::CCradleBuffer* receiveBuffer = nullptr;  // made by Init
  vlist::CLockedList friends;                    // CQKAdminProtocolFriend

  // Initialises the worker (in the calling thread with callerThread), the
  // friends' lock and the receive buffer. 0 or the worker's status.
  DWORD Init(bool callerThread);
  void Done() override;
  // Stops the window notifications of the handler's connections, then
  // releases the records still queued for the window, which is about to go:
  // they are not handled any more. A record posted after the release would
  // go down with the window unreleased, so no connection may post past it.
  void ThreadFinalize() override;
  bool ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam,
                  qk::LRESULT& result) override;
  // A handler creates no connection: kNoConnectionCreated.
  DWORD CreateConnection(DWORD port, DWORD peerPort, const w32::sockaddr_in& peerAddress,
                         vnet::CConnection*& connection, DWORD& setOptions, DWORD& clearOptions,
                         DWORD& streamParameter, vnet::CCipherer*& cipherer,
                         vnet::CAuthorizer*& authorizer) override;

  // Events of the handler's connections; nothing by default. DataReceived
  // gets the record in the receive buffer (RequestToSendLen bytes) and
  // consumed preset to that length.
  virtual void Connected(vnet::CBatchConnection* connection);
  virtual void InitFinished(vnet::CBatchConnection* connection);
  virtual void DataReceived(vnet::CBatchConnection* connection, std::uint8_t* record,
                            DWORD& consumed);
  virtual void ConnectionClosed(vnet::CBatchConnection* connection);

  // A friend is registered once.
  void RegisterFriend(CQKAdminProtocolFriend* f);
  // Removes the friend when it is registered (it is not released).
  void ForgetFriend(CQKAdminProtocolFriend* f);

  // True on the thread of the handler's window.
  bool InHandlerThread() const;

 protected:
  // Forgets what the handler holds of a connection's input: for owners
  // that end a connection without its neTerminated report.
  void ForgetInput(vnet::CBatchConnection* connection);
  // Ends a connection the handler will not serve (a broken record, a peer
  // the owner does not accept), on the handler's thread: its reports stop
  // at once, its end is told now (ConnectionClosed of the handler and of
  // every friend, which releases it from a manager's table), and the
  // reports already queued for it are passed over. Nothing of the
  // connection may be used after the call: it goes when its end is taken
  // down.
  void Refuse(vnet::CBatchConnection* connection);
  // Stops the window notifications of every connection that reports to
  // the handler (SetNotifyParameters with no window); runs on the
  // handler's thread as its window is about to go. Nothing by default.
  virtual void StopNotifications();

 private:
  // The unparsed bytes of a connection whose input is not in the receive
  // buffer, and connections whose input is refused until they end.
  struct TPendingInput {
    vnet::CBatchConnection* connection = nullptr;
    std::vector<std::uint8_t> bytes;
    bool refused = false;
  };
  std::vector<TPendingInput> pending_;             // handler thread only
  vnet::CBatchConnection* bufferOwner_ = nullptr;  // whose bytes the buffer holds

  TPendingInput* FindPending(vnet::CBatchConnection* connection, bool create);
  void SwitchBufferTo(vnet::CBatchConnection* connection);
  void ReceiveRecords(vnet::CBatchConnection* connection, DWORD waiting);
  // false after a protocol error.
  bool ParseBuffer(vnet::CBatchConnection* connection);
  void HandOver(vnet::CBatchConnection* connection, std::uint8_t* record, DWORD length);
  // Whether the connection was refused (its end already told).
  bool Refused(vnet::CBatchConnection* connection);
  // ConnectionClosed of the handler and of every friend.
  void Ended(vnet::CBatchConnection* connection);
  template <class Call>
  void EachFriend(Call call);
};

// The administration connection of a client: one channel to the local
// service or to a given address.
class CSingleConnection : public CQKAdminProtocolHandler {
 public:
  w32::sockaddr_in address{};
  vnet::TStreamClass streamClass = 0;
  DWORD openFlags = kOpenBlocking;
  TUniqueId ownId = undefUniqueId;
  DWORD ownState = 0;

  // Initialises the handler and opens the channel: the own id is the given
  // one when defined, else a new random id; without an address the local
  // service (module.h, LocalServiceAddress); open flags kOpenBlocking or
  // kOpenAsynchronous, without bit 0 unless serverBit. The result of
  // ipclink::OpenIPCChannel.
  DWORD Init(bool callerThread, TUniqueId id, vnet::TStreamClass streamClass,
             const w32::sockaddr_in* address, bool blocking, bool serverBit);
  void Done() override;
  // Records sent before the channel was ready wait in its queue: once it
  // is, they are sent on.
  void InitFinished(vnet::CBatchConnection* connection) override;
  void DataReceived(vnet::CBatchConnection* connection, std::uint8_t* record,
                    DWORD& consumed) override;
  void ConnectionClosed(vnet::CBatchConnection* connection) override;

  // Stamps the own id into the record and sends its fixed length;
  // stNoConnection without a channel.
  virtual DWORD SendAdminRequest(std::uint8_t* record);
  // consumed := the fixed length; 0.
  virtual DWORD ReceiveAdminRequest(std::uint8_t* record, DWORD& consumed);
  // stAlreadyOpen while the channel exists, else opens it again.
  virtual DWORD CheckAndRenewConnection();
  // Send the set-state / notify record for id (the own id when null or
  // undefined); the result is dropped.
  virtual void SetState(const TUniqueId* id, TQuorvikLabState state);
  virtual void NotifyState(const TUniqueId* id, TQuorvikLabState state);

  bool HasConnection();
  // Sends bytes as they are on the channel (records with their data);
  // stNoConnection without one.
  DWORD SendRaw(const std::uint8_t* data, DWORD length);

 protected:
  std::mutex connectionLock_;  // guards `connection` against its end
  vnet::CBatchConnection* connection_ = nullptr;
  // Told when the channel is gone or opened anew.
  virtual void ChannelChanged() {}
  void StopNotifications() override;

 private:
  DWORD Open();
};

// The state of the registry operation that waits for its answer.
struct CRegistryBuffer {
  w32::HANDLE doneEvent = nullptr;  // null when no operation waits
  DWORD result = 0;
};

// Takes what the service asks of the instance's synchronised sections: to
// turn passive (aiBecomePassive), active (aiBecomeActive) or to show that
// it is alive (aiKeepAlive), each for the section the instance published
// under the handle. Called on the connection's thread; the receiver hands
// the request over to its own.
class CSectionRequestReceiver {
 public:
  virtual ~CSectionRequestReceiver() = default;
  virtual void SectionRequested(DWORD adminId, DWORD sectionHandle) = 0;
  // The channel to the service ended (an open that fails is no loss): on
  // the connection's thread.
  virtual void ServiceLost() {}
};

// The administration connection a runtime instance hands to the core: it
// carries machine-wide registry changes out through the service and
// answers reads locally, and passes the service's section requests to the
// receiver set (none: they are consumed). Texts are ANSI bounded strings
// (highest index, characters) in the public forms, UTF-16 in the internal
// ones.
class CClientConnection : public CSingleConnection {
 public:
  CRegistryBuffer registryBuffer;

  // receiver: not owned; null takes it away (it then gets no call that has
  // not begun). Any thread.
  void SetSectionRequestReceiver(CSectionRequestReceiver* receiver);

  DWORD CreateLMRegistryKey(DWORD nPath, const char* path, DWORD nName, const char* name);
  DWORD DeleteLMRegistryKey(DWORD nPath, const char* path, DWORD nName, const char* name);
  DWORD DeleteLMRegistryData(DWORD nPath, const char* path, DWORD nName, const char* name);
  DWORD TestIfExistsLMRegistryKey(DWORD nPath, const char* path, DWORD nName, const char* name);
  // size: in the capacity of data, out the bytes stored.
  DWORD GetLMRegistryData(DWORD nPath, const char* path, DWORD nName, const char* name,
                          DWORD& type, void* data, DWORD& size);
  // String types (1 and 7) are sent as UTF-16.
  DWORD SetLMRegistryData(DWORD nPath, const char* path, DWORD nName, const char* name,
                          DWORD type, const void* data, DWORD size);

  virtual DWORD CreateLMRegistryKeyInternal(const std::u16string& path, const std::u16string& name);
  // adminId 60 (a value) or 64 (a subkey).
  virtual DWORD DeleteLMRegistrySTInternal(DWORD adminId, const std::u16string& path,
                                           const std::u16string& name);
  virtual DWORD TestIfExistsLMRegistryKeyInternal(const std::u16string& path,
                                                  const std::u16string& name);
  virtual DWORD SetLMRegistryDataInternal(const std::u16string& path, const std::u16string& name,
                                          DWORD type, const std::uint8_t* data, DWORD size);
  virtual DWORD GetLMRegistryDataInternal(const std::u16string& path, const std::u16string& name,
                                          DWORD& type, void* data, DWORD& size);
  DWORD ReceiveAdminRequest(std::uint8_t* record, DWORD& consumed) override;

 protected:
  void ChannelChanged() override;

 private:
  std::mutex receiverLock_;   // sectionReceiver_ and its calls
  CSectionRequestReceiver* sectionReceiver_ = nullptr;
  std::atomic<bool> hadChannel_{false};  // whether the last open or end left a channel
  std::mutex operationLock_;  // one registry operation at a time
  std::mutex answerLock_;     // registryBuffer, the fields below
  DWORD expectedAnswer_ = 0;  // the answer record the waiting operation ends on
  bool answered_ = false;
  DWORD owedAnswers_ = 0;     // answers of timed-out operations still to come

  // Runs one operation: send() sends its records; then waits for the
  // answer record `answer`.
  template <class Send>
  DWORD RunOperation(DWORD answer, Send send);
};

// A connection entry of a connection manager's table, and the unique-id
// element it derives from.
class CUniqueIdElem : public vtree::CAVLTreeElem2 {
 public:
  TUniqueId id = undefUniqueId;
  DWORD state = 0;
  // By the id as an unsigned 64-bit number; undefined ids by ordering 2.
  qk::INT Compare1(vtree::CAVLTreeElem2* other) override;
  // By address.
  qk::INT Compare2(vtree::CAVLTreeElem2* other) override;
};

// A list item of a connection entry; Done does nothing.
class CDataListElem : public vlist::CListElem {
 public:
  virtual void Done() {}
};

class CConnectionListElem : public CDataListElem {
 public:
  vnet::CBatchConnection* connection = nullptr;
};

class CConnectionManager;

class CConnectionElem : public CUniqueIdElem {
 public:
  CConnectionManager* manager = nullptr;
  DWORD connectionClass = 0;
  vnet::CBatchConnection* connection = nullptr;
  vlist::CList items;  // CDataListElem, made from the storage service

  void Init(CConnectionManager* owner) { manager = owner; }
  // By the connections' addresses when both have one, else by address.
  qk::INT Compare2(vtree::CAVLTreeElem2* other) override;
  // Terminates the connection (foUser, without reports), ends and releases
  // the items.
  void Done() override;
};

class CConnectionManager : public CQKAdminProtocolHandler {
 public:
  vtree::CLockedAVLTree2 table;  // CConnectionElem

  DWORD Init(bool callerThread);
  void Done() override;
  void ConnectionClosed(vnet::CBatchConnection* connection) override;

  // Under the caller's bracket of table.Lock/Unlock when the entry is used
  // afterwards. False for the undefined id / a null connection.
  bool FindConnectionId(const TUniqueId& id, CConnectionElem*& entry);
  bool FindConnection(vnet::CBatchConnection* connection, CConnectionElem*& entry);

 protected:
  void StopNotifications() override;
};

}  // namespace qk_ipc

namespace qk_srv {

using qk::DWORD;

// The connection of an administration tool.
class CAdmin : public qk_ipc::CSingleConnection {
 public:
  // Nothing by default, except StateChanged, which keeps the new state as
  // the last known own state.
  virtual void StateOfIdChanged(const qk_ipc::TUniqueId& id, DWORD previous, DWORD state);
  virtual void StateChanged(DWORD previous, DWORD state);
  virtual void NotificationOfIdOccurred(const qk_ipc::TUniqueId& id, DWORD code, DWORD value,
                                        DWORD value2);
  virtual void NotificationOccurred(DWORD code, DWORD value, DWORD value2);
  DWORD ReceiveAdminRequest(std::uint8_t* record, DWORD& consumed) override;
};

// Makes an administration tool's connection (the flag is not used); true.
bool CreateAdmin(bool flag, CAdmin*& connection);
// Ends it and releases it.
void DoneAdmin(CAdmin*& connection);

}  // namespace qk_srv
