// The chart (vi_chart/chart.h): its tables, construction and reset, the
// reading of its section, the activation with its events, the procedures,
// the mode menu and the module initialiser. The self-description is in
// chart_description.cpp; layout and painting are the meter's.
#include "vi_chart/chart.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_proc/module.h"
#include "qk_serv/run_messages.h"
#include "qk_tool/module.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_basic/frame.h"
#include "vi_basic_/strings.h"
#include "vi_indic/lines.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vmenu.h"
#include "views/view.h"

namespace vi_chart {

using vi_meter::kNoEvent;

// A signature is the procedure name, a # and one letter per argument: Invoke reads an R with
// ValueToLongReal and an n as a whole number, so "SetLineIndexValue#nnR" takes two whole numbers
// and a real. Invoke treats numbers below kProcedureCount as the chart's own, so the order of rows
// has to agree with the pr constants it switches on. The second text names the arguments for
// DescribeProcedures.
const TChartProcedure ChartProcedures[kProcedureCount] = {
    {"SetLowLimit#R", "LowLimit"},
    {"SetHighLimit#R", "HighLimit"},
    {"SetRange#RR", "RangeFrom RangeTo"},
    {"SetDecPlaces#n", "DecPlaces"},
    {"SetMode#n", "ModeIndex"},
    {"SetLineValue#nR", "LineIndex Value"},
    {"SetLineValuePaint#nR", "LineIndex Value"},
    {"SetLineIndexValue#nnR", "LineIndex HistoryIndex Value"},
    {"SetLineIndexValuePaint#nnR", "LineIndex HistoryIndex Value"},
    {"DisableLine#n", "LineIndex"},
    {"EnableLine#n", "LineIndex"},
    {"Paint#", ""},
    {"Clear#", ""},
    {"SetIndex#n", "HistoryIndex"},
    {"SetGrid#nn", "HorizontalLines VerticalLines"},
};

// ReadSelf looks up entry e and stores the id in IndexEventIds[e], and CallEvent finds it again by
// an ev constant. The order here must therefore follow those constants: output, below low limit,
// above high limit, below range, above range.
const char* const ChartEventSignatures[kEventCount] = {
    vi_basic_::procOnIndexRealOutput, vi_basic_::procOnIndexBelowLowLimit, vi_basic_::procOnIndexAboveHighLimit,
    vi_basic_::procOnIndexBelowRange, vi_basic_::procOnIndexAboveRange,
};

namespace {

using vi_indic::Refuse;

constexpr DWORD kWordHigh = vi_indic::kWordHigh;
// Where a chart's section puts it before its `position`, and its size when
// the class gives no minimum.
constexpr INT kStartX = 10;
constexpr INT kStartY = 10;
// ReadSelf uses this size when GetMinMaxSize fails, so a section without a size still gets a
// rectangle of 50 by 20.
constexpr INT kFallbackWidth = 50;
constexpr INT kFallbackHeight = 20;
// The chart's modes as the section names them, from the flow graph on.
constexpr DWORD kModeWords = 3;
// The position of a name is its distance from mdFlowGraph: ReadEntry adds the chosen index to that
// constant. Choosing "sweep_graph" gives index 1 and the mode mdFlowGraph + 1, so the names must
// keep the order of the mode values.
const char* const kModeNames[kModeWords] = {"flow_graph", "sweep_graph", "line_flow_graph"};
const char* const kContentNames[vi_meter::kContentCount] = {"min", "med", "max"};
// The window menu's texts: section, keys and defaults of the runtime
// message file.
constexpr char kRunMsgSection[] = "vi_basic";
constexpr char kModeKey[] = "_Mode";
constexpr char kFlowGraphKey[] = "_Flow_Graph";
constexpr char kSweepGraphKey[] = "_Sweep_Graph";
constexpr INT kMenuUnderline = 0;

DWORD Len(const char* text) { return DWORD(std::strlen(text)); }

bool Is(const char* word, const char* keyword) { return std::strcmp(word, keyword) == 0; }

// A value brought into the range between its two ends, in whichever order
// the ends were given; a value that is not a number stays.
double IntoRange(double v, double from, double to) {
  // Sorting the ends first makes a reversed range work: 120 with the ends 100 and 0 gives lo = 0
  // and hi = 100, and so 100. Both comparisons are false for a NaN, which is why it passes through
  // unchanged.
  const double lo = std::min(from, to), hi = std::max(from, to);
  return v < lo ? lo : v > hi ? hi : v;
}

// A boolean condition: false when the result is of another type.
bool EvaluateCondition(qk_vinst::CInstrument& i, qk_expr::TExprTreeRecord* condition, bool& on) {
  // The boolean is copied out before DoneValue releases the result. On a wrong type `on` is set to
  // false as well, but callers have to look at the return value: Action ends its pass on false
  // instead of taking the condition as off.
  qk_def::TValue v{};
  i.EvaluateExpression(condition, qk_def::vtBoolean, v);
  const bool boolean = v.Type == qk_def::vtBoolean;
  on = boolean && v.Boolean != 0;
  qk_def::DoneValue(&v);
  return boolean;
}

// Drops the oldest sample by moving the rest one place down. `history` is the highest index, not
// the count: with 3 the buffer holds four samples, and a b c d becomes b c d d. The last place
// keeps its old value until the caller writes the new sample there. The ranges overlap, hence
// memmove and not memcpy.
void ShiftBuffer(vi_basic::XT1_* buffer, DWORD history) {
  if (buffer != nullptr) std::memmove(buffer, buffer + 1, sizeof *buffer * history);
}

}  // namespace

// --- Construction and reset -----------------------------------------------------------------------

CLineChart::CLineChart() {
  SystemMethods = kChartSystemMethods;
  Rect.w = kChartWidth;
  Rect.h = kChartHeight;
  // Reset doubles as the initialiser: it sets the mode, the event ids and the data that InitData
  // gives, so a new chart and a reset one start from the same state.
  Reset();
}

CLineChart::~CLineChart() {
  // Expressions, painter structure and lines go through Reset; the menu bar is not part of it, as
  // it outlives a rereading of the section and is freed only here or when InitWinMenu replaces it.
  Reset();
  if (menuBar_) {
    menuBar_->Done();
    delete menuBar_;
    menuBar_ = nullptr;
  }
}

// Frees what a line owns but not the record itself. FreeLines leaves the records to the list's
// DisposeList, while ReadItem frees the record of a line that never reached the list.
void CLineChart::FreeLine(TChartLine* line) {
  if (line == nullptr) return;
  if (line->Expression) FreeExpression(line->Expression);
  if (line->IndexExpression) FreeExpression(line->IndexExpression);
  delete[] line->Buffer;
  line->Buffer = nullptr;
}

void CLineChart::FreeLines() {
  // The painter refers to the buffers: its structure goes first.
  Painter.DeallocateStructure();
  for (vlist::CListElem* e = Lines.first; e != nullptr; e = e->next) FreeLine(static_cast<TChartLine*>(e));
  Lines.DisposeList();
}

// Runs from the constructor, the destructor, Done and at the start of ReadSelf, so it has to cope
// with a chart that has no lines and no expressions. The event ids go back to kNoEvent, which
// makes CallEvent do nothing until a section has been read.
void CLineChart::Reset() {
  for (qk_expr::TExprTreeRecord** e : {&Activity, &Clear, &BlinkExpression})
    if (*e) FreeExpression(*e);
  ClearedLastPass = 0;
  FreeLines();
  InitData();
  Mode = vi_meter::mdFlowGraph;
  for (INT& id : IndexEventIds) id = kNoEvent;
}

void CLineChart::Done() {
  Reset();
  CMeter::Done();
}

qk_vinst::CInstrument* MakeChart() {
  // The modules the chart depends on are initialised before the constructor runs; later calls cost
  // only a counter test.
  Init_();
  return new CLineChart;
}

bool CLineChart::NeedsTiming() { return !Lines.IsEmpty(); }

// Walks the list from index 0 and gives null past its end: with two lines, Line(1) is the second
// and Line(2) is null. Procedure arguments reach this unchecked, so callers must test the result.
TChartLine* CLineChart::Line(DWORD i) const {
  vlist::CListElem* e = Lines.first;
  for (; e != nullptr && i > 0; --i) e = e->next;
  return static_cast<TChartLine*>(e);
}

// --- Reading -------------------------------------------------------------------------------------

bool CLineChart::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // Whatever an earlier reading left is dropped before the first entry is read. Without this, old
  // lines would stay in the list and a second `clear`, `activity` or `blink` would meet an
  // expression that is already there.
  Reset();
  qk_vinst::TPoint minimum{kFallbackWidth, kFallbackHeight}, maximum;
  if (!GetMinMaxSize(minimum, maximum)) minimum = {kFallbackWidth, kFallbackHeight};
  view::TRect position{kStartX, kStartY, minimum.x, minimum.y};
  const bool read = ReadSectionEntries(
      high, err,
      [&] { return ReadEquRectangle(high, err, position.x, position.y, position.w, position.h); },
      [&](const char* word) { return ReadEntry(high, err, word); });
  if (!read) return false;
  // Only the low limit is raised to the range and only the high one
  // lowered to it; the meter's building clamps both both ways, so they
  // are put back after it.
  if (LowLimit < RangeFrom) LowLimit = RangeFrom;
  // With a range of 0 to 100, a low limit of -10 becomes 0 and a high limit of 130 becomes 100,
  // while a low limit of 130 stays at 130.
  if (HighLimit > RangeTo) HighLimit = RangeTo;
  BuildChart(position);
  // An event whose procedure the section does not define has no id to call; CallEvent checks for
  // kNoEvent before it builds any arguments.
  for (DWORD e = 0; e < kEventCount; ++e) IndexEventIds[e] = vi_indic::EventId(*this, ChartEventSignatures[e]);
  if (Content == vi_meter::ctMin) InstrumentOptions |= qk_vinst::ioNoTabSelect;
  return true;
}

// Brings a chart to a drawable state from the fields set so far. ReadSelf calls it after the
// section is read and ConfigurePaletteVariant after it has changed mode, history and colours.
// BuildLines comes last because it fills the buffers from the final range and history.
void CLineChart::BuildChart(const view::TRect& position) {
  const double low = LowLimit, highLimit = HighLimit;
  BuildSelf(position);
  LowLimit = low;
  HighLimit = highLimit;
  SetBoxText(LowBox, LowLimit);
  SetBoxText(HighBox, HighLimit);
  // The meter's own history and events are not the chart's.
  delete[] HistoryBuffer;
  // The pointer is cleared along with the delete, so that later clean-up does not free the same
  // buffer again.
  HistoryBuffer = nullptr;
  for (INT& id : CMeter::EventIds) id = kNoEvent;
  BuildLines();
}

// Gives each line a fresh buffer and registers it with the painter. The painter's structure is
// released before the old buffers are deleted, because it refers to them, and is created again
// only after all new buffers are registered. Samples gathered so far are lost.
void CLineChart::BuildLines() {
  // The clamp must come before the allocation: section and palette store History as they like, and
  // buffer sizes and every later index depend on it.
  History = std::clamp(History, vi_meter::kMinHistory, vi_meter::kMaxHistory);
  Painter.DeallocateStructure();
  Painter.SetOwner(this);
  RenewPainterRange();
  Painter.UniformColor = 1;
  RenewPainterColors();
  for (vlist::CListElem* e = Lines.first; e != nullptr; e = e->next) {
    auto* line = static_cast<TChartLine*>(e);
    delete[] line->Buffer;
    // History is the highest index, so a history of 100 needs 101 samples, with the newest at
    // index 100. Starting them at RangeFrom draws an unfed line along that end of the scale.
    line->Buffer = new vi_basic::XT1_[History + 1];
    std::fill(line->Buffer, line->Buffer + History + 1, RangeFrom);
    Painter.RegisterBuffer(line->Buffer, History, line->Color);
  }
  Painter.CreateStructure();
  Painter.SetMode(INT(Mode));
}

// Handles one entry whose keyword ReadSelf has already read. Each branch reads the rest of the
// entry, including its end, and a false return ends the reading of the section. A number may come
// from a named constant; the matching Const field keeps that reference so that the description can
// show it.
bool CLineChart::ReadEntry(DWORD high, char* err, const char* w) {
  const auto real = [&](double& v, DWORD& ref) {
    return ReadEqu(high, err) && ReadReal(high, err, true, v, ref) && ReadSemicolon(high, err);
  };
  const auto cardinal = [&](DWORD& v, DWORD& ref) {
    return ReadEqu(high, err) && ReadCardinal(high, err, true, v, ref) && ReadSemicolon(high, err);
  };
  if (Is(w, vi_basic_::kwRANGE_FROM)) return real(RangeFrom, RangeFromConst);
  if (Is(w, vi_basic_::kwRANGE_TO)) return real(RangeTo, RangeToConst);
  if (Is(w, vi_basic_::kwLOW_LIMIT)) return real(LowLimit, LowLimitConst);
  if (Is(w, vi_basic_::kwHIGH_LIMIT)) return real(HighLimit, HighLimitConst);
  if (Is(w, vi_basic_::kwREAL_STEP)) return real(RealStep, RealStepConst);
  if (Is(w, vi_basic_::kwHISTORY)) return cardinal(History, HistoryConst);
  if (Is(w, vi_basic_::kwDEC_PLACES)) {
    if (!cardinal(DecPlaces, DecPlacesConst)) return false;
    // Too many places are cut to the maximum without an error, just as SetDecPlaces does at run
    // time.
    DecPlaces = std::min(DecPlaces, vi_meter::kMaxDecPlaces);
    return true;
  }
  if (Is(w, vi_basic_::kwH_GRID) || Is(w, vi_basic_::kwV_GRID)) {
    const bool horizontal = Is(w, vi_basic_::kwH_GRID);
    DWORD lines = 0;
    if (!cardinal(lines, horizontal ? HGridConst : VGridConst)) return false;
    (horizontal ? Painter.HGridLines : Painter.VGridLines) = INT(std::min<DWORD>(lines, 0x7FFFFFFF));
    return true;
  }
  if (Is(w, vi_basic_::kwMODE)) {
    DWORD choice = 0;
    if (!vi_indic::ReadChoiceEntry(*this, high, err, kModeNames, kModeWords, choice)) return false;
    Mode = vi_meter::mdFlowGraph + choice;
    return true;
  }
  if (Is(w, vi_basic_::kwCONTENT))
    return vi_indic::ReadChoiceEntry(*this, high, err, kContentNames, vi_meter::kContentCount, Content);
  if (Is(w, qk_keyw::kwBLINK_RATE)) return ReadEquBlinkRate(high, err, BlinkRate);
  if (Is(w, qk_keyw::kwCOLORS) || Is(w, qk_keyw::kwBLINK_COLORS)) {
    const bool blink = Is(w, qk_keyw::kwBLINK_COLORS);
    vi_meter::TMeterColors& block = blink ? BlinkColors : NormalColors;
    // The block is read into a copy and written back only when all of it was read, so a bad entry
    // leaves the old colours whole. Colours that the block does not mention keep the value they
    // had.
    DWORD colors[vi_meter::kMeterColorCount];
    for (DWORD i = 0; i < vi_meter::kMeterColorCount; ++i) colors[i] = vi_meter::ColorEntry(block, i);
    if (!vi_indic::ReadColorBlock(*this, high, err, vi_meter::MeterColorNames, vi_meter::kMeterColorCount, colors,
                                  blink ? qk_keyw::kwEND_BLINK_COLORS : qk_keyw::kwEND_COLORS))
      return false;
    for (DWORD i = 0; i < vi_meter::kMeterColorCount; ++i) vi_meter::ColorEntry(block, i) = colors[i];
    return true;
  }
  if (Is(w, vi_basic_::kwCLEAR) || Is(w, vi_basic_::kwACTIVITY) || Is(w, vi_basic_::kwBLINK)) {
    qk_expr::TExprTreeRecord*& tree = Is(w, vi_basic_::kwCLEAR) ? Clear : Is(w, vi_basic_::kwACTIVITY) ? Activity : BlinkExpression;
    // A second expression for the same entry is refused, since reading over the pointer would lose
    // the tree it holds.
    if (tree) return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
    return ReadEquExpression(high, err, tree, qk_def::vtBoolean);
  }
  if (Is(w, vi_basic_::kwDRIVER_EXCEPTION)) return ReadEquDriverException(high, err);
  if (Is(w, vi_basic_::kwITEM)) return ReadItem(high, err);
  return Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
}

// Reads one item block up to its end word. The line belongs to this method until it is appended,
// so every failure has to go through `fail`, which frees the line's expressions and then the
// record.
bool CLineChart::ReadItem(DWORD high, char* err) {
  auto* line = utilkit::StorageNew<TChartLine>();
  const auto fail = [&] {
    FreeLine(line);
    void* record = line;
    rtbase::StorageFree(record);
    return false;
  };
  if (!ReadBlockStart(high, err)) return fail();
  for (;;) {
    char word[kWordHigh + 1] = "";
    if (!vi_indic::ReadWord(*this, high, err, word)) return fail();
    if (Is(word, vi_basic_::kwEND_ITEM)) {
      if (!ReadSemicolon(high, err)) return fail();
      // The expression can stand anywhere in the block, so only at the end word is it known to be
      // absent. Lines in the list therefore have an expression, though not yet a buffer:
      // BuildLines adds that later.
      if (line->Expression == nullptr) {
        Refuse(high, err, qk_err::High(qk_err_::_Expression_undefined), qk_err_::_Expression_undefined);
        return fail();
      }
      Lines.Append(line);
      return true;
    }
    if (!ReadItemEntry(high, err, word, line)) return fail();
  }
}

// The fixed keywords are tried first; any other word is taken as the name of a data element that
// receives the line's value, as in `element = expression`. A line has one expression in either
// form, so a further element name is reported as a redefinition and any other word as unknown.
bool CLineChart::ReadItemEntry(DWORD high, char* err, const char* w, TChartLine* line) {
  if (Is(w, vi_basic_::kwCOLOR)) {
    DWORD color = line->Color;
    if (!ReadEquColor(high, err, color)) return false;
    line->Color = color;
    return true;
  }
  if (Is(w, vi_basic_::kwSTATIC)) {
    line->IsStatic = 1;
    return ReadSemicolon(high, err);
  }
  if (Is(w, vi_basic_::kwEXPRESSION)) {
    if (line->Expression)
      return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
    return ReadEquExpression(high, err, line->Expression, qk_def::vtLongReal);
  }
  if (line->Expression) {
    const bool element = CheckDataElementName2(kWordHigh, w);
    // The message points at the entry that gave the expression: the
    // compiler's current token reads as that keyword.
    if (PCompiler) {
      PCompiler->Token.Kind = vtape::tkIdentifier;
      PCompiler->Token.Text = vi_basic_::kwEXPRESSION;
      PCompiler->Token.Length = Len(vi_basic_::kwEXPRESSION);
    }
    return element ? Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined)
                   : Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
  }
  DWORD type = qk_vinst::kAnyType;
  if (!ReadDataElementEquExpression(high, err, kWordHigh, w, line->Output, line->Expression, line->IndexExpression,
                                    type))
    return false;
  // While the section is still being read, an expression's type may not be known yet, and kAnyType
  // is let through. Action checks the type of the result on each pass in any case.
  const bool anyWhileReading = type == qk_vinst::kAnyType && !(StateFlags & qk_vinst::sfReady);
  if (!qk_def::TypesCompatible(type, qk_def::vtLongReal) && !anyWhileReading)
    return Refuse(high, err, qk_err::High(qk_err_::_Type_mismatch), qk_err_::_Type_mismatch);
  return true;
}

// --- Activation ------------------------------------------------------------------------------------

void CLineChart::CallEvent(DWORD event, DWORD index, double& value) {
  // Without a handler the value stays as it is. With one, the output argument starts as the
  // current value and is read back after the call, so a handler can replace the value.
  const INT id = IndexEventIds[event];
  if (id == kNoEvent) return;
  qk_def::TValue arguments[kEventArguments]{};
  qk_def::SetValueLongReal(&arguments[argIndex], double(index));
  qk_def::SetValueLongReal(&arguments[argOutput], value);
  vi_indic::CallEvent(*this, id, arguments);
  value = qk_expr::ValueToLongReal(arguments[argOutput]);
  for (qk_def::TValue& a : arguments) qk_def::DoneValue(&a);
}

void CLineChart::PaintGraphNow(bool full) {
  if (Owner) Owner->OffXorRect(Rect);
  // DoneGC belongs only to a successful InitGC. When no drawing context can be had, the view is
  // invalidated so that it is painted later.
  if (InitGC()) {
    PaintGraph(full);
    DoneGC();
  } else {
    InvalidateView();
  }
}

// One pass: sample the lines, then handle `clear`, then blinking, then paint. An activity
// condition that is false skips sampling and the normal painting, but `clear` and blinking are
// still evaluated. A condition of the wrong type ends the pass at once.
void CLineChart::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  bool active = true;
  if (Activity && !EvaluateCondition(*this, Activity, active)) return;
  if (active) {
    bool first = true;
    DWORD index = 0;
    for (vlist::CListElem* e = Lines.first; e != nullptr; e = e->next) {
      // The number given to events starts at 1 and also counts lines that are skipped: if the
      // first line is static, the second still reports 2.
      ++index;
      auto* line = static_cast<TChartLine*>(e);
      // Static lines are not evaluated here; their samples come from the SetLine procedures.
      if (line->Expression == nullptr || line->IsStatic || line->Buffer == nullptr) continue;
      ShiftBuffer(line->Buffer, History);
      qk_def::TValue v{};
      EvaluateExpression(line->Expression, qk_def::vtLongReal, v);
      const bool real = v.Type == qk_def::vtLongReal;
      double value = real ? v.LongReal : 0.0;
      qk_def::DoneValue(&v);
      // A result that is not a real ends the whole pass: the lines after this one are not sampled,
      // and clearing, blinking and painting do not happen.
      if (!real) return;
      CallEvent(evOnIndexOutput, index, value);
      // The limit and range events get a copy, so what their handlers write is discarded; only the
      // output event can change the sample. With the range 0 to 100, limits 25 and 75 and a value
      // of 130, the high limit and range events both see 130 and the buffer gets 100. A value
      // equal to a limit already counts as reaching it.
      double reported = value;
      if (value <= LowLimit)
        CallEvent(evOnIndexBelowLowLimit, index, reported);
      else if (value >= HighLimit)
        CallEvent(evOnIndexAboveHighLimit, index, reported);
      reported = value;
      if (value > RangeTo) {
        CallEvent(evOnIndexAboveRange, index, reported);
        value = RangeTo;
      } else if (value < RangeFrom) {
        CallEvent(evOnIndexBelowRange, index, reported);
        value = RangeFrom;
      }
      value = IntoRange(value, RangeFrom, RangeTo);
      line->Buffer[History] = value;
      // The instrument's own Value follows the first line that is sampled in this pass.
      if (first) Value = value;
      first = false;
      if (line->Output != qk_expr::kEmptyReference) {
        qk_def::TValue out{};
        qk_def::SetValueLongReal(&out, value);
        SetDataElement(line->Output, line->IndexExpression, out);
        qk_def::DoneValue(&out);
      }
    }
  }
  if (Clear) {
    bool on = false;
    if (!EvaluateCondition(*this, Clear, on)) return;
    if (on) {
      // Clearing comes after sampling, so while the condition holds the sample just taken is wiped
      // too. ClearedLastPass limits the full repaint to the first such pass: on, on, off, on
      // repaints fully at the first and the third on.
      ClearBuffers();
      if (!ClearedLastPass) PaintGraphNow(true);
    }
    ClearedLastPass = on ? 1 : 0;
  }
  if (BlinkExpression) {
    bool on = false;
    if (!EvaluateCondition(*this, BlinkExpression, on)) return;
    // The blinking flag is compared first so that registering and forgetting happen only when the
    // condition changes, not on each pass.
    if (on && !(StateFlags & qk_vinst::sfBlinking))
      RegisterBlinking(BlinkRate);
    else if (!on && (StateFlags & qk_vinst::sfBlinking))
      ForgetBlinking();
  }
  if (!active) return;
  PaintGraphNow(false);
  // The sweep moves on only after the new sample has been painted at the current position.
  if (Mode == vi_meter::mdSweepGraph) Painter.SetNextPos();
}

// Fills the samples with RangeFrom and moves the painter to position 1, its first. Nothing is
// painted here; Action and the caller of the `Clear` procedure decide about that.
void CLineChart::ClearBuffers() {
  for (vlist::CListElem* e = Lines.first; e != nullptr; e = e->next) {
    auto* line = static_cast<TChartLine*>(e);
    if (line->Buffer) std::fill(line->Buffer, line->Buffer + History + 1, RangeFrom);
  }
  Painter.Position = 1;
}

// --- Procedures -------------------------------------------------------------------------------------

DWORD CLineChart::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // Inherited names are looked up first and win over the chart's own. With no signature there is
  // nothing to compare, and the inherited answer stands.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || !signature) return id;
  return FindOwnProcedure(
      kProcedureCount, [](DWORD i) { return ChartProcedures[i].Signature; }, nameHigh, signature, strict, sigHigh, declared);
}

// Adds one sample from a procedure call. Unlike Action it raises no events, leaves Value alone and
// accepts static lines. The sample is brought into the range, and the line's data element, if it
// has one, gets that same value.
void CLineChart::FeedLine(TChartLine* line, double value) {
  if (line == nullptr || line->Buffer == nullptr) return;
  ShiftBuffer(line->Buffer, History);
  line->Buffer[History] = IntoRange(value, RangeFrom, RangeTo);
  if (line->Output == qk_expr::kEmptyReference) return;
  qk_def::TValue out{};
  qk_def::SetValueLongReal(&out, line->Buffer[History]);
  SetDataElement(line->Output, line->IndexExpression, out);
  qk_def::DoneValue(&out);
}

// The new limit is kept within the range but not compared with the other limit: with a range of 0
// to 100, setting 120 stores 100. The old value is saved because UpdateLimit needs both.
void CLineChart::SetChartLimit(bool low, double value) {
  double& limit = low ? LowLimit : HighLimit;
  const double old = limit;
  limit = IntoRange(value, RangeFrom, RangeTo);
  RenewPainterRange();
  UpdateLimit(old, limit, low ? CurrentColors->LowLimit : CurrentColors->HighLimit, false);
  SetBoxText(low ? LowBox : HighBox, limit);
  if (InitGC()) {
    PaintView();
    DoneGC();
  }
}

void CLineChart::SetChartRange(double from, double to) {
  // Equal ends would leave no scale to draw on: nothing changes.
  if (from == to) return;
  const double oldLow = LowLimit, oldHigh = HighLimit;
  RangeFrom = from;
  RangeTo = to;
  // Limits and stored samples are brought into the new range. This cannot be undone: a sample of
  // 80 becomes 50 when the range shrinks to 0 to 50, and stays 50 when it is widened again.
  HighLimit = IntoRange(HighLimit, RangeFrom, RangeTo);
  LowLimit = IntoRange(LowLimit, RangeFrom, RangeTo);
  for (vlist::CListElem* e = Lines.first; e != nullptr; e = e->next) {
    auto* line = static_cast<TChartLine*>(e);
    if (line->Buffer)
      for (DWORD i = 0; i <= History; ++i) line->Buffer[i] = IntoRange(line->Buffer[i], RangeFrom, RangeTo);
  }
  RenewPainterRange();
  UpdateLimit(oldHigh, HighLimit, CurrentColors->HighLimit, false);
  UpdateLimit(oldLow, LowLimit, CurrentColors->LowLimit, false);
  SetBoxText(HighBox, HighLimit);
  SetBoxText(LowBox, LowLimit);
  GetRangeStrings();
  if (!Owner) return;
  Owner->OffXorRect(Rect);
  if (InitGC()) {
    PaintView();
    DoneGC();
  }
}

bool CLineChart::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                        char* errText) {
  // Numbers from kProcedureMethodBase up belong to the base class; those between the chart's last
  // procedure and that base are unknown and give false.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId >= kProcedureCount) return false;
  const bool takesArguments = methodId != prPaint && methodId != prClear;
  if (takesArguments && !arguments) return false;
  const auto real = [arguments](DWORD i) { return qk_expr::ValueToLongReal(arguments[i]); };
  const auto card = [arguments](DWORD i) { return qk_expr::ValueToCard32(arguments[i]); };
  // The frame is popped after the switch, so a case must leave with break; a return from inside
  // would skip PopStackFrame.
  PushStackFrame(false);
  switch (methodId) {
    case prSetLowLimit:
    case prSetHighLimit:
      SetChartLimit(methodId == prSetLowLimit, real(0));
      break;
    case prSetRange:
      SetChartRange(real(0), real(1));
      break;
    case prSetDecPlaces:
      DecPlaces = std::min(card(0), vi_meter::kMaxDecPlaces);
      GetRangeStrings();
      InvalidateView();
      break;
    case prSetMode:
      // Sent as the same command the window menu uses. Zero selects the flow graph and any other
      // number the sweep graph; the line flow graph cannot be chosen this way.
      view::CEventHandler::Send(this, vcore::evBroadcast, card(0) == 0 ? cmFlowGraph : cmSweepGraph);
      break;
    case prSetLineValue:
    case prSetLineValuePaint:
      // Lines are numbered from 0 here. An index past the last line gives null, which FeedLine
      // ignores, and the call still returns true.
      FeedLine(Line(card(0)), real(1));
      if (methodId == prSetLineValuePaint) InvalidateView();
      break;
    case prSetLineIndexValue:
    case prSetLineIndexValuePaint: {
      TChartLine* line = Line(card(0));
      if (line == nullptr || line->Buffer == nullptr) break;
      // Unsigned: -1 + 1 wraps to 0 and is raised to 1.
      const DWORD at = std::clamp<DWORD>(card(1) + 1, 1, History + 1);
      // Writes one stored sample in place, without shifting and without setting the data element.
      // With a history of 100, index 500 is cut to the last place, 100.
      line->Buffer[at - 1] = IntoRange(real(2), RangeFrom, RangeTo);
      if (methodId == prSetLineIndexValuePaint) InvalidateView();
      break;
    }
    case prDisableLine:
      if (Line(card(0))) Painter.DisableBuffer(INT(card(0)));
      break;
    case prEnableLine:
      if (Line(card(0))) Painter.EnableBuffer(INT(card(0)));
      break;
    case prPaint:
      InvalidateView();
      break;
    case prClear:
      ClearBuffers();
      break;
    case prSetIndex:
      // The painter's position counts from 1 while the argument counts from 0: index 0 gives
      // position 1, and with a history of 100 anything from 100 up gives 101.
      Painter.Position = INT(std::clamp<DWORD>(card(0) + 1, 1, History + 1));
      break;
    case prSetGrid:
      Painter.HGridLines = qk_expr::ValueToInt32(arguments[0]);
      Painter.VGridLines = qk_expr::ValueToInt32(arguments[1]);
      InvalidateView();
      break;
    default:
      break;
  }
  PopStackFrame();
  return true;
}

// --- The mode menu --------------------------------------------------------------------------------

void* CLineChart::InitWinMenu() {
  qk_serv::CRuntimeMessageScanner& scanner = qk_main::RunMsgScanner;
  scanner.Scanner.SetSection(Len(kRunMsgSection), kRunMsgSection);
  // Looks up a menu text in the section set above and passes the built-in text as the fallback.
  const auto text = [&](const char* key, const char* fallback) {
    return scanner.GetKeyPMsg(Len(key), key, Len(fallback), fallback);
  };
  auto* popUp = new view::CPopUpMenu;
  const std::string flow = text(kFlowGraphKey, vi_basic_::_Flow_Graph);
  const std::string sweep = text(kSweepGraphKey, vi_basic_::_Sweep_Graph);
  popUp->AddItem(flow.c_str(), nullptr, kMenuUnderline, nullptr, nullptr, cmFlowGraph);
  popUp->AddItem(sweep.c_str(), nullptr, kMenuUnderline, nullptr, nullptr, cmSweepGraph);
  const std::string title = text(kModeKey, vi_basic_::_Mode);
  // The menu may be asked for more than once; the old bar is released before the new one takes its
  // place. The chart keeps the pointer and the destructor frees the bar, so the caller must not
  // delete it.
  if (menuBar_) {
    menuBar_->Done();
    delete menuBar_;
  }
  menuBar_ = new view::CMenuBar;
  menuBar_->AddMenu(title.c_str(), 0, nullptr, nullptr, popUp);
  menuBar_->InitItems();
  return menuBar_;
}

// --- Module -------------------------------------------------------------------------------------------

void Init_() {
  static int runs = 0;
  // The counter rises before the other modules are initialised, so a call that comes back here
  // during that work returns at once instead of looping.
  if (runs++ != 0) return;
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vdata::Init_();
  qk_pal::Init_();
  qk_main::Init_();
  qk_proc::Init_();
  qk_tool::Init_();
  qk_keyw::Init_();
  vi_basic::Init_();
}

}  // namespace vi_chart
