// The client end of remote sections: the network client (a protocol
// handler attached to one published section, with a shared stream from a
// stream manager), the stand-alone client that builds an element list from
// the server's reply, the section entries of the network browser's tree,
// the section object that owns a client, its elements, the server entries
// and the helper that finds sections by a name mask.
//
// Threads: a client is driven from its owner's thread and receives the
// callbacks of its messages on its stream's worker thread; it takes no lock
// of its own. Section entries live in the browser's guarded tree and are
// read and changed under the browser's lock.
//
// Ownership: section entries, server entries and elements are made from
// the storage service (utilkit::StorageNew) and ended by their container
// through Done, which frees their dynamic strings (no destructor runs). A
// client is a C++ object (new/delete): a section that made its own client
// (state bit 7) deletes it when the client closes or the section ends.
//
// Input: element descriptions of a reply are read with the chunk item
// reader, which never reads past the chunk; a chunk that runs past its
// length ends the reply with stProtocolError and adds no further element.
#pragma once

#include <atomic>
#include <cstdint>

#include "qk/types.h"
#include "qk_ipc/browser.h"
#include "qk_ipc/records.h"
#include "qk_ipc/streams.h"
#include "qk_net/adphandler.h"
#include "qk_net/adpitems.h"
#include "qk_net/lwarray.h"
#include "qk_net/value.h"
#include "utilkit/dstring.h"
#include "utilkit/tree.h"
#include "w32/winsock.h"

namespace qk_net {
class CNetElement;
}

namespace qk_clnt {

using qk::BYTE;
using qk::DWORD;

// --- Server descriptor ----------------------------------------------------------------
struct TQKServerDescriptor {
  BYTE known = 0;
  qk_ipc::TUniqueId id = qk_ipc::undefUniqueId;
  DWORD port = 0xFFFFFFFF;  // the instance's data server, host order
};
inline constexpr TQKServerDescriptor undefQKServerDesc{0, qk_ipc::undefUniqueId, 0xFFFFFFFF};

// --- Section kinds and state bits -----------------------------------------------------
inline constexpr DWORD skSection = 1;
inline constexpr DWORD skModule = 2;
inline constexpr DWORD ssUnconfirmed = 0x1;
inline constexpr DWORD ssFound = 0x2;
inline constexpr DWORD ssLost = 0x4;
inline constexpr DWORD ssFetchMask = 0x7;
inline constexpr DWORD ssMayMark = 0x8;
inline constexpr DWORD ssMayWrite = 0x10;
inline constexpr DWORD ssMarkingRefused = 0x40;
inline constexpr DWORD ssOwnsClient = 0x80;
// SetStateFlag numbers.
inline constexpr DWORD kStateUnconfirmed = 0;
inline constexpr DWORD kStateFound = 1;
inline constexpr DWORD kStateLost = 2;

// --- Element flags ----------------------------------------------------------------------
inline constexpr DWORD efMarked = 0x1;
inline constexpr DWORD efWritten = 0x2;
inline constexpr DWORD efDescribedByServer = 1u << 23;  // added to every element of a reply
inline constexpr DWORD efReadOnlyHint = 1u << 26;       // description: bit 17 alone
inline constexpr DWORD efReadable = 1u << 17;
inline constexpr DWORD efWritable = 1u << 18;

// --- Status codes ----------------------------------------------------------------------
inline constexpr DWORD stMarkingRefused = 0x61200C01;
inline constexpr DWORD stMarkingNotAllowed = 0xE1200C02;
inline constexpr DWORD stWritingNotAllowed = 0xE1200C03;
inline constexpr DWORD stMarked = 0x61200C00;
inline constexpr DWORD stNoManager = 10022;    // WSAEINVAL
inline constexpr DWORD stNoServer = 10057;     // WSAENOTCONN
inline constexpr DWORD stHasStream = 10037;    // WSAEALREADY
inline constexpr DWORD stConnecting = 10035;   // WSAEWOULDBLOCK

// Highest index of the dotted host name.
inline constexpr DWORD kHostNameHigh = 511;
// Characters of a name compared by the name-mask search.
inline constexpr DWORD kMaskedNameChars = 63;

// A wide dynamic string as a u16string (empty for null).
std::u16string WideOf(const vdstr::TDStringW* s);

// --- Server entry ------------------------------------------------------------------------
class CServerListElem : public qk_ipc::CIPAddressListElem {
 public:
  DWORD reserved2 = 0;
  DWORD discoveryCount = 0;
  vdstr::TDStringA* hostName = nullptr;
  vdstr::TDStringW* wideName = nullptr;

  void Done() override;
  // Host name := the dotted form of address (network order), and its wide form.
  void SetNameFromAddress(std::uint32_t address);
  // Host name := name; with makeWide its wide form, every point an underscore.
  void SetFQDN(DWORD high, const char* name, bool makeWide);
};

// --- Section entry -------------------------------------------------------------------------
class CSectionTreeElem : public vtree::CAVLTreeElem {
 public:
  DWORD attributes = 0;
  DWORD kind = 0;
  DWORD sectionValue = 0;
  DWORD state = ssUnconfirmed;
  CServerListElem* server = nullptr;
  TQKServerDescriptor descriptor = undefQKServerDesc;
  vdstr::TDStringW* ownerName = nullptr;
  vdstr::TDStringW* name = nullptr;
  DWORD fetchCount = 0;

  qk::INT Compare(vtree::CAVLTreeElem* other) override { return ExactCompare(static_cast<CSectionTreeElem*>(other)); }
  void Done() override;
  // Kind, then name, then owner name, then server entry (by address of
  // the entry object: a fixed order); 0 only when all agree.
  qk::INT ExactCompare(CSectionTreeElem* other);
};

// Finds the first section of a kind whose name matches a mask.
class CSectionMatchingSearchHelper : public CSectionTreeElem {
 public:
  char16_t mask[64] = {};  // TWStr63_

  // mask: ANSI (CP1250), highest index high.
  void Init(DWORD high, const char* ansiMask, DWORD sectionKind);
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
};

// True when the first 63 characters of text match the wildcard mask
// (case-insensitive).
bool NameMatches(const std::u16string& text, const std::u16string& mask);

class CNetworkClient;
class CSAClient;
class CSection;

// --- Element -------------------------------------------------------------------------------
class CElement {
 public:
  DWORD flags = 0;
  CSection* section = nullptr;
  vdstr::TDStringW* name = nullptr;
  DWORD elementFlags = 0;
  DWORD word = 0;
  qk::INT lowIndex = 0;
  qk::INT highIndex = 0;
  DWORD words[2] = {0, 0};

  virtual ~CElement();
  virtual DWORD Mark();
  virtual DWORD GetValue(qk_def::TValue* value);
  virtual DWORD SetValue(const qk_def::TValue* value);
  virtual DWORD StoreValue(const qk_def::TValue* value);
  // An array element's index, clamped to its range (false when clamped or
  // not an array).
  bool CheckIndex(qk::INT index, qk::INT& out) const;
};

// --- Section -----------------------------------------------------------------------------------
class CSection : public CSectionTreeElem {
 public:
  CSAClient* client = nullptr;
  qk_def::CLWArray elements;  // element numbers
  qk_def::CLWArray matched;   // numbers to match; empty: all
  CSAClient* retired = nullptr;  // an own client that closed, deleted later

  void Done() override;
  virtual void cbDisconnected(BYTE flag, DWORD reason);
  virtual void cbClosed(BYTE flag, DWORD reason);
  virtual DWORD AllocateElement(CElement*& element);
  virtual DWORD AddElementToStructures(CElement* element);
  virtual void MarkAll() {}
  virtual void StartMarking() {}
  virtual void Marked() {}
  virtual void StartUpdating() {}
  virtual void ElementUpdated() {}
  virtual void Updated() {}
  virtual void StartWriting() {}
  virtual void Written() {}
  virtual void StartConfirming() {}
  virtual void ElementConfirmed() {}
  virtual void Confirmed() {}

  // Opens the section through the manager, with the given client or one of
  // its own.
  DWORD clOpen(qk_adp::CADPStreamManager* manager, CSAClient* given);
  DWORD clClose();
  void SetStateFlag(DWORD n);
};

// The code a client's end carries when its server closed the socket under
// an open section (the socket's reset code).
inline constexpr DWORD kServerWentAway = w32::WSAECONNRESET;

// --- Network client --------------------------------------------------------------------------------
class CNetworkClient : public CADPHandler {
 public:
  qk_adp::CADPStreamManager* manager = nullptr;
  CSectionTreeElem* attached = nullptr;
  CServerListElem* attachedServer = nullptr;

  ~CNetworkClient() override;
  void Init(qk_adp::CADPStreamManager* streamManager, bool makeOwnRequest, CADPRequestInterface* req,
            CADPCallbackInterface* cb);
  DWORD AttachToSection(CSectionTreeElem* section, bool start);
  void DetachFromSection(bool release);
  DWORD StartCommunication();
  void Done(bool flag) override;
  DWORD rcbOpened(DWORD handle, DWORD openWord, DWORD options) override;
  // The stream's hello is over: a pending open goes out. Both it and the
  // connection's validation tell the callback that the server answered.
  DWORD InitFinished() override;
  void Validated() override;
  // The stream ended. A server that closes its socket while this client's
  // open stands went away without closing the section: the client hears
  // of it as a lost connection (kServerWentAway), not as an orderly end.
  void TerminateConnection(DWORD operation, DWORD code, bool afterError) override;

 private:
  DWORD SendOpen();
  std::atomic<bool> openPending_{false};
};

// --- Stand-alone client ------------------------------------------------------------------------------
class CSAClient : public CNetworkClient {
 public:
  CSection* section = nullptr;
  qk_def::CLWArray numbers;  // element numbers when there is no section

  void Done(bool flag) override;
  DWORD rcbOpened(DWORD handle, DWORD openWord, DWORD options) override;
  DWORD rcbOpenedHint(DWORD kind, const BYTE* bytes, DWORD count) override;
  DWORD rcbQueryElementsResponse(CChunkedStream* items) override;
  DWORD rcbQueryElementsResponseDone(DWORD result) override;
  DWORD rcbClosed(BYTE flag, bool release, DWORD reason) override;
  DWORD rcbConnected(DWORD result, DWORD state) override;
  DWORD rcbUpdateChangedData(DWORD userId, CValueStream* values, CCommonStream* blob) override;
  DWORD rcbChangedDataUpdated(DWORD userId, DWORD result) override;
  DWORD rcbDisconnected(BYTE flag, DWORD reason) override;

  virtual DWORD QueryAndMatchElements();
  virtual DWORD CreateElement(DWORD number, DWORD flags, DWORD type, CElement*& element);
  virtual void DestroyElement(CElement* element);
  virtual DWORD SetDataElementIdAddressA(const char* chars, DWORD count);
  virtual DWORD SetDataElementIdAddressW(const char16_t* chars, DWORD count);
  virtual DWORD AddElementToStructures(CElement* element);
  virtual DWORD StoreValue(DWORD number, DWORD index, qk_def::TValue* value);

  // Builds elements from one reply chunk: the protocol's numbers (the
  // chunk's first-item number plus the position). Stops at the first
  // error; a description that runs past the chunk gives stProtocolError.
  DWORD AddElementsOfChunk(const CCommonStream& chunk);
};

}  // namespace qk_clnt

namespace qk_net {

using qk::DWORD;

class CRemoteDataClient : public qk_clnt::CSAClient {
 public:
  DWORD CreateElement(DWORD number, DWORD flags, DWORD type, qk_clnt::CElement*& element) override;
  DWORD AddElementToStructures(qk_clnt::CElement* element) override;
  bool GetFirst(CNetElement*& element);
  bool GetNext(CNetElement*& element);
};

}  // namespace qk_net
