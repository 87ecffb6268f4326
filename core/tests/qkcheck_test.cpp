// qkcheck over its corpus: each source in data/qkcheck gives the messages
// and exit status of its golden file (NAME.out beside NAME.qk);
// QK_UPDATE_GOLDEN=1 writes the goldens anew instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "check.h"

namespace {

std::string CheckCorpusDir() { return QK_CHECK_CORPUS; }

bool UpdateCheckGoldens() {
  const char* u = std::getenv("QK_UPDATE_GOLDEN");
  return u && std::string(u) == "1";
}

// The output of the check followed by its exit status.
std::string RunCheck(const std::string& name) {
  std::ostringstream out;
  const int status = qk_check::CheckSource(CheckCorpusDir() + name, name, out);
  out << "exit " << status << '\n';
  return out.str();
}

class QkCheckCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(QkCheckCorpus, MatchesGolden) {
  const std::string name = std::string(GetParam()) + ".qk";
  const std::string golden = CheckCorpusDir() + GetParam() + ".out";
  const std::string got = RunCheck(name);
  if (UpdateCheckGoldens()) {
    std::ofstream(golden, std::ios::binary) << got;
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << "missing golden " << golden;
  const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Corpus, QkCheckCorpus,
                         ::testing::Values("valid", "errors", "missing_semicolon", "broken_block",
                                           "empty_application"));

TEST(QkCheck, ValidApplicationIsCleanAndUnreadableFileIsStatusTwo) {
  std::ostringstream out;
  EXPECT_EQ(qk_check::CheckSource(CheckCorpusDir() + "valid.qk", "valid.qk", out), qk_check::kCheckClean)
      << out.str();
  std::ostringstream none;
  EXPECT_EQ(qk_check::CheckSource(CheckCorpusDir() + "no_such_file.qk", "no_such_file.qk", none),
            qk_check::kCheckUnreadable);
  EXPECT_EQ(none.str(), "no_such_file.qk: error: cannot read the file\n");
}

}  // namespace
