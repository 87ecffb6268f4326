// The trend's procedures and its colours by name (vi_trace/trend.h), and
// what the library's procedure tables share (vi_trace/procedure_table.h): the
// table of the 45 native procedures, their lookup and dispatch, the list
// the procedure browser shows with the OnCursorMove event, the serie
// properties and the properties of the whole trend, and InstrumentSetColor
// and InstrumentGetColor over the keys of the colors block.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_odbc/descriptor.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "vi_frame/reading.h"
#include "vi_trace/panels.h"
#include "vi_trace/procedure_table.h"
#include "vi_trace/trend.h"
#include "views/vcont.h"
#include "views/vpalette.h"
#include "views/vscroll.h"

namespace vi_trace {

namespace {

using qk_def::TValue;
using vi_frame::TextHigh;

// The procedure ids (their index in the table).
enum : DWORD {
  // Each enumerator must sit at the position of its row in kProcedures, because RunProcedure
  // switches on the same number that lookup and Invoke use as the row index. Adding a procedure
  // means inserting here and in the table at the same place, plus a case in RunProcedure; without
  // that case the call reaches the default branch and reports failure.
  prDoArchive,
  prCopyToViewer,
  prCopyToViewerTemplate,
  prGetLeftYLegendName,
  prGetLeftYLegendNumber,
  prSetLeftYLegendName,
  prSetLeftYLegendNumber,
  prGetGraphTimeInterval,
  prGetCursorValueName,
  prGetCursorValueNumber,
  prMoveCursor,
  prMoveCursorOnClick,
  prSetGraphLen,
  prGetGraphLen,
  prSetGrid,
  prSetGridLines,
  prSetLock,
  prSetRangeName,
  prSetRangeNumber,
  prGetSerieName,
  prGetSerieNumber,
  prSetSerieName,
  prSetSerieNumber,
  prSetSerieColorName,
  prSetSerieColorNumber,
  prSetSerieRGBName,
  prSetSerieRGBNumber,
  prSetSerieLabelName,
  prSetSerieLabelNumber,
  prSetSerieUnitsName,
  prSetSerieUnitsNumber,
  prSetTimeStamp,
  prSetTitle,
  prSetPaperOrientation,
  prPrint,
  prPrintTemplate,
  prPrintBlackAndWhite,
  prGetProperty,
  prSetProperty,
  prGetSeriePropertyName,
  prGetSeriePropertyNumber,
  prGetSerieProperty2Name,
  prGetSerieProperty2Number,
  prSetSeriePropertyName,
  prSetSeriePropertyNumber,
  // Sizes the table and bounds the ids Invoke accepts. The property procedures come last because
  // kListedProcedures cuts the listing at prGetProperty: ids 0 to 36 are listed, while 37 to 44
  // can still be called but are not shown. A new procedure that should be listed has to go before
  // prGetProperty.
  kProcedureCount,
  // The procedure browser lists the ids below this one.
  kListedProcedures = prGetProperty,
};

// Overloads share a name and differ in the text after the '#', so each form has its own row and
// id. An '&' marks an argument that RunProcedure assigns to, and the order of the codes is the
// order of the a[] indexes used there. The rows with a second '#' are the ones whose case fills in
// result.
const TProcedureEntry kProcedures[kProcedureCount] = {
    {"DoArchive#", ""},
    {"CopyToViewer#", ""},
    {"CopyToViewer#s", "TemplateFile"},
    {"GetLeftYLegend#&s", "SerieName"},
    {"GetLeftYLegend#&n", "SerieNumber"},
    {"SetLeftYLegend#s", "SerieName"},
    {"SetLeftYLegend#n", "SerieNumber"},
    {"GetGraphTimeInterval#&s&s&s&s", "FromDate FromTime ToDate ToTime"},
    {"GetCursorValue#s&s&s&n", "SerieName Date Time Value"},
    {"GetCursorValue#n&s&s&n", "SerieNumber Date Time Value"},
    {"MoveCursor#ll", "ToLeft ByPage"},
    {"MoveCursorOnClick#l", "Enable"},
    {"SetGraphLen#nn", "Length Units"},
    {"GetGraphLen#&n&n", "Length Units"},
    {"SetGrid#l", "On"},
    {"SetGridLines#nn", "HLines VLines"},
    {"SetLock#l", "On"},
    {"SetRange#sRR", "SerieName RangeFrom RangeTo"},
    {"SetRange#nRR", "SerieNumber RangeFrom RangeTo"},
    {"GetSerie#s&l&R&R", "SerieName Invisible RangeFrom RangeTo"},
    {"GetSerie#n&l&R&R", "SerieNumber Invisible RangeFrom RangeTo"},
    {"SetSerie#sl", "SerieName Invisible"},
    {"SetSerie#nl", "SerieNumber Invisible"},
    {"SetSerieColor#sn", "SerieName Color"},
    {"SetSerieColor#nn", "SerieNumber Color"},
    {"SetSerieColor#snnn", "SerieName R G B"},
    {"SetSerieColor#nnnn", "SerieNumber R G B"},
    {"SetSerieLabel#ss", "SerieName Label"},
    {"SetSerieLabel#ns", "SerieNumber Label"},
    {"SetSerieUnits#ss", "SerieName Units"},
    {"SetSerieUnits#ns", "SerieNumber Units"},
    {"SetTimeStamp#ssll", "TimeFormat DateFormat ShowTime ShowDate"},
    {"SetTitle#s", "Title"},
    {"SetPaperOrientation#l", "Landscape"},
    {"Print#", ""},
    {"Print#s", "TemplateFile"},
    {"Print#l", "BlackAndWhite"},
    {"GetProperty#s&*#l", "Property Value"},
    {"SetProperty#s*#l", "Property Value"},
    {"GetSerieProperty#ss&*#l", "SerieName Property Value"},
    {"GetSerieProperty#ns&*#l", "SerieNumber Property Value"},
    {"GetSerieProperty#ss&*&*#l", "SerieName Property Value1 Value2"},
    {"GetSerieProperty#ns&*&*#l", "SerieNumber Property Value1 Value2"},
    {"SetSerieProperty#ss*#l", "SerieName Property Value"},
    {"SetSerieProperty#ns*#l", "SerieNumber Property Value"},
};

// The limit of the grid counts a procedure sets.
constexpr DWORD kMaxGridLines = 999;
// Graph length units as procedures number them (1 samples .. 5 days).
constexpr DWORD kFirstUnits = 1, kLastUnits = 5;

// Serie and trend properties.
constexpr std::string_view kUnits = "units", kCursorValue = "cursor_value", kColor = "color", kColorR = "color_r",
                           kColorG = "color_g", kColorB = "color_b", kRange = "range", kDisable = "disable",
                           kLock = "lock";

// The type a value has, or the element's type behind a reference.
DWORD BaseType(const TValue& v) {
  // Type tests go through this, so a variable passed by reference and a plain value of the same
  // type are treated alike.
  return qk_expr::IsByReference(v.Type) ? v.Type & qk_expr::kByRefTypeMask : v.Type;
}

// Relies on the numeric types lying without gaps between vtCard8 and vtLongReal in qk_def's
// numbering.
bool IsNumeric(DWORD type) { return type >= qk_def::vtCard8 && type <= qk_def::vtLongReal; }

// The index of a colour in the framework's table of 16, or -1.
INT Index16(DWORD color) {
  // Only an exact match counts, and the first one wins. A colour set from free R, G, B parts may
  // have no entry, and then reading the "color" property fails while color_r, color_g and color_b
  // still work.
  for (std::size_t i = 0; i < vgr::RGB16B.size(); ++i) {
    const vgr::TRGBQuad& q = vgr::RGB16B[i];
    if (vgr::MakeRGB(q.Red, q.Green, q.Blue) == color) return INT(i);
  }
  return -1;
}

}  // namespace

// --- Shared by the tables ---------------------------------------------------------------------

std::string ArgumentText(const TValue& value, void* caller) {
  // The High constants are the highest index of a buffer, not its size, hence the extra element
  // for the terminator.
  char text[kArgumentHigh + 1] = "";
  qk_expr::ValueToStringEx(value, kArgumentHigh, text, caller);
  return text;
}

// The entries are reported as defined unconditionally, since native procedures need no script
// body, unlike the event in DescribeProcedures.
void ListProcedures(qk_desc::CProcedureEnumerator* e, const TProcedureEntry* table, DWORD count) {
  for (DWORD i = 0; i < count; ++i)
    e->Signature(true, qk_desc::pekMethod, TextHigh(table[i].Signature), table[i].Signature, TextHigh(table[i].Names),
                 table[i].Names);
}

// --- Lookup and dispatch -----------------------------------------------------------------------

DWORD CTrend::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // The base class is asked first, so its procedure wins over one here with the same signature.
  // The strict flag affects only that first lookup; it is not handed on to the search of this
  // table. A null signature ends with the base's answer.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return vi_frame::FindProcedure(kProcedures, kProcedureCount, nameHigh, signature, sigHigh, declared);
}

void CTrend::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  if (flags & qk_vinst::dpEvents) {
    // An event id of -1 means no handler is defined. The event is then listed only if the caller
    // also asks for unimplemented events, and that flag has no effect here without dpEvents.
    const bool defined = CursorMoveEvent != -1;
    if (defined || (flags & qk_vinst::dpUnimplementedEvents))
      e->Signature(defined, qk_desc::pekEvent, TextHigh(kOnCursorMove), kOnCursorMove, 0, "");
  }
  if (flags & qk_vinst::dpMethods) ListProcedures(e, kProcedures, kListedProcedures);
}

bool CTrend::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  // Ids from kProcedureMethodBase upwards belong to the base class and must leave before the frame
  // is pushed. For the rest, the low 16 bits are the row in kProcedures.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  // The pop below has to match this push whether the procedure ran or not, so do not add a return
  // between them.
  PushStackFrame(false);
  const DWORD id = methodId & 0xFFFF;
  // The range test comes first because the next operand indexes the table. A null argument array
  // is accepted only when nothing follows the first '#': "DoArchive#" runs without arguments,
  // whereas "SetTitle#s" is refused and false is returned.
  const bool ran = id < kProcedureCount && (arguments != nullptr || std::strchr(kProcedures[id].Signature, '#')[1] == 0) &&
                   RunProcedure(id, arguments, result);
  PopStackFrame();
  return ran;
}

// The item an argument names: a name (the first item of that name) or a
// 1-based number; null for none.
CTrendItem* CTrend::ItemOfArgument(const TValue& v) {
  // The argument's type decides, not its content: the string "2" looks for an item named 2, while
  // the number 2 takes the second item.
  if (BaseType(v) == qk_def::vtString) {
    const std::string name = ArgumentText(v, this);
    return FindItem(DWORD(name.size()), name.c_str());
  }
  return ItemAt(qk_expr::ValueToCard32Ex(v, this));
}

// Gives the 1-based position in Items, or 0 for a null item or one not in the list. Graph series
// are indexed from 0 in the same order, so callers subtract one: the third item has number 3 and
// series index 2.
DWORD CTrend::NumberOf(const CTrendItem* item) {
  DWORD i = 1;
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e), ++i)
    if (e == item) return i;
  return 0;
}

// True means that the id was known, not that anything changed: an item that is not found or a
// trend in the wrong state still yields true. Only the property procedures tell the script about
// success, through result. The cases index a[] without checking, so they depend on the argument
// count promised by the signature in kProcedures.
bool CTrend::RunProcedure(DWORD id, TValue* a, TValue& result) {
  // These convert an argument only when a case asks for it, so arguments of a call that is ignored
  // are not evaluated.
  const auto flag = [&](DWORD i) { return qk_expr::ValueToBooleanEx(a[i], this) != 0; };
  const auto card = [&](DWORD i) { return qk_expr::ValueToCard32Ex(a[i], this); };
  const auto real = [&](DWORD i) { return qk_expr::ValueToLongRealEx(a[i], this); };
  const auto giveText = [&](DWORD i, const std::string& text) {
    qk_expr::AssignValueStringEx(&a[i], DWORD(text.size()), text.c_str(), this);
  };
  CTrendItem* item = nullptr;
  switch (id) {
    case prDoArchive: Action(0); return true;
    case prCopyToViewer:
    case prPrint: CopyToTrendViewer(id == prPrint); return true;
    case prCopyToViewerTemplate:
    case prPrintTemplate: CopyToNamedViewer(ArgumentText(a[0], this), id == prPrintTemplate); return true;
    case prPrintBlackAndWhite: {
      // Black and white for this print only; the argument is not read.
      const BYTE bw = BWPrint;
      BWPrint = 1;
      CopyToTrendViewer(true);
      BWPrint = bw;
      return true;
    }
    case prGetLeftYLegendName:
    case prGetLeftYLegendNumber: {
      // Without a left ruler no item counts as shown, and the script receives an empty name or the
      // number 0.
      CTrendItem* shown = Has(cnLeftRuler) ? SelectedItem() : nullptr;
      if (id == prGetLeftYLegendName) giveText(0, shown != nullptr ? shown->Name : "");
      else qk_expr::AssignValueCard32Ex(&a[0], NumberOf(shown), this);
      return true;
    }
    case prSetLeftYLegendName:
    case prSetLeftYLegendNumber:
      if ((item = ItemOfArgument(a[0])) != nullptr && Has(cnLeftRuler)) SelectItem(item);
      return true;
    case prGetGraphTimeInterval: {
      // The outputs are emptied first, so a trend with no samples yet returns four empty strings
      // and not the previous contents of the script's variables.
      for (DWORD i = 0; i < 4; ++i) giveText(i, "");
      // While locked, the interval is that of the frozen samples, not of those still being
      // collected.
      const TTimeStamp* stamps = Locked ? LockedStamps : Stamps;
      // Slots run from 1 to Samples, the end of the interval being in slot Samples, and a Date of
      // 0 marks a slot not yet filled.
      if (stamps == nullptr || stamps[Samples].Date == 0) return true;
      std::string time, date;
      StampTexts(stamps[Samples], time, date);
      giveText(2, date);
      giveText(3, time);
      // Looks for the earliest filled slot. With Samples at 100 and slots 1 to 60 empty, the
      // interval starts at slot 61 and ends at slot 100. The search succeeds at the latest at slot
      // Samples, already known to be filled; both ends are then the same.
      for (DWORD p = 1; p <= Samples; ++p)
        if (stamps[p].Date != 0) {
          StampTexts(stamps[p], time, date);
          giveText(0, date);
          giveText(1, time);
          break;
        }
      return true;
    }
    case prGetCursorValueName:
    case prGetCursorValueNumber: {
      // A cursor value exists only for a locked trend with frozen data. In the other cases the
      // output arguments keep what they held, in contrast to GetGraphTimeInterval, which empties
      // them.
      if (!Locked || LockedStamps == nullptr || (item = ItemOfArgument(a[0])) == nullptr || item->Locked == nullptr)
        return true;
      // CursorPos counts from 0 and the samples from 1. The limit keeps the index inside the
      // buffer: with 100 samples, position 99 gives slot 100, and so does position 100.
      const DWORD at = std::min<DWORD>(DWORD(CursorPos) + 1, Samples);
      std::string time, date;
      StampTexts(LockedStamps[at], time, date);
      giveText(1, date);
      giveText(2, time);
      qk_expr::AssignValueLongRealEx(&a[3], item->Locked[at], this);
      return true;
    }
    case prMoveCursor:
      // The cursor moves only over frozen samples; on a running trend the call does nothing.
      if (Locked) {
        if (flag(0)) MoveCursorLeft(flag(1));
        else MoveCursorRight(flag(1));
      }
      return true;
    case prMoveCursorOnClick: CursorOnClick = flag(0) ? 1 : 0; return true;
    case prSetGraphLen: {
      const DWORD length = card(0), units = card(1);
      // Scripts number the units 1 to 5 while the field holds 0 to 4. Units other than samples are
      // time spans and are ignored unless HasTimer() holds.
      if (units < kFirstUnits || units > kLastUnits || (units != kFirstUnits && !HasTimer())) return true;
      // An unchanged length is skipped because SetGraphLength goes through the buffer allocation
      // and the ruler again.
      if (length != GraphLength || units - kFirstUnits != GraphLengthUnits) SetGraphLength(length, units - kFirstUnits);
      return true;
    }
    case prGetGraphLen:
      qk_expr::AssignValueCard32Ex(&a[0], GraphLength, this);
      qk_expr::AssignValueCard32Ex(&a[1], GraphLengthUnits + kFirstUnits, this);
      return true;
    case prSetGrid:
      SetShowGrid(flag(0));
      // The check box is set as well, so that the tool panel, if there is one, agrees with a
      // change made from a script.
      if (ToolsPanel != nullptr) ToolsPanel->GridBox.SetChecked(Graph.ShowGrid != 0);
      return true;
    case prSetGridLines: {
      // The limit is applied while the numbers are still unsigned, so a huge count cannot turn
      // negative in the conversion to INT; 5000 becomes 999.
      const INT h = INT(std::min(card(0), kMaxGridLines)), v = INT(std::min(card(1), kMaxGridLines));
      if (h == HGrid && v == VGrid) return true;
      HGrid = Graph.HGrid = h;
      VGrid = Graph.VGrid = v;
      Graph.InvalidateView();
      if (Has(cnTimeStamp)) RefreshXRuler();
      return true;
    }
    case prSetLock:
      SetLock(flag(0));
      if (ToolsPanel != nullptr) ToolsPanel->LockBox.SetChecked(Locked != 0);
      return true;
    case prSetRangeName:
    case prSetRangeNumber:
      // SetSerieRange takes a number, so an item found by name is turned back into its position.
      if ((item = ItemOfArgument(a[0])) != nullptr) SetSerieRange(NumberOf(item), real(1), real(2));
      return true;
    case prGetSerieName:
    case prGetSerieNumber:
      if ((item = ItemOfArgument(a[0])) == nullptr) return true;
      qk_expr::AssignValueBooleanEx(&a[1], (item->Status >> isInvisible) & 1u, this);
      qk_expr::AssignValueLongRealEx(&a[2], item->DisplayFrom, this);
      qk_expr::AssignValueLongRealEx(&a[3], item->DisplayTo, this);
      return true;
    case prSetSerieName:
    case prSetSerieNumber:
      if ((item = ItemOfArgument(a[0])) != nullptr) SetSerieInvisible(item, flag(1));
      return true;
    case prSetSerieColorName:
    case prSetSerieColorNumber:
      if ((item = ItemOfArgument(a[0])) != nullptr) SetSerieColor(item, qk_expr::ValueColorIndexToColorEx(a[1], this));
      return true;
    case prSetSerieRGBName:
    case prSetSerieRGBNumber:
      // Each part keeps only its low 8 bits: 255 stays 255, 256 becomes 0 and 300 becomes 44.
      if ((item = ItemOfArgument(a[0])) != nullptr)
        SetSerieColor(item, vgr::MakeRGB(std::uint8_t(card(1)), std::uint8_t(card(2)), std::uint8_t(card(3))));
      return true;
    case prSetSerieLabelName:
    case prSetSerieLabelNumber: {
      if ((item = ItemOfArgument(a[0])) == nullptr || !HasPanel()) return true;
      char label[kTextHigh + 1] = "";
      qk_expr::ValueToStringEx(a[1], kTextHigh, label, this);
      if (std::strcmp(label, item->Label) == 0) return true;
      // Copies the whole buffer, so Label has to hold kTextHigh + 1 characters like the local
      // array. The comparison above spares the button a needless update.
      std::memcpy(item->Label, label, sizeof label);
      if (item->SelectButton != nullptr) item->SelectButton->SetText(item->Label);
      return true;
    }
    case prSetSerieUnitsName:
    case prSetSerieUnitsNumber:
      // The setter's answer is dropped because this procedure has no result to report it in.
      if ((item = ItemOfArgument(a[0])) != nullptr) (void)SetSerieProperty(item, kUnits, a[1]);
      return true;
    case prSetTimeStamp:
      qk_expr::ValueToStringEx(a[0], qk_odbc::kFormatHigh, TimeFormat, this);
      qk_expr::ValueToStringEx(a[1], qk_odbc::kFormatHigh, DateFormat, this);
      ShowTime = flag(2) ? 1 : 0;
      ShowDate = flag(3) ? 1 : 0;
      // The time stamp area exists only together with the X ruler, and either of the two flags is
      // enough to switch it on. Without an X ruler the formats and flags are just stored.
      if (Has(cnXRuler)) {
        if (ShowTime || ShowDate) Content |= 1u << cnTimeStamp;
        else Content &= ~(1u << cnTimeStamp);
        InvalidateView();
      }
      return true;
    case prSetTitle:
      qk_expr::ValueToStringEx(a[0], kTitleHigh, Title, this);
      if (Has(cnTitle)) InvalidateRect(Areas[arTitle]);
      return true;
    case prSetPaperOrientation: Landscape = flag(0) ? 1 : 0; return true;
    case prGetProperty: {
      // "lock" is the one property that can be read here, and only into a boolean argument. With
      // another name or type the argument is left alone and the result is false.
      bool ok = ArgumentText(a[0], this) == kLock && BaseType(a[1]) == qk_def::vtBoolean;
      if (ok) qk_expr::AssignValueBooleanEx(&a[1], Locked != 0, this);
      qk_def::SetValueBoolean(&result, ok);
      return true;
    }
    case prSetProperty: {
      const std::string name = ArgumentText(a[0], this);
      qk_def::SetValueBoolean(&result, SetSqlType(DWORD(name.size()), name.c_str(), a[1]));
      return true;
    }
    case prGetSeriePropertyName:
    case prGetSeriePropertyNumber:
    case prGetSerieProperty2Name:
    case prGetSerieProperty2Number: {
      const bool two = id == prGetSerieProperty2Name || id == prGetSerieProperty2Number;
      // A missing item makes the result false through the short-circuit below, before the property
      // functions, which use the item without testing it, are called.
      item = ItemOfArgument(a[0]);
      qk_def::SetValueBoolean(&result,
                              item != nullptr && GetSerieProperty(item, ArgumentText(a[1], this), a[2], two ? &a[3] : nullptr));
      return true;
    }
    case prSetSeriePropertyName:
    case prSetSeriePropertyNumber: {
      item = ItemOfArgument(a[0]);
      qk_def::SetValueBoolean(&result, item != nullptr && SetSerieProperty(item, ArgumentText(a[1], this), a[2]));
      return true;
    }
    default: return false;
  }
}

// --- The operations behind the procedures ------------------------------------------------------

CTrendItem* CTrend::SelectedItem() {
  // The first item in list order with the select bit wins, a rule SelectItem depends on.
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CTrendItem*>(e);
    if ((item->Status >> isSelect) & 1u) return item;
  }
  return nullptr;
}

void CTrend::SelectItem(CTrendItem* item) {
  item->Status |= 1u << isSelect;
  vlist::CListElem* e;
  // Its button is pressed as a click presses it: the others of the panel
  // are released.
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* other = static_cast<CTrendItem*>(e);
    if (other->SelectButton != nullptr) other->SelectButton->SetChecked(other == item);
  }
  // Clears the bit only on the items ahead of this one. That is enough for SelectedItem, which
  // stops at the first set bit: selecting B in A, B, C clears A, and B is found whether or not C
  // still has its bit.
  for (bool more = Items.GetFirst(e); more && e != item; more = Items.GetNext(e))
    static_cast<CTrendItem*>(e)->Status &= ~(1u << isSelect);
  SyncSerieSelection();
}

// Takes units counted from 0, one less than scripts pass. The two fields are stored first because
// CalcGraphSamples gets no arguments and has to work from them; the buffers and the ruler follow
// once the sample count is settled.
void CTrend::SetGraphLength(DWORD length, DWORD units) {
  GraphLength = length;
  GraphLengthUnits = units;
  CalcGraphSamples();
  AllocateBuffers(true);
  RefreshXRuler();
}

// The number is 1-based. Equal limits are ignored, since they would leave a span of zero, and
// reversed ones are exchanged: 100 to 0 becomes 0 to 100.
void CTrend::SetSerieRange(DWORD number, double from, double to) {
  if (from == to || Graph.Count == 0) return;
  if (from > to) std::swap(from, to);
  CTrendItem* item = ItemAt(number);
  if (item == nullptr || (item->DisplayFrom == from && item->DisplayTo == to)) return;
  item->DisplayFrom = from;
  item->DisplayTo = to;
  // The graph keeps its own copy of the range, including the derived Span, so all three fields
  // must change together with the item's. The test protects States from an item that has no series
  // in the graph.
  if (number - 1 < Graph.Count) {
    TSerieState& s = Graph.States[number - 1];
    s.From = from;
    s.To = to;
    s.Span = to - from;
  }
  Graph.InvalidateView();
  SyncSerieSelection();
}

// Shows the sample under the cursor when there is one, converting its 0-based position to a slot,
// and otherwise the last slot. To be called after a change that affects the displayed values; it
// does nothing without a panel.
void CTrend::RefreshValues() {
  if (!HasPanel()) return;
  if (CursorShown) ShowValues(DWORD(CursorPos) + 1, true);
  else ShowValues(Samples, false);
}

// Visibility is held in three places, the lamp, the item's status bit and the graph's series, and
// this keeps them in step. The lamp is lit for a visible series, the reverse of the flag.
void CTrend::SetSerieInvisible(CTrendItem* item, bool invisible) {
  if (HasPanel() && item->Lamp != nullptr) {
    item->Lamp->On = invisible ? 0 : 1;
    item->Lamp->InvalidateView();
  }
  if (invisible) item->Status |= 1u << isInvisible;
  else item->Status &= ~(1u << isInvisible);
  const DWORD index = NumberOf(item) - 1;
  if (invisible) Graph.HideSerie(index);
  else Graph.ShowSerie(index);
  Graph.InvalidateView();
  RefreshValues();
}

void CTrend::SetSerieColor(CTrendItem* item, DWORD color) {
  if (item->Color == color) return;
  item->Color = color;
  const DWORD index = NumberOf(item) - 1;
  // An item that is not in the list has number 0, and the subtraction wraps to the largest DWORD,
  // so this test rejects it as well as an item beyond the graph's series.
  if (index < Graph.Count) Graph.States[index].Color = color;
  if (item->Lamp != nullptr) {
    item->Lamp->Color = color;
    item->Lamp->InvalidateView();
  }
  Graph.InvalidateView();
}

// The type of the caller's variable selects the form of the answer. A single value is built in
// temp and copied over only on success, so a failed read leaves the variable as it was.
bool CTrend::GetSerieProperty(CTrendItem* item, std::string_view name, TValue& value, TValue* second) {
  const DWORD type = BaseType(value);
  TValue temp{};
  if (type == qk_def::vtString) qk_def::SetValueString(&temp, 0, "");
  else qk_expr::SetValueType(&temp, type, 0, nullptr);
  bool ok = false;
  if (second != nullptr) {
    // Only the range takes two values, both long reals.
    if (name != kRange || type != qk_def::vtLongReal || BaseType(*second) != qk_def::vtLongReal) return false;
    qk_expr::AssignValueLongRealEx(&value, item->DisplayFrom, this);
    qk_expr::AssignValueLongRealEx(second, item->DisplayTo, this);
    return true;
  }
  if (name == kUnits && type == qk_def::vtString) {
    qk_expr::AssignValueString(&temp, kTextHigh, item->Units);
    ok = true;
  } else if (name == kCursorValue && Locked && item->Locked != nullptr) {
    // Same slot as in GetCursorValue, including the limit at the last sample.
    const double sample = item->Locked[std::min<DWORD>(DWORD(CursorPos) + 1, Samples)];
    if (type == qk_def::vtLongReal) {
      qk_expr::AssignValueLongReal(&temp, sample);
      ok = true;
    } else if (type == qk_def::vtString) {
      // A string variable receives the sample formatted with the item's number of decimal places;
      // a long real receives it unrounded.
      char text[kTextHigh + 1] = "";
      bool fits = false;
      rtbase::FixLngRealToStr(INT(item->DecPlaces), sample, kTextHigh, text, fits);
      qk_expr::AssignValueString(&temp, kTextHigh, text);
      ok = true;
    }
  } else if (IsNumeric(type)) {
    DWORD number = 0;
    if (name == kColor) {
      // The -1 for a colour outside the table also ends up in number, but ok is then false and
      // number is not used.
      const INT index = Index16(item->Color);
      ok = index >= 0;
      number = DWORD(index);
    } else if (name == kColorR || name == kColorG || name == kColorB) {
      number = name == kColorR ? vgr::GetRed(item->Color)
               : name == kColorG ? vgr::GetGreen(item->Color)
                                 : vgr::GetBlue(item->Color);
      ok = true;
    }
    if (ok) qk_expr::AssignValueCard32(&temp, number);
  }
  if (ok) qk_expr::AssignValueEx(&value, temp, this);
  qk_def::DoneValue(&temp);
  return ok;
}

// Accepts "units" with a string and "disable" with a boolean; another name or type returns false
// with nothing changed. The item must not be null.
bool CTrend::SetSerieProperty(CTrendItem* item, std::string_view name, const TValue& value) {
  const DWORD type = BaseType(value);
  if (name == kUnits && type == qk_def::vtString) {
    qk_expr::ValueToStringEx(value, kTextHigh, item->Units, this);
    if (Has(cnLeftRuler)) {
      InvalidateRect(Areas[arLeftRuler]);
      InvalidateRect(Areas[arLeftTop]);
      InvalidateRect(Areas[arLeftBottom]);
    }
    RefreshValues();
    return true;
  }
  if (name != kDisable || type != qk_def::vtBoolean) return false;
  const DWORD index = NumberOf(item) - 1;
  // Disabling also hides the series and takes away its selection, so SelectedItem passes over it.
  // Enabling clears the invisible bit too, so a series hidden earlier through SetSerie becomes
  // visible again; the selection is not given back.
  if (qk_expr::ValueToBooleanEx(value, this) != 0) {
    item->Status &= ~(1u << isSelect);
    item->Status |= (1u << isDisabled) | (1u << isInvisible);
    Graph.HideSerie(index);
  } else {
    item->Status &= ~((1u << isDisabled) | (1u << isInvisible));
    Graph.ShowSerie(index);
  }
  Graph.InvalidateView();
  // The values are refreshed after the value panel has been rebuilt, so that they are shown in the
  // new one, and the layout is computed before the view is redrawn.
  if (HasPanel()) {
    BuildValuePanel();
    RefreshValues();
    CalcLayout();
    if (PanelScroller != nullptr) PanelScroller->Show();
    SyncSerieSelection();
    InvalidateView();
  }
  return true;
}

// --- Colours by name ---------------------------------------------------------------------------

void CTrend::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  // There are no separate blink colours here, so a request for one is ignored rather than applied
  // to the steady colour.
  if (blink || colorName == nullptr) return;
  vgr::TGContext* context = nullptr;
  // nameHigh is the highest index of the name, which need not be terminated: with nameHigh 4 at
  // most 5 characters are read. The cast precedes the addition so that the largest DWORD does not
  // wrap to 0 where size_t is wider.
  vgr::TColor* target = NamedColor(std::string_view(colorName, ::strnlen(colorName, std::size_t(nameHigh) + 1)), &context);
  if (target == nullptr) return;
  *target = color;
  // The pointers are compared, not the colours, to see whether a shadow was the one changed. The
  // alternate shadow colours are derived from these two and have to be recomputed after the new
  // value is stored.
  if (context != nullptr && (target == &context->TShadow || target == &context->BShadow))
    vgr::UpdateShadowAltColors(context);
  InvalidateView();
}

DWORD CTrend::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  // 0 is returned for a blink colour, a null name and an unknown one, so a caller cannot tell
  // these from a stored colour of 0.
  if (blink || colorName == nullptr) return 0;
  vgr::TColor* target =
      NamedColor(std::string_view(colorName, ::strnlen(colorName, std::size_t(nameHigh) + 1)), nullptr);
  // Reading changes nothing, so no context was requested above: there are no shadow colours to
  // bring up to date.
  return target != nullptr ? *target : 0;
}

}  // namespace vi_trace
