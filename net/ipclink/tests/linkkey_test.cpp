// The site key's link between two ends in memory: the handshake, records
// that are changed, repeated, dropped, reordered or spliced, another key,
// another version's hello and the rule of a strong key.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ipclink/linkkey.h"

namespace {

using vnet::CSiteKeyLink;
using TBytes = std::vector<std::uint8_t>;

constexpr char kKey[] = "Sd8lq0Q2mVbT5n7cXyZr1WkPaJ4uHgFe3oLiN6sBtC0=";
constexpr char kOtherKey[] = "u7YtR5eW3qA1sD9fG2hJ4kL6zX8cV0bN1mQ3wE5rT7y=";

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
    if (!client.Start(clientKey, true) || !server.Start(serverKey, false)) return false;
    // The server's hello and the client's first flight cross; then each
    // answers what it got.
    if (!Deliver(client, Drain(server)) || !Deliver(server, Drain(client))) return false;
    if (!Deliver(client, Drain(server)) || !Deliver(server, Drain(client))) return false;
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
  ASSERT_TRUE(older.Start(kKey, true, 3));
  ASSERT_TRUE(newer.Start(kKey, false));
  const TBytes olderHello = Drain(older);
  EXPECT_FALSE(Deliver(newer, olderHello));
  EXPECT_FALSE(Deliver(older, Drain(newer)));
  EXPECT_NE(std::string::npos, newer.Failure().find("link version 3, this program link version 2")) << newer.Failure();
  EXPECT_NE(std::string::npos, older.Failure().find("link version 2, this program link version 3")) << older.Failure();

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
    ASSERT_TRUE(server.Start(kKey, false));
    EXPECT_FALSE(Deliver(server, c.Hello));
    EXPECT_NE(std::string::npos, server.Failure().find(c.Said)) << server.Failure();
  }
}

TEST(SiteKeyLink, AWeakKeyIsRefusedAndAStrongOneTaken) {
  struct TCase {
    const char* Key;
    bool Strong;
  } cases[] = {
      {"", false},
      {"stationplant", false},
      {"replace-with-the-site-key", false},
      {"plant site key of the north hall", false},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"Sd8lq0Q2mVbT5n7cXyZr1W", true},  // 22 characters of base64
      {"Sd8lq0Q2mVbT5n7cXyZr1", false},
      {kKey, true},
      {"3f9a1c0e7b2d4f6a8c1e3b5d7f9a0c2e", true},  // openssl rand -hex 16
      {"3f9a1c0e7b2d4f6a8c1e3b5d7f9a0c2", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    const std::string why = vnet::SiteKeyProblem(c.Key);
    EXPECT_EQ(c.Strong, why.empty()) << why;
    CSiteKeyLink link;
    EXPECT_EQ(c.Strong, link.Start(c.Key, true));
    if (!c.Strong) {
      EXPECT_NE(std::string::npos, link.Failure().find("openssl rand -base64 32")) << link.Failure();
      EXPECT_EQ(std::string::npos, link.Failure().find(c.Key[0] != 0 ? c.Key : "\x01")) << "the key is not shown";
    }
  }
}

}  // namespace
