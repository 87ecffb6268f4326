// The records of the administration protocol: identifiers and lengths,
// field offsets, the unique ids of instances, browsers and installations,
// the runtime states and the status codes of the administration library.
//
// A record is a byte array: a 12-byte header {u32 identifier, 8-byte
// unique id} followed by the fields of its identifier. Every integer is
// little-endian; texts are UTF-16 fields of a fixed number of units,
// terminated when shorter. Records are built and read field by field with
// the helpers below, never as structures. Records 55 and 56 carry a count
// at offset 16 and that many data bytes after their 20-byte fixed part.
//
// The functions here have no state and may be called from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"

namespace vnet {
class CBatchConnection;
}

namespace qk_ipc {

using qk::DWORD;

// --- Unique ids -------------------------------------------------------------------
// Two 32-bit words, low word first on the wire; all 64 bits set is the
// undefined id.
struct TUniqueId {
  DWORD low = 0xFFFFFFFF;
  DWORD high = 0xFFFFFFFF;
  friend bool operator==(const TUniqueId&, const TUniqueId&) = default;
};
inline constexpr TUniqueId undefUniqueId{0xFFFFFFFF, 0xFFFFFFFF};
inline bool IsDefined(const TUniqueId& id) { return !(id == undefUniqueId); }
inline std::uint64_t UniqueIdValue(const TUniqueId& id) {
  return (std::uint64_t{id.high} << 32) | id.low;
}

// Characters of the text form: high word, then low word, each as 8
// upper-case hexadecimal digits.
inline constexpr DWORD kUniqueIdTextLength = 16;
// text gets the 16 digits and a terminator (at least 17 characters of room).
void UniqueIdToText(const TUniqueId& id, char* text);
// Reads exactly 16 hexadecimal digits (either case); false, with id left
// unchanged, for any other text.
bool TextToUniqueId(const char* text, DWORD length, TUniqueId& id);

// Fills id with 64 bits from the platform's random source; never the
// undefined id.
void CreateRandomUniqueId(TUniqueId* id);

// --- Record identifiers -------------------------------------------------------------
enum TAdminId : DWORD {
  aiBrowseQuery = 0,
  aiBrowseAnswer = 1,
  aiFreePortRequest = 2,
  aiSetState2 = 6,
  aiBrowseNow = 8,
  aiFetchFoundAddresses = 9,
  aiFoundAddress = 10,
  aiEnumerateSections = 11,
  aiEnumerationBracket = 12,
  aiInstanceFound = 13,
  aiSectionFound = 14,
  aiRelayMessage = 16,
  aiSetState4 = 17,
  aiSetState6 = 18,
  aiSetState8 = 19,
  aiSetState10 = 20,
  aiNotifyState1 = 21,
  aiNotifyState10 = 30,
  aiNotification = 31,
  aiApplicationInfo = 32,
  aiApplicationGone = 33,
  aiPublishSection = 34,
  aiUnpublishSection = 35,
  aiPublishError = 36,
  aiPublishSyncServer = 37,
  aiSectionRegistered = 38,
  aiBecomePassive = 39,
  aiBecomeActive = 40,
  aiPassiveAcknowledged = 41,
  aiActiveAcknowledged = 42,
  aiSectionStarted = 43,
  aiSectionStopped = 44,
  aiPeerAttached = 45,
  aiPeerDetached = 46,
  aiSyncError = 47,
  aiSyncFailure = 48,
  aiSyncCriticalFailure = 49,
  aiSyncCriticalError = 50,
  aiKeepAlive = 51,
  aiKeepAliveAnswer = 52,
  aiRegistrySetBegin = 53,
  aiReserved54 = 54,
  aiRegistryDataBlock = 55,
  aiReserved56 = 56,
  aiRegistrySetCommit = 57,
  aiRegistrySetResult = 58,
  aiReserved59 = 59,
  aiRegistryDeleteValue = 60,
  aiRegistryDeleteValueResult = 61,
  aiRegistryCreateKey = 62,
  aiRegistryCreateKeyResult = 63,
  aiRegistryDeleteKey = 64,
  aiRegistryDeleteKeyResult = 65,
  aiReserved66 = 66,
};
inline constexpr DWORD kHighestAdminId = 66;

// --- Runtime states ---------------------------------------------------------------------
using TQuorvikLabState = DWORD;
inline constexpr TQuorvikLabState kFirstState = 1;
inline constexpr TQuorvikLabState kLastState = 10;

// --- Header and field offsets ------------------------------------------------------------
inline constexpr DWORD kAdminIdOffset = 0;
inline constexpr DWORD kSystemIdOffset = 4;
inline constexpr DWORD kHeaderLength = 12;
inline constexpr DWORD kDataOffset = 12;        // first field after the header
// Record 31.
inline constexpr DWORD kNotificationCodeOffset = 12;
inline constexpr DWORD kNotificationValueOffset = 16;
inline constexpr DWORD kNotificationValue2Offset = 20;
// Records 53, 60, 62 and 64.
inline constexpr DWORD kRegKeyPathOffset = 12;
inline constexpr DWORD kRegKeyPathUnits = 260;    // TWStr259_
inline constexpr DWORD kRegNameOffset = 532;
inline constexpr DWORD kRegNameUnits = 256;       // TWStr255_
inline constexpr DWORD kRegValueTypeOffset = 1044;
// Record 55 (and the reserved 56).
inline constexpr DWORD kBlockNumberOffset = 12;
inline constexpr DWORD kBlockCountOffset = 16;
inline constexpr DWORD kBlockDataOffset = 20;
inline constexpr DWORD kMaxBlockData = 512;
// Record 57 and the answers 58, 59, 61, 63, 65.
inline constexpr DWORD kCommitOffset = 12;
inline constexpr DWORD kResultStatusOffset = 12;

// The longest fixed length (records 53 and 54); a 55 with its data is
// shorter (532 bytes).
inline constexpr DWORD kMaxFixedLength = 1048;

// --- Status codes -------------------------------------------------------------------------
inline constexpr DWORD stAdminSuccess = 0;
inline constexpr DWORD stNoConnection = 0xE1200801;
inline constexpr DWORD stNoStateRecord = 0xE1200802;
inline constexpr DWORD stSyncSectionPublished = 0xE1201016;
inline constexpr DWORD stSectionPublished = 0x61201017;
inline constexpr DWORD stModulePublished = 0x61201018;
inline constexpr DWORD stPeerIsThisComputer = 0xE1201019;
inline constexpr DWORD stNoPeerEntry = 0xE120101A;
inline constexpr DWORD stNoPendingNegotiation = 0xE120101B;
inline constexpr DWORD stSectionIsolated = 0xE120101C;
inline constexpr DWORD stRegistryFailed = 0xE120101D;
inline constexpr DWORD stAlreadyOpen = 10037;       // WSAEALREADY
inline constexpr DWORD stNotImplemented = 0x80004001;
inline constexpr DWORD stNoAnswer = 258;            // WAIT_TIMEOUT
// Registry answers wait this long.
inline constexpr DWORD kRegistryAnswerTimeout = 5000;

// --- Lengths ------------------------------------------------------------------------------
// The fixed length of a record identifier (12 outside 0..66).
DWORD DataIdToSendLen(DWORD adminId);
// The length of a whole record: the fixed length, plus the count at offset
// 16 for records 55 and 56. The record must hold its first 20 bytes when
// it is a 55 or 56, its first 4 otherwise.
DWORD RequestToSendLen(const std::uint8_t* record);

// --- Fields ---------------------------------------------------------------------------------
DWORD GetU32(const std::uint8_t* record, DWORD offset);
void PutU32(std::uint8_t* record, DWORD offset, DWORD value);
TUniqueId GetUniqueId(const std::uint8_t* record, DWORD offset);
void PutUniqueId(std::uint8_t* record, DWORD offset, const TUniqueId& id);
// A text field of `units` UTF-16 units: at most `units` characters of text
// are written, a terminator when shorter, the rest of the field zero.
void PutWStr(std::uint8_t* record, DWORD offset, DWORD units, const std::u16string& text);
// The text of a field (up to its terminator or its end).
std::u16string GetWStr(const std::uint8_t* record, DWORD offset, DWORD units);
inline DWORD GetAdminId(const std::uint8_t* record) { return GetU32(record, kAdminIdOffset); }
inline TUniqueId GetSystemId(const std::uint8_t* record) {
  return GetUniqueId(record, kSystemIdOffset);
}

// --- Records the library builds (record zeroed over its fixed length) --------------------------
// The 12-byte header of any record.
void BuildHeader(std::uint8_t* record, DWORD adminId, const TUniqueId& id);
// 53: key path, value name, value type; 1048 bytes.
void BuildRegistrySetBegin(std::uint8_t* record, const TUniqueId& id, const std::u16string& path,
                           const std::u16string& name, DWORD type);
// 55: block number, count (at most 512) and the data; 20 + count bytes.
void BuildRegistryDataBlock(std::uint8_t* record, const TUniqueId& id, DWORD block, DWORD count,
                            const std::uint8_t* data);
// 57: 16 bytes.
void BuildRegistrySetCommit(std::uint8_t* record, const TUniqueId& id);
// 60, 62 or 64: key path and name; 1044 bytes.
void BuildRegistryKeyRecord(std::uint8_t* record, DWORD adminId, const TUniqueId& id,
                            const std::u16string& path, const std::u16string& name);
// An answer (58, 61, 63, 65): status at offset 12; 16 bytes.
void BuildRegistryAnswer(std::uint8_t* record, DWORD adminId, const TUniqueId& id, DWORD status);

// --- States ---------------------------------------------------------------------------------------
bool StateToSetId(TQuorvikLabState state, DWORD& adminId);
bool StateToNotifyId(TQuorvikLabState state, DWORD& adminId);
// 17..20 give 4, 6, 8, 10 with setRequest true; 21..30 give 1..10 with it
// false; everything else false (setRequest is cleared first).
bool AdminIdToState(DWORD adminId, TQuorvikLabState& state, bool& setRequest);

// Send the 12-byte set-state or notify record of the state for id on the
// connection: stNoConnection without one, stNoStateRecord for a state
// without such a record, else the result of the connection's Send.
DWORD SetQuorvikLabState(vnet::CBatchConnection* connection, TUniqueId id, TQuorvikLabState state);
DWORD NotifyQuorvikLabState(vnet::CBatchConnection* connection, TUniqueId id,
                            TQuorvikLabState state);

// --- Small services ------------------------------------------------------------------------------
// Called on every discovery datagram before sending and after receiving;
// datagrams travel in the clear, so the record stays as it is.
void CipherAdminRequest(bool decipher, std::uint8_t* record, DWORD length);
// Closes an administration channel (ipclink::CloseIPCChannel, flags 0).
void CloseChannel(vnet::CBatchConnection*& connection);
// The allowed scope of remote access: 2 (remote browsing clients are
// served like local ones).
inline constexpr DWORD kAllowedScope = 2;
DWORD GetAllowedScopeInfo();
// Always false here: machine-wide registry writes go through the service.
bool AdministrativePriviledgesAvailable();

}  // namespace qk_ipc
