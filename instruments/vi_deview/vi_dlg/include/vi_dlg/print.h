// The print setup of a viewer: how the time span of a page is chosen, the
// first page number, the fitting to the paper, and a header and a footer
// of three parts (left, middle, right) of up to two lines in their own
// fonts. The source block print_setup (header / footer with left_part,
// middle_part, righ_part, spelled so), its settings form, the texts by
// name ("header"/"footer", the part, "1"/"2") and the heights measured
// before a printout.
//
// Ownership: the record holds font handles that the chart model's font
// keeper owns (vi_dlg/fonts.h). Threads: GUI thread. Errors: the source
// readers fail with "E012: ", "E013: " or "E014: ", the message and the
// token, or a value reader's text; the settings readers never fail.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vgr.h"

namespace qk_vinst {
class CInstrument;
}
namespace vchtool {
class CSettingsFile;
}

namespace vi_dlg {

class CFontKeeper;

using qk::DWORD;
using qk::INT;

inline constexpr DWORD kPrintLines = 3;
inline constexpr DWORD kPrintParts = 3;
inline constexpr double kDefaultPrintInterval = 60.0;

struct CPrintLine {
  char Text[256] = {};
  vgr::HFONT Font = vgr::DefaultFont();
  bool IsEmpty() const;
};

struct CPrintPart {
  CPrintLine Lines[kPrintLines];
  bool IsEmpty() const;
};

struct CHeaderFooter {
  std::uint8_t Visible = 0;
  CPrintPart Parts[kPrintParts];  // left, middle, right
  INT RowHeights[kPrintLines] = {};
};

// The print interval types: what the viewer shows, a fixed length up to
// the last data, or an interval the user chooses when the print starts.
inline constexpr DWORD kPrintIntervalDefault = 0;
inline constexpr DWORD kPrintIntervalFixed = 1;
inline constexpr DWORD kPrintIntervalUser = 2;

struct CPrintSetup {
  DWORD Zooming = 0;  // 0 proportion, 1 maximize
  DWORD FirstPageNumber = 1;
  DWORD IntervalType = kPrintIntervalDefault;
  double TimeInterval = kDefaultPrintInterval;
  CHeaderFooter Header;
  CHeaderFooter Footer;
  INT PrintOffsets[2] = {0, 0};
  INT HeaderHeight = 0;
  INT FooterHeight = 0;
  DWORD PageCounter = 0;
  char DateText[32] = {};
  char TimeText[32] = {};
  // The print option byte: bit 0 prints the page turned (landscape).
  std::uint8_t PrintOption = 0;

  static bool IsHeaderFooterEmpty(const CHeaderFooter& hf);
  bool IsDefault() const;
  void MeasureHeaderFooter();
};

bool GetPrintText(const CPrintSetup& setup, const char* part, const char* section, const char* line, DWORD high,
                  char* text);
bool SetPrintText(CPrintSetup& setup, const char* part, const char* section, const char* line, const char* text);

bool ReadPrintSetupBlock(qk_vinst::CInstrument* in, const char* endKeyword, CPrintSetup& setup, CFontKeeper& fonts,
                         DWORD errHigh, char* err);
bool ReadHeaderFooterBlock(qk_vinst::CInstrument* in, const char* endKeyword, CHeaderFooter& hf, CFontKeeper& fonts,
                           DWORD errHigh, char* err);
bool ReadPartBlock(qk_vinst::CInstrument* in, const char* endKeyword, CPrintPart& part, CFontKeeper& fonts,
                   DWORD errHigh, char* err);

// The date of jd in the date picture of the user's locale order, and the
// time of day of jd in the picture (an empty picture: the default form),
// into text (high + 1); an empty text when it does not fit.
void FormatLocaleDate(double jd, DWORD high, char* text);
void FormatDayTime(const char* picture, double jd, DWORD high, char* text);
// The time picture of printed pages and of the page dialog's sample.
inline constexpr char kPrintTimePicture[] = "HH:mm:ss";

// The placeholders of a header or footer line, each replaced at its first
// occurrence only: "#" the page, "@D" the date, "@T" the time and, where a
// file name is given, "@N" the file name part of its path. The text is
// expanded into a bounded buffer (outHigh + 1): what does not fit is cut,
// and the text is always terminated.
void ExpandPlaceholders(DWORD textHigh, const char* text, const char* page, const char* date, const char* time,
                        const char* fileName, DWORD outHigh, char* out);
// A line of the setup expanded as printed (the page counter, the setup's
// date and time texts); FALSE, and an empty text, for an empty line.
bool ExpandPrintLine(const CPrintSetup& setup, const CPrintLine& line, const char* fileName, DWORD outHigh,
                     char* out);
// The justifications of the three parts of a printed line.
inline constexpr DWORD kPrintJustify[kPrintParts] = {130, 132, 136};
// Paints a part's lines into the open context from y across width: each
// line that is not empty in its font at the height of its row, then y
// moves down by the row height + 5 (not after the third line); an empty
// line moves nothing. Gives the y after.
INT PrintPart(const CPrintSetup& setup, const CHeaderFooter& hf, DWORD part, INT y, INT width, const char* fileName);

// The settings form: the print_setup block at the indentation, and its
// reading after the block line (up to end_print_setup).
void WritePrintSetupSettings(const CPrintSetup& setup, vchtool::CSettingsFile& file, DWORD indent);
void ReadPrintSetupSettings(CPrintSetup& setup, vchtool::CSettingsFile& file, CFontKeeper& fonts);

}  // namespace vi_dlg
