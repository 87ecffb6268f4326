// Synchronisation of redundant servers: state names, the synchronisation
// records, the settings and the rank decision.
#include "qk_ipc/sync.h"

#include <string>

#include "ipclink/cipherer.h"
#include "ipclink/linkkey.h"
#include "qk_ipc/records.h"
#include "qk_ipc/registry.h"

namespace qk_srv {

using qk_ipc::GetU32;
using qk_ipc::GetWStr;
using qk_ipc::PutU32;
using qk_ipc::PutWStr;

// Indexed by the state's number, so the order here must follow the state constants. A name
// inserted in the middle shifts every later one, and a missing one leaves an empty text at the
// end.
const char stateNames[kSyncStateCount][kStateNameWidth] = {
    "N_None",       "L_Starting",    "L_Started",     "N_Negotiate_1", "N_Wait_NACK_1",
    "N_PRE_Active", "N_REQ_Active",  "N_***_Active",  "N_PRE_Passive", "N_REQ_Passive",
    "N_***_Passive", "L_Stopped",    "N_Negotiate_2", "N_Wait_NACK_2", "R_Isolated",
    "R_Deny",       "R_Allow",       "R_Self",        "R_Again"};

// The unsigned comparison turns any number past the table into "?", so the result is never null
// and can go straight into a log line.
const char* StateName(DWORD state) { return state < kSyncStateCount ? stateNames[state] : "?"; }

// --- Records -----------------------------------------------------------------------------------------

DWORD GetSyncDataLen(DWORD kind) {
  // The kind alone fixes a record's length: BuildSyncData clears that many bytes and ParseSyncData
  // accepts no other length. A kind without a case, the activity notice among them, has
  // kSyncOtherLength.
  switch (kind) {
    case skNegotiationRequest:
    case skStateNotificationNamed:
      return kSyncLongLength;
    case skStateNotification:
      return kSyncNotifyLength;
    case skNegotiationAnswer:
      return kSyncAnswerLength;
    default:
      return kSyncOtherLength;
  }
}

// The caller provides at least GetSyncDataLen(d.kind) bytes and takes the length to send from that
// function, since nothing is returned here.
void BuildSyncData(const TSyncData& d, std::uint8_t* record) {
  const DWORD length = GetSyncDataLen(d.kind);
  // Fields that the kind leaves unset go out as zeros instead of whatever the buffer held before.
  std::fill(record, record + length, std::uint8_t{0});
  PutU32(record, kSyncKindOffset, d.kind);
  PutU32(record, kSyncCookieOffset, d.cookie);
  PutU32(record, kSyncNumberOffset, d.number);
  PutU32(record, kSyncStateOffset, d.state);
  PutU32(record, kSyncAttributesOffset, d.attributes);
  // Cutting to kNameUnits - 1 leaves room for the terminator: of a name of 70 units the first 63
  // are sent, which is also as far as ParseSyncData reads.
  const auto name = [&](DWORD offset, const std::u16string& text) {
    PutWStr(record, offset, kNameUnits, text.substr(0, kNameUnits - 1));
  };
  switch (d.kind) {
    case skNegotiationAnswer:
      PutU32(record, kSyncResultOffset, d.result);
      PutU32(record, kSyncAnswerNumberOffset, d.answerNumber);
      break;
    case skActivityNotice:
      PutU32(record, kSyncActiveForOffset, d.activeFor);
      break;
    case skNegotiationRequest:
    case skStateNotificationNamed:
      name(kSyncSenderOwnerOffset, d.senderOwner);
      name(kSyncSenderNameOffset, d.senderName);
      // The named kinds carry the sender as well as the addressee; a plain notification carries
      // the addressee only.
      [[fallthrough]];
    case skStateNotification:
      name(kSyncAddresseeOwnerOffset, d.addresseeOwner);
      name(kSyncAddresseeNameOffset, d.addresseeName);
      break;
    default:
      break;
  }
}

// Use d only after true: a record that is too short leaves it untouched, while one whose length
// does not fit its kind leaves it reset with just the kind filled in.
bool ParseSyncData(const std::uint8_t* record, DWORD length, TSyncData& d) {
  if (length < kSyncOtherLength) return false;
  d = TSyncData{};
  d.kind = GetU32(record, kSyncKindOffset);
  // Longer records are refused as well as shorter ones. An unknown kind passes if it has
  // kSyncOtherLength, and then yields the common fields alone.
  if (length != GetSyncDataLen(d.kind)) return false;
  d.cookie = GetU32(record, kSyncCookieOffset);
  d.number = GetU32(record, kSyncNumberOffset);
  d.state = GetU32(record, kSyncStateOffset);
  d.attributes = GetU32(record, kSyncAttributesOffset);
  // Names end at their terminator or after 63 units.
  const auto name = [&](DWORD offset) { return GetWStr(record, offset, kNameUnits - 1); };
  switch (d.kind) {
    case skNegotiationAnswer:
      d.result = GetU32(record, kSyncResultOffset);
      d.answerNumber = GetU32(record, kSyncAnswerNumberOffset);
      break;
    case skActivityNotice:
      d.activeFor = GetU32(record, kSyncActiveForOffset);
      // Drops what was read above, so an activity notice never brings rank or split marks to its
      // reader.
      d.attributes = 0;
      break;
    case skNegotiationRequest:
    case skStateNotificationNamed:
      d.senderOwner = name(kSyncSenderOwnerOffset);
      d.senderName = name(kSyncSenderNameOffset);
      [[fallthrough]];
    case skStateNotification:
      d.addresseeOwner = name(kSyncAddresseeOwnerOffset);
      d.addresseeName = name(kSyncAddresseeNameOffset);
      break;
    default:
      break;
  }
  return true;
}

// --- Settings ----------------------------------------------------------------------------------------

const char regSyncTimerTick[] = "Sync timer tick period";
const char regTimeoutTicks[] = "Sync negotiation timeout ticks";
const char regSoftThreshold[] = "Sync soft failure ticks";
const char regCriticalThreshold[] = "Sync critical failure ticks";
const char regResumeThreshold[] = "Sync resume ticks";
const char regDebugInfo[] = "Sync debug info";

namespace {

constexpr char kServiceSection[] = "Service";
constexpr DWORD kNumberKind = 3;
constexpr DWORD kFlagsKind = 4;

// On false the callers ignore value, which matters because ReadSyncSettings uses one variable for
// all its reads.
bool ReadSetting(const char* name, DWORD kind, DWORD& value) {
  const std::string section = kServiceSection;
  const std::string n = name;
  return qk_ipc::GetCURdkRegistryData(static_cast<DWORD>(section.size()), section.c_str(),
                                      static_cast<DWORD>(n.size()), n.c_str(), kind, &value);
}

}  // namespace

// A missing setting is no error: each has a fallback. The line callback must hold a function, as
// it is called for the tick period and for every count; the debug flags are read silently.
TSyncSettings ReadSyncSettings(const std::function<void(const std::string&)>& line) {
  TSyncSettings s;
  DWORD v = 0;
  if (!ReadSetting(regSyncTimerTick, kNumberKind, v)) {
    // Nothing is assigned here, so the reported number is true only while TSyncSettings itself
    // starts with kDefaultTickPeriod.
    line("SYNC: CFG Tick Period defaulted: " + std::to_string(kDefaultTickPeriod));
  } else {
    // Zero does not switch the timer off, unlike the counts below; it is raised to the minimum,
    // and the line reports the raised value.
    s.tickPeriod = v < kMinTickPeriod ? kMinTickPeriod : v;
    line("SYNC: CFG Tick Period adopted: " + std::to_string(s.tickPeriod));
  }
  // One row per count, each naming the member it fills, so a further count needs only a row.
  const struct {
    const char* name;
    const char* label;
    DWORD TSyncSettings::*member;
    DWORD fallback;
  } counts[] = {
      {regTimeoutTicks, "Negotiation Timeout Ticks", &TSyncSettings::negotiationTimeout,
       kDefaultNegotiationTimeout},
      {regSoftThreshold, "Soft Failure Ticks", &TSyncSettings::softFailure, kDefaultSoftFailure},
      {regCriticalThreshold, "Critical Failure Ticks", &TSyncSettings::criticalFailure,
       kDefaultCriticalFailure},
      {regResumeThreshold, "Resume Ticks", &TSyncSettings::resume, kDefaultResume},
  };
  for (const auto& c : counts) {
    const std::string label = std::string("SYNC: CFG ") + c.label;
    if (!ReadSetting(c.name, kNumberKind, v)) {
      s.*c.member = c.fallback;
      line(label + " defaulted: " + std::to_string(c.fallback));
    } else if (v == 0) {
      // A stored 0 means no limit, so it is replaced by kSwitchedOff and not kept as a count of
      // zero ticks.
      s.*c.member = kSwitchedOff;
      line(label + " switched off");
    } else {
      s.*c.member = v;
      line(label + " adopted: " + std::to_string(v));
    }
  }
  if (ReadSetting(regDebugInfo, kFlagsKind, v)) s.debugFlags = v;
  return s;
}

// --- Rank decision ---------------------------------------------------------------------------------

TRankDecision DecideRank(DWORD ownAttributes, DWORD ownState, DWORD ownNumber, DWORD peerState, DWORD peerNumber,
                         DWORD peerAttributes) {
  // A copy that has only requested activity already counts as active. In the results below, rsDeny
  // keeps the role here and rsAllow leaves it to the peer.
  const bool ownActive = ownState == nsRequestedActive || ownState == nsActive;
  const bool peerActive = peerState == nsRequestedActive || peerState == nsActive;
  // A pair that was split: the copy that turned active meanwhile gives way
  // to the one whose clients never lost it.
  const bool ownInSplit = (ownAttributes & saActiveInSplit) != 0, peerInSplit = (peerAttributes & saActiveInSplit) != 0;
  // Decides only when exactly one copy carries the mark, and before numbers and ranks: a marked
  // primary gives way even to an unmarked backup.
  if (ownActive && peerActive && ownInSplit != peerInSplit)
    return ownInSplit ? TRankDecision{rsAllow, true} : TRankDecision{rsDeny, false};
  // Equal numbers cannot break a tie: two idle copies of equal rank would both reach the last line
  // and both allow. This also comes before rank, so a primary and a backup that both drew 7 get
  // rsAgain.
  if (peerNumber == ownNumber) return {rsAgain, false};
  const bool peerPrimary = (peerAttributes & saPrimary) != 0;
  const bool peerSibling = (peerAttributes & saSibling) != 0;
  const bool peerBackup = (peerAttributes & saBackup) != 0;
  // Own marks are tested from the highest down, so a copy with several counts as the highest. Rank
  // goes before activity: an active backup still yields to an idle primary.
  if (ownAttributes & saPrimary) {
    if (!peerPrimary) return {rsDeny, false};
  } else if (ownAttributes & saSibling) {
    if (peerPrimary) return {rsAllow, true};
    if (peerBackup) return {rsDeny, false};
  } else if (ownAttributes & saBackup) {
    if (peerPrimary || peerSibling) return {rsAllow, true};
  }
  // Equal rank (or none): activity, then the larger number, keeps it. Of
  // two active copies alike in their mark the larger number keeps it, so
  // that both sides decide alike.
  if ((ownActive && !peerActive) || peerNumber < ownNumber) return {rsDeny, false};
  // With two idle siblings numbered 5 and 9, the one holding 5 ends here and allows, while the one
  // holding 9 has denied above.
  return {rsAllow, true};
}

// Only the two named cases can let this copy serve beside a refusing peer; any other code, known
// or not, holds it back.
bool HoldsBackBesideRefusingPeer(std::uint8_t refusedPeer, DWORD role) {
  switch (refusedPeer) {
    case vnet::kRefusedNewer: return false;
    // The refusal does not tell the two copies apart, so the role picks the one that serves.
    case vnet::kRefusedSame: return role != kSyncCopyIsPrimary;
    default: return true;
  }
}

// Tells the operator what HoldsBackBesideRefusingPeer decides for the same code and role, so the
// two must change together. The windowed flag only alters the text for an older peer.
std::string RefusingPeerText(std::uint8_t refusedPeer, DWORD role, bool windowed) {
  const std::string head = "refuses the link (see the link's line): ";
  const std::string key = std::string("give both computers the same ") + vnet::kSiteKeySetting;
  switch (refusedPeer) {
    case vnet::kRefusedOlder:
      if (windowed)
        return head + "it runs the previous release: this copy holds back until a connection speaks that release's " +
               "link, as " + vnet::kUpgradeWindowSetting + " names the peer";
      return head + "it runs an older release, whose copy serves beside this one unseen: this copy holds back; " +
             "upgrade that computer too (while it runs the previous release, " + vnet::kUpgradeWindowSetting +
             " on this computer naming it lets the copies pair, see the README's upgrade)";
    case vnet::kRefusedNewer:
      return head + "it runs a newer release, whose copy holds back: this copy serves alone, without a backup; " +
             "upgrade this computer to that release";
    case vnet::kRefusedSame:
      return head + "another site key or bytes changed in the wire: " +
             (role == kSyncCopyIsPrimary
                  ? std::string("this copy is the pair's primary (its server list's) and serves alone, the other "
                                "holds back; ")
                  : std::string("this copy holds back, the pair's primary (its server list's) serves; ")) +
             key;
    default:
      return head + "it sends no hello of the site (it has no site key): this copy holds back; " + key;
  }
}

}  // namespace qk_srv
