// Records of the administration protocol: lengths, fields, unique ids and
// the state records.

#include "qk_ipc/records.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "ipclink/batch.h"
#include "ipclink/frame.h"
#include "ipclink/ipc.h"

namespace qk_ipc {

namespace {

// Fixed lengths of identifiers 0..66.
constexpr std::array<DWORD, kHighestAdminId + 1> kFixedLength = [] {
  std::array<DWORD, kHighestAdminId + 1> t{};
  for (auto& v : t) v = kHeaderLength;
  for (DWORD id : {6, 11, 12, 33, 35, 38, 39, 40, 41, 42, 43, 44, 57, 58, 59, 61, 63, 65, 66})
    t[id] = 16;
  for (DWORD id : {5, 36, 47, 48, 49, 50, 51, 52, 55, 56}) t[id] = 20;
  for (DWORD id : {0, 1, 2, 9, 31}) t[id] = 24;
  for (DWORD id : {4, 10}) t[id] = 28;
  for (DWORD id : {3, 13, 32}) t[id] = 152;
  for (DWORD id : {14, 37}) t[id] = 280;
  t[34] = 284;
  t[16] = 532;
  for (DWORD id : {60, 62, 64}) t[id] = 1044;
  for (DWORD id : {53, 54}) t[id] = 1048;
  return t;
}();

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Set-state records of states 2, 4, 6, 8 and 10.
bool SetIdOf(TQuorvikLabState state, DWORD& adminId) {
  switch (state) {
    case 2: adminId = aiSetState2; return true;
    case 4: adminId = aiSetState4; return true;
    case 6: adminId = aiSetState6; return true;
    case 8: adminId = aiSetState8; return true;
    case 10: adminId = aiSetState10; return true;
    default: return false;
  }
}

// A state record is its header; it goes out with its fixed length, so a
// record 6 (16 bytes) carries four zero bytes after the header and the
// receiver, which waits for the fixed length, stays in step.
DWORD SendStateRecord(vnet::CBatchConnection* connection, const TUniqueId& id, bool found,
                      DWORD adminId) {
  if (connection == nullptr) return stNoConnection;
  if (!found) return stNoStateRecord;
  std::uint8_t record[kMaxFixedLength];
  BuildHeader(record, adminId, id);
  return connection->Send(record, DataIdToSendLen(adminId), 0, false);
}

}  // namespace

// --- Unique ids ------------------------------------------------------------------------

void UniqueIdToText(const TUniqueId& id, char* text) {
  const std::uint64_t v = UniqueIdValue(id);
  for (DWORD i = 0; i < kUniqueIdTextLength; ++i)
    text[i] = kHexDigits[(v >> (4 * (kUniqueIdTextLength - 1 - i))) & 0xF];
  text[kUniqueIdTextLength] = 0;
}

bool TextToUniqueId(const char* text, DWORD length, TUniqueId& id) {
  if (text == nullptr || length != kUniqueIdTextLength) return false;
  std::uint64_t v = 0;
  for (DWORD i = 0; i < length; ++i) {
    const int d = HexValue(text[i]);
    if (d < 0) return false;
    v = (v << 4) | static_cast<std::uint64_t>(d);
  }
  id.high = static_cast<DWORD>(v >> 32);
  id.low = static_cast<DWORD>(v);
  return true;
}

void CreateRandomUniqueId(TUniqueId* id) {
  if (id == nullptr) return;
  for (;;) {
    std::uint8_t bytes[8];
    std::size_t got = 0;
    while (got < sizeof bytes) {
      const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
      if (n > 0)
        got += static_cast<std::size_t>(n);
      else if (n < 0 && errno != EINTR)
        std::abort();  // the kernel's random source is always there on this platform
    }
    TUniqueId r{vnet::GetLE32(bytes), vnet::GetLE32(bytes + 4)};
    if (IsDefined(r)) {
      *id = r;
      return;
    }
  }
}

// --- Lengths --------------------------------------------------------------------------------

DWORD DataIdToSendLen(DWORD adminId) {
  return adminId <= kHighestAdminId ? kFixedLength[adminId] : kHeaderLength;
}

DWORD RequestToSendLen(const std::uint8_t* record) {
  const DWORD id = GetAdminId(record);
  DWORD length = DataIdToSendLen(id);
  if (id == aiRegistryDataBlock || id == aiReserved56) length += GetU32(record, kBlockCountOffset);
  return length;
}

// --- Fields -------------------------------------------------------------------------------------

DWORD GetU32(const std::uint8_t* record, DWORD offset) { return vnet::GetLE32(record + offset); }

void PutU32(std::uint8_t* record, DWORD offset, DWORD value) {
  vnet::PutLE32(record + offset, value);
}

TUniqueId GetUniqueId(const std::uint8_t* record, DWORD offset) {
  return TUniqueId{GetU32(record, offset), GetU32(record, offset + 4)};
}

void PutUniqueId(std::uint8_t* record, DWORD offset, const TUniqueId& id) {
  PutU32(record, offset, id.low);
  PutU32(record, offset + 4, id.high);
}

void PutWStr(std::uint8_t* record, DWORD offset, DWORD units, const std::u16string& text) {
  for (DWORD i = 0; i < units; ++i) {
    const char16_t c = i < text.size() ? text[i] : u'\0';
    record[offset + 2 * i] = static_cast<std::uint8_t>(c);
    record[offset + 2 * i + 1] = static_cast<std::uint8_t>(c >> 8);
  }
}

std::u16string GetWStr(const std::uint8_t* record, DWORD offset, DWORD units) {
  std::u16string s;
  for (DWORD i = 0; i < units; ++i) {
    const char16_t c = static_cast<char16_t>(record[offset + 2 * i] |
                                             (record[offset + 2 * i + 1] << 8));
    if (c == 0) break;
    s += c;
  }
  return s;
}

// --- Records ------------------------------------------------------------------------------------

void BuildHeader(std::uint8_t* record, DWORD adminId, const TUniqueId& id) {
  std::memset(record, 0, DataIdToSendLen(adminId));
  PutU32(record, kAdminIdOffset, adminId);
  PutUniqueId(record, kSystemIdOffset, id);
}

void BuildRegistrySetBegin(std::uint8_t* record, const TUniqueId& id, const std::u16string& path,
                           const std::u16string& name, DWORD type) {
  BuildHeader(record, aiRegistrySetBegin, id);
  PutWStr(record, kRegKeyPathOffset, kRegKeyPathUnits, path);
  PutWStr(record, kRegNameOffset, kRegNameUnits, name);
  PutU32(record, kRegValueTypeOffset, type);
}

void BuildRegistryDataBlock(std::uint8_t* record, const TUniqueId& id, DWORD block, DWORD count,
                            const std::uint8_t* data) {
  if (count > kMaxBlockData) count = kMaxBlockData;
  BuildHeader(record, aiRegistryDataBlock, id);
  PutU32(record, kBlockNumberOffset, block);
  PutU32(record, kBlockCountOffset, count);
  if (count > 0) std::memcpy(record + kBlockDataOffset, data, count);
}

void BuildRegistrySetCommit(std::uint8_t* record, const TUniqueId& id) {
  BuildHeader(record, aiRegistrySetCommit, id);
  PutU32(record, kCommitOffset, 0);
}

void BuildRegistryKeyRecord(std::uint8_t* record, DWORD adminId, const TUniqueId& id,
                            const std::u16string& path, const std::u16string& name) {
  BuildHeader(record, adminId, id);
  PutWStr(record, kRegKeyPathOffset, kRegKeyPathUnits, path);
  PutWStr(record, kRegNameOffset, kRegNameUnits, name);
}

void BuildRegistryAnswer(std::uint8_t* record, DWORD adminId, const TUniqueId& id, DWORD status) {
  BuildHeader(record, adminId, id);
  PutU32(record, kResultStatusOffset, status);
}

// --- States ---------------------------------------------------------------------------------------

bool StateToSetId(TQuorvikLabState state, DWORD& adminId) { return SetIdOf(state, adminId); }

bool StateToNotifyId(TQuorvikLabState state, DWORD& adminId) {
  if (state < kFirstState || state > kLastState) return false;
  adminId = aiNotifyState1 - kFirstState + state;
  return true;
}

bool AdminIdToState(DWORD adminId, TQuorvikLabState& state, bool& setRequest) {
  setRequest = false;
  if (adminId >= aiSetState4 && adminId <= aiSetState10) {
    state = 4 + 2 * (adminId - aiSetState4);
    setRequest = true;
    return true;
  }
  if (adminId >= aiNotifyState1 && adminId <= aiNotifyState10) {
    state = kFirstState + (adminId - aiNotifyState1);
    return true;
  }
  return false;
}

DWORD SetQuorvikLabState(vnet::CBatchConnection* connection, TUniqueId id, TQuorvikLabState state) {
  DWORD adminId = 0;
  const bool found = connection != nullptr && StateToSetId(state, adminId);
  return SendStateRecord(connection, id, found, adminId);
}

DWORD NotifyQuorvikLabState(vnet::CBatchConnection* connection, TUniqueId id,
                            TQuorvikLabState state) {
  DWORD adminId = 0;
  const bool found = connection != nullptr && StateToNotifyId(state, adminId);
  return SendStateRecord(connection, id, found, adminId);
}

// --- Small services ------------------------------------------------------------------------------

void CipherAdminRequest(bool, std::uint8_t*, DWORD) {}

void CloseChannel(vnet::CBatchConnection*& connection) { ipclink::CloseIPCChannel(0, connection); }

DWORD GetAllowedScopeInfo() { return kAllowedScope; }

bool AdministrativePriviledgesAvailable() { return false; }

}  // namespace qk_ipc
