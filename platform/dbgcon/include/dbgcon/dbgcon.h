// Debug output: lines of text that libraries write while the output is
// enabled (the setting QK_DBGCON=1 at start, or Enable). Each thread builds
// its own line piece by piece; WriteLn hands the finished line to the sink
// in one piece, so lines of different threads never mix. The default sink
// writes the line to stderr, converted from code page 1250 to UTF-8.
//
// Threads: every operation may be called from any thread. Nothing here
// fails; a disabled output drops what is written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "qk/types.h"

namespace dbgcon {

// Run-once initialiser of the module (reads QK_DBGCON once).
void Init_();

bool Enabled();
void Enable(bool on);

// Pieces of the current line of the calling thread.
void WriteStr(const char* text);
// A bounded string: at most high + 1 characters, up to the first NUL.
void WriteStrN(qk::DWORD high, const char* text);
void WriteInt(std::int64_t value);
void WriteCard(std::uint64_t value);
// " : ", the delimiter between a label and its value.
void WriteDelim();
// Ends the line and hands it to the sink.
void WriteLn();

// The same pieces under the names the scene library writes them with.
// WrStr is WriteStrN; Wr2Str writes two bounded strings one after the
// other (a separator and its value); WrInt is WriteInt; WrLn is WriteLn.
void WrStr(qk::DWORD high, const char* text);
void Wr2Str(qk::DWORD high1, const char* first, qk::DWORD high2, const char* second);
void WrInt(std::int32_t value);
void WrLn();

// Replaces where finished lines go (CP1250 text without the line end); an
// empty function restores stderr. Used by tests to read the output.
using Sink = std::function<void(const std::string& line)>;
void SetSink(Sink sink);

}  // namespace dbgcon
