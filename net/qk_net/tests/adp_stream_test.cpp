// Remote-data streams without a socket: the hello decision, the stream's
// own answer to a refused open, messages with streams received in passes,
// friends that share a stream, malformed input that ends only its
// stream, and the keep-alive's silence and answer told to every friend.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "adp_testutil.h"
#include "ipclink/auth.h"
#include "qk_net/adpstream.h"
#include "testkit/own_process.h"
#include "utilkit/dstring.h"

namespace {

using namespace qk_adp_test;
using namespace qk_adp;

Bytes Hello(DWORD code, DWORD flags, DWORD codePage, qk_ipc::TUniqueId id) {
  Bytes m(24, 0);
  Put32(m, 0, code);
  Put32(m, 4, 1);
  Put32(m, 8, flags);
  Put32(m, 12, codePage);
  Put32(m, 16, id.low);
  Put32(m, 20, id.high);
  return m;
}

constexpr DWORD kSectionKind = 1;

class OptionsGuard {
 public:
  explicit OptionsGuard(DWORD o) : saved_(ADPOptions.load()) { SetADPOptions(o); }
  ~OptionsGuard() { SetADPOptions(saved_); }

 private:
  DWORD saved_;
};

TEST(AdpHello, TheAcceptingSideChoosesTheTextForm) {
  struct Case {
    DWORD peerFlags, peerCodePage, options;
    TadpVersion chosen;
  } cases[] = {
      {svSecureLevel5AN.flags, 1250, 0, svSecureLevel5A},
      {svSecureLevel5AN.flags, 1252, 0, svSecureLevel5U},  // another code page
      {svSecureLevel5AN.flags, 1250, aoAnswerAnsiWithUnicode, svSecureLevel5U},
      {svSecureLevel5UN.flags, 1250, 0, svSecureLevel5U},
      {svSecureLevel5UN.flags, 1250, aoRefuseUnicode, svSecureLevel5A},
      {svSecureLevel5A.flags, 1250, 0, svSecureLevel5A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.peerFlags << " " << std::dec << c.peerCodePage << " "
                                    << c.options);
    OptionsGuard guard(c.options);
    CaptureStream s;
    s.status.fetch_or(vnet::csServerSide);
    RecordingHandler friendOfStream;
    s.FriendRegister(&friendOfStream);
    ASSERT_EQ(s.Feed(Hello(adpHello, c.peerFlags, c.peerCodePage, {1, 2})), vnet::stProcessed);
    EXPECT_EQ((TadpVersion{s.version.load(), s.versionFlags.load()}), c.chosen);
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0], Hello(adpHelloReply, c.chosen.flags, 1250, s.ownId));
    EXPECT_EQ(s.IsUnicode(), c.chosen == svSecureLevel5U);
  }
}

TEST(AdpHello, TheConnectingSideTakesTheReplyAndAnUnexpectedPeerIsRefused) {
  CaptureStream client;
  ASSERT_EQ(client.Feed(Hello(adpHelloReply, svSecureLevel5U.flags, 1250, {3, 4})), vnet::stProcessed);
  EXPECT_TRUE(client.IsUnicode());

  CaptureStream server;
  server.status.fetch_or(vnet::csServerSide);
  server.uniqueId = {7, 7};
  RecordingHandler h;
  server.FriendRegister(&h);
  EXPECT_EQ(server.Feed(Hello(adpHello, svSecureLevel5AN.flags, 1250, {7, 8})), stUnexpectedPeer);
  EXPECT_TRUE(server.sent.empty());
  EXPECT_TRUE(server.ended);
  EXPECT_EQ(server.endError, stUnexpectedPeer);
  EXPECT_EQ(h.terminations, 1);
}

TEST(AdpStream, ARefusedOpenIsAnsweredWithCode3AndZeros) {
  CaptureStream s;
  Bytes open(268, 0);
  Put32(open, 0, adp_clOpen);
  Put32(open, 4, 0x1234);
  Put32(open, 8, 1);
  ASSERT_EQ(s.Feed(open), vnet::stProcessed);
  ASSERT_EQ(s.sent.size(), 1u);
  Bytes expected(24, 0);
  Put32(expected, 0, adp_cbOpened);
  Put32(expected, 4, 0x1234);
  Put32(expected, 8, stNotImplemented);  // no server manager
  EXPECT_EQ(s.sent[0], expected);
}

// A code-29 message: the fixed part, then the value stream and the BLOB,
// each in a frame of its own.
std::vector<Bytes> ChangedData(DWORD receiver, bool withText) {
  Bytes m(28, 0);
  Put32(m, 0, adp_cbUpdateChangedData);
  Put32(m, 4, receiver);
  Put32(m, 8, 77);
  Put32(m, 12, 0x250);  // values with 2-byte numbers
  Put32(m, 16, 8 + 14);
  Bytes values(14, 0);
  values[0] = 9;
  Put32(values, 2, withText ? qk_clnt::wvAnsiText : DWORD{qk_def::vtInteger});
  Put32(values, 6, withText ? 8 : 5);
  Put32(values, 10, withText ? 3 : 0);
  if (!withText) return {m, values};
  Put32(m, 20, 0x2800);
  Put32(m, 24, 8 + 3);
  return {m, values, Bytes{'a', 'b', 'c'}};
}

TEST(AdpStream, AMessageWithStreamsIsReceivedInPassesAndDispatchedOnce) {
  for (bool withText : {true, false}) {
    SCOPED_TRACE(withText);
    CaptureStream s;
    RecordingHandler h;
    s.FriendRegister(&h);
    const auto frames = ChangedData(h.Handle(), withText);
    for (const Bytes& f : frames) {
      EXPECT_TRUE(h.calls.empty());
      ASSERT_EQ(s.Feed(f), vnet::stProcessed);
    }
    ASSERT_EQ(h.calls.size(), 1u);
    const Recorded& r = h.calls[0];
    EXPECT_EQ(r.name, "cbUpdateChangedData");
    EXPECT_EQ(r.call.words[0], 77u);
    ASSERT_EQ(r.first.size(), 22u);
    EXPECT_EQ(Get32(r.first, 0), 0x250u);
    EXPECT_EQ(r.hasSecond, withText);  // a zero second length: no BLOB
    if (withText) {
      EXPECT_EQ(r.second, (Bytes{0, 0x28, 0, 0, 11, 0, 0, 0, 'a', 'b', 'c'}));
      qk_clnt::CValueStream values(const_cast<std::uint8_t*>(r.first.data()), 22);
      ASSERT_EQ(values.GetNumberOfItems(), 1u);
      qk_def::TValue v;
      qk_def::InitValue(&v);
      ASSERT_EQ(qk_clnt::DecodeWireValue(values.ValueOfItem(0), r.second.data(), 11, {false, 1250}, &v), 0u);
      EXPECT_EQ(std::string(v.String->Chars(), v.String->length), "abc");
      qk_def::DoneValue(&v);
    }
    // The next message goes through as usual.
    Bytes done(16, 0);
    Put32(done, 0, adp_cbChangedDataUpdated);
    Put32(done, 4, h.Handle());
    ASSERT_EQ(s.Feed(done), vnet::stProcessed);
    EXPECT_EQ(h.calls.size(), 2u);
  }
}

TEST(AdpStream, TwoFriendsShareAStreamAndAMessageForOneThatLeftIsDropped) {
  CaptureStream s;
  RecordingHandler a, b;
  s.FriendRegister(&a);
  s.FriendRegister(&b);
  Bytes changed(8, 0);
  Put32(changed, 0, adp_cbDataChanged);
  Put32(changed, 4, a.Handle());
  ASSERT_EQ(s.Feed(changed), vnet::stProcessed);
  Put32(changed, 4, b.Handle());
  ASSERT_EQ(s.Feed(changed), vnet::stProcessed);
  EXPECT_EQ(a.calls.size(), 1u);
  EXPECT_EQ(b.calls.size(), 1u);

  EXPECT_FALSE(s.FriendForget(&a));
  Put32(changed, 4, a.Handle());
  bool handled = true;
  EXPECT_EQ(s.FriendNotifyProcessReceivedData(changed.data(), 8, handled), stFriendNotFound);
  EXPECT_EQ(s.Feed(changed), vnet::stProcessed);  // dropped; the stream goes on
  EXPECT_EQ(a.calls.size(), 1u);
  EXPECT_FALSE(s.ended);
  // Handles of friends of other streams are not this stream's either.
  CaptureStream other;
  RecordingHandler c;
  other.FriendRegister(&c);
  Put32(changed, 4, c.Handle());
  EXPECT_EQ(s.Feed(changed), vnet::stProcessed);
  EXPECT_TRUE(c.calls.empty());

  Put32(changed, 4, b.Handle());
  ASSERT_EQ(s.Feed(changed), vnet::stProcessed);
  EXPECT_EQ(b.calls.size(), 2u);
  EXPECT_TRUE(s.FriendForget(&b));
}

// The debug line of a message whose receiver is no friend of the stream
// names the message's code and handle (lines are written only with the
// debug setting, which is read once: the test runs in a copy that has it).
class AdpStreamDebugLines : public testkit::TOwnProcessTest {
protected:
  AdpStreamDebugLines() : TOwnProcessTest({{"QK_DEBUG", "1"}}) {}
};

TEST_F(AdpStreamDebugLines, AMessageForNoFriendIsNamedOnTheDebugChannel) {
  CaptureStream s;
  RecordingHandler a;
  s.FriendRegister(&a);
  const DWORD gone = a.Handle();
  s.FriendForget(&a);
  Bytes changed(8, 0);
  Put32(changed, 0, adp_cbDataChanged);
  Put32(changed, 4, gone);
  testing::internal::CaptureStderr();
  bool handled = true;
  EXPECT_EQ(s.FriendNotifyProcessReceivedData(changed.data(), 8, handled), stFriendNotFound);
  const std::string line = testing::internal::GetCapturedStderr();
  EXPECT_EQ("ADPS: friend not found " + std::to_string(adp_cbDataChanged) + " " +
                std::to_string(gone) + "\r\n",
            line);
}

// A friend that notes, as its link to the stream is let go, whether the
// stream still lists it.
class LetGoFriend : public CADPStreamFriend {
 public:
  CADPStream* had = nullptr;
  int listedWhenLetGo = 0, letGo = 0;
  void SetStream(CADPStream* s) override {
    if (s != nullptr) had = s;
    CADPStreamFriend::SetStream(s);
    if (s == nullptr && had != nullptr) {
      ++letGo;
      if (had->IsFriend(this)) ++listedWhenLetGo;
    }
  }
};

// A friend's owner that finds the friend's link empty frees it at once,
// without the stream's lock (LeaveStream): the stream has taken it out of
// its list before it lets the link go, one friend or all of them (a
// connection ending while its section closes its clients).
TEST(AdpStream, AFriendIsOutOfTheListOnceItsLinkIsLetGo) {
  CaptureStream s;
  LetGoFriend a, b, c;
  for (LetGoFriend* f : {&a, &b, &c}) s.FriendRegister(f);
  s.FriendForget(&a);
  s.FriendForgetAll();
  for (LetGoFriend* f : {&a, &b, &c}) {
    EXPECT_EQ(1, f->letGo);
    EXPECT_EQ(0, f->listedWhenLetGo);
  }
  EXPECT_TRUE(s.FriendForget(nullptr)) << "no friend is left";
}

// A friend that counts what its stream tells it of the keep-alive.
class KeepAliveFriend : public CADPStreamFriend {
 public:
  int silent = 0, again = 0;
  void PeerSilent() override { ++silent; }
  void PeerAnswersAgain() override { ++again; }
};

// A keep-alive left unanswered is told every friend once however often it
// fails, the answer after it once; answers while the peer answers are no
// news.
TEST(AdpStream, EveryFriendHearsOnceThatThePeerWentSilentAndOnceThatItAnswersAgain) {
  CaptureStream s;
  KeepAliveFriend a, b;
  s.FriendRegister(&a);
  s.FriendRegister(&b);
  s.KeepAliveResponse();
  EXPECT_EQ(0, a.silent + a.again);
  s.KeepAliveFailure();
  s.KeepAliveFailure();
  EXPECT_EQ(1, a.silent);
  EXPECT_EQ(1, b.silent);
  s.KeepAliveResponse();
  s.KeepAliveResponse();
  EXPECT_EQ(1, a.again);
  EXPECT_EQ(1, b.again);
  s.KeepAliveFailure();
  EXPECT_EQ(2, a.silent);
  s.FriendForget(&a);
  s.FriendForget(&b);
}

// Malformed input, one case per rule: the stream ends with the bad-frame
// status, its friends learn of the end, nothing is dispatched, and another
// stream goes on.
struct Malformed {
  const char* what;
  std::vector<Bytes> frames;  // the last one is refused
};
Bytes Msg(std::initializer_list<std::pair<std::size_t, DWORD>> words, std::size_t length) {
  Bytes m(length, 0);
  for (auto [at, v] : words) Put32(m, at, v);
  return m;
}
std::vector<Malformed> MalformedCases(DWORD h) {
  const auto changed = ChangedData(h, true);
  Bytes longerBLOB = changed[2];
  longerBLOB.push_back('d');
  return {
      {"unknown code", {Msg({{0, 73}, {4, h}}, 8)}},
      {"shorter than its code", {Msg({{0, adp_clCheckUpdates}, {4, h}}, 11)}},
      {"frame longer than its message", {Msg({{0, adp_clCheckUpdates}, {4, h}}, 13)}},
      {"hint above 512", {Msg({{0, adp_clDataHint}, {4, h}, {12, 513}}, 16 + 513)}},
      {"hint count beyond the frame", {Msg({{0, adp_cbDataHint}, {4, h}, {12, 10}}, 16 + 5)}},
      {"stream shorter than its header", {Msg({{0, adp_clAlarmConfirm}, {4, h}, {12, 0x8800}, {16, 7}}, 20)}},
      {"stream length wraps", {Msg({{0, adp_clAlarmConfirm}, {4, h}, {12, 0x8800}, {16, 0}}, 20)}},
      {"index stream above its capacity", {Msg({{0, adp_clCheckUpdatesOfElements}, {4, h}, {12, 0x90}, {16, 8 + 1028}}, 20)}},
      {"more alarm events than the class holds", {Msg({{0, adp_cbAlarmNotify}, {4, h}, {12, 0x10800}, {16, 8 + 25 * 257}}, 20)}},
      {"chunk above the protocol limit", {Msg({{0, adp_clQueryAndMatchElements}, {4, h}, {8, 0x200}, {12, 0xFFFFFFF0}}, 16)}},
      {"not a whole number of items", {Msg({{0, adp_clAlarmConfirm}, {4, h}, {12, 0x8800}, {16, 8 + 16}}, 20)}},
      {"values not a whole number", {Msg({{0, adp_cbUpdateChangedData}, {4, h}, {12, 0x250}, {16, 8 + 15}}, 28)}},
      {"no width bit", {Msg({{0, adp_clCheckUpdatesOfElements}, {4, h}, {12, 0x10}, {16, 12}}, 20)}},
      {"two width bits", {Msg({{0, adp_cbConfirmWrittenData}, {4, h}, {12, 0x70}, {16, 12}}, 28)}},
      {"BLOB above the protocol limit", {Msg({{0, adp_cbUpdateChangedData}, {4, h}, {12, 0x250}, {16, 22}, {20, 0x2800}, {24, 0x7FFFFFFF}}, 28)}},
      {"second stream shorter than its header", {Msg({{0, adp_cliStoreCallParameters}, {4, h}, {12, 0x1800}, {16, 24}, {20, 0x2800}, {24, 3}}, 28)}},
      {"stream frame longer than the stream", {changed[0], changed[1], longerBLOB}},
      {"stream frame shorter than the stream", {changed[0], Bytes(changed[1].begin(), changed[1].end() - 1)}},
  };
}

TEST(AdpStream, MalformedInputEndsOnlyItsStream) {
  const std::size_t count = MalformedCases(0).size();
  for (std::size_t k = 0; k < count; ++k) {
    CaptureStream s, other;
    RecordingHandler h, g;
    s.FriendRegister(&h);
    other.FriendRegister(&g);
    const auto cases = MalformedCases(h.Handle());
    const Malformed* current = &cases[k];
    SCOPED_TRACE(current->what);
    for (std::size_t i = 0; i + 1 < current->frames.size(); ++i) {
      ASSERT_EQ(s.Feed(current->frames[i]), vnet::stProcessed);
    }
    EXPECT_EQ(s.Feed(current->frames.back()), stProtocolError);
    EXPECT_TRUE(s.ended);
    EXPECT_EQ(s.endError, stProtocolError);
    EXPECT_EQ(h.terminations, 1);
    // The end reaches the handler as a close; no message was dispatched.
    ASSERT_EQ(h.calls.size(), 1u);
    EXPECT_EQ(h.calls[0].name, "clClose");
    EXPECT_EQ(h.calls[0].call.words[0], stProtocolError);
    // The other stream works on.
    Bytes changed(8, 0);
    Put32(changed, 0, adp_cbDataChanged);
    Put32(changed, 4, g.Handle());
    ASSERT_EQ(other.Feed(changed), vnet::stProcessed);
    EXPECT_EQ(g.calls.size(), 1u);
    EXPECT_FALSE(other.ended);
  }
}

TEST(AdpSlots, AReceiveSlotTakesNoMoreThanItsLimit) {
  CAuxFlatBuffer b;
  b.Prepare(20, 8);
  EXPECT_EQ(b.Occupied(), 8u);
  EXPECT_EQ(b.AbleToStore(false), 12u);
  EXPECT_EQ(b.AbleToStore(true), 20u);
  qk::BYTE* place = nullptr;
  EXPECT_FALSE(b.Allocate(13, place));
  ASSERT_TRUE(b.Allocate(12, place));
  EXPECT_EQ(b.AbleToStore(false), 0u);
  // A smaller stream reuses the block, limited again.
  b.Prepare(10, 8);
  EXPECT_EQ(b.AbleToStore(false), 2u);
  EXPECT_GE(b.capacity, 20u);
  b.Done();
}

TEST(AdpHandler, ClosingWhileConnectedReportsTheDisconnectFirst) {
  CaptureStream stream;
  RecordingHandler h;
  stream.FriendRegister(&h);
  h.cbOpened(5, 1, 0);
  h.cbConnected(0, qk_clnt::kConnectedState);
  ASSERT_TRUE(h.state & qk_clnt::asConnected);
  h.cbClosed(3, false, 0x99);
  ASSERT_EQ(h.calls.size(), 4u);
  EXPECT_EQ(h.calls[2].name, "cbDisconnected");
  EXPECT_EQ(h.calls[2].call.flag, 3u);
  EXPECT_EQ(h.calls[2].call.words[0], 0x99u);
  EXPECT_EQ(h.calls[3].name, "cbClosed");
  EXPECT_EQ(h.state & (qk_clnt::asConnected | qk_clnt::asOpened), 0u);
  // Closed but not connected: no second disconnect.
  h.cbClosed(0, false, 1);
  EXPECT_EQ(h.calls.back().name, "cbClosed");
  EXPECT_EQ(h.calls[h.calls.size() - 2].name, "cbClosed");
}

TEST(AdpHandler, Open2CutsNamesAt63AndTheOpenCarriesTheHandlersOwnHandle) {
  CaptureStream stream;
  qk_clnt::CADPHandler h;
  qk_clnt::CADPNetworkRequestInterface requests;
  requests.SetHReceiver(0x4444);
  h.Init(true, qk_clnt::afNetworkClient, &requests, nullptr);
  stream.FriendRegister(&h);
  vdstr::TDStringW* owner = nullptr;
  vdstr::TDStringW* name = nullptr;
  const std::u16string longOwner(70, u'x');
  utilkit::WDStrAssignChars(owner, longOwner.data(), 70);
  utilkit::WDStrAssignChars(name, u"Kotel", 5);
  ASSERT_EQ(h.clOpen2(kSectionKind, owner, name), 0u);
  rtbase::StorageFree(owner);
  rtbase::StorageFree(name);
  ASSERT_EQ(stream.sent.size(), 1u);
  const Bytes& m = stream.sent[0];
  ASSERT_EQ(m.size(), 268u);
  EXPECT_EQ(Get32(m, 0), adp_clOpen);
  EXPECT_EQ(Get32(m, 4), h.Handle());
  EXPECT_EQ(Get32(m, 8), kSectionKind);
  for (int k = 0; k < 63; ++k) EXPECT_EQ(m[12 + 2 * k], 'x') << k;
  EXPECT_EQ(m[12 + 126], 0);
  EXPECT_EQ(m[140], 'K');
  EXPECT_EQ(m[148], 'l');
  EXPECT_EQ(m[150], 0);
  h.Done(false);
}

TEST(AdpText, TextIsConvertedOnlyInTheUnicodeForm) {
  CaptureStream stream;
  const char ansi[] = "\xC8" "as";
  DWORD size = 0;
  const void* wire = nullptr;
  DWORD count = 0, bytes = 0, kind = 0;
  EXPECT_FALSE(stream.HToNInfo(size));
  EXPECT_EQ(size, 1u);
  EXPECT_FALSE(stream.HToN(ansi, 3, wire, count, bytes, kind));
  EXPECT_EQ(wire, static_cast<const void*>(ansi));
  EXPECT_EQ(kind, qk_clnt::wvAnsiText);
  EXPECT_EQ(bytes, 3u);

  stream.versionFlags = svSecureLevel5U.flags;
  EXPECT_TRUE(stream.NToHInfo(size));
  EXPECT_EQ(size, 2u);
  ASSERT_TRUE(stream.HToN(ansi, 3, wire, count, bytes, kind));
  EXPECT_EQ(kind, qk_clnt::wvUnicodeText);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(bytes, 6u);
  const auto* units = static_cast<const std::uint8_t*>(wire);
  EXPECT_EQ(Bytes(units, units + 6), (Bytes{0x0C, 0x01, 'a', 0, 's', 0}));
  // Back from the wire, here from an odd address.
  Bytes odd(1, 0);
  odd.insert(odd.end(), units, units + 6);
  void* block = const_cast<void*>(wire);
  rtbase::StorageFree(block);
  const char* text = nullptr;
  ASSERT_TRUE(stream.NToH(odd.data() + 1, 3, text, count, bytes));
  EXPECT_EQ(std::string(text, count), ansi);
  void* back = const_cast<char*>(text);
  rtbase::StorageFree(back);

  // A handler without a stream: one byte a character, into the caller's buffer.
  qk_clnt::CADPHandler h;
  char buffer[2];
  EXPECT_FALSE(h.HToN(ansi, 3, wire, count, bytes, kind, buffer, sizeof buffer));
  EXPECT_EQ(wire, static_cast<const void*>(buffer));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(kind, qk_clnt::wvAnsiText);
  EXPECT_EQ(std::string(buffer, 2), "\xC8" "a");
}

// An authoriser that grants and keeps what it was asked.
class GrantingAuthorizer : public vnet::CAuthorizer {
 public:
  std::vector<vnet::TAuthorizeData> asked;
  DWORD srvAuthorize(vnet::TAuthorizeData& data) override {
    asked.push_back(data);
    return vnet::stAuthorized;
  }
};

TEST(AdpHandler, AuthorizeStartsTheServerSideAuthorisationOfTheStream) {
  qk_clnt::CADPHandler h;
  qk_clnt::CADPNetworkCallbackInterface answers;
  h.Init(false, qk_clnt::afSection, nullptr, &answers);
  EXPECT_EQ(h.cbAuthorize(1, 2), stNoStream);
  CaptureStream stream;
  stream.FriendRegister(&h);
  EXPECT_EQ(h.cbAuthorize(1, 2), stNotImplemented);  // the stream has no authoriser
  GrantingAuthorizer auth;
  stream.PAuthorizer = &auth;
  EXPECT_EQ(h.cbAuthorize(0x21, 0x22), 0u);
  ASSERT_EQ(auth.asked.size(), 1u);
  EXPECT_EQ(auth.asked[0].connection, &stream);
  EXPECT_EQ(auth.asked[0].scope, qk_clnt::kAuthorizeScope);
  EXPECT_EQ(auth.asked[0].item, 0x21u);
  EXPECT_EQ(auth.asked[0].context, 0x22u);
  EXPECT_FALSE(stream.sent.empty());  // the grant went to the peer
  stream.PAuthorizer = nullptr;
  h.Done(false);
}

// What the handler's own operations give when no interface serves them.
TEST(AdpHandler, OperationsNobodyServesGiveTheirDefaults) {
  qk_clnt::CADPHandler h;
  h.openWord = 1;
  const qk_adp::TWStr63 kUser = u"Operator";
  struct Case {
    const char* what;
    DWORD got, want;
  } cases[] = {
      {"cbOpened", h.cbOpened(3, 1, 0), 0},
      {"cbQueryElementsResponseDone", h.cbQueryElementsResponseDone(5), 5},
      {"cbChangedDataUpdated", h.cbChangedDataUpdated(1, 6), 6},
      {"cbWrittenDataConfirmed", h.cbWrittenDataConfirmed(1, 7), 7},
      {"cbConnected", h.cbConnected(9, 0), 9},
      {"cbDataChanged", h.cbDataChanged(), 0},
      {"cbUpdateChangedData", h.cbUpdateChangedData(1, nullptr, nullptr), 0},
      {"cbDisconnected", h.cbDisconnected(0, 2), 0},
      {"cbClosed", h.cbClosed(0, false, 8), 8},
      {"clQueryElements", h.clQueryElements(), stNotImplemented},
      {"cbiCall", h.cbiCall(1, 2), stNotImplemented},
      {"clCheckUser", h.clCheckUser(kUser, kUser), stNotImplemented},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// A friend whose end makes it leave its stream from inside the call, as a
// closing client does, and then goes on with its own fields until the
// test lets it finish.
// The marks are the test's, so that they outlive the friend.
struct LeavingMarks {
  std::atomic<bool> inside{false};   // the call has made the friend leave
  std::atomic<bool> release{false};  // the call may finish
  std::atomic<bool> left{false};     // the call has finished
};
class LeavingFriend : public CADPStreamFriend {
 public:
  explicit LeavingFriend(LeavingMarks& marks) : marks_(marks) {}
  DWORD lastCode = 0;

  void TerminateConnection(DWORD, DWORD code, bool) override {
    CADPStreamFriend::Done(false);
    marks_.inside = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!marks_.release && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    lastCode = code;
    marks_.left = true;
  }

 private:
  LeavingMarks& marks_;
};

// The end of a connection reaches a friend that leaves its stream in that
// call; its owner ends it (Done) and frees it on another thread meanwhile:
// Done returns only after the call has left the friend.
TEST(AdpStream, DoneWaitsForACallThatMadeTheFriendLeaveItsStream) {
  CaptureStream s;
  LeavingMarks marks;
  auto* f = new LeavingFriend(marks);
  s.FriendRegister(f);

  std::thread connection([&] { s.FriendNotifyTerminateConnection(vnet::foClose, 0x2746, false); });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!marks.inside && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  if (!marks.inside) marks.release = true;
  ASSERT_TRUE(marks.inside.load()) << (connection.join(), "the end never reached the friend");
  EXPECT_EQ(nullptr, f->stream.load()) << "the friend left its stream";

  std::atomic<bool> doneReturned{false};
  std::atomic<bool> leftBeforeDone{false};
  std::thread owner([&] {
    f->Done(false);
    leftBeforeDone = marks.left.load();
    doneReturned = true;
    delete f;
  });
  // Done must not return while the call is inside: on a loaded machine
  // this wait may end before the owner even reached Done, and the order
  // checked below still holds.
  const auto grace = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (!doneReturned && std::chrono::steady_clock::now() < grace) std::this_thread::yield();
  EXPECT_FALSE(doneReturned.load()) << "Done returned while the call was inside";
  marks.release = true;
  connection.join();
  owner.join();
  EXPECT_TRUE(leftBeforeDone.load());
  EXPECT_TRUE(s.FriendForget(nullptr)) << "no friend is left";
}

// A friend's owner ends it on one thread while its stream ends and goes on
// another: the friend's Done never reaches the stream once it has gone.
// (The window is a few instructions wide; under the sanitizers a use of
// the freed stream or of its lock is reported.)
TEST(AdpStream, AFriendEndingWhileItsStreamEndsNeverReachesTheFreedStream) {
  constexpr int kRounds = 1000;
  for (int i = 0; i < kRounds; ++i) {
    auto* s = new CaptureStream;
    auto* f = new qk_adp::CADPStreamFriend;
    s->FriendRegister(f);
    std::atomic<int> ready{0};
    std::thread connection([&] {
      ++ready;
      while (ready.load() < 2) {
      }
      s->Done();
      delete s;
    });
    ++ready;
    while (ready.load() < 2) {
    }
    f->Done(false);
    connection.join();
    ASSERT_EQ(nullptr, f->stream.load()) << "round " << i;
    delete f;
  }
}

}  // namespace
