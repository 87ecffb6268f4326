// The driver inspector's value record and the codes that travel with it.
//
// TParValue is copied whole wherever a value passes. Its type says how the
// 256 data bytes are read: a number is an unsigned 32-bit word at the
// start, a boolean one byte, a text at most 255 characters of code page
// 1250 with their terminator. The first word is not used by the inspector;
// it travels with the record.
//
// The keyword codes are the parameter definition's keyword tokens (100 +
// the keyword's index); the model stores channel types and directions as
// these codes and 0xFFFFFFFF for undefined. The value kinds are the token
// kinds of an attribute's value as the definition reader hands them over.
//
// Everything here is plain data and free functions without state; any
// thread may use it.
#pragma once
#include "qk/types.h"

namespace qk_pdt {

using qk::BYTE;
using qk::DWORD;

// Highest index of the inspector's fixed texts (255 characters and the
// terminator).
inline constexpr DWORD kTextHigh = 255;

// Types of TParValue.
inline constexpr DWORD ptInvalid = 0;
inline constexpr DWORD ptText = 1;
inline constexpr DWORD ptNumber = 2;
inline constexpr DWORD ptBoolean = 6;
inline constexpr DWORD ptNewChannel = 100;  // only inside a variable
inline constexpr DWORD ptUndefined = 101;

// The number an undefined number item reports, and the "no channel" mark.
inline constexpr DWORD kNoNumber = 0xFFFFFFFF;

struct TParValue {
  DWORD reserved = 0;
  DWORD type = ptInvalid;
  BYTE data[256] = {};

  DWORD Number() const;
  void SetNumber(DWORD n);
  bool Boolean() const { return data[0] != 0; }
  const char* Text() const { return reinterpret_cast<const char*>(data); }
  char* Text() { return reinterpret_cast<char*>(data); }
};

// Values of one type with everything else zeroed.
TParValue NumberValue(DWORD n);
TParValue TextValue(DWORD high, const char* text);
TParValue BooleanValue(bool b);
TParValue TypedValue(DWORD type);

// A text value unchanged, a number in unsigned decimal; other types give
// false and leave text empty.
bool ValueToText(const TParValue& v, DWORD high, char* text);

// The highest index of a terminated text of at most kTextHigh characters
// (0 for an empty one), as the operations take texts.
DWORD TextHigh(const char* text);

// The unsigned decimal conversion of a text; ok false when it does not
// convert or does not fit 32 bits.
DWORD TextToCard(DWORD high, const char* text, bool& ok);

// Value kinds of an attribute's value besides the keyword codes.
inline constexpr DWORD vkIdentifier = 1;
inline constexpr DWORD vkString = 2;
inline constexpr DWORD vkNumber = 3;

// Keyword codes of the parameter definition language.
inline constexpr DWORD kwName = 102;
inline constexpr DWORD kwString = 108;
inline constexpr DWORD kwNumber = 109;
inline constexpr DWORD kwLabel = 111;
inline constexpr DWORD kwDefault = 112;
inline constexpr DWORD kwRangeFrom = 113;
inline constexpr DWORD kwRangeTo = 114;
inline constexpr DWORD kwId = 115;
inline constexpr DWORD kwComment = 116;
inline constexpr DWORD kwBubble = 118;
inline constexpr DWORD kwOptional = 123;
inline constexpr DWORD kwNedef = 124;
inline constexpr DWORD kwEnableIf = 125;
inline constexpr DWORD kwOption = 126;
inline constexpr DWORD kwChannels = 128;
inline constexpr DWORD kwChType = 129;
inline constexpr DWORD kwChFrom = 130;
inline constexpr DWORD kwChTo = 131;
inline constexpr DWORD kwChNumber = 132;
inline constexpr DWORD kwBoolean = 133;
inline constexpr DWORD kwShortcard = 134;
inline constexpr DWORD kwCardinal = 135;
inline constexpr DWORD kwLongcard = 136;
inline constexpr DWORD kwShortint = 137;
inline constexpr DWORD kwInteger = 138;
inline constexpr DWORD kwLongint = 139;
inline constexpr DWORD kwShortreal = 140;
inline constexpr DWORD kwReal = 141;
inline constexpr DWORD kwInput = 144;
inline constexpr DWORD kwOutput = 145;
inline constexpr DWORD kwBidirectional = 146;
inline constexpr DWORD kwChDirection = 147;
inline constexpr DWORD kwChCount = 149;
inline constexpr DWORD kwReadAll = 151;
inline constexpr DWORD kwWriteIfAll = 153;
inline constexpr DWORD kwVar = 154;
inline constexpr DWORD kwInitValue = 156;
inline constexpr DWORD kwCreateNewChannel = 157;
inline constexpr DWORD kwNoCaseSensitive = 169;

}  // namespace qk_pdt
