// A permanent dBase archive as other programs find it, end to end: an
// application run by the runtime host appends to a file whose layout is
// not its own (the file of its own earlier run before it gained an item,
// or another program's file in the archive's place) and leaves that file
// as it was, telling its records' fate; numbers too long for their fields
// keep what the field can hold; and a file another program holds slows
// no step. The files are read by dbfread (package python3-dbfread), a
// reader of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "losses_run.h"
#include "w32/file.h"

namespace {

namespace fs = std::filesystem;
using namespace vi_store_losses;

constexpr char kPython[] = "/usr/bin/python3";
// Each record as one line: its fields' values in JSON, in field order;
// exit 1 with dbfread's reason when the file cannot be read.
constexpr char kDbfRead[] =
    "import sys, json, dbfread\n"
    "t = dbfread.DBF(sys.argv[1], encoding='cp1250')\n"
    "for r in t: print(json.dumps([str(v) if hasattr(v, 'isoformat') else v for v in r.values()], "
    "ensure_ascii=False))\n";

// dbfread's lines of the file's records, and whether it read them.
std::pair<std::vector<std::string>, bool> DbfRead(const CLossFolder& folder, const fs::path& file) {
  static int calls = 0;
  const fs::path run = folder.Path / ("dbfread" + std::to_string(++calls));
  fs::create_directories(run);
  CHostChild reader(run, {"-c", kDbfRead, file.string()}, kPython);
  const bool ran = reader.Wait() == 0;
  std::vector<std::string> lines;
  std::istringstream out(reader.Out());
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  EXPECT_TRUE(ran) << reader.Err();
  return {lines, ran};
}

std::string FileBytes(const fs::path& file) { return qk5run_test::ReadFileText(file); }

// The archiver arch of the permanent file ROT with the item blocks given,
// a record a tick of period as the sequencer's handshake runs them.
std::string DbaseArchiver(const CLossFolder& folder, int first, int last, const std::string& items,
                     const std::string& period = "0.05", const std::string& alsoEachRecord = "") {
  return Sequencer(folder.App(), first, last, alsoEachRecord, period) +
         "instrument\n  panel main; owner = background; position = 0, 0, 400, 100; end_panel;\n"
         "  archiver arch;\n    owner = main; position = 0, 0, 300, 28;\n"
         "    file name = 'ROT'; type = permanent; end_file;\n" + items +
         "  end_archiver;\nend_instrument;\n";
}

const char kTwoItems[] =
    "    item name = 'CNT'; type = numeric; length = 8; dec_places = 0; expression = n; end_item;\n"
    "    item name = 'TXT'; type = character; length = 20; expression = 'first run'; end_item;\n";

// Runs the application until its last record and stops it; its output.
std::string RunToTheEnd(const CLossFolder& folder, const std::string& name, const std::string& text) {
  const fs::path app = folder.Write(name + ".qk", text);
  const fs::path own = folder.Path / name;
  fs::create_directories(own);
  CHostChild child(own, {"--stop-after", "600", app.string()});
  EXPECT_TRUE(SaysOnItsDebugList(child, "done"));
  child.Signal(SIGTERM);
  EXPECT_EQ(0, child.Wait()) << child.Out() << child.Err();
  return child.Out();
}

// What the run told of the file it refused under the instrument's head
// ("archiver arch : "): the refusal once while it lasted, then at the
// stop the records it gave up with that reason.
void ExpectRefusedAndToldLost(const std::string& out, const fs::path& file, int records,
                              const std::string& head = "archiver arch : ") {
  const std::string reason = "Nekompatibilní struktura databáze " + file.string();
  const std::vector<TEntry> entries = EntriesOf(out, head);
  ASSERT_EQ(entries.size(), 2u) << out;
  EXPECT_EQ(entries[0], (TEntry{head + reason, {}}));
  EXPECT_EQ(entries[1], (TEntry{head + "Záznam ztracen! (" + file.string() + ")",
                                {reason, "Ztraceno záznamů: " + std::to_string(records)}}));
}

// Run 1 writes 21 records; run 2, the same application with one more
// item, finds that file: it appends nothing to it, and dbfread reads run
// 1's records as they were.
TEST(DbaseArchiveFile, AnApplicationThatGainedAnItemLeavesItsOldFileWholeAndTellsItsRecordsLost) {
  CLossFolder folder;
  const fs::path file = folder.App() / "ROT.DBF";
  RunToTheEnd(folder, "one", DbaseArchiver(folder, 21, 21, kTwoItems));
  const std::string before = FileBytes(file);
  const auto [first, read] = DbfRead(folder, file);
  ASSERT_TRUE(read);
  ASSERT_EQ(first.size(), 21u);

  const std::string out = RunToTheEnd(
      folder, "two",
      DbaseArchiver(folder, 21, 21,
               std::string(kTwoItems) +
                   "    item name = 'NOVA'; type = numeric; length = 10; dec_places = 1; expression = n; end_item;\n"));
  EXPECT_EQ(FileBytes(file), before);
  const auto [after, readAfter] = DbfRead(folder, file);
  ASSERT_TRUE(readAfter);
  EXPECT_EQ(after, first);
  for (std::size_t i = 0; i < after.size(); ++i)
    EXPECT_NE(after[i].find(", " + std::to_string(i + 1) + ", \"first run\"]"), std::string::npos) << after[i];
  ExpectRefusedAndToldLost(out, file, 21);
}

// Another program's file of 20 bytes in the place of an archiver's and a
// journal's archive: the records are told lost, and each file stays byte
// for byte as it was.
TEST(DbaseArchiveFile, AFileOfAnotherProgramInTheArchivesPlaceIsLeftByteForByte) {
  CLossFolder folder;
  const std::string foreign = "not a table at all.\n";
  const fs::path files[] = {folder.App() / "ROT.DBF", folder.App() / "JRN.DBF"};
  for (const fs::path& file : files) std::ofstream(file, std::ios::binary) << foreign;
  const std::string out = RunToTheEnd(
      folder, "run",
      Sequencer(folder.App(), 5, 5, "        jr.Notify('N', n - 1, n, 0, 0, false);\n") +
          "instrument\n  panel main; owner = background; position = 0, 0, 400, 100; end_panel;\n"
          "  archiver arch;\n    owner = main; position = 0, 0, 300, 28;\n"
          "    file name = 'ROT'; type = permanent; end_file;\n" + kTwoItems + "  end_archiver;\n"
          "  journal jr;\n    owner = main; position = 0, 30, 300, 28;\n"
          "    file name = 'JRN'; type = permanent; end_file;\n  end_journal;\nend_instrument;\n");
  for (const fs::path& file : files) EXPECT_EQ(FileBytes(file), foreign) << file;
  ExpectRefusedAndToldLost(out, files[0], 5);
  ExpectRefusedAndToldLost(out, files[1], 5, "journal jr : ");
}

// Numbers whose integer digits fit their field keep as many decimals as
// fit, rounded as every number's text of the file is (a tie to the even
// digit: 246.5 gives 246); a number whose integer digits do not fit leaves the field
// blank, which dbfread takes as no value.
TEST(DbaseArchiveFile, ANumberTooLongForItsFieldReadsAsWhatTheFieldCanHold) {
  struct TCase {
    const char* Length;
    const char* Decimals;
    const char* Value;
    const char* Read;  // as dbfread gives it (JSON)
  };
  const TCase cases[] = {
      {"5", "2", "1500", "1500"},       {"5", "2", "-2250", "-2250"},      {"5", "2", "12500", "12500"},
      {"4", "1", "246.5", "246"},       {"8", "2", "123456.78", "123456.8"}, {"5", "2", "3.14159", "3.14"},
      {"5", "2", "123456", "null"},     {"4", "1", "-99999", "null"},
  };
  std::string items, want = "[\"";
  for (std::size_t i = 0; i < std::size(cases); ++i)
    items += "    item name = 'V" + std::to_string(i) + "'; type = numeric; length = " + cases[i].Length +
             "; dec_places = " + cases[i].Decimals + "; expression = " + cases[i].Value + "; end_item;\n";
  CLossFolder folder;
  const fs::path file = folder.App() / "ROT.DBF";
  const std::string out = RunToTheEnd(folder, "run", DbaseArchiver(folder, 1, 1, items));
  EXPECT_TRUE(EntriesOf(out, "archiver arch : ").empty()) << out;
  const auto [records, read] = DbfRead(folder, file);
  ASSERT_TRUE(read);
  ASSERT_EQ(records.size(), 1u);
  // The date and time first, then the cases' values.
  std::string values;
  for (const TCase& c : cases) values += std::string(", ") + c.Read;
  const std::string& record = records[0];
  ASSERT_GT(record.size(), values.size());
  EXPECT_EQ(record.substr(record.size() - values.size() - 1), values + "]") << record;
}

// A record every 0.1 s while another program holds the file for fifty
// steps: every step comes on time, none held by a wait for the file,
// so no second of steps holds a backlog; every record is in the file once
// when the hold ends.
TEST(DbaseArchiveFile, AFileAnotherProgramHoldsSlowsNoStep) {
  constexpr int kFirst = 10, kHeldUntil = 60, kLast = 90;
  CLossFolder folder;
  const fs::path file = folder.App() / "ROT.DBF";
  const fs::path app = folder.Write(
      "held.qk",
      DbaseArchiver(folder, kFirst, kLast,
               "    item name = 'CNT'; type = numeric; length = 8; dec_places = 0; expression = n; end_item;\n", "0.1",
               "        if n = " + std::to_string(kHeldUntil) + " then core.DebugOutput('held') end;\n"));
  CHostChild child(folder.Path, {"--stop-after", "600", app.string()});
  ASSERT_TRUE(SaysOnItsDebugList(child, "first"));
  ASSERT_TRUE(qk5run_test::WaitUntil([&] { return DbfFieldTexts(file, "CNT").size() == std::size_t(kFirst); }));
  {
    // Held as another program of the system holds a file: shared with nobody.
    const w32::HANDLE held = w32::CreateFileA(file.c_str(), w32::GENERIC_READ | w32::GENERIC_WRITE, 0, nullptr,
                                              w32::OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, w32::INVALID_HANDLE_VALUE);
    Go(folder);
    const bool stepped = SaysOnItsDebugList(child, "held");
    w32::CloseHandle(held);
    ASSERT_TRUE(stepped);
  }
  ASSERT_TRUE(SaysOnItsDebugList(child, "done"));
  ASSERT_TRUE(qk5run_test::WaitUntil([&] { return DbfFieldTexts(file, "CNT").size() == std::size_t(kLast); }));
  child.Signal(SIGTERM);
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  EXPECT_TRUE(EntriesOf(child.Out(), "archiver arch : ").empty()) << child.Out();

  const std::vector<std::string> counts = DbfFieldTexts(file, "CNT"), times = DbfFieldTexts(file, "TIME");
  ASSERT_EQ(counts.size(), std::size_t(kLast));
  std::map<std::string, int> perSecond;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    EXPECT_EQ(counts[i], std::to_string(i + 1));
    ++perSecond[times.at(i)];
  }
  // Ten steps a second; the backlog of steps held by waits would come in
  // one second.
  for (const auto& [second, count] : perSecond) EXPECT_LE(count, 20) << "at " << second;
}

}  // namespace
