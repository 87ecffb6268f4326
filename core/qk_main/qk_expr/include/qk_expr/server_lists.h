// Server and access lists of data element sections: the list elements that
// the `server` and `client_access` attributes are read into, the parser of
// an address with an optional mask, and the access decision that the
// project manager takes for a connecting client.
//
// Ownership: a list element owns its texts, its compiled expressions (freed
// through the engine that compiled them) and its access control list; the
// list that holds it (a section's server list) owns the element and ends it
// with Done and rtbase::StorageFree. The engine and the section are not
// owned. Threads: elements are built and freed on the compiler's (GUI)
// thread; CheckAccess only reads a list and may run on any thread that
// keeps the list alive. Errors: nothing here reports; an address or a mask
// that did not parse is recorded on the element and makes it match no
// client.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_comp/acl.h"
#include "qk_ipc/browser.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "w32/winsock.h"

namespace qk_comp {
class CCompiler;
}

namespace qk_expr {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CIdSection;
struct TExprTreeRecord;

// Element flags of a list element: its class.
inline constexpr DWORD lfServerItem = 1u << 16;
inline constexpr DWORD lfAccessItem = 1u << 17;
// Element flags of an access item: its kind.
inline constexpr DWORD aiDeny = 1u << 12;
inline constexpr DWORD aiAllow = 1u << 13;
inline constexpr DWORD aiNarrow = 1u << 14;
inline constexpr DWORD aiWiden = 1u << 15;
inline constexpr DWORD kAccessKindMask = aiDeny | aiAllow | aiNarrow | aiWiden;

// Server flags of a server item.
inline constexpr DWORD svMadeBySection = 1u << 0;  // the default entry of a remote section without one
inline constexpr DWORD svFailed = 1u << 1;         // the last connection to it ended with an error
inline constexpr DWORD svDefault = 1u << 3;        // the flags of a new item
inline constexpr DWORD svAddressUsed = 1u << 14;
inline constexpr DWORD svPrimary = 1u << 26;
inline constexpr DWORD svBackup = 1u << 28;
inline constexpr DWORD kDependencyMask = 0x1C00000;
inline constexpr DWORD svDependent = 0x1400000;
inline constexpr DWORD svStartIfNeeded = 0x800000;
inline constexpr DWORD kServerScopeMask = 0x60007000;

// An entry pointing at this very section on this computer (a synchronized
// section does not serve itself).
inline constexpr DWORD svLocalSelf = 1u << 4;

// A client limit that is not given.
inline constexpr DWORD kNoClientLimit = 0xFFFFFFFF;
// A user level that has no level at all: every allowing item admits it.
inline constexpr DWORD kAnyUserLevel = 0xFFFFFFFF;
// Characters of an address or a mask text that are parsed.
inline constexpr DWORD kIPTextHigh = 31;

// What DStringToIPAndMask could parse.
inline constexpr DWORD ipAddressParsed = 1u << 0;
inline constexpr DWORD ipMaskParsed = 1u << 1;

// Whether an address (network order) is one of this computer's. The core
// sets the query at its start (the administration service's view of the
// computer: its own address when one is set); until then the loopback
// network is this computer.
using TAddressLocalQuery = bool (*)(std::uint32_t address);
TAddressLocalQuery SetAddressLocalQuery(TAddressLocalQuery query);
bool IsAddressLocal(std::uint32_t address);

void SetIP(w32::in_addr& address, DWORD value);
DWORD GetIP(const w32::in_addr& address);

// The text's address and mask: "any" and "all" are 0/0 (address text
// "0.0.0.0"); a text without "/" has mask 0xFFFFFFFF and is the address
// text; otherwise the part before "/" is the address text and the part
// after it the mask. Answers which of the two parsed as addresses: a DNS
// name or a malformed mask gives INADDR_NONE and is left out of the
// answer, while the literal "255.255.255.255" still parses.
DWORD DStringToIPAndMask(const vdstr::TDStringA* text, w32::in_addr& address, w32::in_addr& mask,
                         vdstr::TDStringA*& addressText);

// An address given by IP or by DNS name.
class CFQDNServerListElem : public qk_ipc::CIPAddressListElem {
 public:
  qk_comp::CCompiler* Engine = nullptr;
  CIdSection* Section = nullptr;
  INT SourcePosition = -1;
  vdstr::TDStringA* AddressText = nullptr;
  w32::in_addr Mask{0xFFFFFFFF};
  TExprTreeRecord* AddressExpression = nullptr;
  // Whether address and mask hold parsed values (a DNS name gets its
  // address through the project manager's resolution, which sets
  // AddressValid); an item with either false matches no client.
  bool AddressValid = false;
  bool MaskValid = true;

  // Parses text into address, mask and address text (DStringToIPAndMask)
  // and records what parsed.
  void SetAddress(const vdstr::TDStringA* text);
  // Withdraws outstanding name resolutions, frees the address text and
  // expression.
  void Done() override;

 protected:
  // Frees an expression through the engine (an assertion without one).
  void FreeOwnExpression(TExprTreeRecord*& expression);
};

class CServerListElem : public CFQDNServerListElem {
 public:
  DWORD ServerFlags = svDefault;
  vdstr::TDStringA* RemoteSectionName = nullptr;
  vdstr::TDStringA* ModulePath = nullptr;
  vdstr::TDStringA* LoginName = nullptr;
  vdstr::TDStringA* LoginPassword = nullptr;  // never written to a message, log or display text
  BYTE AllowInteractiveLogon = 1;
  TExprTreeRecord* SectionNameExpression = nullptr;
  TExprTreeRecord* ModulePathExpression = nullptr;
  TExprTreeRecord* LoginNameExpression = nullptr;
  TExprTreeRecord* LoginPasswordExpression = nullptr;
  TExprTreeRecord* AllowInteractiveLogonExpression = nullptr;
  DWORD Word = 0;
  void* RemoteObject = nullptr;
  DWORD Word2 = 0;
  vdstr::TDStringA* Text = nullptr;
  // The tick count (milliseconds, wrapping) before which a remote element
  // does not choose this entry again.
  DWORD NextAllowedTime = 0;

  CServerListElem() { flags |= lfServerItem; }

  bool IsLocal() { return false; }
  // "module.section" (the module name of the module path in lower case).
  void GetLongId(DWORD high, char* buffer);
  // The remote section name; an empty one is expanded to the holding
  // section's name (true; with warn the section gets a warning at the
  // item's position). False when the name was given.
  bool GetSectionId(DWORD high, char* buffer, bool ignored, bool warn);
  // The module name of the module path; an empty one is expanded to the
  // compiling module's id (true, with the warning as above).
  bool GetModuleId(DWORD high, char* buffer, bool ignored, bool warn);
  // Module id, "." and the section id with withSection, and "@" and the
  // address text when the address is used. The login data never appear.
  void GetDisplayString(DWORD high, char* buffer, bool ignored, bool withSection);
  void Done() override;
};

class CAccessListElem : public CFQDNServerListElem {
 public:
  qk_comp::TACL* Levels = nullptr;
  DWORD LevelCount = 0;
  TExprTreeRecord* ClientsExpression = nullptr;
  DWORD Clients = kNoClientLimit;

  CAccessListElem() { flags |= lfAccessItem; }

  bool Allows() const { return (flags & (aiAllow | aiWiden)) != 0; }
  // Allow and deny items end the scan; widen and narrow let later ones decide.
  bool IsDecisive() const { return (flags & (aiAllow | aiDeny)) != 0; }
  void Done() override;
};

// The verdict for a client (address and mask) with a user level (or
// kAnyUserLevel) as the number-th client: the items of list in order, from
// the default. needLogin is true exactly when the verdict denies and an
// allowing item that matched the client was passed over only because its
// levels refused the user's level.
bool CheckAccess(bool byDefault, const vlist::CList* list, w32::in_addr clientAddress, w32::in_addr clientMask,
                 DWORD userLevel, DWORD clients, bool& needLogin);
// One client access item read from the compiler's tokens: the keyword,
// then optionally "," and the client address, then "clients = n" and
// "level = [...]" separated by ",". False with the message in errBuf (an
// address that cannot be read is also a compile error).
bool ReadClientAccessItem(DWORD high, char* errBuf, CAccessListElem* item, qk_comp::CCompiler& compiler);
// The item as source text (appended to text with append).
void CreateClientAccessString(CAccessListElem* item, bool append, DWORD high, char* text,
                              qk_comp::CCompiler& compiler);

// As CheckAccess with the client given as text (address with optional mask).
bool CheckAccessString(bool byDefault, const vlist::CList* list, DWORD textHigh, const char* text, DWORD userLevel,
                       DWORD clients, bool& needLogin);

}  // namespace qk_expr
