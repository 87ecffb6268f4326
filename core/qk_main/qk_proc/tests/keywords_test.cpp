// Procedure words and their token values.
#include <gtest/gtest.h>

#include <string>

#include "qk_proc/keywords.h"

namespace {

TEST(ProcWords, TokenValues) {
  const struct {
    const char* word;
    qk_proc::TProcToken token;
  } cases[] = {
      {"label", qk_proc::ptLabel},   {"end", qk_proc::ptEnd},         {"move", qk_proc::ptMove},
      {"return", qk_proc::ptReturn}, {"end_procedure", qk_proc::ptEndProcedure},
      {"End", qk_proc::ptOther},     {"ends", qk_proc::ptOther},      {"en", qk_proc::ptOther},
  };
  for (const auto& c : cases) {
    char buf[64] = {};
    std::string(c.word).copy(buf, sizeof buf - 1);
    EXPECT_EQ(qk_proc::IdToProcToken(sizeof buf - 1, buf), c.token) << c.word;
  }
  // A word bounded by its own length reads the same.
  EXPECT_EQ(qk_proc::IdToProcToken(3, "goto"), qk_proc::ptGoto);
  EXPECT_EQ(qk_proc::IdToProcToken(0, "x"), qk_proc::ptShortWord);
}

}  // namespace
