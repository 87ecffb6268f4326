// The buffer of identifiers that the source editor shows in colours: the
// records of names with a colour index each, filled from a list of the
// caller's, from a built-in list of marker words and from a text file, and
// handed to a text view.
//
// Layout of the block: records of 1 byte length n, 1 byte colour index,
// the n characters and a zero byte; after the last record a zero byte (a
// record of length 0). Colour index 255 stands for the colour value 255
// itself, any other index for an entry of the caller's colour table.
//
// Ownership: the buffer owns its block; a text view filled from it keeps
// pointers to the names, so the buffer must outlive the view's use of
// them. Threads: the GUI thread (text views). Errors: a file that cannot
// be opened adds nothing; names are cut at 255 characters and indices
// keep their low 8 bits.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace dv_note {
class CTextView;
}

namespace qk_tool {

using qk::DWORD;

// The caller's colours by index.
inline constexpr DWORD kColorTableSize = 256;
using TColorArray = DWORD[kColorTableSize];
// The index that stands for the colour value 255 itself.
inline constexpr std::uint8_t kOwnColorIndex = 255;
inline constexpr DWORD kInternalKeywordCount = 17;

class CColoredStringBuffer {
 public:
  CColoredStringBuffer() = default;
  ~CColoredStringBuffer() { Done(); }
  CColoredStringBuffer(const CColoredStringBuffer&) = delete;
  CColoredStringBuffer& operator=(const CColoredStringBuffer&) = delete;

  void Done();
  // Grows the block (to the used length + count + 255) when the used
  // length + count reaches its capacity.
  void ReserveSpace(DWORD count);
  // Appends a record and the closing zero; an empty name adds nothing.
  void AddId(DWORD high, const char* name, std::uint8_t colorIndex);
  // The built-in marker words, each with index 255.
  void AppendInternalKeywords();
  // One record per line that is neither empty nor begins with ";": the
  // first item (items separated by blanks and commas) is the name, the
  // second the index (empty 0, "-" 255, else decimal, low 8 bits). A
  // relative name is taken from the run directory.
  void AppendFromTextFile(DWORD high, const char* fileName);
  // Replaces the view's coloured identifiers with the records.
  void FillIntoTextView(dv_note::CTextView* textView, const TColorArray& colors);

  // The block as it stands: the records and the closing zero.
  const char* Data() const { return data_; }
  DWORD Used() const { return used_; }
  DWORD Capacity() const { return capacity_; }

 private:
  char* data_ = nullptr;
  DWORD capacity_ = 0;
  DWORD used_ = 0;  // the records, without the closing zero
};

}  // namespace qk_tool
