// An append that the system refuses loses nothing: in a child process
// whose file size limit stops the write (SIGXFSZ ignored, so the write
// fails with an error), the file stays as it was and the run stays cached;
// once the limit is lifted, the next flush writes it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "engine_fixture.h"
#include "qk_odbc_/texts.h"

namespace {

using namespace qk_odbc;
using qk_odbc_test::CTestClock;
using qk_odbc_test::EngineTest;

// What the child reports by its exit status.
enum : int { kChildOk = 0, kNoFailure = 10, kFileChanged, kRunLost, kNoLogEntry, kNotWritten };

int Child(qk_odbc::CDBF* e, const std::filesystem::path& file, const std::string& before,
          std::vector<std::string>& log) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlim_t hard = limit.rlim_max;
  signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = before.size();
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return kNoFailure;
  e->PrepareRecord();
  e->PrepareRecord();
  e->WriteRecord(true);
  if (log.empty()) return kNoFailure;
  if (qk_odbc_test::FileBytes(file) != before) return kFileChanged;
  if (e->CacheCount != 2) return kRunLost;
  if (log[0].find(qk_odbc_::_CantWriteFile) == std::string::npos || log[0].find(file.filename().string()) == std::string::npos)
    return kNoLogEntry;
  limit.rlim_cur = hard;
  setrlimit(RLIMIT_FSIZE, &limit);
  e->WriteRecord(true);
  const std::string after = qk_odbc_test::FileBytes(file);
  if (e->CacheCount != 0 || after.size() != before.size() + 2 * 28 || after[4] != 3 ||
      after.compare(0, 161, before, 0, 161) == 0)
    return kNotWritten;
  return kChildOk;
}

TEST_F(EngineTest, AFailedAppendKeepsTheFileAndTheRun) {
  CTestClock clock;
  clock.At(2005, 12, 5, 10, 0, 0);
  std::strcpy(Descriptor.FileName, "ARC");
  Make();
  ASSERT_TRUE(Engine->AddItem(0, "A", ikCharacter, 5, 0));
  ASSERT_TRUE(Engine->AddItem(0, "B", ikNumeric, 6, 2));
  ASSERT_TRUE(Engine->CreateStructure());
  ASSERT_TRUE(Engine->PrepareRecord());
  ASSERT_TRUE(Engine->WriteRecord(true));
  const std::filesystem::path file = Dir / Name(2005, 12, 5, 10, 0);
  const std::string before = Bytes(file);
  ASSERT_EQ(190u, before.size());
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(Child(Engine, file, before, Instrument.Log));
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(kChildOk, WEXITSTATUS(status));
}

}  // namespace
