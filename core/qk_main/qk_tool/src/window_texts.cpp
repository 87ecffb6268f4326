// Position and window-option texts of instruments.
#include "qk_tool/window_texts.h"

#include <string>

#include "qk_keyw/keywords.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"

namespace qk_tool {

namespace {

constexpr char kSeparator[] = ", ";

// Clearing the buffer first lets both modes end in the same append. A null buffer makes the call
// do nothing.
void StoreWindowText(const std::string& text, bool append, DWORD high, char* buffer) {
  if (buffer == nullptr) return;
  if (!append) rtbase::StrAssign(high, buffer, 0, "");
  rtbase::StrAppend(high, buffer, DWORD(text.size()), text.c_str());
}

}  // namespace

// For 10, 20, 300 and 200 the text is "10, 20, 300, 200", or "10, 20" without the size. When
// appending, no separator is put between the old text and the new one.
void CreatePositionString(qk::INT x, qk::INT y, qk::INT width, qk::INT height, bool withSize, bool append,
                          DWORD high, char* buffer) {
  std::string text = std::to_string(x) + kSeparator + std::to_string(y);
  if (withSize) text += kSeparator + std::to_string(width) + kSeparator + std::to_string(height);
  StoreWindowText(text, append, high, buffer);
}

// A set bit means the operation is allowed, so words are collected for the clear bits, in table
// order. With woMove and woZoom set, the minimize and maximize words remain; with all four set the
// text is empty.
void CreateWinDisableString(DWORD flags, bool append, DWORD high, char* buffer) {
  const struct {
    DWORD Bit;
    const char* Word;
  } kOperations[] = {
      {qk_vinst::woMove, qk_keyw::kwMOVE},
      {qk_vinst::woZoom, qk_keyw::kwZOOM},
      {qk_vinst::woMinimize, qk_keyw::kwMINIMIZE},
      {qk_vinst::woMaximize, qk_keyw::kwMAXIMIZE},
  };
  std::string text;
  for (const auto& op : kOperations) {
    if (flags & op.Bit) continue;
    if (!text.empty()) text += kSeparator;
    text += op.Word;
  }
  StoreWindowText(text, append, high, buffer);
}

}  // namespace qk_tool
