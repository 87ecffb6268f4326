// The text form of a registry hive: writing and reading.
#include "registry_text.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>

#include <zlib.h>

#include "w32/codepage.h"

namespace w32::regtext {

// Works unit by unit, so the result has the length of the input. Key indexes its subkeys by this
// form and Parse finds repeated value names with it, so both must go on using the same folding.
std::u16string Fold(std::u16string_view s) {
  std::u16string f(s);
  for (auto& c : f) c = ToUpperW(c);
  return f;
}

// The low byte comes first whatever the host's byte order: u"A" (0x0041) gives 41 00. Units is the
// inverse, and the two must stay in step for string data to survive a write and a read.
std::vector<BYTE> Bytes(std::u16string_view u) {
  std::vector<BYTE> d(u.size() * 2);
  for (std::size_t i = 0; i < u.size(); ++i) {
    d[2 * i] = BYTE(u[i] & 0xFF);
    d[2 * i + 1] = BYTE(u[i] >> 8);
  }
  return d;
}

namespace {

// ---- Text form of the store --------------------------------------------------

void AppendHex(std::string& out, unsigned v, int digits) {
  // Takes the digits from the highest down and pads with zeros: v = 0x2a with 4 digits gives
  // "002a". Hex reads fixed widths, so the padding is part of the format.
  static const char hex[] = "0123456789abcdef";
  for (int i = digits - 1; i >= 0; --i) out += hex[(v >> (4 * i)) & 0xF];
}

// Quoted string: \\ \" \n \r \t, \uHHHH for other control characters and
// unpaired surrogates; everything else as UTF-8.
void AppendQuoted(std::string& out, std::u16string_view s) {
  out += '"';
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    // A high surrogate counts as a pair only with a low one right after it. A lone half has no
    // UTF-8 form, so it is escaped by number instead and reads back as the same unit.
    bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
    if (c == u'\\') out += "\\\\";
    else if (c == u'"') out += "\\\"";
    else if (c == u'\n') out += "\\n";
    else if (c == u'\r') out += "\\r";
    else if (c == u'\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF && !pair)) {
      out += "\\u";
      AppendHex(out, c, 4);
    } else if (pair) {
      out += Utf16ToUtf8(s.substr(i, 2));
      // The low half went out with the high one; without this step the next round would see it as
      // unpaired and write it a second time.
      ++i;
    } else {
      out += Utf16ToUtf8(s.substr(i, 1));
    }
  }
  out += '"';
}

// Key path in a section header: '%' doubled, control characters and
// unpaired surrogates as %uHHHH. A backslash is the separator: key names
// never hold one (the reader refuses the escaped form).
void AppendKeyPath(std::string& out, std::u16string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
    if (c == u'%') out += "%%";
    else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF && !pair)) {
      out += "%u";
      AppendHex(out, c, 4);
    } else if (pair) {
      out += Utf16ToUtf8(s.substr(i, 2));
      ++i;
    } else {
      out += Utf16ToUtf8(s.substr(i, 1));
    }
  }
}

// The UTF-16 units of string data, or nothing when the byte count is odd.
std::optional<std::u16string> Units(const std::vector<BYTE>& d) {
  if (d.size() % 2) return std::nullopt;
  std::u16string u(d.size() / 2, u'\0');
  for (std::size_t i = 0; i < u.size(); ++i) u[i] = char16_t(d[2 * i] | (d[2 * i + 1] << 8));
  return u;
}

// Picks the most readable form that Parse turns back into exactly the same type and bytes. Data
// that doesn't fit the shape of its type falls through to hex, so nothing is trimmed or completed
// on the way.
void AppendValue(std::string& out, const Value& v) {
  // The default value has an empty name. A value really named "@" is written in quotes, so the two
  // can't be confused.
  if (v.name.empty()) out += '@';
  else AppendQuoted(out, v.name);
  out += '=';
  auto units = Units(v.data);
  // Strings are written as text when they are one terminated string
  // (lists: terminated strings and a final terminator); anything else keeps
  // its exact bytes.
  if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && units && !units->empty() && units->back() == 0 &&
      units->find(u'\0') == units->size() - 1) {
    out += v.type == REG_SZ ? "sz:" : "expand_sz:";
    // The terminator is left out here and put back by ParseValueLine. Data with no terminator, or
    // with a second null inside, never gets this far: REG_SZ with the bytes 41 00 is written as
    // hex(1):41,00.
    AppendQuoted(out, std::u16string_view(*units).substr(0, units->size() - 1));
  } else if (v.type == REG_MULTI_SZ && units && units->size() >= 2 && units->back() == 0 &&
             (*units)[units->size() - 2] == 0 && (units->size() == 2 || units->find(u"\0\0", 0, 2) == units->size() - 2)) {
    out += "multi_sz:";
    std::u16string_view rest(*units);
    // Drops the final terminator of the list, so that each string left ends with its own null and
    // the loop can cut at each one. The units a 0 b 0 0 become "a","b"; a list of just two nulls
    // becomes a single "", which reads back as the same two nulls.
    rest.remove_suffix(1);
    bool first = true;
    while (!rest.empty()) {
      std::size_t end = rest.find(u'\0');
      if (!first) out += ',';
      first = false;
      AppendQuoted(out, rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
  } else if (v.type == REG_DWORD && v.data.size() == 4) {
    out += "dword:";
    // The bytes are put together with the lowest first: 78 56 34 12 is written as 12345678. The
    // last byte is made unsigned before its shift, since 0x80 and above would reach the sign bit
    // of an int.
    AppendHex(out, unsigned(v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (unsigned(v.data[3]) << 24)), 8);
  } else {
    // The exact form, for any type and any length, including none. Types other than REG_BINARY
    // carry their number in hex, so unknown types survive too.
    if (v.type == REG_BINARY) out += "hex:";
    else {
      out += "hex(";
      char buf[16];
      std::snprintf(buf, sizeof buf, "%x", unsigned(v.type));
      out += buf;
      out += "):";
    }
    for (std::size_t i = 0; i < v.data.size(); ++i) {
      if (i) out += ',';
      AppendHex(out, v.data[i], 2);
    }
  }
  out += '\n';
}

// Writes a key before its subkeys, and the subkeys in order of folded name, so the order of
// sections doesn't depend on the order in which keys were added.
void AppendKey(std::string& out, const Key& k, const std::u16string& path, bool isRoot) {
  // A key below the root gets its section even with no values, since the section is all that
  // records that it exists. The root needs one, written "[]", only to hold its own values.
  if (!isRoot || !k.values.empty()) {
    out += "\n[";
    AppendKeyPath(out, path);
    out += "]\n";
    for (const auto& v : k.values) AppendValue(out, v);
  }
  for (const auto& [folded, sub] : k.subkeys)
    AppendKey(out, *sub, path.empty() ? sub->name : path + u"\\" + sub->name, false);
}

// The store's heading and check lines.
constexpr std::string_view kHeading = "; Registry hive ";
constexpr std::string_view kCheck = "; check ";
constexpr std::string_view kCheckNote =
    " (CRC-32 of the text above; edited by hand, the file reads without it and the first line)";
constexpr std::size_t kCheckDigits = 8;

// Serialize and Whole both take their sum here, so the two can't drift apart. The inner call gives
// zlib's starting value.
std::uint32_t Crc32(std::string_view text) {
  return std::uint32_t(
      ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

}  // namespace

// The heading and check lines start with ';', so Parse skips them as comments. hiveName goes into
// the heading as it is and must therefore hold no line break.
std::string Serialize(const Key& root, const char* hiveName) {
  std::string out(kHeading);
  out += hiveName;
  out += " (UTF-8 text; one [key] section a key; \"name\"=type:data)\n";
  AppendKey(out, root, u"", true);
  // Taken before the check line is added, so it covers the heading and every section up to and
  // including the last line break. Whole must sum the same range.
  const std::uint32_t crc = Crc32(out);
  out += kCheck;
  AppendHex(out, crc, int(kCheckDigits));
  out += kCheckNote;
  out += '\n';
  return out;
}

bool Whole(std::string_view text) {
  // The check line is the last line.
  std::string_view body = text;
  // Only one line break is taken off the end; without this the search below would find that break
  // and see an empty last line.
  if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  const std::size_t lineStart = body.rfind('\n') == std::string_view::npos ? 0 : body.rfind('\n') + 1;
  const std::string_view last = body.substr(lineStart);
  // With no check line, the heading decides: a text that has it was written by the store and has
  // lost its end, while one without it passes as written by hand. Someone editing a file must thus
  // remove both lines, not just the last.
  if (last.substr(0, kCheck.size()) != kCheck) return text.substr(0, kHeading.size()) != kHeading;
  unsigned stored = 0;
  std::string_view digits = last.substr(kCheck.size(), kCheckDigits);
  if (digits.size() != kCheckDigits) return false;
  for (char c : digits) {
    // Only lower-case digits count, as AppendHex writes no others.
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    stored = stored * 16 + unsigned(d);
  }
  return stored == Crc32(text.substr(0, lineStart));
}

namespace {

// ---- Parsing ------------------------------------------------------------------

struct Parser {
  // A view, not a copy: the text must outlive the parser. After a method returns false, the
  // position and the output may be partly advanced, so callers give up on the whole line.
  std::string_view s;
  std::size_t i = 0;
  bool AtEnd() const { return i >= s.size(); }
  bool Eat(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  bool Hex(std::size_t digits, unsigned& v) {
    v = 0;
    // Checked before any digit is read, so a cut-off escape fails instead of reading past the end.
    // The position moves only when all the digits are good.
    if (i + digits > s.size()) return false;
    for (std::size_t k = 0; k < digits; ++k) {
      int d = HexDigit(s[i + k]);
      if (d < 0) return false;
      v = v * 16 + unsigned(d);
    }
    i += digits;
    return true;
  }
  // Reads a run of UTF-8 text up to a byte in `stops`.
  bool Utf8Run(std::u16string& out, const char* stops) {
    std::size_t start = i;
    while (i < s.size() && !std::strchr(stops, s[i])) ++i;
    // The stops are ASCII bytes, which never occur inside a multi-byte UTF-8 sequence, so the run
    // can't end in the middle of a character.
    std::string_view run = s.substr(start, i - start);
    if (!IsValidUtf8(run)) return false;
    out += Utf8ToUtf16(run);
    return true;
  }
  // Adds to out without clearing it, so callers pass an empty string. Succeeds only at the closing
  // quote and leaves the position just after it, for the caller to check what follows.
  bool Quoted(std::u16string& out) {
    if (!Eat('"')) return false;
    for (;;) {
      if (!Utf8Run(out, "\"\\")) return false;
      if (AtEnd()) return false;
      if (Eat('"')) return true;
      ++i;  // the backslash
      if (AtEnd()) return false;
      char e = s[i++];
      unsigned v;
      switch (e) {
        case '\\': out += u'\\'; break;
        case '"': out += u'"'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'u':
          if (!Hex(4, v)) return false;
          out += char16_t(v);
          break;
        default: return false;
      }
    }
  }
};

// Splits at the backslashes while decoding the escapes. Limits are counted in UTF-16 units after
// decoding, so "%u0001" is one unit of a name. An empty text gives no parts and stands for the
// root.
bool ParseKeyPath(std::string_view text, std::vector<std::u16string>& parts) {
  Parser p{text};
  std::u16string cur;
  while (!p.AtEnd()) {
    if (!p.Utf8Run(cur, "%\\")) return false;
    if (p.AtEnd()) break;
    if (p.Eat('\\')) {
      // An empty name here means a leading or doubled separator. The depth is tested before the
      // push, so at most kMaxKeyDepth names are taken.
      if (cur.empty() || cur.size() > kMaxKeyNameLen || parts.size() >= kMaxKeyDepth) return false;
      parts.push_back(std::move(cur));
      cur.clear();
      continue;
    }
    ++p.i;  // '%'
    if (p.Eat('%')) {
      cur += u'%';
    } else if (p.Eat('u')) {
      unsigned v;
      if (!p.Hex(4, v)) return false;
      // A key name never holds the path separator: written back, it would
      // split the key in two (or leave an empty name that no reader
      // accepts), so such a hive is damaged.
      if (v == u'\\') return false;
      cur += char16_t(v);
    } else {
      return false;
    }
  }
  if (cur.empty()) return parts.empty();  // a trailing separator is refused
  if (cur.size() > kMaxKeyNameLen || parts.size() >= kMaxKeyDepth) return false;
  parts.push_back(std::move(cur));
  return true;
}

bool ParseValueLine(std::string_view line, Value& v) {
  Parser p{line};
  if (p.Eat('@')) {
    v.name.clear();
  } else if (!p.Quoted(v.name) || v.name.size() > kMaxValueNameLen) {
    return false;
  }
  if (!p.Eat('=')) return false;
  // The search starts after the '=', so colons in the name don't count, and it stops at the first,
  // so colons in the data don't either: "a:b"=sz:"c:d" has the type sz.
  std::size_t colon = line.find(':', p.i);
  if (colon == std::string_view::npos) return false;
  std::string_view type = line.substr(p.i, colon - p.i);
  p.i = colon + 1;
  if (type == "sz" || type == "expand_sz") {
    v.type = type == "sz" ? REG_SZ : REG_EXPAND_SZ;
    std::u16string text;
    if (!p.Quoted(text)) return false;
    text += u'\0';
    v.data = Bytes(text);
  } else if (type == "multi_sz") {
    v.type = REG_MULTI_SZ;
    std::u16string all;
    if (!p.AtEnd()) {
      do {
        std::u16string one;
        // A null inside one string would turn it into two once the list is laid out as bytes.
        if (!p.Quoted(one) || one.find(u'\0') != std::u16string::npos) return false;
        all += one;
        all += u'\0';
      } while (p.Eat(','));
    } else {
      // An empty list is still two nulls: this one and the final terminator below.
      all += u'\0';
    }
    all += u'\0';
    v.data = Bytes(all);
  } else if (type == "dword") {
    unsigned x;
    if (!p.Hex(8, x)) return false;
    v.type = REG_DWORD;
    v.data = {BYTE(x), BYTE(x >> 8), BYTE(x >> 16), BYTE(x >> 24)};
  } else if (type == "hex" || (type.size() > 5 && type.substr(0, 4) == "hex(" && type.back() == ')')) {
    if (type == "hex") {
      v.type = REG_BINARY;
    } else {
      // Cuts off "hex(" and ")": for "hex(7)" this takes 6 - 5 = 1 character, "7". At most 8
      // digits are accepted, so the number fits in 32 bits.
      std::string_view num = type.substr(4, type.size() - 5);
      if (num.empty() || num.size() > 8) return false;
      unsigned t = 0;
      for (char c : num) {
        int d = Parser::HexDigit(c);
        if (d < 0) return false;
        t = t * 16 + unsigned(d);
      }
      v.type = t;
    }
    v.data.clear();
    while (!p.AtEnd()) {
      unsigned b;
      if (!p.Hex(2, b)) return false;
      v.data.push_back(BYTE(b));
      if (!p.AtEnd() && !p.Eat(',')) return false;
    }
  } else {
    return false;
  }
  // Anything left after the data makes the line bad, for every type.
  return p.AtEnd();
}

}  // namespace

bool Parse(std::string_view text, Key& root) {
  Key* cur = nullptr;
  // Value positions by folded name for each key seen, so that a store with
  // many values reads in linear time.
  std::unordered_map<Key*, std::unordered_map<std::u16string, std::size_t>> seen;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // Only the last character closes the header, so a key name may hold ']' unescaped: "[a]b]"
      // names the key "a]b".
      if (line.back() != ']') return false;
      std::vector<std::u16string> parts;
      if (!ParseKeyPath(line.substr(1, line.size() - 2), parts)) return false;
      cur = &root;
      // Add returns a key that already exists, so parents needn't have sections of their own, and
      // a repeated section goes on filling the same key.
      for (const auto& part : parts) cur = cur->Add(part);
      continue;
    }
    // A value needs a section before it, even one of the root, which is why the root's values are
    // written under "[]".
    if (!cur) return false;
    Value v;
    if (!ParseValueLine(line, v)) return false;
    auto& names = seen[cur];  // every value of a key read here went through this index
    // The index starts out empty for each key, so it is right only if root held no values at the
    // start. When a name comes again, in any case, the later line replaces the earlier value in
    // its old place.
    auto [it, added] = names.emplace(Fold(v.name), cur->values.size());
    if (added) cur->values.push_back(std::move(v));
    else cur->values[it->second] = std::move(v);
  }
  return true;
}

}  // namespace w32::regtext
