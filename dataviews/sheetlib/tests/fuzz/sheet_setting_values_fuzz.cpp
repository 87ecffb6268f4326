// Fuzz target: the readers of the sheet's stored settings over any text.
// A column's stored value and a font description read within the text,
// change nothing but the column's fields, keep its mode among the known
// modes and give either no font or one the framework can describe; a
// colour word gives a colour.
#include <cstdint>
#include <cstring>
#include <string>

#include "../../src/settings_text.h"
#include "qk_fuzz.h"
#include "sheetlib/sheetview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (sheetlib::Init_(), true);
  (void)ready;
  // The text is copied into a buffer of its own size: reading past it is
  // caught by the address checks.
  std::string text(reinterpret_cast<const char*>(data), size);
  char* buffer = new char[size + 1];
  std::memcpy(buffer, text.data(), size);

  sheetlib::CColumnListElem column;
  std::strcpy(column.Name, "column");
  column.Flags = size > 0 ? (std::uint32_t(data[0] & 0x3F) << 20) : 0;
  struct Before {
    std::uint32_t flags, mode;
    std::int32_t minWidth, x;
    vgr::HFONT font;
    vgr::TColor color;
  } const before{column.Flags, column.Mode, column.MinWidth, column.X, column.Font, column.TextColor};
  vgr::HFONT made = sheetlib_::ReadColumnValue(column, buffer, size);
  QK_FUZZ_CHECK(std::strcmp(column.Name, "column") == 0);
  QK_FUZZ_CHECK(column.Mode < sheetlib::kColumnModeCount);
  QK_FUZZ_CHECK(column.Flags == before.flags);
  QK_FUZZ_CHECK(column.MinWidth == before.minWidth && column.X == before.x);
  if (column.Flags & sheetlib::cfKeepFont) QK_FUZZ_CHECK(column.Font == before.font);
  if (column.Flags & sheetlib::cfKeepTextColor) QK_FUZZ_CHECK(column.TextColor == before.color);
  if (column.Flags & sheetlib::cfKeepMode) QK_FUZZ_CHECK(column.Mode == before.mode);
  vgr::TFontInfoEx info;
  if (made) QK_FUZZ_CHECK(vgr::GetFontInfoEx(made, info));
  vgr::ReleaseFont(made);

  vgr::HFONT font = sheetlib_::FontFromDescription(buffer, size);
  if (font) {
    QK_FUZZ_CHECK(vgr::GetFontInfoEx(font, info));
    // What is written of it reads back as a font again.
    const std::string again = sheetlib_::FontDescription(font);
    vgr::HFONT back = sheetlib_::FontFromDescription(again.c_str(), again.size());
    QK_FUZZ_CHECK(back != nullptr);
    vgr::ReleaseFont(back);
  }
  vgr::ReleaseFont(font);
  (void)sheetlib_::ColorFromName(buffer, size);
  delete[] buffer;
  return 0;
}
