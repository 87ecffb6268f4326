// The log on standard output: list letters, CP1250 to UTF-8, one output
// line per text line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "qk/cp1250.h"
#include "qk5run/console_log.h"

namespace {

using namespace qk::literals;
using qk5run::FormatLogLines;

TEST(Qk5runConsoleLog, EachListHasItsLetterAndTextTurnsIntoUtf8) {
  const char* text = "Správa modulů - spuštění projektu"_cz;
  // Without this check, a literal already in UTF-8 would let the next expectation pass with
  // nothing converted.
  ASSERT_NE(std::string(text), "Správa modulů - spuštění projektu");  // the source is CP1250
  EXPECT_EQ("I Správa modulů - spuštění projektu\n", FormatLogLines('I', text));
  // Kind 7 is none of the four named lists, so it has to fall back to '?'.
  const struct {
    qk::DWORD Kind;
    char Letter;
  } lists[] = {{qk_main::lkMessage, 'I'}, {qk_main::lkError, 'E'}, {qk_main::lkSystem, 'S'},
               {qk_main::lkDebug, 'D'}, {7, '?'}};
  for (const auto& l : lists) EXPECT_EQ(l.Letter, qk5run::LogListLetter(l.Kind)) << l.Kind;
}

TEST(Qk5runConsoleLog, TextsOfSeveralLinesGiveALineEachWithTheLetter) {
  EXPECT_EQ("E first\nE second\n", FormatLogLines('E', "first\r\nsecond"));
  // A closing line break ends the last line and opens no empty one, while an empty line between
  // two breaks keeps its letter.
  EXPECT_EQ("E first\n", FormatLogLines('E', "first\r\n"));
  EXPECT_EQ("E a\nE \nE b\n", FormatLogLines('E', "a\n\nb"));
  // Empty and null text still give one entry, the letter and a space.
  EXPECT_EQ("I \n", FormatLogLines('I', ""));
  EXPECT_EQ("I \n", FormatLogLines('I', nullptr));
}

TEST(Qk5runConsoleLog, TheLinkWritesEveryEntryToItsDescriptor) {
  int fds[2];
  ASSERT_EQ(0, ::pipe(fds));
  {
    // Nothing reads the pipe until all entries are written, so their text must fit its buffer.
    qk5run::CConsoleLog log(fds[1]);
    log.AddEntry(qk_main::lkMessage, true, "one");
    log.AddEntry(qk_main::lkError, false, "two\r\nthree");
    log.ShowAfterRun();
  }
  ::close(fds[1]);
  std::string got;
  char buf[256];
  // The loop ends at read's 0, which comes only once the write end is closed.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, std::size_t(n));
  ::close(fds[0]);
  EXPECT_EQ("I one\nE two\nE three\n", got);
}

}  // namespace
