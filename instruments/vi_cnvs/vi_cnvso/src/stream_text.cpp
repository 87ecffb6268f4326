// Strings of the drawing stream, in the current, wide and old forms.
#include "vi_cnvso/stream_text.h"

#include <cstdint>
#include <vector>

#include "rtbase/codepage.h"
#include "rtbase/str.h"
#include "vi_cnvso/stream_format.h"
#include "views/vstream.h"

namespace vi_cnvso {

using qk::DWORD;

namespace {

// Writes and reads strings that start with a 32-bit byte count, followed by plain bytes or by a
// mark and 16-bit units. The reader picks the form from the version and the mark, cuts the text to
// the caller's buffer and skips what did not fit, so the stream ends up at the next item. The
// small helpers check the remaining size before moving, and a reader that returns false may leave
// the position inside the string.
bool Remains(vstream::CStream& s, std::uint32_t n) { return StreamRemaining(s) >= n; }

bool Skip(vstream::CStream& s, std::uint32_t n) {
  if (!Remains(s, n)) return false;
  s.Seek(s.GetPos() + n);
  return true;
}

// Zero bytes succeed without touching the stream, which lets empty texts pass.
bool ReadBytes(vstream::CStream& s, std::uint32_t n, void* out) { return n == 0 || s.RdBin(n, out, n) == n; }

bool OldForm(DWORD version) { return version >= kVersionOldStringsFirst && version <= kVersionOldStringsLast; }

}  // namespace

bool WriteStreamString(vstream::CStream& stream, DWORD high, const char* text) {
  const DWORD n = rtbase::StrLength(high, text);
  bool wide = false;
  // A single byte from 0x80 up sends the whole text in the wide form; pure ASCII stays as plain
  // bytes.
  for (DWORD i = 0; i < n; ++i) wide = wide || static_cast<unsigned char>(text[i]) >= 0x80;
  if (!wide) {
    // A text that fills its array counts its terminator place, as the
    // readers expect.
    const DWORD length = n > high ? high + 1 : n;
    stream.WrCard32(length);
    if (n) stream.WrBin(n, text, n);
    return stream.IOresult() == 0;
  }
  std::vector<char16_t> units(n + 1);
  rtbase::StrAnsiToWide(n, text, n, units.data());
  DWORD count = 0;
  while (count < n && units[count]) ++count;
  // Counts bytes: two for the mark and two per unit, so three units give 8. The terminator is not
  // written.
  stream.WrCard32(2 * count + 2);
  stream.WrCard16(kWideMark);
  for (DWORD i = 0; i < count; ++i) stream.WrCard16(units[i]);
  return stream.IOresult() == 0;
}

// The buffer must hold high + 1 characters, because a terminator may be placed at text[high].
bool ReadStreamString(vstream::CStream& stream, DWORD version, DWORD high, char* text) {
  text[0] = '\0';
  std::uint32_t length = 0;
  if (!ReadBytes(stream, 4, &length)) return false;
  length = stream.IOresult() == 0 ? length : 0;
  // A count beyond the end of the stream is refused before anything is allocated or read by it.
  if (!Remains(stream, length)) return false;
  if (OldForm(version)) {
    if (length > high + 1) return false;
    // Keeps the last place for the terminator: with high 9 and length 10, nine bytes are read and
    // one is skipped.
    const DWORD take = length < high ? length : high;
    if (!ReadBytes(stream, take, text)) return false;
    text[take] = '\0';
    return Skip(stream, length - take);
  }
  if (length > 1) {
    std::uint16_t mark = 0;
    if (!ReadBytes(stream, 2, &mark)) return false;
    if (mark == kWideMark) {
      const std::uint32_t bytes = length - 2;
      // Limits the units held in memory and rounds down to an even count, so that no unit is
      // split.
      const std::uint32_t take = (bytes < kWideReadMax ? bytes : kWideReadMax) & ~1u;
      std::vector<char16_t> units(take / 2 + 1, 0);
      for (std::uint32_t i = 0; i < take / 2; ++i) {
        std::uint8_t b[2];
        if (!ReadBytes(stream, 2, b)) return false;
        // Units are stored low byte first and joined here independently of the machine's byte
        // order.
        units[i] = char16_t(b[0] | (b[1] << 8));
      }
      // One code unit makes one byte of the code page: cut to the buffer
      // before converting, so that a long text is cut, not lost.
      const DWORD keep = take / 2 < high ? take / 2 : high;
      units[keep] = 0;
      rtbase::StrWideToAnsi(keep, units.data(), high, text);
      text[high] = '\0';
      return Skip(stream, bytes - take);
    }
    // The two bytes were not the mark but the start of a plain text, so they are read again.
    stream.Seek(stream.GetPos() - 2);
  }
  const DWORD take = length < high ? length : high;
  if (!ReadBytes(stream, take, text)) return false;
  text[take] = '\0';
  return Skip(stream, length - take);
}

DWORD StreamRemaining(vstream::CStream& stream) {
  const std::uint32_t pos = stream.GetPos();
  const std::uint32_t size = stream.Size();
  // A position past the end counts as nothing left; the unsigned subtraction would otherwise wrap
  // to a huge number.
  return pos <= size ? size - pos : 0;
}

bool ReadStreamWord(vstream::CStream& stream, DWORD& value) {
  std::uint8_t b[4];
  if (stream.RdBin(4, b, 4) != 4) return false;
  // Low byte first: 01 02 00 00 gives 1 + 2 * 256 = 513. A short read returns earlier and leaves
  // value unchanged.
  value = DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24;
  return true;
}

bool SkipStreamString(vstream::CStream& stream) {
  std::uint32_t length = 0;
  if (!ReadBytes(stream, 4, &length)) return false;
  // Works for every form, since the count covers all bytes that follow it, the mark included.
  return Skip(stream, length);
}

}  // namespace vi_cnvso
