// The viewers' settings files: reading whole lines with their
// indentation, writing lines at the end of a section, saving through a
// temporary file, and the typed writers and readers of values.
#include "vchtool/settings.h"

#include <cstring>
#include <string>
#include <vector>

#include "rtbase/convert.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "utilkit/storage_new.h"
#include "vchtool/duration.h"
#include "vchtool/font.h"
#include "w32/codepage.h"
#include "w32/file.h"

namespace vchtool {

namespace {

// Reads settings files into a linked list of section and key lines, adds lines to it and writes it
// back. The 8-bit and the UTF-16 class share the templates LoadImpl, WriteLine and Render, which
// are instantiated with the line type and character type of each. Load fills the list and makes
// the first line the current section; the Write methods insert at the end of the current section
// and set modified; Save does nothing unless modified is set. The typed writers turn a value into
// text and go through WriteItem, while the free TextTo functions turn texts back into values.
constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";
constexpr char kColorMark = '#';
constexpr char kNameSeparator = ';';
constexpr char kSetJoin = ',';
constexpr char kTempSuffix[] = ".$$$";
constexpr unsigned char kMark0 = 0xFF;  // UTF-16 little-endian byte-order mark
constexpr unsigned char kMark1 = 0xFE;
constexpr unsigned kLineFeed = '\n';
constexpr unsigned kEndOfFile = 26;  // ^Z
// 64 x 1,048,576 = 67,108,864 bytes.
constexpr DWORD kMaxFileBytes = 64u << 20;  // larger files are refused
constexpr INT kSettingsRealDigits = 15;
constexpr DWORD kNumberHigh = 31;

template <class C>
using Str = std::basic_string<C>;

template <class C>
Str<C> Trim(const Str<C>& s) {
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && (s[a] == C(' ') || s[a] == C('\t'))) ++a;
  while (b > a && (s[b - 1] == C(' ') || s[b - 1] == C('\t'))) --b;
  return s.substr(a, b - a);
}

// Trimmed, cut at the capacity and trimmed again, so that a line saved
// and read again keeps its text.
template <class C>
Str<C> Cut(const Str<C>& s, DWORD chars) {
  // With a capacity of 5, "abcd efg" is cut to "abcd " and trimmed to "abcd". Without the second
  // trim, the blank would be saved and then lost on the next read.
  const Str<C> t = Trim(s);
  return t.size() > chars ? Trim(t.substr(0, chars)) : t;
}

template <class C, std::size_t N>
void Store(C (&dst)[N], const Str<C>& s, DWORD chars) {
  // Limited by the text, the stated capacity and the array less one element, so there is room for
  // the terminator whatever chars says.
  const std::size_t n = std::min<std::size_t>({s.size(), chars, N - 1});
  std::memcpy(dst, s.data(), n * sizeof(C));
  dst[n] = C(0);
}

// Stops at the end of the array, so a field without a terminator is read no further than its size.
template <class C, std::size_t N>
Str<C> Get(const C (&src)[N]) {
  std::size_t n = 0;
  while (n < N && src[n] != C(0)) ++n;
  return Str<C>(src, n);
}

template <class C>
Str<C> Text(const C* s) {
  return s != nullptr ? Str<C>(s) : Str<C>();
}

// The scanner's own line kinds: a key line made here, or a section line of
// the base.
template <class L, class B>
void LineFields(const B* line, DWORD& indentation, bool& valuePresent) {
  // A line that is not of type L has neither field, so it counts as unindented and as having a
  // value.
  const L* own = dynamic_cast<const L*>(line);
  indentation = own != nullptr ? own->indentation : 0;
  valuePresent = own == nullptr || own->valuePresent != 0;
}

// --- Reading ---------------------------------------------------------------------

// A line in the scanner's characters.
template <class C>
Str<C> FromBytes(const std::string& s) {
  if constexpr (sizeof(C) == 1)
    return s;
  else
    return w32::Cp1250ToUtf16(s);
}
template <class C>
Str<C> FromUnits(const std::u16string& s) {
  if constexpr (sizeof(C) == 1)
    return w32::Utf16ToCp1250(s);
  else
    return s;
}

// One physical line (CR already dropped) into the list.
template <class L, class S>
void AddLine(S& s, const Str<typename S::Char>& line) {
  using C = typename S::Char;
  // Only leading spaces are counted, although Trim also removes tabs: two spaces, a tab and a key
  // give an indentation of 2.
  DWORD indentation = 0;
  while (indentation < line.size() && line[indentation] == C(' ')) ++indentation;
  const Str<C> text = Trim(line);
  if (text.empty()) return;
  auto* l = utilkit::StorageNew<L>();
  l->indentation = indentation;
  l->valuePresent = 1;
  if (text[0] == C('[')) {
    const std::size_t close = text.find(C(']'));
    if (close == Str<C>::npos) {
      // The line has not joined the list yet, so nothing else would free it.
      rtbase::StorageFree(l);
      return;
    }
    l->isSection = 1;
    // The name is what lies between the brackets, blanks included, and text after the bracket is
    // ignored: in "[Main] x" the bracket is at 5, and 4 characters are taken from position 1.
    Store(l->name, text.substr(1, close - 1), kSettingsKeyChars);
  } else {
    const std::size_t eq = text.find(C('='));
    // Without an equals sign the whole text goes into both name and value, each cut to its own
    // capacity. With one, the first sign splits the line: "a = b = c" gives the name "a" and the
    // value "b = c".
    if (eq == Str<C>::npos) {
      Store(l->name, Cut(text, kSettingsKeyChars), kSettingsKeyChars);
      Store(l->value, Cut(text, kSettingsValueChars), kSettingsValueChars);
    } else {
      Store(l->name, Cut(text.substr(0, eq), kSettingsKeyChars), kSettingsKeyChars);
      Store(l->value, Cut(text.substr(eq + 1), kSettingsValueChars), kSettingsValueChars);
    }
  }
  s.lines.Append(l);
}

// The whole file, or false when it cannot be opened or is too large.
template <class C>
bool ReadAll(const C* path, std::vector<unsigned char>& bytes) {
  rtbase::HFILE h = rtbase::INVALID_FILE;
  if constexpr (sizeof(C) == 1)
    h = rtbase::FileOpenRead(kTextHigh, path, rtbase::FILE_SHARE_READ_);
  else
    h = rtbase::FileOpenReadW(kTextHigh, path, rtbase::FILE_SHARE_READ_);
  if (h == rtbase::INVALID_FILE) return false;
  std::vector<unsigned char> buf(65536);
  bool ok = true;
  for (;;) {
    const DWORD got = rtbase::FileRead(h, DWORD(buf.size() - 1), buf.data(), DWORD(buf.size()));
    if (got == 0) break;
    // Checked before the block is appended, so the buffer does not grow past the limit. The loop
    // is left with break rather than return so that the file is still closed.
    if (bytes.size() + got > kMaxFileBytes) {
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), buf.begin(), buf.begin() + got);
  }
  rtbase::FileClose(h);
  return ok;
}

// True for a UTF-16 file: the byte-order mark FF FE, or a second byte 0.
bool IsWide(const std::vector<unsigned char>& bytes) {
  // The second test catches UTF-16 without a mark when the first character is below 256: "[" is
  // stored as 5B 00. A file of a single byte counts as 8-bit.
  return bytes.size() >= 2 && ((bytes[0] == kMark0 && bytes[1] == kMark1) || bytes[1] == 0);
}

// Splits the file into lines at LF and ^Z, each taken whole; CR and the
// zero character (which no text of a line can hold) are dropped.
template <class L, class S>
void ReadLines(S& s, const std::vector<unsigned char>& bytes) {
  using C = typename S::Char;
  if (!IsWide(bytes)) {
    std::string line;
    for (unsigned char b : bytes) {
      // ^Z only ends a line here; text after it is still read as further lines.
      if (b == kLineFeed || b == kEndOfFile) {
        AddLine<L>(s, FromBytes<C>(line));
        line.clear();
      } else if (b != '\r' && b != 0) {
        line += char(b);
      }
    }
    // The last line may lack a line feed and would otherwise be dropped.
    if (!line.empty()) AddLine<L>(s, FromBytes<C>(line));
    return;
  }
  const bool marked = bytes[0] == kMark0 && bytes[1] == kMark1;
  std::u16string line;
  // Units are read low byte first, so 5B 00 gives 0x005B. The bound i + 1 ignores an odd byte at
  // the end.
  for (std::size_t i = marked ? 2 : 0; i + 1 < bytes.size(); i += 2) {
    const char16_t c = char16_t(bytes[i] | bytes[i + 1] << 8);
    if (c == kLineFeed || c == kEndOfFile) {
      AddLine<L>(s, FromUnits<C>(line));
      line.clear();
    } else if (c != u'\r' && c != 0) {
      line += c;
    }
  }
  if (!line.empty()) AddLine<L>(s, FromUnits<C>(line));
}

// Load of both scanners; wide tells whether the file was UTF-16.
template <class L, class S>
bool LoadImpl(S& s, const typename S::Char* path, bool& wide) {
  using C = typename S::Char;
  s.Done();
  s.modified = 0;
  Store(s.fileName, Text(path), DWORD(sizeof s.fileName / sizeof(C) - 1));
  std::vector<unsigned char> bytes;
  wide = false;
  // The stored name is opened, not path, so that loading and saving use the same name even if it
  // was shortened to fit the field.
  if (!ReadAll(s.fileName, bytes)) return false;
  // An empty file loads successfully, whereas one that holds only blank lines reaches the end with
  // a count of 0 and gives false.
  if (bytes.empty()) return true;
  wide = IsWide(bytes);
  ReadLines<L>(s, bytes);
  // The first line becomes the current section whatever its kind; the cursor is placed on the line
  // after it.
  s.currentSection = static_cast<typename S::Line*>(s.lines.first);
  s.cursor = s.currentSection != nullptr ? static_cast<typename S::Line*>(s.currentSection->next) : nullptr;
  s.lines.current = s.lines.first;
  s.modified = 0;
  return s.lines.count > 0;
}

// --- Writing lines -----------------------------------------------------------------

template <class S>
bool SectionListed(S& s) {
  // Only addresses are compared, so a currentSection that is no longer in the list is detected
  // without being dereferenced.
  for (vlist::CListElem* e = s.lines.first; e != nullptr; e = e->next)
    if (e == s.currentSection) return true;
  return false;
}

// A line after the current section's last line.
template <class L, class S>
bool WriteLine(S& s, const Str<typename S::Char>& key, const Str<typename S::Char>& value, DWORD indentation,
               bool valuePresent) {
  if (s.currentSection == nullptr || !SectionListed(s)) return false;
  vlist::CListElem* prev = s.currentSection;
  while (prev->next != nullptr && !static_cast<typename S::Line*>(prev->next)->isSection) prev = prev->next;
  auto* l = utilkit::StorageNew<L>();
  Store(l->name, key, kSettingsKeyChars);
  if (valuePresent) Store(l->value, value, kSettingsValueChars);
  l->indentation = indentation;
  l->valuePresent = valuePresent ? 1 : 0;
  // The line is linked in by hand because it may belong in the middle: with [A], a1, [B] and A
  // current, it goes between a1 and [B]. The last pointer and the count must then be kept up to
  // date here; last moves only if prev was the end of the list.
  l->next = prev->next;
  prev->next = l;
  if (s.lines.last == prev) s.lines.last = l;
  ++s.lines.count;
  s.lines.current = l;
  s.modified = 1;
  return true;
}

// --- Saving -----------------------------------------------------------------------

// The file's text: 8-bit (code page 1250) or UTF-16 with its mark.
template <class L, class S>
std::vector<unsigned char> Render(S& s, bool wide, bool fullIndent) {
  using C = typename S::Char;
  Str<C> text;
  bool first = true;
  for (vlist::CListElem* e = s.lines.first; e != nullptr; e = e->next) {
    const auto* line = static_cast<const typename S::Line*>(e);
    if (line->isSection) {
      // Sections are separated by an empty line, except at the top of the file. AddLine skips
      // empty lines, so they do not pile up over repeated loading and saving.
      if (!first) text += FromBytes<C>("\r\n");
      text += C('[') + Get(line->name) + C(']');
    } else {
      DWORD indentation = 0;
      bool valuePresent = true;
      LineFields<L>(line, indentation, valuePresent);
      // Without fullIndent, an indentation above kSettingsMaxIndent is written as none at all, not
      // shortened to the maximum.
      if (fullIndent || (indentation >= 1 && indentation <= kSettingsMaxIndent)) text.append(indentation, C(' '));
      text += Get(line->name);
      // A block line is its bare name in an 8-bit file; in a UTF-16 file it is followed by " = "
      // and an empty value.
      if (valuePresent || wide) text += FromBytes<C>(" = ") + Get(line->value);
    }
    text += FromBytes<C>("\r\n");
    first = false;
  }
  std::vector<unsigned char> out;
  if (wide) {
    const std::u16string units = [&] {
      if constexpr (sizeof(C) == 1)
        return w32::Cp1250ToUtf16(text);
      else
        return text;
    }();
    out.reserve(2 + units.size() * 2);
    out.push_back(kMark0);
    out.push_back(kMark1);
    for (char16_t c : units) {
      out.push_back(static_cast<unsigned char>(c & 0xFF));
      out.push_back(static_cast<unsigned char>(c >> 8));
    }
    return out;
  }
  std::string bytes;
  if constexpr (sizeof(C) == 1)
    bytes = text;
  else
    bytes = w32::Utf16ToCp1250(text);
  out.assign(bytes.begin(), bytes.end());
  // An 8-bit file must not begin as a UTF-16 one does, or it would be read
  // as UTF-16: such a file starts with an empty line, which reading skips.
  if (out.size() >= 2 && out[0] == kMark0 && out[1] == kMark1) out.insert(out.begin(), {'\r', '\n'});
  return out;
}

// Writes the bytes to "NAME.$$$" beside the file and moves it over the
// file; a failure leaves the file as it was.
bool WriteReplacing(const std::string& target, const std::vector<unsigned char>& bytes) {
  const std::string temp = target + kTempSuffix;
  rtbase::HFILE h = rtbase::FileCreate(DWORD(temp.size()), temp.c_str(), 0);
  if (h == rtbase::INVALID_FILE) return false;
  bool ok = bytes.empty() || rtbase::FileWrite(h, 0, bytes.data(), DWORD(bytes.size()));
  // FileClose stands first so that it runs even after a failed write; its own failure also keeps
  // the file from being replaced.
  ok = rtbase::FileClose(h) && ok;
  ok = ok && w32::MoveFileExA(temp.c_str(), target.c_str(), w32::MOVEFILE_REPLACE_EXISTING);
  // Whether the write, the close or the move failed, the temporary file is not left behind.
  if (!ok) rtbase::FileDelete(DWORD(temp.size()), temp.c_str());
  return ok;
}

template <class C>
std::string TargetName(const C* name) {
  if constexpr (sizeof(C) == 1)
    return name;
  else
    return w32::Utf16ToCp1250(name);
}

// --- Values -----------------------------------------------------------------------

// Name i of a ";"-separated list (empty names skipped); false when absent.
bool NameAt(const char* names, DWORD index, std::string& name) {
  const std::string s = names != nullptr ? names : "";
  DWORD i = 0;
  std::size_t from = 0;
  // In "a;;b" index 1 gives "b", since the empty name does not count. The last round sets from to
  // size + 1, which ends the loop. Names are returned with their blanks, and name is untouched
  // when the result is false.
  while (from <= s.size()) {
    std::size_t end = s.find(kNameSeparator, from);
    if (end == std::string::npos) end = s.size();
    if (end > from) {
      if (i == index) {
        name = s.substr(from, end - from);
        return true;
      }
      ++i;
    }
    from = end + 1;
  }
  return false;
}


}  // namespace

CSettingsLine::CSettingsLine() = default;
CSettingsLineW::CSettingsLineW() = default;

// The detected encoding is not kept: Save writes code page 1250, even if the file was read as
// UTF-16.
bool CSettingsFile::Load(const char* path) {
  bool wide = false;
  return LoadImpl<CSettingsLine>(*this, path, wide);
}

void CSettingsFile::WriteItem(const char* key, const char* value, DWORD indentation) {
  WriteLine<CSettingsLine>(*this, Text(key), Text(value), indentation, true);
}

void CSettingsFile::WriteBlock(const char* key, DWORD indentation) {
  WriteLine<CSettingsLine>(*this, Text(key), {}, indentation, false);
}

bool CSettingsFile::Save() {
  if (!modified) return true;
  return WriteReplacing(TargetName(fileName), Render<CSettingsLine>(*this, false, false));
}

void CSettingsFile::WriteBool(const char* key, bool value, DWORD indentation) {
  WriteItem(key, value ? kTrue : kFalse, indentation);
}

void CSettingsFile::WriteCard(const char* key, DWORD value, DWORD indentation) {
  WriteItem(key, std::to_string(value).c_str(), indentation);
}

void CSettingsFile::WriteReal(const char* key, double value, DWORD indentation) {
  char text[kNumberHigh + 1] = {};
  bool ok = false;
  rtbase::LngRealToStr(kSettingsRealDigits, false, value, kNumberHigh - 1, text, ok);
  // A number that cannot be converted still produces a line, with an empty value.
  if (!ok) text[0] = 0;
  WriteItem(key, text, indentation);
}

void CSettingsFile::WriteColor(const char* key, DWORD color, DWORD indentation) {
  char text[16];
  // The digits are not padded: 255 is written as "#FF". The mark tells TextToColor to read them as
  // hexadecimal.
  std::snprintf(text, sizeof text, "#%X", unsigned(color));
  WriteItem(key, text, indentation);
}

void CSettingsFile::WriteFont(const char* key, vgr::HFONT font, DWORD indentation) {
  char text[kSettingsValueChars + 1] = {};
  // No line is written when the font cannot be described; the set and enum writers below skip
  // theirs in the same way when they have no name to write.
  if (FontToText(font, kSettingsValueChars, text)) WriteItem(key, text, indentation);
}

void CSettingsFile::WriteDuration(const char* key, double seconds, DWORD indentation) {
  char text[kSettingsValueChars + 1] = {};
  // Durations under one second, zero and negative ones give an empty value, for which
  // TextToDuration returns its default.
  FormatDuration(seconds, kSettingsValueChars, text);
  WriteItem(key, text, indentation);
}

void CSettingsFile::WriteSet(const char* key, DWORD set, const char* names, DWORD indentation) {
  char text[kSettingsValueChars + 1] = {};
  if (SetToText(set, names, kSettingsValueChars, text)) WriteItem(key, text, indentation);
}

void CSettingsFile::WriteEnum(const char* key, DWORD index, const char* names, DWORD indentation) {
  char text[kSettingsValueChars + 1] = {};
  if (EnumToText(index, names, kSettingsValueChars, text)) WriteItem(key, text, indentation);
}

bool CSettingsFile::SetToText(DWORD set, const char* names, DWORD high, char* text) {
  std::string out;
  bool any = false;
  std::string name;
  for (DWORD i = 0; i < kSettingsSetNames && NameAt(names, i, name); ++i) {
    // Bit i stands for name i: 5 with "red;green;blue" gives "red,blue". Bits without a name are
    // ignored, and a set without any named bit gives false.
    if ((set >> i & 1u) == 0) continue;
    if (any) out += kSetJoin;
    out += name;
    any = true;
  }
  PutText(out, high, text);
  return any;
}

bool CSettingsFile::EnumToText(DWORD index, const char* names, DWORD high, char* text) {
  std::string name;
  // An index past the end falls back to the first name, so 7 with "off;on" gives "off". Only a
  // list without names fails.
  if (!NameAt(names, index, name) && !NameAt(names, 0, name)) {
    PutText("", high, text);
    return false;
  }
  PutText(name, high, text);
  return true;
}

bool CSettingsFileW::Load(const char16_t* path) {
  bool wide = false;
  const bool ok = LoadImpl<CSettingsLineW>(*this, path, wide);
  unicodeFile = wide ? 1 : 0;
  // The file keeps its encoding on saving until a line is added.
  saveUnicode = wide ? 1 : 0;
  return ok;
}

void CSettingsFileW::WriteItem(const char16_t* key, const char16_t* value, DWORD indentation) {
  // Adding a line switches the file to UTF-16, so that characters outside code page 1250 survive.
  // If no line was inserted, the format stays as it was.
  if (WriteLine<CSettingsLineW>(*this, Text(key), Text(value), indentation, true)) saveUnicode = 1;
}

void CSettingsFileW::WriteBlock(const char16_t* key, DWORD indentation) {
  if (WriteLine<CSettingsLineW>(*this, Text(key), {}, indentation, false)) saveUnicode = 1;
}

bool CSettingsFileW::Save() {
  if (!modified) return true;
  // The path is converted to 8-bit because WriteReplacing takes narrow names. Indentation is
  // written in full here, unlike in the 8-bit class.
  return WriteReplacing(TargetName(fileName), Render<CSettingsLineW>(*this, saveUnicode != 0, true));
}

// The flag is set in every case: only the exact lower-case word gives true, and null gives false.
void TextToBool(const char* text, bool& flag) { flag = text != nullptr && std::strcmp(text, kTrue) == 0; }

// The value changes only if the number can be read, so a caller can preset a default. TextToInt
// and TextToReal work the same way.
void TextToCard(const char* text, DWORD& value) {
  if (text == nullptr) return;
  bool ok = false;
  const DWORD v = rtbase::StrToCard(DWORD(std::strlen(text)), text, 10, ok);
  if (ok) value = v;
}

void TextToInt(const char* text, INT& value) {
  if (text == nullptr) return;
  bool ok = false;
  const qk::LONG v = rtbase::StrToInt(DWORD(std::strlen(text)), text, 10, ok);
  if (ok) value = INT(v);
}

void TextToReal(const char* text, double& value) {
  if (text == nullptr) return;
  bool ok = false;
  const double v = rtbase::StrToReal(DWORD(std::strlen(text)), text, ok);
  if (ok) value = v;
}

// Changes the caller's text: the mark is removed in place, so a second call on the same buffer
// would read the digits as decimal. Null or unreadable text gives 0xFFFFFFFF.
void TextToColor(char* text, DWORD& color) {
  constexpr DWORD kInvalidColor = 0xFFFFFFFF;
  color = kInvalidColor;
  if (text == nullptr) return;
  bool hex = false;
  if (text[0] == kColorMark) {
    // The length before the move equals the remaining characters plus the terminator: for "#FF" it
    // is 3, which moves "FF" and the zero. The ranges overlap, hence memmove.
    std::memmove(text, text + 1, std::strlen(text));
    hex = true;
  }
  bool ok = false;
  const DWORD v = rtbase::StrToCard(DWORD(std::strlen(text)), text, hex ? 16 : 10, ok);
  if (ok) color = v;
}

void TextToDuration(const char* text, double defaultSeconds, double& seconds) {
  double s = 0;
  // The result is ignored, so readable parts count even beside bad ones: "2m, x" gives 120
  // seconds. A total of zero or less gives the default.
  ParseDurationSec(text, s);
  seconds = s > 0 ? s : defaultSeconds;
}

void TextToEnum(DWORD& index, const char* text, const char* names) {
  const std::string wanted = text != nullptr ? text : "";
  std::string name;
  for (DWORD i = 0; NameAt(names, i, name); ++i) {
    // Blanks around the listed names are ignored, but text must match without any of its own. The
    // index counts as in NameAt, without empty names, and stays unchanged when nothing matches.
    if (Trim(name) == wanted) {
      index = i;
      return;
    }
  }
}

}  // namespace vchtool
