// The settings of the development environment kept from one run to the
// next: the records of the values the main window holds for its own
// sections ("main", "common", "files", "text editor", "visual editor",
// "instruments palette", "inspector", "dialog boxes") beside its state
// words, with the defaults the window starts on, and the reading and
// writing of those sections through the settings store.
//
// Bad values: the store is a text file the user can edit. A value of
// another type or size counts as missing (the store's rule), and so do a
// rectangle whose width or height is not positive, a ratio that is not
// finite or lies outside 0 to 1, and a font text whose face is empty; the
// default stays. Texts are read within 259 characters.
//
// Ownership: the records hold plain values and font handles of the core's
// fonts. Threads: the
// GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "utilkit/rect.h"
#include "views/vgr.h"

namespace qk_tool {
class CIDERegistryScanner;
}
namespace qk_main {
struct TTextData;
}

namespace qke_main {

using qk::DWORD;

class CmainIDE;

// The colours of section "text editor", in the order of its keys.
enum : DWORD {
  tcText, tcPaper, tcString, tcNumber, tcComment, tcMark, tcError, tcLock, tcSystemKeyword, tcProcedureKeyword,
  tcInstrumentKeyword, tcFunctionKeyword, kTextColorCount
};
// A text colour with this top byte follows the system's text colour, a
// paper colour with that top byte the system's window colour.
inline constexpr DWORD kFollowTextColor = 0x08000000;
inline constexpr DWORD kFollowPaperColor = 0x05000000;
inline constexpr DWORD kColorTopByte = 0xFF000000;
inline constexpr DWORD kColorLowBytes = 0x00FFFFFF;

struct TTextSettings {
  DWORD Column = 1;
  DWORD Line = 1;
  double Ratio = 0.75;
  DWORD Colors[kTextColorCount] = {};
  std::string TextFont;     // the font texts read (empty: the defaults)
  std::string WarningFont;
  // The fonts of the source and of the warnings (the core's default text
  // fonts until a font text is read).
  vgr::HFONT TextFontHandle = nullptr;
  vgr::HFONT WarningFontHandle = nullptr;
};

// Section "visual editor": the splits of the page and its trees.
struct TVisualSettings {
  double TreesRatio = 0.25;
  double VisualTreeRatio = 0.5;
  double TimingTreeRatio = 0.25;
};

// Flags of the palette record.
enum : DWORD {
  plMinimized = 1u << 0,
  plMaximized = 1u << 1,
  plStayOnTop = 1u << 2,
  plToolBar = 1u << 3,
  plSmallIcons = 1u << 4,
  plShowText = 1u << 5,
};
struct TPaletteSettings {
  DWORD Flags = plStayOnTop | plToolBar | plShowText;
  vcom::CRect Rect;  // set from the work area
  std::int32_t SpareWidth = 19;
  std::int32_t SpareDepth = 4;
  DWORD ActiveTab = 1;
  DWORD ActiveTree = 1;
  std::uint64_t OpenedItems = 1;
  double UpDownRatio = 0.75;
  double LeftRightRatio = 0.33;
};
inline constexpr std::int32_t kPaletteSide = 400;

// Section "inspector": the inspector host's layout.
struct TInspectorSettings {
  bool MenuBar = true;
  bool ToolBar = true;
  bool VToolBar = true;
  bool StatusBar = true;
  bool Maximized = false;
  bool StayOnTop = true;
  vcom::CRect Rect;
  DWORD Options = 0;
};

// Section "dialog boxes": remembered answers and dialog options.
struct TDialogAnswers {
  DWORD FormatChange = 196;
  DWORD DirectoriesMerge = 209;
  DWORD CrossReference = 0x811E;
};

// The save period that switches the automatic saving off.
inline constexpr DWORD kNoSavePeriod = 0xFFFFFFFF;

// Section "files" beside the window's recent files and project path.
struct TFileSettings {
  DWORD SavePeriod = 3600000;  // ms; kNoSavePeriod: no automatic saving
  bool AutoSave = false;
};

struct TIDESettings {
  vcom::CRect WindowRect;  // the work area until read
  DWORD ActiveContext = 0;
  TTextSettings Text;
  TVisualSettings Visual;
  TPaletteSettings Palette;
  TInspectorSettings Inspector;
  TDialogAnswers Dialogs;
  TFileSettings Files;
  // The one setting QueryIDESettings answers (id 1): the visual editor's
  // colour, from the system window colour.
  std::uint32_t VisualColor = 0;
};
inline constexpr DWORD kQueryVisualColor = 1;
inline constexpr DWORD kQueryValueSize = 4;

// The notifications that let the other parts read and write their own
// sections with the open store (the address of the store is the value),
// and the one that follows reading.
inline constexpr DWORD kNotifyReadSettings = 10;
inline constexpr DWORD kNotifyWriteSettings = 11;
inline constexpr DWORD kNotifySettingsRead = 12;

// The defaults the window starts on (the set-up's); the fonts of the
// records are given back when the window ends (ReleaseSettingsFonts).
void SetDefaultSettings(CmainIDE& ide);
// The built-in text colours (the standard record's; text and paper follow
// the system's colours).
void StandardTextColors(DWORD (&colors)[kTextColorCount]);
void ReleaseSettingsFonts(CmainIDE& ide);
// The text data the source views paint with, from the record of section
// "text editor": its fonts (the record keeps them), the keyword, comment,
// number, string, mark and error colours, text and paper. The coloured
// identifiers stay.
void BuildTextData(const TTextSettings& settings, qk_main::TTextData& data);
// The sections in their order; the readers answer whether the window is
// to be laid out again.
bool ReadSettings(CmainIDE& ide, qk_tool::CIDERegistryScanner& store);
void WriteSettings(CmainIDE& ide, qk_tool::CIDERegistryScanner& store);
// A font text: the face (up to 79 characters), the size, the script (up
// to 31) and "italic"; FALSE for a text without a face.
struct TFontText {
  std::string Face;
  DWORD Size = 0;
  std::string Script;
  bool Italic = false;
};
bool ParseFontText(const std::string& text, TFontText& font);

}  // namespace qke_main
