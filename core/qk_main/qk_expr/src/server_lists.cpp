// Server and access list elements, the address-and-mask parser and the
// access decision for connecting clients.
#include "qk_expr/server_lists.h"

#include <atomic>

#include <cstring>
#include <string>

#include "ipclink/resolve.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_expr/idtree.h"
#include "qk_expr/tree.h"
#include "qk_tool/sourcetext.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_expr {

// Helpers of this file only (a named namespace: the library is built in
// unity batches).
namespace server_lists_ {

constexpr char kAnyAddress[] = "any";
constexpr char kAllAddresses[] = "all";
constexpr char kZeroAddressText[] = "0.0.0.0";
constexpr char kMaskSeparator = '/';
constexpr char kAddressSign = '@';  // before the address in a display string
constexpr DWORD kNameHigh = 255;

// The first kIPTextHigh characters of chars[0..count) as an address:
// inet_addr's value, and whether it was an address at all (inet_addr gives
// INADDR_NONE both for a text it cannot read and for the all-ones address).
bool ParseAddress(const char* chars, DWORD count, DWORD& value) {
  char text[kIPTextHigh + 1];
  rtbase::StrAssign(kIPTextHigh, text, count == 0 ? 0 : count - 1, count == 0 ? "" : chars);
  if (count == 0) text[0] = '\0';
  value = w32::inet_addr(text);
  if (value != w32::INADDR_NONE) return true;
  w32::in_addr dotted{};
  return vnet::ParseDottedAddress(text, rtbase::StrLength(kIPTextHigh, text), dotted);
}

void FreeText(vdstr::TDStringA*& text) {
  void* p = text;
  text = nullptr;
  if (p != nullptr) rtbase::StorageFree(p);
}

std::string StringOf(const vdstr::TDStringA* s) {
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(s, chars, length);
  return std::string(chars ? chars : "", chars ? length : 0);
}

// Adds "text name" as a warning of the section at position.
void WarnExpanded(CIdSection* section, INT position, const char* text, const char* name) {
  if (section == nullptr) return;
  std::string msg = std::string(text) + " " + name;
  section->AddWarning2(position, DWORD(msg.size()), msg.c_str());
}

}  // namespace server_lists_

using namespace server_lists_;

namespace server_lists_ {

// The loopback network 127.0.0.0/8 (host order).
constexpr std::uint32_t kLoopbackNetwork = 0x7F000000;
constexpr std::uint32_t kLoopbackMask = 0xFF000000;

bool IsLoopback(std::uint32_t address) { return (w32::ntohl(address) & kLoopbackMask) == kLoopbackNetwork; }

std::atomic<TAddressLocalQuery> gAddressLocalQuery{&IsLoopback};

}  // namespace server_lists_

TAddressLocalQuery SetAddressLocalQuery(TAddressLocalQuery query) {
  return server_lists_::gAddressLocalQuery.exchange(query ? query : &server_lists_::IsLoopback);
}

bool IsAddressLocal(std::uint32_t address) { return server_lists_::gAddressLocalQuery.load()(address); }

void SetIP(w32::in_addr& address, DWORD value) { address.s_addr = value; }
DWORD GetIP(const w32::in_addr& address) { return DWORD(address.s_addr); }

DWORD DStringToIPAndMask(const vdstr::TDStringA* text, w32::in_addr& address, w32::in_addr& mask,
                         vdstr::TDStringA*& addressText) {
  const std::string t = StringOf(text);
  const auto slash = t.find(kMaskSeparator);
  DWORD parsed = 0;
  if (slash == std::string::npos) {
    if (t == kAnyAddress || t == kAllAddresses) {
      SetIP(address, 0);
      SetIP(mask, 0);
      utilkit::DStrAssignChars(addressText, kZeroAddressText, DWORD(std::strlen(kZeroAddressText)));
      return ipAddressParsed | ipMaskParsed;
    }
    SetIP(mask, 0xFFFFFFFF);
    parsed |= ipMaskParsed;
    utilkit::DStrAssignChars(addressText, t.data(), DWORD(t.size()));
  } else {
    utilkit::DStrAssignChars(addressText, t.data(), DWORD(slash));
    DWORD value = 0;
    if (ParseAddress(t.data() + slash + 1, DWORD(t.size() - slash - 1), value)) parsed |= ipMaskParsed;
    SetIP(mask, value);
  }
  const std::string a = StringOf(addressText);
  DWORD value = 0;
  if (ParseAddress(a.data(), DWORD(a.size()), value)) parsed |= ipAddressParsed;
  SetIP(address, value);
  return parsed;
}

// --- CFQDNServerListElem ------------------------------------------------------------------

void CFQDNServerListElem::SetAddress(const vdstr::TDStringA* text) {
  w32::in_addr a{};
  const DWORD parsed = DStringToIPAndMask(text, a, Mask, AddressText);
  address = GetIP(a);
  AddressValid = (parsed & ipAddressParsed) != 0;
  MaskValid = (parsed & ipMaskParsed) != 0;
}

void CFQDNServerListElem::FreeOwnExpression(TExprTreeRecord*& expression) {
  if (expression == nullptr) return;
  if (Engine == nullptr) {
    AssertionFailed("FALSE");
    return;
  }
  Engine->FreeExpression(expression);
  expression = nullptr;
}

void CFQDNServerListElem::Done() {
  vnet::KillPendingRequests(this);
  FreeText(AddressText);
  FreeOwnExpression(AddressExpression);
}

// --- CServerListElem ---------------------------------------------------------------------------

void CServerListElem::GetLongId(DWORD high, char* buffer) {
  const std::string path = StringOf(ModulePath);
  char module[kNameHigh + 1] = "";
  qk_tool::GetModuleName(DWORD(path.size()), path.c_str(), kNameHigh, module);
  buffer[0] = '\0';
  rtbase::StrAppend(high, buffer, kNameHigh, module);
  if (module[0] != '\0') rtbase::StrAppend(high, buffer, 0, ".");
  const std::string section = StringOf(RemoteSectionName);
  rtbase::StrAppend(high, buffer, DWORD(section.size()), section.c_str());
}

bool CServerListElem::GetSectionId(DWORD high, char* buffer, bool, bool warn) {
  buffer[0] = '\0';
  const std::string name = StringOf(RemoteSectionName);
  if (!name.empty()) {
    rtbase::StrAppend(high, buffer, DWORD(name.size()), name.c_str());
    return false;
  }
  const std::string own = Section ? StringOf(Section->Id) : std::string();
  rtbase::StrAppend(high, buffer, DWORD(own.size()), own.c_str());
  if (warn) WarnExpanded(Section, SourcePosition, "Prázdné jméno sekce bylo rozvinuto na"_cz, buffer);
  return true;
}

bool CServerListElem::GetModuleId(DWORD high, char* buffer, bool, bool warn) {
  buffer[0] = '\0';
  const std::string path = StringOf(ModulePath);
  qk_tool::GetModuleName(DWORD(path.size()), path.c_str(), high, buffer);
  if (buffer[0] != '\0') return false;
  if (Engine != nullptr) Engine->GetModuleId(high, buffer);
  if (warn) WarnExpanded(Section, SourcePosition, "Prázdné jméno modulu bylo rozvinuto na"_cz, buffer);
  return true;
}

void CServerListElem::GetDisplayString(DWORD high, char* buffer, bool, bool withSection) {
  GetModuleId(high, buffer, false, false);
  if (withSection) {
    char section[kNameHigh + 1] = "";
    GetSectionId(kNameHigh, section, false, false);
    if (section[0] != '\0') {
      rtbase::StrAppend(high, buffer, 0, ".");
      rtbase::StrAppend(high, buffer, kNameHigh, section);
    }
  }
  if (ServerFlags & svAddressUsed) {
    const char sign[2] = {kAddressSign, '\0'};
    rtbase::StrAppend(high, buffer, 0, sign);
    const std::string a = StringOf(AddressText);
    rtbase::StrAppend(high, buffer, DWORD(a.size()), a.c_str());
  }
}

void CServerListElem::Done() {
  FreeText(RemoteSectionName);
  FreeText(ModulePath);
  FreeText(LoginName);
  FreeText(LoginPassword);
  FreeText(Text);
  FreeOwnExpression(SectionNameExpression);
  FreeOwnExpression(ModulePathExpression);
  FreeOwnExpression(LoginNameExpression);
  FreeOwnExpression(LoginPasswordExpression);
  FreeOwnExpression(AllowInteractiveLogonExpression);
  CFQDNServerListElem::Done();
}

// --- CAccessListElem -----------------------------------------------------------------------------

void CAccessListElem::Done() {
  FreeText(AddressText);
  FreeOwnExpression(AddressExpression);
  qk_comp::FreeACL(Levels, LevelCount, Engine);
  FreeOwnExpression(ClientsExpression);
}

// --- The access decision --------------------------------------------------------------------------

bool CheckAccess(bool byDefault, const vlist::CList* list, w32::in_addr clientAddress, w32::in_addr clientMask,
                 DWORD userLevel, DWORD clients, bool& needLogin) {
  needLogin = false;
  if (list == nullptr) return byDefault;
  const DWORD m = GetIP(clientAddress) & GetIP(clientMask);
  bool result = byDefault;
  bool refusedForLevel = false;
  for (vlist::CListElem* e = list->first; e != nullptr; e = e->next) {
    auto* item = dynamic_cast<CAccessListElem*>(e);
    if (item == nullptr || (item->flags & lfAccessItem) == 0) continue;
    if (!item->AddressValid || !item->MaskValid) continue;
    const DWORD a = item->address;
    if (a != 0 && a != (m & GetIP(item->Mask))) continue;
    const bool overLimit = clients > item->Clients;
    if (userLevel == kAnyUserLevel) {
      result = item->Allows();
    } else if (qk_comp::EvaluateAccess(item->Levels, item->LevelCount, userLevel)) {
      result = item->Allows();
    } else if (item->Allows() && !overLimit) {
      refusedForLevel = true;
    }
    if (overLimit) result = false;
    if (item->IsDecisive()) break;
  }
  needLogin = !result && refusedForLevel;
  return result;
}

bool CheckAccessString(bool byDefault, const vlist::CList* list, DWORD textHigh, const char* text, DWORD userLevel,
                       DWORD clients, bool& needLogin) {
  vdstr::TDStringA* s = nullptr;
  utilkit::DStrAssignChars(s, text, rtbase::StrLength(textHigh, text));
  w32::in_addr address{}, mask{};
  vdstr::TDStringA* addressText = nullptr;
  DStringToIPAndMask(s, address, mask, addressText);
  FreeText(s);
  FreeText(addressText);
  return CheckAccess(byDefault, list, address, mask, userLevel, clients, needLogin);
}

}  // namespace qk_expr
