// Text that goes to a driver or into SQL, written one way for the whole
// system: the code page conversion between the system's CP1250 and the
// drivers' UTF-8, the identifier writer and the literal writer for SQL,
// and the writer of connection-string attributes.
//
// No state, no locks. Errors are results (false, or an empty text).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace odbclink {

struct TTypeInfo;

// CP1250 to UTF-8, and back; a character CP1250 lacks (or a malformed
// sequence) reads as "?", an incomplete sequence at the end is dropped.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);

// An identifier for SQL: with a quote (the driver's identifier quote, not
// blank) the name enclosed in it with the quote doubled inside; with no
// quote only letters, digits and "_". False for an empty name, a name with
// a control character, or (without a quote) any other character; the
// output is then empty.
bool QuoteIdentifier(std::string_view name, std::string_view quote, std::string& out);

// A literal of a type slot: its prefix, the text with the suffix doubled
// inside, its suffix.
std::string QuoteLiteral(const TTypeInfo& type, std::string_view text);

// One attribute of a connection string: "key=value;", the value enclosed in
// braces (with "}" doubled) when it holds ";", "{" or "}".
std::string ConnectionAttribute(std::string_view key, std::string_view value);

// Splits a connection string into its attributes in order (braced values
// unbraced); text that is not key=value is dropped.
std::vector<std::pair<std::string, std::string>> SplitConnectionString(std::string_view text);

// The connection string as a driver gets it: a PostgreSQL driver gets
// BoolsAsChar=0 (replacing a value the string gives). Other strings are
// given unchanged.
std::string PrepareConnectionString(std::string_view text);

}  // namespace odbclink
