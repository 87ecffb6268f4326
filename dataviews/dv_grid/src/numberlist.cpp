// The number format list: its groups and built-in formats, lookup and
// appending, copies, the chunk ".FNB" and the settings forms.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dv_grid/bfstream.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/numbers.h"
#include "qk/cp1250.h"
#include "rtbase/convert.h"
#include "text_util.h"

namespace gr_dta {

using dv_grid_text::UnsignedDecimal;

namespace {

// Keeps number formats in groups, each an array of owned entries with the built-ins first and the
// user's from firstUser on. A format id holds the group in its second byte and the entry's index
// in the lowest, so deleting leaves a gap and moves nothing. User formats are saved to a binary
// chunk, an ini section or a registry key. Loading the chunk starts again from the built-ins,
// while the settings forms lay their values over what the list holds.
constexpr std::uint32_t kGroupNameArea = 29;
constexpr std::uint32_t kGroupNameAreaWide = 31;
// The name area of 29, the group's end position of 4 and the count of 2.
constexpr std::uint32_t kGroupHead = 35;
// The index of 4 and three line ends of 2 each.
constexpr std::uint32_t kFormatEntryOverhead = 10;
constexpr std::uint32_t kFormatChunkHead = 12;
constexpr std::uint32_t kVersionNoNames = 0x00030003;
constexpr std::uint32_t kVersionMonthUpper = 0x00030020;
constexpr std::uint32_t kFormatVersionMask = 0xFFFFF;
constexpr std::uint32_t kFormatValueNameHigh = 32;
constexpr char kFormatValuePrefix[] = "format";
constexpr const char* kPatternNames[3] = {"Plus", "Minus", "Zero"};

// firstUser is the first index open to user formats, and so also the number of built-ins.
struct TBuiltIn {
  const char* name;
  std::uint16_t firstUser;
};

// Null gives an empty pattern. strncpy writes no terminator when the source fills the limit, so it
// is set separately.
void SetPattern(TStr80_& dst, const char* src) {
  std::strncpy(dst, src ? src : "", kPatternHigh);
  dst[kPatternHigh] = 0;
}

TNumberListElem Elem(const char* p, const char* n, const char* z) {
  TNumberListElem e{};
  SetPattern(e.positive, p);
  SetPattern(e.negative, n);
  SetPattern(e.zero, z);
  return e;
}

bool Equal(const TNumberListElem& a, const TNumberListElem& b) {
  return std::strcmp(a.positive, b.positive) == 0 && std::strcmp(a.negative, b.negative) == 0 &&
         std::strcmp(a.zero, b.zero) == 0;
}

TNumberListElem* NewElem(const TNumberListElem& e) { return new TNumberListElem(e); }

std::uint32_t Len(const char* s) { return static_cast<std::uint32_t>(std::strlen(s)); }

}  // namespace

CNumberList::~CNumberList() { Done(); }

// Frees the old content first, so it also works as a reset; OpenDoc returns to the built-ins this
// way when a chunk is bad.
void CNumberList::Init() {
  Done();
  // The parentheses zero the groups. Done deletes every entry and AppendElem looks for null ones,
  // so unused slots must start as null.
  groups_ = new TNumberGroup[kGroups]();
  // Each number must equal the count of built-ins put into that group below: 2, 7 for dates, 8 for
  // times. A lower one would let a built-in be changed, deleted and saved as a user format.
  const TBuiltIn names[kGroups] = {
      {"Numerický    "_cz, 2}, {"Exponenciální"_cz, 2}, {"Měnový       "_cz, 2},
      {"Datový       "_cz, 7}, {"Časový       "_cz, 8}, {"Procentuální "_cz, 2},
  };
  for (std::uint32_t g = 0; g < kGroups; ++g) {
    std::strncpy(groups_[g].name, names[g].name, sizeof groups_[g].name - 1);
    groups_[g].firstUser = names[g].firstUser;
  }
  auto put = [this](std::uint32_t g, std::uint32_t k, const TNumberListElem& e) { groups_[g].entries[k] = NewElem(e); };
  put(fcNumber, 0, Elem("#", "\"-\"#", "0"));
  put(fcNumber, 1, Elem("#.##", "\"-\"#.##", "0"));
  put(fcExponent, 0, Elem("#E##", "\"-\"#E##", "0"));
  put(fcExponent, 1, Elem("#.##E##", "\"-\"#.##E##", "0"));
  put(fcCurrency, 0, Elem("#.##\" Kč\""_cz, "\"-\"#.##\" Kč\""_cz, "\"0 Kč\""_cz));
  put(fcCurrency, 1, Elem("#.##\" Sk\"", "\"-\"#.##\" Sk\"", "\"0 Sk\""));
  const char* dates[] = {"DD.MM.YYYY", "D.M.YYYY", "DD.MM.YY", "D.M.YY", "MM.DD.YY", "YY.MM.DD", "YYYY.MM.DD"};
  for (std::uint32_t k = 0; k < 7; ++k) {
    // The negative pattern of a date is the same date with the era mark added; zero uses the
    // positive one.
    const std::string era = std::string(dates[k]) + " př.n.l."_cz;
    put(fcDate, k, Elem(dates[k], era.c_str(), dates[k]));
  }
  const char* times[] = {"HH:MM:SS", "H:M:S", "HH:MM", "H:M", "HH:MM:SS O/D", "H:M:S O/D", "HH:MM O/D", "H:M O/D"};
  for (std::uint32_t k = 0; k < 8; ++k) put(fcTime, k, Elem(times[k], times[k], times[k]));
  put(fcPercent, 0, Elem("#\" %\"", "\"-\"#\" %\"", "0\" %\""));
  put(fcPercent, 1, Elem("#.##\" %\"", "\"-\"#.##\" %\"", "0.00\" %\""));
}

void CNumberList::Done() {
  if (!groups_) return;
  for (std::uint32_t g = 0; g < kGroups; ++g)
    for (TNumberListElem*& e : groups_[g].entries) {
      delete e;
      e = nullptr;
    }
  delete[] groups_;
  // A later Done, from the destructor or the next Init, then finds nothing left to free.
  groups_ = nullptr;
}

// The caller owns the result. Init fills the copy with built-ins, which are then overwritten in
// place, so their storage isn't lost. A list without groups gives a copy with just the built-ins.
CNumberList* CNumberList::Copy() const {
  auto* c = new CNumberList;
  c->Init();
  if (!groups_) return c;
  for (std::uint32_t g = 0; g < kGroups; ++g) {
    c->groups_[g].firstUser = groups_[g].firstUser;
    c->groups_[g].userCount = groups_[g].userCount;
    for (std::uint32_t k = 0; k < kGroupEntries; ++k) {
      if (!groups_[g].entries[k]) continue;
      if (c->groups_[g].entries[k])
        *c->groups_[g].entries[k] = *groups_[g].entries[k];
      else
        c->groups_[g].entries[k] = NewElem(*groups_[g].entries[k]);
    }
  }
  return c;
}

// Replaces the slots from this list's firstUser on and keeps those before it. Entries are
// duplicated, so each list frees its own; a slot empty in the source becomes empty here.
void CNumberList::CopyData(const CNumberList& source) {
  if (!groups_ || !source.groups_) return;
  for (std::uint32_t g = 0; g < kGroups; ++g) {
    groups_[g].userCount = source.groups_[g].userCount;
    for (std::uint32_t k = groups_[g].firstUser; k < kGroupEntries; ++k) {
      delete groups_[g].entries[k];
      groups_[g].entries[k] = source.groups_[g].entries[k] ? NewElem(*source.groups_[g].entries[k]) : nullptr;
    }
  }
}

// Id 0x0302 means group 3, entry 2. For an unknown group, such as in 0x0901, the number group is
// used: entry 0 with getElemRule, entry 1 without it.
const TNumberListElem* CNumberList::Entry(std::uint32_t formatId, bool getElemRule) const {
  if (!groups_) return nullptr;
  std::uint32_t category = (formatId >> 8) & 0xFF;
  std::uint32_t index = formatId & 0xFF;
  if (category >= kGroups) {
    category = fcNumber;
    if (getElemRule) index = 0;
  }
  const TNumberListElem* e = groups_[category].entries[index];
  // An empty slot, such as that of a deleted format, falls back to the group's first entry.
  return e ? e : groups_[category].entries[0];
}

void CNumberList::GetElem(std::uint32_t formatId, TNumberListElem& elem) const {
  const TNumberListElem* e = Entry(formatId, true);
  elem = e ? *e : TNumberListElem{};
}

// Two formats are equal when all three patterns are. The patterns must be terminated, as they are
// compared with strcmp.
std::uint32_t CNumberList::Find(std::uint32_t category, TNumberListElem elem) const {
  if (!groups_ || category >= kGroups) return kNoFormat;
  const TNumberGroup& g = groups_[category];
  for (std::uint32_t k = 0; k < g.firstUser && k < kGroupEntries; ++k)
    if (g.entries[k] && Equal(*g.entries[k], elem)) return k;
  for (std::uint32_t k = g.firstUser; k < std::uint32_t(g.firstUser) + g.userCount && k < kGroupEntries; ++k)
    if (g.entries[k] && Equal(*g.entries[k], elem)) return k;
  return kNoFormat;
}

std::uint32_t CNumberList::AppendElem(std::uint32_t category, TNumberListElem elem) {
  if (!groups_ || category >= kGroups) return 0;
  // Ends the patterns before Find compares them; elem is a copy, so the caller's isn't changed.
  elem.positive[kPatternHigh] = elem.negative[kPatternHigh] = elem.zero[kPatternHigh] = 0;
  TNumberGroup& g = groups_[category];
  if (Find(category, elem) != kNoFormat || g.userCount >= kMaxUserFormats) return kNoFormat;
  // Takes the first gap: with 2, 3 and 4 in use and 3 deleted, the next format gets 3 while 2 and
  // 4 keep their ids.
  for (std::uint32_t k = g.firstUser; k < kGroupEntries; ++k)
    if (!g.entries[k]) {
      g.entries[k] = NewElem(elem);
      ++g.userCount;
      return k;
    }
  return kNoFormat;
}

// Refuses built-ins and empty slots, so it can't create an entry; the id stays the same.
bool CNumberList::ReplaceElem(std::uint32_t category, std::uint32_t index, const TNumberListElem& elem) {
  if (!groups_ || category >= kGroups || index >= kGroupEntries) return false;
  TNumberGroup& g = groups_[category];
  if (index < g.firstUser || !g.entries[index]) return false;
  *g.entries[index] = elem;
  g.entries[index]->positive[kPatternHigh] = g.entries[index]->negative[kPatternHigh] =
      g.entries[index]->zero[kPatternHigh] = 0;
  return true;
}

// The slot becomes null and the later entries stay where they are, because their index is part of
// their id.
bool CNumberList::DeleteElem(std::uint32_t category, std::uint32_t index) {
  if (!groups_ || category >= kGroups || index >= kGroupEntries) return false;
  TNumberGroup& g = groups_[category];
  if (index < g.firstUser || !g.entries[index]) return false;
  delete g.entries[index];
  g.entries[index] = nullptr;
  if (g.userCount > 0) --g.userCount;
  return true;
}

// Counts the filled slots themselves and doesn't rely on userCount, so the number SaveDoc writes
// equals the entries that follow it.
std::uint32_t CNumberList::GetUserCounter(std::uint32_t category) const {
  if (!groups_ || category >= kGroups) return 0;
  std::uint32_t n = 0;
  for (std::uint32_t k = groups_[category].firstUser; k < kGroupEntries; ++k)
    if (groups_[category].entries[k]) ++n;
  return n;
}

// Must agree byte for byte with what SaveDoc writes, which stores the group's end before its
// entries. One format with patterns of 1, 4 and 1 characters takes 6 + 10 = 16, so its group takes
// 51.
std::uint32_t CNumberList::GroupDocSize(std::uint32_t category) const {
  std::uint32_t n = kGroupHead;
  if (!groups_ || category >= kGroups) return n;
  for (std::uint32_t k = groups_[category].firstUser; k < kGroupEntries; ++k)
    if (const TNumberListElem* e = groups_[category].entries[k])
      n += Len(e->positive) + Len(e->negative) + Len(e->zero) + kFormatEntryOverhead;
  return n;
}

std::uint32_t CNumberList::DocSize() const {
  std::uint32_t n = kFormatChunkHead;
  for (std::uint32_t g = 0; g < kGroups; ++g) n += GroupDocSize(g);
  return n;
}

bool CNumberList::SaveDoc(vstream::CStream& s) const {
  if (!groups_) return false;
  s.WrBin(4, gr_const::cNumberListId.data(), 4);
  const std::uint32_t endField = s.GetPos();
  // A placeholder; the chunk's real end is written here once the groups are done.
  s.WrCard32(0);
  s.WrCard32(kGroups);
  if (s.IOresult() != 0) return false;
  for (std::uint32_t g = 0; g < kGroups; ++g) {
    const TNumberGroup& grp = groups_[g];
    s.WrBin(kGroupNameArea, grp.name, kGroupNameArea);
    // The position is already past the name, so its 29 bytes are taken off again. An empty group
    // begun at 100 gives 129 + 4 + 35 - 29 - 4 = 135.
    s.WrCard32(s.GetPos() + 4 + GroupDocSize(g) - kGroupNameArea - 4);
    const std::uint32_t count = GetUserCounter(g);
    s.WrCard16(static_cast<std::uint16_t>(count));
    if (s.IOresult() != 0) return false;
    if (count == 0) continue;
    for (std::uint32_t k = grp.firstUser; k < kGroupEntries; ++k) {
      const TNumberListElem* e = grp.entries[k];
      if (!e) continue;
      // The index is saved with each entry, so gaps and format ids survive a reload.
      s.WrCard32(k);
      for (const char* p : {e->positive, e->negative, e->zero}) {
        s.WrStr(kPatternHigh, p);
        s.WrLn();
      }
      if (s.IOresult() != 0) return false;
    }
  }
  const std::uint32_t end = s.GetPos();
  s.Seek(endField);
  s.WrCard32(end);
  // Goes back behind the chunk, so that what is written next doesn't land on its contents.
  s.Seek(end);
  return s.IOresult() == 0;
}

// Expects the stream just after the chunk's id. A failure resets the list to the built-ins, so no
// half-read formats remain.
bool CNumberList::OpenDoc(sw_dlg::CBMemoryStream& s, std::uint32_t version) {
  Init();
  const bool wide = gr_const::WideTexts(version);
  const std::uint32_t formatVersion = version & kFormatVersionMask;
  const std::uint32_t start = s.GetPos();
  const std::uint32_t end = s.RdCard32();
  const std::uint32_t groupCount = s.RdCard32();
  auto failed = [&] { return s.IOresult() != 0 || s.GetPos() > end; };
  // The end must leave room for the two numbers read, hence start + 8. Fewer groups than kGroups
  // are accepted, and the rest keep their built-ins.
  if (s.IOresult() != 0 || end < start + 8 || end > s.Size() || groupCount > kGroups) {
    Init();
    return false;
  }
  for (std::uint32_t g = 0; g < groupCount; ++g) {
    TNumberGroup& grp = groups_[g];
    std::uint32_t groupEnd = 0;
    // This one version has neither names nor group ends; groupEnd then stays 0, meaning unknown. A
    // name that is present is read to move past it and dropped, as Init has set the names.
    if (version != kVersionNoNames) {
      char name[kGroupNameAreaWide * 2 + 1];
      s.RdBinToStr(sizeof name - 1, name, wide ? kGroupNameAreaWide : kGroupNameArea, wide);
      groupEnd = s.RdCard32();
    }
    const std::uint32_t count = s.RdCard16();
    if (failed() || groupEnd > end) {
      Init();
      return false;
    }
    for (std::uint32_t n = 0; n < count; ++n) {
      const std::uint32_t index = s.RdCard32();
      if (failed()) {
        Init();
        return false;
      }
      // An index that doesn't fit gives up the rest of the group if its end is known. Without an
      // end the next group can't be found, so the whole chunk fails.
      if (index >= kGroupEntries) {
        if (groupEnd == 0) {
          Init();
          return false;
        }
        s.Seek(groupEnd);
        break;
      }
      TNumberListElem e{};
      for (TStr80_* p : {&e.positive, &e.negative, &e.zero}) {
        s.RdStrT(kPatternHigh, *p, wide);
        if (failed()) {
          Init();
          return false;
        }
        if (formatVersion < kVersionMonthUpper && g == fcDate) UpgradeMonthTokens(*p);
      }
      if (grp.entries[index])
        *grp.entries[index] = e;
      else
        grp.entries[index] = NewElem(e);
      // An entry read below firstUser makes that index the start of the user formats. Index 5 in
      // the date group moves it from 7 to 5, so entries 5 and 6 now count as the user's.
      if (index < grp.firstUser) grp.firstUser = static_cast<std::uint16_t>(index);
    }
    // What the group holds now, never more than a group can.
    grp.userCount = static_cast<std::uint16_t>(std::min(GetUserCounter(g), kMaxUserFormats));
    // Puts the reader at the next group even if part of this one was left unread.
    if (groupEnd != 0) s.Seek(groupEnd);
  }
  s.Seek(end);
  return true;
}

// --- Settings forms ------------------------------------------------------------------------------

void CNumberList::AddValue(const char* name, const char* text) {
  std::string items[4];
  std::size_t n = 0;
  // Splits the name at its underscores: "format_3_7_Plus" gives "format", "3", "7" and "Plus", the
  // positive pattern of entry 7 in group 3. A name with more or fewer parts is ignored.
  for (const char* c = name; *c; ++c) {
    if (*c == '_') {
      if (++n >= 4) return;
      continue;
    }
    items[n] += *c;
  }
  std::uint32_t g = 0, k = 0;
  if (n != 3 || items[0] != kFormatValuePrefix || !UnsignedDecimal(items[1], g) || g >= kGroups) return;
  // Built-ins can't be changed from the settings.
  if (!UnsignedDecimal(items[2], k) || k < groups_[g].firstUser || k >= kGroupEntries) return;
  TNumberGroup& grp = groups_[g];
  // The three patterns arrive as separate values in any order. The first creates a blank entry and
  // counts it; the others fill it in.
  if (!grp.entries[k]) {
    grp.entries[k] = NewElem(TNumberListElem{});
    ++grp.userCount;
  }
  TStr80_* target = items[3] == kPatternNames[0]   ? &grp.entries[k]->positive
                    : items[3] == kPatternNames[1] ? &grp.entries[k]->negative
                    : items[3] == kPatternNames[2] ? &grp.entries[k]->zero
                                                   : nullptr;
  if (target) SetPattern(*target, text);
}

namespace {

// Every user format's three values, named format_<group>_<index>_Plus,
// _Minus and _Zero; whether there was one.
template <class TScanner>
bool WriteValues(const TNumberGroup* groups, TScanner& scanner) {
  bool any = false;
  for (std::uint32_t g = 0; groups && g < kGroups; ++g) {
    if (groups[g].userCount == 0) continue;
    for (std::uint32_t k = groups[g].firstUser; k < kGroupEntries; ++k) {
      const TNumberListElem* e = groups[g].entries[k];
      if (!e) continue;
      const char* patterns[3] = {e->positive, e->negative, e->zero};
      for (int w = 0; w < 3; ++w) {
        char name[kFormatValueNameHigh + 1];
        // Even a name like "format_5_255_Minus" has 18 characters, well within the limit of 32.
        std::snprintf(name, sizeof name, "%s_%u_%u_%s", kFormatValuePrefix, g, k, kPatternNames[w]);
        scanner.SetKeyStr(Len(name), name, kPatternHigh, patterns[w]);
        any = true;
      }
    }
  }
  return any;
}

}  // namespace

bool CNumberList::SaveIniSection(vcore::CIniScanner& scanner, std::uint32_t high, const char* section) const {
  // The old section goes first; otherwise formats deleted from the list would come back at the
  // next load.
  scanner.DeleteSection(high, section);
  scanner.CreateSection(high, section);
  // Without user formats no empty section is left behind.
  if (!WriteValues(groups_, scanner)) scanner.DeleteSection(high, section);
  return true;
}

// A missing section isn't an error: the list stays as it is, with the built-ins set up if it had
// none.
bool CNumberList::OpenIniSection(vcore::CIniScanner& scanner, std::uint32_t high, const char* section) {
  if (!groups_) Init();
  if (!scanner.SetSection(high, section)) return true;
  char name[kFormatValueNameHigh + 1], text[kPatternHigh + 1];
  for (bool ok = scanner.GetFirstKey(kFormatValueNameHigh, name, kPatternHigh, text); ok;
       ok = scanner.GetNextKey(kFormatValueNameHigh, name, kPatternHigh, text))
    AddValue(name, text);
  return true;
}

bool CNumberList::SaveRegSection(vscan::CRegScannerA& scanner, std::uint32_t high, const char* key) const {
  scanner.SetRootSection();
  scanner.DeleteSection(high, key);
  scanner.CreateSection(high, key);
  if (!WriteValues(groups_, scanner)) {
    // The key is deleted by its name from the root, so the scanner returns there from the section
    // just created.
    scanner.SetRootSection();
    scanner.DeleteSection(high, key);
  }
  return true;
}

bool CNumberList::OpenRegSection(vscan::CRegScannerA& scanner, std::uint32_t high, const char* key) {
  if (!groups_) Init();
  if (!scanner.SetSection(high, key)) return true;
  char name[kFormatValueNameHigh + 2], text[kPatternHigh + 1];
  for (std::int32_t i = 0; scanner.EnumKey(sizeof name, name, false, i); ++i) {
    // Ends the name at the limit, whatever the enumeration put in the buffer, before Len reads it.
    name[kFormatValueNameHigh] = 0;
    if (scanner.GetKeyStr(Len(name), name, kPatternHigh, text)) AddValue(name, text);
  }
  return true;
}

}  // namespace gr_dta
