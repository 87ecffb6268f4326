// The synchronisation of redundant servers without sockets: records byte
// for byte, the settings, the rank decision, answers, the takeover count and
// the countdowns, on a controller whose instance and peers are recorders.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "admin_testutil.h"
#include "ipclink/cipherer.h"
#include "qk_ipc/browser.h"
#include "qk_ipc/registry.h"
#include "qk_ipc/sync.h"
#include "rtbase/storage.h"
#include "set_ticks.h"
#include "testkit/time_scale.h"
#include "utilkit/storage_new.h"
#include "w32/clock.h"

namespace qk_srv {
namespace {

using qk_ipc::GetU32;

constexpr std::uint32_t kPeerAddress = 0x0200000A;     // 10.0.0.2, network order
constexpr std::uint32_t kStrangerAddress = 0x0900000A;  // 10.0.0.9

// --- Records -------------------------------------------------------------------------------

TEST(SyncRecords, EveryKindHasItsLengthAndOffsets) {
  EXPECT_EQ(532u, GetSyncDataLen(skNegotiationRequest));
  EXPECT_EQ(276u, GetSyncDataLen(skStateNotification));
  EXPECT_EQ(532u, GetSyncDataLen(skStateNotificationNamed));
  EXPECT_EQ(28u, GetSyncDataLen(skNegotiationAnswer));
  EXPECT_EQ(20u, GetSyncDataLen(4));
  EXPECT_EQ(20u, GetSyncDataLen(0xFFFFFFFF));

  TSyncData d;
  d.kind = skNegotiationRequest;
  d.cookie = 0x11223344;
  d.number = 0x55667788;
  d.state = nsNegotiate1;
  d.attributes = saSynchronised | saPrimary;
  d.addresseeOwner = u"Own";
  d.addresseeName = u"Sec";
  d.senderOwner = u"Snd";
  d.senderName = std::u16string(70, u'n');  // cut to 63 units
  std::uint8_t r[kSyncLongLength + 4];
  std::fill(std::begin(r), std::end(r), 0xAA);
  BuildSyncData(d, r);
  const std::uint8_t head[20] = {0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77,
                                 0x66, 0x55, 3, 0, 0, 0, 0, 0, 0, 0x06};
  EXPECT_TRUE(std::equal(head, head + 20, r));
  EXPECT_EQ(u'O', r[20]);
  EXPECT_EQ(u'S', r[148]);
  EXPECT_EQ(u'S', r[276]);
  EXPECT_EQ(u'n', r[404]);
  EXPECT_EQ(u'n', r[404 + 62 * 2]);
  EXPECT_EQ(0, r[404 + 63 * 2]);  // the 64th unit stays a terminator
  EXPECT_EQ(0xAA, r[kSyncLongLength]) << "nothing past the record";

  TSyncData back;
  ASSERT_TRUE(ParseSyncData(r, kSyncLongLength, back));
  EXPECT_EQ(d.cookie, back.cookie);
  EXPECT_EQ(d.addresseeName, back.addresseeName);
  EXPECT_EQ(std::u16string(63, u'n'), back.senderName);

  // A name that fills its field without terminator is read up to 63 units.
  std::fill(r + 148, r + 276, 0x41);
  ASSERT_TRUE(ParseSyncData(r, kSyncLongLength, back));
  EXPECT_EQ(63u, back.addresseeName.size());

  TSyncData a;
  a.kind = skNegotiationAnswer;
  a.cookie = 7;
  a.number = 8;
  a.state = nsActive;
  a.attributes = 9;
  a.result = rsDeny;
  a.answerNumber = 0x01020304;
  std::uint8_t ar[kSyncAnswerLength];
  BuildSyncData(a, ar);
  EXPECT_EQ(3u, GetU32(ar, 0));
  EXPECT_EQ(7u, GetU32(ar, 4));
  EXPECT_EQ(8u, GetU32(ar, 8));
  EXPECT_EQ(7u, GetU32(ar, 12));
  EXPECT_EQ(9u, GetU32(ar, 16));
  EXPECT_EQ(15u, GetU32(ar, 20));
  EXPECT_EQ(0x01020304u, GetU32(ar, 24));

  TSyncData n;
  n.kind = skStateNotification;
  n.senderName = u"not sent";
  std::uint8_t nr[kSyncNotifyLength];
  BuildSyncData(n, nr);
  ASSERT_TRUE(ParseSyncData(nr, kSyncNotifyLength, back));
  EXPECT_EQ(u"", back.senderName);

  // A length that is not the kind's is refused; other kinds have 20 bytes.
  EXPECT_FALSE(ParseSyncData(r, kSyncNotifyLength, back));
  EXPECT_FALSE(ParseSyncData(ar, kSyncAnswerLength - 1, back));
  EXPECT_FALSE(ParseSyncData(nr, 4, back));
  std::uint8_t other[20] = {9};
  EXPECT_TRUE(ParseSyncData(other, 20, back));
  EXPECT_EQ(9u, back.kind);

  // The activity notice: the other kinds' length, for how long at 16.
  TSyncData v;
  v.kind = skActivityNotice;
  v.cookie = 0x11;
  v.number = 0x22;
  v.state = nsActive;
  v.attributes = 0x33;  // not sent: the field holds the time
  v.activeFor = 0x00A1B2C3;
  std::uint8_t vr[kSyncOtherLength];
  BuildSyncData(v, vr);
  EXPECT_EQ(4u, GetU32(vr, 0));
  EXPECT_EQ(0x11u, GetU32(vr, 4));
  EXPECT_EQ(0x22u, GetU32(vr, 8));
  EXPECT_EQ(7u, GetU32(vr, 12));
  EXPECT_EQ(0x00A1B2C3u, GetU32(vr, 16));
  ASSERT_TRUE(ParseSyncData(vr, kSyncOtherLength, back));
  EXPECT_EQ(skActivityNotice, back.kind);
  EXPECT_EQ(0x22u, back.number);
  EXPECT_EQ(0x00A1B2C3u, back.activeFor);
}

TEST(SyncRecords, StateNames) {
  EXPECT_STREQ("N_None", stateNames[0]);
  EXPECT_STREQ("N_***_Active", stateNames[nsActive]);
  EXPECT_STREQ("L_Stopped", stateNames[lsStopped]);
  EXPECT_STREQ("R_Again", stateNames[rsAgain]);
  EXPECT_STREQ("?", StateName(kSyncStateCount));
}

// --- Settings -------------------------------------------------------------------------------

// Each case in a process of its own, with homes of its own.
class SyncSettings : public ::testing::TestWithParam<int> {};

TEST_P(SyncSettings, AdoptedDefaultedAndSwitchedOffEachWithItsLine) {
  if (!testkit::RunInOwnProcess()) return;
  struct TCase {
    std::vector<std::pair<const char*, DWORD>> stored;
    TSyncSettings expected;
    std::vector<std::string> lines;
  };
  const TSyncSettings defaults;
  TSyncSettings mixed;
  mixed.tickPeriod = 100;
  mixed.negotiationTimeout = kSwitchedOff;
  mixed.softFailure = 7;
  mixed.debugFlags = 0;
  TSyncSettings zeroTick = defaults;
  zeroTick.tickPeriod = 100;
  zeroTick.resume = kSwitchedOff;
  const std::vector<TCase> cases = {
      {{},
       defaults,
       {"SYNC: CFG Tick Period defaulted: 500", "SYNC: CFG Negotiation Timeout Ticks defaulted: 4",
        "SYNC: CFG Soft Failure Ticks defaulted: 3", "SYNC: CFG Critical Failure Ticks defaulted: 27",
        "SYNC: CFG Resume Ticks defaulted: 120"}},
      {{{regSyncTimerTick, 40}, {regTimeoutTicks, 0}, {regSoftThreshold, 7}, {regDebugInfo, 0}},
       mixed,
       {"SYNC: CFG Tick Period adopted: 100", "SYNC: CFG Negotiation Timeout Ticks switched off",
        "SYNC: CFG Soft Failure Ticks adopted: 7", "SYNC: CFG Critical Failure Ticks defaulted: 27",
        "SYNC: CFG Resume Ticks defaulted: 120"}},
      {{{regSyncTimerTick, 0}, {regResumeThreshold, 0}},
       zeroTick,
       {"SYNC: CFG Tick Period adopted: 100", "SYNC: CFG Negotiation Timeout Ticks defaulted: 4",
        "SYNC: CFG Soft Failure Ticks defaulted: 3", "SYNC: CFG Critical Failure Ticks defaulted: 27",
        "SYNC: CFG Resume Ticks switched off"}},
  };
  {
    const TCase& c = cases.at(static_cast<std::size_t>(GetParam()));
    admintest::TempHomes homes;
    for (const auto& [name, value] : c.stored) {
      const std::string n = name;
      const DWORD kind = n == regDebugInfo ? 4 : 3;
      qk_ipc::SetCURdkRegistryData(BS("Service"), static_cast<DWORD>(n.size()), n.c_str(), kind,
                                   &value);
    }
    std::vector<std::string> lines;
    const TSyncSettings s = ReadSyncSettings([&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(c.lines, lines);
    EXPECT_EQ(c.expected.tickPeriod, s.tickPeriod);
    EXPECT_EQ(c.expected.negotiationTimeout, s.negotiationTimeout);
    EXPECT_EQ(c.expected.softFailure, s.softFailure);
    EXPECT_EQ(c.expected.criticalFailure, s.criticalFailure);
    EXPECT_EQ(c.expected.resume, s.resume);
    EXPECT_EQ(c.expected.debugFlags, s.debugFlags);
  }
}

INSTANTIATE_TEST_SUITE_P(Stored, SyncSettings, ::testing::Values(0, 1, 2));

// --- Rank decision ----------------------------------------------------------------------------------

// Two copies whose services refuse each other's link decide, each by what
// it sees alone, that exactly one of them serves; each one's journal says
// why and what mends it.
TEST(SyncRank, OfTwoCopiesThatCannotTalkExactlyOneServes) {
  struct TView {
    std::uint8_t refused;
    DWORD role;
  };
  struct TCase {
    const char* name;
    TView a, b;  // what each copy sees of the other
    const char* fix;
  } cases[] = {
      {"another key, A the list's primary", {vnet::kRefusedSame, kSyncCopyIsPrimary},
       {vnet::kRefusedSame, kSyncPartnerIsPrimary}, "the same QK_LINK_KEY"},
      {"another key, B the list's primary", {vnet::kRefusedSame, kSyncPartnerIsPrimary},
       {vnet::kRefusedSame, kSyncCopyIsPrimary}, "the same QK_LINK_KEY"},
      // The roles do not count between releases: the older one serves.
      {"A of the older release", {vnet::kRefusedNewer, kSyncPartnerIsPrimary},
       {vnet::kRefusedOlder, kSyncCopyIsPrimary}, "upgrade"},
      {"B of the older release", {vnet::kRefusedOlder, kSyncCopyIsPrimary},
       {vnet::kRefusedNewer, kSyncPartnerIsPrimary}, "upgrade"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(HoldsBackBesideRefusingPeer(c.a.refused, c.a.role), HoldsBackBesideRefusingPeer(c.b.refused, c.b.role));
    for (const TView& v : {c.a, c.b}) {
      const std::string text = RefusingPeerText(v.refused, v.role);
      EXPECT_NE(std::string::npos, text.find(HoldsBackBesideRefusingPeer(v.refused, v.role) ? "holds back" : "serves"))
          << text;
      EXPECT_NE(std::string::npos, text.find(c.fix)) << text;
    }
  }
  // Beside a peer without the site's hello (its copy turns active, as
  // beside a peer it cannot reach), and beside a list whose instance did
  // not tell the roles, a copy holds back.
  EXPECT_TRUE(HoldsBackBesideRefusingPeer(vnet::kRefusedNoHello, kSyncCopyIsPrimary));
  EXPECT_TRUE(HoldsBackBesideRefusingPeer(vnet::kRefusedSame, kSyncRoleNotTold));
  EXPECT_NE(std::string::npos, RefusingPeerText(vnet::kRefusedNoHello, kSyncCopyIsPrimary).find("QK_LINK_KEY"));
}

TEST(SyncRank, DecisionByRankThenActivityThenNumber) {
  constexpr DWORD none = 0, P = saPrimary, S = saSibling, B = saBackup;
  struct TCase {
    DWORD own, ownState, ownNumber, peerNumber, peer;
    DWORD result;
    bool forsake;
    // The peer's state (a copy that negotiates, unless given).
    DWORD peerState = nsNegotiate1;
  };
  const TCase cases[] = {
      // Equal numbers always ask again.
      {P, nsActive, 5, 5, none, rsAgain, false},
      {none, nsNegotiate1, 5, 5, P, rsAgain, false},
      // Primary: wins against any other rank, even with a smaller number.
      {P, nsNegotiate1, 1, 9, S, rsDeny, false},
      {P, nsNegotiate1, 1, 9, B, rsDeny, false},
      {P, nsNegotiate1, 1, 9, none, rsDeny, false},
      {P, nsNegotiate1, 1, 9, P, rsAllow, true},  // two primaries: by number
      {P, nsNegotiate1, 9, 1, P, rsDeny, false},
      // Sibling: gives way to a primary, wins against a backup.
      {S, nsActive, 9, 1, P, rsAllow, true},
      {S, nsNegotiate1, 1, 9, B, rsDeny, false},
      {S, nsNegotiate1, 1, 9, S, rsAllow, true},
      {S, nsNegotiate1, 9, 1, none, rsDeny, false},
      // Backup: gives way to primary and sibling.
      {B, nsActive, 9, 1, P, rsAllow, true},
      {B, nsActive, 9, 1, S, rsAllow, true},
      {B, nsNegotiate1, 1, 9, B, rsAllow, true},
      // No rank: an active copy keeps activity, else the larger number wins.
      {none, nsActive, 1, 9, none, rsDeny, false},
      {none, nsRequestedActive, 1, 9, none, rsDeny, false},
      {none, nsPassive, 1, 9, none, rsAllow, true},
      {none, nsPassive, 9, 1, none, rsDeny, false},
      {none, nsNegotiate1, 1, 9, B, rsAllow, true},
      // Two active copies that meet (a pair that was split): the ranks, and
      // at equal ranks the larger number, keep it, alike on both sides.
      {none, nsActive, 1, 9, none, rsAllow, true, nsActive},
      {none, nsActive, 9, 1, none, rsDeny, false, nsActive},
      {none, nsRequestedActive, 1, 9, none, rsAllow, true, nsActive},
      {B, nsActive, 9, 1, P, rsAllow, true, nsActive},
      {P, nsActive, 1, 9, B, rsDeny, false, nsActive},
      // Of two active copies, one that turned active while the pair may
      // have been split gives way to one that was active before, whatever
      // the ranks and numbers; marked alike, the ranks and numbers decide;
      // against a copy that is not active the mark counts for nothing.
      {none | saActiveInSplit, nsActive, 9, 1, none, rsAllow, true, nsActive},
      {P | saActiveInSplit, nsActive, 9, 1, B, rsAllow, true, nsActive},
      {B, nsActive, 1, 9, P | saActiveInSplit, rsDeny, false, nsActive},
      {none, nsActive, 5, 5, none | saActiveInSplit, rsDeny, false, nsActive},
      {none | saActiveInSplit, nsActive, 1, 9, none | saActiveInSplit, rsAllow, true, nsActive},
      {none | saActiveInSplit, nsActive, 9, 1, none | saActiveInSplit, rsDeny, false, nsActive},
      {none | saActiveInSplit, nsActive, 1, 9, none, rsDeny, false, nsPassive},
  };
  for (const TCase& c : cases) {
    const TRankDecision d = DecideRank(c.own, c.ownState, c.ownNumber, c.peerState, c.peerNumber, c.peer);
    EXPECT_EQ(c.result, d.result) << std::hex << c.own << " " << c.peer << " " << c.ownNumber;
    EXPECT_EQ(c.forsake, d.forsake) << std::hex << c.own << " " << c.peer << " " << c.ownNumber;
  }
}

// --- The controller ---------------------------------------------------------------------------------

bool IsActiveState(DWORD state) { return state == nsRequestedActive || state == nsActive; }

// A controller whose instance and peers are recorders, driven directly.
class RecordingController : public CPeerController {
 public:
  struct TSent {
    DWORD adminId, handle, value;
  };
  std::vector<TSent> toInstance;
  std::vector<TSyncData> toPeers;
  std::vector<CPeerConnection*> peerConnections;  // the connection of each of toPeers
  std::vector<std::string> lines;
  std::vector<CProjectElementListElem*> own;
  std::deque<DWORD> numbers;
  DWORD nextNumber = 1000;

  // The records of the kind sent to peers, in order.
  std::vector<TSyncData> SentOfKind(DWORD kind) const {
    std::vector<TSyncData> sent;
    for (const TSyncData& r : toPeers)
      if (r.kind == kind) sent.push_back(r);
    return sent;
  }
  std::vector<DWORD> InstanceIds() const {
    std::vector<DWORD> ids;
    for (const TSent& s : toInstance) ids.push_back(s.adminId);
    return ids;
  }
  bool Logged(const std::string& text) const {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

 protected:
  void SendToInstance(CProjectElementListElem* s, DWORD adminId, DWORD value) override {
    toInstance.push_back({adminId, s->handle, value});
  }
  void SendToPeer(CPeerConnection* c, const TSyncData& record) override {
    toPeers.push_back(record);
    peerConnections.push_back(c);
  }
  void ConnectPeer(DWORD, std::uint32_t) override {}
  bool FindOwnSection(const std::u16string& name, const std::u16string& ownerName,
                      CProjectElementListElem*& s) override {
    for (CProjectElementListElem* o : own)
      if (NameOf(o->name) == name && NameOf(o->ownerName) == ownerName && o->kind == skSection) {
        s = o;
        return true;
      }
    return false;
  }
  DWORD NewNegotiationNumber() override {
    if (numbers.empty()) return ++nextNumber;
    const DWORD n = numbers.front();
    numbers.pop_front();
    return n;
  }
  void LogOutput(const std::string& line) override { lines.push_back(line); }
  void LogJournal(const std::string& line) override { journal.push_back(line); }

 public:
  std::vector<std::string> journal;
  bool Journaled(const std::string& text) const {
    for (const std::string& l : journal)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

// Sections and connections of a test, freed after the controller that
// refers to them.
struct TestObjects {
  std::vector<CProjectElementListElem*> sections;
  std::vector<CPeerConnection*> connections;
  ~TestObjects() {
    for (CProjectElementListElem* s : sections) {
      s->Done();
      rtbase::StorageFree(s);
    }
    for (CPeerConnection* c : connections) vwthread::ReleaseStorage(c);
  }
};

class SyncController : public ::testing::Test {
 protected:

  // A synchronised section of the instance naming one peer server.
  CProjectElementListElem* Section(DWORD rank, DWORD handle = 1) {
    auto* s = utilkit::StorageNew<CProjectElementListElem>();
    s->attributes = saSynchronised | rank;
    s->kind = skSection;
    s->handle = handle;
    SetName(s->name, u"Pump");
    SetName(s->ownerName, u"Plant");
    auto* peer = utilkit::StorageNew<CSyncServerListElem>();
    peer->address = kPeerAddress;
    SetName(peer->name, u"Pump");
    SetName(peer->ownerName, u"Plant");
    s->servers.Append(peer);
    controller.own.push_back(s);
    objects.sections.push_back(s);
    return s;
  }
  static CSyncServerListElem* PeerOf(CProjectElementListElem* s) {
    return static_cast<CSyncServerListElem*>(s->servers.first);
  }
  // A connection from the address, linked as an incoming one would be.
  CPeerConnection* From(std::uint32_t address, bool withEntry = true) {
    auto* c = utilkit::StorageNew<CPeerConnection>();
    c->controller = &controller;
    c->remoteAddress.sin_addr.s_addr = address;
    if (withEntry) c->entry = controller.PeerEntry(address);
    objects.connections.push_back(c);
    return c;
  }
  static TSyncData Answer(DWORD cookie, DWORD number, DWORD result, DWORD peerState) {
    TSyncData a;
    a.kind = skNegotiationAnswer;
    a.cookie = cookie;
    a.number = number;
    a.result = result;
    a.state = peerState;
    a.answerNumber = 1;
    return a;
  }
  static TSyncData Request(DWORD number, DWORD attributes) {
    TSyncData r;
    r.kind = skNegotiationRequest;
    r.cookie = 0x77;
    r.number = number;
    r.state = nsNegotiate1;
    r.attributes = saSynchronised | attributes;
    r.addresseeName = u"Pump";
    r.addresseeOwner = u"Plant";
    r.senderName = u"Pump";
    r.senderOwner = u"Plant";
    return r;
  }
  // A section of the rank registered and started, negotiating with the
  // number.
  CProjectElementListElem* Started(DWORD rank, DWORD number) {
    CProjectElementListElem* s = Section(rank);
    controller.numbers = {number};
    controller.NotifySyncEvent(seRegistered, s, 0);
    controller.NotifySyncEvent(seStarted, s, 0);
    return s;
  }
  // A started section (negotiation number 5, takeover checked every
  // second tick) turned passive by its peer's denial; the peer in the
  // state it answered with, its connection in peer.
  CProjectElementListElem* PassiveBesidePeer(DWORD peerState, CPeerConnection*& peer) {
    controller.settings.resume = 2;
    CProjectElementListElem* s = Started(0, 5);
    peer = From(kPeerAddress);
    controller.ProcessRemoteEvent(peer, Answer(CookieOf(s), 5, rsDeny, peerState));
    controller.NotifySyncEvent(sePassiveAcknowledged, s, 0);
    return s;
  }
  // Whether the instance was told to turn active.
  bool BecameActive() const {
    const std::vector<DWORD> ids = controller.InstanceIds();
    return std::find(ids.begin(), ids.end(), DWORD(qk_ipc::aiBecomeActive)) != ids.end();
  }
  DWORD CookieOf(CProjectElementListElem* s) {
    CIPTreeElem* e = controller.PeerEntry(kPeerAddress);
    for (CSyncServerCRListElem* p : e->pairings)
      if (p->section == s) return p->cookie;
    return 0;
  }

  TestObjects objects;
  RecordingController controller;
};

TEST_F(SyncController, AnswersMatchTheirCookieAndNumberAndAgainRestarts) {
  CProjectElementListElem* s = Section(0);
  controller.numbers = {500, 600};
  controller.NotifySyncEvent(seRegistered, s, 0);
  ASSERT_EQ(nsNegotiate1, s->negotiationState);
  EXPECT_EQ(lsStarting, s->lifeState);
  EXPECT_EQ(500u, s->negotiationNumber);
  EXPECT_EQ(1u, s->pendingAnswers);
  EXPECT_TRUE(s->candidate);
  const DWORD cookie = CookieOf(s);
  ASSERT_NE(0u, cookie);
  CPeerConnection* peer = From(kPeerAddress);

  // An unknown cookie, and the right cookie from a peer no instance named,
  // are both dropped with the status and change nothing.
  EXPECT_EQ(stNoPendingNegotiation,
            controller.ProcessRemoteEvent(peer, Answer(cookie + 1000, 500, rsDeny, nsPassive)));
  CPeerConnection* stranger = From(kStrangerAddress, false);
  controller.AttachAction(0, true, false, qk_ipc::undefUniqueId, stranger);
  ASSERT_NE(nullptr, stranger->entry);
  EXPECT_TRUE(stranger->entry->pairings.empty());
  EXPECT_EQ(stNoPendingNegotiation,
            controller.ProcessRemoteEvent(stranger, Answer(cookie, 500, rsDeny, nsPassive)));
  // A stale number is dropped without a status.
  EXPECT_EQ(0u, controller.ProcessRemoteEvent(peer, Answer(cookie, 499, rsDeny, nsPassive)));
  EXPECT_EQ(1u, s->pendingAnswers);
  EXPECT_EQ(rsAllow, s->negotiationResult);
  EXPECT_TRUE(s->candidate);

  // Again: a new number, the answer does not count.
  EXPECT_EQ(0u, controller.ProcessRemoteEvent(peer, Answer(cookie, 500, rsAgain, nsNegotiate1)));
  EXPECT_EQ(600u, s->negotiationNumber);
  EXPECT_EQ(nsNegotiate1, s->negotiationState);
  EXPECT_EQ(1u, s->pendingAnswers);
  // The answer to the old number is now stale.
  EXPECT_EQ(0u, controller.ProcessRemoteEvent(peer, Answer(cookie, 500, rsDeny, nsPassive)));
  EXPECT_EQ(nsNegotiate1, s->negotiationState);

  // A denial from a passive peer ends the negotiation before the start:
  // passive, told once started, acknowledged.
  EXPECT_EQ(0u, controller.ProcessRemoteEvent(peer, Answer(cookie, 600, rsDeny, nsPassive)));
  EXPECT_FALSE(s->candidate);
  EXPECT_EQ(nsPrePassive, s->negotiationState);
  EXPECT_TRUE(controller.IsNegotiating(s) == false);
  EXPECT_TRUE(controller.toInstance.empty());
  controller.NotifySyncEvent(seStarted, s, 0);
  EXPECT_EQ(lsStarted, s->lifeState);
  EXPECT_EQ(std::vector<DWORD>{qk_ipc::aiBecomePassive}, controller.InstanceIds());
  EXPECT_EQ(nsRequestedPassive, s->negotiationState);
  controller.NotifySyncEvent(sePassiveAcknowledged, s, 0);
  EXPECT_EQ(nsPassive, s->negotiationState);
  EXPECT_TRUE(controller.IsRunning(s));

  // Without a peer entry: 0xE120101A, and a request is allowed with no section.
  CPeerConnection* unlinked = From(kStrangerAddress, false);
  controller.toPeers.clear();
  EXPECT_EQ(stNoPeerEntry, controller.ProcessRemoteEvent(unlinked, Request(1, 0)));
  ASSERT_EQ(1u, controller.toPeers.size());
  EXPECT_EQ(rsAllow, controller.toPeers[0].result);
  EXPECT_EQ(0u, controller.toPeers[0].answerNumber);
}

TEST_F(SyncController, RequestsAreDecidedOnlyForNamedPeers) {
  CProjectElementListElem* s = Section(saSibling);
  controller.numbers = {50};
  controller.NotifySyncEvent(seRegistered, s, 0);
  controller.NotifySyncEvent(seStarted, s, 0);

  // A stranger naming the section and its peer gets nothing and changes nothing.
  CPeerConnection* stranger = From(kStrangerAddress, false);
  controller.AttachAction(0, true, false, qk_ipc::undefUniqueId, stranger);
  EXPECT_EQ(0u, controller.ProcessRemoteEvent(stranger, Request(90, saPrimary)));
  EXPECT_TRUE(controller.toPeers.empty());
  EXPECT_EQ(nsNegotiate1, s->negotiationState);

  // The named peer: a primary is allowed; a backup is denied; a section
  // that does not name the sender is isolated; an unknown section (no copy
  // here) is allowed, with no section.
  CPeerConnection* peer = From(kPeerAddress);
  EXPECT_EQ(0u, controller.ProcessRemoteEvent(peer, Request(90, saPrimary)));
  ASSERT_EQ(1u, controller.toPeers.size());
  EXPECT_EQ(rsAllow, controller.toPeers[0].result);
  EXPECT_EQ(0x77u, controller.toPeers[0].cookie);
  EXPECT_EQ(90u, controller.toPeers[0].number);
  EXPECT_EQ(50u, controller.toPeers[0].answerNumber);
  EXPECT_EQ(saPrimary, PeerOf(s)->attributes & saPrimary);
  EXPECT_EQ(0u, controller.ProcessRemoteEvent(peer, Request(10, saBackup)));
  EXPECT_EQ(rsDeny, controller.toPeers[1].result);
  TSyncData other = Request(10, 0);
  other.senderName = u"Valve";
  controller.ProcessRemoteEvent(peer, other);
  EXPECT_EQ(rsIsolated, controller.toPeers[2].result);
  EXPECT_EQ(0u, controller.toPeers[2].state);
  other = Request(10, 0);
  other.addresseeName = u"Nothing";
  controller.ProcessRemoteEvent(peer, other);
  ASSERT_EQ(4u, controller.toPeers.size());
  EXPECT_EQ(rsAllow, controller.toPeers[3].result);
  EXPECT_EQ(ssNone, controller.toPeers[3].state);
}

// The peer's connection comes through a tunnel or a relay on this computer,
// from its loopback address, which the settings name as the peer's relay:
// the peer is known by what its records say. The request is answered on
// that connection, which joins the peer's entry (the address's own entry
// goes); this service names its section on its own connection to the peer,
// which may come to the peer from a relay too; and later records on it,
// without names, reach the section.
TEST_F(SyncController, ThroughARelayOnThisComputerThePeerIsKnownByItsRecords) {
  const std::uint32_t loopback = w32::htonl(0x7F000001);
  controller.relays = {{kPeerAddress, loopback}};
  CProjectElementListElem* s = Started(saSibling, 50);
  CPeerConnection* ours = From(kPeerAddress, false);
  ASSERT_EQ(0u, controller.AttachAction(s->syncKey, false, true, qk_ipc::undefUniqueId, ours));
  CIPTreeElem* entry = controller.PeerEntry(kPeerAddress);
  ASSERT_NE(nullptr, entry);
  ASSERT_EQ(ours, entry->connection);

  CPeerConnection* relayed = From(loopback, false);
  controller.AttachAction(0, true, false, qk_ipc::undefUniqueId, relayed);
  ASSERT_NE(nullptr, relayed->entry);
  controller.toPeers.clear();
  controller.peerConnections.clear();
  EXPECT_EQ(0u, controller.ProcessRemoteEvent(relayed, Request(90, saPrimary)));
  EXPECT_EQ(entry, relayed->entry);
  EXPECT_EQ(nullptr, controller.PeerEntry(loopback));
  EXPECT_EQ(ours, entry->connection) << "this computer's records still go on its own connection";
  ASSERT_EQ(2u, controller.toPeers.size());
  EXPECT_EQ(DWORD(skStateNotificationNamed), controller.toPeers[0].kind);
  EXPECT_EQ(ours, controller.peerConnections[0]);
  EXPECT_EQ(u"Pump", controller.toPeers[0].senderName);
  EXPECT_EQ(DWORD(skNegotiationAnswer), controller.toPeers[1].kind);
  EXPECT_EQ(relayed, controller.peerConnections[1]);
  EXPECT_EQ(rsAllow, controller.toPeers[1].result);
  EXPECT_EQ(saPrimary, PeerOf(s)->attributes & saPrimary);

  TSyncData note;
  note.kind = skStateNotification;
  note.cookie = 0x99;
  note.addresseeName = u"Pump";
  note.addresseeOwner = u"Plant";
  note.state = lsStopped;
  controller.ProcessRemoteEvent(relayed, note);
  EXPECT_EQ(DWORD(lsStopped), PeerOf(s)->state);
}

// Another process that names the section and its peer (a copy of the
// peer's application started on another address of the peer's computer, or
// behind this computer's loopback, where no relay is named for the peer) is
// not the peer: its requests and notices, on every connection it opens, get
// no answer and change no state, and the journal says so once; from the
// address a relay of this computer comes from (the loopback address, where
// a tunnel's far end the settings do not name hands on connections) it
// names the setting that would make it the peer's relay, from another
// address of the loopback network (another copy's) it does not.
TEST_F(SyncController, AnotherProcessNamingThePeerIsRefusedAndJournaledOnce) {
  const std::uint32_t relay = w32::htonl(0x7F000001), otherLoopback = w32::htonl(0x7F000006);
  struct TCase {
    const char* name;
    std::uint32_t from;
    bool relayNamed;  // the settings name 127.0.0.1 as the peer's relay
    bool local;       // a relay of this computer may come from the address
  };
  const TCase cases[] = {
      {"another loopback address", otherLoopback, true, false},
      {"a stranger's address", kStrangerAddress, true, false},
      {"the loopback, no relay named", relay, false, true},
  };
  DWORD handle = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    controller.relays.clear();
    if (c.relayNamed) controller.relays = {{kPeerAddress, relay}};
    controller.own.clear();
    CProjectElementListElem* s = Section(0, ++handle);
    controller.numbers = {50};
    controller.NotifySyncEvent(seRegistered, s, 0);
    controller.NotifySyncEvent(seStarted, s, 0);
    for (int i = 0; i < 4; ++i) controller.Tick();
    controller.NotifySyncEvent(seActiveAcknowledged, s, 0);
    ASSERT_EQ(nsActive, s->negotiationState);
    const DWORD peerState = PeerOf(s)->state;
    controller.toPeers.clear();
    controller.journal.clear();
    // Two connections one after the other, each with an active primary's
    // request of a larger number, its named notice and a plain one.
    for (int connection = 0; connection < 2; ++connection) {
      CPeerConnection* other = From(c.from, false);
      controller.AttachAction(0, true, false, qk_ipc::undefUniqueId, other);
      CIPTreeElem* own = other->entry;
      ASSERT_NE(nullptr, own);
      TSyncData request = Request(90, saPrimary);
      request.state = nsActive;
      TSyncData named = request, plain = request;
      named.kind = skStateNotificationNamed;
      plain.kind = skStateNotification;
      plain.state = lsStopped;
      for (const TSyncData& r : {request, named, plain}) controller.ProcessRemoteEvent(other, r);
      EXPECT_EQ(own, other->entry) << "the process joined the peer's entry";
      controller.DetachAction(0, true, false, other);
    }
    EXPECT_TRUE(controller.toPeers.empty());
    EXPECT_EQ(nsActive, s->negotiationState);
    EXPECT_EQ(peerState, PeerOf(s)->state);
    ASSERT_EQ(1u, controller.journal.size()) << ::testing::PrintToString(controller.journal);
    EXPECT_NE(std::string::npos, controller.journal[0].find("refused: not the pair's partner"))
        << controller.journal[0];
    EXPECT_NE(std::string::npos, controller.journal[0].find(qk_ipc::DottedAddress(c.from))) << controller.journal[0];
    const std::string setting = "QK_SYNC_RELAYS=10.0.0.2=" + qk_ipc::DottedAddress(c.from);
    EXPECT_EQ(c.local, controller.journal[0].find(setting) != std::string::npos) << controller.journal[0];
    EXPECT_EQ(c.local, controller.journal[0].find("QK_SYNC_RELAYS") != std::string::npos) << controller.journal[0];
    controller.NotifySyncEvent(seStopped, s, 0);
  }
}

// A stranger's records that come before the section registers (the
// partner's service met this one before this copy started) are refused
// when it registers: the journal says so once, with the setting, as it
// does for records that come after.
TEST_F(SyncController, AStrangersRecordsFromBeforeTheSectionRegisteredAreJournaledWhenItDoes) {
  const std::uint32_t relay = w32::htonl(0x7F000001);
  CPeerConnection* other = From(relay, false);
  controller.AttachAction(0, true, false, qk_ipc::undefUniqueId, other);
  TSyncData plain = Request(90, saPrimary);
  plain.kind = skStateNotification;
  TSyncData named = plain;
  named.kind = skStateNotificationNamed;
  for (const TSyncData& r : {plain, named}) controller.ProcessRemoteEvent(other, r);
  EXPECT_TRUE(controller.journal.empty()) << ::testing::PrintToString(controller.journal);
  CProjectElementListElem* s = Section(0, 7);
  controller.NotifySyncEvent(seRegistered, s, 0);
  ASSERT_EQ(1u, controller.journal.size()) << ::testing::PrintToString(controller.journal);
  EXPECT_NE(std::string::npos, controller.journal[0].find("refused: not the pair's partner")) << controller.journal[0];
  EXPECT_NE(std::string::npos, controller.journal[0].find("QK_SYNC_RELAYS=10.0.0.2=127.0.0.1")) << controller.journal[0];
  // Later records of the same stranger add nothing.
  controller.ProcessRemoteEvent(other, named);
  EXPECT_EQ(1u, controller.journal.size());
  controller.DetachAction(0, true, false, other);
  controller.NotifySyncEvent(seStopped, s, 0);
}

TEST_F(SyncController, NegotiationTimeoutEndsItOrNeverWhenSwitchedOff) {
  for (const DWORD timeout : {DWORD{4}, kSwitchedOff}) {
    RecordingController c;
    c.settings.negotiationTimeout = timeout;
    CProjectElementListElem* s = Section(0, timeout);  // the fixture frees it
    c.NotifySyncEvent(seRegistered, s, 0);
    c.NotifySyncEvent(seStarted, s, 0);
    for (int tick = 1; tick <= 3; ++tick) c.Tick();
    EXPECT_EQ(nsNegotiate1, s->negotiationState);
    c.Tick();
    if (timeout == 4) {
      // No denial was heard: active.
      EXPECT_TRUE(c.Logged("negotiation timeout"));
      EXPECT_EQ(nsRequestedActive, s->negotiationState);
      EXPECT_EQ(std::vector<DWORD>{qk_ipc::aiBecomeActive}, c.InstanceIds());
      EXPECT_FALSE(c.IsNegotiating(s));
    } else {
      for (int tick = 0; tick < 200; ++tick) c.Tick();
      EXPECT_EQ(nsNegotiate1, s->negotiationState);
      EXPECT_TRUE(c.toInstance.empty());
    }
    c.NotifySyncEvent(seStopped, s, 0);
  }
}

// A copy that joins while its peer's service is connected but silent
// (slow, or standing still): the negotiation's time-out does not make it
// active, since the peer's copy may serve; the peer's late denial makes
// it passive, and a peer silent past twice the silence a service forgives
// its copy (its copy has given the role up by then) leaves it active.
TEST_F(SyncController, ANegotiationWaitsForAConnectedSilentPeerUntilItsCopyHasGivenUp) {
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "the peer answers late" : "the peer stays silent");
    RecordingController c;
    c.settings.tickPeriod = 10;
    c.settings.softFailure = 3;
    const std::uint64_t limitMs = 2 * KeepAliveFailureMs(c.settings) + 4 * c.settings.tickPeriod;
    CProjectElementListElem* s = Section(0, answers ? 1 : 2);
    // The controller counts the wait by the system's tick count in whole
    // milliseconds: so does the test, or a rounding makes it a tick short.
    const std::uint64_t since = w32::GetTickCount64();
    c.NotifySyncEvent(seRegistered, s, 0);
    c.NotifySyncEvent(seStarted, s, 0);
    auto* peer = utilkit::StorageNew<CPeerConnection>();
    peer->controller = &c;
    peer->remoteAddress.sin_addr.s_addr = kPeerAddress;
    peer->status = vnet::csConnected | vnet::csReady;
    objects.connections.push_back(peer);
    CIPTreeElem* e = c.PeerEntry(kPeerAddress);
    ASSERT_NE(nullptr, e);
    e->connection = e->second = peer;
    peer->entry = e;
    for (int tick = 0; tick < 8; ++tick) c.Tick();
    EXPECT_TRUE(c.Logged("a connected peer is silent: waiting on"));
    EXPECT_EQ(nsNegotiate1, s->negotiationState);
    EXPECT_TRUE(c.toInstance.empty());
    if (answers) {
      CSyncServerCRListElem* pairing = e->pairings.front();
      c.ProcessRemoteEvent(peer, Answer(pairing->cookie, s->negotiationNumber, rsDeny, nsActive));
      EXPECT_EQ(nsRequestedPassive, s->negotiationState);
      EXPECT_EQ(std::vector<DWORD>{qk_ipc::aiBecomePassive}, c.InstanceIds());
    } else {
      EXPECT_TRUE(testkit::WaitUntil([&] {
        c.Tick();
        return s->negotiationState != nsNegotiate1;
      }, testkit::ScaledMs(5000), 1));
      EXPECT_GE(w32::GetTickCount64() - since, limitMs);
      EXPECT_EQ(nsRequestedActive, s->negotiationState);
      EXPECT_EQ(std::vector<DWORD>{qk_ipc::aiBecomeActive}, c.InstanceIds());
    }
    c.NotifySyncEvent(seStopped, s, 0);
  }
}

TEST_F(SyncController, KeepAliveCountdownsTickByTick) {
  CProjectElementListElem* s = Section(0);
  controller.NotifySyncEvent(seRegistered, s, 0);
  controller.NotifySyncEvent(seStarted, s, 0);
  for (int i = 0; i < 4; ++i) controller.Tick();  // negotiation time-out: active
  ASSERT_EQ(nsRequestedActive, s->negotiationState);
  controller.NotifySyncEvent(seActiveAcknowledged, s, 0);
  ASSERT_EQ(nsActive, s->negotiationState);
  controller.NotifySyncEvent(seKeepAliveAnswer, s, 0);
  controller.toInstance.clear();

  int softAt = 0, criticalAt = 0;
  for (int tick = 1; tick <= 40 && criticalAt == 0; ++tick) {
    controller.Tick();
    if (softAt == 0 && controller.Logged("keep alive soft failure")) softAt = tick;
    if (controller.Logged("keep alive critical failure")) criticalAt = tick;
  }
  EXPECT_EQ(5, softAt);
  EXPECT_EQ(5 + 28, criticalAt);
  // Every tick asked for a keep-alive; the soft failure made the copy passive.
  std::vector<DWORD> expected(5, qk_ipc::aiKeepAlive);
  expected.push_back(qk_ipc::aiBecomePassive);
  for (int i = 0; i < 28; ++i) expected.push_back(qk_ipc::aiKeepAlive);
  EXPECT_EQ(expected, controller.InstanceIds());
  EXPECT_EQ(lsStopped, s->lifeState);
  EXPECT_EQ(ssNone, s->negotiationState);
  EXPECT_FALSE(controller.IsRunning(s));
  EXPECT_EQ(nullptr, controller.PeerEntry(kPeerAddress)) << "the entry went with its pairing";

  // An answer restarts the countdowns.
  CProjectElementListElem* t = Section(0, 2);
  controller.NotifySyncEvent(seRegistered, t, 0);
  controller.NotifySyncEvent(seStarted, t, 0);
  for (int i = 0; i < 4; ++i) controller.Tick();
  controller.NotifySyncEvent(seActiveAcknowledged, t, 0);
  for (int tick = 0; tick < 40; ++tick) {
    controller.Tick();
    controller.NotifySyncEvent(seKeepAliveAnswer, t, 0);
  }
  EXPECT_EQ(nsActive, t->negotiationState);
}

TEST_F(SyncController, TakeoverCountAndCandidateFlag) {
  struct TCase {
    DWORD ownState;
    DWORD ownNumber;
    std::vector<std::pair<DWORD, DWORD>> peers;  // state, number
    bool takeover, candidate;
  };
  const TCase cases[] = {
      {nsActive, 5, {{nsPassive, 1}}, false, false},         // not passive: no count
      {nsPassive, 5, {}, true, true},                        // alone
      {nsPassive, 5, {{nsActive, 9}}, false, true},          // an active peer
      {nsPassive, 5, {{nsPassive, 1}}, true, true},          // a weaker passive peer
      {nsPassive, 5, {{nsPassive, 9}}, false, false},        // a stronger passive peer
      {nsRequestedPassive, 5, {{ssNone, 9}, {lsStopped, 9}}, true, true},
      {nsPassive, 5, {{nsPassive, 1}, {nsPassive, 9}}, false, false},
  };
  DWORD handle = 10;
  for (const TCase& c : cases) {
    CProjectElementListElem* s = Section(0, ++handle);
    s->servers.DisposeList();
    for (const auto& [state, number] : c.peers) {
      auto* p = utilkit::StorageNew<CSyncServerListElem>();
      p->state = state;
      p->negotiation = number;
      s->servers.Append(p);
    }
    s->negotiationState = c.ownState;
    s->negotiationNumber = c.ownNumber;
    bool takeover = false, candidate = false;
    controller.CountTakeoverAndCandidateFlag(s, takeover, candidate);
    EXPECT_EQ(c.takeover, takeover) << handle;
    EXPECT_EQ(c.candidate, candidate) << handle;
    EXPECT_EQ(c.candidate, s->candidate) << handle;
  }
}

TEST_F(SyncController, APassiveCandidateTakesOverWhenTheActivePeerStops) {
  CProjectElementListElem* s = Section(0);
  controller.numbers = {5};
  controller.NotifySyncEvent(seRegistered, s, 0);
  controller.NotifySyncEvent(seStarted, s, 0);
  CPeerConnection* peer = From(kPeerAddress);
  controller.ProcessRemoteEvent(peer, Answer(CookieOf(s), 5, rsDeny, nsNegotiate1));
  ASSERT_EQ(nsRequestedPassive, s->negotiationState);
  controller.NotifySyncEvent(sePassiveAcknowledged, s, 0);

  TSyncData note;
  note.kind = skStateNotification;
  note.cookie = 0x99;
  note.number = 9;
  note.attributes = saSynchronised;
  note.addresseeName = u"Pump";
  note.addresseeOwner = u"Plant";
  note.state = nsActive;
  controller.ProcessRemoteEvent(peer, note);
  EXPECT_TRUE(s->candidate);
  EXPECT_EQ(nsPassive, s->negotiationState);
  controller.toInstance.clear();
  note.state = lsStopped;
  controller.ProcessRemoteEvent(peer, note);
  EXPECT_TRUE(controller.Logged("candidate flag used"));
  EXPECT_EQ(nsRequestedActive, s->negotiationState);
  EXPECT_EQ(std::vector<DWORD>{qk_ipc::aiBecomeActive}, controller.InstanceIds());

  // Two active copies: the one told of the other gives way.
  controller.NotifySyncEvent(seActiveAcknowledged, s, 0);
  controller.toInstance.clear();
  note.state = nsActive;
  controller.ProcessRemoteEvent(peer, note);
  EXPECT_EQ(nsRequestedPassive, s->negotiationState);
  EXPECT_EQ(std::vector<DWORD>{qk_ipc::aiBecomePassive}, controller.InstanceIds());
}

TEST_F(SyncController, APassiveCopyTakesOverWhenItsStrongerPassivePeerIsLost) {
  CPeerConnection* peer = nullptr;
  CProjectElementListElem* s = PassiveBesidePeer(nsNegotiate1, peer);
  // The peer is passive too, with the better number: it is the one to take
  // over, so the takeover checks leave this copy passive.
  TSyncData note;
  note.kind = skStateNotification;
  note.cookie = 0x99;
  note.number = 9;
  note.attributes = saSynchronised;
  note.addresseeName = u"Pump";
  note.addresseeOwner = u"Plant";
  note.state = nsPassive;
  controller.ProcessRemoteEvent(peer, note);
  controller.toInstance.clear();
  auto tick = [&](int ticks) {
    for (int i = 0; i < ticks && !BecameActive(); ++i) {
      controller.NotifySyncEvent(seKeepAliveAnswer, s, 0);
      controller.Tick();
    }
  };
  tick(8);
  ASSERT_TRUE(controller.Logged("check takeover"));
  EXPECT_FALSE(BecameActive());
  EXPECT_EQ(nsPassive, s->negotiationState);

  // Its connection ends (its service was killed): the next check takes over.
  EXPECT_EQ(0u, controller.DetachAction(0, true, false, peer));
  tick(8);
  EXPECT_TRUE(BecameActive());
  EXPECT_EQ(nsRequestedActive, s->negotiationState);
}

// A passive copy that still takes the serving copy's values over its own
// connection when its service loses the peer's: the takeover checks leave
// it passive and its service does not say it took over; once the copy
// says it lost that connection too, its service asks the peer's again,
// and with no answer within the stall time the copy takes over, and says
// so.
TEST_F(SyncController, APassiveCopyStillReadingTheServingOneNeitherTakesOverNorSaysItDid) {
  CPeerConnection* peer = nullptr;
  CProjectElementListElem* s = PassiveBesidePeer(nsActive, peer);
  ASSERT_EQ(nsPassive, s->negotiationState);
  controller.NotifySyncEvent(seKeepAliveAnswer, s, kaReadsServingCopy);
  EXPECT_EQ(0u, controller.DetachAction(0, true, false, peer));
  controller.toInstance.clear();
  for (int i = 0; i < 8; ++i) {
    controller.NotifySyncEvent(seKeepAliveAnswer, s, kaReadsServingCopy);
    controller.Tick();
  }
  ASSERT_TRUE(controller.Logged("check takeover"));
  EXPECT_FALSE(BecameActive());
  EXPECT_EQ(nsPassive, s->negotiationState);
  EXPECT_FALSE(controller.Logged("activity undertaken automatically"));

  controller.NotifySyncEvent(seKeepAliveAnswer, s, 0);
  EXPECT_TRUE(controller.Logged("asking it again before the takeover"));
  for (DWORD i = 1; i < PeerRetryTicks(controller.settings); ++i) {
    controller.NotifySyncEvent(seKeepAliveAnswer, s, 0);
    controller.Tick();
  }
  EXPECT_FALSE(BecameActive()) << "took over before the stall time";
  controller.Tick();
  EXPECT_TRUE(BecameActive());
  EXPECT_TRUE(controller.Logged("activity undertaken automatically"));
}

// This service's own address in the tests of two computers.
std::uint32_t OwnAddress() {
  const TServiceSettings& settings = ServiceSettings();
  return settings.addressSet ? settings.address.s_addr : w32::htonl(0xC633640A);  // 198.51.100.10
}

// A started synchronised section of ctl (negotiation number 5) whose one
// peer server is on the address just above or below own.
CProjectElementListElem* SectionBesidePeer(TestObjects& local, RecordingController& ctl, std::uint32_t own,
                                           bool ownIsLower, CSyncServerListElem*& peer) {
  auto* s = utilkit::StorageNew<CProjectElementListElem>();
  local.sections.push_back(s);
  s->attributes = saSynchronised;
  s->kind = skSection;
  s->handle = 1;
  SetName(s->name, u"Pump");
  SetName(s->ownerName, u"Plant");
  peer = utilkit::StorageNew<CSyncServerListElem>();
  const std::uint32_t ownHost = static_cast<std::uint32_t>(w32::ntohl(own));
  peer->address = static_cast<std::uint32_t>(w32::htonl(ownIsLower ? ownHost + 1 : ownHost - 1));
  SetName(peer->name, u"Pump");
  SetName(peer->ownerName, u"Plant");
  s->servers.Append(peer);
  ctl.own.push_back(s);
  ctl.numbers = {5};
  ctl.NotifySyncEvent(seRegistered, s, 0);
  ctl.NotifySyncEvent(seStarted, s, 0);
  return s;
}

// The peer's request comes while this copy negotiates, and the copy lets
// the peer be active, yielding in its own negotiation; the peer turns
// active. When the peer stops before this copy's negotiation ends (its
// question went unanswered and times out), the copy turns passive beside
// no copy and takes over at once, not at the takeover check; with the
// peer still active it stays passive.
TEST_F(SyncController, ACopyThatYieldedToAPeerThatStoppedTakesOverWhenItTurnsPassive) {
  for (const DWORD peerState : {DWORD{ssNone}, DWORD{nsActive}}) {
    SCOPED_TRACE(peerState);
    TestObjects local;
    RecordingController ctl;
    ctl.settings.resume = kSwitchedOff;
    CSyncServerListElem* peer = nullptr;
    CProjectElementListElem* s = SectionBesidePeer(local, ctl, OwnAddress(), true, peer);
    auto* c = utilkit::StorageNew<CPeerConnection>();
    local.connections.push_back(c);
    c->controller = &ctl;
    c->remoteAddress.sin_addr.s_addr = peer->address;
    c->entry = ctl.PeerEntry(peer->address);
    TSyncData request = Request(90, 0);
    ctl.ProcessRemoteEvent(c, request);
    ASSERT_EQ(rsAllow, ctl.toPeers.back().result);
    TSyncData note = request;
    note.kind = skStateNotification;
    note.state = nsActive;
    ctl.ProcessRemoteEvent(c, note);
    note.state = peerState;
    ctl.ProcessRemoteEvent(c, note);
    EXPECT_EQ(nsNegotiate1, s->negotiationState);
    for (DWORD tick = 0; tick < ctl.settings.negotiationTimeout; ++tick) ctl.Tick();
    ASSERT_EQ(nsRequestedPassive, s->negotiationState);
    ctl.NotifySyncEvent(sePassiveAcknowledged, s, 0);
    if (peerState == ssNone) {
      EXPECT_EQ(nsRequestedActive, s->negotiationState);
      EXPECT_EQ((std::vector<DWORD>{qk_ipc::aiBecomePassive, qk_ipc::aiBecomeActive}), ctl.InstanceIds());
    } else {
      EXPECT_EQ(nsPassive, s->negotiationState);
      EXPECT_EQ(std::vector<DWORD>{qk_ipc::aiBecomePassive}, ctl.InstanceIds());
    }
    ctl.NotifySyncEvent(seStopped, s, 0);
  }
}

// Two computers that connect to each other at once keep the connection the
// lower address opened. Here the peer's connection arrives first, then this
// computer's own; the one that is not kept ends. The peer stays reached
// through the kept one: it keeps its known state, and a copy that gives up
// activity tells it so, which is what lets the peer take over.
TEST_F(SyncController, OfTwoConnectionsOpenedAtOnceTheKeptOneCarriesTheRecords) {
  const std::uint32_t own = OwnAddress();
  for (const bool ownIsLower : {true, false}) {
    SCOPED_TRACE(ownIsLower ? "own address lower" : "own address higher");
    TestObjects local;
    RecordingController ctl;
    CSyncServerListElem* peer = nullptr;
    CProjectElementListElem* s = SectionBesidePeer(local, ctl, own, ownIsLower, peer);

    auto connection = [&](bool connected) {
      auto* c = utilkit::StorageNew<CPeerConnection>();
      c->controller = &ctl;
      c->remoteAddress.sin_addr.s_addr = peer->address;
      if (connected) {
        c->status = vnet::csConnected | vnet::csReady;
        c->localAddress.sin_addr.s_addr = own;
      }
      local.connections.push_back(c);
      return c;
    };
    CPeerConnection* theirs = connection(true);
    ASSERT_EQ(0u, ctl.AttachAction(0, true, false, qk_ipc::undefUniqueId, theirs));
    CPeerConnection* ours = connection(false);
    ASSERT_EQ(0u, ctl.AttachAction(s->syncKey, false, true, qk_ipc::undefUniqueId, ours));
    CIPTreeElem* e = ctl.PeerEntry(peer->address);
    ASSERT_NE(nullptr, e);
    CPeerConnection* kept = ownIsLower ? ours : theirs;
    CPeerConnection* dropped = ownIsLower ? theirs : ours;
    EXPECT_EQ(kept, e->connection);

    // The peer allows this copy to be active and is passive itself.
    DWORD cookie = 0;
    for (CSyncServerCRListElem* p : e->pairings) cookie = p->cookie;
    ctl.ProcessRemoteEvent(theirs, Answer(cookie, 5, rsAllow, nsPassive));
    ASSERT_EQ(nsRequestedActive, s->negotiationState);
    ctl.NotifySyncEvent(seActiveAcknowledged, s, 0);
    ASSERT_EQ(nsActive, s->negotiationState);

    // The connection that is not kept ends.
    ctl.DetachAction(0, true, false, dropped);
    EXPECT_EQ(kept, e->connection);
    EXPECT_EQ(DWORD(nsPassive), peer->state);

    // Activity is given up: the peer is told.
    ctl.toPeers.clear();
    ctl.NotifySyncEvent(seFailure, s, 0);
    ASSERT_EQ(nsRequestedPassive, s->negotiationState);
    ASSERT_EQ(1u, ctl.toPeers.size());
    EXPECT_EQ(DWORD(skStateNotification), ctl.toPeers[0].kind);
    EXPECT_EQ(DWORD(nsRequestedPassive), ctl.toPeers[0].state);

    // The kept connection ends too: now the peer is lost.
    ctl.DetachAction(0, true, false, kept);
    EXPECT_EQ(nullptr, e->connection);
    EXPECT_EQ(DWORD(ssNone), peer->state);
  }
}

// Two computers that connect to each other at once, in either order of
// arrival: the negotiation's question goes on the connection both keep
// (also when that one arrives last), and the end of the other one is no
// answer: only the peer's own answer decides.
TEST_F(SyncController, OfTwoConnectionsOpenedAtOnceTheQuestionGoesOnTheKeptOneAndOnlyThePeerAnswers) {
  const std::uint32_t own = OwnAddress();
  struct TCase {
    const char* what;
    bool ownIsLower;
    bool theirsFirst;
  };
  const TCase cases[] = {
      {"own lower, theirs first", true, true},
      {"own lower, ours first", true, false},
      {"own higher, theirs first", false, true},
      {"own higher, ours first", false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestObjects local;
    RecordingController ctl;
    CSyncServerListElem* peer = nullptr;
    CProjectElementListElem* s = SectionBesidePeer(local, ctl, own, c.ownIsLower, peer);

    auto connection = [&] {
      auto* pc = utilkit::StorageNew<CPeerConnection>();
      pc->controller = &ctl;
      pc->remoteAddress.sin_addr.s_addr = peer->address;
      pc->status = vnet::csConnected | vnet::csReady;
      pc->localAddress.sin_addr.s_addr = own;
      local.connections.push_back(pc);
      return pc;
    };
    CPeerConnection* theirs = connection();
    CPeerConnection* ours = connection();
    // The peer's connection arriving after this computer's kept one is
    // refused at once (the stream manager then detaches and drops it).
    const bool refused = c.ownIsLower && !c.theirsFirst;
    auto attachTheirs = [&] {
      const DWORD r = ctl.AttachAction(0, true, false, qk_ipc::undefUniqueId, theirs);
      if (refused)
        ASSERT_GE(r, qk_ipc::kFirstAttachError);
      else
        ASSERT_EQ(0u, r);
    };
    auto attachOurs = [&] { ASSERT_EQ(0u, ctl.AttachAction(s->syncKey, false, true, qk_ipc::undefUniqueId, ours)); };
    if (c.theirsFirst) {
      attachTheirs();
      attachOurs();
    } else {
      attachOurs();
      attachTheirs();
    }
    CIPTreeElem* e = ctl.PeerEntry(peer->address);
    ASSERT_NE(nullptr, e);
    CPeerConnection* kept = c.ownIsLower ? ours : theirs;
    CPeerConnection* dropped = c.ownIsLower ? theirs : ours;
    ASSERT_EQ(kept, e->connection);
    bool askedOnKept = false;
    for (std::size_t i = 0; i < ctl.toPeers.size(); ++i)
      askedOnKept |= ctl.toPeers[i].kind == skNegotiationRequest && ctl.peerConnections[i] == kept;
    EXPECT_TRUE(askedOnKept);

    // The one not kept ends: the negotiation still waits for the peer.
    ctl.DetachAction(0, true, false, dropped);
    EXPECT_EQ(DWORD(nsNegotiate1), s->negotiationState);
    EXPECT_TRUE(ctl.toInstance.empty());

    // The peer denies: this copy becomes passive, told once.
    DWORD cookie = 0;
    for (CSyncServerCRListElem* p : e->pairings) cookie = p->cookie;
    ctl.ProcessRemoteEvent(kept, Answer(cookie, 5, rsDeny, nsNegotiate1));
    EXPECT_EQ(DWORD(nsRequestedPassive), s->negotiationState);
    EXPECT_EQ((std::vector<DWORD>{qk_ipc::aiBecomePassive}), ctl.InstanceIds());
  }
}

// A copy whose instance stood still until its service gave it up is asked
// on at every tick; its first answer takes it back into the pair, negotiated
// anew, and beside an active peer it turns passive. A copy given up and then
// gone is asked no more.
TEST_F(SyncController, AGivenUpCopyIsAskedOnAndTakenBackPassiveBesideItsActivePeer) {
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "it answers again" : "its instance ends");
    CProjectElementListElem* s = Section(saPrimary, answers ? 1 : 2);
    controller.journal.clear();
    controller.NotifySyncEvent(seRegistered, s, 0);
    controller.NotifySyncEvent(seStarted, s, 0);
    for (int i = 0; i < 4; ++i) controller.Tick();
    controller.NotifySyncEvent(seActiveAcknowledged, s, 0);
    for (int tick = 0; tick < 40 && s->lifeState != lsStopped; ++tick) controller.Tick();
    ASSERT_EQ(lsStopped, s->lifeState);
    EXPECT_TRUE(controller.Journaled("the copy is given up and the pair has no backup")) << controller.journal.size();
    controller.toInstance.clear();
    for (int tick = 0; tick < 3; ++tick) controller.Tick();
    EXPECT_EQ(std::vector<DWORD>(3, qk_ipc::aiKeepAlive), controller.InstanceIds());
    if (!answers) {
      controller.NotifySyncEvent(seCriticalFailure, s, 0);  // its connection ended
      controller.toInstance.clear();
      controller.Tick();
      EXPECT_TRUE(controller.toInstance.empty());
      controller.NotifySyncEvent(seKeepAliveAnswer, s, 0);
      EXPECT_EQ(lsStopped, s->lifeState);
      continue;
    }
    controller.numbers = {70};
    controller.NotifySyncEvent(seKeepAliveAnswer, s, 0);
    EXPECT_TRUE(controller.Journaled("the copy is taken back into the pair"));
    EXPECT_EQ(lsStarted, s->lifeState);
    EXPECT_EQ(nsNegotiate1, s->negotiationState);
    ASSERT_NE(nullptr, controller.PeerEntry(kPeerAddress)) << "paired with its peer again";
    // The peer took over meanwhile: it denies, and the copy turns passive.
    CPeerConnection* peer = From(kPeerAddress);
    controller.toInstance.clear();
    controller.ProcessRemoteEvent(peer, Answer(CookieOf(s), 70, rsDeny, nsActive));
    EXPECT_EQ(nsRequestedPassive, s->negotiationState);
    EXPECT_EQ(std::vector<DWORD>{qk_ipc::aiBecomePassive}, controller.InstanceIds());
    controller.NotifySyncEvent(sePassiveAcknowledged, s, 0);
    EXPECT_EQ(nsPassive, s->negotiationState);
    EXPECT_TRUE(controller.IsRunning(s));
    EXPECT_TRUE(s->candidate) << "it stands ready to take over from its active peer";
    controller.toInstance.clear();
    controller.Tick();
    EXPECT_EQ(std::vector<DWORD>{qk_ipc::aiKeepAlive}, controller.InstanceIds()) << "asked once a tick, as any";
    controller.NotifySyncEvent(seStopped, s, 0);
  }
}

// An active copy keeps its role against a copy that comes into the pair,
// whatever its rank (it has not taken the values yet); between two active
// copies that each turned active without word of the other the ranks
// decide as before.
TEST_F(SyncController, AnActiveCopyKeepsItsRoleAgainstACopyComingIn) {
  struct TCase {
    DWORD ownRank, peerRank, peerState, result, state;
  };
  const TCase cases[] = {
      {saBackup, saPrimary, nsNegotiate1, rsDeny, nsActive},
      {saSibling, saPrimary, nsNegotiate1, rsDeny, nsActive},
      {saBackup, saSibling, ssNone, rsDeny, nsActive},
      {0, 0, nsPassive, rsDeny, nsActive},
      {saBackup, saPrimary, nsActive, rsAllow, nsRequestedPassive},
      {saPrimary, saBackup, nsActive, rsDeny, nsActive},
  };
  DWORD handle = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE("own " + std::to_string(c.ownRank) + ", peer " + std::to_string(c.peerRank) + " in " +
                 StateName(c.peerState));
    CProjectElementListElem* s = Section(c.ownRank, ++handle);
    controller.NotifySyncEvent(seRegistered, s, 0);
    controller.NotifySyncEvent(seStarted, s, 0);
    for (int i = 0; i < 4; ++i) controller.Tick();
    controller.NotifySyncEvent(seActiveAcknowledged, s, 0);
    ASSERT_EQ(nsActive, s->negotiationState);
    controller.toPeers.clear();
    TSyncData request = Request(7, c.peerRank | (IsActiveState(c.peerState) ? saActiveInSplit : 0));
    request.state = c.peerState;
    controller.ProcessRemoteEvent(From(kPeerAddress), request);
    // The answer of an active copy comes after its activity notice.
    ASSERT_EQ(2u, controller.toPeers.size());
    EXPECT_EQ(skActivityNotice, controller.toPeers[0].kind);
    EXPECT_EQ(skNegotiationAnswer, controller.toPeers[1].kind);
    EXPECT_EQ(c.result, controller.toPeers[1].result);
    EXPECT_EQ(c.state, s->negotiationState);
    controller.NotifySyncEvent(seStopped, s, 0);
  }
}

// A copy that serves while its peer stopped or was lost says in its
// service's journal that the pair has no backup.
TEST_F(SyncController, AnActiveCopyWhosePeerStopsOrIsLostJournalsThatThePairHasNoBackup) {
  for (const bool lost : {false, true}) {
    SCOPED_TRACE(lost ? "lost" : "stopped");
    CProjectElementListElem* s = Section(0, lost ? 2 : 1);
    controller.journal.clear();
    controller.NotifySyncEvent(seRegistered, s, 0);
    controller.NotifySyncEvent(seStarted, s, 0);
    for (int i = 0; i < 4; ++i) controller.Tick();
    controller.NotifySyncEvent(seActiveAcknowledged, s, 0);
    CPeerConnection* peer = From(kPeerAddress);
    controller.AttachAction(0, true, false, qk_ipc::undefUniqueId, peer);
    TSyncData note;
    note.kind = skStateNotification;
    note.cookie = 0x99;
    note.number = 9;
    note.attributes = saSynchronised;
    note.addresseeName = u"Pump";
    note.addresseeOwner = u"Plant";
    note.state = nsPassive;
    controller.ProcessRemoteEvent(peer, note);
    EXPECT_TRUE(controller.journal.empty());
    if (lost) {
      controller.DetachAction(0, true, false, peer);
    } else {
      note.state = lsStopped;
      controller.ProcessRemoteEvent(peer, note);
    }
    ASSERT_EQ(1u, controller.journal.size());
    EXPECT_NE(std::string::npos, controller.journal[0].find(lost ? "lost: the pair has no backup"
                                                                 : "stopped: the pair has no backup"))
        << controller.journal[0];
    controller.NotifySyncEvent(seStopped, s, 0);
  }
}

// Two active copies that meet again after their services lost each other
// (a pair that was split) decide by the ranks, at equal ranks by the larger
// number, whichever record tells the peer's activity: the one that gives
// way turns passive, the other keeps its role, and each journals once that
// the pair had two active copies.
TEST_F(SyncController, TwoActiveCopiesThatMeetAgainDecideByRankAndJournalItOnce) {
  enum TRecord { kRequest, kDenyingAnswer, kNotification };
  struct TCase {
    const char* name;
    DWORD ownRank, ownNumber, peerRank, peerNumber;
    TRecord record;
    DWORD state;  // the own copy's state after the record
  };
  const TCase cases[] = {
      {"request, larger peer number", 0, 1, 0, 9, kRequest, nsRequestedPassive},
      {"request, smaller peer number", 0, 9, 0, 1, kRequest, nsActive},
      {"request from a primary", saBackup, 9, saPrimary, 1, kRequest, nsRequestedPassive},
      {"the peer keeps it in its answer", 0, 9, 0, 1, kDenyingAnswer, nsRequestedPassive},
      {"notification, larger peer number", 0, 1, 0, 9, kNotification, nsRequestedPassive},
      {"notification, smaller peer number", 0, 9, 0, 1, kNotification, nsActive},
      {"notification of a backup", saPrimary, 1, saBackup, 9, kNotification, nsActive},
  };
  constexpr char kTwoActive[] = "Synchronizovaná sekce měla dvě aktivní kopie: ";
  DWORD handle = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    CProjectElementListElem* s = Section(c.ownRank, ++handle);
    controller.numbers = {c.ownNumber};
    controller.NotifySyncEvent(seRegistered, s, 0);
    controller.NotifySyncEvent(seStarted, s, 0);
    for (int i = 0; i < 4; ++i) controller.Tick();
    controller.NotifySyncEvent(seActiveAcknowledged, s, 0);
    ASSERT_EQ(nsActive, s->negotiationState);
    // The peer's service is lost, then its connection comes back.
    CPeerConnection* lost = From(kPeerAddress);
    controller.AttachAction(0, true, false, qk_ipc::undefUniqueId, lost);
    controller.DetachAction(0, true, false, lost);
    CPeerConnection* back = From(kPeerAddress);
    controller.AttachAction(0, true, false, qk_ipc::undefUniqueId, back);
    controller.journal.clear();
    controller.toPeers.clear();
    TSyncData r;
    if (c.record == kDenyingAnswer) {
      r = Answer(CookieOf(s), c.ownNumber, rsDeny, nsActive);
      r.answerNumber = c.peerNumber;
      r.attributes = saSynchronised | c.peerRank;
    } else {
      r = Request(c.peerNumber, c.peerRank);
      r.state = nsActive;
      if (c.record == kNotification) {
        r.kind = skStateNotification;
        r.cookie = 0x99;
      }
    }
    // Each copy turned active without word of the other.
    ASSERT_TRUE(s->activeInSplit);
    r.attributes |= saActiveInSplit;
    // Said twice: decided and journaled once.
    controller.ProcessRemoteEvent(back, r);
    controller.ProcessRemoteEvent(back, r);
    EXPECT_EQ(c.state, s->negotiationState);
    if (c.record == kRequest) {
      const std::vector<TSyncData> answers = controller.SentOfKind(skNegotiationAnswer);
      ASSERT_FALSE(answers.empty());
      const TSyncData& answer = answers.front();
      EXPECT_EQ(c.state == nsActive ? rsDeny : rsAllow, answer.result);
      // The answer tells the activity the copy had when the request came.
      EXPECT_EQ(DWORD(nsActive), answer.state);
    }
    size_t lines = 0;
    for (const std::string& l : controller.journal) lines += l.find(kTwoActive) != std::string::npos;
    EXPECT_EQ(1u, lines) << ::testing::PrintToString(controller.journal);
    controller.NotifySyncEvent(seStopped, s, 0);
  }
}

// A pair split: the copy that took over while its peer's service was lost
// marks its records, and when the peer comes back active (its clients
// never lost it) it gives way, whatever its rank and number, on the
// peer's request, answer or notice alike. The copy that was active
// before, whose passive peer spoke, is not marked and keeps its role
// against the marked one.
TEST_F(SyncController, OfTwoActiveCopiesTheOneActiveBeforeTheSplitKeepsTheRole) {
  enum TRecord { kRequest, kDenyingAnswer, kNotification };
  struct TCase {
    const char* name;
    bool tookOver;  // the own copy took over during the split, else it was active before
    DWORD ownRank, ownNumber, peerRank, peerNumber;
    TRecord record;
  };
  const TCase cases[] = {
      {"took over, larger number, request", true, 0, 9, 0, 1, kRequest},
      {"took over as primary, notice", true, saPrimary, 9, saBackup, 1, kNotification},
      {"took over, the peer keeps it in its answer", true, 0, 9, 0, 1, kDenyingAnswer},
      {"active before, smaller number, request", false, 0, 1, 0, 9, kRequest},
      {"active before as backup, notice", false, saBackup, 1, saPrimary, 9, kNotification},
  };
  // The times below lie up to ten minutes before now: a machine's count
  // that has not run so long yet (a machine just started) would wrap.
  w32_test::CSetTicks ticks(24ull * 3600 * 1000);
  DWORD handle = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    controller.own.clear();
    CProjectElementListElem* s = Section(c.ownRank, ++handle);
    controller.numbers = {c.ownNumber};
    controller.NotifySyncEvent(seRegistered, s, 0);
    controller.NotifySyncEvent(seStarted, s, 0);
    CPeerConnection* before = From(kPeerAddress);
    TSyncData note = Request(c.peerNumber, c.peerRank);
    note.kind = skStateNotification;
    note.cookie = 0x99;
    if (c.tookOver) {
      // Passive beside the active peer, then the peer's service is lost
      // and does not answer again.
      controller.ProcessRemoteEvent(before, Answer(CookieOf(s), c.ownNumber, rsDeny, nsActive));
      controller.NotifySyncEvent(sePassiveAcknowledged, s, 0);
      controller.DetachAction(0, true, false, before);
      for (DWORD i = 0; i < PeerRetryTicks(controller.settings); ++i) controller.Tick();
      ASSERT_EQ(nsRequestedActive, s->negotiationState);
    } else {
      // Active alone, then its peer joins passive and speaks; then the
      // peer's service is lost.
      for (int i = 0; i < 4; ++i) controller.Tick();
      ASSERT_EQ(nsRequestedActive, s->negotiationState);
      note.state = nsPassive;
      controller.ProcessRemoteEvent(before, note);
      controller.DetachAction(0, true, false, before);
    }
    controller.NotifySyncEvent(seActiveAcknowledged, s, 0);
    ASSERT_EQ(nsActive, s->negotiationState);
    // Back: the peer tells it is active, marked where it took over.
    CPeerConnection* back = From(kPeerAddress);
    controller.AttachAction(0, true, false, qk_ipc::undefUniqueId, back);
    controller.toPeers.clear();
    const DWORD peerMark = c.tookOver ? 0 : saActiveInSplit;
    TSyncData r;
    if (c.record == kDenyingAnswer) {
      r = Answer(CookieOf(s), c.ownNumber, rsDeny, nsActive);
      r.answerNumber = c.peerNumber;
      r.attributes = saSynchronised | c.peerRank | peerMark;
    } else {
      r = Request(c.peerNumber, c.peerRank | peerMark);
      r.state = nsActive;
      if (c.record == kNotification) {
        r.kind = skStateNotification;
        r.cookie = 0x99;
      }
    }
    EXPECT_EQ(c.tookOver, s->activeInSplit);
    controller.ProcessRemoteEvent(back, r);
    EXPECT_EQ(c.tookOver ? DWORD(nsRequestedPassive) : DWORD(nsActive), s->negotiationState);
    if (c.record == kRequest) {
      const std::vector<TSyncData> answers = controller.SentOfKind(skNegotiationAnswer);
      ASSERT_FALSE(answers.empty());
      EXPECT_EQ(c.tookOver ? rsAllow : rsDeny, answers.front().result);
    }
    controller.NotifySyncEvent(seStopped, s, 0);
  }
}

// A passive copy whose service lost the peer's while its own connection to
// the serving copy is lost too asks the peer's service again before it
// takes over: an answer within the stall time that the peer is active keeps
// it passive (every connection between the computers was reset at once),
// one that the peer stopped makes it take over at once, and with no answer
// it takes over once the stall time is over, not before.
TEST_F(SyncController, ALostPeerServiceIsAskedAgainForTheStallTimeBeforeTheCopyTakesOver) {
  enum TAnswer { kActive, kStopped, kNone };
  struct TCase {
    const char* name;
    TAnswer answer;
    bool takesOver;
  };
  const TCase cases[] = {
      {"the peer answers active", kActive, false},
      {"the peer answers stopped", kStopped, true},
      {"no answer", kNone, true},
  };
  DWORD handle = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    controller.own.clear();
    controller.toInstance.clear();
    controller.lines.clear();
    CProjectElementListElem* s = Section(0, ++handle);
    controller.numbers = {5};
    controller.NotifySyncEvent(seRegistered, s, 0);
    controller.NotifySyncEvent(seStarted, s, 0);
    CPeerConnection* before = From(kPeerAddress);
    controller.ProcessRemoteEvent(before, Answer(CookieOf(s), 5, rsDeny, nsActive));
    controller.NotifySyncEvent(sePassiveAcknowledged, s, 0);
    ASSERT_EQ(nsPassive, s->negotiationState);
    controller.toInstance.clear();
    // Both connections lost at once: the service's and the copy's own.
    controller.NotifySyncEvent(seKeepAliveAnswer, s, 0);
    EXPECT_EQ(0u, controller.DetachAction(0, true, false, before));
    EXPECT_TRUE(controller.Logged("asking it again before the takeover"));
    EXPECT_FALSE(BecameActive());
    const DWORD stallTicks = PeerRetryTicks(controller.settings);
    // The connection comes back within the stall time, and the peer tells
    // its state.
    CPeerConnection* back = From(kPeerAddress);
    controller.AttachAction(0, true, false, qk_ipc::undefUniqueId, back);
    for (DWORD i = 1; i < stallTicks; ++i) {
      controller.NotifySyncEvent(seKeepAliveAnswer, s, 0);
      controller.Tick();
    }
    EXPECT_FALSE(BecameActive()) << "took over before the stall time";
    if (c.answer != kNone) {
      TSyncData note = Request(9, 0);
      note.kind = skStateNotification;
      note.cookie = 0x99;
      note.state = c.answer == kActive ? nsActive : lsStopped;
      controller.ProcessRemoteEvent(back, note);
      EXPECT_EQ(c.takesOver, BecameActive());
    }
    // Long past the stall time the role is as the answer left it.
    for (DWORD i = 0; i < 2 * stallTicks; ++i) {
      controller.NotifySyncEvent(seKeepAliveAnswer, s, 0);
      controller.Tick();
    }
    EXPECT_EQ(c.takesOver, BecameActive());
    EXPECT_EQ(c.answer == kNone, controller.Logged("the lost peer service did not answer in time"));
    controller.NotifySyncEvent(seStopped, s, 0);
  }
}

// The journal tells for how long both copies of a split pair were active:
// from the later of the two turns to active, where the peer's service
// tells its copy's (its activity notice before its record), else from the
// peer's loss, which a try of the peer's service that fails later does not
// move.
TEST_F(SyncController, TheJournalTellsHowLongBothCopiesWereActive) {
  constexpr char kTwoActive[] = "Synchronizovaná sekce měla dvě aktivní kopie: ";
  struct TCase {
    const char* name;
    DWORD peerActiveForMs;  // the notice's time; kSwitchedOff: no notice
    const char* told;
  };
  const TCase cases[] = {
      {"the peer's notice", 7000, ", 7 s"},
      {"no notice: from the loss", kSwitchedOff, ", 40 s"},
  };
  DWORD handle = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    controller.own.clear();
    CProjectElementListElem* s = Section(0, ++handle);
    controller.NotifySyncEvent(seRegistered, s, 0);
    controller.NotifySyncEvent(seStarted, s, 0);
    for (int i = 0; i < 4; ++i) controller.Tick();
    controller.NotifySyncEvent(seActiveAcknowledged, s, 0);
    ASSERT_EQ(nsActive, s->negotiationState);
    CPeerConnection* lost = From(kPeerAddress);
    controller.AttachAction(0, true, false, qk_ipc::undefUniqueId, lost);
    controller.DetachAction(0, true, false, lost);
    // Active long before; the peer lost 40 s ago, and tried in vain since.
    const std::uint64_t now = w32::GetTickCount64();
    s->activeSince = now - 600000;
    PeerOf(s)->lostAt = now - 40000;
    CPeerConnection* tried = From(kPeerAddress);
    controller.AttachAction(0, true, false, qk_ipc::undefUniqueId, tried);
    controller.DetachAction(0, true, false, tried);
    CPeerConnection* back = From(kPeerAddress);
    controller.AttachAction(0, true, false, qk_ipc::undefUniqueId, back);
    controller.journal.clear();
    TSyncData r = Request(9, saActiveInSplit);
    r.state = nsActive;
    if (c.peerActiveForMs != kSwitchedOff) {
      TSyncData notice;
      notice.kind = skActivityNotice;
      notice.cookie = r.cookie;
      notice.number = r.number;
      notice.state = nsActive;
      notice.activeFor = c.peerActiveForMs;
      controller.ProcessRemoteEvent(back, notice);
    }
    controller.ProcessRemoteEvent(back, r);
    ASSERT_EQ(1u, controller.journal.size()) << ::testing::PrintToString(controller.journal);
    EXPECT_NE(std::string::npos, controller.journal[0].find(kTwoActive)) << controller.journal[0];
    EXPECT_NE(std::string::npos, controller.journal[0].find(c.told)) << controller.journal[0];
    // The same turn told again (a record that came late on the other
    // connection, after the peer gave way) is not journaled again.
    TSyncData passive = r;
    passive.kind = skStateNotification;
    passive.state = nsPassive;
    controller.ProcessRemoteEvent(back, passive);
    if (c.peerActiveForMs != kSwitchedOff) {
      TSyncData notice;
      notice.kind = skActivityNotice;
      notice.number = r.number;
      notice.state = nsActive;
      notice.activeFor = c.peerActiveForMs;
      controller.ProcessRemoteEvent(back, notice);
      TSyncData late = r;
      late.kind = skStateNotification;
      controller.ProcessRemoteEvent(back, late);
      EXPECT_EQ(1u, controller.journal.size()) << ::testing::PrintToString(controller.journal);
    }
    controller.NotifySyncEvent(seStopped, s, 0);
  }
}

// A connection that comes up after records were given to it asks the
// peer anew, with the section's state of now, for each section paired
// with the peer.
TEST_F(SyncController, AConnectionThatComesUpAsksThePeerWithTheStateOfNow) {
  CProjectElementListElem* s = Section(0);
  controller.NotifySyncEvent(seRegistered, s, 0);
  controller.NotifySyncEvent(seStarted, s, 0);
  for (int i = 0; i < 4; ++i) controller.Tick();
  controller.NotifySyncEvent(seActiveAcknowledged, s, 0);
  CPeerConnection* c = From(kPeerAddress);
  controller.AttachAction(0, true, false, qk_ipc::undefUniqueId, c);
  controller.toPeers.clear();
  controller.ConnectionReady(c);
  const std::vector<TSyncData> requests = controller.SentOfKind(skNegotiationRequest);
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ(DWORD(nsActive), requests[0].state);
  EXPECT_EQ(CookieOf(s), requests[0].cookie);
  // An active copy's request comes after its activity notice.
  ASSERT_EQ(2u, controller.toPeers.size());
  EXPECT_EQ(skActivityNotice, controller.toPeers[0].kind);
  EXPECT_EQ(s->negotiationNumber, controller.toPeers[0].number);
}

}  // namespace
}  // namespace qk_srv
