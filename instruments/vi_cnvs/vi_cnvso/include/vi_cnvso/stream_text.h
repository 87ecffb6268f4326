// Strings and words of the drawing stream: a 32-bit length and the bytes, or, for a
// text with bytes of 0x80 and above, the wide mark and UTF-16 code units;
// streams of the old versions hold the length and the bytes only.
//
// Ownership: the caller's buffers (high characters and a terminator).
// Threads: whoever owns the stream. Errors: false on a short read or
// write, or for an old-form length beyond the buffer; the buffer then
// holds an empty or cut text and the stream may stand anywhere inside the
// string.
#pragma once

#include "qk/types.h"

namespace vstream {
class CStream;
}

namespace vi_cnvso {

// Writes the text (up to its terminator or high characters) in the form of
// the current version.
bool WriteStreamString(vstream::CStream& stream, qk::DWORD high, const char* text);
// Reads a string of the version's form into text (high characters and a
// terminator; a longer text is cut and the rest skipped).
bool ReadStreamString(vstream::CStream& stream, qk::DWORD version, qk::DWORD high, char* text);
// Skips one string: its 32-bit length and that many bytes.
bool SkipStreamString(vstream::CStream& stream);

// Bytes between the position and the end (0 past the end).
qk::DWORD StreamRemaining(vstream::CStream& stream);
// One little-endian 32-bit word; false on a short read.
bool ReadStreamWord(vstream::CStream& stream, qk::DWORD& value);

}  // namespace vi_cnvso
