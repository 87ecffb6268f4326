// The previous release's link between two ends in memory: the hellos and
// the keys, text both ways, and the refusal of this release's hello (and
// of the previous hello by this release's link), naming both versions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ipclink/linkkey.h"
#include "ipclink/previouslink.h"
#include "w32/winsock.h"

namespace previouslink_test {

using vnet::CPreviousLink;
using vnet::CSiteKeyLink;
using TBytes = std::vector<std::uint8_t>;

constexpr char kKey[] = "Sd8lq0Q2mVbT5n7cXyZr1WkPaJ4uHgFe3oLiN6sBtC0=";
constexpr char kOtherKey[] = "u7YtR5eW3qA1sD9fG2hJ4kL6zX8cV0bN1mQ3wE5rT7y=";

template <class TLink>
TBytes Drain(TLink& link) {
  const std::uint8_t* bytes = nullptr;
  const qk::DWORD n = link.Output(bytes);
  TBytes out(bytes, bytes + n);
  link.OutputSent(n);
  return out;
}

// Hands bytes to a link, in place as the connection does (room: how much
// it may give now): what it opened.
template <class TLink>
bool Deliver(TLink& link, const TBytes& bytes, std::string* opened = nullptr, qk::DWORD room = 0) {
  if (room == 0) room = qk::DWORD(bytes.size());
  TBytes place(bytes);
  place.resize(std::max<std::size_t>(bytes.size(), room));
  qk::DWORD made = 0;
  const bool ok = link.Open(place.data(), qk::DWORD(bytes.size()), place.data(), room, made);
  if (opened != nullptr) opened->append(reinterpret_cast<const char*>(place.data()), made);
  return ok;
}

bool Seal(CPreviousLink& link, const std::string& text) {
  return link.Seal(reinterpret_cast<const std::uint8_t*>(text.data()), qk::DWORD(text.size()));
}

TEST(PreviousLink, BothEndsKeyFromTheirHellosAndCarryTextBothWaysEnciphered) {
  CPreviousLink client, server;
  ASSERT_TRUE(client.Start(kKey, true));
  ASSERT_TRUE(server.Start(kKey, false));
  const TBytes hello = Drain(client);
  ASSERT_EQ(vnet::kLinkPreviousHelloSize, hello.size());
  EXPECT_EQ(0, std::memcmp(hello.data(), "QKLINK\x01\x00", 8));
  // The hello arrives in two pieces, the second with the first text behind it.
  ASSERT_TRUE(Deliver(server, TBytes(hello.begin(), hello.begin() + 5)));
  EXPECT_EQ(CPreviousLink::TState::kAwaiting, server.State());
  EXPECT_EQ(0, server.PeerVersion());
  ASSERT_TRUE(Deliver(client, Drain(server)));
  EXPECT_EQ(CPreviousLink::TState::kKeyed, client.State());
  ASSERT_TRUE(Seal(client, "write ticks 81"));
  TBytes rest(hello.begin() + 5, hello.end());
  const TBytes sealed = Drain(client);
  EXPECT_EQ(std::string::npos, std::string(sealed.begin(), sealed.end()).find("ticks"));
  rest.insert(rest.end(), sealed.begin(), sealed.end());
  std::string opened;
  ASSERT_TRUE(Deliver(server, rest, &opened)) << server.Failure();
  EXPECT_EQ(CPreviousLink::TState::kKeyed, server.State());
  EXPECT_EQ(vnet::kLinkPreviousVersion, server.PeerVersion());
  EXPECT_EQ("write ticks 81", opened);
  // Down, in a room of 5 bytes: what does not fit is held, in order.
  ASSERT_TRUE(Seal(server, "done 81, "));
  ASSERT_TRUE(Seal(server, "done 82"));
  opened.clear();
  ASSERT_TRUE(Deliver(client, Drain(server), &opened, 5));
  EXPECT_EQ("done ", opened);
  while (client.HoldsOpened()) ASSERT_TRUE(Deliver(client, {}, &opened, 5));
  EXPECT_EQ("done 81, done 82", opened);
}

// Another key makes other keys: the peer reads noise, never the text (the
// link cannot tell: it authenticates nothing).
TEST(PreviousLink, APeerWithAnotherKeyReadsNothingOfTheText) {
  CPreviousLink client, server;
  ASSERT_TRUE(client.Start(kKey, true));
  ASSERT_TRUE(server.Start(kOtherKey, false));
  ASSERT_TRUE(Deliver(client, Drain(server)));
  ASSERT_TRUE(Deliver(server, Drain(client)));
  ASSERT_TRUE(Seal(client, "write ticks 81"));
  std::string opened;
  ASSERT_TRUE(Deliver(server, Drain(client), &opened));
  EXPECT_EQ(14u, opened.size());
  EXPECT_NE("write ticks 81", opened);
}

// Each link refuses the other's hello, naming both versions; what is not
// a hello at all is refused as such.
TEST(PreviousLink, ThisReleasesHelloAndThePreviousOneRefuseEachOther) {
  {
    CPreviousLink previous;
    CSiteKeyLink current;
    vnet::TLinkEnd end;
    end.client = true;
    end.key = kKey;
    end.address = w32::htonl(w32::INADDR_LOOPBACK);
    ASSERT_TRUE(previous.Start(kKey, false));
    ASSERT_TRUE(current.Start(end));
    EXPECT_FALSE(Deliver(previous, Drain(current)));
    EXPECT_EQ(CPreviousLink::TState::kFailed, previous.State());
    EXPECT_EQ(vnet::kLinkVersion, previous.PeerVersion());
    EXPECT_NE(std::string::npos, previous.Failure().find("the peer speaks link version " + std::to_string(unsigned(vnet::kLinkVersion)) + ", this program link version 1"))
        << previous.Failure();
    EXPECT_FALSE(Seal(previous, "x"));
    EXPECT_FALSE(Deliver(current, Drain(previous)));
    EXPECT_NE(std::string::npos, current.Failure().find("previous release's 72-byte hello")) << current.Failure();
  }
  CPreviousLink previous;
  ASSERT_TRUE(previous.Start(kKey, true));
  EXPECT_FALSE(Deliver(previous, TBytes{'G', 'E', 'T', ' ', '/'}));
  EXPECT_EQ(0, previous.PeerVersion());
  EXPECT_NE(std::string::npos, previous.Failure().find("does not open with a site key's hello")) << previous.Failure();
}

// A weak key is refused as this release's link refuses it; a key share of
// low order (all zeros) gives no keys.
TEST(PreviousLink, AWeakKeyAndAShareOfLowOrderAreRefused) {
  CPreviousLink weak;
  EXPECT_FALSE(weak.Start("sitekey12", true));
  EXPECT_NE(std::string::npos, weak.Failure().find("too weak")) << weak.Failure();
  CPreviousLink link;
  ASSERT_TRUE(link.Start(kKey, true));
  TBytes hello(vnet::kLinkPreviousHelloSize, 0);
  std::memcpy(hello.data(), "QKLINK\x01\x00", 8);
  EXPECT_FALSE(Deliver(link, hello));
  EXPECT_NE(std::string::npos, link.Failure().find("low order")) << link.Failure();
}

}  // namespace previouslink_test
