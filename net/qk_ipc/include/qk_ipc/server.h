// The administration server of a computer: the table of the connected
// runtime instances, administration tools and browsing clients, the
// sections the instances publish, the discovery browser of the computer,
// address requests, state relays and the registry writes carried out for
// instances without the right to write the machine store.
//
// Threads: the server is a worker (a connection manager). Records,
// browser events and closing connections are handled on the server's
// thread; CreateConnection runs on the IP server's thread. The connection
// table is a locked tree and the pending address requests a guarded list.
//
// Ownership: CreateServer makes the server from the storage service;
// DoneServer ends and releases it and stops the process's IP server.
//
// Input: peers are untrusted. Anything that changes the machine (registry
// records 53 to 64, the relays 16 and 17 to 20) is carried out only for
// peers on this computer, and registry records only for keys below the
// system's registry root; everything else answers stRegistryFailed (or is
// not relayed). Runtime instances are accepted only from this computer.
// Registry data blocks must follow their begin record, numbered 1, 2, 3 ...
// with at most 512 bytes each, up to kMaxRegistryValue bytes in all; a
// break discards the pending write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ipclink/ipserver.h"
#include "qk/types.h"
#include "qk_ipc/browser.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/launcher.h"
#include "qk_ipc/records.h"
#include "utilkit/list.h"
#include "utilkit/locked.h"

namespace qk_srv {

using qk::DWORD;
using qk_ipc::TUniqueId;

// Private message of the server's window: register with the browser.
inline constexpr qk::UINT cmRegisterWithBrowser = 1296;

// --- Connection classes and flags -------------------------------------------------
inline constexpr DWORD ccUnknown = 0;
inline constexpr DWORD ccAdminTool = 3;
inline constexpr DWORD ccInstance = 4;
inline constexpr DWORD ccBrowsingClient = 5;
// The state an entry gets when its connection closes.
inline constexpr DWORD kClosedState = 10;
// Lowest stream parameter of a peer the server serves.
inline constexpr DWORD kMinStreamParameter = 3;

// --- Record fields ------------------------------------------------------------------
// 11, 12.
inline constexpr DWORD kKindMaskOffset = 12;
inline constexpr DWORD kBracketOffset = 12;
inline constexpr DWORD kBracketBegin = 1;
inline constexpr DWORD kBracketEnd = 2;
// 13 and 32.
inline constexpr DWORD kAppKeyOffset = 12;
inline constexpr DWORD kAppIdOffset = 16;
inline constexpr DWORD kAppNameOffset = 24;
inline constexpr DWORD kNameUnits = 64;  // TWStr63_
// 14 and 34.
inline constexpr DWORD kSectionAttributesOffset = 12;
inline constexpr DWORD kSectionKindOffset = 16;
inline constexpr DWORD kSectionValueOffset = 20;
inline constexpr DWORD kSectionNameOffset = 24;
inline constexpr DWORD kSectionOwnerOffset = 152;
inline constexpr DWORD kPublishHandleOffset = 280;
// 35, 36, 37 and 38 to 52.
inline constexpr DWORD kSectionHandleOffset = 12;
inline constexpr DWORD kPublishStatusOffset = 16;
inline constexpr DWORD kSyncAddressOffset = 16;
inline constexpr DWORD kSyncNameOffset = 20;
inline constexpr DWORD kSyncOwnerOffset = 148;
// Which copy of the pair its server list makes the primary, the one that
// serves where the two cannot talk (a word the record's length held
// unused; an instance of an earlier version leaves it 0, not told).
inline constexpr DWORD kSyncRoleOffset = 276;
inline constexpr DWORD kSyncRoleNotTold = 0;
inline constexpr DWORD kSyncPartnerIsPrimary = 1;
inline constexpr DWORD kSyncCopyIsPrimary = 2;
inline constexpr DWORD kSyncOtherIsPrimary = 3;  // another partner of the list

// Section kinds and attribute bits.
inline constexpr DWORD skSection = 1;
inline constexpr DWORD skModule = 2;
inline constexpr DWORD saShared = 1u << 13;
inline constexpr DWORD saRemote = 1u << 14;
inline constexpr DWORD saSynchronised = 1u << 25;
inline constexpr DWORD saRemoteEnumerated = 1u << 30;
// Negotiation states of a synchronised section that make it visible.
inline constexpr DWORD nsNone = 0;
inline constexpr DWORD nsRequestedActive = 6;  // N_REQ_Active
inline constexpr DWORD nsActive = 7;           // N_***_Active

// Registry writes.
inline constexpr DWORD kRegistryBlock = qk_ipc::kMaxBlockData;
inline constexpr DWORD kMaxRegistryValue = 1u << 20;
// Every key the system writes lies below this path of HKEY_LOCAL_MACHINE.
inline constexpr char16_t kRegistryRoot[] = u"SOFTWARE\\Brindlecote Instruments";

// --- Table entries -------------------------------------------------------------------------
// Entries and items are made from the storage service and released without
// their destructors: their texts are fixed TWStr63_ arrays.
using TWStr63 = char16_t[kNameUnits];
void SetName(TWStr63& field, const std::u16string& text);  // at most 63 units
std::u16string NameOf(const TWStr63& field);

class CServerElem : public qk_ipc::CConnectionElem {
 public:
  DWORD srvFlags = 0;  // bit 0: the tool receives the notifications of every instance
};

class CQuorvikLabServerElem;

class CSyncServerListElem : public qk_ipc::CDataListElem {
 public:
  std::uint32_t address = 0;  // network order
  TWStr63 name = {}, ownerName = {};
  void* peer = nullptr;  // the peer controller's entry it is linked to
  DWORD state = 0, negotiation = 0, attributes = 0;
  // The peer's service was lost (its connection ended) and has not spoken
  // since: how its copy is doing is not known.
  bool unreached = false;
  // When the peer's service was last lost (w32::GetTickCount64, ms; 0: never).
  std::uint64_t lostAt = 0;
  // The peer's service has spoken at least once.
  bool heard = false;
  // The peer's service was reached, but its link refused (another link
  // version, another site key or none): its copy may be serving, and this
  // copy does not turn active beside it while it is so.
  bool refusesLink = false;
  // How the refusing peer stands to this end (vnet::TRefusedPeer: no hello,
  // an older, the same or a newer link version), and which copy the
  // section's server list makes the pair's primary (kSyncRoleOffset): the
  // two decide which of the copies serves beside the other unseen.
  std::uint8_t refusedPeer = 0;
  DWORD role = kSyncRoleNotTold;
  // When the peer's copy turned active, as the activity notice of its
  // service last told (w32::GetTickCount64, ms; 0: not told), and the turn
  // for which the journal last told two active copies.
  std::uint64_t activeSince = 0, toldActiveSince = 0;
};

class CProjectElementListElem : public qk_ipc::CDataListElem {
 public:
  CQuorvikLabServerElem* owner = nullptr;
  DWORD attributes = 0, handle = 0, kind = 0, value = 0;
  TWStr63 name = {}, ownerName = {};
  // Synchronisation of redundant servers.
  DWORD lifeState = 0;
  DWORD negotiationState = nsNone;
  vlist::CList servers;  // CSyncServerListElem
  DWORD negotiationNumber = 0;
  bool candidate = false;
  // The copy's latest keep-alive answer said it takes the values of a
  // serving copy (kaReadsServingCopy), and a takeover waits for the loss of
  // that connection.
  bool readsServingCopy = false;
  // A keep-alive answer of the copy has said since it registered that it
  // has taken a serving copy's values.
  bool readServingCopy = false;
  bool takeoverWaits = false;
  // The copy lost its peer's service and the serving copy: the ticks left
  // while its service tries the peer's again before the copy takes over
  // (0xFFFFFFFF: no try under way; 0: tried in vain).
  DWORD retryCountdown = 0xFFFFFFFF;
  // A passive copy lost its peer ("peer: ... lost"): the journal says the
  // pair has no backup once this copy takes over and serves on (empty:
  // nothing waits to be said). A plain array: the element's storage is
  // released without its destructor.
  char backupLost[256] = {};
  // When the copy was last told to turn active (w32::GetTickCount64, ms; 0: never).
  std::uint64_t activeSince = 0;
  // The copy turned active while a peer's service was lost or never heard
  // (a pair that may be split), and has not heard every peer speak since
  // with none of them active: of two active copies that meet, such a copy
  // gives way to one that was active before.
  bool activeInSplit = false;
  DWORD negotiationResult = 0;
  DWORD pendingAnswers = 0;
  // When the negotiation under way began (w32::GetTickCount64, ms).
  std::uint64_t negotiationSince = 0;
  // Countdowns of the peer controller (0xFFFFFFFF: switched off).
  DWORD grace = 0;
  DWORD negotiationCountdown = 4;
  DWORD softCountdown = 3;
  DWORD criticalCountdown = 27;
  DWORD resumeCountdown = 120;
  DWORD syncKey = 0;  // the controller's key of the section's streams; 0 before registration
  void Done() override;
};

class CQuorvikLabServerElem : public CServerElem {
 public:
  TWStr63 appName = {};
  TUniqueId appId = qk_ipc::undefUniqueId;
  DWORD appKey = 0;

  void PublishSection(DWORD attributes, DWORD kind, DWORD value, DWORD handle,
                      const std::u16string& name, const std::u16string& ownerName);
  void UnpublishSection(DWORD handle);
  // False when the instance has no section with the handle.
  bool PublishSynchronizedSectionServer(DWORD handle, std::uint32_t address,
                                        const std::u16string& name,
                                        const std::u16string& ownerName, DWORD role = kSyncRoleNotTold);
  bool GetSection(DWORD handle, CProjectElementListElem*& section);
  void ResponseState() {}
};

// The unique id of an instance whose notifications a tool receives.
class CUniqueIdElem : public qk_ipc::CDataListElem {
 public:
  TUniqueId id = qk_ipc::undefUniqueId;
};

class CFetchConnectionListElem : public qk_ipc::CDataListElem {
 public:
  vnet::CBatchConnection* connection = nullptr;
  TUniqueId requester = qk_ipc::undefUniqueId;
  DWORD flags = qk_ipc::ffReachableOnly;
};

// The registry write being assembled from records 53 and 55. It belongs to
// the connection that began it: records of other connections, handled in
// between on the same thread, neither add to it nor commit it.
struct CRegistryOperation {
  vnet::CBatchConnection* owner = nullptr;
  std::u16string path, name;
  DWORD type = 0;
  std::vector<std::uint8_t> data;
  bool pending = false;   // a 53 was accepted and nothing broke since
  DWORD nextBlock = 1;
  void Reset() {
    owner = nullptr;
    path.clear();
    name.clear();
    type = 0;
    data.clear();
    pending = false;
    nextBlock = 1;
  }
};

class CPeerController;

class CServer : public qk_ipc::CConnectionManager {
 public:
  qk_ipc::CBroadcastBrowser* browser = nullptr;
  // The synchronisation of redundant servers (made by Init, ended by
  // Finalize before the table).
  CPeerController* peers = nullptr;
  vlist::CLockedList fetching;  // CFetchConnectionListElem
  qk_ipc::CRunQKProcess launcher;
  CRegistryOperation registry;  // server's thread

  DWORD Init(bool flag);
  void Done() override;
  void Finalize() override;
  bool ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam,
                  qk::LRESULT& result) override;
  DWORD CreateConnection(DWORD port, DWORD peerPort, const w32::sockaddr_in& peerAddress,
                         vnet::CConnection*& connection, DWORD& setOptions, DWORD& clearOptions,
                         DWORD& streamParameter, vnet::CCipherer*& cipherer,
                         vnet::CAuthorizer*& authorizer) override;
  void InitFinished(vnet::CBatchConnection* connection) override;
  void DataReceived(vnet::CBatchConnection* connection, std::uint8_t* record,
                    DWORD& consumed) override;
  void ConnectionClosed(vnet::CBatchConnection* connection) override;

  // True for a peer on this computer: a loopback address, an address of
  // one of its interfaces, or an address discovery found to be its own.
  virtual bool IsPeerLocal(vnet::CBatchConnection* connection);

  void NotifyAdmins(const std::uint8_t* record, const TUniqueId& id, DWORD state);
  void RemoveIdFromAdmins(const TUniqueId& id);
  void RegisterPendingFetching(vnet::CBatchConnection* connection, const TUniqueId& requester,
                               DWORD flags);
  void EnumerateSection(vnet::CBatchConnection* connection, DWORD kindMask);
  bool SearchSection(DWORD kind, const std::u16string& name, const std::u16string& ownerName,
                     CProjectElementListElem*& section);
  bool CheckPublishSectionError(DWORD attributes, DWORD kind, DWORD value,
                                const std::u16string& name, const std::u16string& ownerName,
                                DWORD& status);
  bool CheckPublishSyncServerError(CQuorvikLabServerElem* instance, DWORD handle,
                                   std::uint32_t address, const std::u16string& name,
                                   const std::u16string& ownerName, DWORD& status);
  // Bit 0 allows a peer server on this computer when it is another
  // instance's section (for tests of redundancy on one computer).
  DWORD syncDebug = 0;

 private:
  void HandleStateRecord(vnet::CBatchConnection* connection, std::uint8_t* record);
  void HandleRegistryRecord(vnet::CBatchConnection* connection, const std::uint8_t* record,
                            DWORD length);
  void AnswerFetching();
  void Send(vnet::CBatchConnection* connection, const std::uint8_t* record, DWORD length);
  void SendImmediate(vnet::CBatchConnection* connection, const std::uint8_t* record,
                     DWORD length);
  CServerElem* EntryOf(vnet::CBatchConnection* connection);
  // A peer on this computer whose local user may change the machine store,
  // through one of the install's programs.
  bool MayWriteMachineStore(vnet::CBatchConnection* connection);
  // The local user of a peer's end and its socket's inode (false when the
  // kernel does not name it).
  bool PeerUserOf(vnet::CBatchConnection* connection, std::uint32_t& user, std::uint64_t* inode = nullptr);
  // The peer's local user when it counts for the machine's rights: root or
  // the service's user, through one of the install's programs.
  bool HasMachineRights(vnet::CBatchConnection* connection, std::uint32_t& user);
  std::uint32_t PeerAddressOf(vnet::CBatchConnection* connection);
  // Whether the requester may change the state of the instance behind
  // instance: root and the service's own user through one of the install's
  // programs, and the instance's own user when that is neither (a relay of
  // root's or of the service's user gives none of their rights); user is
  // the requester's (kUnknownPeerUser when not known).
  bool MayChangeInstance(vnet::CBatchConnection* requester, vnet::CBatchConnection* instance, std::uint32_t& user);
  // Records 38, 41 to 44 and 47 to 52 of an instance about one of its
  // synchronised sections.
  void HandleSyncRecord(vnet::CBatchConnection* connection, const std::uint8_t* record);
  // The instance entry of the id when this connection registered it.
  CQuorvikLabServerElem* InstanceOf(vnet::CBatchConnection* connection, const TUniqueId& id);
};

// Starts the process's IP server and makes the server; the server is
// given out even when its Init fails, whose result is returned.
DWORD CreateServer(bool flag, vnet::CIPServer*& ipServer, CServer*& server);
// Ends and releases the server (when not null), stops the IP server.
void DoneServer(CServer*& server);
// A key path below the system's registry root (compared without regard to
// case; the root itself counts).
bool IsSystemRegistryPath(const std::u16string& path);
// A loopback address or an address of an interface of this computer
// (network order).
bool IsThisComputerAddress(std::uint32_t address);
// The local user that owns the peer's end of a TCP connection on this
// computer (addresses and ports as in a sockaddr_in, network order), and
// the inode of that socket when inode is given; false when the kernel's
// table of sockets does not hold it.
bool LocalPeerUser(std::uint32_t peerAddress, std::uint16_t peerPort, std::uint32_t ownAddress,
                   std::uint16_t ownPort, std::uint32_t& user, std::uint64_t* inode = nullptr);
// Whether a local user may change what is machine-wide: root and the
// service's own user.
bool MayChangeMachine(std::uint32_t user);
// Whether the socket of that inode, owned by user, is held by a process
// that runs a program of this process's own folder (one of the install's
// programs, not a relay such as a tunnel's end). Only the processes this
// one may look into count: a service of its own user finds no process of
// root's. Reads /proc, and keeps the verdicts of the last sockets asked
// about; any thread.
bool SocketOfOwnProgram(std::uint64_t inode, std::uint32_t user);
// No user: the kernel's table did not name the peer.
inline constexpr std::uint32_t kUnknownPeerUser = 0xFFFFFFFF;
// The table of sockets LocalPeerUser reads (the kernel's by default); tests
// name a table of their own.
void SetSocketTableFile(const std::string& file);
// The computer of this service: with a service address set (services side
// by side on one machine, as in tests) that address only, else as
// IsThisComputerAddress.
bool IsServiceComputerAddress(std::uint32_t address);

void Init_();
DWORD InitCallCount();

}  // namespace qk_srv
