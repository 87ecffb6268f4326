// Text settings files.
#include "utilkit/textscan.h"

#include <cstring>
#include <string>
#include <vector>

#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/file.h"
#include "rtbase/items.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "w32/codepage.h"

namespace vscan {

namespace {

constexpr std::size_t kNameChars = 80;
constexpr std::size_t kValueChars = 256;
constexpr std::size_t kLineChars = 256;
// A settings file is loaded whole; a file of more lines than this is
// refused rather than allowed to exhaust the memory.
constexpr std::size_t kMaxLines = 200000;
// What a scanner's line keeps.
constexpr TTextFileLimits kScannerLimits{kLineChars, kNameChars, kValueChars};
static_assert(kScannerLimits.line == TTextFileLimits{}.line && kScannerLimits.name == TTextFileLimits{}.name &&
              kScannerLimits.value == TTextFileLimits{}.value);

template <class C> using Str = std::basic_string<C>;

template <class C> std::size_t Len(DWORD n, const C* s) {
  if (!s) return 0;
  std::size_t i = 0;
  while (i <= n && s[i])
    ++i;
  return i;
}

template <class C> Str<C> Text(DWORD n, const C* s) {
  return s ? Str<C>(s, Len(n, s)) : Str<C>();
}

// Copies text into a bounded string, cut at its capacity, terminated when
// there is room.
template <class C> void Put(DWORD n, C* dst, const Str<C>& text) {
  if (!dst) return;
  std::size_t copy = text.size() < std::size_t(n) + 1 ? text.size() : std::size_t(n) + 1;
  if (copy) std::memcpy(dst, text.data(), copy * sizeof(C));
  if (copy <= n) dst[copy] = 0;
}

template <class C, std::size_t N> void Store(C (&dst)[N], const Str<C>& text) {
  Put<C>(DWORD(N - 1), dst, text.size() > N - 1 ? text.substr(0, N - 1) : text);
}

template <class C, std::size_t N> Str<C> Get(const C (&src)[N]) {
  return Text<C>(DWORD(N - 1), src);
}

template <class C> Str<C> Trim(const Str<C>& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == C(' ') || s[b] == C('\t')))
    ++b;
  while (e > b && (s[e - 1] == C(' ') || s[e - 1] == C('\t')))
    --e;
  return s.substr(b, e - b);
}

template <class C> Str<C> Cut(Str<C> s, std::size_t chars) {
  if (s.size() > chars) s.resize(chars);
  return s;
}

template <class C> Str<C> Lit(const char* ascii) {
  Str<C> s;
  for (; *ascii; ++ascii)
    s += C(static_cast<unsigned char>(*ascii));
  return s;
}

// --- The list of lines ------------------------------------------------------

template <class S> using LineOf = typename S::Line;

template <class S> LineOf<S>* First(S& s) {
  return static_cast<LineOf<S>*>(s.lines.first);
}
template <class L> L* Next(L* l) {
  return static_cast<L*>(l->next);
}

template <class S> bool InList(S& s, const LineOf<S>* line) {
  if (!line) return false;
  for (auto* l = First(s); l; l = Next(l))
    if (l == line) return true;
  return false;
}

// Notes that the scanner left the cursor on one of its lines (or on none).
template <class S> void MarkCursor(S& s) {
  s.walkMark = {s.cursor, s.lines.first, s.lines.last, s.lines.count};
}

template <class S> void ReleaseAll(S& s) {
  s.lines.DisposeList();
  s.currentSection = nullptr;
  s.cursor = nullptr;
  s.walkMark = {};
}

template <class S>
LineOf<S>* NewLine(bool isSection, const Str<typename S::Char>& name,
                   const Str<typename S::Char>& value) {
  auto* l = utilkit::StorageNew<LineOf<S>>();
  l->isSection = isSection ? 1 : 0;
  Store(l->name, name);
  Store(l->value, value);
  return l;
}

// Links line before `before` (at the end when before is null).
template <class S> void InsertBefore(S& s, LineOf<S>* before, LineOf<S>* line) {
  if (!before) {
    s.lines.Append(line);
    return;
  }
  vlist::CListElem* prev = nullptr;
  for (vlist::CListElem* e = s.lines.first; e && e != before; e = e->next)
    prev = e;
  line->next = before;
  if (prev)
    prev->next = line;
  else
    s.lines.first = line;
  ++s.lines.count;
}

// Unlinks and releases the lines after `after` (from the first line when
// after is null) for as long as keep(line) is false.
template <class S, class F> void RemoveRun(S& s, LineOf<S>* after, F stop) {
  vlist::CListElem* prev = after;
  vlist::CListElem* e = after ? after->next : s.lines.first;
  while (e && !stop(static_cast<LineOf<S>*>(e))) {
    vlist::CListElem* next = e->next;
    if (prev)
      prev->next = next;
    else
      s.lines.first = next;
    if (s.lines.last == e) s.lines.last = prev;
    if (s.lines.current == e) s.lines.current = next;
    --s.lines.count;
    if (s.cursor == e) s.cursor = nullptr;
    if (s.walkMark.cursor == e) s.walkMark = {};
    rtbase::StorageFree(e);
    e = next;
  }
}

// True when the cursor is one of the lines. Where the scanner itself left
// the cursor, with the list as it was then, it is known to be one without
// searching, so that walking a section takes time linear in its lines.
template <class S> bool CursorInList(S& s) {
  auto& m = s.walkMark;
  if (s.cursor && m.cursor == s.cursor && m.first == s.lines.first && m.last == s.lines.last &&
      m.count == s.lines.count)
    return true;
  if (!InList(s, s.cursor)) return false;
  MarkCursor(s);
  return true;
}

template <class S> bool HasSection(S& s) {
  return s.currentSection && InList(s, s.currentSection);
}

// The first key line of that name in the current section.
template <class S> LineOf<S>* FindKey(S& s, const Str<typename S::Char>& key) {
  if (!HasSection(s)) return nullptr;
  for (auto* l = Next(s.currentSection); l && !l->isSection; l = Next(l))
    if (Get(l->name) == key) return l;
  return nullptr;
}

// The first section line after the current section (null: none).
template <class S> LineOf<S>* SectionAfterCurrent(S& s) {
  auto* l = Next(s.currentSection);
  while (l && !l->isSection)
    l = Next(l);
  return l;
}

template <class S>
void AddKeyLine(S& s, const Str<typename S::Char>& key, const Str<typename S::Char>& value) {
  InsertBefore(s, SectionAfterCurrent(s), NewLine<S>(false, key, value));
  s.modified = 1;
}

// --- What Save can write back -------------------------------------------------

// The name a key line read from a file keeps: cut to 80 characters (or
// the limit read with) and trimmed again, so that no cut leaves a blank at
// its end that a save and a read would drop.
template <class C> Str<C> KeyName(const Str<C>& text, std::size_t chars = kNameChars) {
  return Trim(Cut(text, chars));
}

// The text of a key line as Save writes it: "name = value", or "name=value"
// when the blanks would make the line longer than a line that is read; a
// line read without "=" (its name the start of its value) that is still
// too long is written as it was read, the value alone.
template <class C> Str<C> KeyLineText(const Str<C>& name, const Str<C>& value) {
  Str<C> spaced = name + Lit<C>(" = ") + value;
  if (spaced.size() <= kLineChars) return spaced;
  Str<C> compact = name + C('=') + value;
  if (compact.size() <= kLineChars) return compact;
  if (value.find(C('=')) == Str<C>::npos && KeyName(value) == name) return value;
  return spaced;
}

template <class C> bool HasLineBreak(const Str<C>& t) {
  for (C c : t)
    if (c == C('\r') || c == C('\n') || c == C(26) || c == C(0)) return true;
  return false;
}

// True when a key line of this name and value (as the line keeps them:
// name cut to 80, value to 256 characters) reads back unchanged after
// Save: no line breaks, no blanks or tabs at either end, no "=" in the
// name, a name that does not start a section, and a line that fits.
template <class C> bool KeyWritable(Str<C> name, Str<C> value) {
  if (name.size() > kNameChars) name.resize(kNameChars);
  if (value.size() > kValueChars) value.resize(kValueChars);
  if (HasLineBreak(name) || HasLineBreak(value)) return false;
  if (Trim(name) != name || Trim(value) != value) return false;
  if (name.find(C('=')) != Str<C>::npos || (!name.empty() && name[0] == C('['))) return false;
  return KeyLineText(name, value).size() <= kLineChars;
}

// True when a section of this name (cut to 80 characters) reads back
// unchanged after Save.
template <class C> bool SectionWritable(Str<C> name) {
  if (name.size() > kNameChars) name.resize(kNameChars);
  return !HasLineBreak(name) && name.find(C(']')) == Str<C>::npos;
}

// --- Loading ------------------------------------------------------------------

// Classifies one line of the file and hands it, its texts cut to the
// limits, to add(isSection, name, value), which answers false to refuse
// the file. Empty lines and a "[" without "]" give nothing.
template <class C, class Add>
bool ClassifyLine(const Str<C>& raw, const TTextFileLimits& limits, Add& add) {
  // A line keeps its texts as terminated strings: one holding a 0 would be
  // cut short when it is saved, so such a file is refused whole.
  if (raw.find(C(0)) != Str<C>::npos) return false;
  Str<C> line = Trim(raw);
  if (line.empty()) return true;
  if (line[0] == C('[')) {
    std::size_t close = line.find(C(']'));
    if (close == Str<C>::npos) return true;
    return add(true, Cut(line.substr(1, close - 1), limits.name), Str<C>());
  }
  std::size_t eq = line.find(C('='));
  if (eq == Str<C>::npos) return add(false, KeyName(line, limits.name), Cut(line, limits.value));
  return add(false, KeyName(Trim(line.substr(0, eq)), limits.name),
             Cut(Trim(line.substr(eq + 1)), limits.value));
}

template <class C> Str<C> FromAnsi(const std::string& s);
template <> std::string FromAnsi<char>(const std::string& s) {
  return s;
}
template <> std::u16string FromAnsi<char16_t>(const std::string& s) {
  return w32::Cp1250ToUtf16(s);
}
template <class C> Str<C> FromWide(const std::u16string& s);
template <class C> Str<C> FromWide(const std::u16string& s, std::size_t lineChars);
template <> std::string FromWide<char>(const std::u16string& s, std::size_t lineChars) {
  return Cut(w32::Utf16ToCp1250(s), lineChars);
}
template <> std::u16string FromWide<char16_t>(const std::u16string& s, std::size_t) {
  return s;
}

// Reads the rest of the file as lines of 8-bit (U = char) or UTF-16
// (U = char16_t) characters, each handed to add as ClassifyLine does.
template <class C, class U, class Add>
bool ReadLines(rtbase::HFILE h, const TTextFileLimits& limits, Add& add) {
  std::vector<unsigned char> buf(65536);
  std::basic_string<U> line;
  bool ok = true;
  auto flush = [&] {
    if constexpr (sizeof(U) == 1)
      ok = ok && ClassifyLine<C>(FromAnsi<C>(line), limits, add);
    else
      ok = ok && ClassifyLine<C>(FromWide<C>(line, limits.line), limits, add);
    line.clear();
  };
  int pendingByte = -1; // the low byte of a UTF-16 unit split between reads
  for (;;) {
    DWORD got = rtbase::FileRead(h, DWORD(buf.size() - 1), buf.data(), DWORD(buf.size()));
    if (got == 0) break;
    for (DWORD i = 0; i < got && ok; ++i) {
      U c;
      if constexpr (sizeof(U) == 1) {
        c = U(buf[i]);
      } else {
        if (pendingByte < 0) {
          pendingByte = buf[i];
          continue;
        }
        c = U(pendingByte | buf[i] << 8);
        pendingByte = -1;
      }
      if (c == U('\n') || c == U(26)) {
        flush();
      } else if (c != U('\r')) {
        line += c;
        if (line.size() == limits.line) flush();
      }
    }
    if (!ok) return false;
  }
  if (!line.empty()) flush();
  return ok;
}

template <class C> rtbase::HFILE OpenRead(DWORD n, const C* name);
template <> rtbase::HFILE OpenRead<char>(DWORD n, const char* name) {
  return rtbase::FileOpenRead(n, name, rtbase::FILE_SHARE_READ_);
}
template <> rtbase::HFILE OpenRead<char16_t>(DWORD n, const char16_t* name) {
  return rtbase::FileOpenReadW(n, name, rtbase::FILE_SHARE_READ_);
}

// Reads an open file as 8-bit text, or as UTF-16 when the runtime base
// takes it for UTF-16.
template <class Add> bool ReadAnsiLines(rtbase::HFILE h, const TTextFileLimits& limits, Add& add) {
  const bool unicode = rtbase::FileIsUnicode(h);
  if (!unicode) rtbase::FileSeek(h, 0);
  return unicode ? ReadLines<char, char16_t>(h, limits, add) : ReadLines<char, char>(h, limits, add);
}

template <class S> bool Load(S& s, DWORD nFile, const typename S::Char* file) {
  using C = typename S::Char;
  ReleaseAll(s);
  // Nothing held is to be saved any more, above all not over a file that
  // could not be read.
  s.modified = 0;
  Store(s.fileName, Text(nFile, file));
  rtbase::HFILE h = OpenRead<C>(260, s.fileName);
  if (h == rtbase::INVALID_FILE) return false;
  auto add = [&s](bool isSection, const Str<C>& name, const Str<C>& value) {
    if (s.lines.count >= kMaxLines) return false;
    s.lines.Append(NewLine<S>(isSection, name, value));
    return true;
  };
  bool ok = false;
  if constexpr (sizeof(C) == 1) {
    ok = ReadAnsiLines(h, kScannerLimits, add);
  } else {
    bool unicode = false;
    unsigned char head[2] = {};
    DWORD got = rtbase::FileRead(h, 1, head, 2);
    if (got == 2 && head[0] == 0xFF && head[1] == 0xFE) {
      unicode = true;
    } else {
      unicode = got == 2 && head[1] == 0;
      rtbase::FileSeek(h, 0);
    }
    if (unicode) {
      s.unicodeFile = 1;
      s.saveUnicode = 1;
    }
    ok = unicode ? ReadLines<C, char16_t>(h, kScannerLimits, add) : ReadLines<C, char>(h, kScannerLimits, add);
  }
  rtbase::FileClose(h);
  if (!ok) {
    ReleaseAll(s);
    return false;
  }
  s.modified = 0;
  s.currentSection = First(s);
  s.cursor = s.currentSection ? Next(s.currentSection) : nullptr;
  return true;
}

// --- Saving ---------------------------------------------------------------------

template <class S> std::vector<unsigned char> Render(S& s, bool wide) {
  using C = typename S::Char;
  Str<C> text;
  bool firstLine = true;
  for (auto* l = First(s); l; l = Next(l)) {
    if (l->isSection) {
      if (!firstLine) text += Lit<C>("\r\n");
      text += C('[') + Get(l->name) + C(']');
    } else {
      text += KeyLineText(Get(l->name), Get(l->value));
    }
    text += Lit<C>("\r\n");
    firstLine = false;
  }
  std::vector<unsigned char> out;
  if constexpr (sizeof(C) == 2) {
    if (wide) {
      out.reserve(2 + text.size() * 2);
      out.push_back(0xFF);
      out.push_back(0xFE);
      for (C c : text) {
        out.push_back(static_cast<unsigned char>(c & 0xFF));
        out.push_back(static_cast<unsigned char>(c >> 8));
      }
      return out;
    }
    std::string ansi = w32::Utf16ToCp1250(text);
    out.assign(ansi.begin(), ansi.end());
  } else {
    (void)wide;
    out.assign(text.begin(), text.end());
  }
  // An 8-bit file must not begin as UTF-16 does (FF FE, the byte-order
  // mark), or it would be read as UTF-16: such a file starts with an empty
  // line, which reading skips.
  if (out.size() >= 2 && out[0] == 0xFF && out[1] == 0xFE) out.insert(out.begin(), {'\r', '\n'});
  return out;
}

template <class C> rtbase::HFILE OpenWrite(DWORD n, const C* name);
template <> rtbase::HFILE OpenWrite<char>(DWORD n, const char* name) {
  return rtbase::FileCreate(n, name, 0);
}
template <> rtbase::HFILE OpenWrite<char16_t>(DWORD n, const char16_t* name) {
  return rtbase::FileCreateW(n, name, 0);
}

template <class S> bool SaveImpl(S& s, bool wide) {
  if (!s.modified) return true;
  std::vector<unsigned char> data = Render(s, wide);
  rtbase::HFILE h = OpenWrite<typename S::Char>(260, s.fileName);
  if (h == rtbase::INVALID_FILE) return false;
  // A failed write is reported, not hidden.
  bool ok = data.empty() || rtbase::FileWrite(h, 0, data.data(), DWORD(data.size()));
  ok = rtbase::FileClose(h) && ok;
  return ok;
}

// --- Sections -------------------------------------------------------------------

template <class S> bool SetSectionImpl(S& s, DWORD n, const typename S::Char* name) {
  auto section = Text(n, name);
  for (auto* l = First(s); l; l = Next(l)) {
    if (l->isSection && Get(l->name) == section) {
      s.currentSection = l;
      s.cursor = Next(l);
      return true;
    }
  }
  s.currentSection = First(s);
  return false;
}

template <class S> bool CreateSectionImpl(S& s, DWORD n, const typename S::Char* name) {
  if (SetSectionImpl(s, n, name)) return true;
  if (!SectionWritable(Text(n, name))) return false;
  auto* l = NewLine<S>(true, Text(n, name), {});
  s.lines.Append(l);
  s.currentSection = l;
  s.cursor = nullptr;
  s.modified = 1;
  return true;
}

template <class S> bool ClearSectionImpl(S& s, DWORD n, const typename S::Char* name) {
  if (!SetSectionImpl(s, n, name)) return false;
  RemoveRun(s, s.currentSection, [](LineOf<S>* l) { return l->isSection != 0; });
  s.cursor = Next(s.currentSection);
  s.modified = 1;
  return true;
}

template <class S> bool DeleteSectionImpl(S& s, DWORD n, const typename S::Char* name) {
  if (!ClearSectionImpl(s, n, name)) return false;
  LineOf<S>* prev = nullptr;
  for (auto* l = First(s); l && l != s.currentSection; l = Next(l))
    prev = l;
  LineOf<S>* target = s.currentSection;
  RemoveRun(s, prev, [target](LineOf<S>* l) { return l != target; });
  s.currentSection = First(s);
  s.cursor = s.currentSection ? Next(s.currentSection) : nullptr;
  s.modified = 1;
  return true;
}

template <class S>
bool CreateImpl(S& s, DWORD nSection, const typename S::Char* section, DWORD nFile,
                const typename S::Char* file) {
  ReleaseAll(s);
  Store(s.fileName, Text(nFile, file));
  s.cursor = nullptr;
  s.modified = 1;
  auto name = Text(nSection, section);
  if (!SectionWritable(name)) return false;
  if (!name.empty()) {
    auto* l = NewLine<S>(true, name, {});
    s.lines.Append(l);
    s.currentSection = l;
  }
  s.cursor = nullptr;
  s.modified = 1;
  return true;
}

// --- Keys -------------------------------------------------------------------------

template <class S>
bool GetKeyStrImpl(S& s, DWORD nKey, const typename S::Char* key, DWORD nValue,
                   typename S::Char* value) {
  if (value) value[0] = 0;
  auto* l = FindKey(s, Text(nKey, key));
  if (!l) return false;
  Put(nValue, value, Get(l->value));
  return true;
}

// The value of a key read into a text of `chars` characters.
template <class S>
bool ReadValue(S& s, DWORD nKey, const typename S::Char* key, std::size_t chars,
               Str<typename S::Char>& text) {
  auto* l = FindKey(s, Text(nKey, key));
  if (!l) return false;
  text = Get(l->value);
  if (text.size() > chars) text.resize(chars);
  return true;
}

inline std::int32_t ToInt(const std::string& t, bool& ok) {
  return rtbase::StrToInt(DWORD(t.size()), t.c_str(), 10, ok);
}
inline std::int32_t ToInt(const std::u16string& t, bool& ok) {
  return rtbase::StrToIntW(DWORD(t.size()), t.c_str(), 10, ok);
}
inline DWORD ToCard(const std::string& t, bool& ok) {
  return rtbase::StrToCard(DWORD(t.size()), t.c_str(), 10, ok);
}
inline DWORD ToCard(const std::u16string& t, bool& ok) {
  return rtbase::StrToCardW(DWORD(t.size()), t.c_str(), 10, ok);
}
inline double ToReal(const std::string& t, bool& ok) {
  return rtbase::StrToReal(DWORD(t.size()), t.c_str(), ok);
}
inline double ToReal(const std::u16string& t, bool& ok) {
  return rtbase::StrToRealW(DWORD(t.size()), t.c_str(), ok);
}
inline void Upper(std::string& t) {
  rtbase::StrUpper(DWORD(t.size()), t.data());
}
inline void Upper(std::u16string& t) {
  rtbase::StrUpperW(DWORD(t.size()), t.data());
}
inline std::string Item(const std::string& t, DWORD i) {
  char item[33] = {};
  rtbase::StrItem(32, item, DWORD(t.size()), t.c_str(), 3, " ,;", i);
  return Text<char>(32, item);
}
inline std::u16string Item(const std::u16string& t, DWORD i) {
  char16_t item[33] = {};
  rtbase::StrItemW(32, item, DWORD(t.size()), t.c_str(), 3, u" ,;", i);
  return Text<char16_t>(32, item);
}
inline bool FromInt(std::int32_t v, std::string& t) {
  char buf[33] = {};
  bool ok = true;
  rtbase::IntToStr(v, 32, buf, 10, ok);
  t = Text<char>(32, buf);
  return ok;
}
inline bool FromInt(std::int32_t v, std::u16string& t) {
  char16_t buf[33] = {};
  bool ok = true;
  rtbase::IntToStrW(v, 32, buf, 10, ok);
  t = Text<char16_t>(32, buf);
  return ok;
}
inline bool FromCard(DWORD v, std::string& t) {
  char buf[33] = {};
  bool ok = true;
  rtbase::CardToStr(v, 32, buf, 10, ok);
  t = Text<char>(32, buf);
  return ok;
}
inline bool FromCard(DWORD v, std::u16string& t) {
  char16_t buf[33] = {};
  bool ok = true;
  rtbase::CardToStrW(v, 32, buf, 10, ok);
  t = Text<char16_t>(32, buf);
  return ok;
}
inline bool FromReal(double v, std::string& t) {
  char buf[33] = {};
  bool ok = true;
  rtbase::LngRealToExpStr(17, false, v, 32, buf, ok);
  t = Trim(Text<char>(32, buf));
  return ok;
}
inline bool FromReal(double v, std::u16string& t) {
  char16_t buf[33] = {};
  bool ok = true;
  rtbase::LngRealToExpStrW(17, false, v, 32, buf, ok);
  t = Trim(Text<char16_t>(32, buf));
  return ok;
}

template <class S>
bool SetKeyStrImpl(S& s, const Str<typename S::Char>& key, const Str<typename S::Char>& value) {
  if (!HasSection(s) || !KeyWritable(key, value)) return false;
  if (auto* l = FindKey(s, key)) {
    Store(l->value, value);
    s.modified = 1;
  } else {
    AddKeyLine(s, key, value);
  }
  return true;
}

template <class S>
bool GetNextKeyStrImpl(S& s, DWORD nKey, const typename S::Char* key, DWORD nValue,
                       typename S::Char* value) {
  if (!CursorInList(s)) return false;
  auto k = Text(nKey, key);
  for (auto* l = s.cursor; l; l = Next(l)) {
    if (l->isSection) {
      s.cursor = l;
      MarkCursor(s);
      return false;
    }
    if (Get(l->name) == k) {
      Put(nValue, value, Get(l->value));
      s.cursor = Next(l);
      MarkCursor(s);
      return true;
    }
  }
  s.cursor = nullptr;
  return false;
}

template <class S>
bool GetNextKeyImpl(S& s, DWORD nName, typename S::Char* name, DWORD nValue,
                    typename S::Char* value) {
  if (name) name[0] = 0;
  if (value) value[0] = 0;
  if (!CursorInList(s)) {
    s.cursor = nullptr;
    return false;
  }
  if (s.cursor->isSection) return false;
  Put(nName, name, Get(s.cursor->name));
  Put(nValue, value, Get(s.cursor->value));
  s.cursor = Next(s.cursor);
  MarkCursor(s);
  return true;
}

} // namespace

// The two classes share the bodies above; only the character type differs.
#define VSCAN_DEFINE_TEXT_SCANNER(S, L, C, WIDE)                                                   \
  L::L() = default;                                                                                \
  S::S() = default;                                                                                \
  S::~S() {                                                                                        \
    ReleaseAll(*this);                                                                             \
  }                                                                                                \
  bool S::Init(DWORD n, const C* file) {                                                           \
    return Load(*this, n, file);                                                                   \
  }                                                                                                \
  bool S::Create(DWORD ns, const C* section, DWORD nf, const C* file) {                            \
    return CreateImpl(*this, ns, section, nf, file);                                               \
  }                                                                                                \
  bool S::SetSection(DWORD n, const C* name) {                                                     \
    return SetSectionImpl(*this, n, name);                                                         \
  }                                                                                                \
  bool S::CreateSection(DWORD n, const C* name) {                                                  \
    return CreateSectionImpl(*this, n, name);                                                      \
  }                                                                                                \
  bool S::ClearSection(DWORD n, const C* name) {                                                   \
    return ClearSectionImpl(*this, n, name);                                                       \
  }                                                                                                \
  bool S::DeleteSection(DWORD n, const C* name) {                                                  \
    return DeleteSectionImpl(*this, n, name);                                                      \
  }                                                                                                \
  bool S::GetKeyStr(DWORD nk, const C* key, DWORD nv, C* value) {                                  \
    return GetKeyStrImpl(*this, nk, key, nv, value);                                               \
  }                                                                                                \
  bool S::GetKeyBool(DWORD nk, const C* key, bool& flag) {                                         \
    Str<C> t;                                                                                      \
    if (!ReadValue(*this, nk, key, 32, t)) return false;                                           \
    Upper(t);                                                                                      \
    if (t == Lit<C>("0") || t == Lit<C>("FALSE"))                                                  \
      flag = false;                                                                                \
    else if (t == Lit<C>("1") || t == Lit<C>("TRUE"))                                              \
      flag = true;                                                                                 \
    else                                                                                           \
      return false;                                                                                \
    return true;                                                                                   \
  }                                                                                                \
  bool S::GetKeyInt(DWORD nk, const C* key, std::int32_t& value) {                                 \
    Str<C> t;                                                                                      \
    if (!ReadValue(*this, nk, key, 32, t)) return false;                                           \
    bool ok = true;                                                                                \
    value = ToInt(t, ok);                                                                          \
    return ok;                                                                                     \
  }                                                                                                \
  bool S::GetKeyCard(DWORD nk, const C* key, DWORD& value) {                                       \
    Str<C> t;                                                                                      \
    if (!ReadValue(*this, nk, key, 32, t)) return false;                                           \
    bool ok = true;                                                                                \
    value = ToCard(t, ok);                                                                         \
    return ok;                                                                                     \
  }                                                                                                \
  bool S::GetKeyReal(DWORD nk, const C* key, double& value) {                                      \
    Str<C> t;                                                                                      \
    if (!ReadValue(*this, nk, key, 32, t)) return false;                                           \
    bool ok = true;                                                                                \
    value = ToReal(t, ok);                                                                         \
    return ok;                                                                                     \
  }                                                                                                \
  bool S::GetKeyRect(DWORD nk, const C* key, vcom::CRect& rect) {                                  \
    Str<C> t;                                                                                      \
    if (!ReadValue(*this, nk, key, 80, t)) return false;                                           \
    bool ok[4] = {true, true, true, true};                                                         \
    rect.x = ToInt(Item(t, 0), ok[0]);                                                             \
    rect.y = ToInt(Item(t, 1), ok[1]);                                                             \
    rect.width = std::int32_t(ToCard(Item(t, 2), ok[2]));                                          \
    rect.height = std::int32_t(ToCard(Item(t, 3), ok[3]));                                         \
    return ok[0] && ok[1] && ok[2] && ok[3];                                                       \
  }                                                                                                \
  bool S::GetFirstKeyStr(DWORD nk, const C* key, DWORD nv, C* value) {                             \
    if (value) value[0] = 0;                                                                       \
    if (!HasSection(*this)) return false;                                                          \
    cursor = Next(currentSection);                                                                 \
    return GetNextKeyStr(nk, key, nv, value);                                                      \
  }                                                                                                \
  bool S::GetNextKeyStr(DWORD nk, const C* key, DWORD nv, C* value) {                              \
    return GetNextKeyStrImpl(*this, nk, key, nv, value);                                           \
  }                                                                                                \
  bool S::SetKeyStr(DWORD nk, const C* key, DWORD nv, const C* value) {                            \
    return SetKeyStrImpl(*this, Text(nk, key), Text(nv, value));                                   \
  }                                                                                                \
  bool S::SetKeyBool(DWORD nk, const C* key, bool flag) {                                          \
    return SetKeyStrImpl(*this, Text(nk, key), Lit<C>(flag ? "TRUE" : "FALSE"));                   \
  }                                                                                                \
  bool S::SetKeyInt(DWORD nk, const C* key, std::int32_t value) {                                  \
    Str<C> t;                                                                                      \
    return FromInt(value, t) && SetKeyStrImpl(*this, Text(nk, key), t);                            \
  }                                                                                                \
  bool S::SetKeyCard(DWORD nk, const C* key, DWORD value) {                                        \
    Str<C> t;                                                                                      \
    return FromCard(value, t) && SetKeyStrImpl(*this, Text(nk, key), t);                           \
  }                                                                                                \
  bool S::SetKeyReal(DWORD nk, const C* key, double value) {                                       \
    Str<C> t;                                                                                      \
    return FromReal(value, t) && SetKeyStrImpl(*this, Text(nk, key), t);                           \
  }                                                                                                \
  bool S::SetKeyRect(DWORD nk, const C* key, std::int32_t x, std::int32_t y, std::int32_t w,       \
                     std::int32_t h) {                                                             \
    Str<C> t, part;                                                                                \
    for (std::int32_t v : {x, y, w, h}) {                                                          \
      if (!FromInt(v, part)) return false;                                                         \
      if (!t.empty()) t += Lit<C>(", ");                                                           \
      t += part;                                                                                   \
    }                                                                                              \
    if (t.size() > 80) return false;                                                               \
    return SetKeyStrImpl(*this, Text(nk, key), t);                                                 \
  }                                                                                                \
  bool S::GetFirstKey(DWORD nn, C* name, DWORD nv, C* value) {                                     \
    if (name) name[0] = 0;                                                                         \
    if (value) value[0] = 0;                                                                       \
    if (!HasSection(*this)) return false;                                                          \
    cursor = currentSection->isSection ? Next(currentSection) : currentSection;                    \
    return GetNextKey(nn, name, nv, value);                                                        \
  }                                                                                                \
  bool S::GetNextKey(DWORD nn, C* name, DWORD nv, C* value) {                                      \
    return GetNextKeyImpl(*this, nn, name, nv, value);                                             \
  }                                                                                                \
  void S::AddKeyStr(DWORD nk, const C* key, DWORD nv, const C* value) {                            \
    auto k = Text(nk, key), v = Text(nv, value);                                                   \
    if (HasSection(*this) && KeyWritable(k, v)) AddKeyLine(*this, k, v);                           \
  }                                                                                                \
  bool S::Save() {                                                                                 \
    return SaveImpl(*this, WIDE);                                                                  \
  }

VSCAN_DEFINE_TEXT_SCANNER(CTextScanner, CTextScannerLine, char, false)
VSCAN_DEFINE_TEXT_SCANNER(CTextScannerW, CTextScannerLineW, char16_t, saveUnicode != 0)

#undef VSCAN_DEFINE_TEXT_SCANNER

bool ReadTextFileLines(DWORD nFile, const char* file, const TTextFileLimits& limits,
                       std::vector<TTextFileLine>& lines) {
  lines.clear();
  char name[261] = {};
  Store(name, Text(nFile, file));
  rtbase::HFILE h = OpenRead<char>(260, name);
  if (h == rtbase::INVALID_FILE) return false;
  auto add = [&lines](bool isSection, const std::string& n, const std::string& v) {
    if (lines.size() >= kMaxLines) return false;
    lines.push_back({isSection, n, v});
    return true;
  };
  const bool ok = ReadAnsiLines(h, limits, add);
  rtbase::FileClose(h);
  if (!ok) lines.clear();
  return ok;
}

void CTextScanner::Done() {
  ReleaseAll(*this);
  modified = 0;
}

void CTextScannerW::Done() {
  ReleaseAll(*this);
  modified = 0;
  unicodeFile = 0;
  saveUnicode = 0;
}

void CTextScannerW::SetSaveUnicode(bool flag) {
  saveUnicode = flag ? 1 : 0;
}
void CTextScannerW::SetAuxFlag(bool flag) {
  auxFlag = flag ? 1 : 0;
}

} // namespace vscan
