// qkcheck over its corpus: each source in data/qkcheck gives the messages
// and exit status of its golden file (NAME.out beside NAME.qk);
// QK_UPDATE_GOLDEN=1 writes the goldens anew instead of comparing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "check.h"
#include "testkit/own_process.h"
#include "views/vtape.h"

namespace {

std::string CheckCorpusDir() { return QK_CHECK_CORPUS; }

bool UpdateCheckGoldens() {
  const char* u = std::getenv("QK_UPDATE_GOLDEN");
  return u && std::string(u) == "1";
}

// The output of the check followed by its exit status.
std::string RunCheck(const std::string& name) {
  std::ostringstream out;
  const int status = qk_check::CheckSource(CheckCorpusDir() + name, name, out, out);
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
                                           "empty_application", "name_limits", "driver_channels"));

TEST(QkCheck, ValidApplicationIsCleanAndUnreadableFileIsStatusTwo) {
  std::ostringstream out;
  EXPECT_EQ(qk_check::CheckSource(CheckCorpusDir() + "valid.qk", "valid.qk", out, out), qk_check::kCheckClean)
      << out.str();
  std::ostringstream none, err;
  EXPECT_EQ(qk_check::CheckSource(CheckCorpusDir() + "no_such_file.qk", "no_such_file.qk", none, err),
            qk_check::kCheckUnreadable);
  EXPECT_EQ(err.str(), "no_such_file.qk: error: cannot read the file\n");
  EXPECT_EQ(none.str(), "");
}

// A check writes no store of the user's: the settings it compiles are
// the ones the store holds already (here the defaults of an empty one).
TEST(QkCheck, ACheckWritesNothingIntoTheUsersStore) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                     ("qkcheck_store_" + std::to_string(testkit::InOwnProcess() ? ::getppid() : ::getpid()));
  if (!testkit::InOwnProcess()) {
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
  }
  if (!testkit::RunInOwnProcess({{"QK_HOME", home.string()}})) {
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return;
  }
  std::ostringstream out, err;
  ASSERT_EQ(qk_check::CheckSource(CheckCorpusDir() + "valid.qk", "valid.qk", out, err), qk_check::kCheckClean)
      << out.str() << err.str();
  EXPECT_FALSE(std::filesystem::exists(home / "registry" / "HKEY_CURRENT_USER.reg"));
}

// A source named by a drive is read where the drive's folder holds it,
// the name's case and separators as the system's names allow.
TEST(QkCheck, ASourceNamedByADriveIsRead) {
  if (!testkit::RunInOwnProcess({{"QK_DRIVE_Q", CheckCorpusDir()}})) return;
  for (const char* name : {"Q:\\valid.qk", "q:/VALID.QK"}) {
    SCOPED_TRACE(name);
    std::ostringstream out, err;
    EXPECT_EQ(qk_check::CheckSource(name, name, out, err), qk_check::kCheckClean) << out.str() << err.str();
    EXPECT_EQ(err.str(), "");
  }
}

// Every identifier of a source, with the offsets of its occurrences.
std::map<std::string, std::vector<std::uint32_t>> Identifiers(const std::string& text) {
  std::map<std::string, std::vector<std::uint32_t>> words;
  vtape::CStringTapeReader reader(text);
  vtape::TToken t;
  std::uint32_t error = 0;
  while (reader.ReadToken(error, t, false) && t.Kind != vtape::tkEnd)
    if (t.Kind == vtape::tkIdentifier) words[std::string(t.Text, t.Length)].push_back(reader.GetTokenPosition().Offset);
  return words;
}

// Names and words at the compiler's limits and past them: each identifier
// of the sources in turn, every occurrence of it lengthened to 63, 64 and
// 300 characters, so that every buffer a name or a word passes through
// meets its limit. Each source gives messages and a status, never a fault
// (the sanitizers watch the buffers).
TEST(QkCheck, EveryNameLengthenedPastItsLimitIsChecked) {
  const std::uint32_t lengths[] = {63, 64, 300};
  int checked = 0;
  // The check's corpus and the compiler's fuzz seeds (the example and the
  // test applications).
  std::vector<std::string> sources;
  for (const auto& entry : std::filesystem::directory_iterator(QK_APPLICATION_SEEDS))
    sources.push_back(entry.path().string());
  std::sort(sources.begin(), sources.end());
  for (const std::string& path : sources) {
    const std::string name = std::filesystem::path(path).filename().string();
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& [word, offsets] : Identifiers(text)) {
      for (std::uint32_t length : lengths) {
        if (word.size() >= length) continue;
        const std::string longer = word + std::string(length - word.size(), 'q');
        std::string source = text;
        for (auto at = offsets.rbegin(); at != offsets.rend(); ++at) source.replace(*at, word.size(), longer);
        SCOPED_TRACE(name + ": " + word + " as " + std::to_string(length) + " characters");
        std::ostringstream out;
        const int status = qk_check::CheckText(source, path, name, out);
        EXPECT_TRUE(status == qk_check::kCheckClean || status == qk_check::kCheckErrors) << out.str();
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 100);
}

}  // namespace
