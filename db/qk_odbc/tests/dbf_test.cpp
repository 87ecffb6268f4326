// dBase archive files: item names and kinds, the record layout, appending,
// history, the file list and reading back, damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "engine_fixture.h"
#include "qk_odbc_/texts.h"
#include "utilkit/dbf.h"

namespace {

using namespace qk_odbc;
using qk_odbc_test::CTestClock;
using qk_odbc_test::EngineTest;
namespace fs = std::filesystem;

std::string Error(CDataEngine* e) {
  char text[100] = {};
  e->GetLastError(sizeof text - 1, text);
  return text;
}

qk_def::TValue Real(double x) {
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, x);
  return v;
}

TEST_F(EngineTest, ItemNamesAndKinds) {
  Make();
  char name[kItemNameHigh + 1] = " temp_1 ";
  ASSERT_TRUE(Engine->CheckItemName(kItemNameHigh, name));
  EXPECT_STREQ("TEMP_1", name);
  struct Case { const char* name; INT kind; DWORD length, decimals; std::string error; };
  const std::string bad = qk_odbc_::_BadItemName;
  const Case cases[] = {
      {"1ST", 0, 5, 0, "1ST : " + bad},
      {"A-B", 0, 5, 0, std::string("A-B (-B) : ") + qk_odbc_::_BadItemChar},
      {"", 0, 5, 0, qk_odbc_::_NoItemName},
      {"ELEVENCHARS", 0, 5, 0, "ELEVENCHARS : " + bad},
      {"N", 1, 10, 9, std::string("N : ") + qk_odbc_::_TooManyDecimals},
      {"N", 1, 10, 8, ""},
      {"n", 1, 5, 0, std::string("N : ") + qk_odbc_::_ItemNameUsed},
      {"ONE", 1, 1, 0, ""},
      {"C", 0, 255, 0, std::string("C : ") + qk_odbc_::_BadItemLength},
      {"L", 2, 2, 0, std::string("L : ") + qk_odbc_::_BadItemLength},
      {"D", 3, 8, 0, ""},
      {"X", 7, 1, 0, qk_odbc_::_UnknownItemType},
  };
  for (const Case& c : cases) {
    const bool ok = Engine->AddItem(DWORD(std::strlen(c.name)), c.name, c.kind, c.length, c.decimals);
    EXPECT_EQ(c.error.empty(), ok) << c.name;
    if (!ok) {
      EXPECT_EQ(c.error, Error(Engine)) << c.name;
    }
  }
  // A failure text longer than 79 characters is cut there.
  ASSERT_FALSE(Engine->AddItem(9, "A-BCDEFGH", 0, 5, 0));
  EXPECT_LE(Error(Engine).size(), 79u);
}

// The archive of the example: date and time, A (character 5) and B
// (numeric 6, 2 decimals).
void ExampleArchive(CDBF* e) {
  ASSERT_TRUE(e->AddItem(0, "A", ikCharacter, 5, 0));
  ASSERT_TRUE(e->AddItem(0, "B", ikNumeric, 6, 2));
  ASSERT_TRUE(e->CreateStructure()) << e->LastError;
}

TEST_F(EngineTest, ExampleArchiveOnDisk) {
  CTestClock clock;
  clock.At(2005, 12, 5, 10, 30, 15);
  std::strcpy(Descriptor.FileName, "ARC");
  Make();
  ExampleArchive(Engine);
  EXPECT_EQ(4u, Engine->FieldCount);
  qk_def::TValue a{};
  qk_def::SetValueString(&a, 6, "ABCDEFG");
  Engine->SetItemValue(0, "A", a);
  Engine->SetItemValue(0, "B", Real(3.14159));
  ASSERT_TRUE(Engine->PrepareRecord());
  ASSERT_TRUE(Engine->WriteRecord(false));
  const fs::path file = Dir / Name(2005, 12, 5, 10, 30);
  const std::string b = Bytes(file);
  ASSERT_EQ(190u, b.size());
  utilkit::TDbfHeader h;
  utilkit::ReadDbfHeader(reinterpret_cast<const std::uint8_t*>(b.data()), h);
  EXPECT_EQ(1u, h.RecordCount);
  EXPECT_EQ(161, h.HeaderLength);
  EXPECT_EQ(28, h.RecordLength);
  EXPECT_EQ(105, std::uint8_t(b[1]));  // years since 1900
  EXPECT_EQ(12, b[2]);
  EXPECT_EQ(5, b[3]);
  EXPECT_EQ('\x0D', b[160]);
  EXPECT_EQ(" 2005120510:30:15ABCDE  3.14\x1A", b.substr(161));
  EXPECT_EQ(file.string(), Native(Engine->CurrentFile));
  qk_def::DoneValue(&a);
}

// The columns of a dBase III file by the format's layout alone: record
// count at 4, header and record length at 8 and 10, 32-byte field
// descriptors from 32 up to the 0x0D mark (name in 0..10, length at 16),
// records after the header, each after its deletion mark.
std::map<std::string, std::vector<std::string>> DbfColumns(const std::string& b) {
  std::map<std::string, std::vector<std::string>> out;
  if (b.size() < 32) return out;
  auto u = [&](std::size_t at) { return unsigned(std::uint8_t(b[at])); };
  const unsigned records = u(4) | u(5) << 8 | u(6) << 16 | u(7) << 24;
  const unsigned headerLength = u(8) | u(9) << 8, recordLength = u(10) | u(11) << 8;
  std::vector<std::pair<std::string, unsigned>> fields;
  for (std::size_t at = 32; at + 32 <= b.size() && b[at] != '\x0D'; at += 32)
    fields.emplace_back(std::string(b.c_str() + at, ::strnlen(b.c_str() + at, 11)), u(at + 16));
  for (unsigned r = 0; r < records; ++r) {
    std::size_t at = headerLength + std::size_t(r) * recordLength + 1;
    for (const auto& [name, length] : fields) {
      if (at + length > b.size()) return out;
      out[name].push_back(b.substr(at, length));
      at += length;
    }
  }
  return out;
}

// Items are named as the application writes them: in lower case, with
// blanks round them; values given and read by the same spelling reach the
// upper-cased columns of the file.
TEST_F(EngineTest, ItemNamesInAnyCaseArchiveTheirValues) {
  CTestClock clock;
  clock.At(2005, 12, 5, 10, 30, 15);
  std::strcpy(Descriptor.FileName, "ARC");
  Make();
  ASSERT_TRUE(Engine->AddItem(kItemNameHigh, "name", ikCharacter, 4, 0));
  ASSERT_TRUE(Engine->AddItem(kItemNameHigh, " Flow ", ikNumeric, 6, 2));
  ASSERT_TRUE(Engine->CreateStructure()) << Engine->LastError;
  qk_def::TValue a{};
  qk_def::SetValueString(&a, 1, "P1");
  Engine->SetItemValue(3, "name", a);
  qk_def::DoneValue(&a);
  Engine->SetItemValue(5, " Flow ", Real(2.5));
  ASSERT_TRUE(Engine->PrepareRecord());
  ASSERT_TRUE(Engine->WriteRecord(true));
  const fs::path file = Dir / Name(2005, 12, 5, 10, 30);
  auto columns = DbfColumns(Bytes(file));
  EXPECT_EQ(std::vector<std::string>{"P1  "}, columns["NAME"]);
  EXPECT_EQ(std::vector<std::string>{"  2.50"}, columns["FLOW"]);
  const std::string path = file.string();
  ASSERT_TRUE(Engine->PrepareForRead(DWORD(path.size() - 1), path.c_str())) << Engine->LastError;
  ASSERT_TRUE(Engine->ReadFirstRecord());
  char text[32] = {};
  Engine->GetItemValueString(3, "flow", sizeof text - 1, text);
  EXPECT_STREQ("2.50", text);
}

// A number keeps what its numeric field can hold: as many decimals as
// fit, rounded, while its integer digits fit; a number whose integer
// digits do not fit leaves the field blank (no value to every reader),
// never "?", a cut number or a mark that a reader takes as 0.
TEST_F(EngineTest, ANumberTooLongForItsFieldKeepsWhatTheFieldCanHold) {
  CTestClock clock;
  clock.At(2005, 12, 5, 10, 30, 15);
  std::strcpy(Descriptor.FileName, "ARC");
  Make();
  ExampleArchive(Engine);  // B: numeric 6, 2 decimals
  const std::pair<double, const char*> cases[] = {
      {3.14159, "  3.14"}, {-1.5, " -1.50"},     {999.99, "999.99"},    {1000.0, "1000.0"},
      {12500.0, " 12500"}, {-2250.25, " -2250"}, {123456.4, "123456"}, {999999.6, "      "},
      {-99999.9, "      "}, {1e18, "      "},   {-2e19, "      "},
  };
  for (const auto& [x, text] : cases) {
    Engine->SetItemValue(0, "B", Real(x));
    ASSERT_TRUE(Engine->PrepareRecord());
  }
  ASSERT_TRUE(Engine->WriteRecord(true));
  std::vector<std::string> want;
  for (const auto& c : cases) want.emplace_back(c.second);
  EXPECT_EQ(want, DbfColumns(Bytes(Dir / Name(2005, 12, 5, 10, 30)))["B"]);
}

// A record the full cache refuses is told and counted as every other
// record lost: one entry with the file and the reason, its count at the stop.
TEST_F(EngineTest, ARecordTheFullCacheRefusesIsToldLostWithItsCount) {
  CTestClock clock;
  clock.At(2005, 12, 5, 10, 30, 15);
  std::strcpy(Descriptor.FileName, "ARC");
  Make();
  ExampleArchive(Engine);
  ASSERT_TRUE(Engine->PrepareRecord());
  ASSERT_TRUE(Engine->WriteRecord(false));
  // A cache whose entries no block can hold (as one at its limit).
  Engine->CacheEntrySize = 0;
  EXPECT_FALSE(Engine->PrepareRecord());
  EXPECT_FALSE(Engine->PrepareRecord());
  const std::string path = (Dir / Name(2005, 12, 5, 10, 30)).string();
  ASSERT_EQ(Instrument.Log.size(), 2u);
  const std::string title = Instrument.Log[0].substr(0, Instrument.Log[0].find(" : ") + 3);
  EXPECT_EQ(Instrument.Log[0], title + qk_odbc_::_RecordLost + " (" + path + ")");
  EXPECT_EQ(Instrument.Log[1], std::string("  * ") + qk_odbc_::_CacheFull);
  Drop();
  EXPECT_EQ(std::vector<std::string>(Instrument.Log.begin() + 2, Instrument.Log.end()),
            (std::vector<std::string>{title + qk_odbc_::_RecordLost + " (" + path + ")",
                                      std::string("  * ") + qk_odbc_::_RecordsLost + "2"}));
}

TEST_F(EngineTest, NewFileIsHeaderAndMarks) {
  CTestClock clock;
  clock.At(2005, 12, 5, 10, 30, 15);
  Descriptor.Cache = 2;
  Make();
  ExampleArchive(Engine);
  ASSERT_TRUE(Engine->PrepareRecord());
  ASSERT_TRUE(Engine->WriteRecord(false));  // below the cache setting: nothing yet
  EXPECT_TRUE(Files().empty());
  ASSERT_TRUE(Engine->WriteRecord(true));
  ASSERT_EQ(1u, Files().size());
  const std::string b = Bytes(Dir / Files()[0]);
  EXPECT_EQ(162u + 28u, b.size());
  std::string head = b.substr(0, 161) + '\x1A';
  head[4] = 0;                       // no records
  head[1] = head[2] = head[3] = 0;   // no update
  EXPECT_EQ(162u, head.size());
  EXPECT_EQ('\x0D', head[160]);
  EXPECT_EQ('D', head[32 + 11]);
  EXPECT_EQ(8, head[32 + 16]);
  EXPECT_EQ(1, head[32 + 20]);
  EXPECT_EQ(std::string("TIME", 4), head.substr(64, 4));
  EXPECT_EQ('N', head[128 + 11]);
  EXPECT_EQ(2, head[128 + 17]);
}

TEST_F(EngineTest, WithoutItemsNothingIsCached) {
  Make();
  ASSERT_TRUE(Engine->CreateStructure());
  ASSERT_TRUE(Engine->PrepareRecord());
  EXPECT_EQ(0u, Engine->CacheCount);
  EXPECT_EQ(nullptr, Engine->CacheBlock);
}

TEST_F(EngineTest, CacheGrowsByDoubling) {
  CTestClock clock;
  clock.At(2005, 12, 5, 10, 30, 15);
  Descriptor.Cache = 100;
  Make();
  ExampleArchive(Engine);
  std::vector<DWORD> sizes;
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(Engine->PrepareRecord());
    if (sizes.empty() || sizes.back() != Engine->CacheSize) sizes.push_back(Engine->CacheSize);
  }
  const DWORD entry = Engine->CacheEntrySize;
  EXPECT_EQ((std::vector<DWORD>{entry, 2 * entry, 4 * entry, 8 * entry, 16 * entry}), sizes);
  // Too large a cache setting.
  Descriptor.Cache = 0xFFFFFFF0u / entry + 1;
  EXPECT_FALSE(Engine->CreateStructure());
  EXPECT_EQ(qk_odbc_::_CacheTooBig, Error(Engine));
}

TEST_F(EngineTest, ReadingBackAndItsNavigation) {
  CTestClock clock;
  std::strcpy(Descriptor.FileName, "ARC");
  Descriptor.Cache = 3;
  Make();
  ExampleArchive(Engine);
  EXPECT_FALSE(Engine->ReadFirstRecord());
  EXPECT_EQ(qk_odbc_::_NotPreparedForRead, Error(Engine));
  for (int i = 0; i < 3; ++i) {
    clock.At(2005, 12, 5, 10, 10 * i, 0);
    qk_def::TValue a{};
    qk_def::SetValueString(&a, 0, std::string(1, char('x' + i)).c_str());
    Engine->SetItemValue(0, "A", a);
    Engine->SetItemValue(0, "B", Real(i + 0.5));
    qk_def::DoneValue(&a);
    ASSERT_TRUE(Engine->PrepareRecord());
    ASSERT_TRUE(Engine->WriteRecord(false));
  }
  const std::string file = (Dir / Name(2005, 12, 5, 10, 0)).string();
  ASSERT_TRUE(Engine->PrepareForRead(DWORD(file.size() - 1), file.c_str())) << Engine->LastError;
  DWORD n = 0;
  ASSERT_TRUE(Engine->ReadRecordsCount(n));
  EXPECT_EQ(3u, n);
  auto value = [&](const char* item) {
    char text[64];
    Engine->GetItemValueString(DWORD(std::strlen(item) - 1), item, sizeof text - 1, text);
    return std::string(text);
  };
  auto time = [&] {
    qk_def::TValue v{};
    Engine->GetTimeValue(v);
    char text[64] = {};
    qk_def::GetValueString(v, sizeof text - 1, text);
    qk_def::DoneValue(&v);
    return std::string(text);
  };
  ASSERT_TRUE(Engine->ReadFirstRecord());
  EXPECT_EQ("x    ", value("A"));
  EXPECT_EQ("0.50", value("B"));
  EXPECT_EQ("10:00:00", time());
  EXPECT_FALSE(Engine->ReadPrevRecord());
  ASSERT_TRUE(Engine->ReadNextRecord());
  EXPECT_EQ("1.50", value("B"));
  ASSERT_TRUE(Engine->ReadLastRecord());
  EXPECT_EQ("10:20:00", time());
  EXPECT_FALSE(Engine->ReadNextRecord());
  ASSERT_TRUE(Engine->ReadPrevRecord());
  EXPECT_EQ("y    ", value("A"));
  EXPECT_FALSE(Engine->ReadRecordNumber(4));
  qk_def::TValue d{};
  Engine->GetDateValue(d);
  char text[32] = {};
  qk_def::GetValueString(d, sizeof text - 1, text);
  qk_def::DoneValue(&d);
  EXPECT_STREQ("05.12.2005", text);
  EXPECT_EQ("", value("NONE"));
  EXPECT_TRUE(Engine->FinishRead());
}

// Files that anyone could have changed in the archive's folder.
TEST_F(EngineTest, DamagedFilesAreRefused) {
  CTestClock clock;
  clock.At(2005, 12, 5, 10, 0, 0);
  std::strcpy(Descriptor.FileName, "ARC");
  Make();
  ExampleArchive(Engine);
  ASSERT_TRUE(Engine->PrepareRecord());
  ASSERT_TRUE(Engine->WriteRecord(true));
  const fs::path good = Dir / Name(2005, 12, 5, 10, 0);
  const std::string bytes = Bytes(good);
  struct Case { const char* what; std::size_t at; std::string with; std::size_t size; };
  const Case cases[] = {
      {"a record count beyond the file", 4, std::string("\xFF\xFF\xFF\x7F", 4), 0},
      {"a header length of no field count", 8, std::string("\xA2\x00", 2), 0},
      {"a header length beyond the file", 8, std::string("\xE1\x10", 2), 0},
      {"a longer record", 10, std::string("\x1D\x00", 2), 0},
      {"a time field of length 12", 64 + 16, std::string("\x0C", 1), 0},
      {"another field name", 96, "Z", 0},
      {"another type", 96 + 11, "N", 0},
      {"cut in its header", 0, "", 20},
      {"cut in its records", 0, "", 170},
  };
  for (const Case& c : cases) {
    std::string b = bytes;
    if (c.size) b.resize(c.size);
    else b.replace(c.at, c.with.size(), c.with);
    const fs::path f = Dir / "damaged.dbf";
    std::ofstream(f, std::ios::binary) << b;
    const std::string path = f.string();
    EXPECT_FALSE(Engine->PrepareForRead(DWORD(path.size() - 1), path.c_str())) << c.what;
    EXPECT_EQ(qk_odbc_::_IncompatibleStructure, Error(Engine)) << c.what;
    EXPECT_FALSE(Engine->ReadFirstRecord()) << c.what;
  }
  const std::string missing = (Dir / "none.dbf").string();
  EXPECT_FALSE(Engine->PrepareForRead(DWORD(missing.size() - 1), missing.c_str()));
  EXPECT_EQ(std::string(qk_odbc_::_CantOpenFile) + " " + missing, Error(Engine));
}

// Two items every simulated minute for two days into hourly new-code files
// with history 3 and cache 10: three files remain, equal to their goldens.
TEST_F(EngineTest, TwoDaysOfHourlyFiles) {
  ::setenv("TZ", "Europe/Prague", 1);
  ::tzset();
  CTestClock clock;
  std::strcpy(Descriptor.FileName, "TST");
  Descriptor.History = 3;
  Descriptor.Cache = 10;
  Make();
  ASSERT_TRUE(Engine->AddItem(4, "LEVEL", ikNumeric, 8, 3));
  ASSERT_TRUE(Engine->AddItem(3, "PUMP", ikLogical, 1, 0));
  ASSERT_TRUE(Engine->CreateStructure());
  for (int minute = 0; minute < 2 * 24 * 60; ++minute) {
    clock.At(2005, 3, 14 + minute / 1440, minute / 60 % 24, minute % 60, 0);
    Engine->SetItemValue(4, "LEVEL", Real(minute * 0.125));
    qk_def::TValue pump{};
    qk_def::SetValueBoolean(&pump, minute % 3 == 0);
    Engine->SetItemValue(3, "PUMP", pump);
    ASSERT_TRUE(Engine->PrepareRecord());
    ASSERT_TRUE(Engine->WriteRecord(false));
  }
  // One record of the next hour with no valid time goes to the error file.
  Descriptor.TimeItem.Expression = qk_odbc_test::Tree(3);
  Instrument.Evaluate = [](qk_expr::TExprTreeRecord*, double& v) {
    v = -1;
    return true;
  };
  ASSERT_TRUE(Engine->PrepareRecord());
  Descriptor.TimeItem.Expression = nullptr;
  ASSERT_TRUE(Engine->WriteRecord(true));
  const std::vector<std::string> files = Files();
  ASSERT_EQ(4u, files.size());
  const std::string goldens = std::string(QK_TEST_DATA_DIR) + "/archive/";
  for (const std::string& f : files) {
    if (f.find('~') != std::string::npos) continue;
    EXPECT_EQ(Bytes(goldens + f), Bytes(Dir / f)) << f;
    EXPECT_EQ(161 + 60 * 26 + 1u, Bytes(Dir / f).size()) << f;
  }
  vlist::CBList list;
  Engine->CreateFileList(list);
  std::vector<std::string> texts, names;
  vlist::CBListElem* e;
  for (bool ok = list.GetFirst(e); ok; ok = list.GetNext(e)) {
    auto* item = static_cast<CFileListElem*>(e);
    texts.push_back(item->Text);
    names.push_back(NamePart(item->Path));
  }
  list.DisposeList();
  EXPECT_EQ((std::vector<std::string>{"Data od  15.03.2005 21:00:00", "Data od  15.03.2005 22:00:00",
                                      "Data od  15.03.2005 23:00:00", "Chybov\xFD soubor"}),
            texts);
  EXPECT_EQ("TST~ERR~.DBF", names.back());
  // The newest file read back: its first and last records.
  const std::string last = (Dir / names[2]).string();
  ASSERT_TRUE(Engine->PrepareForRead(DWORD(last.size() - 1), last.c_str())) << Engine->LastError;
  char text[32] = {};
  ASSERT_TRUE(Engine->ReadLastRecord()) << Engine->LastError;
  Engine->GetItemValueString(4, "LEVEL", sizeof text - 1, text);
  EXPECT_STREQ("359.875", text);
  ASSERT_TRUE(Engine->ReadFirstRecord());
  Engine->GetItemValueString(4, "LEVEL", sizeof text - 1, text);
  EXPECT_STREQ("352.500", text);
  Engine->GetItemValueString(3, "PUMP", sizeof text - 1, text);
  EXPECT_STREQ("TRUE", text);
  Engine->FinishRead();
}

// After 17 December 2040 the codes have six characters: the history still
// finds the older files, and the list still shows them.
TEST_F(EngineTest, HistoryAcrossTheSixCharacterCodes) {
  CTestClock clock;
  std::strcpy(Descriptor.FileName, "ARC");
  Descriptor.History = 2;
  Make();
  ExampleArchive(Engine);
  for (int hour = 0; hour < 5; ++hour) {
    clock.At(2040, 12, 18, hour, 0, 0);
    ASSERT_TRUE(Engine->PrepareRecord());
    ASSERT_TRUE(Engine->WriteRecord(true));
  }
  const std::vector<std::string> files = Files();
  ASSERT_EQ(2u, files.size());
  EXPECT_EQ(13u, files[0].size()) << files[0];
  for (int hour : {3, 4})
    EXPECT_NE(files.end(), std::find(files.begin(), files.end(), Name(2040, 12, 18, hour, 0))) << hour;
  vlist::CBList list;
  Engine->CreateFileList(list);
  EXPECT_EQ(2u, list.count);
  vlist::CBListElem* e;
  ASSERT_TRUE(list.GetFirst(e));
  EXPECT_STREQ("Data od  18.12.2040 03:00:00", static_cast<CFileListElem*>(e)->Text);
  list.DisposeList();
}

// The fuzz target's first kept input is a file of its archive, read to the end.
TEST_F(EngineTest, TheFuzzSeedIsAnArchiveFile) {
  std::strcpy(Descriptor.FileName, "ARC");
  Make();
  ASSERT_TRUE(Engine->AddItem(0, "A", ikCharacter, 5, 0));
  ASSERT_TRUE(Engine->AddItem(0, "B", ikNumeric, 6, 2));
  ASSERT_TRUE(Engine->AddItem(0, "C", ikLogical, 1, 0));
  ASSERT_TRUE(Engine->AddItem(0, "D", ikDate, 8, 0));
  ASSERT_TRUE(Engine->CreateStructure());
  const std::string seed = std::string(QK_TEST_DATA_DIR) + "/fuzz/qk_odbc_dbf/three_records.dbf";
  ASSERT_TRUE(Engine->PrepareForRead(DWORD(seed.size() - 1), seed.c_str())) << Engine->LastError;
  std::vector<std::string> seen;
  for (bool ok = Engine->ReadFirstRecord(); ok; ok = Engine->ReadNextRecord()) {
    char b[32], c[32], d[32];
    Engine->GetItemValueString(0, "B", sizeof b - 1, b);
    Engine->GetItemValueString(0, "C", sizeof c - 1, c);
    Engine->GetItemValueString(0, "D", sizeof d - 1, d);
    seen.push_back(std::string(b) + "|" + c + "|" + d);
  }
  // A month 13 and a blank date read as no date.
  EXPECT_EQ((std::vector<std::string>{"3.14|TRUE|15.03.2005", "-1.00|FALSE|", "0.00|TRUE|"}), seen);
}

// The records of a file that cannot be created stay cached; the failure is
// logged once while it lasts (again once it came back after a flush that
// wrote), and what is still cached at the stop is given up, with the file,
// the failure and the count.
TEST_F(EngineTest, AFileThatCannotBeCreatedKeepsItsRecordsUntilTheStop) {
  CTestClock clock;
  clock.At(2005, 12, 5, 10, 0, 0);
  std::strcpy(Descriptor.FileName, "ARC");
  Make();
  ExampleArchive(Engine);
  // A directory where the file belongs stops its creation.
  const std::string name = Name(2005, 12, 5, 10, 0);
  fs::create_directory(Dir / name);
  ASSERT_TRUE(Engine->PrepareRecord());
  ASSERT_TRUE(Engine->WriteRecord(true));
  EXPECT_EQ(1u, Engine->CacheCount);
  ASSERT_EQ(1u, Instrument.Log.size());
  EXPECT_NE(std::string::npos, Instrument.Log[0].find(std::string("archiv : ") + qk_odbc_::_CantCreateFile));
  // The file as the user can use it: its native path.
  EXPECT_NE(std::string::npos, Instrument.Log[0].find(" " + (Dir / name).string())) << Instrument.Log[0];
  EXPECT_EQ(std::string::npos, Instrument.Log[0].find('\\')) << Instrument.Log[0];
  ASSERT_TRUE(Engine->PrepareRecord());
  ASSERT_TRUE(Engine->WriteRecord(true));
  EXPECT_EQ(2u, Engine->CacheCount);
  EXPECT_EQ(1u, Instrument.Log.size()) << "the same failure again";
  fs::remove(Dir / name);
  ASSERT_TRUE(Engine->WriteRecord(true));
  EXPECT_EQ(0u, Engine->CacheCount);
  EXPECT_EQ(218u, fs::file_size(Dir / name));
  EXPECT_EQ(1u, Instrument.Log.size());
  fs::remove(Dir / name);
  fs::create_directory(Dir / name);
  ASSERT_TRUE(Engine->PrepareRecord());
  ASSERT_TRUE(Engine->WriteRecord(true));
  ASSERT_EQ(2u, Instrument.Log.size());
  const std::string failure = Instrument.Log[1].substr(Instrument.Log[1].find(qk_odbc_::_CantCreateFile));
  const std::string path = failure.substr(std::strlen(qk_odbc_::_CantCreateFile) + 1);
  EXPECT_EQ(NamePart(path), name);
  Drop();
  EXPECT_EQ(std::vector<std::string>(Instrument.Log.begin() + 2, Instrument.Log.end()),
            (std::vector<std::string>{Instrument.Log[1].substr(0, Instrument.Log[1].find(" : ") + 3) +
                                          qk_odbc_::_RecordLost + " (" + path + ")",
                                      "  * " + failure, std::string("  * ") + qk_odbc_::_RecordsLost + "1"}));
}

}  // namespace
