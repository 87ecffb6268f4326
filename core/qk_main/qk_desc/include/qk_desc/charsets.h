// The character sets the property editors hand to their edit boxes (each a
// 256-bit set of the framework, vtape::TCharSet): an edit box is given the
// set of characters it refuses.
//
// Threads: any (the sets are constant). Errors: none.
#pragma once

#include <string>

#include "views/vtape.h"

namespace qk_desc {

using TCharSet = vtape::TCharSet;

// Every character.
extern const TCharSet chsAll;
// "+", "-", ".", the digits, "E" and "e".
extern const TCharSet chsRealNumbers;
// "-" and the digits.
extern const TCharSet chsIntegerNumbers;
// The characters 0, 9, 10, 13, 26, the blank and the printable characters
// other than letters, digits, "$", "@", "_" and "`".
extern const TCharSet chsSeparatorsAndDelimiters;

// The characters of a that b does not hold.
TCharSet Without(const TCharSet& a, const TCharSet& b);
// The characters of a set, from code 1 up, as a text for an edit box's
// refused characters (code 0 cannot stand in a text; edit boxes never take
// it).
std::string CharsOf(const TCharSet& set);

}  // namespace qk_desc
