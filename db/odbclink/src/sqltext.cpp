// Code page conversion for drivers, SQL identifiers and literals, and
// connection-string attributes.
#include "text_util.h"
#include "odbclink/sqltext.h"

#include <algorithm>

#include "odbclink/odbc.h"
#include "qk/cp1250.h"
#include "rtbase/case.h"
#include "w32/codepage.h"

namespace odbclink {

namespace {

constexpr const char* kPostgresDriverMark = "POSTGRESQL";
constexpr const char* kBoolsAsCharKey = "BoolsAsChar";
// Bytes below it are ASCII, the same in CP1250 and in UTF-8.
constexpr unsigned char kFirstNonAscii = 0x80;


// Replaces byte for byte, so the length does not change; 0xFFFD is the table's answer for an
// unassigned byte.
std::string ReplaceUnassigned(std::string_view ansi) {
  std::string s(ansi);
  for (char& c : s)
    if (qk::Cp1250ToUnicode(static_cast<unsigned char>(c)) == 0xFFFD) c = '?';
  return s;
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansi) {
  // ASCII text (most statements) is already its UTF-8 form.
  if (std::all_of(ansi.begin(), ansi.end(), [](unsigned char c) { return c < kFirstNonAscii; }))
    return std::string(ansi);
  // For example, the single byte 0xB3 (ł) becomes the two bytes C5 82.
  std::string out = w32::Cp1250ToUtf8(ansi);
  // Bytes the code page leaves unassigned are not sent as control characters.
  for (unsigned char c : ansi)
    if (qk::Cp1250ToUnicode(c) == 0xFFFD) return w32::Cp1250ToUtf8(ReplaceUnassigned(ansi));
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  // A sequence cut at the end (a text cut by a buffer) is dropped.
  std::size_t end = utf8.size();
  // Steps back over the trailing continuation bytes, so that utf8[lead - 1] is the byte that
  // starts the last sequence.
  std::size_t lead = end;
  while (lead > 0 && end - lead < 4 && (static_cast<unsigned char>(utf8[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead > 0) {
    unsigned char c = static_cast<unsigned char>(utf8[lead - 1]);
    std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // For "a" E2 82 the lead byte E2 needs 3 bytes and only 2 are there, so end becomes 1 and "a"
    // remains. With E2 82 AC the sequence is complete and stays.
    if (c >= 0xC0 && end - (lead - 1) < need) end = lead - 1;
  }
  return w32::Utf8ToCp1250(utf8.substr(0, end));
}

// Returns false with out empty if the name is empty, contains a control character or cannot be
// written without quotes on a source that has none.
bool QuoteIdentifier(std::string_view name, std::string_view quote, std::string& out) {
  out.clear();
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return false;
  // ODBC drivers report a single space when they do not support quoted identifiers.
  bool noQuote = quote.empty() || quote == " ";
  if (noQuote) {
    for (unsigned char c : name) {
      // Unquoted names are limited to letters, digits and underscore. Above ASCII a byte counts as
      // a letter if its upper and lower case differ.
      bool ok = c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                (c >= 0x80 && rtbase::CharUpper(char(c)) != rtbase::CharLower(char(c)));
      if (!ok) return false;
    }
    out.assign(name);
    return true;
  }
  out.assign(quote);
  std::size_t i = 0;
  while (i < name.size()) {
    // A quote inside the name is doubled so that it does not end the identifier: a"b becomes
    // "a""b".
    if (name.substr(i, quote.size()) == quote) {
      out.append(quote);
      out.append(quote);
      i += quote.size();
    } else {
      out += name[i++];
    }
  }
  out.append(quote);
  return true;
}

std::string QuoteLiteral(const TTypeInfo& type, std::string_view text) {
  std::string suffix = type.LiteralSuffix;
  std::string out = type.LiteralPrefix;
  // An empty suffix would match at every position without advancing, so the loop below must not
  // see one. Such text, a number for instance, is copied unchanged, and the caller must supply it
  // in valid form.
  if (suffix.empty()) {
    out.append(text);
  } else {
    std::size_t i = 0;
    while (i < text.size()) {
      // With the suffix ' the text it's becomes 'it''s'.
      if (text.substr(i, suffix.size()) == suffix) {
        out += suffix;
        out += suffix;
        i += suffix.size();
      } else {
        out += text[i++];
      }
    }
  }
  out += suffix;
  return out;
}

// The value is put in braces if it contains a semicolon or a brace, and each closing brace is
// doubled: PWD with a;b}c gives PWD={a;b}}c};. SplitConnectionString reads this form back.
std::string ConnectionAttribute(std::string_view key, std::string_view value) {
  std::string out(key);
  out += '=';
  if (value.find_first_of(";{}") != std::string_view::npos) {
    out += '{';
    for (char c : value) {
      out += c;
      if (c == '}') out += '}';
    }
    out += '}';
  } else {
    out.append(value);
  }
  out += ';';
  return out;
}

// Keeps the order and any repeated keys. Spaces around a key are removed, those in a value are
// kept, and a part with an empty key is dropped.
std::vector<std::pair<std::string, std::string>> SplitConnectionString(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t eq = text.find('=', i);
    std::size_t semi = text.find(';', i);
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      if (semi == std::string_view::npos) break;
      i = semi + 1;  // a part without "=" is dropped
      continue;
    }
    std::string key(text.substr(i, eq - i));
    while (!key.empty() && key.front() == ' ') key.erase(key.begin());
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::size_t p = eq + 1;
    std::string value;
    if (p < text.size() && text[p] == '{') {
      ++p;
      while (p < text.size()) {
        // Two closing braces stand for one in the value, and a single one ends it. Without a
        // closing brace the value runs to the end of the text.
        if (text[p] == '}') {
          if (p + 1 < text.size() && text[p + 1] == '}') {
            value += '}';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        value += text[p++];
      }
      // Whatever stands between the closing brace and the next semicolon is skipped.
      std::size_t next = text.find(';', p);
      i = next == std::string_view::npos ? text.size() : next + 1;
    } else {
      std::size_t next = text.find(';', p);
      value.assign(text.substr(p, (next == std::string_view::npos ? text.size() : next) - p));
      i = next == std::string_view::npos ? text.size() : next + 1;
    }
    if (!key.empty()) out.emplace_back(std::move(key), std::move(value));
  }
  return out;
}

// Only a DRIVER attribute naming PostgreSQL triggers the change; other strings, those with just a
// DSN included, are returned as they came. "Driver={PostgreSQL Unicode};BoolsAsChar=1" becomes
// "Driver=PostgreSQL Unicode;BoolsAsChar=0;".
std::string PrepareConnectionString(std::string_view text) {
  auto attrs = SplitConnectionString(text);
  bool postgres = false;
  for (const auto& [k, v] : attrs)
    if (Upper(k) == "DRIVER" && Upper(v).find(kPostgresDriverMark) != std::string::npos) postgres = true;
  if (!postgres) return std::string(text);
  std::string out;
  // Every BoolsAsChar given by the caller is left out, in any letter case, so that the one
  // appended below is the only one.
  for (const auto& [k, v] : attrs)
    if (Upper(k) != Upper(kBoolsAsCharKey)) out += ConnectionAttribute(k, v);
  out += ConnectionAttribute(kBoolsAsCharKey, "0");
  return out;
}

}  // namespace odbclink
