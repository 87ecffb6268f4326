// The site key's link between two ends in memory: the handshake, records
// that are changed, repeated, dropped, reordered or spliced, another key,
// another version's hello, the server the client names, the next key of a
// site that changes its key and the rule of a strong key.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ipclink/linkkey.h"

namespace {

using vnet::CSiteKeyLink;
using TBytes = std::vector<std::uint8_t>;

constexpr char kKey[] = "Eg38KdNQiqLMCuoXt15C054cm3/r+93qnoVU6NlnvPc=";
constexpr char kOtherKey[] = "2qo+rh9XRc4YuwxY7SEtGi95pbjb3SRU0DTL9cuDCUQ=";
constexpr char kNextKey[] = "jtins5k1XznEjhGk3dbRLMQMRIQk+T9uG/chGH1lB0Y=";

// Addresses in network order.
std::uint32_t Address(unsigned a, unsigned b, unsigned c, unsigned d) {
  const std::uint8_t bytes[4] = {std::uint8_t(a), std::uint8_t(b), std::uint8_t(c), std::uint8_t(d)};
  std::uint32_t v = 0;
  std::memcpy(&v, bytes, 4);
  return v;
}
const std::uint32_t kServerAddress = Address(10, 0, 0, 2);

vnet::TLinkEnd End(bool client, const std::string& key = kKey, const std::string& next = {},
                   std::uint32_t address = kServerAddress, std::uint8_t version = vnet::kLinkVersion) {
  vnet::TLinkEnd e;
  e.client = client;
  e.key = key;
  e.nextKey = next;
  e.address = address;
  e.version = version;
  return e;
}

TBytes Drain(CSiteKeyLink& link) {
  const std::uint8_t* bytes = nullptr;
  const qk::DWORD n = link.Output(bytes);
  TBytes out(bytes, bytes + n);
  link.OutputSent(n);
  return out;
}

// Hands bytes to a link: what it opened, and whether it holds on.
bool Deliver(CSiteKeyLink& link, const TBytes& bytes, std::string* opened = nullptr) {
  TBytes room(bytes.size() + 64);
  std::memcpy(room.data(), bytes.data(), bytes.size());
  qk::DWORD made = 0;
  const bool ok = link.Open(room.data(), qk::DWORD(bytes.size()), room.data(), qk::DWORD(room.size()), made);
  if (opened != nullptr) opened->append(reinterpret_cast<const char*>(room.data()), made);
  return ok;
}

// Client and server keyed by a handshake through memory.
struct TLinkPair {
  CSiteKeyLink client, server;
  bool Connect(const char* clientKey = kKey, const char* serverKey = kKey) {
    return Connect(End(true, clientKey), End(false, serverKey));
  }
  bool Connect(const vnet::TLinkEnd& clientEnd, const vnet::TLinkEnd& serverEnd) {
    if (!client.Start(clientEnd) || !server.Start(serverEnd)) return false;
    // The server's hello and the client's first flight cross; then each
    // answers what it got, for as long as either has something to say
    // (a client that offers its other key takes a second handshake).
    // An end that fails still hands its alert over.
    for (int turn = 0; turn < 4; ++turn) {
      Deliver(client, Drain(server));
      Deliver(server, Drain(client));
    }
    Deliver(client, Drain(server));
    return client.State() == CSiteKeyLink::TState::kKeyed && server.State() == CSiteKeyLink::TState::kKeyed;
  }
};

// The records of a stream (5-byte header and body each).
std::vector<TBytes> Records(const TBytes& stream) {
  std::vector<TBytes> records;
  for (std::size_t at = 0; at + 5 <= stream.size();) {
    const std::size_t n = 5 + ((std::size_t(stream[at + 3]) << 8) | stream[at + 4]);
    records.emplace_back(stream.begin() + long(at), stream.begin() + long(at + n));
    at += n;
  }
  return records;
}

TBytes Join(const std::vector<TBytes>& records) {
  TBytes out;
  for (const TBytes& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

// Three messages, each in a record of its own.
std::vector<TBytes> Seal3(CSiteKeyLink& link) {
  for (const char* text : {"write ticks 81", "write ticks 82", "call Twice 1000073"})
    EXPECT_TRUE(link.Seal(reinterpret_cast<const std::uint8_t*>(text), qk::DWORD(std::strlen(text))));
  return Records(Drain(link));
}

TEST(SiteKeyLink, BothEndsKeyAndCarryTheirTextBothWays) {
  TLinkPair p;
  ASSERT_TRUE(p.Connect()) << p.client.Failure() << " / " << p.server.Failure();
  const std::vector<TBytes> up = Seal3(p.client);
  ASSERT_EQ(3u, up.size());
  std::string opened;
  ASSERT_TRUE(Deliver(p.server, Join(up), &opened)) << p.server.Failure();
  EXPECT_EQ("write ticks 81write ticks 82call Twice 1000073", opened);
  // A record on the wire never shows its text.
  const std::string wire(up[0].begin(), up[0].end());
  EXPECT_EQ(std::string::npos, wire.find("ticks"));
  opened.clear();
  const std::vector<TBytes> down = Seal3(p.server);
  ASSERT_TRUE(Deliver(p.client, Join(down), &opened)) << p.client.Failure();
  EXPECT_EQ("write ticks 81write ticks 82call Twice 1000073", opened);
}

// What someone in the wire does to three records (other: those of another
// connection under the same key).
enum class TWire { kFlipBit, kFlipHeader, kRepeat, kDrop, kReorder, kSplice };

std::vector<TBytes> OnTheWire(TWire what, std::vector<TBytes> r, const std::vector<TBytes>& other) {
  switch (what) {
    case TWire::kFlipBit: r[1][r[1].size() / 2] ^= 0x80; return r;
    case TWire::kFlipHeader: r[1][0] ^= 0x01; return r;
    case TWire::kRepeat: return {r[0], r[0], r[1]};
    case TWire::kDrop: return {r[0], r[2]};
    case TWire::kReorder: return {r[1], r[0], r[2]};
    case TWire::kSplice: return {r[0], other[1], r[2]};
  }
  return r;
}

// Whatever the wire does to a record, the receiver refuses it and every
// record after it, gives nothing of it, and its alert makes the sender's
// link fail too: a line at both ends.
TEST(SiteKeyLink, AChangedRepeatedDroppedReorderedOrSplicedRecordFailsBothEndsAndOpensNothingOfIt) {
  struct TCase {
    const char* Name;
    TWire What;
    std::string OpenedBefore;
  } cases[] = {
      {"flipped bit", TWire::kFlipBit, "write ticks 81"},
      {"flipped header", TWire::kFlipHeader, "write ticks 81"},
      {"repeated", TWire::kRepeat, "write ticks 81"},
      {"dropped", TWire::kDrop, "write ticks 81"},
      {"reordered", TWire::kReorder, ""},
      {"spliced from another connection", TWire::kSplice, "write ticks 81"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLinkPair p, other;
    ASSERT_TRUE(p.Connect());
    ASSERT_TRUE(other.Connect());
    const std::vector<TBytes> records = Seal3(p.client), others = Seal3(other.client);
    ASSERT_EQ(3u, records.size());
    std::string opened;
    EXPECT_FALSE(Deliver(p.server, Join(OnTheWire(c.What, records, others)), &opened));
    EXPECT_EQ(c.OpenedBefore, opened);
    EXPECT_EQ(CSiteKeyLink::TState::kFailed, p.server.State());
    EXPECT_NE(std::string::npos, p.server.Failure().find("a record failed its check")) << p.server.Failure();
    // Later bytes, even right ones, are refused too.
    EXPECT_FALSE(Deliver(p.server, records[2]));
    // The alert reaches the sender.
    EXPECT_FALSE(Deliver(p.client, Drain(p.server)));
    EXPECT_NE(std::string::npos, p.client.Failure().find("the peer refused a record")) << p.client.Failure();
  }
}

TEST(SiteKeyLink, APeerWithAnotherKeyFailsTheHandshakeAtBothEnds) {
  TLinkPair p;
  EXPECT_FALSE(p.Connect(kKey, kOtherKey));
  EXPECT_EQ(CSiteKeyLink::TState::kFailed, p.server.State());
  EXPECT_NE(std::string::npos, p.server.Failure().find("another site key")) << p.server.Failure();
  // The server's alert went with its output.
  EXPECT_FALSE(Deliver(p.client, Drain(p.server)));
  EXPECT_EQ(CSiteKeyLink::TState::kFailed, p.client.State());
  EXPECT_NE(std::string::npos, p.client.Failure().find("another site key")) << p.client.Failure();
}

// The previous release's hello: "QKLINK", version 1, 0, a random value and
// a key share.
TBytes PreviousHello() {
  TBytes h(vnet::kLinkPreviousHelloSize, 0x5A);
  std::memcpy(h.data(), "QKLINK\x01", 8);
  return h;
}

// The hello names the version: both ends of two versions refuse each
// other naming both; the previous release's hello is named as such; a
// peer that sends no hello is none of the site's.
TEST(SiteKeyLink, AHelloOfAnotherVersionOrNoneIsRefusedNamingBothVersions) {
  CSiteKeyLink older, newer;
  ASSERT_TRUE(older.Start(End(true, kKey, {}, kServerAddress, 4)));
  ASSERT_TRUE(newer.Start(End(false)));
  const TBytes olderHello = Drain(older);
  EXPECT_FALSE(Deliver(newer, olderHello));
  EXPECT_FALSE(Deliver(older, Drain(newer)));
  EXPECT_NE(std::string::npos, newer.Failure().find("link version 4, this program link version 3")) << newer.Failure();
  EXPECT_NE(std::string::npos, older.Failure().find("link version 3, this program link version 4")) << older.Failure();

  struct TCase {
    const char* Name;
    TBytes Hello;
    const char* Said;
  } cases[] = {
      {"previous release", PreviousHello(), "previous release's 72-byte hello (link version 1)"},
      {"wire protocol without a site key", TBytes{0x81, 36, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0},
       "does not open with a site key's hello"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CSiteKeyLink server;
    ASSERT_TRUE(server.Start(End(false)));
    EXPECT_FALSE(Deliver(server, c.Hello));
    EXPECT_NE(std::string::npos, server.Failure().find(c.Said)) << server.Failure();
  }
}

// A program without a site key answers a site key's hello with one that
// counts no key: the client says so.
TEST(SiteKeyLink, AClientMetByAHelloThatCountsNoKeySaysThePeerHasNone) {
  CSiteKeyLink client;
  ASSERT_TRUE(client.Start(End(true)));
  TBytes none(vnet::kLinkHello, vnet::kLinkHello + vnet::kLinkHelloSize);
  none[vnet::kLinkHelloKeysByte] = 0;
  EXPECT_FALSE(Deliver(client, none));
  EXPECT_NE(std::string::npos, client.Failure().find("the peer has no site key (QK_LINK_KEY")) << client.Failure();
}

// The last release's link (version 2) is keyed by the site key alone: its
// hello counts no keys, its ends key whatever address the client names
// and whatever next key the server holds, a peer with another key fails
// the handshake, and it and this release's link refuse each other naming
// both versions.
TEST(SiteKeyLink, TheLastReleasesLinkIsKeyedByTheSiteKeyAlone) {
  constexpr std::uint8_t kLast = vnet::kLinkKeyOnlyVersion;
  {
    TLinkPair p;
    ASSERT_TRUE(p.Connect(End(true, kKey, {}, Address(10, 0, 0, 9), kLast),
                          End(false, kKey, kNextKey, kServerAddress, kLast)))
        << p.client.Failure() << " / " << p.server.Failure();
    EXPECT_FALSE(p.server.OldKeyUsed());
    const char text[] = "write ticks 81";
    ASSERT_TRUE(p.client.Seal(reinterpret_cast<const std::uint8_t*>(text), qk::DWORD(std::strlen(text))));
    std::string opened;
    EXPECT_TRUE(Deliver(p.server, Drain(p.client), &opened));
    EXPECT_EQ(text, opened);
  }
  {
    CSiteKeyLink last;
    ASSERT_TRUE(last.Start(End(true, kKey, {}, kServerAddress, kLast)));
    const TBytes hello = Drain(last);
    ASSERT_GE(hello.size(), vnet::kLinkHelloSize);
    EXPECT_EQ(kLast, hello[vnet::kLinkHelloVersionByte]);
    EXPECT_EQ(0, hello[vnet::kLinkHelloKeysByte]);
  }
  {
    TLinkPair p;
    EXPECT_FALSE(p.Connect(End(true, kKey, {}, kServerAddress, kLast), End(false, kOtherKey, {}, kServerAddress, kLast)));
    EXPECT_EQ(CSiteKeyLink::TState::kFailed, p.server.State());
  }
  {
    TLinkPair p;
    EXPECT_FALSE(p.Connect(End(true, kKey, {}, kServerAddress, kLast), End(false)));
    EXPECT_NE(std::string::npos, p.server.Failure().find("the peer speaks link version 2, this program link version 3"))
        << p.server.Failure();
    EXPECT_NE(std::string::npos, p.client.Failure().find("the peer speaks link version 3, this program link version 2"))
        << p.client.Failure();
  }
}

// The server takes a client only where the address the client connected
// to is its own: the one the connection reached, one of its aliases, or
// (for a connection that a process of this computer hands on from its
// loopback) an address of this computer's interfaces. Another server of
// the site refuses, with a line at both ends, and nothing is keyed.
TEST(SiteKeyLink, AServerThatIsNotTheOneTheClientNamesRefusesItWithALineAtBothEnds) {
  const std::uint32_t relay = Address(10, 0, 0, 9), loopbackRelay = Address(127, 0, 0, 9);
  struct TCase {
    const char* Name;
    std::uint32_t Named, Reached;
    std::vector<std::uint32_t> Aliases;
    bool Taken;
  } cases[] = {
      {"the address it reached", kServerAddress, kServerAddress, {}, true},
      {"another server of the site", kServerAddress, Address(10, 0, 0, 3), {}, false},
      {"a relay the server's aliases name", relay, kServerAddress, {Address(10, 0, 0, 7), relay}, true},
      {"a relay they do not name", relay, kServerAddress, {Address(10, 0, 0, 7)}, false},
      {"this computer, handed on from its loopback", Address(127, 0, 0, 1), Address(127, 0, 0, 5), {}, true},
      {"a loopback address no interface has", loopbackRelay, Address(127, 0, 0, 5), {}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    vnet::TLinkEnd server = End(false, kKey, {}, c.Reached);
    server.aliases = c.Aliases;
    TLinkPair p;
    EXPECT_EQ(c.Taken, p.Connect(End(true, kKey, {}, c.Named), server))
        << p.client.Failure() << " / " << p.server.Failure();
    if (c.Taken) continue;
    EXPECT_EQ(CSiteKeyLink::TState::kFailed, p.client.State());
    EXPECT_EQ(CSiteKeyLink::TState::kFailed, p.server.State());
    EXPECT_NE(std::string::npos, p.server.Failure().find("names the server at ")) << p.server.Failure();
    EXPECT_NE(std::string::npos, p.server.Failure().find("which is not this server")) << p.server.Failure();
    EXPECT_NE(std::string::npos, p.server.Failure().find("QK_LINK_ALIASES")) << p.server.Failure();
    EXPECT_NE(std::string::npos, p.client.Failure().find("the server refused the link: it is not the server at"))
        << p.client.Failure();
  }
}

// While a site changes its key each end holds the next key beside the
// current one or not yet (or no longer): a server takes either key, a
// client offers the next first and the current one where the server
// holds only that; every pair of ends that shares a key is keyed, and the
// end that holds both keys is told where the old one served. Ends that
// share no key refuse each other, with a line at both ends.
TEST(SiteKeyLink, EndsThatShareEitherKeyAreKeyedAndTheOldKeysUseIsTold) {
  struct TKeys {
    const char* Current;
    const char* Next;
  };
  const TKeys kOld{kKey, ""}, kBoth{kKey, kNextKey}, kNew{kNextKey, ""}, kOther{kOtherKey, ""};
  struct TCase {
    const char* Name;
    TKeys Client, Server;
    bool Keyed, OldAtClient, OldAtServer;
  } cases[] = {
      {"old client, server with both", kOld, kBoth, true, false, true},
      {"client with both, old server", kBoth, kOld, true, true, false},
      {"client with both, server with both", kBoth, kBoth, true, false, false},
      {"client with both, new server", kBoth, kNew, true, false, false},
      {"new client, server with both", kNew, kBoth, true, false, false},
      {"old client, new server", kOld, kNew, false, false, false},
      {"client with both, server of another key", kBoth, kOther, false, false, false},
      {"client of another key, server with both", kOther, kBoth, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLinkPair p;
    const bool keyed = p.Connect(End(true, c.Client.Current, c.Client.Next), End(false, c.Server.Current, c.Server.Next));
    ASSERT_EQ(c.Keyed, keyed) << p.client.Failure() << " / " << p.server.Failure();
    if (keyed) {
      EXPECT_EQ(c.OldAtClient, p.client.OldKeyUsed());
      EXPECT_EQ(c.OldAtServer, p.server.OldKeyUsed());
      // Keyed under one key: what one end seals the other opens.
      const std::vector<TBytes> up = Seal3(p.client);
      std::string opened;
      ASSERT_TRUE(Deliver(p.server, Join(up), &opened)) << p.server.Failure();
      EXPECT_EQ("write ticks 81write ticks 82call Twice 1000073", opened);
      continue;
    }
    EXPECT_NE(std::string::npos, p.client.Failure().find("another site key")) << p.client.Failure();
    EXPECT_NE(std::string::npos, p.server.Failure().find("another site key")) << p.server.Failure();
  }
}

// A link that is not keyed when its connection's bound runs out ends for
// the reason given; a keyed one is left alone.
TEST(SiteKeyLink, ALinkGivenUpBeforeItsKeysFailsForTheReasonGiven) {
  CSiteKeyLink waiting;
  ASSERT_TRUE(waiting.Start(End(false)));
  waiting.GiveUp("the handshake did not end in time");
  EXPECT_EQ(CSiteKeyLink::TState::kFailed, waiting.State());
  EXPECT_EQ("the handshake did not end in time", waiting.Failure());
  TLinkPair p;
  ASSERT_TRUE(p.Connect());
  p.server.GiveUp("late");
  EXPECT_EQ(CSiteKeyLink::TState::kKeyed, p.server.State());
}

// The rule of a strong key refuses what it can see is not random, naming
// a blank or a line end, and takes what `openssl rand -base64 32` and
// `openssl rand -hex 16` make; the line never shows the key.
TEST(SiteKeyLink, AWeakKeyIsRefusedAndAStrongOneTaken) {
  struct TCase {
    const char* Key;
    const char* Said;  // null: taken
  } cases[] = {
      {"", "too weak (too short)"},
      {"Summer 2024!", "holds a blank (a space or a tab) within it"},
      {"Xk9wQ2rLmT5vB8nZ4pD7sG1hJ3cF6yA!", "too weak (characters of neither base64 nor hexadecimal digits)"},
      {"stationplant", "too weak (too short)"},
      {"replace-with-the-site-key", "too weak (letters only)"},
      {"plant site key of the north hall", "holds a blank (a space or a tab) within it"},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "too weak (digits or letters only)"},
      {"CorrectHorseBatteryStaple", "too weak (letters only)"},
      {"MyPlantSiteKeyForTheStation", "too weak (letters only)"},
      {"Password1234567890abcd", "too weak (5 characters in a sequence)"},
      {"0123456789abcdef0123456789abcdef", "too weak (6 characters in a sequence)"},
      {"a1b2c3d4e5f60718a1b2c3d4e5f60718", "too weak (a block of 8 characters that stands twice)"},
      {"Xk9wQ2rLmmmmmT5vB8nZ4pD7sG1hJ3cF6yA=", "too weak (one character 5 times in a row)"},
      {"XK9WQ2RLT5VB8NZ4PD7SG1HJ3CF6YA=", "too weak (no small letter)"},
      {"xk9wq2rlt5vb8nz4pd7sg1hj3cf6ya=", "too weak (no capital)"},
      {"Eg38KdNQiqLMCuoXt15C054cm3/r+93qnoVU6NlnvPc= ", "holds a blank (a space or a tab) at its end"},
      {"Eg38KdNQiqLMCuoXt15C054cm3/r+93qnoVU6NlnvPc=\r", "holds a line end (CR or LF) at its end"},
      {" Eg38KdNQiqLMCuoXt15C054cm3/r+93qnoVU6NlnvPc=", "holds a blank (a space or a tab) at its start"},
      {"Sd8lq0Q2mVbT5n7cXyZr1W", nullptr},  // 22 characters of base64
      {"Sd8lq0Q2mVbT5n7cXyZr1", "too weak (too short)"},
      {"3f9a1c0e7b2d4f6a8c1e3b5d7f9a0c2", "too weak (too short)"},
      // openssl rand -base64 32
      {kKey, nullptr},
      {kOtherKey, nullptr},
      {kNextKey, nullptr},
      {"eQefmIoDIG8ewr3BHtPbUSSfQCSmyQStceq2LiwM8DI=", nullptr},
      {"VfrjxCUMW+JBqnzLfO9R+VF9hKDt0mSqIy6A+0SoOaQ=", nullptr},
      {"ptsHggyoufJ9qYEPbHoyRUY1+S5/YY6cAD5uOkrChbc=", nullptr},
      // openssl rand -hex 16
      {"32746cc0403fe927a04e0a142bbe4042", nullptr},
      {"30e0392afece0678395240da032b29a8", nullptr},
      {"baebcfcc6905c907b1457651a23e46ec", nullptr},
      {"03b569da5208ad480fc6c5d2b2319bec", nullptr},
      {"5d0d862fe7238b3092c4e74fc04883f1", nullptr},
      {"a5784f51cdc0ec81efb7b4d7d0772ee3", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    const std::string why = vnet::SiteKeyProblem(c.Key);
    EXPECT_EQ(c.Said == nullptr, why.empty()) << why;
    CSiteKeyLink link;
    EXPECT_EQ(c.Said == nullptr, link.Start(End(true, c.Key)));
    if (c.Said == nullptr) continue;
    EXPECT_NE(std::string::npos, why.find(c.Said)) << why;
    EXPECT_EQ(why, link.Failure());
    EXPECT_NE(std::string::npos, why.find("QK_LINK_KEY")) << why;
    if (why.find("too weak") != std::string::npos) {
      EXPECT_NE(std::string::npos, why.find("openssl rand -base64 32")) << why;
    }
    EXPECT_EQ(std::string::npos, why.find(c.Key[0] != 0 ? c.Key : "\x01")) << "the key is not shown";
  }
  // The next key is held to the same rule, under its own setting's name.
  EXPECT_NE(std::string::npos, vnet::SiteKeyProblem("CorrectHorseBatteryStaple", vnet::kNextSiteKeySetting)
                                   .find("the site key (QK_LINK_KEY_NEXT) is too weak"));
  CSiteKeyLink link;
  EXPECT_FALSE(link.Start(End(true, kKey, "MyPlantSiteKeyForTheStation")));
  EXPECT_NE(std::string::npos, link.Failure().find("QK_LINK_KEY_NEXT")) << link.Failure();
}

}  // namespace
