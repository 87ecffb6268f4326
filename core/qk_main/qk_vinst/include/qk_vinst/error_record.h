// The record a failing block, instrument reader or compile phase fills for
// its caller: the message, where it happened and what it was about.
//
// Texts are bounded strings in code page 1250. Threads: a record belongs to
// its caller.
#pragma once

#include "qk/types.h"

namespace qk_vinst {

// Highest indices of the record's texts.
inline constexpr qk::DWORD kErrorTextHigh = 511;

// A source position meaning "no position: a summary".
inline constexpr qk::INT kNoSourcePosition = -1;

struct TErrorRecord {
  char Message[kErrorTextHigh + 1] = {};
  qk::INT SourcePosition = kNoSourcePosition;
  char Name[kErrorTextHigh + 1] = {};  // the name or block title
};

}  // namespace qk_vinst
