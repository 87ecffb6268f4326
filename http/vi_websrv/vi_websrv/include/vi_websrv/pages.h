// The text work of the httpd instrument's evaluated HTML pages
// (src/pages.cpp): finding the configured identifiers in a page, turning
// an expression's value into its replacement text and merging the
// replacements into the page.
//
// A page is UTF-16 little-endian when it starts with the bytes FF FE;
// otherwise it is single-byte text in code page 1250. Identifiers are
// given in code page 1250 and searched as 16-bit units on a UTF-16 page.
// Positions are byte offsets into the page.
//
// Threads: any (the functions keep no state). Errors: none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qk/types.h"
#include "vi_websrv/document.h"

namespace qk_def {
struct TValue;
}

namespace vi_websrv {

// Texts of a boolean expression without strings.
inline constexpr char kTrueText[] = "Ano";
inline constexpr char kFalseText[] = "Ne";
// Replacement texts are cut to this many characters.
inline constexpr DWORD kReplacementHigh = 255;
// Significant digits of a long real without mask or strings.
inline constexpr int kRealDigits = 15;

bool IsUtf16Page(const std::vector<std::uint8_t>& page);
// Every position of the identifier, each search starting one character
// after the previous match (matches may overlap). An empty identifier has
// none.
std::vector<DWORD> FindIdentifier(const std::vector<std::uint8_t>& page, std::string_view id);
// The identifier's length in bytes on the page.
DWORD IdentifierBytes(const std::vector<std::uint8_t>& page, DWORD idLength);
// A code page 1250 text as the page's bytes.
std::string PageText(const std::vector<std::uint8_t>& page, std::string_view text);

// An expression's value as its replacement text, by the item's strings and
// mask: false for a type that has no text (the caller keeps the previous
// text).
bool ExpressionText(const qk_def::TValue& value, const std::vector<std::string>& strings, const std::string& mask,
                    std::string& text);

// The page with every occurrence's positions replaced by its replacement
// text, the positions of all occurrences taken in ascending order (the
// earlier occurrence first on equal positions). A position that starts
// inside an identifier just replaced is left alone: its bytes are already
// replaced.
std::vector<std::uint8_t> BuildPage(const std::vector<std::uint8_t>& page, const std::vector<TOccurrence>& occurrences,
                                    bool utf16);

}  // namespace vi_websrv
