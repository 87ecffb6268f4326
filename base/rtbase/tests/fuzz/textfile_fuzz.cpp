// Fuzz target: the text-file reader with its UTF-16 detection. Whatever a
// file holds, FileIsUnicode decides and leaves the position after the mark
// or at 0, and reading lines, items and typed values through it (8-bit or
// UTF-16 as decided, in an order the input chooses) keeps every text
// within its buffer and the position within the file.
#include <cstdint>
#include <cstring>
#include <string>

#include "qk_fuzz.h"
#include "rtbase/file.h"
#include "rtbase/textfile.h"

namespace {

constexpr std::size_t kMaxInput = 512;

constexpr rtbase::DWORD kHigh = 40;  // buffers of 41 characters: long lines and items come in pieces

constexpr char kGuard = 0x5A;
// Reads of one input: enough to reach the end of most inputs, few enough
// that an input runs in well under a millisecond.
constexpr std::size_t kMaxReads = 128;

// The reads write at most high + 1 characters: the character after them
// is a guard that must stay as it was.
template <class C> bool Guarded(const C (&s)[kHigh + 2]) { return s[kHigh + 1] == C(kGuard); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader reads a character at a time: inputs are kept short so
  // that a run gets through many of them.
  if (size > kMaxInput) size = kMaxInput;
  static qk_fuzz::Folder folder("qk_fuzz_text");
  const std::string path = folder.Write("text.txt", data, size);
  rtbase::HFILE h = rtbase::FileOpenRead(rtbase::DWORD(path.size()), path.c_str(), rtbase::FILE_SHARE_READ_);
  QK_FUZZ_CHECK(h != rtbase::INVALID_FILE);

  const bool unicode = rtbase::FileIsUnicode(h);
  const bool marked = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
  QK_FUZZ_CHECK(unicode == (marked || (size >= 2 && data[1] == 0)));
  QK_FUZZ_CHECK(rtbase::FileGetPos(h) == (marked ? 2u : 0u));

  // The order of reads comes from the input's bytes, so one input always
  // reads the same way.
  std::size_t choice = 0;
  for (std::size_t step = 0; step < kMaxReads && !rtbase::FileAtEnd(h); ++step) {
    const std::uint8_t how = size ? data[choice++ % size] : 0;
    const rtbase::DWORD before = rtbase::FileGetPos(h);
    bool ok = false;
    if (unicode) {
      char16_t s[kHigh + 2];
      s[kHigh + 1] = kGuard;
      switch (how % 4) {
        case 0: rtbase::RdStrW(h, kHigh, s); QK_FUZZ_CHECK(Guarded(s)); break;
        case 1: rtbase::RdItemW(h, kHigh, s); QK_FUZZ_CHECK(Guarded(s)); break;
        case 2: (void)rtbase::RdLngRealW(h, ok); break;
        default: (void)rtbase::RdCharW(h); break;
      }
    } else {
      char s[kHigh + 2];
      s[kHigh + 1] = kGuard;
      switch (how % 4) {
        case 0: rtbase::RdStr(h, kHigh, s); QK_FUZZ_CHECK(Guarded(s)); break;
        case 1: rtbase::RdItem(h, kHigh, s); QK_FUZZ_CHECK(Guarded(s)); break;
        case 2: (void)rtbase::RdInt32(h, ok); break;
        default: (void)rtbase::RdChar(h); break;
      }
    }
    const rtbase::DWORD after = rtbase::FileGetPos(h);
    QK_FUZZ_CHECK(after >= before && after <= size);
  }
  rtbase::FileClose(h);
  return 0;
}
