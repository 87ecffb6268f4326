// Records, ids, state mappings, debug topics and installation settings.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "admin_testutil.h"
#include "ipclink/regroot.h"
#include "qk/cp1250.h"
#include "qk_ipc/module.h"
#include "qk_ipc/records.h"
#include "qk_ipc/registry.h"
#include "rtbase/storage.h"
#include "utilkit/regscan.h"

namespace {

using namespace qk_ipc;
using qk::DWORD;

// Unknown ids get the shortest length: 1000 and 0xFFFFFFFF stand in the row of 12, which is the
// bare header of admin id and two id halves. The longer rows add fields to that header.
TEST(AdminRecords, FixedLengthOfEveryIdentifier) {
  const std::vector<std::pair<DWORD, std::vector<DWORD>>> table = {
      {12, {7, 8, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 45, 46, 67, 68, 1000,
            0xFFFFFFFF}},
      {16, {6, 11, 12, 33, 35, 38, 39, 40, 41, 42, 43, 44, 57, 58, 59, 61, 63, 65, 66}},
      {20, {5, 36, 47, 48, 49, 50, 51, 52, 55, 56}},
      {24, {0, 1, 2, 9, 31}},
      {28, {4, 10}},
      {152, {3, 13, 32}},
      {280, {14, 37}},
      {284, {34}},
      {532, {16}},
      {1044, {60, 62, 64}},
      {1048, {53, 54}},
  };
  // Collects each id the table covers, so that the loop below can find an id that has no row.
  std::set<DWORD> listed;
  for (const auto& [length, ids] : table)
    for (DWORD id : ids) {
      EXPECT_EQ(length, DataIdToSendLen(id)) << "id " << id;
      listed.insert(id);
    }
  // Raising kHighestAdminId without adding the new id to the table fails here. An id put in two
  // rows of different length fails in the loop above instead.
  for (DWORD id = 0; id <= kHighestAdminId; ++id) EXPECT_TRUE(listed.count(id)) << "id " << id;
}

// Ids 55 and 56 carry a data block, so their length is the fixed 20 plus the count field: 20 + 512
// = 532 and 20 + 7 = 27. For other ids the same bytes are not a count and must not change the
// length: 54 stays at 1048 with 512 there.
TEST(AdminRecords, WholeLengthAddsTheCountOf55And56Only) {
  struct Case {
    DWORD id, count, expected;
  } cases[] = {
      {55, 512, 532}, {55, 0, 20}, {56, 7, 27}, {54, 512, 1048}, {53, 99, 1048}, {31, 5, 24},
  };
  for (const auto& c : cases) {
    // Only the start of a record is needed, since the length comes from the id and count fields.
    // That is why 32 bytes do even for an id whose record is 1048 long.
    std::uint8_t r[32] = {};
    PutU32(r, kAdminIdOffset, c.id);
    PutU32(r, kBlockCountOffset, c.count);
    EXPECT_EQ(c.expected, RequestToSendLen(r)) << c.id << "/" << c.count;
  }
}

// States run from 1 to 10 and each has a notify id of state + 20, so state 4 gives 24. Only the
// even states can be set; their ids are 6, 17, 18, 19 and 20, which follow no single formula.
TEST(AdminRecords, StateMappings) {
  struct Case {
    DWORD state;
    bool hasSet;
    DWORD setId, notifyId;
  } cases[] = {{1, false, 0, 21}, {2, true, 6, 22},  {3, false, 0, 23}, {4, true, 17, 24},
               {5, false, 0, 25}, {6, true, 18, 26}, {7, false, 0, 27}, {8, true, 19, 28},
               {9, false, 0, 29}, {10, true, 20, 30}};
  for (const auto& c : cases) {
    // Starts at a value that is no expected id, so a mapping that returns true without writing its
    // result is noticed.
    DWORD id = 0xAAAA;
    EXPECT_EQ(c.hasSet, StateToSetId(c.state, id)) << c.state;
    if (c.hasSet) {
      EXPECT_EQ(c.setId, id);
    }
    ASSERT_TRUE(StateToNotifyId(c.state, id));
    EXPECT_EQ(c.notifyId, id);
    DWORD back = 0;
    // Starts as true because a notify id must give false; an output left unwritten would fail the
    // check.
    bool set = true;
    ASSERT_TRUE(AdminIdToState(c.notifyId, back, set));
    EXPECT_EQ(c.state, back);
    EXPECT_FALSE(set);
    // State 2 is left out of the way back: its set id 6 is refused by AdminIdToState, as the last
    // loop checks.
    if (c.hasSet && c.setId != aiSetState2) {
      ASSERT_TRUE(AdminIdToState(c.setId, back, set));
      EXPECT_EQ(c.state, back);
      EXPECT_TRUE(set);
    }
  }
  DWORD id = 0;
  // 0 and 11 are the neighbours of the valid range 1 to 10, and the largest value covers an index
  // taken without a range check.
  for (DWORD s : {0u, 11u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(StateToSetId(s, id));
    EXPECT_FALSE(StateToNotifyId(s, id));
  }
  // Record 6 sets state 2 but is no state record of its own.
  for (DWORD other : {6u, 16u, 31u, 0u, 67u}) {
    DWORD state = 0;
    bool set = true;
    EXPECT_FALSE(AdminIdToState(other, state, set)) << other;
    // The set flag is cleared even when the id is refused; here it came in as true.
    EXPECT_FALSE(set);
  }
}

// State 3 has no set id, so the first call has two reasons to fail and must report the missing
// connection. With a connection present the same state gives stNoStateRecord, as does 11, which is
// out of range for notifying.
TEST(AdminRecords, StateSendsCheckConnectionFirstThenState) {
  EXPECT_EQ(stNoConnection, SetQuorvikLabState(nullptr, undefUniqueId, 3));
  EXPECT_EQ(stNoConnection, NotifyQuorvikLabState(nullptr, undefUniqueId, 1));
  auto* c = utilkit::StorageNew<vnet::CBatchConnection>();
  EXPECT_EQ(stNoStateRecord, SetQuorvikLabState(c, undefUniqueId, 3));
  EXPECT_EQ(stNoStateRecord, NotifyQuorvikLabState(c, undefUniqueId, 11));
  // Done comes first, then the storage is given back; the object was made with StorageNew, so
  // plain delete is not used.
  c->Done();
  vwthread::ReleaseStorage(c);
}

// The text is 16 upper-case hex digits with the second half of the id first: {0xAB, 0x01} becomes
// 00000001 followed by 000000AB. Reading takes lower case too, and exactly 16 digits.
TEST(AdminRecords, UniqueIdTextForms) {
  char text[kUniqueIdTextLength + 1];
  UniqueIdToText(TUniqueId{0xAB, 0x01}, text);
  EXPECT_STREQ("00000001000000AB", text);
  UniqueIdToText(undefUniqueId, text);
  EXPECT_STREQ("FFFFFFFFFFFFFFFF", text);

  for (int i = 0; i < 64; ++i) {
    TUniqueId id;
    CreateRandomUniqueId(&id);
    ASSERT_TRUE(IsDefined(id));
    UniqueIdToText(id, text);
    // Preset to another id, so that the comparison proves the text was really read.
    TUniqueId back{1, 2};
    ASSERT_TRUE(TextToUniqueId(text, kUniqueIdTextLength, back)) << text;
    EXPECT_EQ(id, back) << text;
  }
  TUniqueId lower{};
  ASSERT_TRUE(TextToUniqueId("00000001000000ab", 16, lower));
  EXPECT_EQ((TUniqueId{0xAB, 0x01}), lower);

  const TUniqueId keep{5, 6};
  // One digit too few, one too many, a character that is no hex digit, and no text at all. Each
  // must be refused and leave the caller's id as it was.
  for (const char* bad : {"00000001000000A", "00000001000000ABC", "0000000G000000AB", ""}) {
    TUniqueId id = keep;
    EXPECT_FALSE(TextToUniqueId(bad, static_cast<DWORD>(std::strlen(bad)), id)) << bad;
    EXPECT_EQ(keep, id);
  }
}

// Deliberately the ids come from the kernel's random source, where they
// were once products of tick counter readings and one generator value:
// those collide for instances started in the same tick and can be
// guessed, and the ids address instances.
TEST(AdminRecords, RandomIdsDiffer) {
  std::set<std::uint64_t> ids;
  for (int i = 0; i < 1000; ++i) {
    TUniqueId id;
    CreateRandomUniqueId(&id);
    ids.insert(UniqueIdValue(id));
  }
  // A set drops duplicates, so one repeated id would leave fewer than 1000 entries.
  EXPECT_EQ(1000u, ids.size());
}

// The expected bytes are put together here one by one, apart from the
// library's helpers.
struct Bytes {
  std::vector<std::uint8_t> b;
  // Starts all zero, so whatever a test does not fill in, such as the rest of a text field, is
  // expected to be zero in the record.
  explicit Bytes(size_t n) : b(n, 0) {}
  // Lowest byte first: 0x11223344 is laid down as 44 33 22 11.
  void u32(size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  // Two bytes per unit, low byte first, with no terminator written. The offset counts bytes, not
  // units, and the caller must have made b large enough.
  void text(size_t at, const std::u16string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
      b[at + 2 * i] = static_cast<std::uint8_t>(s[i] & 0xFF);
      b[at + 2 * i + 1] = static_cast<std::uint8_t>(s[i] >> 8);
    }
  }
};

TEST(AdminRecords, BuiltRecordsMatchTheirLayouts) {
  const TUniqueId id{0x11223344, 0x55667788};
  const std::u16string path = u"SOFTWARE\\Test\\Kl\u00ed\u010d";
  const std::u16string name = u"Hodnota";
  std::uint8_t r[kMaxFixedLength];

  // The 12 bytes that open each record built here: admin id, then the two halves of the unique id.
  auto header = [&](Bytes& e, DWORD admin) {
    e.u32(0, admin);
    e.u32(4, 0x11223344);
    e.u32(8, 0x55667788);
  };
  {
    // Filling with 0xCC first shows up bytes the builder leaves unwritten: they would differ from
    // the expected zeros.
    std::memset(r, 0xCC, sizeof r);
    BuildRegistrySetBegin(r, id, path, name, 3);
    // The path has 520 bytes (12 to 532), the name 512 (532 to 1044), and the last argument takes
    // the final four, which makes 1048.
    Bytes e(1048);
    header(e, 53);
    e.text(12, path);
    e.text(532, name);
    e.u32(1044, 3);
    EXPECT_EQ(e.b, std::vector<std::uint8_t>(r, r + 1048));
    EXPECT_EQ(1048u, RequestToSendLen(r));
  }
  {
    std::uint8_t data[300];
    // The cast keeps the low byte, so the pattern wraps: i = 37 gives 259, stored as 3.
    for (int i = 0; i < 300; ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    std::memset(r, 0xCC, sizeof r);
    BuildRegistryDataBlock(r, id, 2, 300, data);
    Bytes e(320);
    header(e, 55);
    e.u32(12, 2);
    e.u32(16, 300);
    std::memcpy(e.b.data() + 20, data, 300);
    // The length is worked out from the count the builder wrote: 20 + 300 = 320. A count put at a
    // wrong offset would show here.
    EXPECT_EQ(320u, RequestToSendLen(r));
    EXPECT_EQ(e.b, std::vector<std::uint8_t>(r, r + 320));
  }
  {
    std::memset(r, 0xCC, sizeof r);
    BuildRegistrySetCommit(r, id);
    // The header fills 12 of the 16 bytes; the last four must be cleared by the builder, not left
    // at 0xCC.
    Bytes e(16);
    header(e, 57);
    EXPECT_EQ(e.b, std::vector<std::uint8_t>(r, r + 16));
  }
  // These three share one layout, that of record 53 without its final number, hence 1044 bytes.
  for (DWORD admin : {60u, 62u, 64u}) {
    std::memset(r, 0xCC, sizeof r);
    BuildRegistryKeyRecord(r, admin, id, path, name);
    Bytes e(1044);
    header(e, admin);
    e.text(12, path);
    e.text(532, name);
    EXPECT_EQ(e.b, std::vector<std::uint8_t>(r, r + 1044)) << admin;
  }
  // A text that fills its field has no terminator; a longer one is cut.
  {
    // Ten units more than the field holds, so exactly kRegNameUnits of them may remain. The path
    // is read back as well, to show that the cut name did not disturb its neighbour.
    const std::u16string full(kRegNameUnits + 10, u'x');
    BuildRegistryKeyRecord(r, 62, id, path, full);
    EXPECT_EQ(std::u16string(kRegNameUnits, u'x'), GetWStr(r, kRegNameOffset, kRegNameUnits));
    EXPECT_EQ(path, GetWStr(r, kRegKeyPathOffset, kRegKeyPathUnits));
  }
}

// Bit 0 is the main switch: a topic is on only when both it and the topic's own bit are set. 0x20
// has bit 5 but not bit 0, so topic 5 is off; 0x21 turns it on. Bit 32 lies outside the word and
// must be off even with all bits set, since shifting a 32-bit value that far is undefined.
TEST(AdminRecords, DebugTopicsNeedTheSwitchBit) {
  struct Case {
    DWORD info, bit;
    bool on;
  } cases[] = {{0x20, 5, false}, {0x21, 5, true}, {0x21, 3, false}, {0x9, 3, true},
               {0x1, 0, true},   {0x0, 0, false}, {0xFFFFFFFF, 32, false}, {0xFFFFFFFF, 31, true}};
  // DebugInfo is shared by the whole process, so its value is put back after the cases.
  const DWORD saved = DebugInfo.load();
  for (const auto& c : cases) {
    DebugInfo.store(c.info);
    EXPECT_EQ(c.on, IfDebugEnabled(c.bit)) << std::hex << c.info << " bit " << std::dec << c.bit;
  }
  DebugInfo.store(saved);
}

TEST(AdminRecords, ExportedTextsAndModuleStart) {
  EXPECT_STREQ("qk5.exe", qkDevAppName);
  EXPECT_STREQ("qk5run.exe", qkRunAppName);
  EXPECT_STREQ("/id:", paramUniqueIdPrefix);
  EXPECT_STREQ("Networking", sectionNetworking);
  EXPECT_STREQ("Service", sectionService);
  EXPECT_EQ(89u, std::strlen(qk_ipc_::qkServiceDescription));
  EXPECT_EQ(2u, GetAllowedScopeInfo());
  EXPECT_FALSE(AdministrativePriviledgesAvailable());
  // Compared as a difference, so the check holds however often Init_ ran earlier in the process.
  const DWORD before = InitCallCount();
  Init_();
  Init_();
  EXPECT_EQ(before + 2, InitCallCount());
  EXPECT_GE(qk_ipc_::InitCallCount(), 1u);
}

// --- Installation settings ---------------------------------------------------------------

// Each test in a process of its own: its homes are settings.
class RdkSettings : public testkit::TOwnProcessTest {
 protected:
  admintest::TempHomes homes;
  // The cases switch these flags, which choose the registry root, so they go back to standalone
  // and not runtime.
  void TearDown() override {
    StandaloneFlag.store(1);
    RuntimeFlag.store(0);
  }
  // Reads a value with a plain scanner at root\section.
  static bool ReadRaw(w32::HKEY root, const std::string& path, const std::string& section,
                      const std::string& name, DWORD& type, std::vector<std::uint8_t>& data) {
    // Reads without the settings functions under test, so a value written to the wrong root,
    // section or type cannot be hidden by a reader that makes the same mistake.
    vscan::CRegScannerA s;
    s.hklmWarning = 255;
    bool ok = s.Init(BS(""), BS(path), root) && s.SetSection(BS(section));
    // Goes in as the room available and comes back as the length of the value.
    DWORD size = 600;
    data.assign(size, 0);
    ok = ok && s.GetKeyData(BS(name), data.data(), size, type);
    // Leaves only the bytes read, or nothing when a step failed; Done runs in both cases.
    data.resize(ok ? size : 0);
    s.Done();
    return ok;
  }
};

// The standalone flag outweighs the others: with all three set, the current-user calls still land
// under HKEY_LOCAL_MACHINE in the plain key. Otherwise the runtime flag picks the RUN or DEV key,
// and the kind of call picks the root.
TEST_F(RdkSettings, RootVariantByProcessKind) {
  struct Case {
    bool standalone, runtime, user;
    w32::HKEY root;
    const char* path;
  } cases[] = {
      {true, false, false, w32::HKEY_LOCAL_MACHINE, "SOFTWARE\\Brindlecote Instruments\\Quorvik Lab\\5.0"},
      {true, true, true, w32::HKEY_LOCAL_MACHINE, "SOFTWARE\\Brindlecote Instruments\\Quorvik Lab\\5.0"},
      {false, false, false, w32::HKEY_LOCAL_MACHINE, "SOFTWARE\\Brindlecote Instruments\\Quorvik Lab DEV\\5.0"},
      {false, true, false, w32::HKEY_LOCAL_MACHINE, "SOFTWARE\\Brindlecote Instruments\\Quorvik Lab RUN\\5.0"},
      {false, false, true, w32::HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote Instruments\\Quorvik Lab DEV\\5.0"},
      {false, true, true, w32::HKEY_CURRENT_USER, "SOFTWARE\\Brindlecote Instruments\\Quorvik Lab RUN\\5.0"},
  };
  // Each case writes a number of its own, from 101 up. The first two share a key, so a write that
  // failed in the second would otherwise pass on the value left by the first.
  DWORD n = 100;
  for (const auto& c : cases) {
    StandaloneFlag.store(c.standalone);
    RuntimeFlag.store(c.runtime);
    ++n;
    if (c.user)
      SetCURdkRegistryData(BS("Sec"), BS("Number"), rdkCardinal, &n);
    else
      SetLMRdkRegistryData(BS("Sec"), BS("Number"), rdkCardinal, &n);
    DWORD type = 0;
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(ReadRaw(c.root, c.path, "Sec", "Number", type, data)) << c.path;
    EXPECT_EQ(w32::REG_DWORD, type);
    ASSERT_EQ(4u, data.size());
    EXPECT_EQ(n, vnet::GetLE32(data.data())) << c.path;
    DWORD back = 0;
    // Values stored as rdkCardinal are read back under the other cardinal kinds, which must be
    // accepted for reading too.
    EXPECT_TRUE(c.user ? GetCURdkRegistryData(BS("Sec"), BS("Number"), rdkCardinal4, &back)
                       : GetLMRdkRegistryData(BS("Sec"), BS("Number"), rdkCardinal3, &back));
    EXPECT_EQ(n, back);
  }
}

// An empty section name means Service, for writing and reading alike, so values written under one
// form are read under the other.
TEST_F(RdkSettings, KindsAndTheServiceSection) {
  StandaloneFlag.store(0);
  // A boolean is a single byte for the caller but is stored as a four-byte REG_DWORD.
  const qk::BYTE no = 0, yes = 1;
  SetCURdkRegistryData(BS(""), BS("Off"), rdkBoolean, &no);
  SetCURdkRegistryData(BS(""), BS("On"), rdkBoolean, &yes);
  const std::string czech = "Žluťoučký kůň"_cz;
  SetCURdkRegistryData(BS(""), BS("Text"), rdkString, czech.c_str());
  // The top bit is set, so a value passed through a signed or narrower type would come back
  // changed.
  const DWORD big = 0xFEDCBA98;
  SetCURdkRegistryData(BS("Service"), BS("Big"), rdkCardinal, &big);
  // An unknown kind writes nothing.
  SetCURdkRegistryData(BS(""), BS("Odd"), 6, &big);

  const std::string root = "SOFTWARE\\Brindlecote Instruments\\Quorvik Lab DEV\\5.0";
  DWORD type = 0;
  std::vector<std::uint8_t> data;
  ASSERT_TRUE(ReadRaw(w32::HKEY_CURRENT_USER, root, "Service", "Off", type, data));
  EXPECT_EQ(w32::REG_DWORD, type);
  EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0, 0}), data);
  EXPECT_FALSE(ReadRaw(w32::HKEY_CURRENT_USER, root, "Service", "Odd", type, data));

  // Neither 0 nor 1, so a read that succeeds without writing is noticed.
  qk::BYTE flag = 7;
  ASSERT_TRUE(GetCURdkRegistryData(BS(""), BS("Off"), rdkBoolean, &flag));
  EXPECT_EQ(0, flag);
  ASSERT_TRUE(GetCURdkRegistryData(BS("Service"), BS("On"), rdkBoolean, &flag));
  EXPECT_EQ(1, flag);
  char text[kRdkReadHigh + 1] = {};
  ASSERT_TRUE(GetCURdkRegistryData(BS(""), BS("Text"), rdkString, text));
  EXPECT_EQ(czech, std::string(text));
  DWORD v = 0;
  ASSERT_TRUE(GetCURdkRegistryData(BS(""), BS("Big"), rdkCardinal, &v));
  EXPECT_EQ(big, v);
  // Missing section, value, or a kind that is not read.
  EXPECT_FALSE(GetCURdkRegistryData(BS("None"), BS("Big"), rdkCardinal, &v));
  EXPECT_FALSE(GetCURdkRegistryData(BS(""), BS("None"), rdkCardinal, &v));
  EXPECT_FALSE(GetCURdkRegistryData(BS(""), BS("Big"), 0, &v));
  // A standalone process reads the machine settings instead.
  StandaloneFlag.store(1);
  // The same read succeeded above; now it looks under the machine root, where this test wrote
  // nothing.
  EXPECT_FALSE(GetCURdkRegistryData(BS(""), BS("Big"), rdkCardinal, &v));
}

// The pointer decides how the count is used. A null one makes the function allocate the text and
// return its length without the terminator; the caller frees it with StorageFree. With a buffer
// given, the count is its room.
TEST(TextConversion, CountedConversions) {
  char16_t keep[4] = {u'a', u'b', u'c', 0};
  char16_t* buffer = keep;
  DWORD count = 3;
  // Empty input sets the count to 0 and leaves the buffer untouched, without even a terminator.
  A2UP(1250, "xyz", 0, buffer, count);
  EXPECT_EQ(0u, count);
  EXPECT_EQ(std::u16string(u"abc"), std::u16string(keep));

  const std::string czech = "Příliš"_cz;
  char16_t* made = nullptr;
  A2UP(1250, czech.data(), static_cast<DWORD>(czech.size()), made, count);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(6u, count);
  EXPECT_EQ(std::u16string(u"P\u0159\u00edli\u0161"), std::u16string(made));
  rtbase::StorageFree(made);

  char16_t room[10];
  // Filled with a mark so that the comparison below, which reads up to the terminator, proves one
  // was written.
  std::fill(std::begin(room), std::end(room), u'#');
  count = 10;
  A2UP(1250, czech.data(), static_cast<DWORD>(czech.size()), buffer = room, count);
  // Stays at the room given and does not become 6, so a caller with its own buffer must find the
  // length by the terminator.
  EXPECT_EQ(10u, count);
  EXPECT_EQ(std::u16string(u"P\u0159\u00edli\u0161"), std::u16string(room));

  char* narrow = nullptr;
  const std::u16string wide = u"\u017dlu\u0165";
  // The count still holds 10 from the call before; with a null pointer it is replaced by the
  // length made, here 4.
  U2AP(1250, wide.data(), static_cast<DWORD>(wide.size()), narrow, count);
  ASSERT_NE(nullptr, narrow);
  EXPECT_EQ(4u, count);
  EXPECT_EQ("Žluť"_cz, std::string(narrow));
  rtbase::StorageFree(narrow);
}

}  // namespace
