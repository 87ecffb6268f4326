// The library's dBase table engine on its own: field names and sizes,
// records and their values, files it saves and opens (with the clock the
// save dates them by set by the test), finding, and sorting in the
// background with the completion event from a pumped loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "utilkit/dbf.h"
#include "vi_arxb/dbf_table.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vdata.h"
#include "views/vwin.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;
using namespace qk::literals;
using vi_arxb::CDBFField;
using vi_arxb::CDBFTable;

// The clock is in force from construction to destruction: the constructor keeps what SetClock
// returned and the destructor puts it back. Two of these must therefore end in the reverse order
// of their making. A save inside that span is dated by the three numbers given.
class CFixedClock : public vcore::IClock {
 public:
  w32::SYSTEMTIME Time{};
  // Time is filled before SetClock installs the object, so nothing can read a zero date from it.
  // The hour and the smaller units stay zero from the member's initializer.
  CFixedClock(int y, int m, int d) {
    Time.wYear = qk::WORD(y), Time.wMonth = qk::WORD(m), Time.wDay = qk::WORD(d);
    previous_ = vcore::SetClock(this);
  }
  ~CFixedClock() override { vcore::SetClock(previous_); }
  void Now(w32::SYSTEMTIME& local) override { local = Time; }
  // Refuses a new time, so the date a test has chosen cannot change under it.
  bool Set(const w32::SYSTEMTIME&) override { return false; }

 private:
  vcore::IClock* previous_ = nullptr;
};

// Reads in binary mode, since the end mark 0x1A and the 0x0D of the header have to arrive
// unchanged. A file that cannot be opened gives an empty string and no error, so the tests check
// size or existence where the difference matters.
std::string FileBytes(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives a test a folder of its own and a table without file redirection. The helpers turn C
// strings into the pairs of length and pointer that the table takes, and report the table's own
// message when a value cannot be read or set.
class DbfTable : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. The sorting test depends on it, as its completion
  // event arrives through the pumped loop.
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    static int counter = 0;
    // The process id keeps runs that go on at the same time apart, the counter the tests within
    // one process: process 4711 uses vi_arxb_4711_1, then vi_arxb_4711_2.
    Dir = fs::temp_directory_path() / ("vi_arxb_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::create_directories(Dir);
    Table.SetFileRedirection(nullptr);
  }
  void TearDown() override {
    // The table is finished before the folder goes, while the files it may have used still exist.
    Table.Done();
    fs::remove_all(Dir);
  }
  std::string Path(const char* name) const { return (Dir / name).string(); }
  // Type, length and decimals are copies here. AddField takes them by reference and writes the
  // corrected sizes back, so a test that wants to see the corrections calls AddField itself.
  CDBFField* Add(const char* name, qk::INT type, qk::DWORD length, qk::DWORD decimals = 0) {
    return Table.AddField(qk::DWORD(std::strlen(name)), name, type, length, decimals);
  }
  // The table's messages are in code page 1250; converted to UTF-8 they compare with the literals
  // of this source.
  std::string Error() const { return w32::Cp1250ToUtf8(Table.LastError); }
  // The 255 leaves the last of the 256 bytes for the terminator. A refused read marks the test as
  // failed and returns an empty string; the value itself stays in code page 1250 and keeps its
  // padding.
  std::string Value(qk::DWORD record, const char* field) {
    char out[256] = {};
    EXPECT_TRUE(Table.GetFieldValue(record, qk::DWORD(std::strlen(field)), field, 255, out)) << Error();
    return out;
  }
  // The value goes in without padding and must already be in code page 1250; filling it up or
  // cutting it to the field's length is the table's work.
  void Put(qk::DWORD record, const char* field, const char* value) {
    EXPECT_TRUE(Table.SetFieldValue(record, qk::DWORD(std::strlen(field)), field, qk::DWORD(std::strlen(value)),
                                    value))
        << Error();
  }
  // Takes a name inside the test's folder, unlike Open below, which wants the whole path. Both
  // temporary strings live until the call returns, so the pointer stays valid.
  bool Save(const char* name) { return Table.Save(qk::DWORD(Path(name).size()), Path(name).c_str()); }
  bool Open(const std::string& path) { return Table.Open(qk::DWORD(path.size()), path.c_str()); }

  fs::path Dir;
  CDBFTable Table;
};

// Names lose their outer blanks and are stored in capitals. Ten characters is the limit:
// TEPLOTA_1A has ten and passes, TEPLOTA_1AB has eleven and does not. A first digit, or nothing
// left after trimming, counts as a malformed name, while a letter outside the plain alphabet or a
// hyphen gets the message about the character.
TEST_F(DbfTable, FieldNamesAndTheirSizes) {
  struct Name {
    const char* name;
    const char* stored;  // empty: refused with the message
    const char* message;
  };
  for (const Name& n : std::vector<Name>{{"Teplota", "TEPLOTA", ""},
                                         {"  tlak_1 ", "TLAK_1", ""},
                                         {"TEPLOTA_1A", "TEPLOTA_1A", ""},
                                         {"TEPLOTA_1AB", "", "Chybné jméno položky"},
                                         {"2X", "", "Chybné jméno položky"},
                                         {"   ", "", "Chybné jméno položky"},
                                         {"ÚROVEŇ", "", "Nepřípustný znak v názvu položky"},
                                         {"A-B", "", "Nepřípustný znak v názvu položky"}}) {
    // In code page 1250 a Czech letter is one byte, so ÚROVEŇ is six bytes long and not the eight
    // of UTF-8. It is refused for its letters and not for its length.
    const std::string name = w32::Utf8ToCp1250(n.name);
    CDBFField* f = Add(name.c_str(), vi_arxb::ftCharacter, 5);
    if (n.stored[0] != 0) {
      ASSERT_NE(f, nullptr) << n.name;
      EXPECT_STREQ(f->Name, n.stored);
    } else {
      EXPECT_EQ(f, nullptr) << n.name;
      EXPECT_EQ(Error(), n.message) << n.name;
    }
  }
  struct Size {
    qk::INT type;
    qk::DWORD length, decimals, wantLength, wantDecimals;
  };
  // Wrong sizes are corrected, not refused. A numeric length stops at 19, and the decimals stop
  // two short of the length: 3 with 4 decimals keeps 1, and 1 with 3 keeps none. Characters are
  // held between 1 and 254 and lose their decimals; logical, date and memo fields take 1, 8 and 10
  // whatever was asked.
  for (const Size& s : std::vector<Size>{{vi_arxb::ftNumeric, 30, 5, 19, 5},
                                         {vi_arxb::ftNumeric, 3, 4, 3, 1},
                                         {vi_arxb::ftNumeric, 1, 3, 1, 0},
                                         {vi_arxb::ftNumeric, 8, 0, 8, 0},
                                         {vi_arxb::ftCharacter, 0, 2, 1, 0},
                                         {vi_arxb::ftCharacter, 300, 0, 254, 0},
                                         {vi_arxb::ftLogical, 9, 0, 1, 0},
                                         {vi_arxb::ftDate, 3, 0, 8, 0},
                                         {vi_arxb::ftMemo, 1, 0, 10, 0}}) {
    // Copies, because AddField writes into its arguments and the row is const. The name X is added
    // again in each round and accepted, so a duplicate name is not refused at this point.
    qk::INT type = s.type;
    qk::DWORD length = s.length, decimals = s.decimals;
    ASSERT_NE(Table.AddField(1, "X", type, length, decimals), nullptr);
    EXPECT_EQ(length, s.wantLength) << s.type << " " << s.length;
    EXPECT_EQ(decimals, s.wantDecimals) << s.type << " " << s.length;
  }
  // A type the table does not know has no nearest valid value, so it yields null and a message
  // where a wrong length would have been corrected.
  qk::INT type = 7;
  qk::DWORD length = 1, decimals = 0;
  EXPECT_EQ(Table.AddField(1, "X", type, length, decimals), nullptr);
  EXPECT_EQ(Error(), "Neznámý typ položky");
}

// One character field of 10 and three records: 99 bytes, header 65,
// record 11, the date bytes of the save (years since 1900), the padding of
// the values, and the same table back from the file.
TEST_F(DbfTable, SavedFileAndItsDateBytesPaddingAndOpen) {
  // A structure without fields is refused. The tests here call CheckStructure after the last field
  // and before the first record.
  EXPECT_FALSE(Table.CheckStructure());
  EXPECT_EQ(Error(), "Žádná položka není nadefinována");
  Add("JMENO", vi_arxb::ftCharacter, 10);
  Add("HODNOTA", vi_arxb::ftNumeric, 6, 1);
  ASSERT_TRUE(Table.CheckStructure());
  EXPECT_FALSE(Table.DeleteRecord());
  EXPECT_EQ(Error(), "Žádný záznam neexistuje");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Table.AppendRecord());
  Put(1, "JMENO", "ABC");
  Put(2, "HODNOTA", "12.5");
  // Eighteen characters go into a field of ten: the call succeeds and keeps the first ten. Text is
  // padded on the right, while the number 12.5 is set to the right of its six places.
  Put(3, "JMENO", "DLOUHE JMENO NAVIC");
  EXPECT_EQ(Value(1, "JMENO"), "ABC       ");
  EXPECT_EQ(Value(2, "HODNOTA"), "  12.5");
  EXPECT_EQ(Value(3, "JMENO"), "DLOUHE JME") << "cut at the field's length";
  // The third record is the one just appended, so 0 does not stand for the current record.
  EXPECT_EQ(Value(0, "JMENO"), "ABC       ") << "record 0 reads record 1";
  char out[8] = {};
  EXPECT_FALSE(Table.GetFieldValue(1, 3, "NONE", 7, out));
  EXPECT_EQ(Error(), "Neznámé jméno položky : 'NONE'");
  {
    // The clock lives just for this block. The second half of the test installs another with a
    // different year.
    CFixedClock clock(2005, 3, 15);
    ASSERT_TRUE(Save("t.dbf")) << Error();
  }
  const std::string b = FileBytes(Dir / "t.dbf");
  // 32 bytes of header, two descriptors of 32 and the closing 0x0D make 97. A record is its mark,
  // 10 and 6, that is 17, so three take 51. With the end mark the file has 149 bytes.
  ASSERT_EQ(b.size(), 32u + 2 * 32 + 1 + 3 * 17 + 1);
  // 2005 less 1900 is 105. The bytes looked at as numbers here are below 128, so they read the
  // same whether char is signed or not.
  EXPECT_EQ(std::vector<int>({b[1], b[2], b[3]}), (std::vector<int>{105, 3, 15}));
  EXPECT_EQ(b[8] | b[9] << 8, 97);
  EXPECT_EQ(b[10], 17);
  // The length 11 has to be given, as the literal holds zeros: the name fills places 0 to 4, a
  // zero stands at 5, blanks at 6 to 9 and the last zero at 10.
  EXPECT_EQ(b.substr(32, 11), std::string("JMENO\0    \0", 11)) << "zero, blanks to 9, zero at 10";
  // The last of the 97 header bytes; the first record begins right after it.
  EXPECT_EQ(b[96], 0x0D);
  EXPECT_EQ(b.back(), 0x1A);
  EXPECT_FALSE(fs::exists(Dir / "t.dbf$")) << "the saving file took the table's name";
  // A second table reads the file, since the first still holds the same values in memory and would
  // prove nothing about the saving. Opening leaves record 1 current.
  CDBFTable back;
  back.SetFileRedirection(nullptr);
  const std::string p = Path("t.dbf");
  ASSERT_TRUE(back.Open(qk::DWORD(p.size()), p.c_str())) << back.LastError;
  EXPECT_EQ(back.GetRecordCount(), 3u);
  EXPECT_EQ(back.GetRecordNumber(), 1u);
  char v[16] = {};
  ASSERT_TRUE(back.GetFieldValue(2, 7, "HODNOTA", 15, v));
  EXPECT_STREQ(v, "  12.5");
  back.Done();

  // One character field of 10 and three records is the 99-byte file.
  Table.Reset();
  Add("A", vi_arxb::ftCharacter, 10);
  ASSERT_TRUE(Table.CheckStructure());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Table.AppendRecord());
  CFixedClock clock(1999, 3, 15);
  ASSERT_TRUE(Save("u.dbf"));
  const std::string u = FileBytes(Dir / "u.dbf");
  // 32 + 32 + 1 is the header of 65, three records of 1 + 10 take 33, and the end mark is the last
  // byte.
  EXPECT_EQ(u.size(), 99u);
  EXPECT_EQ(u[8], 65);
  EXPECT_EQ(u[10], 11);
  EXPECT_EQ(std::vector<int>({u[1], u[2], u[3]}), (std::vector<int>{99, 3, 15}));
}

TEST_F(DbfTable, NavigationInsertAndDelete) {
  Add("N", vi_arxb::ftNumeric, 4);
  ASSERT_TRUE(Table.CheckStructure());
  // With no records there is no valid number, not even 1.
  EXPECT_FALSE(Table.GoToRecord(1));
  EXPECT_EQ(Error(), "Neplatné číslo záznamu");
  for (const char* v : {"1", "2", "3"}) {
    ASSERT_TRUE(Table.AppendRecord());
    Put(Table.GetRecordNumber(), "N", v);
  }
  // Moving takes numbers from 1 to the count, so 0 is refused here although reading a value
  // accepts it. The refused moves leave record 3 current, which is why NextRecord then fails.
  EXPECT_FALSE(Table.GoToRecord(0));
  EXPECT_FALSE(Table.GoToRecord(4));
  EXPECT_FALSE(Table.NextRecord());
  EXPECT_EQ(Error(), "Nelze nastavit následující záznam");
  ASSERT_TRUE(Table.GoToRecord(1));
  EXPECT_FALSE(Table.PrevRecord());
  EXPECT_EQ(Error(), "Nelze nastavit předchozí záznam");
  ASSERT_TRUE(Table.GoToRecord(2));
  // The blank record goes in before the current one: 1, 2, 3 becomes 1, blank, 2, 3, and the old
  // second record is now the third.
  ASSERT_TRUE(Table.InsertRecord());
  EXPECT_EQ(Table.GetRecordNumber(), 2u) << "the new blank record";
  EXPECT_EQ(Value(2, "N"), "    ");
  EXPECT_EQ(Value(3, "N"), "   2");
  // Removes the blank record and restores 1, 2, 3. Deleting the third next leaves no record at
  // that number, so the current one steps back to 2.
  ASSERT_TRUE(Table.DeleteRecord());
  ASSERT_TRUE(Table.GoToRecord(3));
  ASSERT_TRUE(Table.DeleteRecord());
  EXPECT_EQ(Table.GetRecordNumber(), 2u) << "deleting the last of three";
  ASSERT_TRUE(Table.DeleteAllRecords());
  // The fields survive DeleteAllRecords: a record can be appended without checking the structure
  // again.
  ASSERT_TRUE(Table.AppendRecord());
  ASSERT_TRUE(Table.DeleteRecord());
  EXPECT_EQ(Table.GetRecordNumber(), 0u) << "deleting the only one";
  EXPECT_EQ(Table.GetRecordCount(), 0u);
  // The block grows by whole 64 KB units.
  for (int i = 0; i < 30000; ++i) ASSERT_TRUE(Table.AppendRecord());
  // A record of this table is 5 bytes, its mark and four places. 30000 of them are 150000 bytes,
  // two whole units of 65536 and a rest, hence 3.
  EXPECT_EQ(Table.BlockUnits, 30000u * 5 / 65536 + 1);
}

TEST_F(DbfTable, FindAndFindNext) {
  Add("JMENO", vi_arxb::ftCharacter, 12);
  ASSERT_TRUE(Table.CheckStructure());
  // Records 1, 3 and 4 hold the wanted word in different case, also in the letter Č, which plain
  // ASCII folding would not match.
  for (const char* v : {"Čerpadlo 1", "ventil", "ČERPADLO 2", "čerpadlo 1"}) {
    ASSERT_TRUE(Table.AppendRecord());
    const std::string s = w32::Utf8ToCp1250(v);
    Put(Table.GetRecordNumber(), "JMENO", s.c_str());
  }
  const std::string wanted = w32::Utf8ToCp1250("čerpadlo");
  ASSERT_TRUE(Table.Find(5, "JMENO", qk::DWORD(wanted.size()), wanted.c_str(), true, true));
  EXPECT_EQ(Table.GetRecordNumber(), 1u);
  ASSERT_TRUE(Table.FindNext());
  EXPECT_EQ(Table.GetRecordNumber(), 3u);
  ASSERT_TRUE(Table.FindNext());
  EXPECT_EQ(Table.GetRecordNumber(), 4u);
  // The search ends at the last record and does not start over at record 1.
  EXPECT_FALSE(Table.FindNext());
  EXPECT_EQ(Error(), "Záznam nebyl nalezen");
  // Record 2 lies before the last hit, so Find begins at the top and not at the current record.
  // The stored value has six blanks after the word, and these do not spoil the match of a whole
  // value.
  ASSERT_TRUE(Table.Find(5, "JMENO", 6, "ventil", false, false));
  EXPECT_EQ(Table.GetRecordNumber(), 2u);
  EXPECT_FALSE(Table.Find(5, "JMENO", 3, "vent", false, false)) << "the whole value without substring";
}

// Receives the table's completion command.
class CSortReceiver : public view::CEventHandler {
 public:
  // A count and not a flag: the wait below is for exactly one completion.
  int Done = 0;
  void ReceiveEvent(vcore::TEvent* e) override {
    // 77 is the command the test hands to StartSort; other broadcasts that reach the handler are
    // passed over.
    if (e->Kind == vcore::evBroadcast && e->Code == 77) ++Done;
  }
};

TEST_F(DbfTable, SortsByTheKeyAndDirectionListsAndRefusesWorkMeanwhile) {
  Add("NAME", vi_arxb::ftCharacter, 4);
  Add("DATE", vi_arxb::ftDate, 8);
  ASSERT_TRUE(Table.CheckStructure());
  // No pair of name and date occurs twice, so sorting by both leaves one possible order. The cases
  // run one after another on the same table, each starting from the order the last one left.
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"B", "20050101"}, {"A", "20040101"}, {"B", "20060101"}, {"A", "20030101"}};
  for (const auto& [n, d] : rows) {
    ASSERT_TRUE(Table.AppendRecord());
    Put(Table.GetRecordNumber(), "NAME", n);
    Put(Table.GetRecordNumber(), "DATE", d);
  }
  // Shortens the table to one string: the record A, 20040101 gives the letter A and characters 2
  // and 3 of the date, so "A04 ".
  const auto order = [&] {
    std::string s;
    for (qk::DWORD r = 1; r <= 4; ++r) s += Value(r, "NAME").substr(0, 1) + Value(r, "DATE").substr(2, 2) + " ";
    return s;
  };
  struct Case {
    const char* keys;
    const char* directions;
    qk::DWORD keyCount;
    const char* sorted;  // NAME and the year of DATE
  };
  // Directions go with the keys in turn: "A,D" sorts names upwards and dates downwards within a
  // name. A single "d" holds for the second key too, and no direction means upwards. Without a
  // comma "NAME DATE" counts as one key; for that case the order is not compared.
  for (const Case& c : std::vector<Case>{{"NAME, DATE", "A,D", 2, "A04 A03 B06 B05 "},
                                         {"name,date", "d", 2, "B06 B05 A04 A03 "},
                                         {"DATE", "", 1, "A03 A04 B05 B06 "},
                                         {"NAME DATE", "D", 1, ""}}) {
    // A new receiver for each case, so its count starts at zero. It is handed over by address and
    // has to stay alive until the completion has come.
    CSortReceiver receiver;
    ASSERT_TRUE(Table.StartSort(qk::DWORD(std::strlen(c.keys)), c.keys, qk::DWORD(std::strlen(c.directions)),
                                c.directions, 1, 4, &receiver, 77))
        << c.keys << ": " << Error();
    ASSERT_NE(Table.Sorter, nullptr);
    EXPECT_EQ(Table.Sorter->KeyCount(), c.keyCount) << c.keys;
    // The checks on a busy table stand before the pumping, because after the completion the table
    // is idle again. Appending, closing and a second sort are refused, and the record count does
    // not move.
    EXPECT_FALSE(Table.IsIdle());
    EXPECT_FALSE(Table.AppendRecord());
    EXPECT_EQ(Error(), "Právě probíhá řazení databáze");
    EXPECT_EQ(Table.GetRecordCount(), 4u);
    EXPECT_FALSE(Table.CanClose());
    EXPECT_FALSE(Table.StartSort(4, "NAME", 0, "", 1, 4, &receiver, 77));
    ASSERT_TRUE(vtest::PumpUntil([&] { return receiver.Done == 1; })) << c.keys;
    EXPECT_TRUE(Table.IsIdle());
    EXPECT_TRUE(Table.CanClose());
    if (c.sorted[0] != 0) {
      EXPECT_EQ(order(), c.sorted) << c.keys;
    }
  }
  struct Refused {
    const char* keys;
    const char* directions;
    const char* message;
  };
  // The keys and directions are checked before anything starts: a wrong second key stops the sort
  // although the first is good. No completion follows, so no receiver is given.
  for (const Refused& r : std::vector<Refused>{{"  ", "", "Není definován klíč pro řazení"},
                                              {"NAME, WHO", "", "Neznámé jméno položky : 'WHO'"},
                                              {"NAME", "X", "Neplatný znak v definici směru řazení : 'X'"}}) {
    EXPECT_FALSE(Table.StartSort(qk::DWORD(std::strlen(r.keys)), r.keys, qk::DWORD(std::strlen(r.directions)),
                                 r.directions, 1, 4, nullptr, 0));
    EXPECT_EQ(Error(), r.message);
    EXPECT_TRUE(Table.IsIdle());
  }
}

// Files of other programs and damaged ones: a larger header (the records
// start at its length), a truncated file, lengths that do not add up, an
// unknown type, a record count beyond the limit; a refused file leaves the
// table reset.
TEST_F(DbfTable, FilesFromOutside) {
  // Builds a file with one descriptor of length 3, so 4 is the record length that fits. The header
  // and record lengths, the count, the type and the number of record bytes can each be made to
  // disagree with it.
  const auto file = [&](const char* name, std::uint16_t headerLength, std::uint32_t count, std::uint16_t recordLength,
                        char type, std::size_t recordBytes) {
    utilkit::TDbfHeader h;
    h.UpdateYear = 2005, h.UpdateMonth = 3, h.UpdateDay = 15;
    h.RecordCount = count, h.HeaderLength = headerLength, h.RecordLength = recordLength;
    // Room for the header and one descriptor whatever the length says.
    std::string b(std::max<std::size_t>(headerLength, 65), '\0');
    utilkit::WriteDbfHeader(h, reinterpret_cast<std::uint8_t*>(b.data()));
    utilkit::TDbfField f;
    std::strcpy(f.Name, "A");
    f.Type = type;
    f.Length = 3;
    utilkit::WriteDbfField(f, reinterpret_cast<std::uint8_t*>(b.data()) + 32);
    b[64] = 0x0D;
    // A blank as the record's mark, then b, c and d: eight bytes make two records that both read
    // "bcd". No end mark is written, and big.dbf opens without one.
    for (std::size_t i = 0; i < recordBytes; ++i) b += i % 4 == 0 ? ' ' : char('a' + i % 4);
    std::ofstream(Dir / name, std::ios::binary) << b;
    return Path(name);
  };
  // Between the descriptor's end at 65 and the header's length of 263 lie zeros. Records read from
  // 65 would show those zeros instead of "bcd".
  ASSERT_TRUE(Open(file("big.dbf", 263, 2, 4, 'C', 8))) << Error();
  EXPECT_EQ(Table.GetRecordCount(), 2u);
  EXPECT_EQ(Value(2, "A"), "bcd") << "the records start at the header's length";
  struct Bad {
    const char* name;
    std::uint16_t headerLength;
    std::uint32_t count;
    std::uint16_t recordLength;
    char type;
    std::size_t bytes;
    const char* message;
  };
  // Three records of 4 need 12 bytes and short.dbf has 11; sum.dbf claims 5 where the mark and
  // field give 4; small.dbf claims a header shorter than the fixed 32 bytes. The oversized count
  // has its own message although that file is also far too short, so it is tested before the
  // file's size.
  for (const Bad& b : std::vector<Bad>{{"short.dbf", 65, 3, 4, 'C', 11, "Chybný soubor"},
                                       {"sum.dbf", 65, 1, 5, 'C', 5, "Chybný soubor"},
                                       {"type.dbf", 65, 1, 4, 'Q', 4, "Neznámý typ položky"},
                                       {"many.dbf", 65, 0x80000000u, 4, 'C', 4, "Příliš mnoho záznamů v souboru"},
                                       {"small.dbf", 20, 0, 4, 'C', 0, "Chybný soubor"}}) {
    EXPECT_FALSE(Open(file(b.name, b.headerLength, b.count, b.recordLength, b.type, b.bytes))) << b.name;
    EXPECT_EQ(Error(), b.message) << b.name;
    // big.dbf left two records in the table, so the first refused file also shows that an earlier
    // content is cleared.
    EXPECT_EQ(Table.GetRecordCount(), 0u) << b.name;
    EXPECT_TRUE(Table.Fields.IsEmpty()) << b.name;
  }
  // Creates a file of no bytes. It can be opened but has no header, so its message differs from
  // that of a missing file.
  std::ofstream(Dir / "empty.dbf", std::ios::binary);
  EXPECT_FALSE(Open(Path("empty.dbf")));
  EXPECT_EQ(Error(), "Chybný soubor");
  EXPECT_FALSE(Open(Path("none.dbf")));
  EXPECT_EQ(Error(), "Nelze otevřít soubor");
}

// A save that cannot write leaves the old file as it was.
TEST_F(DbfTable, AFailedSaveKeepsTheOldFile) {
  Add("A", vi_arxb::ftCharacter, 3);
  ASSERT_TRUE(Table.CheckStructure());
  ASSERT_TRUE(Table.AppendRecord());
  ASSERT_TRUE(Save("keep.dbf"));
  const std::string before = FileBytes(Dir / "keep.dbf");
  // The saving file's place is taken by a folder: it cannot be created.
  fs::create_directories(Dir / "keep.dbf$");
  // The second record makes the table differ from the file, so a save that had touched the file
  // would show in the comparison.
  ASSERT_TRUE(Table.AppendRecord());
  EXPECT_FALSE(Save("keep.dbf"));
  EXPECT_EQ(Error(), "Nelze založit soubor");
  EXPECT_EQ(FileBytes(Dir / "keep.dbf"), before);
}

// A name with Czech letters (code page 1250, as the system's names are)
// is saved under that name and opens again.
TEST_F(DbfTable, ANameWithCzechLettersIsSavedUnderIt) {
  Add("A", vi_arxb::ftCharacter, 3);
  ASSERT_TRUE(Table.CheckStructure());
  ASSERT_TRUE(Table.AppendRecord());
  Put(1, "A", "ABC");
  // The test's path is UTF-8 and the table takes code page 1250, so the whole path is converted,
  // here and for opening.
  const std::string name = w32::Utf8ToCp1250(Path("směna_ř.dbf"));
  ASSERT_TRUE(Table.Save(qk::DWORD(name.size()), name.c_str())) << Error();
  ASSERT_TRUE(fs::exists(Dir / "směna_ř.dbf"));
  // One entry in the folder means that no saving file stayed behind and that no second file
  // appeared under a misread name.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
  Table.Done();
  ASSERT_TRUE(Open(name)) << Error();
  EXPECT_EQ(Value(1, "A"), "ABC");
}

// The table shown in the dBase browser of a DataView folder of the tests'
// own, or of an empty one.
class DbfBrowser : public DbfTable {
 protected:
  // The base goes first, since it makes the folder and the table used here. The variable tells the
  // DataView library where to copy the bytes it is given, so a browser that is never opened leaves
  // no such file.
  void SetUp() override {
    DbfTable::SetUp();
    vdata::Init_();
    Received = Dir / "received";
    setenv("QK_VI_STORE_TEST_RECEIVED", Received.c_str(), 1);
    Add("JMENO", vi_arxb::ftCharacter, 8);
    ASSERT_TRUE(Table.CheckStructure());
    ASSERT_TRUE(Table.AppendRecord());
    Put(1, "JMENO", "PUMPA");
    // Where the temporary file is made: the table's folder.
    Redirection.InitTable();
    std::strncpy(Redirection.defaultDir, (Dir.string() + "/").c_str(), sizeof Redirection.defaultDir - 1);
    // The redirection is handed over by address, so it is a member of the fixture and not a local
    // of SetUp.
    Table.SetFileRedirection(&Redirection);
  }
  // The list of DataViews and the environment belong to the whole process, so both are put back
  // before the base clears the folder; otherwise later tests would find this test's browsers.
  void TearDown() override {
    unsetenv("QK_VI_STORE_TEST_RECEIVED");
    vdata::DataViewBase->Scan(QK_RUN_DIR);
    DbfTable::TearDown();
  }
  // The name is passed with its highest index and not its length, 9 for the ten characters of
  // recept.dbf. It must not be empty, as the subtraction would wrap round.
  vwin::CWindow* Show(const char* name) {
    return vi_arxb::ShowTableInBrowser(qk::DWORD(std::strlen(name)) - 1, name, Table);
  }
  // Looks at the view itself, then goes depth first through the children and returns the first
  // DataView. A null view gives null.
  static vdata::CDataView* FindDataView(view::CView* v) {
    if (auto* dv = dynamic_cast<vdata::CDataView*>(v)) return dv;
    if (auto* node = dynamic_cast<view::CNodeView*>(v))
      for (view::CView* c : node->Children())
        if (vdata::CDataView* found = FindDataView(c)) return found;
    return nullptr;
  }
  // Looks at the names in this one folder and not in those below it.
  static bool TemporaryLeft(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find("$@$@") != std::string::npos) return true;
    return false;
  }

  fs::path Received;
  FIOR::CRed2A Redirection;
};


TEST_F(DbfBrowser, TheBrowserGetsTheTableUnderTheCallersNameAndTheTemporaryFileGoes) {
  ASSERT_GT(vdata::DataViewBase->Scan(VI_STORE_TEST_DATAVIEWS), 0u);
  std::unique_ptr<view::CBackground> background;
  // A background is made just when none exists. The pointer is declared before the window, so it
  // outlives the window, which is deleted inside the test.
  if (view::PBackground == nullptr) background = std::make_unique<view::CBackground>();
  // An ordinary save of the same table gives the bytes to compare with what the browser received.
  ASSERT_TRUE(Save("expected.dbf"));
  vwin::CWindow* window = Show("C:\\Data\\recept.dbf");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(FileBytes(Received), FileBytes(Dir / "expected.dbf"));
  vdata::CDataView* view = FindDataView(window);
  ASSERT_NE(view, nullptr);
  // The caption carries the bare file name, while both name fields keep the caller's whole path.
  // Neither shows the temporary file the browser was really given.
  EXPECT_EQ(view->Caption, "Browser recept.dbf");
  EXPECT_STREQ(view->FileName, "C:\\Data\\recept.dbf");
  EXPECT_STREQ(view->FileName2, "C:\\Data\\recept.dbf");
  EXPECT_TRUE(window->IsVisible());
  // Checked while the window is still open: the temporary file is gone once the table is shown,
  // not when the browser closes.
  EXPECT_FALSE(TemporaryLeft(Dir));
  window->Done();
  delete window;
}

TEST_F(DbfBrowser, WithoutABrowserOrAFolderNothingIsShownAndNothingStays) {
  const fs::path empty = Dir / "no_dataviews";
  fs::create_directories(empty);
  // Scanning an empty folder leaves no DataView to choose, so the call returns null before any
  // file could be received.
  vdata::DataViewBase->Scan(empty.string());
  EXPECT_EQ(Show("recept.dbf"), nullptr);
  EXPECT_FALSE(fs::exists(Received));
  EXPECT_FALSE(TemporaryLeft(Dir));
  // A temporary file that cannot be written: no DataView is asked.
  ASSERT_GT(vdata::DataViewBase->Scan(VI_STORE_TEST_DATAVIEWS), 0u);
  // The folder "missing" is never created, so no file can be made in it. With a browser available
  // again, the absent received file shows that it was not asked.
  std::strncpy(Redirection.defaultDir, (Dir / "missing" / "").string().c_str(), sizeof Redirection.defaultDir - 1);
  EXPECT_EQ(Show("recept.dbf"), nullptr);
  EXPECT_FALSE(fs::exists(Received));
}

}  // namespace
