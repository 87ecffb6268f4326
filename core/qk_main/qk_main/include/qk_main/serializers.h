// The serializers of the core's bulk transfers over the remote-data
// protocol: each fixes its stream, its header, its items per chunk, the
// byte form of one item, and which requests (client side) or callbacks
// (server side) of a handler receive the start, each chunk and the end.
//
//   values             CValueSerializer       value stream, index 1/2/4 + 12-byte value   80
//   call parameters    CRPCValueSerializer    value array stream (6144), header 12        80
//   confirmations      CConfirmationSerializer 4-byte ids; valued ones in a second
//                                              stream and an error list (kind 144)         256
//   elements, matches  CElementSerializer     chunk (512), header 12, growing buffer       80
//   update requests    CUpdateRequestSerializer index pairs (kinds 5, 6, 7)               256
//   alarms             CAlarmSerializer       17-byte confirmations / 25-byte notices   64 / 256
//   names, answers     CRPCNameSerializer     chunk (1024), header 12, growing buffer      80
//   history records    CDBDataSerializer      records of 28, 60 or 116 bytes (133120)       16
//
// Each Add... stores one item and sends the chunk when it is full (exactly
// a chunk's items send one chunk and leave none for the end); Stop sends a
// non-empty last chunk and the end. A failing send ends the transfer with
// its code, which the caller returns. An item into a full chunk is refused
// with qk_clnt::stChunkFull.
//
// Ownership: a serializer owns its streams and buffers (allocated once,
// reused); it does not own the handler it sends through. Threads: one
// transfer at a time, on the thread of its caller.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_net/adphandler.h"
#include "qk_net/value.h"
#include "qk_rcomm/serialize.h"
#include "utilkit/dstring.h"

namespace qk_expr {
class CHistoricalValueInfo;
}
namespace qk_data {
class CSingleEventAlarmValueInfo;
class CAlarmValueInfo;
}

namespace qk_main {

using qk::DWORD;

// Items per chunk.
inline constexpr DWORD kValueChunkItems = 80;
inline constexpr DWORD kIndexChunkItems = 256;
inline constexpr DWORD kNameChunkItems = 80;
inline constexpr DWORD kAlarmConfirmChunkItems = 64;
inline constexpr DWORD kAlarmNotifyChunkItems = 256;
// The first capacity of a growing chunk buffer.
inline constexpr DWORD kChunkFirstCapacity = 1612;
// Bits of a value stream's kind word: the indexes are element × 256 +
// attribute (bit 18), or the section's own attributes (bits 18 and 19).
inline constexpr DWORD vsAttributeForm = 1u << 18;
inline constexpr DWORD vsSectionAttributes = 1u << 19;
// Where the array offset of a value sits in its wire type word.
inline constexpr DWORD kValueOffsetShift = 8;
// Element description flags: the element is an array (low and high
// index follow).
inline constexpr DWORD kElementIsArray = 1u << 16;
inline constexpr DWORD kElementTypeMask = 0xFF;
// An answer item that names nothing (then an error code, or nothing).
inline constexpr DWORD kNoItem = 0xFFFFFFFF;
// Bit 31 of a call's parameter count: the call returns a result.
inline constexpr DWORD kCallHasResult = 0x80000000u;
inline constexpr DWORD kCallCountMask = 0x7FFFFFFF;
// Tag bytes of a procedure query item.
inline constexpr std::uint8_t kMethodSameInstrument = 0;
inline constexpr std::uint8_t kMethodNewInstrument = 1;
// Longest instrument and procedure names in a query.
inline constexpr DWORD kInstrumentNameHigh = 63;
inline constexpr DWORD kMethodNameHigh = 255;

// Which side sends: a client's requests or a server's answers.
enum TSerializerSide : DWORD { ssClient = 0, ssServer = 1 };

// --- Growing chunks (element and name chunks) ---------------------------------------
class CChunkSerializer : public qk_clnt::CSerializer {
 public:
  CChunkSerializer();
  // The handler the chunks go to.
  void SetHandler(qk_clnt::CADPHandler* handler) { handler_ = handler; }
  qk_clnt::CADPHandler* Handler() const { return handler_; }
  // Bytes of the current chunk (header included) and the buffer's capacity.
  DWORD ChunkBytes() const { return used_; }
  DWORD BufferCapacity() const { return buffer_.Capacity(); }
  void Done() override;

 protected:
  // Starts a transfer of the kind word.
  void Begin(DWORD kind);
  // Room for count more bytes of the current item; null when the chunk
  // cannot grow so far.
  std::uint8_t* Room(DWORD count);
  void Put32(DWORD v);
  void Put8(std::uint8_t v);
  bool PutString(const char* text, DWORD length);
  // Commits the item written since the last one and counts it.
  DWORD Commit();
  // Drops the bytes of an item that could not be written.
  void Rollback() { used_ = itemStart_; }
  // Stamps the chunk (kind, length, first item) and hands it to Send.
  DWORD DoAction(DWORD userId, qk_clnt::CCommonStream* stream, qk_clnt::CCommonStream* blob) override;
  DWORD AddData(DWORD, DWORD, DWORD) override { return 0; }
  virtual DWORD Send(qk_clnt::CChunkedStream* chunk) = 0;

  qk_clnt::CADPHandler* handler_ = nullptr;
  qk_rcomm::CChunkBuffer buffer_;
  qk_clnt::CChunkedStream view_{nullptr, 0};
  DWORD kind_ = 0;
  DWORD used_ = qk_clnt::kChunkHeader;
  DWORD itemStart_ = qk_clnt::kChunkHeader;
};

// Element descriptions (a client's match request, a server's plain query
// answer) and match answers.
class CElementSerializer : public CChunkSerializer {
 public:
  // count: elements announced (the start's request word); synchronised:
  // the client's start option.
  using qk_clnt::CSerializer::StartStoring;
  DWORD StartStoring(TSerializerSide side, qk_clnt::CADPHandler* handler, DWORD count, bool synchronised);
  // u32 flags with the type in the low byte, counted name, and for an
  // array (kElementIsArray) u32 low and high index.
  DWORD AddElement(DWORD flags, DWORD type, const char* name, DWORD nameLength, DWORD low, DWORD high);
  // u32 server index, or kNoItem and u32 error code.
  DWORD AddMatch(DWORD serverIndex);
  DWORD AddMatchError(DWORD code);
  DWORD Stop(DWORD result) { return StopStoring(result, 0); }

 protected:
  DWORD StartAction(DWORD userId, DWORD argument) override;
  DWORD Send(qk_clnt::CChunkedStream* chunk) override;
  DWORD StopAction(DWORD userId, DWORD result, DWORD argument) override;

 private:
  TSerializerSide side_ = ssClient;
};

// Instrument and procedure names (client) and their answers (server).
class CRPCNameSerializer : public CChunkSerializer {
 public:
  using qk_clnt::CSerializer::StartStoring;
  DWORD StartStoring(TSerializerSide side, bool methods, qk_clnt::CADPHandler* handler, DWORD count);
  // Client, instruments: counted name (at most 255 characters).
  DWORD AddInstrumentName(const char* name, DWORD length);
  // Client, methods: u8 1 and u32 handle when the instrument differs from
  // the previous item's (else u8 0), then the counted signature.
  DWORD AddMethodName(DWORD remoteHandle, const char* signature, DWORD length);
  // Server, instruments: u32 handle, or kNoItem and u32 error code.
  DWORD AddInstrumentHandle(DWORD handle, DWORD code);
  // Server, methods: u32 number of ids, the counted description, then the
  // ids; with no ids u32 kNoItem alone.
  DWORD AddMethodAnswer(DWORD count, const DWORD* ids, const char* text, DWORD length);
  DWORD Stop(DWORD result) { return StopStoring(result, 0); }

 protected:
  DWORD StartAction(DWORD userId, DWORD argument) override;
  DWORD Send(qk_clnt::CChunkedStream* chunk) override;
  DWORD StopAction(DWORD userId, DWORD result, DWORD argument) override;

 private:
  TSerializerSide side_ = ssClient;
  bool methods_ = false;
  bool havePrevious_ = false;
  DWORD previous_ = 0;
};

// --- Call parameters ---------------------------------------------------------------
class CRPCValueSerializer : public qk_clnt::CBLOBSerializer {
 public:
  CRPCValueSerializer();
  void SetHandler(qk_clnt::CADPHandler* handler) { handler_ = handler; }
  qk_clnt::CADPHandler* Handler() const { return handler_; }
  void* OfHandler() override { return handler_; }
  // One 12-byte value (text into the BLOB); extra is ORed into its wire
  // type word (qk_clnt::wvFromReference for a by-reference parameter
  // answered back).
  DWORD AddValue(const qk_def::TValue& value, DWORD extra = 0);
  DWORD Stop(DWORD result) { return StopStoring(result, 0); }

 protected:
  DWORD AddData(DWORD, DWORD, DWORD) override;
  // Stamps the BLOB, then the stream (kind, first index, length).
  DWORD DoAction(DWORD userId, qk_clnt::CCommonStream* stream, qk_clnt::CCommonStream* blob) override;
  virtual DWORD SendChunk(DWORD userId, qk_clnt::CValueArrayStream* stream, qk_clnt::CCommonStream* blob) = 0;

  qk_clnt::CADPHandler* handler_ = nullptr;
  qk_clnt::CValueArrayStream stream_;
  const qk_def::TValue* pending_ = nullptr;
  DWORD pendingExtra_ = 0;
};

// A performed call's parameters and result, answered to the client.
class CRPCServerValueSerializer : public CRPCValueSerializer {
 protected:
  DWORD StartAction(DWORD userId, DWORD argument) override;
  DWORD SendChunk(DWORD userId, qk_clnt::CValueArrayStream* stream, qk_clnt::CCommonStream* blob) override;
  DWORD StopAction(DWORD userId, DWORD result, DWORD argument) override;
};

// A remote module's call: cliStartCall, parameter chunks, cliFinishCall.
class CRPCClientValueSerializer : public CRPCValueSerializer {
 public:
  // count: parameters; wantResult sets kCallHasResult.
  DWORD StartCall(qk_clnt::CADPHandler* handler, DWORD callId, DWORD instrument, DWORD method, DWORD count,
                  bool wantResult);

 protected:
  DWORD StartAction(DWORD userId, DWORD argument) override;
  DWORD SendChunk(DWORD userId, qk_clnt::CValueArrayStream* stream, qk_clnt::CCommonStream* blob) override;
  DWORD StopAction(DWORD userId, DWORD result, DWORD argument) override;

 private:
  DWORD instrument_ = 0;
  DWORD method_ = 0;
};

// --- Changed and written values ---------------------------------------------------------
class CValueSerializer : public qk_clnt::CBLOBSerializer {
 public:
  // clientForm: one 32-bit reference word per item (written values).
  explicit CValueSerializer(bool clientForm);
  ~CValueSerializer() override;
  void SetHandler(qk_clnt::CADPHandler* handler) { handler_ = handler; }
  void* OfHandler() override { return handler_; }
  // itemSize: 1, 2 or 4 bytes of element numbers; in attribute form the
  // width is the smaller of 4 and twice it, unless the items carry the
  // section's own attributes.
  using qk_clnt::CBLOBSerializer::StartStoring;
  DWORD StartStoring(DWORD request, DWORD itemSize, bool attributeForm, bool sectionAttributes);
  // index, value, the value's offset within its array (0 for a scalar)
  // and, in the client form, the written value's reference.
  DWORD AddValue(DWORD index, const qk_def::TValue& value, DWORD offset, DWORD reference = 0);
  DWORD Stop(DWORD result) { return StopStoring(result, 0); }
  DWORD IndexWidth() const { return width_; }

 protected:
  DWORD AddData(DWORD index, DWORD offset, DWORD reference) override;
  DWORD DoAction(DWORD userId, qk_clnt::CCommonStream* stream, qk_clnt::CCommonStream* blob) override;
  virtual DWORD SendChunk(DWORD userId, qk_clnt::CValueStream* stream, qk_clnt::CCommonStream* blob) = 0;

  qk_clnt::CADPHandler* handler_ = nullptr;
  qk_clnt::CValueStream* stream_;
  DWORD width_ = 0;
  DWORD formBits_ = 0;
  const qk_def::TValue* pending_ = nullptr;
};

// Changed values sent to a client (cbStartUpdatingChangedData ...).
class CServerValueSerializer : public CValueSerializer {
 public:
  CServerValueSerializer() : CValueSerializer(false) {}

 protected:
  DWORD StartAction(DWORD userId, DWORD argument) override;
  DWORD SendChunk(DWORD userId, qk_clnt::CValueStream* stream, qk_clnt::CCommonStream* blob) override;
  DWORD StopAction(DWORD userId, DWORD result, DWORD argument) override;
};

// Written values sent to the server (clStartUpdatingChangedData ...).
class CClientValueSerializer : public CValueSerializer {
 public:
  CClientValueSerializer() : CValueSerializer(true) {}

 protected:
  DWORD StartAction(DWORD userId, DWORD argument) override;
  DWORD SendChunk(DWORD userId, qk_clnt::CValueStream* stream, qk_clnt::CCommonStream* blob) override;
  DWORD StopAction(DWORD userId, DWORD result, DWORD argument) override;
};

// --- Write confirmations --------------------------------------------------------------
class CConfirmationSerializer : public qk_clnt::CSerializer {
 public:
  CConfirmationSerializer();
  void SetHandler(qk_clnt::CADPHandler* handler) { handler_ = handler; }
  using qk_clnt::CSerializer::StartStoring;
  DWORD StartStoring(DWORD request);
  // A plain confirmation, or one with a value (the server's error code).
  DWORD AddConfirmation(DWORD identifier);
  DWORD AddConfirmationWithCode(DWORD identifier, DWORD code);
  DWORD Stop(DWORD result) { return StopStoring(result, 0); }
  qk_clnt::CCommonStream* GetBLOB() override;

 protected:
  DWORD AddData(DWORD identifier, DWORD code, DWORD valued) override;
  DWORD StartAction(DWORD userId, DWORD argument) override;
  DWORD DoAction(DWORD userId, qk_clnt::CCommonStream* stream, qk_clnt::CCommonStream* blob) override;
  DWORD StopAction(DWORD userId, DWORD result, DWORD argument) override;

 private:
  qk_clnt::CADPHandler* handler_ = nullptr;
  qk_clnt::CIndexStream ids_;
  qk_clnt::CIndexStream valuedIds_;
  qk_clnt::CIndexStream codes_;
  DWORD valued_ = 0;
};

// --- Update requests ---------------------------------------------------------------
class CUpdateRequestSerializer : public qk_clnt::CSerializer {
 public:
  CUpdateRequestSerializer();
  void SetHandler(qk_clnt::CADPHandler* handler) { handler_ = handler; }
  // itemSize 1, 2 or 4.
  DWORD StartStoring(DWORD request, DWORD itemSize) override;
  // second: kNoItem when the item has none.
  DWORD AddRequest(DWORD index, DWORD second);
  DWORD Stop(DWORD result) { return StopStoring(result, 0); }

 protected:
  DWORD AddData(DWORD index, DWORD second, DWORD) override;
  DWORD StartAction(DWORD userId, DWORD argument) override;
  DWORD DoAction(DWORD userId, qk_clnt::CCommonStream* stream, qk_clnt::CCommonStream* blob) override;
  DWORD StopAction(DWORD userId, DWORD result, DWORD argument) override;

 private:
  qk_clnt::CADPHandler* handler_ = nullptr;
  qk_clnt::C2IndexStream stream_;
  bool seconds_ = false;
};

// --- Alarms ---------------------------------------------------------------------------
class CAlarmSerializer : public qk_clnt::CSerializer {
 public:
  // notification: a server's alarm events; else a client's confirmations.
  explicit CAlarmSerializer(bool notification);
  void SetHandler(qk_clnt::CADPHandler* handler) { handler_ = handler; }
  using qk_clnt::CSerializer::StartStoring;
  DWORD StartStoring(DWORD request);
  // 17 bytes: u8 kind, 12-byte time stamp, u32 server index.
  DWORD AddConfirmation(std::uint8_t kind, const qk_def::CUTC& stamp, DWORD serverIndex);
  // 25 bytes: u8 packed events, 12-byte time stamp, u32 client index, two
  // words of the event's identification.
  DWORD AddNotification(std::uint8_t events, const qk_def::CUTC& stamp, DWORD clientIndex, DWORD id0, DWORD id1);
  DWORD Stop(DWORD result) { return StopStoring(result, 0); }

 protected:
  DWORD AddData(DWORD, DWORD, DWORD) override;
  DWORD StartAction(DWORD userId, DWORD argument) override;
  DWORD DoAction(DWORD userId, qk_clnt::CCommonStream* stream, qk_clnt::CCommonStream* blob) override;
  DWORD StopAction(DWORD userId, DWORD result, DWORD argument) override;

 private:
  bool notification_;
  qk_clnt::CADPHandler* handler_ = nullptr;
  qk_clnt::CUTCStream confirmations_;
  qk_clnt::CAlarmEventStream events_;
  qk_clnt::TUTCData confirmation_;
  qk_clnt::TAlarmEventRecord event_;
};

// --- History records ----------------------------------------------------------------
// History kinds of a table answer and the size of one record of each.
enum THistoryKind : DWORD { hkValues = 1, hkSingleEventAlarms = 2, hkAlarms = 3 };
inline constexpr DWORD kHistoryValueRecord = 28;
inline constexpr DWORD kHistorySingleEventRecord = 60;
inline constexpr DWORD kHistoryAlarmRecord = 116;
inline constexpr DWORD kHistoryChunkItems = 16;
// A text offset of a record: no text, or the same text as the set-off's
// operator.
inline constexpr DWORD kNoText = 0xFFFFFFFF;
inline constexpr DWORD kSameText = 0xFFFFFFFE;

// Records of a history answer to a client:
//   0  value (12-byte wire form, the record's flags in bits 8-31 of its type word)
//   12 time stamp (8-byte Julian date, u32 sequence)   24 i16 UTC bias, i16 DST bias
// alarms add
//   28 u32 alarm flags  32 set-off time stamp (12)  44 u32 priority
//   48 message offset  52 operator offset  56 u32 user id
// full alarms add the finish at 60 and the confirmation at 88, each
//   8-byte Julian date, i16 UTC bias, i16 DST bias, value (12), operator offset.
// Text offsets point into the BLOB (kNoText, or kSameText for an operator
// equal to the set-off's).
inline constexpr DWORD kRecValue = 0, kRecStamp = 12, kRecBiases = 24, kRecAlarmFlags = 28, kRecSetOff = 32,
                       kRecPriority = 44, kRecMessage = 48, kRecOperator = 52, kRecUserId = 56, kRecFinish = 60,
                       kRecConfirmation = 88;
// Within a finish or confirmation stage.
inline constexpr DWORD kStageDate = 0, kStageBiases = 8, kStageValue = 12, kStageOperator = 24;
class CDBDataSerializer : public qk_clnt::CBLOBSerializer {
 public:
  CDBDataSerializer();
  void SetHandler(qk_clnt::CADPHandler* handler) { handler_ = handler; }
  void* OfHandler() override { return handler_; }
  // The kind of the next answer; false (nothing changed) for another kind.
  bool SetKind(DWORD historyKind);
  DWORD RecordSize() const { return recordSize_; }
  // flags and word: what the start callback carries to the client.
  using qk_clnt::CBLOBSerializer::StartStoring;
  DWORD StartStoring(DWORD request, DWORD flags, DWORD word);
  DWORD AddValue(const qk_expr::CHistoricalValueInfo& info, const qk_def::TValue& value);
  DWORD AddSingleEventAlarm(const qk_data::CSingleEventAlarmValueInfo& info);
  DWORD AddAlarm(const qk_data::CAlarmValueInfo& info);
  DWORD Stop(DWORD result) { return StopStoring(result, 0); }

 protected:
  DWORD AddData(DWORD, DWORD, DWORD) override;
  DWORD StartAction(DWORD userId, DWORD argument) override;
  DWORD DoAction(DWORD userId, qk_clnt::CCommonStream* stream, qk_clnt::CCommonStream* blob) override;
  DWORD StopAction(DWORD userId, DWORD result, DWORD argument) override;

 private:
  std::uint8_t* Record();
  DWORD PutText(std::uint8_t* at, const vdstr::TDStringA* text, const vdstr::TDStringA* same);

  qk_clnt::CADPHandler* handler_ = nullptr;
  DWORD kind_ = hkValues;
  DWORD recordSize_ = kHistoryValueRecord;
  DWORD startWord_ = 0;
  qk_clnt::CCommonStream stream_;
  const qk_expr::CHistoricalValueInfo* info_ = nullptr;
  const qk_def::TValue* value_ = nullptr;
  const qk_data::CSingleEventAlarmValueInfo* single_ = nullptr;
  const qk_data::CAlarmValueInfo* alarm_ = nullptr;
};

}  // namespace qk_main
