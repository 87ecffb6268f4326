// The items of received chunks: element descriptions, match results,
// procedure queries and match results, history records and the
// length-prefixed texts of the BLOB, in both text forms, and what a short
// or malformed item does to the reader.
#include <gtest/gtest.h>

#include <string>

#include "adp_testutil.h"
#include "qk_net/adpitems.h"

namespace {

using namespace qk_adp_test;

// Both forms name code page 1250 because it is also the target of decoding: UTF-16 names come out
// of the reader as CP1250 bytes too.
const TTextForm kAnsi{false, 1250};
const TTextForm kUnicode{true, 1250};

// A chunk: header, first-item number, then the item bytes.
struct Chunk {
  Bytes bytes;
  // Twelve zero bytes make room for the 8-byte header and the first-item number at offset 8, so
  // items start at 12. The header stays zero until View() fills it.
  explicit Chunk(DWORD first = 0) : bytes(12, 0) { Put32(bytes, 8, first); }
  Chunk& U8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Chunk& U32(DWORD v) {
    const std::size_t at = bytes.size();
    bytes.resize(at + 4);
    Put32(bytes, at, v);
    return *this;
  }
  // Counted text: u8 count and bytes, or u16 count and UTF-16 units.
  Chunk& Text(const std::u16string& t, bool unicode) {
    // The count is in UTF-16 units, not bytes, low byte first. The ANSI count is a single byte, so
    // an ANSI text here must stay within 255 characters.
    if (unicode) {
      U8(static_cast<std::uint8_t>(t.size())).U8(static_cast<std::uint8_t>(t.size() >> 8));
      for (char16_t c : t) U8(static_cast<std::uint8_t>(c)).U8(static_cast<std::uint8_t>(c >> 8));
    } else {
      U8(static_cast<std::uint8_t>(t.size()));
      // Č is U+010C; a plain cast would keep 0x0C, hence its own case.
      for (char16_t c : t) U8(c == u'Č' ? 0xC8 : static_cast<std::uint8_t>(c));  // CP1250
    }
    return *this;
  }
  // The chunk as received: its header set. The reader keeps only the bytes.
  CCommonStream View() {
    // Call this after the last append: the length word is taken from the bytes present now.
    Put32(bytes, 0, skValues);
    Put32(bytes, 4, static_cast<DWORD>(bytes.size()));
    return CCommonStream(bytes.data(), static_cast<DWORD>(bytes.size()));
  }
};

TEST(AdpItems, ElementDescriptionsInBothTextForms) {
  for (bool unicode : {false, true}) {
    SCOPED_TRACE(unicode);
    Chunk c(40);
    // One word carries both type and flags, and the reader has to split them. The index range
    // follows the name only when efArray is set, and an empty name is just a zero count.
    c.U32(qk_def::vtNumber | 0x00200000).Text(u"Čas", unicode);
    c.U32(qk_def::vtInteger | efArray).Text(u"Pole", unicode).U32(2).U32(9);
    c.U32(qk_def::vtString).Text(u"", unicode);
    CChunkItemReader r(c.View(), unicode ? kUnicode : kAnsi);
    EXPECT_EQ(r.FirstItem(), 40u);
    TElementDescription d;
    ASSERT_TRUE(r.ReadElementDescription(d));
    EXPECT_EQ(d.type, qk_def::vtNumber);
    EXPECT_EQ(d.flags, 0x00200000u);
    // The literal is split because a hex escape would swallow the following 'a' as another digit.
    EXPECT_EQ(d.name, "\xC8" "as");
    ASSERT_TRUE(r.ReadElementDescription(d));
    EXPECT_EQ(d.type, qk_def::vtInteger);
    EXPECT_EQ(d.flags, efArray);
    EXPECT_EQ(d.name, "Pole");
    EXPECT_EQ(d.lowIndex, 2u);
    EXPECT_EQ(d.highIndex, 9u);
    ASSERT_TRUE(r.ReadElementDescription(d));
    EXPECT_EQ(d.name, "");
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.Failed());
  }
}

// Items that end early: the read fails and every later one too.
TEST(AdpItems, AShortItemFailsTheReader) {
  struct Case {
    const char* what;
    Chunk chunk;
  };
  // In turn: a count of 5 with one character behind it, a low index with no high index, and two
  // bytes where the type word needs four.
  Case cases[] = {
      {"name longer than the chunk", Chunk().U32(qk_def::vtNumber).U8(5).U8('a')},
      {"array without its range", Chunk().U32(qk_def::vtNumber | efArray).U8(1).U8('a').U32(0)},
      {"word cut", Chunk().U8(1).U8(0)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    CChunkItemReader r(c.chunk.View(), kAnsi);
    TElementDescription d;
    // A marker to show that a failed read leaves the caller's name alone.
    d.name = "kept";
    EXPECT_FALSE(r.ReadElementDescription(d));
    EXPECT_EQ(d.name, "kept");
    EXPECT_TRUE(r.Failed());
    // A failed reader also reports its end, so a loop that runs until AtEnd() stops.
    EXPECT_TRUE(r.AtEnd());
    TMatchResult m;
    EXPECT_FALSE(r.ReadMatchResult(m));
  }
  // A header without its first-item number.
  Bytes eight = {0, 2, 0, 0, 8, 0, 0, 0};
  CCommonStream view(eight.data(), 8);
  CChunkItemReader r(view, kAnsi);
  EXPECT_TRUE(r.Failed());
}

TEST(AdpItems, MatchResultsAndProcedureQueries) {
  Chunk c;
  // A matched item is one word; kNotMatched is followed by an error word. These four words
  // therefore make two whole items and a cut third.
  c.U32(7).U32(kNotMatched).U32(0xE1201100).U32(kNotMatched);  // the last has lost its error code
  CChunkItemReader r(c.View(), kAnsi);
  TMatchResult m;
  ASSERT_TRUE(r.ReadMatchResult(m));
  EXPECT_EQ(m.number, 7u);
  ASSERT_TRUE(r.ReadMatchResult(m));
  EXPECT_EQ(m.number, kNotMatched);
  EXPECT_EQ(m.error, 0xE1201100u);
  EXPECT_FALSE(r.ReadMatchResult(m));

  Chunk q;
  // The instrument word is there only after a mark of 1. The third query is complete apart from
  // its mark, so the mark alone makes it fail.
  q.U8(1).U32(12).Text(u"Start", false).U8(0).Text(u"Stop", false).U8(2).Text(u"X", false);
  CChunkItemReader pr(q.View(), kAnsi);
  TProcedureQuery p;
  ASSERT_TRUE(pr.ReadProcedureQuery(p));
  EXPECT_TRUE(p.hasInstrument);
  EXPECT_EQ(p.instrument, 12u);
  EXPECT_EQ(p.name, "Start");
  ASSERT_TRUE(pr.ReadProcedureQuery(p));
  EXPECT_FALSE(p.hasInstrument);
  EXPECT_EQ(p.name, "Stop");
  EXPECT_FALSE(pr.ReadProcedureQuery(p));  // a mark other than 0 or 1
}

// Each ':' is a field of its own with an empty name and kNotMatched, and takes no word. A part
// that is only "." has an empty name but does take a word, while ".x" is an ordinary name. At most
// four fields are kept: "A:B:C:D:E" stops after A, ':', B, ':', so two words use up the item.
TEST(AdpItems, ProcedureMatchFieldsTakeTheirWords) {
  struct Case {
    std::u16string text;
    std::vector<DWORD> words;
    std::vector<std::pair<std::string, DWORD>> fields;
  } cases[] = {
      {u"Run", {5}, {{"Run", 5}}},
      {u"Run:.", {5, 6}, {{"Run", 5}, {"", kNotMatched}, {"", 6}}},
      {u":.:Mode", {8, 9}, {{"", kNotMatched}, {"", 8}, {"", kNotMatched}, {"Mode", 9}}},
      {u"A:B:C:D:E", {1, 2}, {{"A", 1}, {"", kNotMatched}, {"B", 2}, {"", kNotMatched}}},
      {u".x", {4}, {{".x", 4}}},
  };
  for (bool unicode : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text.begin(), c.text.end()) + (unicode ? " UTF-16" : " ANSI"));
      Chunk chunk;
      // An unknown procedure is a lone kNotMatched word; a known one begins directly with its
      // counted text.
      chunk.U32(kNotMatched).Text(c.text, unicode);
      for (DWORD w : c.words) chunk.U32(w);
      CChunkItemReader r(chunk.View(), unicode ? kUnicode : kAnsi);
      TProcedureMatch m;
      ASSERT_TRUE(r.ReadProcedureMatch(m));
      EXPECT_FALSE(m.known);
      ASSERT_TRUE(r.ReadProcedureMatch(m));
      EXPECT_TRUE(m.known);
      ASSERT_EQ(m.fieldCount, c.fields.size());
      for (DWORD i = 0; i < m.fieldCount; ++i) {
        EXPECT_EQ(m.fields[i].name, c.fields[i].first) << i;
        EXPECT_EQ(m.fields[i].word, c.fields[i].second) << i;
      }
      EXPECT_TRUE(r.AtEnd());
    }
  }
  // A word missing, and a text above 1023 characters.
  Chunk missing;
  // Run takes 5, ':' takes nothing, and '.' finds no word left.
  missing.Text(u"Run:.", false).U32(5);
  CChunkItemReader r1(missing.View(), kAnsi);
  TProcedureMatch m;
  EXPECT_FALSE(r1.ReadProcedureMatch(m));
  Chunk big;
  // The text and its word are all present, so only the length limit refuses it. It has to be
  // UTF-16, as a one-byte count cannot express 1024.
  big.Text(std::u16string(1024, u'a'), true).U32(1);
  CChunkItemReader r2(big.View(), kUnicode);
  EXPECT_FALSE(r2.ReadProcedureMatch(m));
}

TEST(AdpItems, HistoryRecordsAndTheirTexts) {
  // Records take 28, 60 and 116 bytes for kinds 1, 2 and 3. No items come from 17 records of kind
  // 3, from 30 bytes that are not a whole number of 28-byte records, or from kind 4.
  struct Case {
    DWORD kind, count, length;
    DWORD items;
  } cases[] = {
      {1, 2, 8 + 2 * 28, 2},  {2, 1, 8 + 60, 1},   {3, 16, 8 + 16 * 116, 16},
      {3, 17, 8 + 17 * 116, 0}, {1, 0, 8 + 30, 0}, {4, 1, 8 + 28, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 100 + c.count);
    Bytes b(c.length, 0);
    // The first byte of each record gets its own mark, which checks the stride: record 15 of kind
    // 3 starts at 8 + 15 * 116 = 1748 and holds 0x1F.
    for (DWORD i = 0; i < c.count && 8 + (i + 1) * 28 <= c.length; ++i) b[8 + i * DatabaseRecordSize(c.kind)] = 0x10 + i;
    Put32(b, 0, skDatabase);
    Put32(b, 4, c.length);
    CCommonStream view(b.data(), c.length);
    CDatabaseChunkReader r(view, c.kind);
    ASSERT_EQ(r.GetNumberOfItems(), c.items);
    if (c.items) {
      EXPECT_EQ(r.GetItem(c.items - 1)[0], 0x10 + c.items - 1);
    }
    EXPECT_EQ(r.GetItem(c.items), nullptr);
  }

  // BLOB: "Ok" in ANSI at 8, "Č" in UTF-16 at 14, then a count that runs
  // past the end.
  Bytes blob(8, 0);
  // Each text has a 4-byte count, low byte first, whose top bit marks UTF-16: 1, 0, 0, 0x80 is one
  // unit, the bytes 0x0C, 0x01. The last count, at 20, claims 9 characters with one byte left of
  // the 25.
  for (int x : {2, 0, 0, 0, 0x4F, 0x6B, 1, 0, 0, 0x80, 0x0C, 0x01, 9, 0, 0, 0, 0x78}) blob.push_back(static_cast<std::uint8_t>(x));
  Put32(blob, 0, skBLOB);
  Put32(blob, 4, static_cast<DWORD>(blob.size()));
  CCommonStream view(blob.data(), static_cast<DWORD>(blob.size()));
  std::string text;
  ASSERT_TRUE(ReadPrefixedText(view, 8, 1250, text));
  EXPECT_EQ(text, "Ok");
  ASSERT_TRUE(ReadPrefixedText(view, 14, 1250, text));
  EXPECT_EQ(text, "\xC8");
  EXPECT_FALSE(ReadPrefixedText(view, 20, 1250, text));
  // Unlike a failed element description, a failed text read empties its output.
  EXPECT_EQ(text, "");
  // Offset 4 lies inside the header; at 23 only two bytes remain for the 4-byte count.
  EXPECT_FALSE(ReadPrefixedText(view, 4, 1250, text));
  EXPECT_FALSE(ReadPrefixedText(view, 23, 1250, text));
}

}  // namespace
