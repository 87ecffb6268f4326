// The text buffer over a text engine: storing at the storing line, line
// numbers of offsets across pages, and the tokens read from the view's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "qk_comp/textbuffer.h"
#include "qk_err/codes.h"
#include "source_text.h"
#include "text_host.h"
#include "views/vtape.h"
#include "w32/errors.h"

namespace textbuffer_test {

using qk::DWORD;
using qk_comp::CTextBuffer;
using qk_comp_test::HostedText;

std::string Numbered(int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) s += (i ? "\r\n" : "") + ("l" + std::to_string(i));
  return s;
}

TEST(TextBuffer, StoresAtTheStoringLineInOrder) {
  HostedText<> view(Numbered(10));
  CTextBuffer b;
  b.Init(&view.engine);
  EXPECT_EQ(b.GetBufferId(), qk_expr::kTextBufferId);
  EXPECT_TRUE(b.HumanReadable());
  ASSERT_EQ(b.PrepareWrite(false), 0u);  // the text stays
  b.SetStoreLine(5);
  b.SetIndentation(2);
  for (const char* line : {"a", "b", "c"}) {
    b.StoreIndentation();
    ASSERT_EQ(b.StoreTextBlock(line, 1), 0u);
    ASSERT_EQ(b.StoreEOL(), 0u);
  }
  EXPECT_EQ(b.GetCurrentStoringPosition(), 8u);
  EXPECT_EQ(view.Text(), Numbered(5) + "\r\n  a\r\n  b\r\n  c\r\n" + Numbered(10).substr(Numbered(5).size() + 2));
  EXPECT_EQ(view.engine.LineCount(), 13u);
  EXPECT_EQ(b.GetCurrentStoreOffset(), DWORD(Numbered(5).size() + 2 + 15));

  // A lone line end at the storing line: one empty line, the line advances.
  b.SetStoringPosition(1);
  ASSERT_EQ(b.StoreTextBlock("\r\n", 2), 0u);
  EXPECT_EQ(b.GetCurrentStoringPosition(), 2u);
  EXPECT_EQ(view.Text().substr(0, 8), "l0\r\n\r\nl1");

  // Nothing is stored for a null, empty or terminator-led text.
  const std::string before = view.Text();
  EXPECT_EQ(b.StoreTextBlock(nullptr, 3), 0u);
  EXPECT_EQ(b.StoreTextBlock("x", 0), 0u);
  EXPECT_EQ(b.StoreTextBlock("\0x", 2), 0u);
  EXPECT_EQ(view.Text(), before);

  // A storing line past the last line, or none, appends at the end.
  b.SetStoreLine(100);
  ASSERT_EQ(b.StoreTextBlock("\r\nend", 5), 0u);
  EXPECT_EQ(b.GetCurrentStoringPosition(), 14u);
  b.SetStoreLine(qk_comp::kStoreAtEnd);
  ASSERT_EQ(b.StoreTextBlock("!", 1), 0u);
  EXPECT_EQ(b.GetCurrentStoringPosition(), qk_comp::kStoreAtEnd);
  EXPECT_EQ(view.Text().substr(view.Text().size() - 8), "l9\r\nend!");
}

TEST(TextBuffer, WritingAfreshClearsTheViewAndAppends) {
  HostedText<> view("old text");
  CTextBuffer b;
  b.Init(&view.engine);
  b.SetStoreLine(0);
  view.host.saved = false;
  ASSERT_EQ(b.PrepareWrite(true), 0u);
  EXPECT_TRUE(view.host.saved);  // a cleared view holds nothing unsaved
  EXPECT_EQ(b.GetCurrentStoringPosition(), qk_comp::kStoreAtEnd);
  for (const char* piece : {"first", " second", "\r\n", "third"}) {
    ASSERT_EQ(b.StoreTextBlock(piece, DWORD(std::char_traits<char>::length(piece))), 0u);
  }
  EXPECT_EQ(view.Text(), "first second\r\nthird");
  b.SetSaved(false);
  EXPECT_FALSE(view.host.saved);

  struct Case {
    DWORD asked, blanks;
  };
  for (const Case& c : {Case{0, 0}, Case{4, 4}, Case{30, 30}, Case{40, 30}}) {
    b.SetIndentation(c.asked);
    EXPECT_EQ(b.GetCurrentIndentation(), c.blanks);
    EXPECT_EQ(std::string(b.GetIndentationText()), std::string(c.blanks, ' '));
  }
}

TEST(TextBuffer, WithoutAViewNothingIsReadOrStored) {
  CTextBuffer b;
  EXPECT_EQ(b.PrepareRead(), DWORD(w32::ERROR_INVALID_HANDLE));
  EXPECT_EQ(b.PrepareWrite(true), DWORD(w32::ERROR_INVALID_HANDLE));
  EXPECT_EQ(b.StoreTextBlock("x", 1), DWORD(w32::ERROR_INVALID_HANDLE));
  EXPECT_EQ(b.GetCurrentStoreOffset(), 0u);
  DWORD line = 0;
  EXPECT_TRUE(b.Position2Line(5, line));
  EXPECT_EQ(line, 1u);
  char ch;
  EXPECT_FALSE(b.GetChar(ch));

  // Binding another view ends the reading of the first one.
  HostedText<> first("one\r\ntwo"), second("three");
  b.Init(&first.engine);
  ASSERT_EQ(b.PrepareRead(), 0u);
  EXPECT_EQ(b.GetDataSize(), 8u);
  b.SeekTo(6);
  EXPECT_EQ(b.GetLineIndexCapacity(), 256u);
  b.Init(&first.engine);  // the same view: still reading
  EXPECT_EQ(b.GetDataSize(), 8u);
  b.Init(&second.engine);
  EXPECT_EQ(b.GetView(), &second.engine);
  EXPECT_EQ(b.GetDataSize(), 0u);
  EXPECT_EQ(b.GetLineIndexCapacity(), 0u);
  b.Init(nullptr);
  EXPECT_EQ(b.GetView(), nullptr);
}

// Lines with lengths that put line ends on both sides of page boundaries,
// over more than 2 MB so that the line index grows twice.
TEST(TextBuffer, LinesOfOffsetsAcrossPages) {
  std::mt19937 rng(7);
  std::string text;
  while (text.size() < 0x230000) {
    text += std::string(rng() % 9000, 'x');
    text += (rng() % 4 == 0) ? "\n" : "\r\n";
  }
  text += "tail";
  std::vector<DWORD> lineOf(text.size() + 1);  // the expected line of every offset
  DWORD line = 1;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    lineOf[i] = line;
    if (i < text.size() && text[i] == '\n') ++line;
  }

  HostedText<dv_note::CVMTextEngine> view(text);
  CTextBuffer b;
  b.Init(&view.engine);
  ASSERT_EQ(b.PrepareRead(), 0u);
  ASSERT_EQ(b.GetDataSize(), DWORD(text.size()));

  const DWORD page = qk_comp::kLineIndexPage;
  std::vector<DWORD> offsets = {0, 1, page - 1, page, page + 1, 5 * page, 0x100000, 0x1FFFFF, DWORD(text.size())};
  for (int i = 0; i < 200; ++i) offsets.push_back(DWORD(rng() % (text.size() + 1)));
  // Far pages first, then nearer ones: lines of pages below what was
  // counted must come out right too.
  std::sort(offsets.begin(), offsets.end(), [](DWORD a, DWORD c) { return a % 3 != c % 3 ? a % 3 < c % 3 : a > c; });
  b.SeekTo(0x180000);
  EXPECT_EQ(b.GetLineIndexCapacity(), 2 * 256u);
  for (DWORD offset : offsets) {
    DWORD got = 0;
    ASSERT_TRUE(b.Position2Line(offset, got));
    ASSERT_EQ(got, lineOf[offset]) << "offset " << offset;
  }
  EXPECT_EQ(b.GetLineIndexCapacity(), 3 * 256u);
  DWORD beyond = 0;
  ASSERT_TRUE(b.Position2Line(DWORD(text.size()) + 100, beyond));
  EXPECT_EQ(beyond, lineOf.back());

  // After storing, a fresh read counts the new text, not the old index.
  b.SetStoreLine(0);
  ASSERT_EQ(b.StoreTextBlock("\n\n\n", 3), 0u);
  EXPECT_EQ(b.GetDataSize(), 0u);  // the old text is no longer read
  ASSERT_EQ(b.PrepareRead(), 0u);
  b.SeekTo(0x200000);
  DWORD moved = 0;
  ASSERT_TRUE(b.Position2Line(0x200000, moved));
  EXPECT_EQ(moved, lineOf[0x200000 - 3] + 3);
}

TEST(TextBuffer, TokensMatchTheStringReader) {
  const std::string source = qk_comp_test::MakeSource(300000, 21);
  vtape::CStringTapeReader reference(source);
  const std::vector<std::string> expected = qk_comp_test::Tokens(reference);
  ASSERT_GT(expected.size(), 10000u);

  HostedText<> view;
  CTextBuffer b;
  b.Init(&view.engine);
  ASSERT_EQ(b.PrepareWrite(true), 0u);
  // Stored in pieces that cut tokens, as generation does.
  for (std::size_t at = 0; at < source.size(); at += 997) {
    const std::string piece = source.substr(at, 997);
    ASSERT_EQ(b.StoreTextBlock(piece.data(), DWORD(piece.size())), 0u);
  }
  ASSERT_EQ(view.Text(), source);
  ASSERT_EQ(b.PrepareRead(), 0u);
  b.StartReading(false);
  const std::vector<std::string> got = qk_comp_test::Tokens(b);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << i;
}

}  // namespace textbuffer_test
