// The messages of the remote-data protocol: codes 0 to 72, their fixed
// lengths, where their fields and stream descriptors stand, and the one
// builder and parser through which every message is written and read.
//
// A message is a byte array: u32 code at 0, u32 receiver handle at 4, then
// the fields of its code. Codes 4, 43 and 44 are followed by a variable
// part whose byte count stands at 12 (at most 512). A message that carries
// streams holds each stream's header (kind word, length) in its fixed part;
// the stream bytes from offset 8 of each stream follow on the connection,
// each stream in its own frame.
//
// A message is decoded into a TADPCall: its numbers in the order of the
// layout, its one flag byte, its time stamps, its two names, its attribute
// set, its variable part (pointing into the message) and its stream
// descriptors. The same record built back gives the same bytes.
//
// Everything here is stateless and may be called from any thread.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_net/utc.h"

namespace qk_adp {

using qk::DWORD;

// Every message with its code: CL(code, name, form, (parameters),
// (arguments)) for those the client sends (names beginning with cl), CB(...)
// for those the server sends. The parameters are those of the message's
// operation in the protocol handler and its interfaces (namespace qk_clnt):
// the message's fields in order, streams as the stream classes that carry
// them, time stamps by value. form G: the handler's operation only
// forwards (with the state changes of its code); S: it is written by hand.
#define QK_ADP_MESSAGES(CL, CB)                                                                                   \
  CL(2, clOpen, G, (DWORD kind, const qk_adp::TWStr63& owner, const qk_adp::TWStr63& name), (kind, owner, name)) \
  CB(3, cbOpened, S, (DWORD handle, DWORD openWord, DWORD options), (handle, openWord, options))                  \
  CB(4, cbOpenedHint, G, (DWORD kind, const BYTE* bytes, DWORD count), (kind, bytes, count))                       \
  CL(5, clQueryElements, G, (), ())                                                                                 \
  CL(6, clStartQueryAndMatchElements, G, (DWORD userId, BYTE option), (userId, option))                            \
  CL(7, clQueryAndMatchElements, G, (CChunkedStream * items), (items))                                             \
  CL(8, clQueryAndMatchElementsDone, G, (DWORD result), (result))                                                  \
  CB(9, cbStartQueryElementsResponse, G, (DWORD userId), (userId))                                                 \
  CB(10, cbQueryElementsResponse, G, (CChunkedStream * items), (items))                                            \
  CB(11, cbQueryElementsResponseDone, G, (DWORD result), (result))                                                 \
  CL(12, clClose, G, (BYTE flag, bool release, DWORD reason), (flag, release, reason))                             \
  CB(13, cbClosed, S, (BYTE flag, bool release, DWORD reason), (flag, release, reason))                            \
  CL(14, clConnect, S, (DWORD options), (options))                                                                 \
  CL(15, clStartConnectElements, S, (DWORD options), (options))                                                    \
  CL(16, clConnectElements, G, (CBitStream * elements), (elements))                                                \
  CL(17, clConnectElementsDone, G, (DWORD result), (result))                                                       \
  CL(18, clStartConnectAttributes, S, (const TAttributeSet& attributes), (attributes))                             \
  CL(19, clConnectAttributes, G, (CBitStream * elements), (elements))                                              \
  CL(20, clConnectAttributesDone, G, (DWORD result), (result))                                                     \
  CB(21, cbConnected, S, (DWORD result, DWORD state), (result, state))                                             \
  CB(22, cbDataChanged, G, (), ())                                                                                  \
  CL(23, clUpdateRequestNotify, G, (), ())                                                                          \
  CL(24, clCheckUpdates, G, (DWORD userId), (userId))                                                              \
  CL(25, clStartCheckUpdatesOfElements, G, (DWORD userId), (userId))                                               \
  CL(26, clCheckUpdatesOfElements, G, (DWORD userId, C2IndexStream * elements), (userId, elements))                \
  CL(27, clCheckUpdatesOfElementsDone, G, (DWORD userId, DWORD result), (userId, result))                          \
  CB(28, cbStartUpdatingChangedData, G, (DWORD userId, BYTE flag), (userId, flag))                                 \
  CB(29, cbUpdateChangedData, G, (DWORD userId, CValueStream * values, CCommonStream * blob),                      \
     (userId, values, blob))                                                                                        \
  CB(30, cbChangedDataUpdated, G, (DWORD userId, DWORD result), (userId, result))                                  \
  CB(31, cbStartConfirmWrittenData, G, (DWORD userId, BYTE flag), (userId, flag))                                  \
  CB(32, cbConfirmWrittenData, G, (DWORD userId, CIndexStream * elements, CCommonStream * errors),                 \
     (userId, elements, errors))                                                                                    \
  CB(33, cbWrittenDataConfirmed, G, (DWORD userId, DWORD result), (userId, result))                                \
  CL(34, clStartUpdatingChangedData, G, (DWORD userId, BYTE flag), (userId, flag))                                 \
  CL(35, clUpdateChangedData, G, (DWORD userId, CValueStream * values, CCommonStream * blob),                      \
     (userId, values, blob))                                                                                        \
  CL(36, clChangedDataUpdated, G, (DWORD userId, DWORD result), (userId, result))                                  \
  CL(37, clAlarmStartConfirmation, G, (DWORD userId), (userId))                                                    \
  CL(38, clAlarmConfirm, G, (DWORD userId, CUTCStream * confirmations), (userId, confirmations))                   \
  CL(39, clAlarmConfirmed, G, (DWORD userId, DWORD result), (userId, result))                                      \
  CB(40, cbAlarmStartNotification, G, (DWORD userId), (userId))                                                    \
  CB(41, cbAlarmNotify, G, (DWORD userId, CAlarmEventStream * events), (userId, events))                           \
  CB(42, cbAlarmNotified, G, (DWORD userId, DWORD result), (userId, result))                                       \
  CL(43, clDataHint, G, (DWORD kind, const BYTE* bytes, DWORD count), (kind, bytes, count))                        \
  CB(44, cbDataHint, G, (DWORD kind, const BYTE* bytes, DWORD count), (kind, bytes, count))                        \
  CL(45, cldbGetTableValue, G,                                                                                      \
     (DWORD userId, DWORD element, std::int32_t reserved, qk_def::CUTC first, qk_def::CUTC second,                 \
      qk_def::CUTC third, DWORD maxRecords, DWORD flags),                                                          \
     (userId, element, reserved, first, second, third, maxRecords, flags))                                          \
  CB(46, cbdbTimeRangeGot, G, (DWORD userId, DWORD word1, DWORD word2, qk_def::CUTC start, qk_def::CUTC end),      \
     (userId, word1, word2, start, end))                                                                            \
  CB(47, cbdbStartGetTableValueResponse, G, (DWORD userId, DWORD flags, DWORD word), (userId, flags, word))        \
  CB(48, cbdbGetTableValue, G, (DWORD userId, CCommonStream * records, CCommonStream * blob),                      \
     (userId, records, blob))                                                                                       \
  CB(49, cbdbGetTableValueResponseDone, G, (DWORD userId, DWORD result), (userId, result))                         \
  CL(50, cliStartQueryAndMatchInstruments, G, (DWORD userId), (userId))                                            \
  CL(51, cliQueryAndMatchInstruments, G, (CChunkedStream * names), (names))                                        \
  CL(52, cliQueryAndMatchInstrumentsDone, G, (DWORD result), (result))                                             \
  CB(53, cbiStartQueryInstrumentsResponse, G, (DWORD userId), (userId))                                            \
  CB(54, cbiQueryInstrumentsResponse, G, (CChunkedStream * results), (results))                                    \
  CB(55, cbiQueryInstrumentsResponseDone, G, (DWORD result), (result))                                             \
  CL(56, cliStartQueryAndMatchMethods, G, (DWORD userId), (userId))                                                \
  CL(57, cliQueryAndMatchMethods, G, (CChunkedStream * names), (names))                                            \
  CL(58, cliQueryAndMatchMethodsDone, G, (DWORD result), (result))                                                 \
  CB(59, cbiStartQueryMethodsResponse, G, (DWORD userId), (userId))                                                \
  CB(60, cbiQueryMethodsResponse, G, (CChunkedStream * results), (results))                                        \
  CB(61, cbiQueryMethodsResponseDone, G, (DWORD result), (result))                                                 \
  CL(62, cliException, G, (DWORD word1, DWORD word2, DWORD word3), (word1, word2, word3))                          \
  CL(63, cliCall, G, (DWORD callId, DWORD target1, DWORD target2, BYTE wantResult),                                \
     (callId, target1, target2, wantResult))                                                                        \
  CL(64, cliStartCall, G, (DWORD callId, DWORD target1, DWORD target2, DWORD parameters),                          \
     (callId, target1, target2, parameters))                                                                        \
  CL(65, cliStoreCallParameters, G, (DWORD callId, CValueArrayStream * parameters, CCommonStream * blob),          \
     (callId, parameters, blob))                                                                                    \
  CL(66, cliFinishCall, G, (DWORD callId), (callId))                                                               \
  CB(67, cbiCall, G, (DWORD callId, DWORD result), (callId, result))                                               \
  CB(68, cbiStartCall, G, (DWORD callId), (callId))                                                                \
  CB(69, cbiStoreCallParameters, G, (DWORD callId, CValueArrayStream * values, CCommonStream * blob),              \
     (callId, values, blob))                                                                                        \
  CB(70, cbiFinishCall, G, (DWORD callId, DWORD result), (callId, result))                                         \
  CL(71, clDisconnect, G, (), ())                                                                                   \
  CB(72, cbDisconnected, S, (BYTE flag, DWORD reason), (flag, reason))

enum TADPCode : DWORD {
  adpHello = 0,
  adpHelloReply = 1,
#define QK_ADP_CODE(c, n, ...) adp_##n = c,
  QK_ADP_MESSAGES(QK_ADP_CODE, QK_ADP_CODE)
#undef QK_ADP_CODE
};
inline constexpr DWORD kADPLastCode = 72;

// --- Places --------------------------------------------------------------------------
inline constexpr DWORD kMsgCode = 0;
inline constexpr DWORD kMsgReceiver = 4;
inline constexpr DWORD kMsgFields = 8;
inline constexpr DWORD kVarCount = 12;       // codes 4, 43, 44
inline constexpr DWORD kVarBytes = 16;
inline constexpr DWORD kVarMax = 512;
inline constexpr DWORD kMaxFixedLength = 268;  // clOpen
// The largest message: a hint with its whole variable part.
inline constexpr DWORD kMaxMessage = kVarBytes + kVarMax;
// The saved-message area of streams and friends.
inline constexpr DWORD kMessageArea = 528;
inline constexpr DWORD kNameUnits = 64;        // TWStr63_: 63 units and a terminator
// A name of a section, module or owner: up to 63 UTF-16 units ending at a
// zero unit (the type of the administration server's names).
using TWStr63 = char16_t[kNameUnits];
inline constexpr DWORD kSetBytes = 32;
// Descriptors of stream messages.
inline constexpr DWORD kSingleKind = 8, kSingleLength = 12;
inline constexpr DWORD kFirstKind = 12, kFirstLength = 16;
inline constexpr DWORD kSecondKind = 20, kSecondLength = 24;
// Refusal of an open (code 3 answered by the stream).
inline constexpr DWORD kOpenedRefusal = 8;

// Fixed length of a code; 0 above 72.
DWORD adpGetLength(DWORD code);
// The message's name ("clOpen"), "hello"/"hello reply", or null.
const char* adpMessageName(DWORD code);

// --- Code sets -----------------------------------------------------------------------
bool IsStreamed(DWORD code);             // streamedADPIds
bool IsStreamedSingle(DWORD code);       // streamedSingle_ADPIds
bool IsStreamedUserId(DWORD code);       // streamedUserId_ADPIds
bool IsStreamedTwiceUserId(DWORD code);  // streamedTwiceUserId_ADPIds
bool HasVariablePart(DWORD code);        // 4, 43, 44

// --- Fields --------------------------------------------------------------------------
enum TFieldKind : DWORD {
  fkU32,
  fkU8,
  fkUTC,
  fkName,    // TWStr63_: 64 UTF-16 units
  fkSet,     // 32 bytes
  fkStream,  // stream descriptor: kind word and length
  fkVar,     // u32 count at 12, bytes from 16
};
struct TADPField {
  DWORD offset;
  TFieldKind kind;
};
inline constexpr DWORD kMaxFields = 8;
struct TADPLayout {
  DWORD length;
  DWORD count;
  TADPField fields[kMaxFields];
};
// The layout of a code; null above 72.
const TADPLayout* adpGetLayout(DWORD code);

inline constexpr DWORD kMaxWords = 8;
struct TADPCall {
  DWORD code = 0;
  // cbClosed and clClose: the stream is released after the message (not
  // carried on the wire).
  bool release = false;
  DWORD receiver = 0;
  DWORD words[kMaxWords] = {};  // the u32 fields in layout order
  std::uint8_t flag = 0;
  qk_def::CUTC times[3];
  char16_t names[2][kNameUnits] = {};
  std::uint8_t set[kSetBytes] = {};
  const std::uint8_t* bytes = nullptr;  // variable part
  DWORD count = 0;
  DWORD streamKind[2] = {0, 0};
  DWORD streamLength[2] = {0, 0};
};

// Status of a bad message or stream from a peer: the connection ends as on
// a bad frame.
inline constexpr DWORD stProtocolError = 13;

// The full length of a message (fixed part and variable part), or 0 when
// the code is unknown or the variable part exceeds 512 bytes. length: the
// bytes at hand (at least 16 for the variable codes).
DWORD adpMessageLength(const std::uint8_t* message, DWORD length);
// 0 when message (exactly length bytes) is a whole message of a known
// code with a variable part of at most 512 bytes, else stProtocolError.
DWORD CheckADPMessage(const std::uint8_t* message, DWORD length);
// 0 when a received stream descriptor of slot 0 or 1 of the code is
// acceptable: at least 8, within its class's capacity (or the protocol
// limit), a whole number of items, exactly one width bit where the kind
// carries element numbers. Else stProtocolError.
DWORD CheckADPStream(DWORD code, DWORD slot, DWORD kind, DWORD length);

// Writes the message of call into out (room bytes): names are cut at 63
// units; a variable part is cut at 512 bytes. Gives the length written, or
// 0 for an unknown code or too little room.
DWORD BuildADPMessage(const TADPCall& call, std::uint8_t* out, DWORD room);
// Reads a checked message (CheckADPMessage) into call; bytes points into
// the message.
void ParseADPMessage(const std::uint8_t* message, DWORD length, TADPCall& call);

}  // namespace qk_adp
