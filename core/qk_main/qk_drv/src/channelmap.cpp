// The channel map: its ranges, the reader of channel map texts and files,
// the ranges a driver enumerates, and the questions of the channel elements.
#include <algorithm>
#include <cctype>
#include <string>

#include "qk/cp1250.h"
#include "qk_drv/driver.h"
#include "rtbase/convert.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "views/vtape.h"
#include "w32/codepage.h"

namespace qk_drv {

namespace {

// The largest channel map file read (a map lists ranges, so this is far
// beyond any real one).
constexpr DWORD kMaxMapFileBytes = 16u << 20;

// Answers false whether or not msg is null, so a caller can report and leave in one return
// statement.
bool Fail(DWORD high, char* msg, const char* text) {
  if (msg) rtbase::StrAssign(high, msg, rtbase::StrLength(0xFFFF, text), text);
  return false;
}

// The message followed by " (", the token and ")".
bool FailWith(DWORD high, char* msg, const char* text, std::string_view token) {
  std::string s(text);
  s += " (";
  s += token;
  s += ")";
  return Fail(high, msg, s.c_str());
}

const char* BadChannel() { return "Nesprávné číslo kanálu"_cz; }
const char* BadNumber() { return "Nesprávné číslo v mapovacím souboru"_cz; }
const char* Redefined() { return "Číslo kanálu redefinováno"_cz; }

struct TNamedCode {
  const char* Name;
  DWORD Code;
};

// Names are in lower case because Lookup compares them with a token that Lower has folded. Mind
// the widths: "cardinal" and "integer" are the 16-bit types, and "real" is vtLongReal while
// "shortreal" is vtReal.
constexpr TNamedCode kTypeNames[] = {
    {"boolean", qk_def::vtBoolean}, {"shortcard", qk_def::vtCard8}, {"cardinal", qk_def::vtCard16},
    {"longcard", qk_def::vtCard32}, {"shortint", qk_def::vtInt8},   {"integer", qk_def::vtInt16},
    {"longint", qk_def::vtInt32},   {"shortreal", qk_def::vtReal},  {"real", qk_def::vtLongReal},
    {"buffer", qk_def::vtBuffer},   {"string", qk_def::vtString},
};

// cdEither has no name here, so a map text cannot produce it.
constexpr TNamedCode kDirectionNames[] = {
    {"input", cdInput},          {"in", cdInput},
    {"i", cdInput},              {"output", cdOutput},
    {"out", cdOutput},           {"o", cdOutput},
    {"bidirectional", cdBidirectional}, {"bidirect", cdBidirectional},
    {"b", cdBidirectional},
};

std::string Lower(const vtape::TToken& t) {
  std::string s(t.Text, t.Length);
  // The cast matters: letters above 127 may be negative as char, and std::tolower is undefined for
  // such values.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

template <std::size_t N>
bool Lookup(const TNamedCode (&table)[N], const std::string& name, DWORD& code) {
  // When no name matches, code keeps its old value.
  for (const TNamedCode& e : table) {
    if (name == e.Name) {
      code = e.Code;
      return true;
    }
  }
  return false;
}

bool IsWord(const vtape::TToken& t, const char* word) { return t.Kind == vtape::tkIdentifier && Lower(t) == word; }

}  // namespace

// Ranges never overlap, so the only candidate is the last one that starts at or before the
// channel. With a range of First 10 and Count 5, channel 14 is found and 15 is not. The sum is
// taken in 64 bits because a range ending at 4294967295 would wrap to 0.
const CChannelMap::TChannelRange* CChannelMap::Find(DWORD channel) const {
  auto it = ranges_.upper_bound(channel);
  if (it == ranges_.begin()) return nullptr;
  --it;
  const TChannelRange& r = it->second;
  return qk::ULONGLONG(channel) < qk::ULONGLONG(r.First) + r.Count ? &r : nullptr;
}

// Existing ranges win and the new one fills only the gaps between them. With 10 to 14 held, adding
// First 8, Count 10 stores 8 to 9, jumps to 15 and stores 15 to 17. This keeps the map free of
// overlaps, which Find relies on.
void CChannelMap::AddRange(const TChannelRange& range) {
  qk::ULONGLONG next = range.First;
  const qk::ULONGLONG end = qk::ULONGLONG(range.First) + range.Count;
  while (next < end) {
    // Skip what an existing range holds.
    if (const TChannelRange* held = Find(DWORD(next))) {
      next = qk::ULONGLONG(held->First) + held->Count;
      continue;
    }
    // Up to the next existing range or the end.
    qk::ULONGLONG stop = end;
    auto after = ranges_.upper_bound(DWORD(next));
    if (after != ranges_.end()) stop = std::min<qk::ULONGLONG>(stop, after->first);
    TChannelRange part = range;
    part.First = DWORD(next);
    part.Count = DWORD(stop - next);
    // The key must equal the part's First, since Find searches by key and then measures from
    // First.
    ranges_[part.First] = part;
    next = stop;
  }
}

// Adds to whatever the map already holds. Text that ends early, even inside a line, counts as
// success and drops only the unfinished line; a text without "begin" adds nothing. After a failure
// the lines already read stay in the map.
bool CChannelMap::LoadFromDString(DWORD high, char* msg, std::string_view text) {
  vtape::CStringTapeReader tape(text);
  vtape::TToken t;
  std::uint32_t error = 0;
  // Everything before "begin" is skipped.
  for (;;) {
    if (!tape.ReadToken(error, t, false) || t.Kind == vtape::tkEnd) return true;
    if (IsWord(t, "begin")) break;
  }
  for (;;) {
    // A line: first [- last] type direction.
    if (!tape.ReadToken(error, t, false) || t.Kind == vtape::tkEnd) return true;
    if (IsWord(t, "end")) return true;
    if (t.Kind != vtape::tkNumber) return Fail(high, msg, BadNumber());
    bool ok = false;
    TChannelRange r;
    r.First = rtbase::StrToCard(t.Length, t.Text, 10, ok);
    if (!ok) return FailWith(high, msg, BadNumber(), {t.Text, t.Length});
    // Passing true only looks at the token: a "-" is read again just below, and a type name is
    // read again after the block.
    if (!tape.ReadToken(error, t, true) || t.Kind == vtape::tkEnd) return true;
    if (t.Kind == vtape::tkMinus) {
      tape.ReadToken(error, t, false);
      if (!tape.ReadToken(error, t, false) || t.Kind == vtape::tkEnd) return true;
      if (t.Kind != vtape::tkNumber) return Fail(high, msg, BadNumber());
      const DWORD last = rtbase::StrToCard(t.Length, t.Text, 10, ok);
      if (!ok) return FailWith(high, msg, BadNumber(), {t.Text, t.Length});
      if (last < r.First)
        return FailWith(high, msg, "Horní mez rozsahu je větší než dolní mez"_cz, {t.Text, t.Length});
      // A count beyond 32 bits cannot be held.
      const qk::ULONGLONG count = qk::ULONGLONG(last) - r.First + 1;
      // Only 0 - 4294967295 is refused here: its 4294967296 channels would become a Count of 0.
      if (count > 0xFFFFFFFFull) return FailWith(high, msg, BadNumber(), {t.Text, t.Length});
      r.Count = DWORD(count);
    }
    if (!tape.ReadToken(error, t, false) || t.Kind == vtape::tkEnd) return true;
    if (t.Kind != vtape::tkIdentifier) return Fail(high, msg, "Očekáváno jméno typu"_cz);
    if (!Lookup(kTypeNames, Lower(t), r.Type)) return FailWith(high, msg, "Neznámý typ"_cz, {t.Text, t.Length});
    if (!tape.ReadToken(error, t, false) || t.Kind == vtape::tkEnd) return true;
    if (t.Kind != vtape::tkIdentifier) return Fail(high, msg, "Očekáváno jméno směru"_cz);
    if (!Lookup(kDirectionNames, Lower(t), r.Direction))
      return FailWith(high, msg, "Neznámý směr"_cz, {t.Text, t.Length});
    if (Find(r.First)) return Fail(high, msg, Redefined());
    AddRange(r);
  }
}

bool CChannelMap::LoadFromFile(DWORD high, char* msg, DWORD nameHigh, const char* name) {
  const rtbase::HFILE f = rtbase::FileOpenRead(nameHigh, name, rtbase::FILE_SHARE_READ_);
  if (f == rtbase::INVALID_FILE) return Fail(high, msg, "Nenalezen mapovací soubor"_cz);
  const DWORD size = rtbase::FileSize(f);
  if (size == 0xFFFFFFFF || size > kMaxMapFileBytes) {
    rtbase::FileClose(f);
    return Fail(high, msg, "Nenalezen mapovací soubor"_cz);
  }
  const bool wide = rtbase::FileIsUnicode(f);
  // Taken after the Unicode test, so that the buffer is sized from the position that call leaves.
  const DWORD start = rtbase::FileGetPos(f);
  std::string bytes(size > start ? size - start : 0, '\0');
  // The read takes the highest index, not the size, so an empty buffer must be kept away from it:
  // size - 1 would wrap.
  const DWORD got = bytes.empty() ? 0 : rtbase::FileRead(f, DWORD(bytes.size() - 1), bytes.data(), DWORD(bytes.size()));
  rtbase::FileClose(f);
  // A short read leaves zero bytes at the end, which must not reach the parser.
  bytes.resize(got);
  std::string text;
  if (wide) {
    // Units are stored low byte first: 0D 01 becomes 0x010D. An odd last byte is dropped.
    std::u16string w(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < w.size(); ++i)
      w[i] = char16_t(std::uint8_t(bytes[2 * i]) | std::uint8_t(bytes[2 * i + 1]) << 8);
    text = w32::Utf16ToCp1250(w);
  } else {
    text = std::move(bytes);
  }
  return LoadFromDString(high, msg, text);
}

bool CChannelMap::LoadFromDriver(DWORD high, char* msg, CDriver& driver) {
  // This failure leaves msg untouched, unlike the one for a redefined channel.
  if (!driver.AbleToEnumerateChannels(false)) return false;
  DWORD position = 0;
  TChannelRange r;
  DWORD flag = 0;
  while (driver.EnumerateChannels(position, r.Type, r.Direction, r.First, r.Count, flag)) {
    // An empty range holds no channel, so it is passed over before it could be reported as
    // redefined.
    if (r.Count == 0) continue;
    if (Find(r.First)) return FailWith(high, msg, Redefined(), std::to_string(r.First));
    AddRange(r);
  }
  return true;
}

// Buffer channels pass without a look at the map. For other types an empty map refuses everything,
// even a count of 0. Each channel is looked up by itself, so a request may span several adjoining
// ranges.
bool CChannelMap::Check(DWORD high, char* msg, DWORD first, DWORD count, DWORD type, DWORD direction) {
  if (type == kBufferChannelType) return true;
  if (ranges_.empty()) return Fail(high, msg, BadChannel());
  // The 64-bit counter lets a request reach channel 4294967295 and still end; numbers past it are
  // refused as bad channels.
  for (qk::ULONGLONG c = first; c < qk::ULONGLONG(first) + count; ++c) {
    const TChannelRange* r = c > 0xFFFFFFFFull ? nullptr : Find(DWORD(c));
    if (r == nullptr) return Fail(high, msg, BadChannel());
    // The direction must match exactly unless the range is cdEither: a cdBidirectional range does
    // not accept cdInput.
    if (r->Direction != direction && r->Direction != cdEither) return Fail(high, msg, "Nesprávný směr kanálu"_cz);
    if (r->Type != type) return Fail(high, msg, "Nesprávný typ kanálu"_cz);
  }
  return true;
}

bool CChannelMap::Get(DWORD high, char* msg, DWORD channel, DWORD& type, DWORD& direction) {
  const TChannelRange* r = Find(channel);
  if (r == nullptr) return Fail(high, msg, BadChannel());
  type = r->Type;
  // Callers never see cdEither, which is reported as cdBidirectional.
  direction = r->Direction == cdEither ? cdBidirectional : r->Direction;
  return true;
}

}  // namespace qk_drv
