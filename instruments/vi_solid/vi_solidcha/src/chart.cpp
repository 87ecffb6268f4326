// gl_chart (vi_solidcha/chart.h): defaults, the section with its items,
// the description, the colour sets, the palette page, the activation with
// its index events and the hand-over. The scene is in chart_scene.cpp.
#include "vi_solidcha/chart.h"

#include <cstring>
#include <string>

#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_comp/compiler.h"
#include "qk_desc/procedures.h"
#include "qk_err/messages.h"
#include "qk_main/log.h"
#include "qk_msg_/texts.h"
#include "qk_vinst/description.h"
#include "qk_vinst/error_record.h"
#include "rtbase/str.h"
#include "vi_3dcommon/palette.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_solid/library.h"
#include "vi_solid_/vocabulary.h"
#include "vi_solidgra/graph.h"

namespace vi_solidcha {

namespace {

// The position of a word here is the value Look takes, so this list, kChartLooks and the lk
// constants must keep one order; the description hands Look over together with this list, and the
// reader picks from kChartLooks.
QK_RECORD(ChartLookWords, "block;block_sloping;cylinder;cylinder_sloping;cone;cone_sloping");
const char* const kChartLooks[kChartLookCount] = {"block", "block_sloping",    "cylinder",
                                                  "cylinder_sloping", "cone", "cone_sloping"};
constexpr float kChartSpace[3] = {120, 80, 100};
constexpr INT kChartWidth = 240, kChartHeight = 120;
constexpr DWORD kChartSystemMethods = 0x2B85;
const DWORD kDefaultColors[kChartColorCount] = {0x000000, 0x007F7F};
const DWORD kDefaultBlinkColors[kChartColorCount] = {0xFFFFFF, 0x007F7F};
// Part number under which one item's block is described: DescribeProperties passes it to Rule for
// every item and answers it with the item's own entries.
constexpr DWORD kPartItem = 19;
constexpr std::uint64_t kFirstItem = 6, kFurtherItem = 10, kNoItem = 4;

// Indexed by the ev constants: SetRectAndBindEvents stores the id of entry k in IndexEventIds[k],
// which Action reads by constant. Reordering one side alone would fire the wrong procedure.
const char* const kIndexEvents[kChartEventCount] = {
    vi_solid_::procOnIndexRealOutput,    vi_solid_::procOnIndexRealOutputChanged,
    vi_solid_::procOnIndexBelowLowLimit, vi_solid_::procOnIndexAboveHighLimit,
    vi_solid_::procOnIndexBelowRange,    vi_solid_::procOnIndexAboveRange};
// Runs parallel to kIndexEvents, since DescribeEvents receives both tables with a single count.
const char* const kIndexEventParameters[kChartEventCount] = {
    vi_solid_::procdOnIndexRealOutput,    vi_solid_::procdOnIndexRealOutputChanged,
    vi_solid_::procdOnIndexBelowLowLimit, vi_solid_::procdOnIndexAboveHighLimit,
    vi_solid_::procdOnIndexBelowRange,    vi_solid_::procdOnIndexAboveRange};

// The preview of an edited chart without items, in shares of the plot's
// half height, a row an item.
constexpr float kPreview[kPreviewRows][kPreviewColumns] = {
    {-0.8f, -0.55f, -0.6f, -0.75f, -0.8f, -0.55f},
    {-0.4f, -0.2f, -0.2f, -0.4f, -0.65f, -0.5f},
    {-0.2f, 0.1f, 0.2f, -0.1f, -0.08f, 0.4f},
    {0.4f, 0.22f, 0.4f, 0.7f, 1, 0.85f}};
// Both limits of the preview, as a share of the half height: shares below -0.6 are coloured low
// and those above 0.6 high. In the last row 0.4 comes out middle, while 0.7 and 1 come out high.
constexpr float kPreviewLimit = 0.6f;

int gInitRuns = 0;

// The palette page: twelve variants, pictures 113 to 124.
const DWORD kPictures[] = {113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124};
// Decodes a thumbnail number into settings: the quotient by 4 picks the shape, the lowest bit the
// sloping form, the next bit the grid. Index 7 gives look 1 * 2 + 1 = 3, a sloping cylinder, and 7
// / 2 = 3 is odd, so both grids become 5. An index past the table leaves the instrument unchanged.
void SetChartVariant(qk_vinst::CInstrument* instrument, DWORD index) {
  if (index >= std::size(kPictures)) return;
  auto* c = static_cast<CGLChart*>(instrument);
  // Pairs of upright and sloping looks, without and with a grid of 5.
  c->Look = (index / 4) * 2 + index % 2;
  c->VGrid = c->HGrid = (index / 2) % 2 == 1 ? 5 : 0;
}
const vi_3dcommon::TPaletteTable kPalette = {vi_solid::kwGL_CHART,
                                             DWORD(std::size(kPictures)),
                                             kPictures,
                                             120,
                                             80,
                                             &vi_solid::HThisDLLInstance,
                                             vi_solid_::txJPEGBinary,
                                             SetChartVariant};

const char* const kChartColorNames[kChartColorCount] = {qk_3d_::kwBACKGROUND, vi_solid_::kwGRID};
const char* const kChartColorHints[kChartColorCount] = {qk_3d_::kwBACKGROUNDc, vi_solid_::kwGRIDc};

// Both comparisons are strict, so a value equal to a limit is still in the middle zone. The low
// limit is tested first and wins if the limits are crossed.
DWORD ZoneOf(double v, double low, double high) {
  return v < low ? znLow : v > high ? znHigh : znMiddle;
}

// An index event: the item's number and the value; value afterwards
// holds what the procedure left in the second argument when keep.
void CallIndexEvent(qk_3d::C3DInstrument& i, INT id, DWORD number, double& value, bool keep) {
  // A procedure the application does not define has no id, and the value then passes through
  // unchanged.
  if (id == vi_3dcommon::kNoEvent) return;
  // Both arguments and the result are values this function owns; they are released at the end on
  // the failure path too, because a failed call is reported and does not return early.
  qk_def::TValue args[2]{};
  qk_def::SetValueInt32(&args[0], std::int32_t(number));
  qk_def::SetValueLongReal(&args[1], value);
  qk_def::TValue result{};
  char text[qk_vinst::kErrorTextHigh + 1] = "";
  if (!i.Invoke(DWORD(id), args, result, sizeof text - 1, text))
    qk_main::RuntimeError(i.PCompiler, rtbase::StrLength(sizeof i.Name.Text - 1, i.Name.Text),
                          i.Name.Text, rtbase::StrLength(sizeof text - 1, text), text);
  // The type is tested again because the procedure had access to the argument; if it no longer
  // holds a long real, the caller's value stays as it was.
  if (keep && args[1].Type == qk_def::vtLongReal) value = args[1].LongReal;
  for (qk_def::TValue& a : args)
    qk_def::DoneValue(&a);
  qk_def::DoneValue(&result);
}

// The id of an index event: its signature's "n" stands for any number,
// so a procedure whose index is declared as any numeric type is found.
INT IndexEventId(qk_3d::C3DInstrument& i, const char* signature) {
  // Type letters tried in place of the "n", in this order; the first signature that is found
  // decides.
  constexpr char kNumberLetters[] = "IRCbcijr";
  char declared[qk_vinst::kErrorTextHigh + 1] = "";
  std::string sig = signature;
  const std::size_t at = sig.find("#n");
  // Round 0 looks up the signature as written, rounds 1 to 8 replace the character after "#" with
  // one letter each, so "#n" becomes "#I", then "#R" and so on. A signature without "#n" gets the
  // first lookup only.
  for (std::size_t k = 0; k <= sizeof kNumberLetters - 1; ++k) {
    if (k > 0) {
      if (at == std::string::npos) break;
      sig[at + 1] = kNumberLetters[k - 1];
    }
    const DWORD id = i.GetIdOfName(DWORD(sig.size()), sig.c_str(), true, sizeof declared - 1, declared);
    if (id != qk_vinst::kNoMethod) return INT(id);
  }
  return vi_3dcommon::kNoEvent;
}

} // namespace

qk_vinst::CInstrument* MakeGLChart() {
  // Returns null when the memory cannot be allocated, so the caller has to test the result.
  return new (std::nothrow) CGLChart;
}

qk_pal::CAbstractPaletteNode* MakeGLChartPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kPalette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  vi_solid::StartInstrumentModule();
}

CGLChart::CGLChart() : CRangedDisplay(nullptr) {
  vi_3dcommon::SetClassDefaults(*this, kChartSystemMethods,
                                glview::TVertex{kChartSpace[0], kChartSpace[1], kChartSpace[2]},
                                kChartWidth, kChartHeight);
  ResetDefaults();
}

void CGLChart::DisposeItems() {
  // TChartItem has no destructor that frees its expressions, so they are released here by hand;
  // clearing the vector alone would leak them. Render copies hold null expression pointers and
  // need no such step.
  for (TChartItem& item : Items)
    for (qk_expr::TExprTreeRecord** e : {&item.ValueExpr, &item.IndexExpr})
      if (*e != nullptr) FreeExpression(*e);
  // The lock covers the clearing because TakeOverHistory walks Items on the render thread.
  vi_3dcommon::TInstrumentLock lock(*this);
  Items.clear();
}

// Brings the chart back to the state before any section was read. It runs from the constructor, at
// the start of each ReadSelf and from Done, so it has to cope both with a new object and with one
// full of items.
void CGLChart::ResetDefaults() {
  ResetRange();
  DisposeItems();
  RenderItems.clear();
  Look = lkBlockSloping;
  History = 50;
  HistoryLength = 0;
  VGrid = HGrid = 0;
  HistoryConst = VGridConst = HGridConst = qk_vinst::kLiteralConst;
  for (INT& id : IndexEventIds)
    id = vi_3dcommon::kNoEvent;
  vi_solidgra::ResetColorSet(*this, Set());
  {
    // Dropping the pending copy together with the write position keeps TakeOverHistory from acting
    // on a request made for the items just disposed of.
    vi_3dcommon::TInstrumentLock lock(*this);
    WriteIndex = 0;
    CopyPending = CopyDeferred = false;
  }
  RenderStart = 0;
  Preview = false;
  // The bars' shadow is made again for the items of the next section.
  ShadowVolume.DisposeData();
  ShadowBuilt = false;
  ShadowBars = 0;
}

// The scene is left first, while the items and render copies still exist; the base class finishes
// last, after the expressions have been freed.
void CGLChart::Done() {
  vi_3dcommon::LeaveScene(*this);
  ResetDefaults();
  qk_3d::C3DInstrument::Done();
}

glview::CGroup* CGLChart::CreateGroup() {
  glview::CGroup* g = qk_3d::C3DInstrument::CreateGroup();
  // Bars are coloured by zone and gradient, so texturing is switched off for the group. A null
  // group from the base class is passed on as it is.
  if (g != nullptr) g->TexturingEnables = 0;
  return g;
}

void CGLChart::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                  bool callEvents) {
  // Calls C3DInstrument by name, passing over CRangedDisplay, so whatever the ranged base does
  // with a value does not apply to the chart. InstrumentGetValue does the same.
  qk_3d::C3DInstrument::InstrumentSetValue(value, setOutput, callReceivers, callEvents);
}

void CGLChart::InstrumentGetValue(qk_def::TValue* out) {
  qk_3d::C3DInstrument::InstrumentGetValue(out);
}

bool CGLChart::NeedsTiming() {
  // Items need activations to sample their expressions even when nothing else asks for timing, and
  // a blink expression needs them even in a chart without items.
  return qk_3d::C3DInstrument::NeedsTiming() || !Items.empty() || Section.BlinkExpr != nullptr;
}

// --- The section ------------------------------------------------------------------------------

bool CGLChart::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // Comes before any entry is parsed, so settings and items of an earlier section cannot survive
  // into this one and an omitted entry takes its default.
  ResetDefaults();
  view::TRect rect{0, 0, kChartWidth, kChartHeight};
  // Reads "= number ;" into a setting. ref receives the constant reference the description later
  // writes back, so each setting has to be passed with its own Const field.
  const auto cardinal = [&](DWORD& v, DWORD& ref) {
    return ReadEqu(high, err) && ReadCardinal(high, err, true, v, ref) && ReadSemicolon(high, err);
  };
  // Parses one item block into a local record and adds it to Items only at its end word. Until
  // then the record's expressions belong to this lambda, so every exit after the record exists
  // goes through fail, which frees them.
  const auto item = [&] {
    if (!ReadBlockStart(high, err)) return false;
    TChartItem it;
    const auto fail = [&] {
      for (qk_expr::TExprTreeRecord** e : {&it.ValueExpr, &it.IndexExpr})
        if (*e != nullptr) FreeExpression(*e);
      return false;
    };
    for (;;) {
      char word[vi_frame::kWordHigh + 1] = "";
      if (!vi_frame::ReadBlockWord(*this, high, err, word)) return fail();
      if (std::strcmp(word, qk_3d_::kwEND_ITEM) == 0) {
        if (!ReadSemicolon(high, err)) return fail();
        // An item needs an expression, given either by the expression word or through an output
        // element. This can only be judged at the end of the block, since entries may come in any
        // order.
        if (it.ValueExpr == nullptr) {
          vi_frame::Refuse(high, err, qk_err::High(qk_err_::_Expression_undefined),
                           qk_err_::_Expression_undefined);
          return fail();
        }
        vi_3dcommon::TInstrumentLock lock(*this);
        // The move copies the raw expression pointers, so from here Items owns them and
        // DisposeItems frees them; fail must not run after this line.
        Items.push_back(std::move(it));
        return true;
      }
      DWORD* color = std::strcmp(word, vi_solid_::kwVALUE_COLOR) == 0          ? &it.ValueColor
                     : std::strcmp(word, vi_solid_::kwVALUE_BOTTOM_COLOR) == 0 ? &it.BottomColor
                     : std::strcmp(word, vi_solid_::kwLOW_LIMIT_COLOR) == 0    ? &it.LowColor
                     : std::strcmp(word, vi_solid_::kwHIGH_LIMIT_COLOR) == 0   ? &it.HighColor
                                                                               : nullptr;
      bool ok = true;
      if (color != nullptr) {
        ok = ReadEquColor(high, err, *color);
      } else if (std::strcmp(word, qk_3d_::kwEXPRESSION) == 0) {
        // Both ways of giving an expression fill the same ValueExpr, so a second one is refused
        // whichever form came first. Reading over it would lose the pointer to the first
        // expression.
        ok = it.ValueExpr == nullptr ? ReadEquExpression(high, err, it.ValueExpr, qk_def::vtLongReal)
                                     : vi_frame::RefuseRedefined(high, err);
      } else if (it.ValueExpr != nullptr) {
        // The item already has its expression, so this word is an error either way; the test only
        // chooses the message: redefined for a known data element, unknown identifier for anything
        // else.
        ok = CheckDataElementName2(DWORD(std::strlen(word)), word)
                 ? vi_frame::RefuseRedefined(high, err)
                 : vi_frame::RefuseUnknownIdentifier(high, err);
      } else {
        DWORD type = qk_vinst::kAnyType;
        // The word is neither a colour nor the expression keyword, so it is taken as the name of
        // an output element, which brings the value expression and possibly an index expression
        // with it.
        ok = ReadDataElementEquExpression(high, err, DWORD(std::strlen(word)), word,
                                          it.OutputElement, it.ValueExpr, it.IndexExpr, type);
        // While the application is edited the element's type may still be undetermined, and that
        // is accepted; once sfReady is set, an element that cannot take a long real is a type
        // mismatch.
        const bool anyWhileEdited = type == qk_vinst::kAnyType && !(StateFlags & qk_vinst::sfReady);
        if (ok && !qk_def::TypesCompatible(type, qk_def::vtLongReal) && !anyWhileEdited)
          ok = vi_frame::Refuse(high, err, qk_err::High(qk_err_::_Type_mismatch),
                                qk_err_::_Type_mismatch);
      }
      if (!ok) return fail();
    }
  };
  const bool read = ReadSectionEntries(
      high, err, [&] { return ReadEquRectangle(high, err, rect.x, rect.y, rect.w, rect.h); },
      [&](const char* word) {
        DWORD id = 0;
        // Words are offered in turn to the common 3D entries, the range entries and the chart's
        // own entries. The first group that knows a word decides, so a new chart word must not
        // collide with the earlier groups.
        if (Is3DSystemKeyword(DWORD(std::strlen(word)), word, id))
          return Read3DSystemKeyword(high, err, id);
        bool known = false;
        const bool ok = ReadRangeEntry(high, err, word, known);
        // known separates "not a range word" from "a range word with an error"; without it a
        // failed range entry would go on and be reported as an unknown identifier.
        if (known) return ok;
        using namespace vi_solid_;
        if (std::strcmp(word, kwHISTORY) == 0) return cardinal(History, HistoryConst);
        // kwH_GRID holds "v_grid", kwV_GRID "h_grid".
        if (std::strcmp(word, kwV_GRID) == 0) return cardinal(HGrid, HGridConst);
        if (std::strcmp(word, kwH_GRID) == 0) return cardinal(VGrid, VGridConst);
        if (std::strcmp(word, qk_3d_::kwLOOK) == 0)
          return vi_3dcommon::ReadEquChoice(*this, high, err,
                                            {kChartLooks[0], kChartLooks[1], kChartLooks[2],
                                             kChartLooks[3], kChartLooks[4], kChartLooks[5]},
                                            Look, false);
        if (std::strcmp(word, qk_3d_::kwBLINK_RATE) == 0)
          return ReadEquBlinkRate(high, err, Section.BlinkRate);
        const bool blinkBlock = std::strcmp(word, qk_3d_::kwBLINK_COLORS) == 0;
        if (blinkBlock || std::strcmp(word, qk_3d_::kwCOLORS) == 0)
          return vi_solidgra::ReadColorSet(*this, high, err, blinkBlock, Set());
        if (std::strcmp(word, qk_3d_::kwBLINK) == 0)
          return Section.BlinkExpr == nullptr
                     ? ReadEquExpression(high, err, Section.BlinkExpr, qk_def::vtBoolean)
                     : vi_frame::RefuseRedefined(high, err);
        if (std::strcmp(word, qk_3d_::kwITEM) == 0) return item();
        return vi_frame::RefuseUnknownIdentifier(high, err);
      });
  // The rectangle and events are bound only after the whole section has been read and finalized,
  // because the histories made there need the final number of items and the final history length.
  if (!read || !FinalizeReadSelf(high, err)) return false;
  SetRectAndBindEvents(rect);
  return true;
}

// Prepares the chart for running: sizes each history, makes one render copy for each item and
// looks up the index events.
void CGLChart::SetRectAndBindEvents(const view::TRect& rect) {
  NewRect(rect);
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    // From here the buffers follow HistoryLength, not History; WriteIndex wraps at it and Columns
    // reports it, so the two may differ, as they do in the preview.
    HistoryLength = History;
    WriteIndex = 0;
    // Unused columns start as low bars at the bottom of the plot, so a fresh chart shows a full
    // set of flat bars until activations replace them.
    const TChartSample bottom{-Plot().y, znLow};
    RenderItems.clear();
    for (TChartItem& item : Items) {
      item.History.assign(HistoryLength, bottom);
      // The copy is built field by field so that its expression pointers stay null and the item
      // remains their only owner.
      TChartItem copy;
      copy.BottomColor = item.BottomColor;
      copy.ValueColor = item.ValueColor;
      copy.LowColor = item.LowColor;
      copy.HighColor = item.HighColor;
      copy.History = item.History;
      RenderItems.push_back(std::move(copy));
    }
  }
  for (DWORD k = 0; k < kChartEventCount; ++k)
    IndexEventIds[k] = IndexEventId(*this, kIndexEvents[k]);
}

// Sets what an edited chart displays; with sfReady set it leaves the histories as
// SetRectAndBindEvents made them.
void CGLChart::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  if (StateFlags & qk_vinst::sfReady) return;
  const float py = Plot().y;
  vi_3dcommon::TInstrumentLock lock(*this);
  if (Items.empty()) {
    // Preview makes Rows and Columns report 4 and 6, so HistoryLength and the render rows are set
    // to match. Items stays empty, which keeps Action from storing anything.
    Preview = true;
    HistoryLength = kPreviewColumns;
    WriteIndex = 0;
    RenderItems.assign(kPreviewRows, TChartItem{});
    for (DWORD r = 0; r < kPreviewRows; ++r) {
      RenderItems[r].History.resize(kPreviewColumns);
      for (DWORD c = 0; c < kPreviewColumns; ++c)
        RenderItems[r].History[c] = {py * kPreview[r][c],
                                     ZoneOf(kPreview[r][c], -kPreviewLimit, kPreviewLimit)};
    }
    return;
  }
  // An edited chart with items shows all its bars at half height in the middle colour. Only the
  // render copies are changed.
  for (TChartItem& r : RenderItems)
    for (TChartSample& s : r.History)
      s = {0, znMiddle};
}

void CGLChart::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  using namespace vi_solid_;
  using vi_frame::TextHigh;
  if (e == nullptr) return;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  if (vi_solidgra::DescribeColorSet(*this, e, part, Set())) return;
  if (part == kPartItem) {
    // A default item supplies the values to compare each colour with, and stands in for the item
    // itself when no item is under the cursor.
    const TChartItem defaults;
    const TChartItem& it = DescribedChartItem != nullptr ? *DescribedChartItem : defaults;
    DescribeKeywordDataElementEquExpression(
        e, TextHigh(qk_3d_::kwEXPRESSION), qk_3d_::kwEXPRESSION, TextHigh(qk_3d_::kwEXPRESSIONc),
        qk_3d_::kwEXPRESSIONc, it.OutputElement, it.IndexExpr, vi_3dcommon::kOutputAttributes,
        it.ValueExpr);
    DescribeKeywordEquColor(e, TextHigh(kwVALUE_COLOR), kwVALUE_COLOR, TextHigh(kwVALUE_COLORc),
                            kwVALUE_COLORc, it.ValueColor, defaults.ValueColor);
    DescribeKeywordEquColor(e, TextHigh(kwVALUE_BOTTOM_COLOR), kwVALUE_BOTTOM_COLOR,
                            TextHigh(kwVALUE_BOTTOM_COLORc), kwVALUE_BOTTOM_COLORc, it.BottomColor,
                            defaults.BottomColor);
    DescribeKeywordEquColor(e, TextHigh(kwLOW_LIMIT_COLOR), kwLOW_LIMIT_COLOR,
                            TextHigh(kwLOW_LIMIT_COLORc), kwLOW_LIMIT_COLORc, it.LowColor,
                            defaults.LowColor);
    DescribeKeywordEquColor(e, TextHigh(kwHIGH_LIMIT_COLOR), kwHIGH_LIMIT_COLOR,
                            TextHigh(kwHIGH_LIMIT_COLORc), kwHIGH_LIMIT_COLORc, it.HighColor,
                            defaults.HighColor);
    return;
  }
  if (part != vi_3dcommon::kPartOwn) return;
  DescribeKeywordEquExpression(e, TextHigh(qk_3d_::kwBLINK), qk_3d_::kwBLINK,
                               TextHigh(qk_3d_::kwBLINKc), qk_3d_::kwBLINKc, Section.BlinkExpr);
  DescribeBlinkRate(e, 0, "", Section.BlinkRate);
  DescribeKeywordEquIdentifier(e, TextHigh(qk_3d_::kwLOOK), qk_3d_::kwLOOK,
                               TextHigh(qk_3d_::kwLOOKc), qk_3d_::kwLOOKc, Look != lkBlockSloping,
                               Look, qk_err::High(ChartLookWords), ChartLookWords);
  // The default passed here is compared with the current value, so it must agree with
  // ResetDefaults: 0 for the grids, 50 for the history.
  const auto cardinal = [&](const char* kw, const char* hint, DWORD v, DWORD def, DWORD ref) {
    DescribeKeywordEquCardinal(e, TextHigh(kw), kw, TextHigh(hint), hint, v != def, v, ref);
  };
  // The keywords and fields are crossed just as in ReadSelf; changing one place alone would swap
  // the grids each time a section is written out and read again.
  cardinal(kwV_GRID, kwV_GRIDc, HGrid, 0, HGridConst);
  cardinal(kwH_GRID, kwH_GRIDc, VGrid, 0, VGridConst);
  DescribeRangeEntries(e);
  cardinal(kwHISTORY, kwHISTORYc, History, 50, HistoryConst);
  vi_solidgra::DescribeColorSetGroups(*this, e, Set());
  // One entry an item, each described with the cursor on it (kind 19).
  if (Items.empty()) {
    DescribedChartItem = nullptr;
    Rule(qk_desc::stBlock, kPartItem, TextHigh(qk_3d_::kwITEM), qk_3d_::kwITEM, TextHigh(kwITEMc),
         kwITEMc, kNoItem, qk_desc::eaNone, 0, "", nullptr, e);
  }
  for (std::size_t k = 0; k < Items.size(); ++k) {
    DescribedChartItem = &Items[k];
    Rule(qk_desc::stBlock, kPartItem, TextHigh(qk_3d_::kwITEM), qk_3d_::kwITEM, TextHigh(kwITEMc),
         kwITEMc, k == 0 ? kFirstItem : kFurtherItem, qk_desc::eaNone, 0, "", nullptr, e);
  }
  // The cursor points into Items and would dangle after the vector changes, so it does not outlive
  // the description.
  DescribedChartItem = nullptr;
}

void CGLChart::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeEvents(e, flags, kIndexEvents, kIndexEventParameters, IndexEventIds,
                              kChartEventCount);
  DescribeRangeMethods(flags, e);
}

// --- Colours ----------------------------------------------------------------------------------

vi_solidgra::TColorSet CGLChart::Set() {
  // Hands out the instrument's own arrays, so the shared colour functions work directly on this
  // chart. The names, hints, defaults and both arrays must keep the order of the cc constants.
  return {kChartColorNames, kChartColorHints, kDefaultColors, kDefaultBlinkColors, kChartColorCount,
          Colors,           BlinkColors,      &BlinkShown};
}

void CGLChart::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink,
                                  DWORD color) {
  vi_solidgra::SetSetColor(*this, Set(), nameHigh, colorName, blink, color);
}

DWORD CGLChart::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_solidgra::GetSetColor(*this, Set(), nameHigh, colorName, blink);
}

void CGLChart::Blink(bool on) {
  vi_solidgra::BlinkSet(*this, Set(), on);
}

// --- The activation ---------------------------------------------------------------------------

void CGLChart::Action(DWORD reasons) {
  qk_3d::C3DInstrument::Action(reasons);
  // The count is taken once; since an event may change Items during the loop, the index is checked
  // again before each store.
  const DWORD count = DWORD(Items.size());
  const float py = Plot().y;
  for (DWORD k = 0; k < count; ++k) {
    // The value is worked out, then the events run without the lock (a
    // procedure may stop the application or recompile), then it is
    // stored under the lock.
    qk_def::TValue result{};
    double kept = 0, last = 0, from = 0, to = 0, low = 0, high = 0;
    {
      // Takes the expression's value, the item's previous results and the limits in one locked
      // step, so all the events below are decided on one consistent set.
      vi_3dcommon::TInstrumentLock lock(*this);
      EvaluateExpression(Items[k].ValueExpr, qk_def::vtLongReal, result);
      kept = Items[k].Kept;
      last = Items[k].LastOutput;
      from = RangeFrom;
      to = RangeTo;
      low = LowLimit;
      high = HighLimit;
    }
    if (result.Type != qk_def::vtLongReal) {
      qk_def::DoneValue(&result);
      qk_main::RuntimeError(PCompiler, rtbase::StrLength(sizeof Name.Text - 1, Name.Text),
                            Name.Text, qk_err::High(qk_err_::_Evaluate), qk_err_::_Evaluate);
      // Leaves before WriteIndex moves on, so whatever earlier items stored in this column is
      // overwritten by the next activation. The blink evaluation is skipped as well.
      return;
    }
    double v = result.LongReal;
    qk_def::DoneValue(&result);
    const DWORD number = k + 1;
    // The procedure may change v, and the changed value is what the next event, the range check
    // and the history see.
    CallIndexEvent(*this, IndexEventIds[evIndexOutput], number, v, true);
    // last is the stored value, after clamping, and 0 before the first activation; v is the value
    // the output event left.
    if (v != last) CallIndexEvent(*this, IndexEventIds[evIndexOutputChanged], number, v, true);
    // The limits are decided on the item's own kept value.
    double argument = v;
    // Equality counts here: a kept value at the low limit or below it fires the low event, one at
    // the high limit or above it the high event. It is still the value stored by the previous
    // activation, 0 before the first.
    if (!(kept > low))
      CallIndexEvent(*this, IndexEventIds[evIndexBelowLowLimit], number, argument, false);
    else if (kept >= high)
      CallIndexEvent(*this, IndexEventIds[evIndexAboveHighLimit], number, argument, false);
    // The range events get the value before clamping: with a range up to 100 and v = 120 the
    // procedure receives 120, and 100 goes on to be stored.
    if (v > to) {
      CallIndexEvent(*this, IndexEventIds[evIndexAboveRange], number, argument, false);
      v = to;
    } else if (v < from) {
      CallIndexEvent(*this, IndexEventIds[evIndexBelowRange], number, argument, false);
      v = from;
    }
    // An event may have stopped or recompiled the application.
    if (k >= Items.size() || (StateFlags & qk_vinst::sfStop)) return;
    qk_def::TValue out{};
    {
      vi_3dcommon::TInstrumentLock lock(*this);
      // Clamped again with the range as it is now, since an event could have changed RangeFrom or
      // RangeTo after they were copied above.
      v = vi_solidptr::IntoRange(v, RangeFrom, RangeTo);
      TChartItem& item = Items[k];
      // Maps the range onto the plot from -py to py: with a range of 0 to 200, v = 150 gives -py +
      // 2 * py * 0.75, or half of py. An empty range puts the bar at the bottom instead of
      // dividing by zero.
      const double span = RangeTo - RangeFrom;
      // The test also covers a history of length 0, where nothing can be stored.
      if (WriteIndex < item.History.size())
        item.History[WriteIndex] = {span != 0 ? float(-py + 2 * py * (v - RangeFrom) / span) : -py,
                                    ZoneOf(v, LowLimit, HighLimit)};
      item.Kept = v;
      item.LastOutput = v;
    }
    qk_def::SetValueLongReal(&out, v);
    SetDataElement(Items[k].OutputElement, Items[k].IndexExpr, out);
    qk_def::DoneValue(&out);
  }
  if (count > 0) {
    {
      vi_3dcommon::TInstrumentLock lock(*this);
      // Moves on once for each activation, after all items have filled the same column. With a
      // length of 50, column 49 is followed by 0; the new position then holds the oldest sample,
      // the next to be overwritten.
      WriteIndex = WriteIndex + 1 >= HistoryLength ? 0 : WriteIndex + 1;
    }
    vi_solidgra::HandOverHistory(*this, CopyPending, CopyDeferred);
  }
  vi_3dcommon::EvaluateBlink(*this, Section.BlinkExpr, Section.BlinkRate);
  InvalidateView();
}

void CGLChart::UpdatePaintData(bool invalidate, bool locked) {
  // A copy that was put off is taken up before the base class updates its paint data.
  vi_solidgra::TakeDeferredHistory(*this, CopyPending, CopyDeferred);
  qk_3d::C3DInstrument::UpdatePaintData(invalidate, locked);
}

// Brings the render copies up to date under the lock, so the drawing afterwards can use them
// without holding it.
void CGLChart::TakeOverHistory() {
  vi_3dcommon::TInstrumentLock lock(*this);
  Preview = Items.empty() && !(StateFlags & qk_vinst::sfReady);
  // Histories are copied only on request, and never over the preview, whose rows have no items
  // behind them.
  if (!Preview && CopyPending) {
    // Bounded by both vectors, so a difference in their sizes cannot lead past the end of either.
    // The colours travel with the samples; the bar lists of the render copy are left alone.
    for (std::size_t k = 0; k < Items.size() && k < RenderItems.size(); ++k) {
      RenderItems[k].History = Items[k].History;
      RenderItems[k].BottomColor = Items[k].BottomColor;
      RenderItems[k].ValueColor = Items[k].ValueColor;
      RenderItems[k].LowColor = Items[k].LowColor;
      RenderItems[k].HighColor = Items[k].HighColor;
    }
    CopyPending = false;
  }
  RenderStart = WriteIndex;
}

} // namespace vi_solidcha
