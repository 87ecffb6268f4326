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

// Every message with its code: CL(code, name) for those the client sends
// (names beginning with cl), CB(code, name) for those the server sends.
#define QK_ADP_MESSAGES(CL, CB)                  \
  CL(2, clOpen)                              \
  CB(3, cbOpened)                            \
  CB(4, cbOpenedHint)                        \
  CL(5, clQueryElements)                     \
  CL(6, clStartQueryAndMatchElements)        \
  CL(7, clQueryAndMatchElements)             \
  CL(8, clQueryAndMatchElementsDone)         \
  CB(9, cbStartQueryElementsResponse)        \
  CB(10, cbQueryElementsResponse)            \
  CB(11, cbQueryElementsResponseDone)        \
  CL(12, clClose)                            \
  CB(13, cbClosed)                           \
  CL(14, clConnect)                          \
  CL(15, clStartConnectElements)             \
  CL(16, clConnectElements)                  \
  CL(17, clConnectElementsDone)              \
  CL(18, clStartConnectAttributes)           \
  CL(19, clConnectAttributes)                \
  CL(20, clConnectAttributesDone)            \
  CB(21, cbConnected)                        \
  CB(22, cbDataChanged)                      \
  CL(23, clUpdateRequestNotify)              \
  CL(24, clCheckUpdates)                     \
  CL(25, clStartCheckUpdatesOfElements)      \
  CL(26, clCheckUpdatesOfElements)           \
  CL(27, clCheckUpdatesOfElementsDone)       \
  CB(28, cbStartUpdatingChangedData)         \
  CB(29, cbUpdateChangedData)                \
  CB(30, cbChangedDataUpdated)               \
  CB(31, cbStartConfirmWrittenData)          \
  CB(32, cbConfirmWrittenData)               \
  CB(33, cbWrittenDataConfirmed)             \
  CL(34, clStartUpdatingChangedData)         \
  CL(35, clUpdateChangedData)                \
  CL(36, clChangedDataUpdated)               \
  CL(37, clAlarmStartConfirmation)           \
  CL(38, clAlarmConfirm)                     \
  CL(39, clAlarmConfirmed)                   \
  CB(40, cbAlarmStartNotification)           \
  CB(41, cbAlarmNotify)                      \
  CB(42, cbAlarmNotified)                    \
  CL(43, clDataHint)                         \
  CB(44, cbDataHint)                         \
  CL(45, cldbGetTableValue)                  \
  CB(46, cbdbTimeRangeGot)                   \
  CB(47, cbdbStartGetTableValueResponse)     \
  CB(48, cbdbGetTableValue)                  \
  CB(49, cbdbGetTableValueResponseDone)      \
  CL(50, cliStartQueryAndMatchInstruments)   \
  CL(51, cliQueryAndMatchInstruments)        \
  CL(52, cliQueryAndMatchInstrumentsDone)    \
  CB(53, cbiStartQueryInstrumentsResponse)   \
  CB(54, cbiQueryInstrumentsResponse)        \
  CB(55, cbiQueryInstrumentsResponseDone)    \
  CL(56, cliStartQueryAndMatchMethods)       \
  CL(57, cliQueryAndMatchMethods)            \
  CL(58, cliQueryAndMatchMethodsDone)        \
  CB(59, cbiStartQueryMethodsResponse)       \
  CB(60, cbiQueryMethodsResponse)            \
  CB(61, cbiQueryMethodsResponseDone)        \
  CL(62, cliException)                       \
  CL(63, cliCall)                            \
  CL(64, cliStartCall)                       \
  CL(65, cliStoreCallParameters)             \
  CL(66, cliFinishCall)                      \
  CB(67, cbiCall)                            \
  CB(68, cbiStartCall)                       \
  CB(69, cbiStoreCallParameters)             \
  CB(70, cbiFinishCall)                      \
  CL(71, clDisconnect)                       \
  CB(72, cbDisconnected)

enum TADPCode : DWORD {
  adpHello = 0,
  adpHelloReply = 1,
#define QK_ADP_CODE(c, n) adp_##n = c,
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
