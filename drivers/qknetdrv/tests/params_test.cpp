// The parameter file: every key with its default and checks, the number
// forms, the client lines and address items, the block lines with their
// types, directions, buffers and overlap, and each message exactly; the
// bad input of the file (long values and items, huge blocks).
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "netdrv_testutil.h"
#include "qk/cp1250.h"
#include "qknetdrv/net_driver.h"
#include "views/view.h"

using namespace qknetdrv_test;
using qknetdrv::CBlockListElem;
using qknetdrv::CClientListElem;
using qknetdrv::CNetDriver;
using qknetdrv::CRemoteServerListElem;
using qknetdrv::CServerAddressListElem;

namespace {

// Views the elements of a driver list as their real type. The cast is not checked, so T has to be
// the type the driver put in that list. The pointers lead into the list itself and last only as
// long as its elements.
template <class T>
std::vector<const T*> Items(const vlist::CList& list) {
  std::vector<const T*> items;
  for (const vlist::CListElem* e = list.first; e != nullptr; e = e->next) items.push_back(static_cast<const T*>(e));
  return items;
}

// Gives each test a folder of its own and a fresh driver. Nothing here clears what an earlier read
// left in the driver, so a test that reads several independent files replaces the driver between
// them.
class NetParams : public ::testing::Test {
 protected:
  fs::path dir;
  std::unique_ptr<CNetDriver> driver;
  void SetUp() override {
    view::Init_();
    dir = TestFolder("params");
    driver = std::make_unique<CNetDriver>();
    // The log destination belongs to the process and not to the driver, and a file's log_dest can
    // change it. It is therefore set here and again in TearDown, so that no test inherits
    // another's choice.
    qknetdrv::SetLogDestination(qknetdrv::TLogDestination::SystemDebugLog);
  }
  void TearDown() override {
    driver->Done();
    driver.reset();
    qknetdrv::SetLogDestination(qknetdrv::TLogDestination::SystemDebugLog);
    // With the error code a failed removal is ignored instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Reads a file of the text; the message ("" when it was read).
  std::string Read(const std::string& text) {
    const fs::path file = dir / "net.par";
    WriteAll(file, text);
    std::strcpy(driver->ParameterFile, file.c_str());
    const bool ok = driver->ReadParameters();
    // The result and the message have to agree: success leaves the message empty and failure fills
    // it. Each use of Read checks this, so the tests need to compare only the text.
    EXPECT_EQ(ok, driver->Message[0] == 0) << driver->Message;
    return driver->Message;
  }
};

// A local server with the given block lines.
std::string Local(const std::string& blocks) { return "[local_server]\nport=4500\nclient=ANY\n" + blocks; }
// A remote server with the given keys.
std::string Remote(const std::string& keys) { return "[remote_server_1]\n" + keys; }

// A port that is absent, not a number or negative is reported as missing, not as wrong. A wrong
// item is reported with the whole value of its line, and for a bad port inside a server line that
// is the full address list.
TEST_F(NetParams, MessagesOfEveryWrongOrMissingItem) {
  const std::string wrong = "Špatný parametr "_cz, missing = "Chybí parametr: "_cz;
  // The case that uses this line keeps its first 200 characters, which are the key and 194 ones.
  // The value is then one long item, and the expected message repeats all 194 digits.
  const std::string longLine = "block=" + std::string(200, '1') + ", 2, REAL, INPUT";
  // Overlap is decided by where a later block's first channel falls. After 10 to 19, a block from
  // 15 is refused, but 5 to 40 is accepted because 5 lies outside; 30 is then refused because it
  // lies in 5 to 40. Blocks of local and remote sections are checked against each other. Channels
  // 0 to 1048575 pass and one more fails; the range 0 to 4294967295 is there because its count, 2
  // to the 32nd, would wrap to 0 in 32 bits.
  const struct {
    const char* What;
    std::string Text, Message;
  } cases[] = {
      {"no sections", "", ""},
      {"options only", "[options]\nmax_exceptions=5\n", ""},
      {"port missing", "[local_server]\nclient=ANY\nblock=1,2,REAL,INPUT\n", missing + "port"},
      {"port not a number", "[local_server]\nport=45x\nclient=ANY\nblock=1,2,REAL,INPUT\n", missing + "port"},
      {"port negative", "[local_server]\nport=-1\nclient=ANY\nblock=1,2,REAL,INPUT\n", missing + "port"},
      {"port 65535", "[local_server]\nport=65535\nclient=ANY\nblock=1,2,REAL,INPUT\n", ""},
      {"no client", "[local_server]\nport=1\nblock=1,2,REAL,INPUT\n", missing + "client"},
      {"no block", "[local_server]\nport=1\nclient=ANY\n", missing + "block"},
      {"last below first", Local("block=5, 4, REAL, INPUT\n"), wrong + "block: 5, 4, REAL, INPUT"},
      {"too few items", Local("block=1, 4, REAL\n"), wrong + "block: 1, 4, REAL"},
      {"unknown type", Local("block=1, 4, DOUBLE, INPUT\n"), wrong + "block: 1, 4, DOUBLE, INPUT"},
      {"unknown direction", Local("block=1, 4, REAL, IN\n"), wrong + "block: 1, 4, REAL, IN"},
      {"lower-case h", Local("block=0ah, 0fh, REAL, INPUT\n"), wrong + "block: 0ah, 0fh, REAL, INPUT"},
      {"1Fh", Local("block=1Fh, 20H, REAL, INPUT\n"), wrong + "block: 1Fh, 20H, REAL, INPUT"},
      {"first inside", Local("block=10,19,REAL,INPUT\nblock=15,30,REAL,INPUT\n"), wrong + "block: 15,30,REAL,INPUT"},
      {"enclosing is accepted", Local("block=10,19,REAL,INPUT\nblock=5,40,REAL,INPUT\n"), ""},
      {"inside the enclosing", Local("block=10,19,REAL,INPUT\nblock=5,40,REAL,INPUT\nblock=30,31,REAL,INPUT\n"),
       wrong + "block: 30,31,REAL,INPUT"},
      {"string reserves its range", Local("block=20,30,STRING,OUTPUT\nblock=25,25,REAL,INPUT\n"),
       wrong + "block: 25,25,REAL,INPUT"},
      {"overlap across sections",
       Local("block=1,9,REAL,INPUT\n") + Remote("server=h:1\nblock=9,12,0,REAL,INPUT\n"),
       wrong + "block: 9,12,0,REAL,INPUT"},
      {"whole range", Local("block=0, 4294967295, BOOLEAN, INPUT\n"), wrong + "block: 0, 4294967295, BOOLEAN, INPUT"},
      {"above the bound", Local("block=0, 1048576, BOOLEAN, INPUT\n"), wrong + "block: 0, 1048576, BOOLEAN, INPUT"},
      {"at the bound", Local("block=0, 1048575, REAL, BIDIRECT\n"), ""},
      {"channel above 32 bits", Local("block=4294967296, 4294967297, REAL, INPUT\n"),
       wrong + "block: 4294967296, 4294967297, REAL, INPUT"},
      {"item past 79 characters", Local(longLine.substr(0, 200) + "\n"), wrong + "block: " + longLine.substr(6, 194)},
      {"remote without server", Remote("port=1\nblock=1,2,3,REAL,INPUT\n"), missing + "server"},
      {"server without port", Remote("server=10.0.0.1\nblock=1,2,3,REAL,INPUT\n"), missing + "port"},
      {"lone colon", Remote("port=1\nserver=:\nblock=1,2,3,REAL,INPUT\n"), wrong + "server: :"},
      {"item port not a number", Remote("server=a:1, b:x2\nblock=1,2,3,REAL,INPUT\n"), wrong + "port: a:1, b:x2"},
      {"remote without block", Remote("server=a:1\n"), missing + "block"},
      {"remote block without remote first", Remote("server=a:1\nblock=1,2,REAL,INPUT\n"),
       wrong + "block: 1,2,REAL,INPUT"},
      {"address from dial-up without port", Remote("dial_up_entry=office\ndial_up_get_adr=TRUE\nblock=1,2,3,REAL,INPUT\n"),
       missing + "port"},
      {"dial-up entries instead of addresses", Remote("dial_up_entry=office\nblock=1,2,3,REAL,INPUT\n"), ""},
      {"explicitly no address from dial-up",
       Remote("dial_up_entry=office\ndial_up_get_adr=FALSE\nblock=1,2,3,REAL,INPUT\n"), missing + "server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case needs an empty driver, as blocks kept from the case before would count as
    // overlaps. Done also runs here on a driver that has read nothing, in the first pass.
    driver->Done();
    driver = std::make_unique<CNetDriver>();
    // The expected text is cut to the length the driver's message can hold, so a longer
    // expectation would still compare equal.
    EXPECT_EQ(c.Message.substr(0, qknetdrv::kTextHigh + 1), Read(c.Text));
  }
}

TEST_F(NetParams, AMissingFileAndAValueCutAtTheMessage) {
  // The path is set directly because Read would create the file first.
  std::strcpy(driver->ParameterFile, (dir / "none.par").c_str());
  EXPECT_FALSE(driver->ReadParameters());
  EXPECT_STREQ("Nenalezen soubor parametrů"_cz, driver->Message);
  // A block line of 255 characters: its message is cut at 256.
  const std::string line = "1, " + std::string(252, '9');
  // With one byte for each character the prefix takes 23, so 233 of the line's 255 characters
  // remain in the message.
  const std::string message = Read(Local("block=" + line + "\n"));
  EXPECT_EQ(("Špatný parametr block: "_cz + line).substr(0, 256), message);
}

// A refused option is not an error: the message stays empty and the default stays in force. So 50
// leaves 128 while 500 is taken, and 0x200 is not read as 512. For secure, "no" changes nothing,
// while "false" and "0" both turn it off.
TEST_F(NetParams, OptionsTakeOnlyWhatTheirChecksAllow) {
  const struct {
    std::string Text;
    std::int32_t Max;
    qk::DWORD Level;
    bool Secure;
    qknetdrv::TLogDestination Destination;
  } cases[] = {
      {"", 128, 0, true, qknetdrv::TLogDestination::SystemDebugLog},
      {"max_exceptions=50\nlog_net_events=-1\nsecure=no\n", 128, 0, true, qknetdrv::TLogDestination::SystemDebugLog},
      {"max_exceptions=500\nlog_net_events=4\nsecure=false\nlog_dest=windows\n", 500, 4, false,
       qknetdrv::TLogDestination::DebugOutput},
      {"max_exceptions=0x200\nsecure=0\nlog_dest=elsewhere\n", 128, 0, false, qknetdrv::TLogDestination::SystemDebugLog},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    driver->Done();
    driver = std::make_unique<CNetDriver>();
    // Without this the DebugOutput chosen by the third case would still be set in the fourth,
    // whose unknown destination is expected to change nothing.
    qknetdrv::SetLogDestination(qknetdrv::TLogDestination::SystemDebugLog);
    ASSERT_EQ("", Read("[options]\n" + c.Text));
    EXPECT_EQ(c.Max, driver->MaxExceptions);
    EXPECT_EQ(c.Level, driver->LogLevel);
    EXPECT_EQ(c.Secure, driver->Secure);
    EXPECT_EQ(c.Destination, qknetdrv::LogDestination());
  }
  // The destination is still SystemDebugLog from the last case, so this checks that the value does
  // not move it.
  ASSERT_EQ("", Read("[options]\nlog_dest=QuorvikLab\n"));
  EXPECT_EQ(qknetdrv::TLogDestination::SystemDebugLog, qknetdrv::LogDestination());
}

// The names in the file do not match the constants one to one: SHORTREAL becomes vtReal with 4
// bytes a channel, and REAL becomes vtLongReal with 8. So 0AH to 0FH is 10 to 15, six channels and
// 24 bytes, and 16 to 19 takes 32. Items may be parted by commas or by spaces, and type and
// direction are accepted in lower case.
TEST_F(NetParams, BlocksGetTheirChannelsTypesAndBuffers) {
  ASSERT_EQ("", Read("[local_server]\nport=0\nclient=ANY\n"
                     "block=0AH 0FH SHORTREAL BIDIRECTIONAL\n"
                     "block=16, 19, REAL, INPUT\n"
                     "block=20,30,string,output\n"
                     "block=40,40,LSTRING,BIDIRECT\n"
                     "block=50,51,BOOLEAN,INPUT\nblock=52,52,SHORTINT,INPUT\nblock=53,54,INTEGER,INPUT\n"
                     "block=55,55,LONGINT,INPUT\nblock=56,56,SHORTCARD,INPUT\nblock=57,57,CARDINAL,INPUT\n"
                     "block=58,59,LONGCARD,OUTPUT\n"));
  // Port 0 is accepted as a value and is not treated as a missing port.
  EXPECT_EQ(0u, driver->ServerPort);
  // The defaulted comparison lets the whole list be checked at once, including the number of
  // blocks and their order in the file.
  struct TBlock {
    qk::DWORD First, Last, RemoteFirst;
    std::int32_t Type;
    qk::DWORD Size;
    std::int32_t Direction;
    bool operator==(const TBlock&) const = default;
  };
  std::vector<TBlock> blocks;
  for (const CBlockListElem* b : Items<CBlockListElem>(driver->LocalBlocks)) {
    SCOPED_TRACE(b->FirstChannel);
    blocks.push_back({b->FirstChannel, b->LastChannel, b->RemoteFirstChannel, b->Type, b->Size, b->Direction});
    // These checks stop the test on a null buffer before the loops below read through it.
    ASSERT_NE(nullptr, b->Data);
    ASSERT_NE(nullptr, b->ChannelFlags);
    // Only a bidirectional block has a separate output buffer.
    EXPECT_EQ(b->Direction == qknetdrv::dirBidirectional, b->Output != nullptr);
    for (qk::DWORD i = 0; i < b->Size; ++i) ASSERT_EQ(0, b->Data[i]);
    // Both ends belong to the block, hence the inclusive bound: 10 to 15 has six flags. A string
    // block has one, because its last channel is set to its first, as 20 to 30 becomes 20 to 20,
    // although the whole range stays reserved against other blocks.
    for (qk::DWORD i = 0; i <= b->LastChannel - b->FirstChannel; ++i) ASSERT_EQ(0u, b->ChannelFlags[i]);
  }
  using namespace qknetdrv;
  const std::vector<TBlock> expected = {
      {10, 15, 10, vtReal, 24, dirBidirectional},    {16, 19, 16, vtLongReal, 32, dirInput},
      {20, 20, 20, vtString, 256, dirOutput},        {40, 40, 40, vtLString, 256, dirBidirectional},
      {50, 51, 50, vtBoolean, 2, dirInput},          {52, 52, 52, vtShortInt, 1, dirInput},
      {53, 54, 53, vtInteger, 4, dirInput},          {55, 55, 55, vtLongInt, 4, dirInput},
      {56, 56, 56, vtShortCard, 1, dirInput},        {57, 57, 57, vtCardinal, 2, dirInput},
      {58, 59, 58, vtLongCard, 8, dirOutput},
  };
  EXPECT_EQ(expected, blocks);
}

// In these cases the identifier is the text after the first colon, up to the next colon or the end
// of the line. "ID:plant, NOTIFY" therefore yields "plant, NOTIFY" and still sets the flag, while
// NOTIFY written before the ID stays out of the name. One ANY line leaves the client list empty,
// whether addresses come before or after it, and its NOTIFY goes to NotifyAny.
TEST_F(NetParams, ClientLinesAndTheirItems) {
  const struct {
    std::string Lines;
    bool Any, NotifyAny;
    std::vector<std::tuple<std::string, std::string, bool>> Clients;
  } cases[] = {
      {"client=10.0.0.1, ID:plant, NOTIFY\n", false, false, {{"10.0.0.1", "plant, NOTIFY", true}}},
      {"client=10.0.0.1 NOTIFY id:plant\n", false, false, {{"10.0.0.1", "plant", true}}},
      {"client=10.0.0.1 ID:plant:x\nclient=10.0.0.2\n", false, false,
       {{"10.0.0.1", "plant", false}, {"10.0.0.2", "", false}}},
      // A fourth item is not read.
      {"client=notify, 10.0.0.3, notify, ANY\n", false, false, {{"10.0.0.3", "", true}}},
      {"client=10.0.0.1\nclient=any, NOTIFY\nclient=10.0.0.9\n", true, true, {}},
      {"client=ANY\n", true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Lines);
    driver->Done();
    driver = std::make_unique<CNetDriver>();
    // The port and the block are there because a local server without them is refused.
    ASSERT_EQ("", Read("[local_server]\nport=1\n" + c.Lines + "block=1,1,REAL,INPUT\n"));
    EXPECT_EQ(c.Any, driver->AnyClient);
    EXPECT_EQ(c.NotifyAny, driver->NotifyAny);
    std::vector<std::tuple<std::string, std::string, bool>> clients;
    for (const CClientListElem* e : Items<CClientListElem>(driver->ClientEntries))
      clients.emplace_back(e->Address, e->Identifier, e->Notify);
    EXPECT_EQ(c.Clients, clients);
  }
}

// A port above 65535 is taken by its low 16 bits, each cut with a log line.
TEST_F(NetParams, PortsAbove65535KeepTheirLow16BitsWithAWarning) {
  // Empties the log first, so that the lines taken below come from this read alone.
  TakeLogged();
  ASSERT_EQ("", Read("[local_server]\nport=70037\nclient=ANY\nblock=1,2,REAL,INPUT\n"
                     "[remote_server_1]\nport=65537\nserver=a:131073, b\nblock=10,11,1,REAL,INPUT\n"));
  // 70037 less 65536 is 4501.
  EXPECT_EQ(70037u & 0xFFFF, driver->ServerPort);
  std::vector<qk::DWORD> ports;
  for (const auto* s : Items<CRemoteServerListElem>(driver->RemoteServers))
    for (const CServerAddressListElem* a : Items<CServerAddressListElem>(s->Addresses)) ports.push_back(a->Port);
  // The first address has 131073, which is twice 65536 plus 1, and the second takes the section's
  // 65537; both end as 1. Taking over the section's port adds no warning, so three lines are
  // expected, not four.
  EXPECT_EQ((std::vector<qk::DWORD>{1, 1}), ports);
  std::vector<std::string> warnings;
  for (const std::string& l : TakeLogged().Debug)
    if (l.find("Port above 65535") != std::string::npos) warnings.push_back(l);
  EXPECT_EQ((std::vector<std::string>{"QkNetDrv: Port above 65535, its low 16 bits are used: 70037 -> 4501",
                                      "QkNetDrv: Port above 65535, its low 16 bits are used: 65537 -> 1",
                                      "QkNetDrv: Port above 65535, its low 16 bits are used: 131073 -> 1"}),
            warnings);
}

TEST_F(NetParams, RemoteServersTheirAddressesAndSettings) {
  ASSERT_EQ("", Read("[remote_server_1]\nport=8000\nserver=10.0.0.1:9000, plant.example\nserver_id=plant\n"
                     "timeout=250\nconnect_on_startup=TRUE\nauto_connect=1\n"
                     "block=100, 109, 1, LONGINT, INPUT\n"
                     "[remote_server_2]\nport=7000\nserver=:9000\ntimeout=-5\nconnect_on_startup=maybe\n"
                     "block=200,200,1FH,BOOLEAN,OUTPUT\n"
                     "[remote_server_3]\nport=7100\ndial_up_entry=office, home\ndial_up_get_adr=true\n"
                     "block=300,300,1,BOOLEAN,OUTPUT\n"
                     "[remote_server_5]\nport=1\n"));
  const auto servers = Items<CRemoteServerListElem>(driver->RemoteServers);
  // Sections are read by rising number up to the first gap. Section 5 has neither server nor
  // block, yet the read succeeds because it is never reached. The count must hold before the
  // servers are indexed below.
  ASSERT_EQ(3u, servers.size());  // 5 is past the missing 4

  auto addresses = [](const CRemoteServerListElem* s) {
    std::vector<std::pair<std::string, qk::DWORD>> out;
    for (const CServerAddressListElem* a : Items<CServerAddressListElem>(s->Addresses)) out.emplace_back(a->Host, a->Port);
    return out;
  };
  using TAddresses = std::vector<std::pair<std::string, qk::DWORD>>;
  // An address without a port of its own takes the section's, here 8000.
  EXPECT_EQ((TAddresses{{"10.0.0.1", 9000}, {"plant.example", 8000}}), addresses(servers[0]));
  EXPECT_STREQ("plant", servers[0]->ServerId);
  EXPECT_EQ(250u, servers[0]->Timeout);
  EXPECT_TRUE(servers[0]->ConnectOnStartup);
  EXPECT_TRUE(servers[0]->AutoConnect);
  const auto block = Items<CBlockListElem>(servers[0]->Blocks);
  ASSERT_EQ(1u, block.size());
  EXPECT_EQ(100u, block[0]->FirstChannel);
  EXPECT_EQ(109u, block[0]->LastChannel);
  EXPECT_EQ(1u, block[0]->RemoteFirstChannel);
  // Ten LONGINT channels of 4 bytes each.
  EXPECT_EQ(40u, block[0]->Size);

  // With nothing before the colon, "9000" is taken as the host and the port comes from the
  // section.
  EXPECT_EQ((TAddresses{{"9000", 7000}}), addresses(servers[1]));
  // The negative timeout gives the default, and the unknown word for connect_on_startup leaves it
  // off; neither fails the read.
  EXPECT_EQ(qknetdrv::kDefaultTimeoutMs, servers[1]->Timeout);
  EXPECT_FALSE(servers[1]->ConnectOnStartup);
  // 1FH is 31: the remote first channel takes the same hexadecimal form as the local ones.
  EXPECT_EQ(31u, Items<CBlockListElem>(servers[1]->Blocks)[0]->RemoteFirstChannel);

  EXPECT_TRUE(servers[2]->UsesDialUp);
  // One server behind dial-up is enough to set the flag of the whole driver.
  EXPECT_TRUE(driver->UsesDialUp);
  EXPECT_TRUE(servers[2]->AddressFromDialUp);
  // An address to be had from dial-up is held as one entry with an empty host and the section's
  // port, which is why that port is required.
  EXPECT_EQ((TAddresses{{"", 7100}}), addresses(servers[2]));
  std::vector<std::string> entries;
  for (const auto* e : Items<qknetdrv::CDialUpEntryListElem>(servers[2]->DialUpEntries)) entries.push_back(e->EntryName);
  EXPECT_EQ((std::vector<std::string>{"office", "home"}), entries);
}

}  // namespace
