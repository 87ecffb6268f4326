// The parameter file: what the reader takes and refuses with which
// message, and what the writer keeps, writes and cuts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "generator_testutil.h"
#include "qk/cp1250.h"
#include "simdrv/signal_generator.h"
#include "views/view.h"

namespace {

namespace fs = std::filesystem;
using simdrv::CSignalGenerator;

using namespace simdrv_test;

// A generator built directly, without the driver's exports. It is named GEN, so expected messages
// start with "GEN: ", and its parameter path points at a file in the test's own folder that does
// not exist until a test writes it.
class GeneratorParameterFile : public ::testing::Test {
 protected:
  fs::path dir;
  CSignalGenerator* gen = nullptr;
  void SetUp() override {
    view::Init_();
    dir = TestFolder("params");
    gen = new CSignalGenerator;
    std::strcpy(gen->Name, "GEN");
    UseFile(dir / "gen.par");
  }
  void TearDown() override {
    gen->Done();
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The path must fit ParameterFile together with its closing zero, because strcpy checks no
  // length.
  void UseFile(const fs::path& file) { std::strcpy(gen->ParameterFile, file.string().c_str()); }
  // Writes the text over the current ParameterFile and reads it back. The message is emptied
  // first, so one seen afterwards comes from this read. The parameters are not reset: values of an
  // earlier read stay unless the new text names them.
  bool Read(const std::string& text) {
    WriteAll(gen->ParameterFile, text);
    gen->Message[0] = 0;
    return gen->ReadParameters();
  }
  // The parameters of the golden file.
  void GoldenParameters() {
    // The values stand in the order of the pr... indices. The tenth has 15 digits on purpose: the
    // written file holds it shortened, while the others are short enough to come back unchanged.
    const double values[simdrv::kParameterCount] = {0, 10, 4, -1, 1, 2.5, 0.001, 1, 0, 3.14159265358979, 60, -5, 5, 0.5};
    std::memcpy(gen->Parameters, values, sizeof values);
    std::strcpy(gen->StartDate, "24.12.2026");
  }
  std::string Golden() { return ReadAll(fs::path(QK_TEST_DATA_DIR) / "new_file.par"); }
};

// In the first case the SINE_MIN 9 behind "end." must be ignored, or the parameter would be 9
// instead of 1.
TEST_F(GeneratorParameterFile, TheReaderTakesWhatTheFormatAllows) {
  const struct {
    const char* Case;
    std::string Text;
    simdrv::DWORD Parameter;
    double Value;
  } cases[] = {
      {"lower case, end. and what follows it", "a header\r\nbegin\r\n  sine_min 1\r\n  Sine_Max 2.5\r\nend.\r\n  SINE_MIN 9\r\n",
       simdrv::prSineMin, 1},
      {"no END.", "BEGIN\r\n  SAW_PERIOD  60\r\n", simdrv::prSawPeriod, 60},
      {"no END. and blank lines", "BEGIN\n  SAW_MIN 3\n\n\n", simdrv::prSawMin, 3},
      {"an exponent", "BEGIN SQUARE_MAX 1.5E3 END.", simdrv::prSquareMax, 1500},
      {"a later entry wins", "BEGIN NOISE_MAX 1 NOISE_MAX -2", simdrv::prNoiseMax, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    EXPECT_TRUE(Read(c.Text)) << gen->Message;
    EXPECT_EQ(c.Value, gen->Parameters[c.Parameter]);
  }
  // SINE_MAX was set by the first case alone. It still holds after four more reads, which shows
  // that a read leaves the parameters it does not name as they were.
  EXPECT_EQ(2.5, gen->Parameters[simdrv::prSineMax]);
}

TEST_F(GeneratorParameterFile, TheReaderRefusesWithItsMessages) {
  // Longer than both limits. The words before the item take 21 characters at one byte a letter, so
  // the message has room for 59 of the 64 A's the reader keeps.
  const std::string longItem(100, 'A');
  const struct {
    const char* Case;
    std::string Text;
    std::string Message;
  } cases[] = {
      {"empty", "", "GEN: Nenalezen první BEGIN v souboru parametrů"_cz},
      {"BEGIN is the last item", "a comment BEGIN", "GEN: Nenalezen první BEGIN v souboru parametrů"_cz},
      {"BEGIN and its line end only", "BEGIN\r\n", "GEN: Nenalezen první BEGIN v souboru parametrů"_cz},
      {"a decimal comma", "BEGIN\r\n  SINE_MAX 7\r\n  SINE_MIN 1,5\r\n  SINE_PERIOD 3\r\n",
       "GEN: Špatná hodnota SINE_MIN"_cz},
      {"an unknown word", "BEGIN\r\n  volume 3\r\n", "GEN: Neznámé slovo - VOLUME"_cz},
      // A keyword with nothing after it has no value.
      {"a keyword as the last item", "BEGIN\r\n  SINE_MAX 7\r\n  SINE_MIN", "GEN: Špatná hodnota SINE_MIN"_cz},
      {"a keyword and a line end last", "BEGIN\r\n  SAW_PERIOD\r\n", "GEN: Špatná hodnota SAW_PERIOD"_cz},
      // An item is 64 characters at most; the message is cut at 80.
      {"a long item", "BEGIN " + longItem,
       std::string("GEN: Neznámé slovo - "_cz) + std::string(80 - std::strlen("GEN: Neznámé slovo - "_cz), 'A')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // Both are cleared in every pass. The last case fails at its first word and sets neither, so
    // the 7 checked after the loop can only come from the read that follows it.
    gen->Parameters[simdrv::prSineMax] = 0;
    gen->Parameters[simdrv::prSinePeriod] = 0;
    EXPECT_FALSE(Read(c.Text));
    EXPECT_EQ(c.Message, gen->Message);
  }
  // Parameters read before the failure keep their values.
  Read("BEGIN\r\n  SINE_MAX 7\r\n  SINE_MIN 1,5\r\n  SINE_PERIOD 3\r\n");
  EXPECT_EQ(7, gen->Parameters[simdrv::prSineMax]);
  // SINE_PERIOD stands behind the bad value, so reading stopped there and the 3 was never taken.
  EXPECT_EQ(0, gen->Parameters[simdrv::prSinePeriod]);

  UseFile(dir / "missing.par");
  EXPECT_FALSE(gen->ReadParameters());
  EXPECT_STREQ("GEN: Nenalezen soubor parametrů"_cz, gen->Message);
  // A folder exists but holds no text to read; only the refusal is checked here, not its message.
  UseFile(dir);
  EXPECT_FALSE(gen->ReadParameters()) << "a folder is no parameter file";
}

TEST_F(GeneratorParameterFile, MessagesAreCutAt65AndAt80Characters) {
  const std::string name(79, 'N');
  // memcpy brings no closing zero: the byte behind the 79 letters must already be 0, and Name must
  // have room for 80.
  std::memcpy(gen->Name, name.data(), name.size());
  EXPECT_FALSE(Read("BEGIN VOLUME"));
  // The text in front of the unknown word is cut at 65 before the word is added, so even a very
  // long name leaves the word readable: 65 N's and VOLUME make 71 characters.
  EXPECT_EQ(name.substr(0, 65) + "VOLUME", gen->Message);
  EXPECT_FALSE(Read(""));
  // No word is added to this message, so only the limit of 80 applies: 79 N's and the colon.
  EXPECT_EQ((name + ": Nenalezen první BEGIN v souboru parametrů"_cz).substr(0, 80), gen->Message);
}

TEST_F(GeneratorParameterFile, StartDates) {
  // Cleared so that the 4 below must come from the entry behind the bad date.
  gen->Parameters[simdrv::prSineMin] = 0;
  // February has no 31st day. A bad date does not fail the read as a bad number does: the default
  // date takes its place and reading goes on.
  EXPECT_TRUE(Read("BEGIN\r\n  START_DATE  31.02.2020\r\n  SINE_MIN 4\r\n"));
  EXPECT_STREQ(simdrv::kDefaultStartDate, gen->StartDate) << "a date that does not parse";
  EXPECT_EQ(4, gen->Parameters[simdrv::prSineMin]) << "the entries after it are read";
  EXPECT_TRUE(Read("BEGIN\r\n  START_DATE \t   24.12.2026\r\nEND.\r\n"));
  EXPECT_STREQ("24.12.2026", gen->StartDate);
  EXPECT_TRUE(Read("BEGIN\r\n  START_DATE  1.2.2003\r\n"));
  // The date is kept as it was typed; day and month are not padded to two digits.
  EXPECT_STREQ("1.2.2003", gen->StartDate);
  // Tabs around the date are blanks.
  EXPECT_TRUE(Read("BEGIN\r\n  START_DATE\t02.03.2004\r\nEND.\r\n"));
  EXPECT_STREQ("02.03.2004", gen->StartDate);
  EXPECT_TRUE(Read("BEGIN\r\n\tSTART_DATE\t\t05.06.2007\r\n"));
  EXPECT_STREQ("05.06.2007", gen->StartDate);
  EXPECT_TRUE(Read("BEGIN\r\n  START_DATE 07.08.2009\t\r\n"));
  EXPECT_STREQ("07.08.2009", gen->StartDate);
  EXPECT_TRUE(Read("BEGIN\r\n  START_DATE 09.10.2011 \r\n"));
  EXPECT_STREQ("09.10.2011", gen->StartDate);
  // A START_DATE with nothing behind it is no error either, unlike a numeric keyword at the end of
  // the file. The default replaces the date of the read before.
  EXPECT_TRUE(Read("BEGIN\r\n  START_DATE\t"));
  EXPECT_STREQ(simdrv::kDefaultStartDate, gen->StartDate);
}

TEST_F(GeneratorParameterFile, ANewFileIsTheGoldenAndReadsBack) {
  GoldenParameters();
  UseFile(dir / "new.par");
  ASSERT_TRUE(gen->WriteParameters());
  // Compared byte by byte, line ends included.
  EXPECT_EQ(Golden(), ReadAll(dir / "new.par"));

  // The general form of 9 digits keeps 8 significant digits of numbers from 1 up.
  const double written[simdrv::kParameterCount] = {0, 10, 4, -1, 1, 2.5, 0.001, 1, 0, 3.1415927, 60, -5, 5, 0.5};
  // Parameters and date are overwritten first, so what is compared below must have come from the
  // file.
  std::memset(gen->Parameters, 0, sizeof gen->Parameters);
  std::strcpy(gen->StartDate, "01.01.2000");
  ASSERT_TRUE(gen->ReadParameters()) << gen->Message;
  // Exact equality is meant: 3.14159265358979 comes back as 3.1415927, and the other values lose
  // nothing.
  for (simdrv::DWORD k = 0; k < simdrv::kParameterCount; ++k) EXPECT_EQ(written[k], gen->Parameters[k]) << k;
  EXPECT_STREQ("24.12.2026", gen->StartDate);
}

TEST_F(GeneratorParameterFile, TheWriterKeepsTheHeaderAndCutsTheRest) {
  const std::string header = "; generator of line 3\r\n\r\n  BEGIN";
  // The 2000 blanks make the old file longer than the new one. If the writer did not cut the file
  // behind its own END., the old tail would show up in the comparison.
  WriteAll(gen->ParameterFile, header + "\r\n  SINE_MIN 1\r\n" + std::string(2000, ' ') + "\r\nEND.\r\ntrailing words\r\n");
  GoldenParameters();
  ASSERT_TRUE(gen->WriteParameters());
  // Behind BEGIN and its separator (a CR takes its LF along).
  const std::string entries = Golden().substr(std::strlen("BEGIN\r\n"));
  EXPECT_EQ(header + "\r\n" + entries, ReadAll(gen->ParameterFile));
  EXPECT_TRUE(gen->ReadParameters()) << gen->Message;
}

TEST_F(GeneratorParameterFile, AFileWithoutBeginGetsOneBehindItsText) {
  const std::string entries = Golden().substr(std::strlen("BEGIN\r\n"));
  GoldenParameters();
  // Both texts must give the same file: a missing line end is added before BEGIN, and one already
  // there is not doubled.
  for (const std::string old : {"just a comment", "just a comment\r\n"}) {
    SCOPED_TRACE(old);
    WriteAll(gen->ParameterFile, old);
    ASSERT_TRUE(gen->WriteParameters());
    EXPECT_EQ("just a comment\r\nBEGIN\r\n" + entries, ReadAll(gen->ParameterFile));
    EXPECT_TRUE(gen->ReadParameters()) << gen->Message;
  }
}

TEST_F(GeneratorParameterFile, AFileThatCannotBeWrittenIsReported) {
  // A folder cannot be opened for writing, whatever rights the test runs with.
  UseFile(dir);  // a folder
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(gen->WriteParameters());
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find(" Chyba !")) << log;
  EXPECT_NE(std::string::npos, log.find("Nelze zapsat do souboru")) << log;
  EXPECT_TRUE(fs::is_directory(dir));
}

}  // namespace
