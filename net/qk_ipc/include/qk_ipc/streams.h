// The shared stream manager: at most one live connection (a stream) per
// remote endpoint (IPv4 address and TCP port), shared by several users and
// torn down with its last user. Incoming connections on a port registered
// for the manager become streams too, unless the endpoint already has a
// live stream. Subclasses choose what a stream is and what happens when
// users attach and detach.
//
// Threads: GetStream, ReleaseStream and StreamExists are called from
// users' threads; the stream table is guarded by its lock (Enter/Leave),
// while AttachAction, the connect and DetachAction run outside it.
// Incoming connections arrive on the IP server's thread.
//
// Ownership: the manager is made from the storage service, ended with Done
// and released with vwthread::ReleaseStorage. Streams come from
// AllocateStream (made from the storage service); an element's stream is
// handed to the worker library for a delayed destruction when the element
// is disposed: when its last user releases it and it is empty, or, once its
// connection has ended (closing), as soon as it is empty; the last call
// that works with the element outside the lock disposes it. Done takes every stream of the table out of its thread
// before it lets go of it, which waits for a termination report running
// there (ConnectionTerminated): once Done has returned no stream of the
// table reports to the manager any more, and it may be released. A release
// that a report makes while Done runs finds nothing and does nothing.
// An authoriser from AllocateAuthorizer is made from the
// storage service; the manager ends and releases it.
//
// Addresses are IPv4 addresses in network order (as in an in_addr); ports
// are in host order.
#pragma once

#include "ipclink/connection.h"
#include "ipclink/creator.h"
#include "ipclink/frame.h"
#include "qk/types.h"
#include "qk_ipc/records.h"
#include "utilkit/locked.h"
#include "utilkit/tree.h"

namespace qk_ipc {

using qk::DWORD;

// Options of every stream: cipher, manager notification, keep-alive and
// time-outs set (1539); self-release cleared (4).
inline constexpr DWORD kStreamSetOptions =
    vnet::coCipher | vnet::coNotifyManager | vnet::coKeepAlive | vnet::coTimeouts;
inline constexpr DWORD kStreamClearOptions = vnet::coSelfRelease;
inline constexpr DWORD kStreamParameter = 3;
// Stream class with which the default AttachAction initialises a stream.
inline constexpr vnet::TStreamClass kDefaultStreamClass = 10;
// GetStream while the manager shuts down.
inline constexpr DWORD stShuttingDown = 5;
// Results of AttachAction from here up are errors.
inline constexpr DWORD kFirstAttachError = 0xC0000000;
// A connect that goes on (WSAEWOULDBLOCK).
inline constexpr DWORD stConnectPending = 10035;

class CStreamTreeElem : public vtree::CAVLTreeElem {
 public:
  vnet::CConnection* stream = nullptr;
  qk::BYTE inUse = 0;
  qk::BYTE closing = 0;
  // Calls working with the stream outside the lock (under the lock).
  DWORD busy = 0;
  // Its stream has reported its end (under the lock).
  qk::BYTE ended = 0;
  // The endpoint, as stored in the stream's remote address (network order).
  DWORD address = 0;
  qk::WORD port = 0;

  // By address, then port, then live before closing; closing elements of
  // one endpoint by their place in memory, so each is found by itself.
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  // Hands the stream over for a delayed destruction.
  void Done() override;
};

class CStreamManager : public vnet::CConnectionCreator {
 public:
  TUniqueId ownerId = undefUniqueId;
  vnet::TStreamClass streamClass = 0;
  vtree::CLockedAVLTree table;  // CStreamTreeElem
  vnet::CAuthorizer* authorizer = nullptr;

  DWORD Init(const TUniqueId& owner, vnet::TStreamClass sc);
  void Done() override;
  void Enter() { table.Lock(); }
  void Leave() { table.Unlock(); }

  // The live stream to the endpoint, made (and with connectNow connected)
  // when there is none. 0 with the stream, or the error (nothing kept).
  DWORD GetStream(DWORD key, bool connectNow, const TUniqueId& owner, DWORD address, DWORD port,
                  vnet::CConnection*& connection);
  // Key 0 releases the stream for all its users.
  void ReleaseStream(DWORD key, DWORD address, DWORD port, bool notify);
  bool StreamExists(DWORD address, DWORD port);

  DWORD CreateConnection(DWORD port, DWORD peerPort, const w32::sockaddr_in& peerAddress,
                         vnet::CConnection*& connection, DWORD& setOptions, DWORD& clearOptions,
                         DWORD& streamParameter, vnet::CCipherer*& cipherer,
                         vnet::CAuthorizer*& auth) override;
  void ConnectionTerminated(vnet::CConnection* connection, DWORD reason, DWORD error,
                            bool afterError) override;

  virtual DWORD AllocateAuthorizer(vnet::CAuthorizer*& auth);
  virtual DWORD AllocateStream(vnet::CConnection*& connection);
  virtual DWORD AttachAction(DWORD key, bool isNew, bool connectNow, const TUniqueId& owner,
                             vnet::CConnection* connection);
  virtual DWORD DetachAction(DWORD key, bool lastUser, bool notify, vnet::CConnection* connection);

 private:
  bool ShuttingDown() const;
  // With the lock held: the live element of the endpoint, or null.
  CStreamTreeElem* FindLive(DWORD address, DWORD port);
  // With the lock held: the live element of a stream, or null.
  CStreamTreeElem* ElementOf(vnet::CConnection* connection);
  // With the lock held: ends one call's work with the element; when it was
  // the last and the element is unwanted, takes it out of the table (true).
  bool TakeOut(CStreamTreeElem* e, bool unwanted);
  // Disposes an element out of the table (its stream delayed).
  static void Dispose(CStreamTreeElem* e);
};

}  // namespace qk_ipc
