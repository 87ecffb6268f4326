// The trend viewer instrument's section (vi_tvi/viewer_instrument.h): its
// keywords and the sub-sections odbc, print, statistics, item and colors,
// read straight into the viewer; the column-name check while ODBC is off;
// the archive mask completed at the end.
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "dv_trend/sources.h"
#include "dv_trend/trendview.h"
#include "qk_err/record.h"
#include "qk_keyw/keywords.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"
#include "vi_frame/reading.h"
#include "vi_tvi/texts.h"
#include "vi_tvi/viewer_instrument.h"

namespace vi_tvi {

namespace {

using vi_frame::Refuse;
using vi_frame::TextHigh;

// The High limits give the highest index of a text, so a limit of 63 goes with a buffer of 64
// bytes, as in the word buffers below declared with kWordHigh + 1.
constexpr DWORD kColumnHigh = 63;
constexpr DWORD kSerieNameHigh = 127;
constexpr DWORD kLabelHigh = 79;
constexpr DWORD kUnitsHigh = 63;
constexpr DWORD kLoginHigh = 79;
constexpr DWORD kStatLabelHigh = 31;
// The longest dBase column name.
constexpr std::size_t kDbfNameLength = 10;
// The viewer's kind of a numeric series.
constexpr std::int32_t kNumericSerie = 2;
constexpr char kDbfExt[] = "DBF";
// Thousandths of the page setup's unit.
constexpr double kPerUnit = 1000.0;
// Used in both directions by SetPageMargins, as a divisor for centimetres into inches and as a
// factor for inches into centimetres.
constexpr double kCmPerInch = 2.54;

// Works in place and keeps the length, so it needs no buffer limit. The cast matters because
// toupper is undefined for the negative values a plain char may hold.
void Upper(char* text) {
  for (; *text != 0; ++text) *text = char(std::toupper(static_cast<unsigned char>(*text)));
}

}  // namespace

// --- Column names ------------------------------------------------------------------------------

bool CTrendViewerInstrument::CheckItemName(char* name, DWORD high, char* err) {
  // The caller's text is upper-cased before the tests, so it stays changed even when the name is
  // refused. For example, "temp_1" becomes "TEMP_1" and passes.
  Upper(name);
  const std::size_t length = std::strlen(name);
  if (length == 0) return Refuse(high, err, qk_err::High(_NoItemName), _NoItemName);
  // Exactly 10 characters still pass: "TEMPERATUR" is accepted and "TEMPERATURE", with 11, is
  // refused. A leading digit gets the same message, so "1TEMP" fails here and not in the character
  // test.
  if (length > kDbfNameLength || std::isdigit(static_cast<unsigned char>(name[0])))
    return Refuse(high, err, qk_err::High(_BadItemName), _BadItemName);
  // Lower case needs no range of its own after Upper. A name such as "TEMP-1" is refused here with
  // the message for a bad character.
  for (const char* c = name; *c != 0; ++c)
    if (!((*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_' || *c == '#'))
      return Refuse(high, err, qk_err::High(_BadItemChar), _BadItemChar);
  return true;
}

// --- The section -------------------------------------------------------------------------------

bool CTrendViewerInstrument::ReadSelf(DWORD high, char* err) {
  // The base class reads first. SetDefaults then drops the previous viewer and makes a new one, so
  // nothing from an earlier reading remains in it. The reference v may be bound only after both
  // steps, since an older viewer is gone by then.
  if (!CInstrument::ReadSelf(high, err)) return false;
  SetDefaults();
  if (Viewer == nullptr) return Refuse(high, err, qk_err::High(_NoViewer), _NoViewer);
  dv_trend::CTrendViewer& v = *Viewer;
  // Reads the rest of a "word = text;" entry. The short-circuit chain stops at the first part that
  // fails, which leaves that part's message in err.
  const auto text = [&](DWORD textHigh, char* to, DWORD& ref) {
    return ReadEqu(high, err) && ReadString(high, err, true, textHigh, to, ref) && ReadSemicolon(high, err);
  };
  // The test uses the ODBC state at the moment the entry is read. An odbc block with enable must
  // therefore stand before the column names it is to free from the dBase rules.
  const auto column = [&](char* to, DWORD& ref) {
    if (!text(kColumnHigh, to, ref)) return false;
    return v.odbc.enabled || CheckItemName(to, high, err);
  };
  // The old handle is released only when a new font was really made. A successful read that yields
  // no font leaves the current one in place.
  const auto font = [&](vgr::HFONT& to) {
    vgr::TFontInfoEx info;
    void* made = nullptr;
    if (!ReadEquFont(high, err, info, made)) return false;
    if (made != nullptr) {
      if (to != nullptr) vgr::ReleaseFont(to);
      to = static_cast<vgr::HFONT>(made);
    }
    return true;
  };
  const bool read = ReadSectionEntries(high, err, nullptr, [&](const char* word) {
    const std::string_view w(word);
    if (w == "title") return text(kTitleHigh, v.title, ConstRefs[crTitle]);
    if (w == "legend_title") return text(kTitleHigh, v.legendTitle, ConstRefs[crLegendTitle]);
    if (w == "title_font") return font(v.titleFont);
    if (w == "font") {
      if (!font(v.PGContext->Font)) return false;
      // SetDefaultColors gave the sheet the same font handle as the viewer. The lambda has just
      // released the old one, so without this line the sheet would go on using a released font.
      if (v.statsSheet != nullptr && v.statsSheet->PGContext != nullptr) v.statsSheet->PGContext->Font = v.PGContext->Font;
      return true;
    }
    if (w == "h_grid" || w == "v_grid") {
      // Both words share one path: the word picks the constant's slot first and the viewer's field
      // afterwards. The field is written only after the semicolon was read.
      INT n = 0;
      if (!(ReadEqu(high, err) && ReadInteger(high, err, true, n, ConstRefs[w == "h_grid" ? crHGrid : crVGrid]) &&
            ReadSemicolon(high, err)))
        return false;
      (w == "h_grid" ? v.hGrid : v.vGrid) = DWORD(n);
      return true;
    }
    if (w == "show_grid") {
      BYTE on = 1;
      if (!ReadFlagOrEquBoolean(high, err, true, on, ConstRefs[crShowGrid])) return false;
      v.showGrid = on != 0;
      return true;
    }
    if (w == "grid_style") return ReadEqu(high, err) && ReadLineStyle(high, err, v.gridLine) && ReadSemicolon(high, err);
    if (w == "content") {
      // Read into a local first, so a failed entry leaves the viewer's content bits as they were.
      DWORD bits = 0;
      if (!ReadEquBitset(high, err, bits, TextHigh(isContent), isContent)) return false;
      v.content = bits;
      return true;
    }
    if (w == "file_mask") {
      if (!text(kMaskHigh, ArchiveMask, ConstRefs[crFileMask])) return false;
      // The viewer gets the mask as written, and this is what remains when ODBC is enabled.
      // Otherwise CompleteMask replaces it after the last entry.
      rtbase::StrAssign(dv_trend::kPathHigh, v.fileMask, kMaskHigh, ArchiveMask);
      return true;
    }
    if (w == "graph_length") {
      DWORD n = 0;
      if (!(ReadEqu(high, err) && ReadCardinal(high, err, true, n, ConstRefs[crGraphLength]) && ReadSemicolon(high, err)))
        return false;
      // The minimum itself is allowed. The test comes after the semicolon, so a malformed entry is
      // reported as such and not as a bad length.
      if (n < dv_trend::kMinGraphLength) return Refuse(high, err, qk_err::High(_BadLength), _BadLength);
      v.graphLength = n;
      return true;
    }
    if (w == "date_item_name") return column(v.dateItem, ConstRefs[crDateItem]);
    if (w == "time_item_name") return column(v.timeItem, ConstRefs[crTimeItem]);
    if (w == "odbc") return ReadOdbc(high, err);
    if (w == "print") return ReadPrint(high, err);
    if (w == "statistics") return ReadStatistics(high, err);
    // Each item block adds one series to the viewer, so the word may come many times, while a
    // repeated title or mask just overwrites the earlier value.
    if (w == "item") return ReadItem(high, err);
    if (w == qk_keyw::kwCOLORS) return ReadColors(high, err);
    if (w == "icon") return vi_frame::ReadIgnoredIcon(*this, high, err, kClassName, _ParameterIgnored);
    return vi_frame::RefuseUnknownIdentifier(high, err);
  });
  if (!read) return false;
  // Must wait until all entries are read: an odbc block may follow file_mask, and its enable
  // decides whether the mask is completed at all.
  CompleteMask();
  const DWORD id = GetIdOfName(TextHigh("OnCursorMove#"), "OnCursorMove#", true, 0, nullptr);
  // A missing method is stored as -1, the value ReceiveEvent tests before it invokes anything.
  CursorEvent = id == qk_vinst::kNoMethod ? -1 : INT(id);
  // Comes last because placing also recalculates the statistics column, which needs the statistics
  // entries already read.
  return PlaceViewer(Rect, high, err);
}

// Does nothing with ODBC on or with an empty mask, so an empty mask never turns into a bare
// extension. Otherwise the extension goes into ArchiveMask itself, while the viewer receives the
// full path made from it.
void CTrendViewerInstrument::CompleteMask() {
  if (Viewer == nullptr || Viewer->odbc.enabled || ArchiveMask[0] == 0) return;
  rtbase::PathAddExt(kMaskHigh, ArchiveMask, TextHigh(kDbfExt), kDbfExt);
  const std::string path = PathOf(ArchiveMask, false);
  rtbase::StrAssign(dv_trend::kPathHigh, Viewer->fileMask, DWORD(path.size()), path.c_str());
}

// Tests the token's kind before reading the word, so that a number or a sign gets the message
// about an expected identifier. The word is then looked up in kLineStyles, and style is written
// only on a match; the comparison is exact, including case.
bool CTrendViewerInstrument::ReadLineStyle(DWORD high, char* err, DWORD& style) {
  vtape::TToken t;
  if (!ReadToken(high, err, t, true)) return false;
  if (t.Kind != vtape::tkIdentifier) return vi_frame::RefuseIdentifierExpected(high, err);
  char word[vi_frame::kWordHigh + 1] = "";
  if (!ReadIdentifier(high, err, vi_frame::kWordHigh, word)) return false;
  for (const TLineStyle& s : kLineStyles)
    if (std::strcmp(s.Word, word) == 0) {
      style = s.Code;
      return true;
    }
  return vi_frame::RefuseUnknownKeyword(high, err);
}

// Relies on ReadSelf having refused a missing viewer, as do the other block readers, which use
// Viewer without a test. Entries may come in any order and only end_odbc ends the loop
// successfully.
bool CTrendViewerInstrument::ReadOdbc(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  dv_trend::CODBC& odbc = Viewer->odbc;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    bool ok = true;
    if (w == "end_odbc") return ReadSemicolon(high, err);
    if (w == "enable") {
      ok = ReadSemicolon(high, err);
      // From here on, column and item names are neither checked nor upper-cased, and CompleteMask
      // leaves the file mask alone. No entry of the block switches this back; only a new viewer
      // starts afresh.
      odbc.enabled = true;
    } else if (w == "dsn") {
      ok = ReadEqu(high, err) && ReadString(high, err, true, kMaskHigh, odbc.dataSource, ConstRefs[crDsn]) &&
           ReadSemicolon(high, err);
      // At run time a data source file is found through the redirection,
      // kept as written when it is not found.
      if (ok && Running()) {
        const std::string path = PathOf(odbc.dataSource, true);
        // The limit is kMaskHigh, the same as for the text read, because the path goes back into
        // the same buffer.
        if (!path.empty()) rtbase::StrAssign(kMaskHigh, odbc.dataSource, DWORD(path.size()), path.c_str());
      }
    } else if (w == "user_name") {
      ok = ReadEqu(high, err) && ReadString(high, err, true, kLoginHigh, odbc.userName, ConstRefs[crUserName]) &&
           ReadSemicolon(high, err);
    } else if (w == "password") {
      ok = ReadEqu(high, err) && ReadString(high, err, true, kLoginHigh, odbc.password, ConstRefs[crPassword]) &&
           ReadSemicolon(high, err);
    } else {
      return vi_frame::RefuseUnknownIdentifier(high, err);
    }
    if (!ok) return false;
  }
}

// Most values go straight into the viewer, but the margins wait in Margins until end_print. Their
// conversion depends on units, which may stand after margins in the block.
bool CTrendViewerInstrument::ReadPrint(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  dv_trend::CTrendViewer& v = *Viewer;
  bool marginsGiven = false;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    DWORD literal = qk_vinst::kLiteralConst;
    bool ok = true;
    if (w == "end_print") {
      if (!ReadSemicolon(high, err)) return false;
      // Without a margins entry the page setup is not touched, even if units or graph were given.
      if (marginsGiven) SetPageMargins(Margins);
      return true;
    }
    if (w == "margins") {
      ok = ReadEqu(high, err);
      // Reads four numbers with commas between them: the comma is asked for before each number
      // except the first. In the section the order is left, right, top, bottom.
      for (int i = 0; ok && i < 4; ++i)
        ok = (i == 0 || ReadComma(high, err)) && ReadReal(high, err, false, Margins[i], literal);
      ok = ok && ReadSemicolon(high, err);
      marginsGiven = true;
    } else if (w == "graph") {
      ok = ReadEqu(high, err) && ReadReal(high, err, false, v.graphWidth, literal) && ReadComma(high, err) &&
           ReadReal(high, err, false, v.graphDepth, literal) && ReadSemicolon(high, err);
    } else if (w == "units") {
      DWORD index = 0;
      ok = ReadEquIdentifierToCardinal(high, err, index, TextHigh(isPrintUnits), isPrintUnits);
      // The word's position in isPrintUnits is added to puInches, so the first word means
      // puInches, and the list must keep the order of the unit constants.
      if (ok) v.units = index + puInches;
    } else if (w == "bw_print" || w == "landscape") {
      BYTE on = 1;
      ok = ReadFlagOrEquBoolean(high, err, true, on, ConstRefs[w == "bw_print" ? crBwPrint : crLandscape]);
      (w == "bw_print" ? v.bwPrint : v.landscape) = on != 0;
    } else {
      return vi_frame::RefuseUnknownIdentifier(high, err);
    }
    if (!ok) return false;
  }
}

// Converts from the section's unit to the page setup's own unit. When the viewer supplies no page
// setup, the margins stay in Margins only.
void CTrendViewerInstrument::SetPageMargins(const double (&margins)[4]) {
  vgr::TPrintParam* page = Viewer->InitDefaultPrintPageParam();
  if (page == nullptr) return;
  const bool inches = Viewer->units == puInches;
  // Any unit other than puInches counts as centimetres, on both sides. With margins in centimetres
  // and a page in inches, 1.5 gives 1.5 * 1000 / 2.54 = 590.55, stored as 590 because the cast
  // cuts off the fraction. One inch on a centimetre page gives 2540.
  const double factor = page->Unit == puInches ? (inches ? kPerUnit : kPerUnit / kCmPerInch)
                                               : (inches ? kCmPerInch * kPerUnit : kPerUnit);
  // The page setup keeps left, top, right, bottom.
  page->Margin[0] = std::int32_t(margins[0] * factor);
  // Indexes 1 and 2 are crossed on purpose of the two orders: the section's second number is the
  // right margin, which the page setup keeps third. The defaults 1.5, 1.5, 2.0, 2.0 thus arrive as
  // 1.5, 2.0, 1.5, 2.0.
  page->Margin[2] = std::int32_t(margins[1] * factor);
  page->Margin[1] = std::int32_t(margins[2] * factor);
  page->Margin[3] = std::int32_t(margins[3] * factor);
}

// Here the keyword itself names the statistic, and the viewer turns it into an index. The entry
// then holds four values: shown, title, width and decimals.
bool CTrendViewerInstrument::ReadStatistics(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  dv_trend::CTrendViewer& v = *Viewer;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    if (std::strcmp(word, "end_statistics") == 0) return ReadSemicolon(high, err);
    DWORD index = 0;
    // The second test guards the instrument's own arrays, which have kStatisticCount places
    // whatever index the viewer returns.
    if (!v.GetStatisticValueIndex(TextHigh(word), word, index) || index >= kStatisticCount)
      return vi_frame::RefuseUnknownIdentifier(high, err);
    DWORD* refs = StatisticConsts[index];
    dv_trend::TStatColumn& column = v.stats[index];
    if (!(ReadEqu(high, err) && ReadBoolean(high, err, true, StatisticShown[index], refs[scShown]) &&
          ReadComma(high, err) && ReadString(high, err, true, kStatLabelHigh, column.label, refs[scTitle]) &&
          ReadComma(high, err) && ReadCardinal(high, err, true, column.width, refs[scWidth]) && ReadComma(high, err) &&
          ReadCardinal(high, err, true, column.precision, refs[scDecimals]) && ReadSemicolon(high, err)))
      return false;
    // One bit for each statistic: index 3 sets the value 8. SetDefaults starts the mask at 0, so
    // statistics that are not mentioned stay hidden.
    if (StatisticShown[index]) v.statsVisible |= 1u << index;
  }
}

// Builds the series apart from the viewer and appends it only when end_item finds it complete.
// Until then this method owns it, so each way out other than that one must release it.
bool CTrendViewerInstrument::ReadItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  // Made as the viewer's list makes its elements, and released the same way.
  auto* serie = utilkit::StorageNew<dv_trend::CSerieDescriptor>();
  const auto release = [&] {
    void* p = serie;
    rtbase::StorageFree(p);
  };
  const auto fail = [&] {
    release();
    return false;
  };
  // For errors found here. Where a called reader has already filled err, fail is used instead, so
  // that its message is kept.
  const auto refuse = [&](DWORD textHigh, const char* text) {
    release();
    return Refuse(high, err, textHigh, text);
  };
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return fail();
    const std::string_view w(word);
    DWORD noConst = qk_vinst::kLiteralConst;
    bool ok = true;
    if (w == "end_item") {
      if (!ReadSemicolon(high, err)) return fail();
      // Checked at the end because the entries may come in any order and the name entry may be
      // absent altogether.
      if (serie->itemName[0] == 0) return refuse(qk_err::High(_NoItemName), _NoItemName);
      // Equal limits are refused too, so 0 to 0 fails. Written as a negated comparison, it also
      // refuses a limit that is not a number.
      if (!(serie->rangeFrom < serie->rangeTo)) return refuse(qk_err::High(_BadRange), _BadRange);
      serie->itemType = kNumericSerie;
      // The list takes over the series here, so it must not be released after this line.
      Viewer->series.Append(serie);
      return true;
    }
    if (w == "name") {
      ok = ReadEqu(high, err) && ReadString(high, err, true, kSerieNameHigh, serie->itemName, noConst) &&
           ReadSemicolon(high, err);
      if (ok && !Viewer->odbc.enabled) {
        // Runs before the search for duplicates, so with ODBC off "temp" and "TEMP" count as the
        // same name. With ODBC on, names are compared as written.
        if (!CheckItemName(serie->itemName, high, err)) return fail();
      }
      // The series being read is not in the list yet, so it cannot clash with itself.
      for (vlist::CListElem* e = Viewer->series.first; ok && e != nullptr; e = e->next)
        if (std::strcmp(static_cast<dv_trend::CSerieDescriptor*>(e)->itemName, serie->itemName) == 0)
          return refuse(qk_err::High(_NameUsed), _NameUsed);
    } else if (w == "dec_places") {
      DWORD n = 0;
      ok = ReadEqu(high, err) && ReadCardinal(high, err, true, n, noConst) && ReadSemicolon(high, err);
      // Stored even if the read failed, which does no harm: the failure below releases the whole
      // series.
      serie->precision = std::int32_t(n);
    } else if (w == "label") {
      ok = ReadEqu(high, err) && ReadString(high, err, true, kLabelHigh, serie->label, noConst) &&
           ReadSemicolon(high, err);
    } else if (w == "units") {
      ok = ReadEqu(high, err) && ReadString(high, err, true, kUnitsHigh, serie->units, noConst) &&
           ReadSemicolon(high, err);
    } else if (w == "range_from" || w == "range_to") {
      ok = ReadEqu(high, err) &&
           ReadReal(high, err, false, w == "range_from" ? serie->rangeFrom : serie->rangeTo, noConst) &&
           ReadSemicolon(high, err);
    } else if (w == "color") {
      DWORD color = 0;
      ok = ReadEquColor(high, err, color);
      serie->color = color;
    } else if (w == "line_style") {
      // Two styles are required, the first for the screen and the second for printing.
      DWORD screen = 0, print = 0;
      ok = ReadEqu(high, err) && ReadLineStyle(high, err, screen) && ReadComma(high, err) &&
           ReadLineStyle(high, err, print) && ReadSemicolon(high, err);
      serie->screenLine = screen;
      serie->printLine = print;
    } else if (w == "status") {
      DWORD bits = 0;
      ok = ReadEquBitset(high, err, bits, TextHigh(isItemStatus), isItemStatus);
      serie->status = bits;
    } else {
      // The shared refusal knows nothing of the series, so it has to be released by hand first.
      release();
      return vi_frame::RefuseUnknownIdentifier(high, err);
    }
    if (!ok) return fail();
  }
}

// Entries take effect one by one, so colours read before a faulty entry stay set.
bool CTrendViewerInstrument::ReadColors(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    if (std::strcmp(word, qk_keyw::kwEND_COLORS) == 0) return ReadSemicolon(high, err);
    vgr::TColor* target = NamedColor(word);
    // Also reached for the sheet, line and value colours when the viewer has no statistics sheet
    // context.
    if (target == nullptr) return vi_frame::RefuseUnknownKeyword(high, err);
    DWORD color = 0;
    if (!ReadEquColor(high, err, color)) return false;
    *target = color;
    // The area behind the statistics has its own context, so it must be given the border colour
    // separately. InstrumentSetColor does the same for changes at run time.
    if (target == &Viewer->borderColor && Viewer->statsScroller != nullptr &&
        Viewer->statsScroller->PGContext != nullptr)
      Viewer->statsScroller->PGContext->PaperColor = color;
  }
}

}  // namespace vi_tvi
