// The message table of the remote-data protocol, its builder and parser,
// and the checks of what a peer sends.
#include "qk_net/adpmsg.h"

#include <cstring>

#include "ipclink/frame.h"
#include "qk_net/adpdata.h"

namespace qk_adp {

using vnet::GetLE32;
using vnet::PutLE32;

namespace {

// These helpers only shorten the table rows. U takes four bytes, little-endian.
constexpr TADPField U(DWORD o) { return {o, fkU32}; }
constexpr TADPField B(DWORD o) { return {o, fkU8}; }
// Takes 12 bytes: 8 of JulianDate, then 4 of Sequence, which is why such fields stand at 20, 32
// and 44 in row 45.
constexpr TADPField T(DWORD o) { return {o, fkUTC}; }
// A fixed block of two-byte units; the names at 12 and 140 in row 2 are 128 bytes apart.
constexpr TADPField N(DWORD o) { return {o, fkName}; }
// Takes 8 bytes, the stream's kind and then its length; the stream's content is not in the
// message.
constexpr TADPField S(DWORD o) { return {o, fkStream}; }
constexpr TADPField kSet{8, fkSet};
// The count word at 12 is part of the fixed length of 16; the counted bytes come after it. Within
// a row below, field order matters: the builder and parser hand out words, times, names and
// streams in that order, so swapping two U entries swaps their values.
constexpr TADPField kVar{12, fkVar};

// Fixed length, then the fields.
constexpr TADPLayout kLayouts[kADPLastCode + 1] = {
    /* 0 */ {24, 4, {U(8), U(12), U(16), U(20)}},
    /* 1 */ {24, 4, {U(8), U(12), U(16), U(20)}},
    /* 2 */ {268, 3, {U(8), N(12), N(140)}},
    /* 3 */ {24, 4, {U(8), U(12), U(16), U(20)}},
    /* 4 */ {16, 2, {U(8), kVar}},
    /* 5 */ {8, 0, {}},
    /* 6 */ {13, 2, {U(8), B(12)}},
    /* 7 */ {16, 1, {S(8)}},
    /* 8 */ {12, 1, {U(8)}},
    /* 9 */ {13, 1, {U(8)}},
    /* 10 */ {16, 1, {S(8)}},
    /* 11 */ {12, 1, {U(8)}},
    /* 12 */ {12, 1, {U(8)}},
    /* 13 */ {13, 2, {U(8), B(12)}},
    /* 14 */ {12, 1, {U(8)}},
    /* 15 */ {12, 1, {U(8)}},
    /* 16 */ {16, 1, {S(8)}},
    /* 17 */ {12, 1, {U(8)}},
    /* 18 */ {40, 1, {kSet}},
    /* 19 */ {16, 1, {S(8)}},
    /* 20 */ {12, 1, {U(8)}},
    /* 21 */ {16, 2, {U(8), U(12)}},
    /* 22 */ {8, 0, {}},
    /* 23 */ {8, 0, {}},
    /* 24 */ {12, 1, {U(8)}},
    /* 25 */ {12, 1, {U(8)}},
    /* 26 */ {20, 2, {U(8), S(12)}},
    /* 27 */ {16, 2, {U(8), U(12)}},
    /* 28 */ {13, 2, {U(8), B(12)}},
    /* 29 */ {28, 3, {U(8), S(12), S(20)}},
    /* 30 */ {16, 2, {U(8), U(12)}},
    /* 31 */ {13, 2, {U(8), B(12)}},
    /* 32 */ {28, 3, {U(8), S(12), S(20)}},
    /* 33 */ {16, 2, {U(8), U(12)}},
    /* 34 */ {13, 2, {U(8), B(12)}},
    /* 35 */ {28, 3, {U(8), S(12), S(20)}},
    /* 36 */ {16, 2, {U(8), U(12)}},
    /* 37 */ {12, 1, {U(8)}},
    /* 38 */ {20, 2, {U(8), S(12)}},
    /* 39 */ {16, 2, {U(8), U(12)}},
    /* 40 */ {12, 1, {U(8)}},
    /* 41 */ {20, 2, {U(8), S(12)}},
    /* 42 */ {16, 2, {U(8), U(12)}},
    /* 43 */ {16, 2, {U(8), kVar}},
    /* 44 */ {16, 2, {U(8), kVar}},
    /* 45 */ {64, 8, {U(8), U(12), U(16), T(20), T(32), T(44), U(56), U(60)}},
    /* 46 */ {44, 5, {U(8), U(12), U(16), T(20), T(32)}},
    /* 47 */ {20, 3, {U(8), U(12), U(16)}},
    /* 48 */ {28, 3, {U(8), S(12), S(20)}},
    /* 49 */ {16, 2, {U(8), U(12)}},
    /* 50 */ {13, 1, {U(8)}},
    /* 51 */ {16, 1, {S(8)}},
    /* 52 */ {12, 1, {U(8)}},
    /* 53 */ {13, 1, {U(8)}},
    /* 54 */ {16, 1, {S(8)}},
    /* 55 */ {12, 1, {U(8)}},
    /* 56 */ {13, 1, {U(8)}},
    /* 57 */ {16, 1, {S(8)}},
    /* 58 */ {12, 1, {U(8)}},
    /* 59 */ {13, 1, {U(8)}},
    /* 60 */ {16, 1, {S(8)}},
    /* 61 */ {12, 1, {U(8)}},
    /* 62 */ {20, 3, {U(8), U(12), U(16)}},
    /* 63 */ {21, 4, {U(8), U(12), U(16), B(20)}},
    /* 64 */ {24, 4, {U(8), U(12), U(16), U(20)}},
    /* 65 */ {28, 3, {U(8), S(12), S(20)}},
    /* 66 */ {12, 1, {U(8)}},
    /* 67 */ {16, 2, {U(8), U(12)}},
    /* 68 */ {12, 1, {U(8)}},
    /* 69 */ {28, 3, {U(8), S(12), S(20)}},
    /* 70 */ {16, 2, {U(8), U(12)}},
    /* 71 */ {8, 0, {}},
    /* 72 */ {13, 2, {U(8), B(12)}},
};

// Indexed by code, so the entries of QK_ADP_MESSAGES must follow code order, starting at 2 after
// the two names given here.
const char* const kNames[kADPLastCode + 1] = {
    "hello", "hello reply",
#define QK_ADP_NAME(c, n, ...) #n,
    QK_ADP_MESSAGES(QK_ADP_NAME, QK_ADP_NAME)
#undef QK_ADP_NAME
};

// What a received stream may be, by code and slot.
enum TStreamCheck {
  // The message has no stream in this slot, so CheckADPStream refuses one.
  scNone,
  scChunk,       // element and name chunks: first-item number, bounded by the protocol limit
  scBits,        // bit stream
  sc2Index,      // element numbers, optionally with second words
  scIndex,       // element numbers
  scValues,      // element numbers and wire values (optionally trailing words)
  scUTC,
  scAlarms,
  scDatabase,
  // Wire values after a chunk header, not directly after the stream header.
  scValueArray,
  scBLOB,
};
// Slot 0 is checked by first, slot 1 by second.
struct TStreamChecks {
  TStreamCheck first, second;
};
// A code that isn't listed gets scNone for both slots, so a new message with streams must be added
// here or its streams are refused.
TStreamChecks ChecksOf(DWORD code) {
  switch (code) {
    case adp_clQueryAndMatchElements:
    case adp_cbQueryElementsResponse:
    case adp_cliQueryAndMatchInstruments:
    case adp_cbiQueryInstrumentsResponse:
    case adp_cliQueryAndMatchMethods:
    case adp_cbiQueryMethodsResponse: return {scChunk, scNone};
    case adp_clConnectElements:
    case adp_clConnectAttributes: return {scBits, scNone};
    case adp_clCheckUpdatesOfElements: return {sc2Index, scNone};
    case adp_cbUpdateChangedData:
    case adp_clUpdateChangedData: return {scValues, scBLOB};
    case adp_cbConfirmWrittenData: return {scIndex, scIndex};
    case adp_clAlarmConfirm: return {scUTC, scNone};
    case adp_cbAlarmNotify: return {scAlarms, scNone};
    case adp_cbdbGetTableValue: return {scDatabase, scBLOB};
    case adp_cliStoreCallParameters:
    case adp_cbiStoreCallParameters: return {scValueArray, scBLOB};
    default: return {scNone, scNone};
  }
}

// Database records of one kind: 28, 60 or 116 bytes.
constexpr DWORD kDatabaseRecordSizes[] = {28, 60, 116};

// body is a whole number of items of itemSize, at most maxItems of them.
bool Within(DWORD itemSize, DWORD body, DWORD maxItems) {
  // An empty body passes as zero items. itemSize must not be 0, as it is the divisor.
  return body % itemSize == 0 && body / itemSize <= maxItems;
}

}  // namespace

// Gives the fixed part only; adpMessageLength adds the variable bytes. 0 means an unknown code.
DWORD adpGetLength(DWORD code) { return code <= kADPLastCode ? kLayouts[code].length : 0; }
const char* adpMessageName(DWORD code) { return code <= kADPLastCode ? kNames[code] : nullptr; }
const TADPLayout* adpGetLayout(DWORD code) { return code <= kADPLastCode ? &kLayouts[code] : nullptr; }

// Codes whose layout starts with the stream at offset 8, with no word before it. The list repeats
// what kLayouts says, so change both together.
bool IsStreamedSingle(DWORD code) {
  switch (code) {
    case 7: case 10: case 16: case 19: case 51: case 54: case 57: case 60: return true;
    default: return false;
  }
}
// Codes with a word at 8 and the first stream at 12. It includes the codes with two streams.
bool IsStreamedUserId(DWORD code) {
  switch (code) {
    case 26: case 29: case 32: case 35: case 38: case 41: case 48: case 65: case 69: return true;
    default: return false;
  }
}
// The part of IsStreamedUserId whose layout has a second stream at 20; 26, 38 and 41 have just
// one.
bool IsStreamedTwiceUserId(DWORD code) {
  switch (code) {
    case 29: case 32: case 35: case 48: case 65: case 69: return true;
    default: return false;
  }
}
bool IsStreamed(DWORD code) { return IsStreamedSingle(code) || IsStreamedUserId(code); }
// These must be the codes whose row holds kVar (4, 43 and 44), because the length calculation and
// the builder rely on this test, not on the row.
bool HasVariablePart(DWORD code) {
  return code == adp_cbOpenedHint || code == adp_clDataHint || code == adp_cbDataHint;
}

// Works out the full length from the start of a message, so the result may be larger than length.
// 0 means the code is unknown, the count is too large, or too few bytes are there to tell.
DWORD adpMessageLength(const std::uint8_t* message, DWORD length) {
  if (length < 4) return 0;
  const DWORD code = GetLE32(message + kMsgCode);
  if (code > kADPLastCode) return 0;
  const DWORD fixed = kLayouts[code].length;
  if (!HasVariablePart(code)) return fixed;
  // The count word ends where the variable bytes begin, so it can be read only once kVarBytes
  // bytes are present.
  if (length < kVarBytes) return 0;
  const DWORD n = GetLE32(message + kVarCount);
  // Row 4 with a count of 5 gives 16 + 5 = 21. Testing n against kVarMax first keeps the sum from
  // wrapping.
  return n <= kVarMax ? fixed + n : 0;
}

DWORD CheckADPMessage(const std::uint8_t* message, DWORD length) {
  const DWORD need = adpMessageLength(message, length);
  // The length must match exactly; extra bytes are refused too. Without the test for 0, an empty
  // message would pass as 0 == 0.
  return need != 0 && need == length ? 0 : stProtocolError;
}

// Judges a stream by its announced kind and length alone, without its content. The result is 0
// when acceptable, otherwise stProtocolError.
DWORD CheckADPStream(DWORD code, DWORD slot, DWORD kind, DWORD length) {
  using namespace qk_clnt;
  if (code > kADPLastCode || slot > 1) return stProtocolError;
  const TStreamChecks c = ChecksOf(code);
  const TStreamCheck check = slot == 0 ? c.first : c.second;
  // Must come before the subtraction below, which would wrap for a length shorter than the header.
  if (check == scNone || length < kStreamHeader) return stProtocolError;
  const DWORD body = length - kStreamHeader;
  // Bytes per element number for this kind. Checks that use it refuse a width of 0, which also
  // keeps it from being a divisor.
  const DWORD width = IndexWidth(kind);
  bool ok = false;
  switch (check) {
    case scNone: break;
    case scChunk: ok = length >= kChunkHeader && length <= kProtocolStreamLimit; break;
    case scBLOB: ok = length <= kProtocolStreamLimit; break;
    case scBits: ok = body <= 4 + kBitBytes; break;
    case scIndex: ok = width != 0 && body <= kIndexBytes && body % width == 0; break;
    case sc2Index:
      if (width == 0) break;
      if (kind & skSecondWords) {
        // Both the item count and the bytes of the numbers alone are limited. If width is 2, a
        // body of 24 holds 24 / 6 = 4 items, whose numbers take 8 bytes.
        ok = body % (width + 4) == 0 && body / (width + 4) <= kSecondWordsMax &&
             body / (width + 4) * width <= kIndexBytes;
      } else {
        ok = body <= kIndexBytes && body % width == 0;
      }
      break;
    case scValues:
      // Values with or without a trailing word each.
      ok = width != 0 && (Within(width + kWireValue, body, kValuesMax) ||
                          Within(width + kWireValue + 4, body, kValuesMax));
      break;
    case scUTC: ok = Within(kUTCItem, body, kRecordsMax); break;
    case scAlarms: ok = Within(kAlarmItem, body, kRecordsMax); break;
    case scDatabase:
      // The record kind isn't known here, so one fitting size suffices: 120 passes as two records
      // of 60. CDatabaseChunkReader later tests against the size of the actual kind.
      for (DWORD size : kDatabaseRecordSizes) ok = ok || Within(size, body, kDatabaseRecordsMax);
      break;
    case scValueArray:
      // The length test comes first so that subtracting kChunkHeader can't wrap.
      ok = length >= kChunkHeader && Within(kWireValue, length - kChunkHeader, kValuesMax);
      break;
  }
  return ok ? 0 : stProtocolError;
}

// Returns the bytes written, or 0 with out untouched when the code is unknown or room is too
// small.
DWORD BuildADPMessage(const TADPCall& call, std::uint8_t* out, DWORD room) {
  if (call.code > kADPLastCode) return 0;
  const TADPLayout& l = kLayouts[call.code];
  // A count above kVarMax is cut to kVarMax, not refused, so the receiver gets the shortened
  // bytes.
  const DWORD var = HasVariablePart(call.code) ? (call.count < kVarMax ? call.count : kVarMax) : 0;
  const DWORD total = l.length + var;
  if (room < total) return 0;
  // Gives defined zeros to bytes that no field writes, such as the rest of a short name or byte 12
  // of code 9, which has length 13 but only a word at 8.
  std::memset(out, 0, total);
  PutLE32(out + kMsgCode, call.code);
  PutLE32(out + kMsgReceiver, call.receiver);
  // Next unused entry of words, times, names and streams. The flag needs no counter, since no row
  // has more than one fkU8.
  DWORD w = 0, t = 0, n = 0, s = 0;
  for (DWORD i = 0; i < l.count; ++i) {
    const TADPField& f = l.fields[i];
    std::uint8_t* p = out + f.offset;
    switch (f.kind) {
      case fkU32: PutLE32(p, call.words[w++]); break;
      case fkU8: *p = call.flag; break;
      case fkUTC: {
        const qk_def::CUTC& u = call.times[t++];
        // Copied bytewise because the offset, for example 20, need not suit the alignment of an
        // 8-byte value.
        std::memcpy(p, &u.JulianDate, 8);
        PutLE32(p + 8, u.Sequence);
        break;
      }
      case fkName: {
        const char16_t* name = call.names[n++];
        // Stops one unit short of the block, so the cleared last unit always ends the name; longer
        // names are cut.
        for (DWORD k = 0; k + 1 < kNameUnits && name[k] != 0; ++k) {
          p[2 * k] = static_cast<std::uint8_t>(name[k]);
          p[2 * k + 1] = static_cast<std::uint8_t>(name[k] >> 8);
        }
        break;
      }
      case fkSet: std::memcpy(p, call.set, kSetBytes); break;
      case fkStream:
        PutLE32(p, call.streamKind[s]);
        PutLE32(p + 4, call.streamLength[s]);
        ++s;
        break;
      case fkVar:
        // Writes the limited count, not call.count, so that it agrees with the bytes that follow.
        PutLE32(p, var);
        // With no bytes to send, call.bytes is not used and may be null.
        if (var != 0) std::memcpy(out + kVarBytes, call.bytes, var);
        break;
    }
  }
  return total;
}

// Mirrors BuildADPMessage field by field, so a change to one needs the same change in the other.
// It returns no status; a caller that needs an exact length check uses CheckADPMessage.
void ParseADPMessage(const std::uint8_t* message, DWORD length, TADPCall& call) {
  // Clears leftovers of an earlier message, so fields that this code doesn't carry hold their
  // defaults.
  call = TADPCall{};
  if (length < kMsgFields) return;
  call.code = GetLE32(message + kMsgCode);
  call.receiver = GetLE32(message + kMsgReceiver);
  // code and receiver are already set here, so a caller can still see them for an unknown code or
  // a message that is too short.
  if (call.code > kADPLastCode) return;
  const TADPLayout& l = kLayouts[call.code];
  if (length < l.length) return;
  DWORD w = 0, t = 0, n = 0, s = 0;
  for (DWORD i = 0; i < l.count; ++i) {
    const TADPField& f = l.fields[i];
    const std::uint8_t* p = message + f.offset;
    switch (f.kind) {
      case fkU32: call.words[w++] = GetLE32(p); break;
      case fkU8: call.flag = *p; break;
      case fkUTC: {
        qk_def::CUTC& u = call.times[t++];
        std::memcpy(&u.JulianDate, p, 8);
        u.Sequence = GetLE32(p + 8);
        break;
      }
      case fkName: {
        // Up to the zero unit, at most 63 units.
        char16_t* name = call.names[n++];
        // The last unit of name is never written, so its end comes from the reset above.
        for (DWORD k = 0; k + 1 < kNameUnits; ++k) {
          const char16_t c = static_cast<char16_t>(p[2 * k] | (p[2 * k + 1] << 8));
          if (c == 0) break;
          name[k] = c;
        }
        break;
      }
      case fkSet: std::memcpy(call.set, p, kSetBytes); break;
      case fkStream:
        call.streamKind[s] = GetLE32(p);
        call.streamLength[s] = GetLE32(p + 4);
        ++s;
        break;
      case fkVar: {
        const DWORD count = GetLE32(p);
        // Only what the message holds is handed on.
        if (count <= kVarMax && std::uint64_t{kVarBytes} + count <= length) {
          call.count = count;
          // Points into message without copying, so message must stay alive while call.bytes is
          // used. If the count doesn't fit, count and bytes keep their defaults.
          call.bytes = message + kVarBytes;
        }
        break;
      }
    }
  }
}

}  // namespace qk_adp
