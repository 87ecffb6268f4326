// The trend viewer instrument's procedures (vi_tvi/viewer_instrument.h):
// the table of 62, their lookup and dispatch onto the viewer, the list the
// procedure browser shows, the paths the application gives, and the fonts
// made from a name, a size and a type.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "dv_trend/sources.h"
#include "dv_trend/trendview.h"
#include "qk_comp/redirection.h"
#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "vi_frame/reading.h"
#include "vi_trace/procedure_table.h"
#include "vi_tvi/viewer_instrument.h"
#include "views/vdate.h"
#include "views/vgdi.h"
#include "views/vgr.h"

namespace vi_tvi {

namespace {

using qk_def::TValue;
using vi_frame::TextHigh;

// Each id is the index of its row in kViewerTable, so enum and table must be kept in the same
// order; a line inserted in one alone would shift the signatures and argument names of all later
// procedures.
enum : DWORD {
  vpClear,
  vpOpen,
  vpSave,
  vpSetDatabase,
  vpSetSQLCommand,
  vpSetContent,
  vpSetTitle,
  vpSetLegendTitle,
  vpSetTitleFont,
  vpSetTitleColor,
  vpSetTitleRGB,
  vpSetLegendFont,
  vpSetLegendColor,
  vpSetLegendRGB,
  vpSetGrid,
  vpSetGridLines,
  vpSetGridColor,
  vpSetGridRGB,
  vpSelectSerieName,
  vpSelectSerieNumber,
  vpGetSelSerieName,
  vpGetSelSerieNumber,
  vpSetSerieName,
  vpSetSerieNumber,
  vpSetSerieRange,
  vpGetSerieRange,
  vpSetSerieColor,
  vpSetSerieRGB,
  vpSetSerieLabel,
  vpUndo,
  vpSetZoom,
  vpGetMaxGraphLength,
  vpSetGraphLength,
  vpSetGraphSampleInterval,
  vpSetGraphTimeInterval,
  vpSetCursor,
  vpMoveCursor,
  vpGetCursorValue,
  vpSetGraphColor,
  vpSetGraphRGB,
  vpSetBorderColor,
  vpSetBorderRGB,
  vpShowStatisticValue,
  vpHideStatisticValue,
  vpGetStatisticValue,
  vpSetSheetColor,
  vpSetSheetRGB,
  vpSetLineColor,
  vpSetLineRGB,
  vpSetValueColor,
  vpSetValueRGB,
  vpSetTimeStamp,
  vpSetPrintParams,
  vpPrint,
  vpShowSettingsBox,
  vpOpenResult,
  vpSaveResult,
  vpSetDatabaseResult,
  vpSetContent7,
  vpGetMaxGraphLengthTo,
  vpGetStatisticValueResult,
  vpSetPaperOrientation,
  kViewerProcedures,
  // The procedure browser lists the ids below this one.
  kListedViewerProcedures = vpOpenResult,
};

// A signature reads name, '#', parameter letters and, if the call returns something, '#' with the
// result letter; '&' marks an argument that is written back. Names may repeat when the parameters
// differ: SetTitleColor takes either "n" or "nnn". The last seven rows can be found and called
// like the others, but the browser stops before them.
const vi_trace::TProcedureEntry kViewerTable[kViewerProcedures] = {
    {"Clear#", ""},
    {"Open#s#l", "Path"},
    {"Save#s#l", "Path"},
    {"SetDatabase#s#l", "Path"},
    {"SetSQLCommand#s#l", "SQLCommand"},
    {"SetContent#llllllll", "Title LeftAxis RightAxis XAxis Legend Values Statistics TimeStamp"},
    {"SetTitle#s", "Title"},
    {"SetLegendTitle#s", "Title"},
    {"SetTitleFont#sns", "FontName FontSize FontType"},
    {"SetTitleColor#n", "Color"},
    {"SetTitleColor#nnn", "R G B"},
    {"SetLegendFont#sns", "FontName FontSize FontType"},
    {"SetLegendColor#n", "Color"},
    {"SetLegendColor#nnn", "R G B"},
    {"SetGrid#l", "On"},
    {"SetGridLines#nn", "Horizontal Vertical"},
    {"SetGridColor#n", "Color"},
    {"SetGridColor#nnn", "R G B"},
    {"SelectSerie#s", "ItemName"},
    {"SelectSerie#n", "ItemNumber"},
    {"GetSelSerie#&s", "ItemName"},
    {"GetSelSerie#&n", "ItemNumber"},
    {"SetSerie#sl", "ItemName Invisible"},
    {"SetSerie#nl", "ItemNumber Invisible"},
    {"SetSerieRange#sRR", "Item RangeFrom RangeTo"},
    {"GetSerieRange#s&R&R#l", "Item RangeFrom RangeTo"},
    {"SetSerieColor#sn", "Item Color"},
    {"SetSerieColor#snnn", "Item R G B"},
    {"SetSerieLabel#ss", "Item Label"},
    {"Undo#", ""},
    {"SetZoom#l", "On"},
    {"GetMaxGraphLength##C", ""},
    {"SetGraphLength#n", "Length"},
    {"SetGraphSampleInterval#nn", "FirstSample LastSample"},
    {"SetGraphTimeInterval#ssss", "FromDate FromTime ToDate ToTime"},
    {"SetCursor#l", "On"},
    {"MoveCursor#ll", "ToLeft ByPage"},
    {"GetCursorValue#s&s&s&R", "Item Date Time Value"},
    {"SetGraphColor#n", "Color"},
    {"SetGraphColor#nnn", "R G B"},
    {"SetBorderColor#n", "Color"},
    {"SetBorderColor#nnn", "R G B"},
    {"ShowStatisticValue#s", "ValueId"},
    {"HideStatisticValue#s", "ValueId"},
    {"GetStatisticValue#ss&R#l", "Item ValueId Value"},
    {"SetSheetColor#n", "Color"},
    {"SetSheetColor#nnn", "R G B"},
    {"SetLineColor#n", "Color"},
    {"SetLineColor#nnn", "R G B"},
    {"SetValueColor#n", "Color"},
    {"SetValueColor#nnn", "R G B"},
    {"SetTimeStamp#ssll", "TimeFormat DateFormat ShowTime ShowDate"},
    {"SetPrintParams#RRRRRRll", "LMargin RMargin TMargin BMargin GraphW GraphD BWPrint Landscape"},
    {"Print#", ""},
    {"ShowSettingsBox#", ""},
    {"Open#s&l", "Path Result"},
    {"Save#s&l", "Path Result"},
    {"SetDatabase#s&l", "Path Result"},
    {"SetContent#lllllll", "Title LeftAxis RightAxis XAxis Legend Values Statistics"},
    {"GetMaxGraphLength#&R", "Length"},
    {"GetStatisticValue#ss&R&l", "Item ValueId Value Result"},
    {"SetPaperOrientation#l", "Landscape"},
};

using vi_trace::kArgumentHigh;
// The "High" limits leave out the closing zero, so buffers are declared one larger.
constexpr DWORD kFormatHigh = 31;
constexpr DWORD kDateTextHigh = 31;
// The event codes of the viewer: its settings dialog and its print command.
constexpr std::uint32_t kSettingsCommand = 1003;
constexpr std::uint32_t kPrintCommand = 502;
// The font record's output precision and quality; points in an inch.
constexpr std::uint8_t kOutPrecision = 4, kQuality = 2;
constexpr INT kPointsPerInch = 72;
// The page setup's landscape flag.
constexpr std::uint32_t kPageLandscape = 1u << 10;

std::string Text(const TValue& v, void* caller) { return vi_trace::ArgumentText(v, caller); }

}  // namespace

// The base class is asked first, so a name it knows wins over the table here. The viewer's own
// procedures are searched only after kNoMethod and only when there is a signature to search for.
DWORD CTrendViewerInstrument::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                                          char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return vi_frame::FindProcedure(kViewerTable, kViewerProcedures, nameHigh, signature, sigHigh, declared);
}

// The inherited procedures come first in the browser; the viewer's own follow if the flags ask for
// methods.
void CTrendViewerInstrument::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  if (flags & qk_vinst::dpMethods) vi_trace::ListProcedures(e, kViewerTable, kListedViewerProcedures);
}

// Ids from kProcedureMethodBase up belong to the base class; below that the low 16 bits are the
// row in kViewerTable. True means the procedure was run, not that it succeeded: a file that does
// not open is reported through the result or the Result argument.
bool CTrendViewerInstrument::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  const DWORD id = methodId & 0xFFFF;
  // The range check has to come before the table is indexed with the id below.
  if (Viewer == nullptr || id >= kViewerProcedures) return false;
  // A call without arguments passes only if the signature has no parameters, that is, if the first
  // '#' is followed by the end ("Clear#") or by another '#' ("GetMaxGraphLength##C"). "Open#s#l"
  // has 's' there and is refused, since RunProcedure would read a[0]. The test needs a '#' in each
  // row.
  if (arguments == nullptr && std::strchr(kViewerTable[id].Signature, '#')[1] != '#' &&
      std::strchr(kViewerTable[id].Signature, '#')[1] != 0)
    return false;
  // The frame is pushed and popped around the run, so nothing may return between the two calls.
  PushStackFrame(false);
  RunProcedure(id, arguments, result);
  PopStackFrame();
  return true;
}

// Turns a name from the application into a path. A text with a colon or backslash anywhere, or a
// leading slash, is taken as a full path and returned unchanged, as is any text when there is no
// redirection. "dir/trend.dbf" has none of these marks and goes through the redirection.
std::string CTrendViewerInstrument::PathOf(const std::string& text, bool existing) {
  const bool given = text.find(':') != std::string::npos || text.find('\\') != std::string::npos ||
                     (!text.empty() && text[0] == '/');
  if (given || PRed == nullptr) return text;
  char path[kMaskHigh + 1] = "";
  const DWORD n = rtbase::StrLength(kMaskHigh, text.c_str());
  // For a file that must exist, a failed search gives an empty string, which Open treats as
  // failure.
  if (existing) return PRed->GetFullPath(n, text.c_str(), kMaskHigh, path) ? path : "";
  // For a file that may not exist yet, an unresolved name is used as given, so saving under a new
  // name still gets a path.
  return PRed->Resolve(n, text.c_str(), kMaskHigh, path) && path[0] != 0 ? path : text;
}

// Runs one procedure on the viewer. The lambdas convert arguments by index and group the repaint
// steps. The id must be a row of kViewerTable, and a must hold as many arguments as its signature
// names, because the cases index it without a check.
bool CTrendViewerInstrument::RunProcedure(DWORD id, TValue* a, TValue& result) {
  dv_trend::CTrendViewer& v = *Viewer;
  const auto flag = [&](DWORD i) { return qk_expr::ValueToBooleanEx(a[i], this) != 0; };
  const auto card = [&](DWORD i) { return qk_expr::ValueToCard32Ex(a[i], this); };
  const auto real = [&](DWORD i) { return qk_expr::ValueToLongRealEx(a[i], this); };
  const auto indexColor = [&](DWORD i) { return qk_expr::ValueColorIndexToColorEx(a[i], this); };
  // Reads three arguments in a row from i on and keeps the low 8 bits of each, so 256 becomes 0
  // and 300 becomes 44.
  const auto rgb = [&](DWORD i) {
    return vgr::MakeRGB(std::uint8_t(card(i)), std::uint8_t(card(i + 1)), std::uint8_t(card(i + 2)));
  };
  // A result given as the call's result or into a Result argument.
  const auto answer = [&](bool ok, TValue* to) {
    // Procedures that exist in two forms share one case: with a target argument the answer goes
    // there and the call's result is left alone, otherwise it becomes the result.
    if (to != nullptr) qk_expr::AssignValueBooleanEx(to, ok, this);
    else qk_def::SetValueBoolean(&result, ok);
  };
  const auto repaintTitle = [&] {
    if (v.content & dv_trend::ctTitle)
      v.InvalidateRect(view::TRect{v.titleRect.x, v.titleRect.y, v.titleRect.width, v.titleRect.height});
  };
  // The rectangle passed is the one the viewer already has; the call is made for the layout inside
  // it, after a font or the set of visible parts has changed.
  const auto relayout = [&] {
    v.NewRect(v.Rect);
    v.InvalidateView();
  };
  const auto repaintGraph = [&] {
    if (v.graphView != nullptr) v.graphView->InvalidateView();
  };
  const auto repaintSheet = [&] {
    // The sheet exists only at times, so both the content bit and the pointer are tested.
    if ((v.content & dv_trend::ctStatistics) && v.statsScroller != nullptr) v.statsScroller->InvalidateView();
  };
  const auto sheetColor = [&](const char* name, vgr::TColor color) {
    if (vgr::TColor* c = NamedColor(name)) *c = color;
    repaintSheet();
  };
  char err[kArgumentHigh + 1] = "";
  switch (id) {
    case vpClear:
      // The default colours are set after Clear and before the repaint, so the emptied view is
      // drawn with them.
      v.Clear();
      SetDefaultColors();
      v.InvalidateView();
      return true;
    case vpOpen:
    case vpOpenResult: {
      const std::string path = PathOf(Text(a[0], this), true);
      // An empty path means the file was not found, and Open is then not called. After a failure
      // the view is not repainted.
      const bool ok = !path.empty() && v.Open(DWORD(path.size()), path.c_str(), kArgumentHigh, err);
      if (ok) v.InvalidateView();
      answer(ok, id == vpOpenResult ? &a[1] : nullptr);
      return true;
    }
    case vpSave:
    case vpSaveResult: {
      const std::string path = PathOf(Text(a[0], this), false);
      answer(v.Save(DWORD(path.size()), path.c_str(), kArgumentHigh, err), id == vpSaveResult ? &a[1] : nullptr);
      return true;
    }
    case vpSetDatabase:
    case vpSetDatabaseResult: {
      const std::string text = Text(a[0], this);
      // With ODBC on, the text is handed over as it stands and is not looked up as a file name;
      // otherwise it goes through PathOf as a path that need not exist.
      const std::string path = v.odbc.enabled ? text : PathOf(text, false);
      answer(v.SetFileMask(DWORD(path.size()), path.c_str()), id == vpSetDatabaseResult ? &a[1] : nullptr);
      return true;
    }
    case vpSetSQLCommand: {
      bool ok = false;
      // Without ODBC the argument is not even read and the answer is false.
      if (v.odbc.enabled) {
        utilkit::TDStringA* command = nullptr;
        qk_expr::ValueToDStringEx(a[0], command, this);
        ok = v.SetSQLCommand(command);
        // Assigning null lets go of the string that the conversion put into this local. It has to
        // follow SetSQLCommand, which is given the same pointer.
        utilkit::DStrAssign(command, nullptr);
      }
      qk_def::SetValueBoolean(&result, ok);
      return true;
    }
    case vpSetContent:
    case vpSetContent7: {
      // The order matches the parameter order in kViewerTable, since argument i switches bits[i].
      constexpr std::uint32_t bits[] = {dv_trend::ctTitle,  dv_trend::ctLeftAxis, dv_trend::ctRightAxis,
                                        dv_trend::ctTimeAxis, dv_trend::ctLegend, dv_trend::ctValues,
                                        dv_trend::ctStatistics, dv_trend::ctTimeStamps};
      const DWORD count = id == vpSetContent ? 8 : 7;
      // The form with seven arguments says nothing about time stamps, so it carries their present
      // bit over; the form with eight starts from 0 and sets everything anew. Seven times false
      // thus leaves ctTimeStamps alone if it was on.
      std::uint32_t content = id == vpSetContent ? 0 : v.content & dv_trend::ctTimeStamps;
      for (DWORD i = 0; i < count; ++i)
        if (flag(i)) content |= bits[i];
      // Statistics are calculated only when they change from hidden to shown. The test needs the
      // old content, while the new one is stored before the calculation so that it runs with
      // statistics already switched on.
      if ((content & dv_trend::ctStatistics) && !(v.content & dv_trend::ctStatistics)) {
        v.content = content;
        v.CalcStatisticsValues();
      }
      v.content = content;
      relayout();
      return true;
    }
    case vpSetTitle:
      qk_expr::ValueToStringEx(a[0], kTitleHigh, v.title, this);
      repaintTitle();
      return true;
    case vpSetLegendTitle:
      qk_expr::ValueToStringEx(a[0], kTitleHigh, v.legendTitle, this);
      if (v.content & dv_trend::ctLegend)
        v.InvalidateRect(view::TRect{v.legendRect.x, v.legendRect.y, v.legendRect.width, v.legendRect.height});
      return true;
    case vpSetTitleFont: {
      // The new font is made first and put into the field before the layout runs, so the layout
      // does not meet the released handle. MakeFont falls back to the default font, which is why
      // its result is not tested here.
      vgr::HFONT font = MakeFont(Text(a[0], this).c_str(), card(1), Text(a[2], this).c_str());
      if (v.titleFont != nullptr) vgr::ReleaseFont(v.titleFont);
      v.titleFont = font;
      if (v.content & dv_trend::ctTitle) relayout();
      return true;
    }
    case vpSetLegendFont: {
      vgr::HFONT font = MakeFont(Text(a[0], this).c_str(), card(1), Text(a[2], this).c_str());
      if (v.PGContext->Font != nullptr) vgr::ReleaseFont(v.PGContext->Font);
      v.PGContext->Font = font;
      // The statistics sheet uses the same handle as the viewer's context. It must be replaced in
      // both, or the sheet would go on drawing with the font just released. The handle is released
      // once, through the viewer's context.
      if (v.statsSheet != nullptr && v.statsSheet->PGContext != nullptr) v.statsSheet->PGContext->Font = font;
      v.CalcStatisticsColumn();
      relayout();
      return true;
    }
    case vpSetTitleColor:
    case vpSetTitleRGB:
      v.titleColor = id == vpSetTitleColor ? indexColor(0) : rgb(0);
      repaintTitle();
      return true;
    case vpSetLegendColor:
    case vpSetLegendRGB:
      v.PGContext->TextColor = id == vpSetLegendColor ? indexColor(0) : rgb(0);
      repaintTitle();
      InvalidateContent();
      return true;
    case vpSetGrid:
      v.showGrid = flag(0);
      repaintGraph();
      return true;
    case vpSetGridLines:
      v.hGrid = DWORD(qk_expr::ValueToInt32Ex(a[0], this));
      v.vGrid = DWORD(qk_expr::ValueToInt32Ex(a[1], this));
      // The layout is renewed even while the grid is hidden, so the new line counts hold when it
      // is switched on later; only the repaint depends on the grid being visible.
      v.NewRect(v.Rect);
      if (v.showGrid) repaintGraph();
      return true;
    case vpSetGridColor:
    case vpSetGridRGB:
      v.PGContext->InkColor = id == vpSetGridColor ? indexColor(0) : rgb(0);
      if (v.showGrid) repaintGraph();
      return true;
    case vpSelectSerieName: {
      const std::string name = Text(a[0], this);
      v.SelectSerieName(DWORD(name.size()), name.c_str());
      return true;
    }
    case vpSelectSerieNumber: v.SelectSerieNumber(card(0)); return true;
    case vpGetSelSerieName:
    case vpGetSelSerieNumber: {
      // The empty name and the 0 are what the caller receives if GetSelSerie fills in nothing; its
      // return value is not used.
      char name[dv_trend::kPathHigh + 1] = "";
      DWORD number = 0;
      (void)v.GetSelSerie(dv_trend::kPathHigh, name, number);
      if (id == vpGetSelSerieName) qk_expr::AssignValueStringEx(&a[0], dv_trend::kPathHigh, name, this);
      else qk_expr::AssignValueCard32Ex(&a[0], number, this);
      return true;
    }
    case vpSetSerieName: {
      const std::string name = Text(a[0], this);
      v.SetSerieName(DWORD(name.size()), name.c_str(), flag(1));
      return true;
    }
    case vpSetSerieNumber: v.SetSerieNumber(card(0), flag(1)); return true;
    case vpSetSerieRange: {
      const std::string name = Text(a[0], this);
      v.SetSerieRange(DWORD(name.size()), name.c_str(), real(1), real(2));
      return true;
    }
    case vpGetSerieRange: {
      const std::string name = Text(a[0], this);
      // Both limits are written back even if the series is not found, starting from 0; the result
      // tells whether they mean anything.
      double from = 0, to = 0;
      const bool ok = v.GetSerieRange(DWORD(name.size()), name.c_str(), from, to);
      qk_expr::AssignValueLongRealEx(&a[1], from, this);
      qk_expr::AssignValueLongRealEx(&a[2], to, this);
      qk_def::SetValueBoolean(&result, ok);
      return true;
    }
    case vpSetSerieColor:
    case vpSetSerieRGB: {
      const std::string name = Text(a[0], this);
      // Argument 0 is the series, so the colour starts at 1: one index, or red, green and blue in
      // 1 to 3.
      v.SetSerieColor(DWORD(name.size()), name.c_str(), id == vpSetSerieColor ? indexColor(1) : rgb(1));
      return true;
    }
    case vpSetSerieLabel: {
      const std::string name = Text(a[0], this), label = Text(a[1], this);
      v.SetSerieLabel(DWORD(name.size()), name.c_str(), DWORD(label.size()), label.c_str());
      return true;
    }
    case vpUndo: v.Undo(); return true;
    // The viewer stores the opposite of the argument: On gives zoomDisabled = false.
    case vpSetZoom: v.zoomDisabled = !flag(0); return true;
    case vpGetMaxGraphLength: qk_def::SetValueCard32(&result, v.GetMaxGraphLen()); return true;
    case vpGetMaxGraphLengthTo: qk_expr::AssignValueCard32Ex(&a[0], v.GetMaxGraphLen(), this); return true;
    case vpSetGraphLength: v.SetGraphLen(card(0)); return true;
    case vpSetGraphSampleInterval: v.SetGraphSampleInterval(card(0), card(1)); return true;
    case vpSetGraphTimeInterval: {
      const std::string texts[] = {Text(a[0], this), Text(a[1], this), Text(a[2], this), Text(a[3], this)};
      // The texts must follow these fixed masks, whatever formats SetTimeStamp has chosen for
      // display. The arguments come as from-date, from-time, to-date, to-time.
      constexpr char kDateMask[] = "dd.mm.yyyy", kTimeMask[] = "hh:mm:ss";
      const auto date = [&](const std::string& t) {
        return dv_trend::StrToDate(TextHigh(kDateMask), kDateMask, DWORD(t.size()), t.c_str());
      };
      const auto time = [&](const std::string& t) {
        return dv_trend::StrToTime(TextHigh(kTimeMask), kTimeMask, DWORD(t.size()), t.c_str());
      };
      v.ReadIntervalData(vdate::TDateTimeRec{date(texts[0]), time(texts[1])},
                         vdate::TDateTimeRec{date(texts[2]), time(texts[3])});
      return true;
    }
    case vpSetCursor: v.SetCursor(flag(0)); return true;
    case vpMoveCursor:
      // The first flag picks the direction, the second whether to go by a page; both directions
      // pass it on.
      if (flag(0)) v.MoveCursorToLeft(flag(1));
      else v.MoveCursorToRight(flag(1));
      return true;
    case vpGetCursorValue: {
      const std::string name = Text(a[0], this);
      std::int32_t date = 0, time = 0;
      double value = 0;
      char dateText[kDateTextHigh + 1] = "", timeText[kDateTextHigh + 1] = "";
      if (v.GetCursorValue(DWORD(name.size()), name.c_str(), date, time, value)) {
        vdate::DateToDateString(date, kDateTextHigh, dateText);
        vdate::TimeToTimeString(time, kDateTextHigh, timeText);
      } else {
        // Drops anything a failed call may have left in value. The two texts are still empty then,
        // so the caller gets "", "" and 0 and can tell that there was no value under the cursor.
        value = 0;
      }
      qk_expr::AssignValueStringEx(&a[1], kDateTextHigh, dateText, this);
      qk_expr::AssignValueStringEx(&a[2], kDateTextHigh, timeText, this);
      qk_expr::AssignValueLongRealEx(&a[3], value, this);
      return true;
    }
    case vpSetGraphColor:
    case vpSetGraphRGB:
      v.PGContext->PaperColor = id == vpSetGraphColor ? indexColor(0) : rgb(0);
      repaintGraph();
      return true;
    case vpSetBorderColor:
    case vpSetBorderRGB: {
      // The border colour is kept twice, in the viewer and as the paper colour of the statistics
      // scroller. Both must change together, or the area around the sheet would keep the old
      // colour.
      v.borderColor = id == vpSetBorderColor ? indexColor(0) : rgb(0);
      if (v.statsScroller != nullptr && v.statsScroller->PGContext != nullptr)
        v.statsScroller->PGContext->PaperColor = v.borderColor;
      repaintTitle();
      repaintSheet();
      InvalidateContent();
      return true;
    }
    case vpShowStatisticValue:
    case vpHideStatisticValue: {
      const std::string key = Text(a[0], this);
      DWORD index = 0;
      // An unknown key changes nothing and is not reported to the caller.
      if (!v.GetStatisticValueIndex(DWORD(key.size()), key.c_str(), index)) return true;
      // Each statistic has one bit: for index 3 the mask is 8, set to show and cleared to hide.
      // The bit is kept even while the statistics are not displayed; the columns are recalculated
      // only when they are.
      if (id == vpShowStatisticValue) v.statsVisible |= 1u << index;
      else v.statsVisible &= ~(1u << index);
      if (v.content & dv_trend::ctStatistics) {
        v.CalcStatisticsColumn();
        v.InvalidateView();
      }
      return true;
    }
    case vpGetStatisticValue:
    case vpGetStatisticValueResult: {
      const std::string name = Text(a[0], this), key = Text(a[1], this);
      double value = 0;
      const bool ok = v.GetStatisticValue(DWORD(name.size()), name.c_str(), DWORD(key.size()), key.c_str(), value);
      // The value is written back on failure too; it starts as 0, and the answer says whether it
      // counts.
      qk_expr::AssignValueLongRealEx(&a[2], value, this);
      answer(ok, id == vpGetStatisticValueResult ? &a[3] : nullptr);
      return true;
    }
    case vpSetSheetColor:
    // Sheet, line and value colours go by name through NamedColor, the same lookup the description
    // uses for the colors group.
    case vpSetSheetRGB: sheetColor("sheet", id == vpSetSheetColor ? indexColor(0) : rgb(0)); return true;
    case vpSetLineColor:
    case vpSetLineRGB: sheetColor("line", id == vpSetLineColor ? indexColor(0) : rgb(0)); return true;
    case vpSetValueColor:
    case vpSetValueRGB: sheetColor("value", id == vpSetValueColor ? indexColor(0) : rgb(0)); return true;
    case vpSetTimeStamp: {
      qk_expr::ValueToStringEx(a[0], kFormatHigh, v.timeFormat, this);
      qk_expr::ValueToStringEx(a[1], kFormatHigh, v.dateFormat, this);
      v.showTime = flag(2);
      v.showDate = flag(3);
      const std::uint32_t before = v.content;
      // The content bit follows the two flags: it is cleared when both time and date are off and
      // set when at least one is on. In the remaining cases it is already right and stays.
      if ((v.content & dv_trend::ctTimeStamps) && !v.showTime && !v.showDate) v.content &= ~dv_trend::ctTimeStamps;
      else if (!(v.content & dv_trend::ctTimeStamps) && (v.showTime || v.showDate)) v.content |= dv_trend::ctTimeStamps;
      // Time stamps belong to the time axis, so without the axis nothing is redrawn. A switched
      // bit calls for a new layout; a mere change of format with the stamps visible needs only the
      // axis rectangle.
      if (v.content & dv_trend::ctTimeAxis) {
        if (v.content != before) relayout();
        else if (v.content & dv_trend::ctTimeStamps)
          v.InvalidateRect(view::TRect{v.xAxisRect.x, v.xAxisRect.y, v.xAxisRect.width, v.xAxisRect.height});
      }
      return true;
    }
    case vpSetPrintParams: {
      // The order is left, right, top, bottom. The numbers are stored as given, with no conversion
      // here, so they are in whatever print units the viewer is set to.
      const double margins[4] = {real(0), real(1), real(2), real(3)};
      SetPageMargins(margins);
      v.graphWidth = real(4);
      v.graphDepth = real(5);
      v.bwPrint = flag(6);
      v.landscape = flag(7);
      return true;
    }
    case vpPrint: {
      // The orientation is copied into the page setup just before printing. The flag is set or
      // cleared explicitly, so a landscape choice left from an earlier print does not persist.
      // Without page parameters the print command is sent all the same.
      if (vgr::TPrintParam* page = v.InitDefaultPrintPageParam()) {
        if (v.landscape) page->Options |= kPageLandscape;
        else page->Options &= ~kPageLandscape;
      }
      view::CEventHandler::Send(&v, kViewerNotice, kPrintCommand);
      return true;
    }
    case vpShowSettingsBox:
      // Without an owner the call does nothing and still counts as run.
      if (PVOwner != nullptr) view::CEventHandler::Send(&v, kViewerNotice, kSettingsCommand);
      return true;
    // Only stored here; it reaches the page setup when Print is run.
    case vpSetPaperOrientation: v.landscape = flag(0); return true;
    default: return false;
  }
}

// --- Fonts -------------------------------------------------------------------------------------

vgr::HFONT CTrendViewerInstrument::MakeFont(const char* name, DWORD size, const char* type) {
  // Strips spaces only, not tabs; a text made of spaces alone becomes empty.
  const auto trim = [](const std::string& t) {
    const std::size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  };
  const auto lower = [](std::string t) {
    // The cast is needed because tolower is undefined for negative values other than EOF, which a
    // plain char above 127 may be.
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  // 1. The face and a character set in brackets.
  std::string face(name, ::strnlen(name, kTitleHigh + 1));
  std::uint8_t charSet = vgr::DefaultCharSet();
  // Stays true while the request could be met by a stock font. A character set in brackets or a
  // third item in the type text turns it off.
  bool stock = true;
  // "Swiss (X)" gives the face "Swiss" and looks up the character set "X". If the closing bracket
  // is missing, the default character set stays, but the face is still cut at the opening one.
  if (const std::size_t open = face.find('('); open != std::string::npos) {
    const std::size_t close = face.find(')', open);
    if (close != std::string::npos) {
      charSet = vgr::GetCharSetFromName(trim(face.substr(open + 1, close - open - 1)).c_str());
      stock = false;
    }
    face = trim(face.substr(0, open));
  }
  // Leaves room for the closing zero in the fixed face name field.
  face = face.substr(0, vgr::kFaceNameSize - 1);
  // 2. The height by the display's pixels per inch.
  w32::HDC display = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  const INT perInch = w32::GetDeviceCaps(display, w32::LOGPIXELSY);
  w32::DeleteDC(display);
  // A negative height asks for the height of the characters and not of the whole line cell, as
  // usual in Windows font records. At 96 pixels per inch 12 points give 12 * 96 / 72 = 16, so -16.
  // The limit on size keeps the cast to INT from turning negative.
  const INT height = -vgr::MulDiv(INT(std::min<DWORD>(size, 0x7FFFFFFF)), perInch, kPointsPerInch);
  // 3. The weight and the italic flag from the type text.
  const std::string typeText(type, ::strnlen(type, kArgumentHigh + 1));
  INT weight = vgr::GetWeightFromName(typeText.c_str());
  bool italic = false;
  // A weight of 0 means the text was not recognised as a weight, so the two italic words are
  // tried. If neither fits, the weight stays 0, which rules out a stock font below.
  if (weight == 0) {
    const std::string t = lower(typeText);
    if (t == "italic") italic = true, weight = vgr::fwNormal;
    else if (t == "bolditalic") italic = true, weight = vgr::fwBold;
  }
  std::string third;
  // Picks the third item of a list divided by commas: "bold,x,italic" gives "italic". A run of
  // commas counts as one divider, so "bold,,italic" has only two items and third stays empty.
  for (std::size_t at = 0, item = 0; at < typeText.size() && item < 3; ++item) {
    const std::size_t start = typeText.find_first_not_of(',', at);
    if (start == std::string::npos) break;
    const std::size_t end = typeText.find(',', start);
    if (item == 2) third = trim(typeText.substr(start, end == std::string::npos ? std::string::npos : end - start));
    at = end == std::string::npos ? typeText.size() : end;
  }
  // Any third item leads to a font of its own, even one other than "italic".
  if (!third.empty()) {
    stock = false;
    if (lower(third) == "italic") italic = true;
  }
  // 4. A stock font where one fits, else a font of its own.
  constexpr DWORD kStockSizes[] = {9, 10, 12, 14, 18, 24, 36};
  // Stock fonts are used only for these exact sizes; size 11 gets a font of its own with the
  // height worked out above.
  const bool sizeFits = std::find(std::begin(kStockSizes), std::end(kStockSizes), size) != std::end(kStockSizes);
  // The upper-case copy is for comparison only; a font made below gets the face in the caller's
  // spelling.
  std::string upper = face;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  // -1 means that the face is not a stock family. Two families have limits: FIXED counts only at
  // size 12 with normal weight, and SYSTEM at size 9 only with normal weight.
  INT family = -1;
  if (upper == "COURIER") family = vgr::ffCourier;
  else if (upper == "FIXED" && size == 12 && weight == vgr::fwNormal) family = vgr::ffFixed;
  else if (upper == "SWISS") family = vgr::ffSwiss;
  else if (upper == "SYSTEM" && (size != 9 || weight == vgr::fwNormal)) family = vgr::ffSystem;
  else if (upper == "TIMES") family = vgr::ffTimes;
  vgr::HFONT font = nullptr;
  // All the conditions must hold together. "Swiss", 12, "bold" would qualify if the type text
  // yields fwBold, and gets style fsBold; adding a character set in brackets sends the same
  // request to the other branch.
  if (stock && (weight == vgr::fwNormal || weight == vgr::fwBold) && sizeFits && family >= 0) {
    const bool bold = weight == vgr::fwBold;
    const std::uint32_t style = italic ? (bold ? vgr::fsBoldItalic : vgr::fsItalic) : (bold ? vgr::fsBold : vgr::fsNormal);
    font = vgr::GetFont(vgr::TFontInfo{std::uint32_t(family), style, size});
  } else {
    vgr::TFontInfoEx info;
    info.Height = height;
    info.Weight = weight;
    info.Italic = italic ? 1 : 0;
    info.CharSet = charSet;
    info.OutPrecision = kOutPrecision;
    info.ClipPrecision = 0;
    info.Quality = kQuality;
    rtbase::StrAssign(vgr::kFaceNameSize - 1, info.FaceName, DWORD(face.size()), face.c_str());
    font = vgr::GetFontEx(info);
  }
  // Callers store the result without testing it, so a failed request ends in the default font and
  // not in a null handle.
  return font != nullptr ? font : vgr::DefaultFont();
}

}  // namespace vi_tvi
