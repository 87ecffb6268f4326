// The viewers' print setup: defaults and tests, texts by name, the heights
// of header and footer, the source block and the settings form.
#include "vi_dlg/print.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "qk_err/messages.h"
#include "qk_net/utc.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "vchtool/duration.h"
#include "vchtool/font.h"
#include "vchtool/settings.h"
#include "vi_dlg/fonts.h"
#include "vi_dlg/names.h"
#include "vi_dlg/readers.h"
#include "views/vtape.h"

namespace vi_dlg {

namespace {

// Holds the rules for a print setup's header and footer lines. The source readers go down one
// level for a nested block and refuse unknown words; the settings readers walk keys from a shared
// file position and pass over unknown ones. Printing depends on order: MeasureHeaderFooter comes
// first, since it sets the page counter, the date and time texts and the row heights that
// ExpandPrintLine and PrintPart use. Loaded fonts go to a CFontKeeper together with the field they
// are meant for.
constexpr char kPartNames[kPrintParts][12] = {"left_part", "middle_part", "righ_part"};
constexpr char kPrintIntervalTypes[] = "default;fixed;user";
constexpr DWORD kPrintWordHigh = 255;
constexpr DWORD kValueHigh = vchtool::kSettingsValueChars;
constexpr INT kRowGap = 5;
constexpr INT kBlockGap = 10;
constexpr DWORD kTextHigh = 255;

// Writers and readers build the closing word of a nested block here and so agree on it: "header"
// is closed by "end_header".
std::string EndOf(const char* word) { return std::string("end_") + word; }

CHeaderFooter* PartOf(CPrintSetup& s, std::string_view part) {
  if (part == "header") return &s.Header;
  if (part == "footer") return &s.Footer;
  return nullptr;
}

INT SectionIndex(std::string_view section) {
  for (INT k = 0; k < INT(kPrintParts); ++k)
    if (section == kPartNames[k]) return k;
  return -1;
}

INT LineIndex(std::string_view line) { return line == "1" ? 0 : line == "2" ? 1 : -1; }

// Finds a line by its three names, where line "2" is Lines[1]. Null when one of the names is
// unknown, so GetPrintText and SetPrintText return false before they touch a text.
CPrintLine* Line(CPrintSetup& s, const char* part, const char* section, const char* line) {
  CHeaderFooter* hf = PartOf(s, part);
  const INT p = SectionIndex(section), l = LineIndex(line);
  return hf != nullptr && p >= 0 && l >= 0 ? &hf->Parts[p].Lines[l] : nullptr;
}

// Adds up the rows that have text. A row is as tall as the tallest font among its parts with text,
// so lines side by side share one height. Rows of 14 and 12 give 14 + 5 + 12 + 5 + 10 = 46; a
// visible block without text stays at 0, with no gaps added.
void Measure(CHeaderFooter& hf, INT& height) {
  height = 0;
  if (hf.Visible == 0) return;
  for (DWORD r = 0; r < kPrintLines; ++r) {
    INT row = 0;
    for (const CPrintPart& p : hf.Parts)
      if (p.Lines[r].Text[0] != 0) row = std::max(row, INT(vgr::GetTextD(p.Lines[r].Font)));
    hf.RowHeights[r] = row;
    if (row > 0) height += row + kRowGap;
  }
  if (height > 0) height += kBlockGap;
}

// A token that is no key of a print block: "Exxx: ", the message, the token.
bool Refuse(DWORD errHigh, char* err, const char* code, const vtape::TToken& t) {
  return CodedError(errHigh, err, code, qk_err_::_Expected_identifier, std::string(t.Text, t.Length).c_str());
}

bool ReadFont(qk_vinst::CInstrument* in, DWORD errHigh, char* err, vgr::HFONT& field, CFontKeeper& fonts) {
  vgr::TFontInfoEx info;
  void* font = nullptr;
  if (!in->ReadEquFont(errHigh, err, info, font)) return false;
  fonts.Take(field, static_cast<vgr::HFONT>(font));
  return true;
}

}  // namespace

// A line without text but with another font is not empty, so a font choice alone makes IsDefault
// false.
bool CPrintLine::IsEmpty() const { return Text[0] == 0 && Font == vgr::DefaultFont(); }

bool CPrintPart::IsEmpty() const {
  return std::all_of(std::begin(Lines), std::end(Lines), [](const CPrintLine& l) { return l.IsEmpty(); });
}

bool CPrintSetup::IsHeaderFooterEmpty(const CHeaderFooter& hf) {
  return hf.Visible == 0 && std::all_of(std::begin(hf.Parts), std::end(hf.Parts), [](const CPrintPart& p) {
           return p.IsEmpty();
         });
}

// The heights take part in the test, so a setup measured with visible text is not a default one.
// RowHeights, PageCounter and the date and time texts are not looked at.
bool CPrintSetup::IsDefault() const {
  return IntervalType == 0 && TimeInterval == kDefaultPrintInterval && Zooming == 0 && PrintOffsets[0] == 0 &&
         PrintOffsets[1] == 0 && HeaderHeight == 0 && FooterHeight == 0 && FirstPageNumber == 1 &&
         IsHeaderFooterEmpty(Header) && IsHeaderFooterEmpty(Footer);
}

// Has to run before printing: it puts the page counter back to the first page and measures both
// blocks. One reading of the clock serves the date and the time, so they cannot fall on different
// sides of midnight.
void CPrintSetup::MeasureHeaderFooter() {
  PageCounter = FirstPageNumber;
  const double now = qk_def::GetCurrentJD();
  FormatLocaleDate(now, sizeof DateText - 1, DateText);
  FormatDayTime(kPrintTimePicture, now, sizeof TimeText - 1, TimeText);
  Measure(Header, HeaderHeight);
  Measure(Footer, FooterHeight);
}

// When formatting fails the text becomes an empty string. Callers pass the size of the buffer less
// one as high.
void FormatLocaleDate(double jd, DWORD high, char* text) {
  char mask[80] = {};
  vchtool::GetLocaleDateMask(sizeof mask - 1, mask);
  if (!vchtool::FormatDate(mask, jd, high, text)) text[0] = 0;
}

void FormatDayTime(const char* picture, double jd, DWORD high, char* text) {
  if (!vchtool::FormatDateTime(picture, jd, false, true, high, text)) text[0] = 0;
}

bool GetPrintText(const CPrintSetup& setup, const char* part, const char* section, const char* line, DWORD high,
                  char* text) {
  const CPrintLine* l = Line(const_cast<CPrintSetup&>(setup), part, section, line);
  if (l == nullptr) return false;
  rtbase::StrAssign(high, text, sizeof l->Text - 1, l->Text);
  return true;
}

bool SetPrintText(CPrintSetup& setup, const char* part, const char* section, const char* line, const char* text) {
  CPrintLine* l = Line(setup, part, section, line);
  if (l == nullptr) return false;
  vchtool::SetText(l->Text, text);
  return true;
}

// --- Source form ---------------------------------------------------------------------------

bool ReadPartBlock(qk_vinst::CInstrument* in, const char* endKeyword, CPrintPart& part, CFontKeeper& fonts,
                   DWORD errHigh, char* err) {
  // Takes one keyword and its value per round, in any order, until the end word and its semicolon.
  // Plain words fill Lines[0], those with _2 fill Lines[1].
  for (;;) {
    vtape::TToken t;
    if (!in->ReadToken(errHigh, err, t, false)) return true;
    const std::string_view w(t.Text, t.Length);
    DWORD constElem = kNoConstant;
    bool ok = false;
    if (w == endKeyword) return in->ReadSemicolon(errHigh, err);
    if (w == "text")
      ok = ReadEquString(in, errHigh, err, true, kTextHigh, part.Lines[0].Text, constElem);
    else if (w == "text_2")
      ok = ReadEquString(in, errHigh, err, true, kTextHigh, part.Lines[1].Text, constElem);
    else if (w == "font")
      ok = ReadFont(in, errHigh, err, part.Lines[0].Font, fonts);
    else if (w == "font_2")
      ok = ReadFont(in, errHigh, err, part.Lines[1].Font, fonts);
    else
      return Refuse(errHigh, err, "E014: ", t);
    if (!ok) return false;
  }
}

bool ReadHeaderFooterBlock(qk_vinst::CInstrument* in, const char* endKeyword, CHeaderFooter& hf, CFontKeeper& fonts,
                           DWORD errHigh, char* err) {
  for (;;) {
    vtape::TToken t;
    if (!in->ReadToken(errHigh, err, t, false)) return true;
    const std::string word(t.Text, t.Length);
    if (word == endKeyword) return in->ReadSemicolon(errHigh, err);
    bool ok = false;
    if (word == "visible") {
      DWORD constElem = kNoConstant;
      ok = ReadEquBoolean(in, errHigh, err, true, hf.Visible, constElem);
    } else if (const INT p = SectionIndex(word); p >= 0) {
      // The end word is a temporary that lives until this whole expression is done, so its pointer
      // stays valid for the nested reader, which runs only if the block start was read.
      ok = in->ReadBlockStart(errHigh, err) &&
           ReadPartBlock(in, EndOf(word.c_str()).c_str(), hf.Parts[p], fonts, errHigh, err);
    } else {
      return Refuse(errHigh, err, "E013: ", t);
    }
    if (!ok) return false;
  }
}

bool ReadPrintSetupBlock(qk_vinst::CInstrument* in, const char* endKeyword, CPrintSetup& setup, CFontKeeper& fonts,
                         DWORD errHigh, char* err) {
  for (;;) {
    vtape::TToken t;
    if (!in->ReadToken(errHigh, err, t, false)) return true;
    const std::string word(t.Text, t.Length);
    if (word == endKeyword) return in->ReadSemicolon(errHigh, err);
    char value[kPrintWordHigh + 1] = {};
    DWORD constElem = kNoConstant;
    bool ok = false;
    if (word == "zooming") {
      ok = ReadEquIdentifier(in, errHigh, err, kPrintWordHigh, value);
      if (ok) TextToZooming(kPrintWordHigh, value, setup.Zooming);
    } else if (word == "print_interval_type") {
      ok = ReadEquIdentifier(in, errHigh, err, kPrintWordHigh, value);
      if (ok) TextToIntervalType(kPrintWordHigh, value, setup.IntervalType);
    } else if (word == "time_interval") {
      ok = ReadEquString(in, errHigh, err, true, kPrintWordHigh, value, constElem);
      double seconds = 0;
      // Text that is no duration leaves TimeInterval as it was, and ok stays true, so reading goes
      // on.
      if (ok && vchtool::ParseDurationSec(value, seconds)) setup.TimeInterval = seconds;
    } else if (word == "first_page_number") {
      ok = ReadEquCardinal(in, errHigh, err, true, setup.FirstPageNumber, constElem);
    } else if (word == "header" || word == "footer") {
      ok = in->ReadBlockStart(errHigh, err) &&
           ReadHeaderFooterBlock(in, EndOf(word.c_str()).c_str(), word == "header" ? setup.Header : setup.Footer,
                                 fonts, errHigh, err);
    } else {
      return Refuse(errHigh, err, "E012: ", t);
    }
    if (!ok) return false;
  }
}

// --- Settings form -------------------------------------------------------------------------

namespace {

// The keys written here are the ones ReadPartSettings looks for; a new one has to be added in
// both. Items stand two further in than the block's key and end word.
void WritePartSettings(const char* key, const CPrintPart& part, vchtool::CSettingsFile& file, DWORD indent) {
  file.WriteBlock(key, indent);
  file.WriteItem("text", part.Lines[0].Text, indent + 2);
  file.WriteFont("font", part.Lines[0].Font, indent + 2);
  file.WriteItem("text_2", part.Lines[1].Text, indent + 2);
  file.WriteFont("font_2", part.Lines[1].Font, indent + 2);
  file.WriteBlock(EndOf(key).c_str(), indent);
}

void WriteHeaderFooterSettings(const char* key, const CHeaderFooter& hf, vchtool::CSettingsFile& file, DWORD indent) {
  file.WriteBlock(key, indent);
  file.WriteBool("visible", hf.Visible != 0, indent + 2);
  for (DWORD p = 0; p < kPrintParts; ++p) WritePartSettings(kPartNames[p], hf.Parts[p], file, indent + 2);
  file.WriteBlock(EndOf(key).c_str(), indent);
}

void ReadFontSetting(const char* value, vgr::HFONT& field, CFontKeeper& fonts) {
  fonts.Take(field, vchtool::TextToFont(value));
}

// Reads on from the file's current position and stops after its own end key, which leaves the file
// where the caller's loop goes on. Keys that are absent leave their fields unchanged.
void ReadPartSettings(CPrintPart& part, vchtool::CSettingsFile& file, const std::string& end, CFontKeeper& fonts) {
  char key[vchtool::kSettingsKeyChars + 1] = {}, value[kValueHigh + 1] = {};
  while (file.GetNextKey(sizeof key - 1, key, sizeof value - 1, value)) {
    const std::string_view k(key);
    if (k == end) return;
    if (k == "text") vchtool::SetText(part.Lines[0].Text, static_cast<const char*>(value));
    else if (k == "text_2") vchtool::SetText(part.Lines[1].Text, static_cast<const char*>(value));
    else if (k == "font") ReadFontSetting(value, part.Lines[0].Font, fonts);
    else if (k == "font_2") ReadFontSetting(value, part.Lines[1].Font, fonts);
  }
}

void ReadHeaderFooterSettings(CHeaderFooter& hf, vchtool::CSettingsFile& file, const std::string& end,
                              CFontKeeper& fonts) {
  char key[vchtool::kSettingsKeyChars + 1] = {}, value[kValueHigh + 1] = {};
  while (file.GetNextKey(sizeof key - 1, key, sizeof value - 1, value)) {
    const std::string_view k(key);
    if (k == end) return;
    if (k == "visible") hf.Visible = std::string_view(value) == "true" ? 1 : 0;
    else if (const INT p = SectionIndex(k); p >= 0) ReadPartSettings(hf.Parts[p], file, EndOf(kPartNames[p]), fonts);
  }
}

}  // namespace

void WritePrintSetupSettings(const CPrintSetup& setup, vchtool::CSettingsFile& file, DWORD indent) {
  file.WriteBlock("print_setup", indent);
  // A type above 2 has no name in the list and is written as 0, "default"; the reader likewise
  // maps unknown names to 0.
  file.WriteEnum("print_interval_type", setup.IntervalType <= 2 ? setup.IntervalType : 0, kPrintIntervalTypes, indent + 2);
  file.WriteDuration("time_interval", setup.TimeInterval, indent + 2);
  file.WriteCard("first_page_number", setup.FirstPageNumber, indent + 2);
  WriteHeaderFooterSettings("header", setup.Header, file, indent + 2);
  WriteHeaderFooterSettings("footer", setup.Footer, file, indent + 2);
  file.WriteBlock("end_print_setup", indent);
}

// Works inside the block. The nested readers take the keys up to "end_header" or "end_footer" from
// the same file, so this loop does not see them.
void ReadPrintSetupSettings(CPrintSetup& setup, vchtool::CSettingsFile& file, CFontKeeper& fonts) {
  char key[vchtool::kSettingsKeyChars + 1] = {}, value[kValueHigh + 1] = {};
  while (file.GetNextKey(sizeof key - 1, key, sizeof value - 1, value)) {
    const std::string_view k(key);
    if (k == "end_print_setup") return;
    if (k == "print_interval_type") {
      const std::string_view v(value);
      setup.IntervalType = v == "fixed" ? 1 : v == "user" ? 2 : 0;
    } else if (k == "time_interval") {
      vchtool::TextToDuration(value, kDefaultPrintInterval, setup.TimeInterval);
    } else if (k == "first_page_number") {
      DWORD n = 1;
      vchtool::TextToCard(value, n);
      setup.FirstPageNumber = n;
    } else if (k == "header" || k == "footer") {
      ReadHeaderFooterSettings(k == "header" ? setup.Header : setup.Footer, file, EndOf(key), fonts);
    }
  }
}

namespace {

// Has the same value as kRowGap, so the step between printed rows equals the one Measure counted;
// change the two together.
constexpr INT kPrintLineGap = 5;

// Replaces the first occurrence of a placeholder.
void ReplaceFirstOf(std::string& text, const char* what, const char* with) {
  if (with == nullptr) return;
  const std::size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, std::strlen(what), with);
}

}  // namespace

// Replaces in a fixed order on one string, so later steps also search text put in by earlier ones.
// The file name comes last; a name that contains # or @D is therefore printed as it is. Without a
// file name @N stays in the text. out must hold outHigh characters and the terminator.
void ExpandPlaceholders(DWORD textHigh, const char* text, const char* page, const char* date, const char* time,
                        const char* fileName, DWORD outHigh, char* out) {
  std::string t(text, ::strnlen(text, std::size_t(textHigh) + 1));
  if (!t.empty()) {
    ReplaceFirstOf(t, "#", page);
    ReplaceFirstOf(t, "@D", date);
    ReplaceFirstOf(t, "@T", time);
    if (fileName != nullptr) {
      // Keeps what follows the last slash or backslash: "data/run.x" gives "run.x", and a path
      // that ends in a separator gives an empty name.
      const char* name = fileName;
      for (const char* c = fileName; *c != 0; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
      ReplaceFirstOf(t, "@N", name);
    }
  }
  // Cut to the buffer, and always terminated.
  if (t.size() > outHigh) t.resize(outHigh);
  std::memcpy(out, t.c_str(), t.size() + 1);
}

// Returns false with out empty for a line without text, which PrintPart skips. Page, date and time
// come from the fields that MeasureHeaderFooter fills, not from the clock.
bool ExpandPrintLine(const CPrintSetup& setup, const CPrintLine& line, const char* fileName, DWORD outHigh,
                     char* out) {
  out[0] = 0;
  if (line.Text[0] == 0) return false;
  const std::string page = std::to_string(setup.PageCounter);
  ExpandPlaceholders(sizeof line.Text - 1, line.Text, page.c_str(), setup.DateText, setup.TimeText, fileName,
                     outHigh, out);
  return true;
}

// Draws one part's lines downwards from y. A line without text takes no room: from y = 100 with a
// first row of 14 the second row starts at 119, but at 100 if the first is empty. The last row
// does not move y, so the result can be that row's top and not its bottom. Visible is not looked
// at here.
INT PrintPart(const CPrintSetup& setup, const CHeaderFooter& hf, DWORD part, INT y, INT width, const char* fileName) {
  if (part >= kPrintParts) return y;
  vgr::SetGCTextJustify(kPrintJustify[part]);
  char text[sizeof CPrintLine::Text] = {};
  for (DWORD r = 0; r < kPrintLines; ++r) {
    const CPrintLine& line = hf.Parts[part].Lines[r];
    if (!ExpandPrintLine(setup, line, fileName, sizeof text - 1, text)) continue;
    vgr::SetGCFont(line.Font);
    // The measured height gives this row the same room as in the other parts; at 0, with nothing
    // measured, the line's own font decides.
    const INT row = hf.RowHeights[r] > 0 ? hf.RowHeights[r] : vgr::GetTextD(line.Font);
    vgr::OutTextXYWD(0, y, width, row, sizeof text - 1, text);
    if (r + 1 < kPrintLines) y += row + kPrintLineGap;
  }
  return y;
}

}  // namespace vi_dlg
