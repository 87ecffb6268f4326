// Data streams of the remote-data protocol: layouts and counts, wire values
// and text, the chunking serializers, and the alarm event byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adp_testutil.h"
#include "qk_net/adpdata.h"

namespace {

using namespace qk_clnt;
using qk_adp_test::Bytes;
using qk_adp_test::Get32;

TEST(AdpAlarmByte, PacksAndUnpacksTheTwoEvents) {
  struct Case {
    DWORD event, second;
    std::uint8_t before, after;
  } cases[] = {
      {7, 3, 0xFF, 0x32},  // the whole byte is written
      {5, 0, 0xFF, 0x00},
      {8, 4, 0x00, 0x43},
      {4, 2, 0x0C, 0x2C},  // no event: the byte stays, the second value is ORed in
      {6, 5, 0xF0, 0x01},  // a second value beyond 4 adds nothing
  };
  for (const Case& c : cases) {
    std::uint8_t b = c.before;
    qk_expr::PackAlarmEventNotify(static_cast<qk_expr::TAlarmEvent>(c.event), c.second, &b);
    EXPECT_EQ(b, c.after) << c.event << "," << c.second;
  }
  qk_expr::TAlarmEvent e = qk_expr::aeSetOff;
  DWORD second = 99;
  qk_expr::UnpackAlarmEventNotify(0x41, &e, &second);
  EXPECT_EQ(e, qk_expr::aeFinish);
  EXPECT_EQ(second, 4u);
  // Out of range halves leave their outputs unwritten.
  qk_expr::UnpackAlarmEventNotify(0x5F, &e, &second);
  EXPECT_EQ(e, qk_expr::aeFinish);
  EXPECT_EQ(second, 4u);
}

TEST(AdpStreams, IndexStreamsCountTheirItemsBySecondWords) {
  C2IndexStream s;
  s.Init(stkByte);
  for (DWORD i = 0; i < 4; ++i) {
    s.SetItemIndex1(i, 10 + i);
    s.SetItemIndex2(i, 0x1000 + i);
  }
  ASSERT_TRUE(s.PrepareSelfForSend(4, true));
  EXPECT_EQ(s.Kind(), 0x10u | 0x20u | 0x100u);
  EXPECT_EQ(s.Length(), 8u + 4u + 16u);
  EXPECT_EQ(s.GetNumberOfItems(), 4u);
  EXPECT_EQ(s.GetData2Offset(), 12u);
  EXPECT_EQ(s.GetItemIndex1(3), 13u);
  EXPECT_EQ(s.GetItemIndex2(s.GetData2Offset(), 2), 0x1002u);

  C2IndexStream t;
  t.Init(stkByte);
  ASSERT_TRUE(t.PrepareSelfForSend(4, false));
  EXPECT_EQ(t.GetNumberOfItems(), 4u);
  EXPECT_EQ(t.GetData2Offset(), 0xFFFFFFFFu);

  CIndexStream none;  // no width bit
  EXPECT_FALSE(none.PrepareSelfForSend(1));
  EXPECT_EQ(none.GetNumberOfItems(), 0u);
}

// Element numbers of every width: set out of order while the stream is
// filled (a number wider than the kind keeps its low bytes), packed for
// sending, and read back both from the prepared stream and from a view of
// exactly its bytes (the last number of the view is read at its very end).
// A chunk that is not full moves its wire forms up to its numbers; a full
// one is sent where it was filled.
TEST(AdpStreams, ValueStreamNumbersOfEveryWidthSurvivePacking) {
  const struct {
    TStreamKind kind;
    DWORD width;
    DWORD mask;
  } cases[] = {{stkByte, 1, 0xFF}, {stkWord, 2, 0xFFFF}, {stkDWord, 4, 0xFFFFFFFF}};
  for (const auto& c : cases) {
    for (const DWORD items : {5u, kValuesMax}) {
      SCOPED_TRACE(testing::Message() << "width " << c.width << ", items " << items);
      CValueStream s;
      s.Init(c.kind);
      for (DWORD i = items; i-- > 0;) {
        s.SetIndexOfItem(i, 0x12345678u + 0x1111u * i);
        qk_def::TValue v;
        qk_def::InitValue(&v);
        qk_def::SetValueENumber(&v, i + 0.5);
        ASSERT_EQ(EncodeWireValue(v, 0, {}, nullptr, s.ValueOfItem(i)), 0u);
      }
      for (DWORD i = 0; i < items; ++i) EXPECT_EQ(s.GetIndexOfItem(i), (0x12345678u + 0x1111u * i) & c.mask);
      ASSERT_TRUE(s.PrepareSelfForSend(items));
      ASSERT_EQ(s.Length(), 8u + items * (c.width + 12u));
      const Bytes wire(s.Bytes(), s.Bytes() + s.Length());
      for (DWORD i = 0; i < items; ++i) {
        DWORD number = 0;
        for (DWORD b = 0; b < c.width; ++b) number |= DWORD{wire[8 + i * c.width + b]} << (8 * b);
        EXPECT_EQ(number, (0x12345678u + 0x1111u * i) & c.mask) << i;
        EXPECT_EQ(Get32(wire, 8 + items * c.width + 12 * i), qk_def::vtNumber) << i;
      }
      Bytes exact = wire;
      CValueStream view(exact.data(), static_cast<DWORD>(exact.size()));
      ASSERT_EQ(view.GetNumberOfItems(), items);
      for (DWORD i = 0; i < items; ++i) {
        EXPECT_EQ(view.GetIndexOfItem(i), (0x12345678u + 0x1111u * i) & c.mask);
        EXPECT_EQ(s.GetIndexOfItem(i), view.GetIndexOfItem(i));
        qk_def::TValue v;
        qk_def::InitValue(&v);
        ASSERT_EQ(DecodeWireValue(view.ValueOfItem(i), nullptr, 0, {}, &v), 0u);
        EXPECT_EQ(v.LongReal, i + 0.5);
      }
      EXPECT_EQ(view.GetIndexOfItem(items), 0u);
      EXPECT_EQ(view.ValueOfItem(items), nullptr);
    }
  }
}

// The trailing words of the client's form go after the wire forms, for a
// chunk that is not full as for a full one, and a view finds them there.
TEST(AdpStreams, TrailingWordsFollowTheWireForms) {
  for (const DWORD items : {3u, kValuesMax}) {
    SCOPED_TRACE(items);
    CValueStream2 s;
    s.Init(stkWord);
    for (DWORD i = 0; i < items; ++i) {
      s.SetIndexOfItem(i, 500 + i);
      qk_def::TValue v;
      qk_def::InitValue(&v);
      qk_def::SetValueENumber(&v, i);
      ASSERT_EQ(EncodeWireValue(v, 0, {}, nullptr, s.ValueOfItem(i)), 0u);
      s.SetTrailingWord(i, 0xA0000000u + i);
    }
    EXPECT_EQ(s.GetTrailingWord(items - 1), 0xA0000000u + items - 1);
    ASSERT_TRUE(s.PrepareSelfForSend(items));
    Bytes wire(s.Bytes(), s.Bytes() + s.Length());
    ASSERT_EQ(wire.size(), 8u + items * (2u + 12u + 4u));
    for (DWORD i = 0; i < items; ++i) {
      EXPECT_EQ(Get32(wire, 8 + 2 * items + 12 * i), qk_def::vtNumber) << i;
      EXPECT_EQ(Get32(wire, 8 + 14 * items + 4 * i), 0xA0000000u + i) << i;
    }
    CValueStream2 view(wire.data(), static_cast<DWORD>(wire.size()));
    ASSERT_EQ(view.GetNumberOfItems(), items);
    for (DWORD i = 0; i < items; ++i) {
      EXPECT_EQ(view.GetIndexOfItem(i), 500 + i);
      EXPECT_EQ(view.GetTrailingWord(i), 0xA0000000u + i);
    }
    EXPECT_EQ(view.GetTrailingWord(items), 0u);
  }
}

// A received stream whose length word is below its own header has no
// items: nothing is read beyond its bytes.
TEST(AdpStreams, AStreamShorterThanItsHeaderHasNoItems) {
  Bytes b(64, 0xEE);
  auto header = [&b](DWORD kind, DWORD length) {
    for (DWORD i = 0; i < 4; ++i) {
      b[i] = static_cast<std::uint8_t>(kind >> (8 * i));
      b[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
  };
  for (DWORD length : {0u, 4u, 7u}) {
    SCOPED_TRACE(length);
    header(skIndex | skWidth2 | skValues, length);
    CValueStream values(b.data(), static_cast<DWORD>(b.size()));
    EXPECT_EQ(values.GetNumberOfItems(), 0u);
    EXPECT_EQ(values.GetIndexOfItem(0), 0u);
    EXPECT_EQ(values.ValueOfItem(0), nullptr);
    header(skIndex | skWidth1, length);
    EXPECT_EQ(CIndexStream(b.data(), static_cast<DWORD>(b.size())).GetNumberOfItems(), 0u);
    EXPECT_EQ(C2IndexStream(b.data(), static_cast<DWORD>(b.size())).GetNumberOfItems(), 0u);
    header(skUTC, length);
    CUTCStream stamps(b.data(), static_cast<DWORD>(b.size()));
    TUTCData stamp;
    EXPECT_EQ(stamps.GetNumberOfItems(), 0u);
    EXPECT_FALSE(stamps.GetItem(0, stamp));
    header(skAlarmEvents, length);
    CAlarmEventStream events(b.data(), static_cast<DWORD>(b.size()));
    TAlarmEventRecord event;
    EXPECT_EQ(events.GetNumberOfItems(), 0u);
    EXPECT_FALSE(events.GetItem(0, event));
  }
}

// A serializer of changed values: element numbers (2 bytes) and values,
// text in the BLOB; every chunk "sent" is kept as its stream and BLOB bytes.
class ValueSerializer : public CBLOBSerializer {
 public:
  CValueStream stream;
  std::vector<qk_def::TValue> values;
  TTextForm form;
  std::vector<std::string> events;
  std::vector<Bytes> chunks, blobs;
  bool failSend = false;

  ValueSerializer() {
    stream.Init(stkWord);
    Init(&stream, kStreamHeader, 2, kValuesMax);
  }
  DWORD StartAction(DWORD, DWORD) override {
    events.push_back("start");
    return 0;
  }
  DWORD StopAction(DWORD, DWORD, DWORD) override {
    events.push_back("done");
    return 0;
  }
  DWORD AddData(DWORD element, DWORD value, DWORD) override {
    stream.SetIndexOfItem(inChunk_, element);
    return EncodeWireValue(values[value], 0, form, this, stream.ValueOfItem(inChunk_));
  }
  DWORD DoAction(DWORD userId, CCommonStream* s, CCommonStream* blob) override {
    if (failSend) return 10055;
    stream.PrepareSelfForSend(inChunk_);
    chunks.emplace_back(s->Bytes(), s->Bytes() + s->Length());
    blobs.push_back(blob ? Bytes(blob->Bytes(), blob->Bytes() + blob->Length()) : Bytes());
    events.push_back("chunk");
    stream.Init(stkWord);
    return CBLOBSerializer::DoAction(userId, s, blob);
  }
};

qk_def::TValue Number(double x) {
  qk_def::TValue v;
  qk_def::InitValue(&v);
  qk_def::SetValueENumber(&v, x);
  return v;
}
qk_def::TValue Text(const char* t) {
  qk_def::TValue v;
  qk_def::InitValue(&v);
  qk_def::SetValueString(&v, static_cast<DWORD>(std::strlen(t)), t);
  return v;
}

TEST(AdpSerializer, ThreeValuesWithTwoByteNumbersMakeFiftyBytes) {
  ValueSerializer s;
  s.values = {Number(1.5), Number(-2), Number(1e9)};
  s.StartStoring(42, 0);
  for (DWORD i = 0; i < 3; ++i) ASSERT_EQ(s.Add(100 + i, i, 0), 0u);
  s.StopStoring(0, 0);
  ASSERT_EQ(s.chunks.size(), 1u);
  const Bytes& c = s.chunks[0];
  ASSERT_EQ(c.size(), 50u);
  EXPECT_EQ(Get32(c, 4), 50u);
  EXPECT_EQ(c[8] | (c[9] << 8), 100);
  EXPECT_EQ(Get32(c, 14), qk_def::vtNumber);  // the values start at 14
  double second;
  std::memcpy(&second, &c[14 + 12 + 4], 8);
  EXPECT_EQ(second, -2.0);
  EXPECT_TRUE(s.blobs[0].empty());  // no text: no BLOB
  EXPECT_EQ(s.events, (std::vector<std::string>{"start", "chunk", "done"}));
}

TEST(AdpSerializer, EightyValuesMakeAChunkAndAFullChunkRefusesMore) {
  ValueSerializer s;
  s.values = {Number(7)};
  s.StartStoring(1, 0);
  for (DWORD i = 0; i < 79; ++i) ASSERT_EQ(s.Add(i, 0, 0), 0u);
  EXPECT_TRUE(s.chunks.empty());
  EXPECT_EQ(s.Add(79, 0, 0), 0u);  // the 80th sends the chunk
  ASSERT_EQ(s.chunks.size(), 1u);
  EXPECT_EQ(s.chunks[0].size(), 8u + 80u * 14u);
  EXPECT_EQ(s.ItemsSent(), 80u);
  EXPECT_EQ(s.ItemsInChunk(), 0u);

  // When the chunk cannot be sent it stays full: the next value is refused.
  s.failSend = true;
  for (DWORD i = 0; i < 79; ++i) ASSERT_EQ(s.Add(i, 0, 0), 0u);
  EXPECT_EQ(s.Add(79, 0, 0), 10055u);
  EXPECT_EQ(s.Add(80, 0, 0), stChunkFull);
  EXPECT_EQ(s.ItemsInChunk(), 80u);
}

// A value that cannot travel is refused where it comes, in the middle of a
// chunk or as the one that would fill it: the count stays, nothing is
// sent, and the next value takes its place.
TEST(AdpSerializer, ARefusedValueLeavesTheChunkAsItWas) {
  for (const DWORD at : {0u, kValuesMax - 1}) {
    SCOPED_TRACE(at);
    ValueSerializer s;
    qk_def::TValue buffer;
    qk_def::InitValue(&buffer);
    buffer.Type = qk_def::vtBuffer;  // a pointer the wire cannot carry
    s.values = {Number(4), buffer};
    s.StartStoring(1, 0);
    for (DWORD i = 0; i < at; ++i) ASSERT_EQ(s.Add(i, 0, 0), 0u);
    EXPECT_EQ(s.Add(at, 1, 0), stBadWireValue);
    EXPECT_EQ(s.ItemsInChunk(), at);
    EXPECT_TRUE(s.chunks.empty());
    EXPECT_EQ(s.Add(at, 0, 0), 0u);
    s.StopStoring(0, 0);
    ASSERT_EQ(s.chunks.size(), 1u);
    EXPECT_EQ(s.chunks[0].size(), 8u + (at + 1) * 14u);
    EXPECT_EQ(s.ItemsSent(), at + 1);
    s.values.pop_back();
  }
}

TEST(AdpSerializer, AStopWithAnEmptyChunkSendsOnlyTheDoneMessage) {
  ValueSerializer s;
  s.values = {Number(1)};
  s.StartStoring(3, 0);
  for (DWORD i = 0; i < 80; ++i) ASSERT_EQ(s.Add(i, 0, 0), 0u);
  s.StopStoring(0, 0);
  EXPECT_EQ(s.events, (std::vector<std::string>{"start", "chunk", "done"}));
}

TEST(AdpSerializer, TextGoesIntoTheBLOBWhichIsEmptiedAfterEveryChunk) {
  for (bool unicode : {false, true}) {
    SCOPED_TRACE(unicode ? "UTF-16" : "ANSI");
    ValueSerializer s;
    s.form = {unicode, 1250};
    s.values = {Text("abc"), Number(2)};
    s.StartStoring(9, 0);
    ASSERT_EQ(s.Add(1, 0, 0), 0u);
    for (DWORD i = 1; i < 80; ++i) ASSERT_EQ(s.Add(i, 1, 0), 0u);
    ASSERT_EQ(s.Add(5, 0, 0), 0u);  // first value of the next chunk
    s.StopStoring(0, 0);
    ASSERT_EQ(s.chunks.size(), 2u);
    for (DWORD k = 0; k < 2; ++k) {
      const Bytes& c = s.chunks[k];
      const std::size_t at = 8 + (k == 0 ? 80 : 1) * 2;  // first value
      EXPECT_EQ(Get32(c, at), unicode ? 17u : 16u);
      EXPECT_EQ(Get32(c, at + 4), 8u);  // offsets count from this chunk's BLOB
      EXPECT_EQ(Get32(c, at + 8), 3u);
      const Bytes& b = s.blobs[k];
      ASSERT_EQ(b.size(), 8u + (unicode ? 6u : 3u));
      EXPECT_EQ(Get32(b, 0), skBLOB);
      EXPECT_EQ(Get32(b, 4), b.size());
      const Bytes text = unicode ? Bytes{'a', 0, 'b', 0, 'c', 0} : Bytes{'a', 'b', 'c'};
      EXPECT_EQ(Bytes(b.begin() + 8, b.end()), text);
    }
    for (auto& v : s.values) qk_def::DoneValue(&v);
  }
}

// Texts of every short length (none, 1 to 3, 4 to 7, 8 to 16 and longer
// characters), sent one after another while the BLOB grows from nothing:
// each lands right after the one before, the BLOB holds exactly their
// characters, and each comes back whole, in place into a text value with
// room and into a value that holds no text. An empty text alone makes no
// BLOB.
TEST(AdpSerializer, TextsOfEveryShortLengthGoThroughTheBLOBAndBack) {
  std::vector<std::string> texts;
  for (DWORD n = 0; n <= 40; ++n) {
    std::string t;
    for (DWORD k = 0; k < n; ++k) t.push_back(static_cast<char>('a' + (n + k) % 26));
    texts.push_back(t);
  }
  ValueSerializer s;
  for (const auto& t : texts) s.values.push_back(Text(t.c_str()));
  s.StartStoring(1, 0);
  ASSERT_EQ(s.Add(0, 0, 0), 0u);  // the empty text, before there is a block
  EXPECT_EQ(s.BLOBCapacity(), 0u);
  for (DWORD i = 1; i < texts.size(); ++i) ASSERT_EQ(s.Add(i, i, 0), 0u);
  s.StopStoring(0, 0);
  ASSERT_EQ(s.chunks.size(), 1u);
  const Bytes& c = s.chunks[0];
  const Bytes& blob = s.blobs[0];
  std::string all;
  for (const auto& t : texts) all += t;
  ASSERT_EQ(blob.size(), 8u + all.size());
  EXPECT_EQ(std::string(blob.begin() + 8, blob.end()), all);

  CValueStream view(const_cast<std::uint8_t*>(c.data()), static_cast<DWORD>(c.size()));
  ASSERT_EQ(view.GetNumberOfItems(), texts.size());
  DWORD offset = 8;
  for (DWORD i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    const std::uint8_t* wire = view.ValueOfItem(i);
    EXPECT_EQ(Get32(c, static_cast<DWORD>(wire - c.data())), wvAnsiText);
    EXPECT_EQ(Get32(c, static_cast<DWORD>(wire - c.data()) + 4), offset);
    EXPECT_EQ(Get32(c, static_cast<DWORD>(wire - c.data()) + 8), texts[i].size());
    offset += static_cast<DWORD>(texts[i].size());
    qk_def::TValue roomy = Text("a text with room for forty-one characters");
    qk_def::TValue empty;
    qk_def::InitValue(&empty);
    for (qk_def::TValue* v : {&roomy, &empty}) {
      ASSERT_EQ(DecodeWireValue(wire, blob.data(), static_cast<DWORD>(blob.size()), {}, v), 0u);
      ASSERT_EQ(v->Type, qk_def::vtString);
      const DWORD length = v->String != nullptr ? v->String->length : 0;
      EXPECT_EQ(std::string(length != 0 ? v->String->Chars() : "", length), texts[i]);
      qk_def::DoneValue(v);
    }
  }

  ValueSerializer lone;
  lone.values = {Text("")};
  lone.StartStoring(1, 0);
  ASSERT_EQ(lone.Add(0, 0, 0), 0u);
  lone.StopStoring(0, 0);
  ASSERT_EQ(lone.chunks.size(), 1u);
  EXPECT_TRUE(lone.blobs[0].empty());
  EXPECT_EQ(Get32(lone.chunks[0], 10 + 4), 8u);
  EXPECT_EQ(Get32(lone.chunks[0], 10 + 8), 0u);
  for (auto& v : s.values) qk_def::DoneValue(&v);
  for (auto& v : lone.values) qk_def::DoneValue(&v);
}

TEST(AdpWireValues, ReceivedValuesArePointerFreeOrTextWithinTheBLOB) {
  Bytes blob(8, 0);
  for (char c : std::string("Hi")) blob.push_back(static_cast<std::uint8_t>(c));
  for (char16_t c : std::u16string(u"\u010cau")) {
    blob.push_back(static_cast<std::uint8_t>(c));
    blob.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  struct Case {
    DWORD type, word0, word1;
    bool ok;
    const char* text;
  } cases[] = {
      {qk_def::vtInt32, 5, 0, true, nullptr},
      {qk_def::vtDate, 1, 2, true, nullptr},
      {16, 8, 2, true, "Hi"},
      {17, 10, 3, true, "\xC8" "au"},  // UTF-16 to code page 1250
      {16, 7, 1, false, nullptr},      // offset inside the header
      {16, 15, 2, false, nullptr},     // beyond the BLOB
      {17, 10, 4, false, nullptr},
      {16, 0xFFFFFFF0, 0x20, false, nullptr},  // offset + count wraps
      {qk_def::vtString, 8, 0, false, nullptr},  // a pointer never travels
      {qk_def::vtBuffer, 8, 0, false, nullptr},
      {qk_def::vtDrvString, 8, 0, false, nullptr},
      {0x55, 0, 0, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Bytes wire(12, 0);
    qk_adp_test::Put32(wire, 0, c.type | 0x1200);  // per-item bits are ignored
    qk_adp_test::Put32(wire, 4, c.word0);
    qk_adp_test::Put32(wire, 8, c.word1);
    qk_def::TValue v;
    qk_def::InitValue(&v);
    const DWORD r = DecodeWireValue(wire.data(), blob.data(), static_cast<DWORD>(blob.size()), {false, 1250}, &v);
    EXPECT_EQ(r == 0, c.ok);
    if (c.ok && c.text) {
      ASSERT_EQ(v.Type, qk_def::vtString);
      ASSERT_NE(v.String, nullptr);
      EXPECT_EQ(std::string(v.String->Chars(), v.String->length), c.text);
    } else if (c.ok) {
      EXPECT_EQ(v.Type, c.type);
      EXPECT_EQ(0, std::memcmp(v.Bytes, wire.data() + 4, 8));
    } else {
      EXPECT_EQ(v.Type, qk_def::vtEmpty);
    }
    qk_def::DoneValue(&v);
  }
}

// A received text lands in a text value in place when its string has
// room, and in a fresh string otherwise; any value decoded into a text
// value replaces it whole.
TEST(AdpWireValues, TextIntoATextValueIsExactlyTheSentCharacters) {
  Bytes blob(8, 0);
  for (char c : {'A', 'h', 'o', 'j', '\0', 'x', '!'}) blob.push_back(static_cast<std::uint8_t>(c));
  auto wire = [](DWORD type, DWORD w0, DWORD w1) {
    Bytes w(12, 0);
    qk_adp_test::Put32(w, 0, type);
    qk_adp_test::Put32(w, 4, w0);
    qk_adp_test::Put32(w, 8, w1);
    return w;
  };
  const DWORD n = static_cast<DWORD>(blob.size());
  struct Case {
    const char* before;  // null: a number before
    Bytes wire;
    DWORD type;
    std::string text;
  } cases[] = {
      {"longer text here", wire(16, 8, 4), qk_def::vtString, "Ahoj"},
      {"ab", wire(16, 8, 4), qk_def::vtString, "Ahoj"},
      {nullptr, wire(16, 8, 4), qk_def::vtString, "Ahoj"},
      {"longer text here", wire(16, 8, 7), qk_def::vtString, std::string("Ahoj\0x!", 7)},
      {"longer text here", wire(16, 8, 0), qk_def::vtString, ""},
      {"longer text here", wire(qk_def::vtInt32, 77, 0), qk_def::vtInt32, ""},
      // A number into a number (the same type) and into another type.
      {nullptr, wire(qk_def::vtNumber, 0, 0x40040000), qk_def::vtNumber, ""},
      {nullptr, wire(qk_def::vtInt32, 77, 0), qk_def::vtInt32, ""},
      {"longer text here", wire(16, 8, 9), qk_def::vtEmpty, ""},  // beyond the BLOB
      // Offsets in the header, or so high that offset + count wraps, never
      // pass as text in place.
      {"longer text here", wire(16, 7, 1), qk_def::vtEmpty, ""},
      {"longer text here", wire(16, 0, 8), qk_def::vtEmpty, ""},
      {"longer text here", wire(16, 0xFFFFFFF8u, 8), qk_def::vtEmpty, ""},
      {"longer text here", wire(16, 0xFFFFFFFFu, 1), qk_def::vtEmpty, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + (c.before ? c.before : "(number)"));
    qk_def::TValue v = c.before ? Text(c.before) : Number(3);
    const DWORD r = DecodeWireValue(c.wire.data(), blob.data(), n, {false, 1250}, &v);
    EXPECT_EQ(r == 0, c.type != qk_def::vtEmpty);
    EXPECT_EQ(v.Type, c.type);
    if (c.type == qk_def::vtString) {
      const DWORD length = v.String ? v.String->length : 0;
      EXPECT_EQ(std::string(v.String ? v.String->Chars() : "", length), c.text);
    } else if (c.type == qk_def::vtInt32) {
      EXPECT_EQ(v.Int32, 77);
    } else if (c.type == qk_def::vtNumber) {
      EXPECT_EQ(v.LongReal, 2.5);
    }
    qk_def::DoneValue(&v);
  }
}

// A value shorter than 8 bytes sends zeros after its data, whatever the
// value's bytes held before it was set.
TEST(AdpWireValues, ShortValuesSendZerosAfterTheirData) {
  // Every code whose data hold no pointer, with the bytes its data take.
  const struct {
    DWORD type;
    DWORD length;
  } cases[] = {{qk_def::vtNotAValue, 8}, {qk_def::vtBoolean, 1},  {qk_def::vtCard8, 1},   {qk_def::vtCard16, 2},
               {qk_def::vtCard32, 4},    {qk_def::vtInt8, 1},     {qk_def::vtInt16, 2},   {qk_def::vtInt32, 4},
               {qk_def::vtReal, 4},      {qk_def::vtLongReal, 8}, {qk_def::vtUnknown, 8}, {qk_def::vtNumber, 8},
               {qk_def::vtInteger, 4},   {qk_def::vtDate, 8},     {0, 8}};
  for (const auto& c : cases) {
    qk_def::TValue v;
    std::memset(&v, 0xAB, sizeof v);  // what an earlier double left
    v.Type = c.type;
    std::uint8_t out[12];
    std::memset(out, 0xCD, sizeof out);
    ASSERT_EQ(EncodeWireValue(v, 0, {false, 1250}, nullptr, out), 0u) << c.type;
    for (DWORD i = 0; i < 8; ++i)
      EXPECT_EQ(out[4 + i], i < c.length ? 0xAB : 0) << "type " << c.type << " byte " << i;
  }
}

// A value by reference goes as the plain value it stands for, marked with
// bit 18; without a resolver, or as a whole array, it does not go at all.
qk_def::TValue* referent = nullptr;
bool ResolveForTest(const qk_def::TValue& ref, qk_def::TValue* plain) {
  if ((ref.Type & 0xFF) != referent->Type) return false;
  qk_def::CopyValue(plain, *referent);
  return true;
}

TEST(AdpWireValues, ValuesByReferenceGoAsTheirPlainValue) {
  CBLOBSerializer blob;
  blob.StartStoring(1, 0);
  qk_def::TValue number = Number(2.5), text = Text("abc");
  qk_def::TValue ref;
  ref.Type = wvByReference | qk_def::vtNumber;
  ref.BufBlock = &number;
  std::uint8_t out[12] = {};
  EXPECT_EQ(EncodeWireValue(ref, 0, {false, 1250}, &blob, out), stBadWireValue);  // nobody resolves it

  SetByReferenceResolver(ResolveForTest);
  referent = &number;
  ASSERT_EQ(EncodeWireValue(ref, 0x300, {false, 1250}, &blob, out), 0u);
  EXPECT_EQ(vnet::GetLE32(out), qk_def::vtNumber | wvFromReference | 0x300);
  double d = 0;
  std::memcpy(&d, out + 4, 8);
  EXPECT_EQ(d, 2.5);

  referent = &text;
  ref.Type = wvByReference | qk_def::vtString;
  ASSERT_EQ(EncodeWireValue(ref, 0, {false, 1250}, &blob, out), 0u);
  EXPECT_EQ(vnet::GetLE32(out), wvAnsiText | wvFromReference);
  EXPECT_EQ(vnet::GetLE32(out + 4), 8u);
  EXPECT_EQ(vnet::GetLE32(out + 8), 3u);

  ref.Type = wvNotSerializable | qk_def::vtNumber;  // a whole array by reference
  EXPECT_EQ(EncodeWireValue(ref, 0, {false, 1250}, &blob, out), stBadWireValue);
  ref.Type = wvByReference | qk_def::vtInt32;  // the resolver refuses
  EXPECT_EQ(EncodeWireValue(ref, 0, {false, 1250}, &blob, out), stBadWireValue);
  SetByReferenceResolver(nullptr);
  qk_def::DoneValue(&number);
  qk_def::DoneValue(&text);
}

}  // namespace
