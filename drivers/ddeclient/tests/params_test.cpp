// The parameter file and the channel model: what the reader takes and
// refuses with which message, the blocks and their names, the item tree,
// data_sep and the block plan.
#include <gtest/gtest.h>

#include "qk/cp1250.h"
#include "testutil.h"
#include "w32/codepage.h"

namespace {

using namespace ddeclient_test;

// Each test hands a parameter text to the driver through the fixture's Read, then looks at what
// came of it: the sorted channel table, the block tree, the item lookup or the refusal message.
// Server puts the required [server] section in front of a test's own lines, so a case holds just
// what it is about. The block plan tests go a step further: they set request and status flags by
// hand, call MakeBlockPlan and read back the Wanted marks and the single-access status bits.
// Several tests read more than one file with the same driver, so a read has to replace the table
// that the one before it left.
class ParameterFile : public DriverTest {};

TEST_F(ParameterFile, DefinitionsAndTheirMessages) {
  const std::string err = "Chyba v souboru parametrů"_cz;
  const struct {
    const char* Channels;
    const char* Message;  // empty: accepted
  } cases[] = {
      {"5 = real input, 'TEMP'", ""},
      {"5 = real, 'TEMP'", "Kanál: 5 - chybí směr"},
      {"0 = real input, 'A'", " - neplatné číslo kanálu: "},
      {"1000000 = real input, 'A'", " - neplatné číslo kanálu: "},
      {"x = real input, 'A'", " - neplatné číslo kanálu: "},
      {"999999 = real input, 'A'", ""},
      {"7 = string output item, 'X'", ""},
      {"7 = string input item, 'X'", "Kanál: 7 -  - nelze použít  - item"},
      {"7 = real input item, 'X'", "Kanál: 7 -  - nelze použít  - item"},
      {"7 = real output advise, 'X'", "Kanál: 7 -  - nelze použít  - advise"},
      {"3 = real input threshold 2, 'A'", "Kanál: 3 - threshold je přípustný pouze u bloků"},
      {"3 = real input timeout x, 'A'", "Kanál: 3 - očekáváno číslo (délka prodlevy)"},
      {"3 = block input threshold x, 'A'", "Kanál: 3 - očekáváno číslo (práh)"},
      {"3 = 'real' input, 'A'", "Kanál: 3 - Očekáván typ"},
      {"3 = float input, 'A'", "Kanál: 3 -  - neznámé slovo:  - float"},
      {"3 = REAL input, 'A'", "Kanál: 3 -  - neznámé slovo:  - REAL"},
      {"3 = real input", "Kanál: 3 - Nedefinována položka pro kanál "},
      {"3 = real input,", "Kanál: 3 - Nedefinována položka pro kanál "},
      {"3 = real input 'A'", "Kanál: 3 -  - neznámé slovo:  - A"},
  };
  // One driver reads all the cases in turn, so an accepted line after a refused one also shows
  // that a refusal leaves nothing behind that spoils the next read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Channels);
    const bool ok = Read(Server("[channels]\n" + std::string(c.Channels) + "\n"));
    EXPECT_EQ(c.Message[0] == 0, ok);
    if (c.Message[0] != 0) {
      // The whole message is compared, prefix included. The driver writes it in code page 1250
      // while the table above is UTF-8, so each expected text is converted first.
      EXPECT_EQ(err + w32::Utf8ToCp1250(c.Message), message);
    }
  }
}

// The second Read near the end depends on the values the first one set, so the order of the reads
// in this test matters.
TEST_F(ParameterFile, ServerSectionAndFile) {
  EXPECT_TRUE(Read(Server()));
  // A file without a [channels] section is accepted and gives an empty table.
  EXPECT_EQ(0u, driver->ChannelCount);
  EXPECT_FALSE(Read("[server]\nname = Plant\n"));
  EXPECT_EQ("Chyba v souboru parametrů (chybí označení jména služby)"_cz, std::string(message));
  std::strcpy(driver->ParameterFile, (TestFolder() / "missing.par").c_str());
  EXPECT_FALSE(driver->ReadParameters(sizeof message - 1, message));
  EXPECT_EQ("Nelze otevřít parametrický soubor"_cz, std::string(message));
  // Keys, defaults and units.
  ASSERT_TRUE(Read(Server("connect_timeout = 7\nreconnect_timeout = 3\noperation_timeout = 4\nrequest_limit = 2\n"
                          "decimal_char = ,x\ntrue_text = ON\nfalse_text = OFF\nitem_sep = /\ndriver_crash = TRUE\n")));
  const TSettings& s = driver->Settings;
  // Times in the file are multiplied by 100 when stored: connect_timeout = 7 becomes 700, and 3
  // and 4 become 300 and 400.
  EXPECT_EQ(700u, s.ConnectTimeout);
  EXPECT_EQ(300u, s.ReconnectTimeout);
  EXPECT_EQ(400u, s.OperationTimeout);
  // The file names neither reconnect_attempts nor operation_attempts, so 20 and 3 are the
  // defaults. The pump's tests count on both.
  EXPECT_EQ(20u, s.ReconnectAttempts);
  EXPECT_EQ(3u, s.OperationAttempts);
  EXPECT_EQ(2u, s.RequestLimit);
  // Only the first character of ",x" is taken.
  EXPECT_EQ(',', s.DecimalChar);
  EXPECT_STREQ("ON", s.TrueText);
  EXPECT_EQ('/', s.ItemSep);
  EXPECT_TRUE(s.DriverCrash);
  EXPECT_STREQ("Plant", s.Name);
  EXPECT_STREQ("Line", s.Topic);
  // A value that does not convert leaves the setting; reconnect_attempts = 0
  // switches reconnecting off; booleans take any case.
  EXPECT_NE(0, driver->ReconnectEnabled.load());
  ASSERT_TRUE(Read(Server("connect_timeout = soon\noperation_attempts = -\nreconnect_attempts = 0\n"
                          "run_service = true\nmassage_timestamp = yes\n")));
  EXPECT_EQ(700u, s.ConnectTimeout) << "as the file before set it";
  // "-" is no number, so this setting stays at 3. The "0" for reconnect_attempts does convert and
  // is stored, which is why the two lines end differently.
  EXPECT_EQ(3u, s.OperationAttempts);
  EXPECT_EQ(0u, s.ReconnectAttempts);
  EXPECT_EQ(0, driver->ReconnectEnabled.load());
  EXPECT_TRUE(s.RunService);
  EXPECT_FALSE(s.MessageTimestamp) << "an unreadable boolean is FALSE";
}

// The numbers are deliberately out of order in the file (5, 3, 4, 6), so the order check below
// proves that the reader sorts.
TEST_F(ParameterFile, ChannelRecords) {
  ASSERT_TRUE(Read(Server("[channels]\n5 = real input, 'TEMP'\n3 = real input timeout 5, 'A'\n"
                          "4 = longint output, 'PLC::1'\n6 = integer input,   plain item  \n")));
  ASSERT_EQ(4u, driver->ChannelCount);
  EXPECT_EQ(vtReal64, Ch(5).Type);
  EXPECT_EQ(dfInput, Ch(5).Definition);
  EXPECT_STREQ("TEMP", Ch(5).Item);
  EXPECT_EQ(0u, Ch(5).Timeout);
  EXPECT_EQ(500u, Ch(3).Timeout);
  // The item name is the part before "::", so 'PLC::1' gives "PLC".
  EXPECT_STREQ("PLC", Ch(4).Item);
  // An item without quotes loses the blanks around it but keeps the one inside.
  EXPECT_STREQ("plain item", Ch(6).Item);
  // The table is sorted.
  for (DWORD i = 1; i < driver->ChannelCount; ++i) EXPECT_LT(driver->Channels[i - 1].Number, driver->Channels[i].Number);
  // 2 lies below the smallest number and 7 above the largest, so the lookup is tried past both
  // ends of the table.
  EXPECT_EQ(kNotFound, driver->FindIndex(2));
  EXPECT_EQ(kNotFound, driver->FindIndex(7));
}

TEST_F(ParameterFile, LookupBeyondTheLinearScan) {
  std::string channels = "[channels]\n";
  for (int n = 1; n <= 30; ++n) channels += std::to_string(n * 3) + " = real input, 'I" + std::to_string(n) + "'\n";
  ASSERT_TRUE(Read(Server(channels)));
  // Channel 3k stands at index k - 1: 3 is found at 0 and 90 at 29. The numbers between, such as
  // 4, and those outside, 1, 2 and 91, must give kNotFound.
  for (DWORD n = 1; n <= 91; ++n) EXPECT_EQ(n % 3 == 0 && n <= 90 ? n / 3 - 1 : kNotFound, driver->FindIndex(n)) << n;
}

TEST_F(ParameterFile, ConflictingNumbers) {
  // "05" and "5" are the same number. The message quotes the number as the file spells it.
  EXPECT_FALSE(Read(Server("[channels]\n5 = real input, 'A'\n 05 = real input, 'B'\n")));
  EXPECT_EQ("Konflikt čísla kanálu: 05"_cz, std::string(message));
  // The block hands out numbers from 10 upwards: x gets 10 and y gets 11, which the channel list
  // has already taken. The message names the section's key, y, because that line carries no number
  // of its own.
  EXPECT_FALSE(Read(Server("[channels]\n11 = real input, 'A'\n10 = block input, 'P::10'\n[P::10]\nx = real, 'x'\n"
                           "y = real, 'y'\n")));
  EXPECT_EQ("Konflikt čísla kanálu: y"_cz, std::string(message));
  EXPECT_EQ(0u, driver->ChannelCount);
}

// Keys in a block's section are only labels. Numbers run on from the block's own: a, b and c get
// 10, 11 and 12, and the nested block d starts at 13, so e is channel 13.
TEST_F(ParameterFile, BlocksNamesAndItemTree) {
  ASSERT_TRUE(Read(Server("[channels]\n10 = block input, 'P::10'\n20 = real input advise, 'T'\n"
                          "[P::10]\na = real, 'x'\nb = real, 'y'\nc = real, 'z'\n"
                          "d = block output, 'U::1'\n[U::1]\ne = integer, 'w'\n")));
  ASSERT_EQ(7u, driver->ChannelCount);  // 10..13, 20, two block records
  for (DWORD n : {10u, 11u, 12u}) {
    EXPECT_EQ(DWORD(dfInput | dfInBlockSection), Ch(n).Definition) << n;
  }
  // The nested block states its own direction, and its channel follows that one, not the outer
  // block's input.
  EXPECT_EQ(DWORD(dfOutput | dfInBlockSection), Ch(13).Definition);
  TChannel& p = Ch(kFirstBlockId);
  EXPECT_EQ(vtNone, p.Type);
  EXPECT_TRUE(p.IsBlockRecord());
  EXPECT_STREQ("P", p.Item);
  // Names are joined with a dot from the outside in, without the "::" part: 'U::1' within 'P::10'
  // becomes "P.U", and its item 'w' becomes "P.U.w".
  EXPECT_STREQ("P.U", Ch(kFirstBlockId + 1).Item);
  ASSERT_EQ(1u, driver->Blocks.size());
  const CBlockElem& block = *driver->Blocks[0];
  // The count takes in the nested block's channel: 10 to 12 and 13 make four, one unbroken run
  // starting at First.
  EXPECT_EQ(4u, block.ChannelCount);
  EXPECT_EQ(&Ch(10), block.First);
  EXPECT_EQ(&p, block.Record);
  EXPECT_EQ("P.x", driver->ChannelItemName(10));
  EXPECT_EQ("P.z", driver->ChannelItemName(12));
  EXPECT_EQ("P.U.w", driver->ChannelItemName(13));
  EXPECT_EQ("T", driver->ChannelItemName(20));
  for (const char* name : {"P", "P.U", "P.x", "P.y", "P.z", "P.U.w", "T"}) EXPECT_NE(nullptr, driver->FindItem(name)) << name;
  EXPECT_EQ(ikBlock, driver->FindItem("P")->Kind);
  EXPECT_EQ(&Ch(11), driver->FindItem("P.y")->Record);
  EXPECT_EQ(nullptr, driver->FindItem("p.y"));  // exact comparison
  EXPECT_EQ(nullptr, driver->FindItem("x"));
}

// There is no [Q::1] section. The file is still accepted, but the block goes without leaving a
// record, so channel 5 is the only entry.
TEST_F(ParameterFile, MissingBlockSectionDropsTheBlock) {
  ASSERT_TRUE(Read(Server("[channels]\n10 = block input, 'Q::1'\n5 = real input, 'A'\n")));
  EXPECT_EQ(1u, driver->ChannelCount);
  EXPECT_TRUE(driver->Blocks.empty());
}

// A section that contains itself, directly or by way of another, must be refused, or the expansion
// would never end. The message gives the number reached by then: in the first file a has taken 10,
// so the repeat is met at 11; in the second no channel has used a number, so it is still 1.
TEST_F(ParameterFile, CyclicSectionsFail) {
  EXPECT_FALSE(Read(Server("[channels]\n10 = block input, 'P::10'\n[P::10]\na = real, 'x'\nb = block, 'P::10'\n")));
  EXPECT_EQ("Chyba v souboru parametrůKanál: 11 -  - nelze použít  - P::10"_cz, std::string(message));
  EXPECT_FALSE(Read(Server("[channels]\n1 = block input, 'A'\n[A]\nx = block, 'B'\n[B]\ny = block, 'A'\n")));
  EXPECT_EQ("Chyba v souboru parametrůKanál: 1 -  - nelze použít  - A"_cz, std::string(message));
  EXPECT_EQ(0u, driver->ChannelCount);
}

TEST_F(ParameterFile, DuplicateItemIsLogged) {
  ASSERT_TRUE(Read(Server("[channels]\n5 = real input, 'TEMP'\n6 = real input, 'TEMP'\n")));
  const auto log = TakeLog();
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ("DDE: Položka redefinována - kanál 6"_cz, log[0]);
  EXPECT_EQ(&Ch(5), driver->FindItem("TEMP")->Record);
  // Advised data for the item reaches only the first.
  EXPECT_TRUE(driver->DataAdvised(255, "TEMP", "7", 2, kCfText, 0));
  EXPECT_EQ(7.0, Ch(5).Input.LongReal);
  EXPECT_EQ(0.0, Ch(6).Input.LongReal);
}

TEST(DataSeparator, ValuesAndAllowedBytes) {
  const struct {
    const char* Value;
    const char* Separator;
  } cases[] = {{"0D0A", "\r\n"}, {"3B", ";"}, {"2C", ""}, {"41", ""}, {"9", ""}, {" 3b3a ", ";:"},
               {"7C260D", "|&\r"}, {"0D2C0A", "\r"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    // The buffer starts full of 0xFF, so the length comes out right only if ParseDataSep writes
    // the terminator itself. The last case shows that parsing stops at the first byte not allowed:
    // in 0D2C0A the comma ends it and the 0A is not taken.
    BYTE sep[kDataSepMax + 1] = {0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(ParseDataSep(c.Value, sep));
    EXPECT_EQ(std::string(c.Separator), std::string(reinterpret_cast<char*>(sep), DataSepLength(sep)));
  }
  BYTE sep[kDataSepMax + 1] = {};
  // A blank value returns false, unlike "2C" above, which returns true with an empty separator.
  EXPECT_FALSE(ParseDataSep("  ", sep));
}

// advisedatanoread of a block reaches its nested blocks and every channel
// of its range, and such a block is never read as a whole.
TEST_F(ParameterFile, AdviseDataNoReadSpreadsDownwards) {
  ASSERT_TRUE(Read(Server("[channels]\n10 = block input advisedatanoread, 'P::10'\n20 = real input, 'T'\n"
                          "[P::10]\na = real, 'x'\nd = block, 'U::1'\n[U::1]\ne = real, 'w'\nf = real, 'v'\n")));
  for (DWORD n : {10u, 11u, 12u, kFirstBlockId, kFirstBlockId + 1}) EXPECT_NE(0u, Ch(n).Definition & dfNoRead) << n;
  EXPECT_EQ(0u, Ch(20).Definition & dfNoRead);
  ASSERT_EQ(1u, driver->Blocks[0]->Nested.size());
  EXPECT_NE(0u, driver->Blocks[0]->Nested[0]->Definition & dfNoRead);
  // Every channel of the block is due, which would otherwise be enough to read it as a whole, so
  // only dfNoRead can keep ReadWanted at 0.
  for (DWORD n : {10u, 11u, 12u}) Ch(n).ReadRequested = 1;
  driver->MakeBlockPlan();
  EXPECT_EQ(0, Ch(kFirstBlockId).ReadWanted);
  EXPECT_EQ(0, Ch(kFirstBlockId + 1).ReadWanted);
}

// A nested block of a block decided as a whole is not decided again, and
// writes are decided as reads are.
TEST_F(ParameterFile, BlockPlanOfNestedBlocksAndWrites) {
  ASSERT_TRUE(Read(Server("[channels]\n10 = block bidirectional, 'P::10'\n"
                          "[P::10]\na = real, 'x'\nd = block, 'U::1'\n[U::1]\ne = real, 'w'\n")));
  TChannel &outer = Ch(kFirstBlockId), &inner = Ch(kFirstBlockId + 1);
  inner.ReadWanted = inner.WriteWanted = 1;  // left from an earlier pass
  // Channel 11 belongs to the inner block and 10 directly to the outer one. With no threshold
  // given, one due channel anywhere in the range is enough for the outer block to take over.
  Ch(11).ReadRequested = 1;
  Ch(10).WriteRequested = 1;
  driver->MakeBlockPlan();
  EXPECT_EQ(1, outer.ReadWanted);
  EXPECT_EQ(1, outer.WriteWanted);
  EXPECT_EQ(0, inner.ReadWanted);
  EXPECT_EQ(0, inner.WriteWanted);
  // Once the outer block is wanted, its channels lose the right to go singly; otherwise the same
  // value could be asked for twice.
  for (DWORD n : {10u, 11u}) EXPECT_EQ(0u, Ch(n).Status & (stMayReadSingly | stMayWriteSingly)) << n;
  // A write in progress on the outer record leaves the write to the inner
  // block, whose channel then is no longer written singly; channel 10 is.
  ASSERT_TRUE(Read(Server("[channels]\n10 = block output, 'P::10'\n"
                          "[P::10]\na = real, 'x'\nd = block, 'U::1'\n[U::1]\ne = real, 'w'\n")));
  Ch(kFirstBlockId).Status |= stWriteInProgress;
  Ch(11).WriteRequested = 1;
  driver->MakeBlockPlan();
  EXPECT_EQ(0, Ch(kFirstBlockId).WriteWanted);
  EXPECT_EQ(1, Ch(kFirstBlockId + 1).WriteWanted);
  EXPECT_NE(0u, Ch(10).Status & stMayWriteSingly);
  EXPECT_EQ(0u, Ch(11).Status & stMayWriteSingly);
}

TEST_F(ParameterFile, BlockPlanWithThreshold) {
  const std::string text = Server("[channels]\n10 = block input threshold 3, 'P::10'\n"
                                  "[P::10]\na = real, 'x'\nb = real, 'y'\nc = real, 'z'\n");
  // The threshold counts due channels: two of three stay below 3 and are read singly, three reach
  // it and are read as one block.
  for (DWORD due : {2u, 3u}) {
    SCOPED_TRACE(due);
    ASSERT_TRUE(Read(text));
    for (DWORD n = 10; n < 10 + due; ++n) Ch(n).ReadRequested = 1;
    driver->MakeBlockPlan();
    const bool asBlock = due == 3;
    EXPECT_EQ(asBlock, Ch(kFirstBlockId).ReadWanted != 0);
    // The permission is given to the whole range, so with two due channels number 12 gets it as
    // well, though nobody asked for it.
    for (DWORD n = 10; n < 13; ++n) EXPECT_EQ(!asBlock, (Ch(n).Status & stMayReadSingly) != 0) << n;
  }
  // "*" is never reached.
  ASSERT_TRUE(Read(Server("[channels]\n10 = block input threshold *, 'P::10'\n[P::10]\na = real, 'x'\n")));
  Ch(10).ReadRequested = 1;
  driver->MakeBlockPlan();
  EXPECT_EQ(0, Ch(kFirstBlockId).ReadWanted);
  EXPECT_NE(0u, Ch(10).Status & stMayReadSingly);
}

}  // namespace
