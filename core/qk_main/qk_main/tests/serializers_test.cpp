// The chunk serializers of remote data: the byte form of one chunk of each
// kind, chunk boundaries, the confirmation's second stream, and values
// whose text travels in the BLOB.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "adp_recorder.h"
#include "qk_data/alarm_info.h"
#include "qk_err/codes.h"
#include "qk_main/serializers.h"
#include "qk_rcomm/serialize.h"

namespace {

using adprec::Bytes;
using adprec::CRecordingHandler;
using adprec::Get32;
using adprec::Put32;
using qk::DWORD;
using namespace qk_main;

// Zero-filled first: the wire form carries all eight data bytes.
qk_def::TValue IntValue(std::int32_t x) {
  qk_def::TValue v{};
  qk_def::SetValueInt32(&v, x);
  return v;
}
// The caller owns the string inside the returned value and ends it with DoneValue, as the call
// parameter test does with b. The length comes from strlen, so the terminating zero is not part of
// the text.
qk_def::TValue TextValue(const char* text) {
  qk_def::TValue v;
  qk_def::InitValue(&v);
  qk_def::SetValueString(&v, DWORD(std::strlen(text)), text);
  return v;
}
// The 12-byte wire form of a 32-bit integer with extra bits in its type word.
void PutIntWire(Bytes& b, DWORD typeWord, std::int32_t x) {
  Put32(b, typeWord);
  Put32(b, DWORD(x));
  // The value itself fills four of the eight data bytes. The upper four are expected as zero,
  // which holds because IntValue clears the whole value before setting it.
  Put32(b, 0);
}

TEST(NameSerializer, ServerAnswersOfInstrumentsAndProceduresHaveTheirByteForms) {
  CRecordingHandler h;
  CRPCNameSerializer s;
  ASSERT_EQ(0u, s.StartStoring(ssServer, false, &h, 2));
  // The length of an answer depends on its result. A found instrument is its handle alone, here 7
  // in four bytes; a refused one is kNoItem followed by the error code, eight bytes. A reader has
  // to test for kNoItem before it knows where the next answer begins.
  ASSERT_EQ(0u, s.AddInstrumentHandle(7, 0));
  ASSERT_EQ(0u, s.AddInstrumentHandle(kNoItem, qk_err::ecQueryMatchBadInstrumentName));
  ASSERT_EQ(0u, s.Stop(0));
  EXPECT_EQ((std::vector<std::string>{"cbiStartQueryInstrumentsResponse", "cbiQueryInstrumentsResponse",
                                      "cbiQueryInstrumentsResponseDone"}),
            h.Rec.Names());
  Bytes items;
  Put32(items, 7);
  Put32(items, kNoItem);
  Put32(items, qk_err::ecQueryMatchBadInstrumentName);
  // Calls[0] is the start call, so the chunk is the second recorded call.
  EXPECT_EQ(adprec::Chunk(qk_clnt::skNameChunk, items), h.Rec.Calls[1].Streams[0]);

  // The same serializer is started again after its Stop. The log is emptied first so that the
  // lookup by name finds the calls of this second transfer.
  h.Rec.Calls.clear();
  const DWORD ids[2] = {0x101, 0x102};
  ASSERT_EQ(0u, s.StartStoring(ssServer, true, &h, 1));
  ASSERT_EQ(0u, s.AddMethodAnswer(2, ids, "l:R::", 5));
  ASSERT_EQ(0u, s.AddMethodAnswer(kNoItem, nullptr, nullptr, 0));
  ASSERT_EQ(0u, s.Stop(0));
  Bytes m;
  // The byte order differs from the argument order: the number of ids, then the counted text, then
  // the ids themselves. The refused procedure that follows is a bare kNoItem, with neither text
  // nor ids nor an error code.
  Put32(m, 2);
  adprec::PutCounted(m, "l:R::");
  Put32(m, 0x101);
  Put32(m, 0x102);
  Put32(m, kNoItem);
  EXPECT_EQ(adprec::Chunk(qk_clnt::skNameChunk, m), h.Rec.Named("cbiQueryMethodsResponse").at(0)->Streams[0]);
}

TEST(NameSerializer, ClientProcedureNamesTagTheInstrumentOnlyWhenItChanges) {
  CRecordingHandler h;
  CRPCNameSerializer s;
  ASSERT_EQ(0u, s.StartStoring(ssClient, true, &h, 3));
  ASSERT_EQ(0u, s.AddMethodName(5, "Set", 3));
  ASSERT_EQ(0u, s.AddMethodName(5, "Get", 3));
  ASSERT_EQ(0u, s.AddMethodName(6, "X", 1));
  ASSERT_EQ(0u, s.Stop(0));
  // A leading byte tells whether an instrument handle follows. "Set" opens with 1 and handle 5,
  // "Get" has 0 because it belongs to the same instrument, and "X" has 1 again with handle 6. A
  // reader must therefore carry the last handle from one name to the next.
  Bytes items = {1};
  Put32(items, 5);
  adprec::PutCounted(items, "Set");
  items.push_back(0);
  adprec::PutCounted(items, "Get");
  items.push_back(1);
  Put32(items, 6);
  adprec::PutCounted(items, "X");
  const auto chunks = h.Rec.Named("cliQueryAndMatchMethods");
  ASSERT_EQ(1u, chunks.size());
  EXPECT_EQ(adprec::Chunk(qk_clnt::skNameChunk, items), chunks[0]->Streams[0]);
  EXPECT_EQ(3u, h.Rec.Named("cliStartQueryAndMatchMethods").at(0)->Words.at(0));
}

TEST(ElementSerializer, AnArrayDescriptionCarriesEightMoreBytesAndTheBufferGrowsBy256) {
  CRecordingHandler h;
  CElementSerializer s;
  ASSERT_EQ(0u, s.StartStoring(ssClient, &h, 2, true));
  EXPECT_EQ(1u, h.Rec.Calls.at(0).Words.at(1));  // synchronised
  ASSERT_EQ(0u, s.AddElement(0x300, 9, "a", 1, 0, 0));
  const DWORD scalar = s.ChunkBytes() - qk_clnt::kChunkHeader;
  ASSERT_EQ(0u, s.AddElement(0x300 | kElementIsArray, 9, "a", 1, 1, 10));
  // The chunk now holds both items, so taking off the header and the first item leaves the size of
  // the array item. It should be the scalar's size plus two words, the 1 and the 10 that follow
  // its name.
  EXPECT_EQ(scalar + 8, s.ChunkBytes() - qk_clnt::kChunkHeader - scalar);
  ASSERT_EQ(0u, s.Stop(0));
  Bytes items;
  // The type word joins the flags and the type: 0x300 and 9 give 0x309, and the array mark adds
  // 0x10000 for the second item.
  Put32(items, 0x309);
  adprec::PutCounted(items, "a");
  Put32(items, 0x10309);
  adprec::PutCounted(items, "a");
  Put32(items, 1);
  Put32(items, 10);
  EXPECT_EQ(adprec::Chunk(qk_clnt::skValues, items), h.Rec.Named("clQueryAndMatchElements").at(0)->Streams[0]);

  // Long names make the chunk outgrow its first block: each new capacity
  // is the size needed rounded up to 256 bytes.
  ASSERT_EQ(0u, s.StartStoring(ssServer, &h, 40, false));
  const std::string name(200, 'n');
  // Twenty names of 200 characters make at least 4000 bytes of text, all added without a Stop so
  // that they gather in one growing buffer.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(0u, s.AddElement(0, 1, name.c_str(), DWORD(name.size()), 0, 0));
  EXPECT_GT(s.BufferCapacity(), kChunkFirstCapacity);
  EXPECT_EQ(0u, s.BufferCapacity() % qk_rcomm::kChunkGranule);
  EXPECT_GE(s.BufferCapacity(), s.ChunkBytes());
}

TEST(ValueSerializers, CallParametersGoAsValueArrayChunksWithTextInTheBLOB) {
  CRecordingHandler h;
  CRPCServerValueSerializer s;
  s.SetHandler(&h);
  qk_def::TValue a = IntValue(5), b = TextValue("ab");
  ASSERT_EQ(0u, s.StartStoring(42, 0));
  ASSERT_EQ(0u, s.AddValue(a));
  ASSERT_EQ(0u, s.AddValue(b));
  ASSERT_EQ(0u, s.Stop(0));
  EXPECT_EQ((std::vector<std::string>{"cbiStartCall", "cbiStoreCallParameters", "cbiFinishCall"}), h.Rec.Names());
  const auto& chunk = *h.Rec.Named("cbiStoreCallParameters").at(0);
  Bytes want;
  Put32(want, qk_clnt::skValueArray);
  // The size counts the whole chunk with its own header: 12 bytes of header, one word longer than
  // the 8 bytes of the other chunk kinds here, and two values of 12 bytes each, 36 in all.
  Put32(want, 12 + 24);
  Put32(want, 0);
  PutIntWire(want, qk_def::vtInt32, 5);
  Put32(want, qk_clnt::wvAnsiText);
  // A text value holds a place instead of data. The offset 8 is counted from the start of the
  // BLOB, whose header takes the first 8 bytes, and the length 2 covers "ab" without a terminator.
  // The BLOB's own size is thus 8 + 2 = 10.
  Put32(want, 8);
  Put32(want, 2);
  EXPECT_EQ(want, chunk.Streams.at(0));
  Bytes blob;
  Put32(blob, qk_clnt::skBLOB);
  Put32(blob, 10);
  blob.push_back('a');
  blob.push_back('b');
  EXPECT_EQ(blob, chunk.Streams.at(1));

  // The text comes back as a string of its own.
  qk_def::TValue back;
  qk_def::InitValue(&back);
  // Preset to the opposite of the expected answer, so that the check below also proves that the
  // call wrote it.
  bool wasReference = true;
  // The text value starts at byte 24: 12 bytes of chunk header and 12 of the integer before it.
  ASSERT_EQ(0u, qk_rcomm::DeserializeStringValue(nullptr, chunk.Streams[0].data() + 24, chunk.Streams[1].data(),
                                                 DWORD(chunk.Streams[1].size()), back, wasReference));
  EXPECT_FALSE(wasReference);
  ASSERT_EQ(DWORD(qk_def::vtString), back.Type);
  EXPECT_EQ(std::string("ab"), std::string(back.String->Chars(), back.String->length));
  qk_def::DoneValue(&back);
  qk_def::DoneValue(&b);
}

TEST(ValueSerializers, ChangedValuesCarryIndexWidthOffsetAndAttributeForm) {
  CRecordingHandler h;
  CServerValueSerializer s;
  s.SetHandler(&h);
  qk_def::TValue v = IntValue(7);
  ASSERT_EQ(0u, s.StartStoring(9, 2, false, false));
  ASSERT_EQ(0u, s.AddValue(3, v, 2));
  ASSERT_EQ(0u, s.Stop(0));
  Bytes want;
  Put32(want, qk_clnt::skIndex | qk_clnt::skWidth2 | qk_clnt::skValues);
  // The indexes stand before the values, not beside them: 8 bytes of header, one index of two
  // bytes, then one value of 12 bytes. Index 3 is written low byte first, as 3 and 0.
  Put32(want, 8 + 2 + 12);
  want.push_back(3);
  want.push_back(0);
  // The offset 2 has no field of its own; it travels in the upper bits of the value's type word.
  PutIntWire(want, qk_def::vtInt32 | (2u << kValueOffsetShift), 7);
  EXPECT_EQ(want, h.Rec.Named("cbUpdateChangedData").at(0)->Streams.at(0));

  // Attribute form doubles the width (element × 256 + attribute) and
  // marks bit 18; the section's own attributes keep the width, bits 18, 19.
  struct {
    bool section;
    DWORD width;
    DWORD bits;
  } cases[] = {{false, 4, vsAttributeForm}, {true, 2, vsAttributeForm | vsSectionAttributes}};
  for (const auto& c : cases) {
    h.Rec.Calls.clear();
    ASSERT_EQ(0u, s.StartStoring(9, 2, true, c.section));
    EXPECT_EQ(c.width, s.IndexWidth());
    // 0x0305 stands for element 3, attribute 5 in the first case. The chunk is then 8 + 4 + 12 =
    // 24 bytes, and 22 with the two-byte index of the section's own attributes.
    ASSERT_EQ(0u, s.AddValue(0x0305, v, 0));
    ASSERT_EQ(0u, s.Stop(0));
    const Bytes& sent = h.Rec.Named("cbUpdateChangedData").at(0)->Streams.at(0);
    EXPECT_EQ(c.bits, Get32(sent, 0) & (vsAttributeForm | vsSectionAttributes));
    EXPECT_EQ(8 + c.width + 12, sent.size());
  }
}

TEST(ValueSerializers, ExactlyAChunkOfItemsSendsOneChunkAndNoEmptyLast) {
  struct TCase {
    const char* name;
    DWORD perChunk;
    // The runs return void because gtest's ASSERT macros can only leave a function without a
    // result. A failed ASSERT ends the run it stands in, not the whole test.
    std::function<void(CRecordingHandler&, DWORD)> run;
    const char* chunkCall;
  };
  qk_def::TValue v = IntValue(1);
  const qk_def::CUTC stamp;
  const TCase cases[] = {
      {"values", kValueChunkItems,
       [&](CRecordingHandler& h, DWORD n) {
         CServerValueSerializer s;
         s.SetHandler(&h);
         // An index width of four bytes keeps the running index within range whatever the number
         // of items in a chunk.
         s.StartStoring(1, 4, false, false);
         for (DWORD i = 0; i < n; ++i) ASSERT_EQ(0u, s.AddValue(i, v, 0));
         s.Stop(0);
       },
       "cbUpdateChangedData"},
      {"parameters", kValueChunkItems,
       [&](CRecordingHandler& h, DWORD n) {
         CRPCClientValueSerializer s;
         s.StartCall(&h, 1, 2, 3, n, false);
         for (DWORD i = 0; i < n; ++i) ASSERT_EQ(0u, s.AddValue(v));
         s.Stop(0);
       },
       "cliStoreCallParameters"},
      {"confirmations", kIndexChunkItems,
       [&](CRecordingHandler& h, DWORD n) {
         CConfirmationSerializer s;
         s.SetHandler(&h);
         s.StartStoring(1);
         for (DWORD i = 0; i < n; ++i) ASSERT_EQ(0u, s.AddConfirmation(i));
         s.Stop(0);
       },
       "cbConfirmWrittenData"},
      {"alarm confirmations", kAlarmConfirmChunkItems,
       [&](CRecordingHandler& h, DWORD n) {
         CAlarmSerializer s(false);
         s.SetHandler(&h);
         s.StartStoring(1);
         for (DWORD i = 0; i < n; ++i) ASSERT_EQ(0u, s.AddConfirmation(1, stamp, i));
         s.Stop(0);
       },
       "clAlarmConfirm"},
      {"names", kNameChunkItems,
       [&](CRecordingHandler& h, DWORD n) {
         CRPCNameSerializer s;
         s.StartStoring(ssClient, false, &h, n);
         for (DWORD i = 0; i < n; ++i) ASSERT_EQ(0u, s.AddInstrumentName("i", 1));
         s.Stop(0);
       },
       "cliQueryAndMatchInstruments"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingHandler exact, over;
    // A full chunk must leave nothing behind for Stop to send, hence one call for exactly perChunk
    // items. One item more has to open a second chunk, which Stop sends.
    c.run(exact, c.perChunk);
    c.run(over, c.perChunk + 1);
    EXPECT_EQ(1u, exact.Rec.Named(c.chunkCall).size());
    EXPECT_EQ(2u, over.Rec.Named(c.chunkCall).size());
  }
}

TEST(ConfirmationSerializer, ValuedItemsTravelInASecondStreamWithTheirCodes) {
  CRecordingHandler plain, valued;
  CConfirmationSerializer s;
  s.SetHandler(&plain);
  s.StartStoring(4);
  s.AddConfirmation(10);
  s.AddConfirmation(11);
  s.Stop(0);
  ASSERT_EQ(1u, plain.Rec.Named("cbConfirmWrittenData").size());

  s.SetHandler(&valued);
  s.StartStoring(4);
  s.AddConfirmation(10);
  // The item with a code comes between two plain ones on purpose. Plain items gather in one call,
  // 10 and 11 together, and the valued item goes in a later call, so the order of adding is not
  // kept across the two kinds.
  s.AddConfirmationWithCode(12, 0xE1201000);
  s.AddConfirmation(11);
  s.Stop(0);
  const auto calls = valued.Rec.Named("cbConfirmWrittenData");
  ASSERT_EQ(2u, calls.size());
  Bytes ids, second, codes;
  Put32(ids, qk_clnt::skWriteErrors);
  Put32(ids, 16);
  Put32(ids, 10);
  Put32(ids, 11);
  Put32(second, qk_clnt::skWriteErrors);
  // The first 12 is the chunk's size, 8 bytes of header and one id; the second 12 is the id
  // itself.
  Put32(second, 12);
  Put32(second, 12);
  Put32(codes, qk_clnt::skWriteErrors);
  Put32(codes, 12);
  // The code stands at the same position in the second stream as its id in the first, which is
  // what pairs them.
  Put32(codes, 0xE1201000);
  EXPECT_EQ(ids, calls[0]->Streams.at(0));
  EXPECT_TRUE(calls[0]->Streams.at(1).empty());
  EXPECT_EQ(second, calls[1]->Streams.at(0));
  EXPECT_EQ(codes, calls[1]->Streams.at(1));
}

TEST(AlarmAndUpdateSerializers, OneItemOfEachHasItsByteForm) {
  CRecordingHandler h;
  CAlarmSerializer n(true);
  n.SetHandler(&h);
  qk_def::CUTC stamp;
  stamp.JulianDate = 2.5;
  stamp.Sequence = 3;
  n.StartStoring(1);
  ASSERT_EQ(0u, n.AddNotification(0x21, stamp, 4, 5, 6));
  // The constructor's argument fixes the form for the life of the serializer. The refused
  // confirmation must leave no bytes behind, which the size check below shows by allowing exactly
  // one item.
  ASSERT_EQ(qk_clnt::stBadWireValue, n.AddConfirmation(1, stamp, 1));  // not this form
  n.Stop(0);
  const Bytes& e = h.Rec.Named("cbAlarmNotify").at(0)->Streams.at(0);
  ASSERT_EQ(8u + qk_clnt::kAlarmItem, e.size());
  EXPECT_EQ(qk_clnt::skAlarmEvents, Get32(e, 0));
  EXPECT_EQ(0x21, e[8]);
  // Offsets count from the item, which begins after the 8-byte header. The byte 0x21 and the 12
  // bytes after it come first, so the three words lie at 13, 17 and 21.
  EXPECT_EQ(4u, Get32(e, 8 + 13));
  EXPECT_EQ(5u, Get32(e, 8 + 17));
  EXPECT_EQ(6u, Get32(e, 8 + 21));

  CUpdateRequestSerializer u;
  u.SetHandler(&h);
  u.StartStoring(2, 1);
  u.AddRequest(7, kNoItem);
  u.AddRequest(8, 0x55);
  u.Stop(0);
  Bytes want;
  Put32(want, qk_clnt::skIndex | qk_clnt::skWidth1 | qk_clnt::skSecondWords);
  // Each request takes five bytes, one of index and four of second word, but they are stored by
  // column: both indexes first, then both words in the same order.
  Put32(want, 8 + 2 * 5);
  want.push_back(7);
  want.push_back(8);
  Put32(want, kNoItem);
  Put32(want, 0x55);
  EXPECT_EQ(want, h.Rec.Named("clCheckUpdatesOfElements").at(0)->Streams.at(0));
}

TEST(Serializers, AFailingSendEndsTheTransferWithItsCode) {
  CRecordingHandler h;
  h.Rec.Answers["cbiQueryInstrumentsResponse"] = 10055;
  CRPCNameSerializer s;
  // One name more than a chunk is announced, so the failure comes from a chunk sent in the middle
  // of the transfer and not from Stop.
  s.StartStoring(ssServer, false, &h, kNameChunkItems + 1);
  DWORD r = 0;
  // The item that fills the chunk also sends it, so the handler's code comes back from that very
  // AddInstrumentHandle. The loop ends at the first code other than 0, which keeps it in r.
  for (DWORD i = 0; i < kNameChunkItems && r == 0; ++i) r = s.AddInstrumentHandle(i + 1, 0);
  EXPECT_EQ(10055u, r);
  // The full chunk was not taken: the next item is refused.
  EXPECT_EQ(qk_clnt::stChunkFull, s.AddInstrumentHandle(1, 0));
}

TEST(HistorySerializer, RecordsOfTheThreeKindsWithTheirTextOffsets) {
  CRecordingHandler h;
  CDBDataSerializer s;
  s.SetHandler(&h);
  EXPECT_FALSE(s.SetKind(4));
  ASSERT_TRUE(s.SetKind(hkValues));
  qk_expr::CHistoricalValueInfo info;
  info.InfoFlags = 0x300;
  info.UTC.JulianDate = 2.0;
  info.UTC.Sequence = 7;
  info.UTCBias = -60;
  qk_def::TValue v = IntValue(5);
  ASSERT_EQ(0u, s.StartStoring(3, 0x400, 9));
  ASSERT_EQ(0u, s.AddValue(info, v));
  ASSERT_EQ(0u, s.Stop(0));
  EXPECT_EQ((std::vector<DWORD>{3, 0x400, 9}), h.Rec.Named("cbdbStartGetTableValueResponse").at(0)->Words);
  Bytes want;
  Put32(want, qk_clnt::skDatabase);
  Put32(want, 8 + kHistoryValueRecord);
  // The record's flags are merged into the value's type word. After the 12 bytes of the value come
  // 8 of date, 4 of sequence, 2 of bias and 2 zero bytes, 28 in all.
  PutIntWire(want, qk_def::vtInt32 | 0x300, 5);
  const double date = 2.0;
  const auto* d = reinterpret_cast<const std::uint8_t*>(&date);
  want.insert(want.end(), d, d + 8);
  Put32(want, 7);
  // The bias is a signed 16-bit number, low byte first: -60 is 0xFFC4. The two zeros after it are
  // filler and not a sign extension, which would give 0xFF.
  want.push_back(0xC4);  // -60
  want.push_back(0xFF);
  want.push_back(0);
  want.push_back(0);
  EXPECT_EQ(want, h.Rec.Named("cbdbGetTableValue").at(0)->Streams.at(0));

  // A full alarm: the message always, the set-off operator, the finish
  // operator absent ("none"), the confirmation operator the same text.
  h.Rec.Calls.clear();
  ASSERT_TRUE(s.SetKind(hkAlarms));
  qk_data::CAlarmValueInfo a;
  a.Value = IntValue(1);
  utilkit::DStrAssignChars(a.Message, "hot", 3);
  utilkit::DStrAssignChars(a.Operator, "anna", 4);
  // The word "none" is itself the mark of an absent operator: it must come out as kNoText and not
  // as an offset to a text.
  utilkit::DStrAssignChars(a.Finish.Operator, "none", 4);
  utilkit::DStrAssignChars(a.Confirmation.Operator, "anna", 4);
  a.Confirmation.Value = IntValue(2);
  ASSERT_EQ(qk_clnt::stBadWireValue, s.AddValue(info, v));  // not this kind
  ASSERT_EQ(0u, s.StartStoring(3, 0, 0));
  ASSERT_EQ(0u, s.AddAlarm(a));
  ASSERT_EQ(0u, s.Stop(0));
  const auto& chunk = *h.Rec.Named("cbdbGetTableValue").at(0);
  const Bytes& r = chunk.Streams.at(0);
  ASSERT_EQ(8u + kHistoryAlarmRecord, r.size());
  const Bytes& blob = chunk.Streams.at(1);
  auto text = [&](DWORD offset) {
    vdstr::TDStringA* t = nullptr;
    // EXPECT is used because this lambda returns a string, which rules out ASSERT. On failure t
    // may stay null, so the next line tests it before reading.
    EXPECT_TRUE(qk_rcomm::DeserializeDString(nullptr, blob.data(), DWORD(blob.size()), offset, t));
    std::string out = t != nullptr ? std::string(t->Chars(), t->length) : std::string();
    utilkit::DStrAssignChars(t, nullptr, 0);
    return out;
  };
  EXPECT_EQ("hot", text(Get32(r, 8 + 48)));
  EXPECT_EQ("anna", text(Get32(r, 8 + 52)));
  EXPECT_EQ(kNoText, Get32(r, 8 + 84));
  // An operator equal to the one who set the alarm off is written as a mark in place of an offset,
  // so a reader has to take the text from the field at 52.
  EXPECT_EQ(kSameText, Get32(r, 8 + 112));
  // The confirmation's value begins at 100, and the 4 skips its type word to reach the data.
  EXPECT_EQ(2u, Get32(r, 8 + 100 + 4));
}

}  // namespace
