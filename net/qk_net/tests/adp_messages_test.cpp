// The remote-data messages byte for byte: every code as the protocol table
// lays it out, built by the library and decoded back into the operation of
// the same name with the same fields.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "adp_testutil.h"
#include "qk_net/adpmsg.h"

namespace {

using namespace qk_adp_test;
using qk_adp::TADPCall;

// The protocol table: code, length, fields after the header. u u32, b u8,
// t 12-byte time stamp, n 64-unit name, s 32-byte set, d stream descriptor
// (kind word, length), v hint count at the offset and its bytes at 16.
struct Row {
  DWORD code;
  const char* name;
  DWORD length;
  const char* fields;
};
const Row kTable[] = {
    {0, "hello", 24, "u8 u12 u16 u20"},
    {1, "hello reply", 24, "u8 u12 u16 u20"},
    {2, "clOpen", 268, "u8 n12 n140"},
    {3, "cbOpened", 24, "u8 u12 u16 u20"},
    {4, "cbOpenedHint", 16, "u8 v12"},
    {5, "clQueryElements", 8, ""},
    {6, "clStartQueryAndMatchElements", 13, "u8 b12"},
    {7, "clQueryAndMatchElements", 16, "d8"},
    {8, "clQueryAndMatchElementsDone", 12, "u8"},
    {9, "cbStartQueryElementsResponse", 13, "u8"},
    {10, "cbQueryElementsResponse", 16, "d8"},
    {11, "cbQueryElementsResponseDone", 12, "u8"},
    {12, "clClose", 12, "u8"},
    {13, "cbClosed", 13, "u8 b12"},
    {14, "clConnect", 12, "u8"},
    {15, "clStartConnectElements", 12, "u8"},
    {16, "clConnectElements", 16, "d8"},
    {17, "clConnectElementsDone", 12, "u8"},
    {18, "clStartConnectAttributes", 40, "s8"},
    {19, "clConnectAttributes", 16, "d8"},
    {20, "clConnectAttributesDone", 12, "u8"},
    {21, "cbConnected", 16, "u8 u12"},
    {22, "cbDataChanged", 8, ""},
    {23, "clUpdateRequestNotify", 8, ""},
    {24, "clCheckUpdates", 12, "u8"},
    {25, "clStartCheckUpdatesOfElements", 12, "u8"},
    {26, "clCheckUpdatesOfElements", 20, "u8 d12"},
    {27, "clCheckUpdatesOfElementsDone", 16, "u8 u12"},
    {28, "cbStartUpdatingChangedData", 13, "u8 b12"},
    {29, "cbUpdateChangedData", 28, "u8 d12 d20"},
    {30, "cbChangedDataUpdated", 16, "u8 u12"},
    {31, "cbStartConfirmWrittenData", 13, "u8 b12"},
    {32, "cbConfirmWrittenData", 28, "u8 d12 d20"},
    {33, "cbWrittenDataConfirmed", 16, "u8 u12"},
    {34, "clStartUpdatingChangedData", 13, "u8 b12"},
    {35, "clUpdateChangedData", 28, "u8 d12 d20"},
    {36, "clChangedDataUpdated", 16, "u8 u12"},
    {37, "clAlarmStartConfirmation", 12, "u8"},
    {38, "clAlarmConfirm", 20, "u8 d12"},
    {39, "clAlarmConfirmed", 16, "u8 u12"},
    {40, "cbAlarmStartNotification", 12, "u8"},
    {41, "cbAlarmNotify", 20, "u8 d12"},
    {42, "cbAlarmNotified", 16, "u8 u12"},
    {43, "clDataHint", 16, "u8 v12"},
    {44, "cbDataHint", 16, "u8 v12"},
    {45, "cldbGetTableValue", 64, "u8 u12 u16 t20 t32 t44 u56 u60"},
    {46, "cbdbTimeRangeGot", 44, "u8 u12 u16 t20 t32"},
    {47, "cbdbStartGetTableValueResponse", 20, "u8 u12 u16"},
    {48, "cbdbGetTableValue", 28, "u8 d12 d20"},
    {49, "cbdbGetTableValueResponseDone", 16, "u8 u12"},
    {50, "cliStartQueryAndMatchInstruments", 13, "u8"},
    {51, "cliQueryAndMatchInstruments", 16, "d8"},
    {52, "cliQueryAndMatchInstrumentsDone", 12, "u8"},
    {53, "cbiStartQueryInstrumentsResponse", 13, "u8"},
    {54, "cbiQueryInstrumentsResponse", 16, "d8"},
    {55, "cbiQueryInstrumentsResponseDone", 12, "u8"},
    {56, "cliStartQueryAndMatchMethods", 13, "u8"},
    {57, "cliQueryAndMatchMethods", 16, "d8"},
    {58, "cliQueryAndMatchMethodsDone", 12, "u8"},
    {59, "cbiStartQueryMethodsResponse", 13, "u8"},
    {60, "cbiQueryMethodsResponse", 16, "d8"},
    {61, "cbiQueryMethodsResponseDone", 12, "u8"},
    {62, "cliException", 20, "u8 u12 u16"},
    {63, "cliCall", 21, "u8 u12 u16 b20"},
    {64, "cliStartCall", 24, "u8 u12 u16 u20"},
    {65, "cliStoreCallParameters", 28, "u8 d12 d20"},
    {66, "cliFinishCall", 12, "u8"},
    {67, "cbiCall", 16, "u8 u12"},
    {68, "cbiStartCall", 12, "u8"},
    {69, "cbiStoreCallParameters", 28, "u8 d12 d20"},
    {70, "cbiFinishCall", 16, "u8 u12"},
    {71, "clDisconnect", 8, ""},
    {72, "cbDisconnected", 13, "u8 b12"},
};

struct Field {
  char kind;
  DWORD offset;
};
std::vector<Field> FieldsOf(const Row& row) {
  std::vector<Field> out;
  const char* p = row.fields;
  while (*p) {
    Field f{*p++, 0};
    while (*p >= '0' && *p <= '9') f.offset = f.offset * 10 + DWORD(*p++ - '0');
    out.push_back(f);
    while (*p == ' ') ++p;
  }
  return out;
}

// A valid stream (kind word, length) for each streamed code and slot.
struct Desc {
  DWORD kind, length;
};
std::map<std::pair<DWORD, DWORD>, Desc> ValidStreams() {
  std::map<std::pair<DWORD, DWORD>, Desc> m;
  for (DWORD c : {7u, 10u}) m[{c, 0}] = {0x200, 16};
  for (DWORD c : {51u, 54u, 57u, 60u}) m[{c, 0}] = {0x400, 16};
  for (DWORD c : {16u, 19u}) m[{c, 0}] = {0x0, 14};
  m[{26, 0}] = {0x10 | 0x40 | 0x100, 8 + 2 * (2 + 4)};
  for (DWORD c : {29u, 35u}) {
    m[{c, 0}] = {0x200 | 0x10 | 0x40, 8 + 2 * (2 + 12)};
    m[{c, 1}] = {0x2800, 11};
  }
  m[{32, 0}] = {0x10 | 0x20, 11};
  m[{32, 1}] = {0x90, 16};
  m[{38, 0}] = {0x8800, 8 + 17};
  m[{41, 0}] = {0x10800, 8 + 25};
  m[{48, 0}] = {0x20800, 8 + 28};
  m[{48, 1}] = {0x2800, 12};
  for (DWORD c : {65u, 69u}) {
    m[{c, 0}] = {0x1800, 12 + 12};
    m[{c, 1}] = {0x2800, 10};
  }
  return m;
}

const std::uint8_t kHint[3] = {0xD1, 0xD2, 0xD3};

// A call with distinct values in every field of the row, and the bytes the
// table gives for it.
void Sample(const Row& row, TADPCall& call, Bytes& expected) {
  call = TADPCall{};
  call.code = row.code;
  call.receiver = 0x77000000 + row.code;
  auto streams = ValidStreams();
  const auto fields = FieldsOf(row);
  DWORD length = row.length;
  for (const Field& f : fields) {
    if (f.kind == 'v') length += sizeof kHint;
  }
  expected.assign(length, 0);
  Put32(expected, 0, row.code);
  Put32(expected, 4, call.receiver);
  DWORD w = 0, t = 0, n = 0, s = 0;
  for (const Field& f : fields) {
    switch (f.kind) {
      case 'u': {
        const DWORD v = 0x01020300 + row.code * 16 + w;
        call.words[w++] = v;
        Put32(expected, f.offset, v);
        break;
      }
      case 'b':
        call.flag = static_cast<std::uint8_t>(0xA0 + (row.code & 0xF));
        expected[f.offset] = call.flag;
        break;
      case 't': {
        qk_def::CUTC u;
        u.JulianDate = 2451545.25 + row.code + t;
        u.Sequence = 0x100 + t;
        call.times[t++] = u;
        std::memcpy(&expected[f.offset], &u.JulianDate, 8);
        Put32(expected, f.offset + 8, u.Sequence);
        break;
      }
      case 'n': {
        const std::u16string text = n == 0 ? u"" : u"Kotel\u010cS1";
        for (std::size_t k = 0; k < text.size(); ++k) {
          call.names[n][k] = text[k];
          expected[f.offset + 2 * k] = static_cast<std::uint8_t>(text[k]);
          expected[f.offset + 2 * k + 1] = static_cast<std::uint8_t>(text[k] >> 8);
        }
        ++n;
        break;
      }
      case 's':
        for (DWORD k = 0; k < 32; ++k) call.set[k] = expected[f.offset + k] = static_cast<std::uint8_t>(k * 7 + 1);
        break;
      case 'd': {
        const Desc d = streams.at({row.code, s});
        call.streamKind[s] = d.kind;
        call.streamLength[s] = d.length;
        ++s;
        Put32(expected, f.offset, d.kind);
        Put32(expected, f.offset + 4, d.length);
        break;
      }
      case 'v':
        call.bytes = kHint;
        call.count = sizeof kHint;
        Put32(expected, f.offset, sizeof kHint);
        std::memcpy(&expected[16], kHint, sizeof kHint);
        break;
    }
  }
}

TEST(AdpMessages, EveryCodeIsBuiltAsTheTableLaysItOut) {
  ASSERT_EQ(std::size(kTable), 73u);
  for (const Row& row : kTable) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(qk_adp::adpGetLength(row.code), row.length);
    ASSERT_STREQ(qk_adp::adpMessageName(row.code), row.name);
    TADPCall call;
    Bytes expected;
    Sample(row, call, expected);
    Bytes built(600, 0xEE);
    const DWORD n = qk_adp::BuildADPMessage(call, built.data(), static_cast<DWORD>(built.size()));
    ASSERT_EQ(n, expected.size());
    built.resize(n);
    EXPECT_EQ(built, expected);
    EXPECT_EQ(qk_adp::CheckADPMessage(expected.data(), n), 0u);
  }
  EXPECT_EQ(qk_adp::adpGetLength(73), 0u);
}

TEST(AdpMessages, CodeSetsNameTheDescriptorPlaces) {
  for (const Row& row : kTable) {
    const auto fields = FieldsOf(row);
    DWORD descriptors = 0, firstAt = 0;
    for (const Field& f : fields) {
      if (f.kind == 'd' && descriptors++ == 0) firstAt = f.offset;
    }
    SCOPED_TRACE(row.name);
    EXPECT_EQ(qk_adp::IsStreamed(row.code), descriptors != 0);
    EXPECT_EQ(qk_adp::IsStreamedSingle(row.code), descriptors == 1 && firstAt == 8);
    EXPECT_EQ(qk_adp::IsStreamedUserId(row.code), descriptors != 0 && firstAt == 12);
    EXPECT_EQ(qk_adp::IsStreamedTwiceUserId(row.code), descriptors == 2);
  }
}

// Decoding: the bytes of each message (with its streams, each in a frame of
// its own) reach the handler's operation of that name with the same fields.
TEST(AdpMessages, EveryHandlerCodeDecodesIntoItsOperation) {
  for (const Row& row : kTable) {
    if (row.code < qk_adp::adp_cbOpened) continue;  // the stream's own (hello, open)
    SCOPED_TRACE(row.name);
    CaptureStream stream;
    RecordingHandler handler;
    handler.openWord = 1;  // opened, so that connect requests are served
    stream.FriendRegister(&handler);
    TADPCall call;
    Bytes msg;
    Sample(row, call, msg);
    Put32(msg, 4, handler.Handle());
    std::vector<Bytes> streamBytes;
    for (DWORD s = 0; s < 2; ++s) {
      if (call.streamLength[s] == 0) continue;
      Bytes b(call.streamLength[s] - 8);
      for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(0x40 + 3 * k + s);
      streamBytes.push_back(b);
    }
    ASSERT_EQ(stream.Feed(msg), vnet::stProcessed);
    for (const Bytes& b : streamBytes) {
      EXPECT_TRUE(handler.calls.empty());
      ASSERT_EQ(stream.Feed(b), vnet::stProcessed);
    }
    ASSERT_EQ(handler.calls.size(), 1u);
    const Recorded& r = handler.calls[0];
    EXPECT_EQ(r.name, row.name);
    EXPECT_EQ(r.call.code, row.code);
    DWORD words = 0;
    for (const Field& f : FieldsOf(row)) words += f.kind == 'u';
    for (DWORD i = 0; i < words; ++i) {
      if ((row.code == qk_adp::adp_clConnect || row.code == qk_adp::adp_clStartConnectElements) && i == 0) {
        // Passed on as the handler's state word with the requested options.
        EXPECT_EQ(r.call.words[0], handler.state);
        EXPECT_EQ(handler.state & 0x1FF, call.words[0] & 0x1FF);
      } else if (row.code == qk_adp::adp_cbOpened && i == 0) {
        // The refusal word is the stream's own answer, not an argument.
        EXPECT_EQ(r.call.words[0], 0u);
      } else {
        EXPECT_EQ(r.call.words[i], call.words[i]) << i;
      }
    }
    if (std::strchr(row.fields, 'b')) {
      EXPECT_EQ(r.call.flag, call.flag);
    }
    for (int t = 0; t < 3; ++t) {
      const double got = r.call.times[t].JulianDate, sent = call.times[t].JulianDate;  // packed fields
      EXPECT_EQ(got, sent);
      EXPECT_EQ(r.call.times[t].Sequence, call.times[t].Sequence);
    }
    EXPECT_EQ(0, std::memcmp(r.call.set, call.set, 32));
    EXPECT_EQ(r.call.count, call.count);
    if (call.count) {
      EXPECT_EQ(0, std::memcmp(r.call.bytes, kHint, call.count));
    }
    EXPECT_EQ(r.hasFirst, !streamBytes.empty());
    EXPECT_EQ(r.hasSecond, streamBytes.size() == 2);
    for (std::size_t s = 0; s < streamBytes.size(); ++s) {
      const Bytes& got = s == 0 ? r.first : r.second;
      ASSERT_EQ(got.size(), call.streamLength[s]);
      EXPECT_EQ(Get32(got, 0), call.streamKind[s]);
      EXPECT_EQ(Get32(got, 4), call.streamLength[s]);
      EXPECT_EQ(Bytes(got.begin() + 8, got.end()), streamBytes[s]);
    }
    EXPECT_FALSE(stream.ended);
  }
}

TEST(AdpMessages, OpenWithEmptyOwnerIsTheTablesBytesAndNamesEndAtTheirZeroUnit) {
  TADPCall call;
  call.code = qk_adp::adp_clOpen;
  call.receiver = 5;
  call.words[0] = 1;
  const std::u16string name = u"ABCDEFGH";
  std::copy(name.begin(), name.end(), call.names[1]);
  Bytes built(268);
  ASSERT_EQ(qk_adp::BuildADPMessage(call, built.data(), 268), 268u);
  Bytes expected(268, 0);
  Put32(expected, 0, 2);
  Put32(expected, 4, 5);
  Put32(expected, 8, 1);
  for (int k = 0; k < 8; ++k) expected[140 + 2 * k] = static_cast<std::uint8_t>('A' + k);
  EXPECT_EQ(built, expected);

  // A name without its zero unit is taken up to 63 units.
  for (int k = 0; k < 64; ++k) built[12 + 2 * k] = 'x';
  TADPCall back;
  qk_adp::ParseADPMessage(built.data(), 268, back);
  EXPECT_EQ(std::u16string(back.names[0]), std::u16string(63, u'x'));
  EXPECT_EQ(std::u16string(back.names[1]), name);
}

TEST(AdpMessages, HintsAreCutAt512BytesAndAnEmptyHintIs16Bytes) {
  std::vector<std::uint8_t> big(700, 0x5A);
  TADPCall call;
  call.code = qk_adp::adp_clDataHint;
  call.bytes = big.data();
  call.count = 700;
  Bytes out(600);
  EXPECT_EQ(qk_adp::BuildADPMessage(call, out.data(), 600), 16u + 512u);
  EXPECT_EQ(Get32(out, 12), 512u);
  call.count = 0;
  EXPECT_EQ(qk_adp::BuildADPMessage(call, out.data(), 600), 16u);
}

}  // namespace
