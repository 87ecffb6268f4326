// The source text buffer base: tokens with read-out positions, token
// errors as texts, progress reports, and the base's neutral answers.
#include <gtest/gtest.h>

#include "qk/cp1250.h"

#include <string>
#include <vector>

#include "qk_comp/buffers.h"
#include "qk_err/codes.h"
#include "qk_expr/source_buffer.h"
#include "qk_main/session.h"

namespace {

using qk::DWORD;

// A buffer over a text in memory: the character access the base reads
// through, nothing more.
class CMemoryBuffer : public qk_expr::CSourceTextBuffer {
 public:
  explicit CMemoryBuffer(std::string text) : text_(std::move(text)) { dataSize_ = DWORD(text_.size()); }
  bool GetChar(char& ch) override {
    if (position_ >= text_.size()) return false;
    ch = text_[position_];
    return true;
  }
  void SeekTo(DWORD offset) override { position_ = offset < dataSize_ ? offset : dataSize_; }
  void SeekAbout(std::int32_t delta) override { SeekTo(DWORD(std::int64_t(position_) + delta)); }

 private:
  std::string text_;
};

TEST(SourceTextBuffer, TokensAndReadOutPositions) {
  CMemoryBuffer b("alpha := 12;");
  b.StartReading(false);
  char msg[80] = "";
  vtape::TToken t;
  ASSERT_TRUE(b.ReadToken(79, msg, t, false));
  const DWORD afterAlpha = b.GetReadOutPos();
  EXPECT_GE(afterAlpha, 5u);
  EXPECT_EQ(afterAlpha, b.GetPos());
  ASSERT_TRUE(b.ReadToken(79, msg, t, true));  // a peek leaves it
  EXPECT_EQ(b.GetReadOutPos(), afterAlpha);
  ASSERT_TRUE(b.ReadToken(79, msg, t, false));  // the take moves it
  EXPECT_GT(b.GetReadOutPos(), afterAlpha);
  while (b.ReadToken(79, msg, t, false) && t.Kind != vtape::tkEnd) {
  }
  EXPECT_LE(b.GetPos(), b.Size());  // never past the end
  EXPECT_LE(b.GetReadOutPos(), b.Size());
  EXPECT_EQ(b.GetLine(), 0u);
  // Starting again keeping the position: the read-out position follows it.
  b.Seek(6);
  b.StartReading(true);
  EXPECT_EQ(b.GetReadOutPos(), 6u);
  ASSERT_TRUE(b.ReadToken(79, msg, t, false));
  EXPECT_GE(b.GetReadOutPos(), 8u);
}

TEST(SourceTextBuffer, TokenErrorsAsTexts) {
  const struct {
    const char* source;
    const char* text;
  } cases[] = {
      {"'open", "neukončený řetězec (nekončí na stejném řádku)"_cz},
      {"(* open", "Komentář není ukončen"_cz},
  };
  for (const auto& c : cases) {
    CMemoryBuffer b(c.source);
    b.StartReading(false);
    char msg[80] = "";
    vtape::TToken t;
    EXPECT_FALSE(b.ReadToken(79, msg, t, false)) << c.source;
    EXPECT_STREQ(msg, c.text) << c.source;
  }
  const struct {
    DWORD code;
    const char* text;
  } codes[] = {
      {vtape::teAbstractRead, "Internal error -- abstract TapeReader.ReadChar called"},
      {vtape::teStringNotEnded, "neukončený řetězec (nekončí na stejném řádku)"_cz},
      {vtape::teStringTooLong, "příliš dlouhý řetězec"_cz},
      {vtape::teBadNumber, "nesprávné číslo"_cz},
      {vtape::teBadToken, "chybný token"_cz},
      {vtape::teEndOfText, "Neočekávaný konec zdrojového textu"_cz},
      {vtape::teCommentNotEnded, "Komentář není ukončen"_cz},
      {99, "Internal error -- ErrorCodeToErrorString"},
  };
  for (const auto& c : codes) {
    char msg[64] = "";
    qk_expr::ErrorCodeToErrorString(c.code, 63, msg);
    EXPECT_STREQ(msg, c.text) << c.code;
  }
  char small[5];
  small[4] = 'x';
  qk_expr::ErrorCodeToErrorString(vtape::teBadToken, 3, small);
  EXPECT_EQ(std::string(small, 5), "chybx");
}

std::vector<DWORD>* gProgressSeen = nullptr;
void CountProgress(DWORD position) { gProgressSeen->push_back(position); }

TEST(SourceTextBuffer, ProgressEveryStepPlusOneCharacters) {
  std::vector<DWORD> seen;
  gProgressSeen = &seen;
  qk_main::SetProgressSink(&CountProgress);
  CMemoryBuffer b(std::string(350, 'a'));
  b.StartReading(false, 100);
  std::uint32_t error = 0;
  char ch = 0;
  ASSERT_TRUE(b.ReadCharacter(error, ch, true));  // peeks are not counted
  for (int k = 0; k < 350; ++k) ASSERT_TRUE(b.ReadCharacter(error, ch, false));
  EXPECT_FALSE(b.ReadCharacter(error, ch, false));
  EXPECT_EQ(error, vtape::teEndOfText);
  qk_main::SetProgressSink(nullptr);
  gProgressSeen = nullptr;
  EXPECT_EQ(seen, (std::vector<DWORD>{101, 202, 303}));
  EXPECT_EQ(b.GetCharactersRead(), 350u);
  // A buffer that takes its characters itself counts them the same way.
  seen.clear();
  gProgressSeen = &seen;
  qk_main::SetProgressSink(&CountProgress);
  const std::string text(25, 'b');
  qk_comp::CLinkBuffer link;
  link.Init(text.data(), DWORD(text.size()));
  link.PrepareRead();
  link.StartReading(false, 9);
  for (int k = 0; k < 25; ++k) ASSERT_TRUE(link.ReadCharacter(error, ch, false));
  qk_main::SetProgressSink(nullptr);
  gProgressSeen = nullptr;
  EXPECT_EQ(seen, (std::vector<DWORD>{10, 20}));
  // Without a display nothing is called.
  CMemoryBuffer quiet("abc");
  quiet.StartReading(false, 0);
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(quiet.ReadCharacter(error, ch, false));
}

// A buffer that records how the base ends it and what it stores.
class CFinishingBuffer : public qk_expr::CSourceTextBuffer {
 public:
  std::vector<std::string> Calls;
  std::string Stored;
  DWORD ReadFinished() override {
    Calls.push_back("read finished");
    return 0;
  }
  DWORD WrittingFinished() override {
    Calls.push_back("writing finished");
    return 0;
  }
  DWORD StoreBinaryBlock(const void* data, DWORD length) override {
    Stored.append(static_cast<const char*>(data), length);
    return 0;
  }
};

// Done finishes reading, then writing; the indentation of a compact
// buffer is one blank before the line.
TEST(SourceTextBuffer, DoneFinishesReadingThenWritingAndTheIndentationIsABlank) {
  CFinishingBuffer b;
  b.StoreTextBlock("a", 1);
  b.StoreIndentation();
  b.StoreTextBlock("b", 1);
  EXPECT_EQ(b.Stored, "a b");
  b.Done();
  EXPECT_EQ(b.Calls, (std::vector<std::string>{"read finished", "writing finished"}));
  EXPECT_EQ(b.Size(), 0u);
}

TEST(SourceTextBuffer, BaseAnswers) {
  qk_expr::CSourceTextBuffer b;
  EXPECT_EQ(b.GetBufferId(), qk_expr::kBaseBufferId);
  EXPECT_EQ(b.GetLine(), 0u);
  char ch = 0;
  EXPECT_FALSE(b.ReadChar(ch));
  EXPECT_EQ(b.StoreEOL(), qk_err::ecSourceTextBufferIsReadOnly);
  qk_expr::CSourceTextPropertiesEnumerator e;
  EXPECT_EQ(e.Output, nullptr);
  e.SetOutput(&b);
  EXPECT_EQ(e.Output, &b);
  EXPECT_EQ(e.GetEnumeratorPurpose(), 1u);
}

}  // namespace
