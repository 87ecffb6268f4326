// The serializers of the core's bulk transfers (see qk_main/serializers.h).
#include "qk_main/serializers.h"

#include <algorithm>
#include <cstring>

#include "ipclink/frame.h"
#include "qk_data/alarm_info.h"
#include "qk_expr/notify.h"

namespace qk_main {

using qk::INT;
using qk_clnt::CCommonStream;
using vnet::GetLE32;
using vnet::PutLE32;

namespace {

// Widths 1 and 2 have kinds of their own; any other width is treated as 4 bytes.
qk_clnt::TStreamKind KindOfWidth(DWORD width) {
  switch (width) {
    case 1: return qk_clnt::stkByte;
    case 2: return qk_clnt::stkWord;
    default: return qk_clnt::stkDWord;
  }
}

// The answer of a send through a missing handler.
constexpr DWORD kNoHandler = qk_clnt::stNotImplemented;

// A time stamp on the wire: the Julian date's eight bytes, then the
// sequence.
void PutStamp(std::uint8_t* p, const qk_def::CUTC& t) {
  // The date's bytes are copied as they lie in memory, while the sequence is written explicitly in
  // little-endian order; together they take 12 bytes.
  std::memcpy(p, &t.JulianDate, 8);
  PutLE32(p + 8, t.Sequence);
}
// Writes four bytes, the UTC bias before the DST bias, each with its low byte first. The cast to
// unsigned before the shift keeps the sign out of the high byte: a pair value of -60 is 0xFFC4 and
// goes out as C4 FF.
void PutBiases(std::uint8_t* p, INT utc, INT dst) {
  qk_expr::TBiasPair pair;
  qk_expr::CTransportValueInfo::SetBiases(utc, dst, pair);
  p[0] = std::uint8_t(pair.UTCBias);
  p[1] = std::uint8_t(std::uint16_t(pair.UTCBias) >> 8);
  p[2] = std::uint8_t(pair.DSTBias);
  p[3] = std::uint8_t(std::uint16_t(pair.DSTBias) >> 8);
}

// An absent text, an empty one and exactly "none" in lower case all count as no text.
bool IsNoneText(const vdstr::TDStringA* t) {
  static constexpr char kNone[] = "none";
  return t == nullptr || t->length == 0 ||
         (t->length == sizeof kNone - 1 && std::memcmp(t->Chars(), kNone, sizeof kNone - 1) == 0);
}
// Two absent texts are not the same text: both pointers must be set before the bytes are compared.
bool SameText(const vdstr::TDStringA* a, const vdstr::TDStringA* b) {
  return a != nullptr && b != nullptr && a->length == b->length && std::memcmp(a->Chars(), b->Chars(), a->length) == 0;
}

}  // namespace

// --- Growing chunks ---------------------------------------------------------------------
CChunkSerializer::CChunkSerializer() { Init(&view_, qk_clnt::kChunkHeader, 0, kNameChunkItems); }

// The view is unbound along with the release, so it does not keep pointing into the released
// buffer.
void CChunkSerializer::Done() {
  buffer_.Release();
  view_.Rebind(nullptr, 0);
  used_ = itemStart_ = qk_clnt::kChunkHeader;
}

// Items start behind the header, whose bytes are left open here and filled in by DoAction once the
// length and the count are known.
void CChunkSerializer::Begin(DWORD kind) {
  kind_ = kind;
  used_ = itemStart_ = qk_clnt::kChunkHeader;
  buffer_.Prepare(kChunkFirstCapacity);
}

// Takes the next count bytes of the chunk. If the buffer cannot provide them the answer is null
// and used_ stays where it was, so the Put methods then write nothing.
std::uint8_t* CChunkSerializer::Room(DWORD count) {
  std::uint8_t* p = buffer_.Reserve(used_, count);
  if (p != nullptr) used_ += count;
  return p;
}

void CChunkSerializer::Put32(DWORD v) {
  if (std::uint8_t* p = Room(4)) PutLE32(p, v);
}

void CChunkSerializer::Put8(std::uint8_t v) {
  if (std::uint8_t* p = Room(1)) *p = v;
}

// A false result means the item cannot be completed; the callers drop it with Rollback before they
// return an error.
bool CChunkSerializer::PutString(const char* text, DWORD length) {
  return qk_rcomm::SerializeString(handler_, buffer_, used_, text, length);
}

// Closes the item written since itemStart_. The new start is taken after Add, because sending the
// chunk inside it would put used_ back to the header, and the next item must then begin there.
DWORD CChunkSerializer::Commit() {
  const DWORD r = Add(0, 0, 0);
  itemStart_ = used_;
  return r;
}

// Completes the header with the kind, the whole length including the header, and ItemsSent, then
// binds the view to the buffer as it lies now. The start is asked for afresh because the buffer
// may have grown since Begin.
DWORD CChunkSerializer::DoAction(DWORD, CCommonStream*, CCommonStream*) {
  std::uint8_t* bytes = buffer_.Reserve(0, qk_clnt::kChunkHeader);
  PutLE32(bytes, kind_);
  PutLE32(bytes + 4, used_);
  PutLE32(bytes + 8, ItemsSent());
  view_.Rebind(bytes, used_);
  const DWORD r = Send(&view_);
  // The chunk is emptied only after a successful send; a failed one leaves the positions as they
  // were.
  if (r == 0) used_ = itemStart_ = qk_clnt::kChunkHeader;
  return r;
}

// --- Element descriptions ---------------------------------------------------------------
DWORD CElementSerializer::StartStoring(TSerializerSide side, qk_clnt::CADPHandler* handler, DWORD count,
                                       bool synchronised) {
  // The side, the handler and an empty chunk must be set before the base start, since StartAction
  // depends on side_ and handler_.
  side_ = side;
  SetHandler(handler);
  Begin(qk_clnt::skValues);
  return CSerializer::StartStoring(count, synchronised ? 1 : 0);
}

// Writes one item: a word with the flags and the type, the name, and for an array its two bounds.
// The reader learns from kElementIsArray in the first word whether bounds follow.
DWORD CElementSerializer::AddElement(DWORD flags, DWORD type, const char* name, DWORD nameLength, DWORD low,
                                     DWORD high) {
  // Checked before anything is written, so a full chunk needs no rollback.
  if (ItemsInChunk() >= perChunk_) return qk_clnt::stChunkFull;
  // The type owns the bits under the mask: flag bits that fall there are dropped, and type bits
  // outside it are too.
  Put32((flags & ~kElementTypeMask) | (type & kElementTypeMask));
  const bool named = PutString(name, nameLength);
  if (flags & kElementIsArray) {
    Put32(low);
    Put32(high);
  }
  // The length check catches a first word that found no room, which Put32 does not report. Rolling
  // back gives up this item and keeps the ones committed before it.
  if (!named || used_ - itemStart_ < 4) {
    Rollback();
    return qk_clnt::stBadWireValue;
  }
  return Commit();
}

DWORD CElementSerializer::AddMatch(DWORD serverIndex) {
  if (ItemsInChunk() >= perChunk_) return qk_clnt::stChunkFull;
  Put32(serverIndex);
  return Commit();
}

// An error takes two words where a match takes one. The kNoItem in the place of the index tells
// the reader that a code follows.
DWORD CElementSerializer::AddMatchError(DWORD code) {
  if (ItemsInChunk() >= perChunk_) return qk_clnt::stChunkFull;
  Put32(kNoItem);
  Put32(code);
  return Commit();
}

// The side chooses the direction: a client starts a query, a server starts its response. Only the
// client's call carries the argument, cut to a byte.
DWORD CElementSerializer::StartAction(DWORD userId, DWORD argument) {
  if (handler_ == nullptr) return kNoHandler;
  if (side_ == ssClient) return handler_->clStartQueryAndMatchElements(userId, static_cast<qk::BYTE>(argument));
  return handler_->cbStartQueryElementsResponse(userId);
}

DWORD CElementSerializer::Send(qk_clnt::CChunkedStream* chunk) {
  if (handler_ == nullptr) return kNoHandler;
  return side_ == ssClient ? handler_->clQueryAndMatchElements(chunk) : handler_->cbQueryElementsResponse(chunk);
}

DWORD CElementSerializer::StopAction(DWORD, DWORD result, DWORD) {
  if (handler_ == nullptr) return kNoHandler;
  return side_ == ssClient ? handler_->clQueryAndMatchElementsDone(result)
                           : handler_->cbQueryElementsResponseDone(result);
}

// --- Instrument and procedure names ---------------------------------------------------
DWORD CRPCNameSerializer::StartStoring(TSerializerSide side, bool methods, qk_clnt::CADPHandler* handler,
                                       DWORD count) {
  side_ = side;
  methods_ = methods;
  // The first method of a transfer must name its instrument, since the reader has no earlier one
  // to refer to.
  havePrevious_ = false;
  SetHandler(handler);
  Begin(qk_clnt::skNameChunk);
  return CSerializer::StartStoring(count, 0);
}

DWORD CRPCNameSerializer::AddInstrumentName(const char* name, DWORD length) {
  if (ItemsInChunk() >= perChunk_) return qk_clnt::stChunkFull;
  // The length is tested first, so a name that is too long is refused before any of it is written.
  if (length > kMethodNameHigh || !PutString(name, length)) {
    Rollback();
    return qk_clnt::stBadWireValue;
  }
  return Commit();
}

// Names the instrument only when it changes. Methods of the instruments 7, 7 and 9 go as "new, 7",
// "same" and "new, 9", each followed by its signature. The remembered handle is kept when a chunk
// is sent, so "same" can refer to an instrument named in the chunk before.
DWORD CRPCNameSerializer::AddMethodName(DWORD remoteHandle, const char* signature, DWORD length) {
  if (ItemsInChunk() >= perChunk_) return qk_clnt::stChunkFull;
  if (havePrevious_ && previous_ == remoteHandle) {
    Put8(kMethodSameInstrument);
  } else {
    Put8(kMethodNewInstrument);
    Put32(remoteHandle);
  }
  if (length > kMethodNameHigh || !PutString(signature, length)) {
    Rollback();
    return qk_clnt::stBadWireValue;
  }
  // Remembered only once the signature is written: after a rollback the reader has not seen this
  // handle, and a following "same" would refer to the wrong instrument.
  havePrevious_ = true;
  previous_ = remoteHandle;
  return Commit();
}

// A handle takes one word. A nonzero code replaces it with kNoItem and the code, and the handle is
// then not sent.
DWORD CRPCNameSerializer::AddInstrumentHandle(DWORD handle, DWORD code) {
  if (ItemsInChunk() >= perChunk_) return qk_clnt::stChunkFull;
  Put32(code == 0 ? handle : kNoItem);
  if (code != 0) Put32(code);
  return Commit();
}

// Answers with the count, the text and then the identifiers: two identifiers 5 and 8 go as 2, the
// text, 5, 8. A count of 0 or kNoItem shrinks the whole item to one kNoItem, without text or
// identifiers.
DWORD CRPCNameSerializer::AddMethodAnswer(DWORD count, const DWORD* ids, const char* text, DWORD length) {
  if (ItemsInChunk() >= perChunk_) return qk_clnt::stChunkFull;
  if (count == 0 || count == kNoItem) {
    Put32(kNoItem);
    return Commit();
  }
  Put32(count);
  if (!PutString(text, length)) {
    Rollback();
    return qk_clnt::stBadWireValue;
  }
  for (DWORD i = 0; i < count; ++i) Put32(ids[i]);
  return Commit();
}

// The side and methods_ together select one of four calls; Send and StopAction choose by the same
// pair, so neither may change during a transfer.
DWORD CRPCNameSerializer::StartAction(DWORD userId, DWORD) {
  if (handler_ == nullptr) return kNoHandler;
  if (side_ == ssClient)
    return methods_ ? handler_->cliStartQueryAndMatchMethods(userId) : handler_->cliStartQueryAndMatchInstruments(userId);
  return methods_ ? handler_->cbiStartQueryMethodsResponse(userId) : handler_->cbiStartQueryInstrumentsResponse(userId);
}

DWORD CRPCNameSerializer::Send(qk_clnt::CChunkedStream* chunk) {
  if (handler_ == nullptr) return kNoHandler;
  if (side_ == ssClient)
    return methods_ ? handler_->cliQueryAndMatchMethods(chunk) : handler_->cliQueryAndMatchInstruments(chunk);
  return methods_ ? handler_->cbiQueryMethodsResponse(chunk) : handler_->cbiQueryInstrumentsResponse(chunk);
}

DWORD CRPCNameSerializer::StopAction(DWORD, DWORD result, DWORD) {
  if (handler_ == nullptr) return kNoHandler;
  if (side_ == ssClient)
    return methods_ ? handler_->cliQueryAndMatchMethodsDone(result) : handler_->cliQueryAndMatchInstrumentsDone(result);
  return methods_ ? handler_->cbiQueryMethodsResponseDone(result) : handler_->cbiQueryInstrumentsResponseDone(result);
}

// --- Call parameters ----------------------------------------------------------------------
CRPCValueSerializer::CRPCValueSerializer() {
  Init(&stream_, qk_clnt::kChunkHeader, qk_clnt::kWireValue, kValueChunkItems);
}

// Add passes on three numbers only, so the value reaches AddData through pending_. It is borrowed
// for this call and cleared afterwards, so no pointer to the caller's value stays behind.
DWORD CRPCValueSerializer::AddValue(const qk_def::TValue& value, DWORD extra) {
  pending_ = &value;
  pendingExtra_ = extra;
  const DWORD r = Add(0, 0, 0);
  pending_ = nullptr;
  pendingExtra_ = 0;
  return r;
}

DWORD CRPCValueSerializer::AddData(DWORD, DWORD, DWORD) {
  if (pending_ == nullptr) return qk_clnt::stBadWireValue;
  // Values have a fixed width, so the place follows from the count: with two items already in the
  // chunk, the third starts two kWireValue behind the header. Passing this object along lets the
  // value put its longer data into the BLOB.
  std::uint8_t* wire = stream_.Bytes() + qk_clnt::kChunkHeader + qk_clnt::kWireValue * ItemsInChunk();
  return qk_rcomm::SerializeValue(*pending_, handler_, this, pendingExtra_, wire);
}

DWORD CRPCValueSerializer::DoAction(DWORD userId, CCommonStream* stream, CCommonStream* blob) {
  CBLOBSerializer::DoAction(userId, stream, blob);
  // The length covers the used slots only: three values give three kWireValue plus the header. The
  // count of items sent goes into the word behind the common stream header.
  stream_.SetHeader(qk_clnt::skValueArray, ItemsInChunk() * qk_clnt::kWireValue + qk_clnt::kChunkHeader);
  PutLE32(stream_.Bytes() + qk_clnt::kStreamHeader, ItemsSent());
  return SendChunk(userId, &stream_, blob);
}

DWORD CRPCServerValueSerializer::StartAction(DWORD userId, DWORD) {
  return handler_ != nullptr ? handler_->cbiStartCall(userId) : kNoHandler;
}
DWORD CRPCServerValueSerializer::SendChunk(DWORD userId, qk_clnt::CValueArrayStream* stream, CCommonStream* blob) {
  return handler_ != nullptr ? handler_->cbiStoreCallParameters(userId, stream, blob) : kNoHandler;
}
DWORD CRPCServerValueSerializer::StopAction(DWORD userId, DWORD result, DWORD) {
  return handler_ != nullptr ? handler_->cbiFinishCall(userId, result) : kNoHandler;
}

DWORD CRPCClientValueSerializer::StartCall(qk_clnt::CADPHandler* handler, DWORD callId, DWORD instrument,
                                           DWORD method, DWORD count, bool wantResult) {
  SetHandler(handler);
  // Stored before StartStoring, because StartAction takes both from the members.
  instrument_ = instrument;
  method_ = method;
  // One word carries the count and the wish for a result: a count of 2 with a result wanted goes
  // as 2 with kCallHasResult set. The mask keeps a large count from spilling into the flag.
  return StartStoring(callId, (count & kCallCountMask) | (wantResult ? kCallHasResult : 0));
}
DWORD CRPCClientValueSerializer::StartAction(DWORD userId, DWORD countWord) {
  return handler_ != nullptr ? handler_->cliStartCall(userId, instrument_, method_, countWord) : kNoHandler;
}
DWORD CRPCClientValueSerializer::SendChunk(DWORD userId, qk_clnt::CValueArrayStream* stream, CCommonStream* blob) {
  return handler_ != nullptr ? handler_->cliStoreCallParameters(userId, stream, blob) : kNoHandler;
}
// Unlike the server's end of a call, the client's carries no result code.
DWORD CRPCClientValueSerializer::StopAction(DWORD userId, DWORD, DWORD) {
  return handler_ != nullptr ? handler_->cliFinishCall(userId) : kNoHandler;
}

// --- Changed and written values ---------------------------------------------------------
CValueSerializer::CValueSerializer(bool clientForm)
    : stream_(clientForm ? new qk_clnt::CValueStream2() : new qk_clnt::CValueStream()) {
  stream_->Init(qk_clnt::stkDWord);
  width_ = 4;
  Init(stream_, qk_clnt::kStreamHeader, width_, kValueChunkItems);
}

// The stream is owned here, although the base was given the same pointer in Init.
CValueSerializer::~CValueSerializer() { delete stream_; }

// Sets the stream up for one request, so it must come before the first AddValue. The index width
// follows the item size, and sizes other than 1 and 2 count as 4.
DWORD CValueSerializer::StartStoring(DWORD request, DWORD itemSize, bool attributeForm, bool sectionAttributes) {
  DWORD width = itemSize == 1 || itemSize == 2 ? itemSize : 4;
  // Attributes without section attributes need twice the width, up to 4: a size of 1 becomes 2, a
  // size of 2 becomes 4, and 4 stays 4. With section attributes a size of 1 stays 1.
  if (attributeForm && !sectionAttributes) width = std::min<DWORD>(4, 2 * width);
  width_ = width;
  formBits_ = attributeForm ? (sectionAttributes ? vsAttributeForm | vsSectionAttributes : vsAttributeForm) : 0;
  stream_->Init(KindOfWidth(width));
  // Clears the indexes that an earlier request left in the reused stream.
  std::memset(stream_->Bytes() + qk_clnt::kStreamHeader, 0, qk_clnt::kIndexBytes);
  // The base is initialised again because the item width may differ from that of the last request.
  Init(stream_, qk_clnt::kStreamHeader, width_, kValueChunkItems);
  return CBLOBSerializer::StartStoring(request, 0);
}

DWORD CValueSerializer::AddValue(DWORD index, const qk_def::TValue& value, DWORD offset, DWORD reference) {
  pending_ = &value;
  const DWORD r = Add(index, offset, reference);
  pending_ = nullptr;
  return r;
}

DWORD CValueSerializer::AddData(DWORD index, DWORD offset, DWORD reference) {
  const DWORD at = ItemsInChunk();
  std::uint8_t* wire = stream_->ValueOfItem(at);
  // A null place means that the stream has no slot for this item.
  if (pending_ == nullptr || wire == nullptr) return qk_clnt::stBadWireValue;
  stream_->SetIndexOfItem(at, index);
  const DWORD r = qk_rcomm::SerializeValue(*pending_, handler_, this, 0, wire);
  if (r != 0) return r;
  // Must follow SerializeValue, which writes this word first: its type bits are kept and the rest
  // gives way to the offset. An offset of 3 goes as the type bits combined with 3 <<
  // kValueOffsetShift.
  PutLE32(wire, (GetLE32(wire) & qk_clnt::wvTypeMask) | (offset << kValueOffsetShift));
  // Streams without trailing words drop the reference.
  if (stream_->HasTrailingWords()) stream_->SetTrailingWord(at, reference);
  return 0;
}

DWORD CValueSerializer::DoAction(DWORD userId, CCommonStream* stream, CCommonStream* blob) {
  // Prepared before the header is written, as the header takes its length from the stream. The
  // form bits are added anew for each chunk.
  stream_->PrepareSelfForSend(ItemsInChunk());
  stream_->SetHeader(stream_->Kind() | formBits_, stream_->Length());
  CBLOBSerializer::DoAction(userId, stream, blob);
  const DWORD r = SendChunk(userId, stream_, blob);
  // Puts the stream back to its plain kind for the next chunk, after a failed send too; the result
  // of the send is kept in r.
  stream_->Init(KindOfWidth(width_));
  return r;
}

DWORD CServerValueSerializer::StartAction(DWORD userId, DWORD) {
  return handler_ != nullptr ? handler_->cbStartUpdatingChangedData(userId, 0) : kNoHandler;
}
DWORD CServerValueSerializer::SendChunk(DWORD userId, qk_clnt::CValueStream* stream, CCommonStream* blob) {
  return handler_ != nullptr ? handler_->cbUpdateChangedData(userId, stream, blob) : kNoHandler;
}
DWORD CServerValueSerializer::StopAction(DWORD userId, DWORD result, DWORD) {
  return handler_ != nullptr ? handler_->cbChangedDataUpdated(userId, result) : kNoHandler;
}

DWORD CClientValueSerializer::StartAction(DWORD userId, DWORD) {
  return handler_ != nullptr ? handler_->clStartUpdatingChangedData(userId, 0) : kNoHandler;
}
DWORD CClientValueSerializer::SendChunk(DWORD userId, qk_clnt::CValueStream* stream, CCommonStream* blob) {
  return handler_ != nullptr ? handler_->clUpdateChangedData(userId, stream, blob) : kNoHandler;
}
DWORD CClientValueSerializer::StopAction(DWORD userId, DWORD result, DWORD) {
  return handler_ != nullptr ? handler_->clChangedDataUpdated(userId, result) : kNoHandler;
}

// --- Write confirmations --------------------------------------------------------------
CConfirmationSerializer::CConfirmationSerializer() {
  ids_.Init(qk_clnt::stkDWord);
  valuedIds_.Init(qk_clnt::stkDWord);
  codes_.Init(qk_clnt::stkDWord);
  // The base counts plain and coded confirmations together, so the limit of the chunk holds for
  // their sum.
  Init(&ids_, qk_clnt::kStreamHeader, 4, kIndexChunkItems);
}

DWORD CConfirmationSerializer::StartStoring(DWORD request) {
  valued_ = 0;
  return CSerializer::StartStoring(request, 0);
}

DWORD CConfirmationSerializer::AddConfirmation(DWORD identifier) { return Add(identifier, 0, 0); }
DWORD CConfirmationSerializer::AddConfirmationWithCode(DWORD identifier, DWORD code) {
  return Add(identifier, code, 1);
}

// Sorts the items into two lists. Plain 10, then 20 with code 5, then plain 11 put 10 and 11 into
// slots 0 and 1 of ids_, and 20 and 5 into slot 0 of valuedIds_ and codes_. The plain slot is the
// count of all items less the coded ones.
DWORD CConfirmationSerializer::AddData(DWORD identifier, DWORD code, DWORD valued) {
  if (valued == 0) {
    ids_.SetIndexOfItem(ItemsInChunk() - valued_, identifier);
  } else {
    valuedIds_.SetIndexOfItem(valued_, identifier);
    codes_.SetIndexOfItem(valued_, code);
    ++valued_;
  }
  return 0;
}

CCommonStream* CConfirmationSerializer::GetBLOB() { return valued_ != 0 ? &codes_ : nullptr; }

DWORD CConfirmationSerializer::StartAction(DWORD userId, DWORD) {
  return handler_ != nullptr ? handler_->cbStartConfirmWrittenData(userId, 0) : kNoHandler;
}

// Sends the chunk as up to two messages, first the plain identifiers and then the coded ones with
// their codes, so the order between the two groups is not kept. If the first message fails, the
// second is not sent.
DWORD CConfirmationSerializer::DoAction(DWORD userId, CCommonStream*, CCommonStream*) {
  if (handler_ == nullptr) return kNoHandler;
  ids_.PrepareSelfForSend(ItemsInChunk() - valued_);
  DWORD r = handler_->cbConfirmWrittenData(userId, &ids_, nullptr);
  if (r == 0 && valued_ != 0) {
    valuedIds_.PrepareSelfForSend(valued_);
    codes_.PrepareSelfForSend(valued_);
    r = handler_->cbConfirmWrittenData(userId, &valuedIds_, &codes_);
  }
  // The coded count starts again with each chunk, whatever the result, to stay in step with the
  // item count that AddData subtracts it from.
  valued_ = 0;
  return r;
}

DWORD CConfirmationSerializer::StopAction(DWORD userId, DWORD result, DWORD) {
  return handler_ != nullptr ? handler_->cbWrittenDataConfirmed(userId, result) : kNoHandler;
}

// --- Update requests ---------------------------------------------------------------
CUpdateRequestSerializer::CUpdateRequestSerializer() {
  stream_.Init(qk_clnt::stkDWord);
  Init(&stream_, qk_clnt::kStreamHeader, 4, kIndexChunkItems);
}

DWORD CUpdateRequestSerializer::StartStoring(DWORD request, DWORD itemSize) {
  const DWORD width = itemSize == 1 || itemSize == 2 ? itemSize : 4;
  stream_.Init(KindOfWidth(width));
  seconds_ = false;
  Init(&stream_, qk_clnt::kStreamHeader, width, kIndexChunkItems);
  return CSerializer::StartStoring(request, 0);
}

DWORD CUpdateRequestSerializer::AddRequest(DWORD index, DWORD second) { return Add(index, second, 0); }

DWORD CUpdateRequestSerializer::AddData(DWORD index, DWORD second, DWORD) {
  stream_.SetItemIndex1(ItemsInChunk(), index);
  stream_.SetItemIndex2(ItemsInChunk(), second);
  // One item with a second index is enough to send the second words for the whole chunk; the
  // others then carry kNoItem there.
  if (second != kNoItem) seconds_ = true;
  return 0;
}

DWORD CUpdateRequestSerializer::StartAction(DWORD userId, DWORD) {
  return handler_ != nullptr ? handler_->clStartCheckUpdatesOfElements(userId) : kNoHandler;
}

DWORD CUpdateRequestSerializer::DoAction(DWORD userId, CCommonStream*, CCommonStream*) {
  if (handler_ == nullptr) return kNoHandler;
  // The kind is saved without the second-words bit and put back after the send. A chunk with
  // second indexes therefore does not force them on the next one, which may hold none.
  const DWORD kind = stream_.Kind() & ~qk_clnt::skSecondWords;
  stream_.PrepareSelfForSend(ItemsInChunk(), seconds_);
  const DWORD r = handler_->clCheckUpdatesOfElements(userId, &stream_);
  stream_.SetHeader(kind, qk_clnt::kStreamHeader);
  seconds_ = false;
  return r;
}

DWORD CUpdateRequestSerializer::StopAction(DWORD userId, DWORD result, DWORD) {
  return handler_ != nullptr ? handler_->clCheckUpdatesOfElementsDone(userId, result) : kNoHandler;
}

// --- Alarms ---------------------------------------------------------------------------
CAlarmSerializer::CAlarmSerializer(bool notification) : notification_(notification) {
  // The direction is fixed for the life of the object, as it decides the stream, the item width
  // and the chunk limit handed to the base.
  if (notification_) {
    Init(&events_, qk_clnt::kStreamHeader, qk_clnt::kAlarmItem, kAlarmNotifyChunkItems);
  } else {
    Init(&confirmations_, qk_clnt::kStreamHeader, qk_clnt::kUTCItem, kAlarmConfirmChunkItems);
  }
}

DWORD CAlarmSerializer::StartStoring(DWORD request) { return CSerializer::StartStoring(request, 0); }

DWORD CAlarmSerializer::AddConfirmation(std::uint8_t kind, const qk_def::CUTC& stamp, DWORD serverIndex) {
  // An object made for notifications refuses confirmations, and AddNotification refuses the
  // reverse: the item would not match the stream given to the base.
  if (notification_) return qk_clnt::stBadWireValue;
  // The member carries the item to AddData, since Add itself passes nothing but numbers.
  confirmation_.code = kind;
  confirmation_.stamp = stamp;
  confirmation_.element = serverIndex;
  return Add(0, 0, 0);
}

DWORD CAlarmSerializer::AddNotification(std::uint8_t events, const qk_def::CUTC& stamp, DWORD clientIndex, DWORD id0,
                                        DWORD id1) {
  if (!notification_) return qk_clnt::stBadWireValue;
  event_.events = events;
  event_.stamp = stamp;
  event_.element = clientIndex;
  event_.record[0] = id0;
  event_.record[1] = id1;
  return Add(0, 0, 0);
}

DWORD CAlarmSerializer::AddData(DWORD, DWORD, DWORD) {
  if (notification_) {
    events_.SetItem(ItemsInChunk(), event_);
  } else {
    confirmations_.SetItem(ItemsInChunk(), confirmation_);
  }
  return 0;
}

DWORD CAlarmSerializer::StartAction(DWORD userId, DWORD) {
  if (handler_ == nullptr) return kNoHandler;
  return notification_ ? handler_->cbAlarmStartNotification(userId) : handler_->clAlarmStartConfirmation(userId);
}

DWORD CAlarmSerializer::DoAction(DWORD userId, CCommonStream*, CCommonStream*) {
  if (handler_ == nullptr) return kNoHandler;
  // Each direction has its own stream and call; the stream is told its item count just before it
  // goes out.
  if (notification_) {
    events_.PrepareSelfForSend(ItemsInChunk());
    return handler_->cbAlarmNotify(userId, &events_);
  }
  confirmations_.PrepareSelfForSend(ItemsInChunk());
  return handler_->clAlarmConfirm(userId, &confirmations_);
}

DWORD CAlarmSerializer::StopAction(DWORD userId, DWORD result, DWORD) {
  if (handler_ == nullptr) return kNoHandler;
  return notification_ ? handler_->cbAlarmNotified(userId, result) : handler_->clAlarmConfirmed(userId, result);
}

// --- History records ----------------------------------------------------------------
CDBDataSerializer::CDBDataSerializer()
    : stream_(qk_clnt::kStreamHeader + kHistoryChunkItems * kHistoryAlarmRecord) {
  Init(&stream_, qk_clnt::kStreamHeader, recordSize_, kHistoryChunkItems);
}

// Selects the record layout and must be called before StartStoring: records are placed by
// recordSize_, so a change within a chunk would shift them. An unknown kind is refused and the
// former one stays. The constructor sized the buffer for a full chunk of alarm records.
bool CDBDataSerializer::SetKind(DWORD historyKind) {
  // Entry 0 is a filler, as the kinds index the table from 1.
  static constexpr DWORD kSizes[] = {0, kHistoryValueRecord, kHistorySingleEventRecord, kHistoryAlarmRecord};
  if (historyKind < hkValues || historyKind > hkAlarms) return false;
  kind_ = historyKind;
  recordSize_ = kSizes[historyKind];
  Init(&stream_, qk_clnt::kStreamHeader, recordSize_, kHistoryChunkItems);
  return true;
}

DWORD CDBDataSerializer::StartStoring(DWORD request, DWORD flags, DWORD word) {
  // Kept in a member because StartAction receives the user and the flags but not this word.
  startWord_ = word;
  return CBLOBSerializer::StartStoring(request, flags);
}

// Gives the place of the record being added, cleared first: the buffer is reused from chunk to
// chunk, and bytes that are not filled in would still show an older record.
std::uint8_t* CDBDataSerializer::Record() {
  std::uint8_t* r = stream_.Bytes() + qk_clnt::kStreamHeader + recordSize_ * ItemsInChunk();
  std::memset(r, 0, recordSize_);
  return r;
}

// Writes one word for a text: kNoText, kSameText if it equals the given other text, or its offset
// in the BLOB. The test for "none" also guards the first branch, so two equal "none" texts go as
// kNoText and not as kSameText.
DWORD CDBDataSerializer::PutText(std::uint8_t* at, const vdstr::TDStringA* text, const vdstr::TDStringA* same) {
  DWORD offset = kNoText;
  if (same != nullptr && SameText(text, same) && !IsNoneText(text)) {
    offset = kSameText;
  } else if (!IsNoneText(text)) {
    offset = qk_rcomm::SerializeDString(handler_, *this, text);
  }
  PutLE32(at, offset);
  return 0;
}

DWORD CDBDataSerializer::AddValue(const qk_expr::CHistoricalValueInfo& info, const qk_def::TValue& value) {
  if (kind_ != hkValues) return qk_clnt::stBadWireValue;
  info_ = &info;
  value_ = &value;
  const DWORD r = Add(0, 0, 0);
  info_ = nullptr;
  value_ = nullptr;
  return r;
}

DWORD CDBDataSerializer::AddSingleEventAlarm(const qk_data::CSingleEventAlarmValueInfo& info) {
  if (kind_ != hkSingleEventAlarms) return qk_clnt::stBadWireValue;
  single_ = &info;
  const DWORD r = Add(0, 0, 0);
  single_ = nullptr;
  return r;
}

DWORD CDBDataSerializer::AddAlarm(const qk_data::CAlarmValueInfo& info) {
  if (kind_ != hkAlarms) return qk_clnt::stBadWireValue;
  // Both pointers name the same alarm: AddData writes the part shared with single-event alarms
  // through single_, and the two stages through alarm_. Both are cleared afterwards, since AddData
  // tells the kinds of record apart by them.
  alarm_ = &info;
  single_ = &info;
  const DWORD r = Add(0, 0, 0);
  alarm_ = nullptr;
  single_ = nullptr;
  return r;
}

// Fills one record in layers: the value with its time for every kind, then the alarm fields, then
// the two stages of a full alarm. Each kind returns where its layout ends, so nothing is written
// behind a shorter record.
DWORD CDBDataSerializer::AddData(DWORD, DWORD, DWORD) {
  std::uint8_t* r = Record();
  // For alarms the information and the value both come from single_; info_ and value_ are then
  // null and must not be followed.
  const qk_expr::CHistoricalValueInfo& info = single_ != nullptr ? *single_ : *info_;
  const qk_def::TValue& value = single_ != nullptr ? single_->Value : *value_;
  const DWORD flags = info.InfoFlags & ~qk_expr::kTransportTypeMask;
  DWORD code = qk_rcomm::SerializeValue(value, handler_, this, 0, r + kRecValue);
  if (code != 0) return code;
  // Written after SerializeValue has set the type in this word: the type bits stay, and the
  // information flags, cleared of their own type bits above, fill the rest.
  PutLE32(r + kRecValue, (GetLE32(r + kRecValue) & qk_clnt::wvTypeMask) | flags);
  PutStamp(r + kRecStamp, info.UTC);
  PutBiases(r + kRecBiases, info.UTCBias, info.DSTBias);
  if (single_ == nullptr) return 0;
  PutLE32(r + kRecAlarmFlags, single_->AlarmFlags);
  PutStamp(r + kRecSetOff, single_->SetOffUTC);
  PutLE32(r + kRecPriority, single_->Priority);
  // The message always travels (offset 0 when empty); the operator as
  // kNoText when absent or "none".
  PutLE32(r + kRecMessage, qk_rcomm::SerializeDString(handler_, *this, single_->Message));
  // There is no earlier operator in the record to compare with, hence the null.
  PutText(r + kRecOperator, single_->Operator, nullptr);
  PutLE32(r + kRecUserId, single_->UserId);
  if (alarm_ == nullptr) return 0;
  // The finish and the confirmation share one layout at two places, so one loop writes both.
  const qk_data::TAlarmStage* stages[2] = {&alarm_->Finish, &alarm_->Confirmation};
  const DWORD places[2] = {kRecFinish, kRecConfirmation};
  for (int k = 0; k < 2; ++k) {
    std::uint8_t* p = r + places[k];
    std::memcpy(p + kStageDate, &stages[k]->JulianDate, 8);
    PutBiases(p + kStageBiases, stages[k]->UTCBias, stages[k]->DSTBias);
    code = qk_rcomm::SerializeValue(stages[k]->Value, handler_, this, 0, p + kStageValue);
    if (code != 0) return code;
    // Compared with the operator of the record itself: if "op1" stands there and also finished the
    // alarm, the finish stage stores kSameText and the text is not put into the BLOB again.
    PutText(p + kStageOperator, stages[k]->Operator, single_->Operator);
  }
  return 0;
}

DWORD CDBDataSerializer::StartAction(DWORD userId, DWORD flags) {
  return handler_ != nullptr ? handler_->cbdbStartGetTableValueResponse(userId, flags, startWord_) : kNoHandler;
}

DWORD CDBDataSerializer::DoAction(DWORD userId, CCommonStream* stream, CCommonStream* blob) {
  CBLOBSerializer::DoAction(userId, stream, blob);
  // The length covers the records in use: five records give five times recordSize_ plus the stream
  // header.
  stream_.SetHeader(qk_clnt::skDatabase, ItemsInChunk() * recordSize_ + qk_clnt::kStreamHeader);
  return handler_ != nullptr ? handler_->cbdbGetTableValue(userId, &stream_, blob) : kNoHandler;
}

DWORD CDBDataSerializer::StopAction(DWORD userId, DWORD result, DWORD) {
  return handler_ != nullptr ? handler_->cbdbGetTableValueResponseDone(userId, result) : kNoHandler;
}

}  // namespace qk_main
