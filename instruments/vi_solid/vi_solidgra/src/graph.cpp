// gl_graph (vi_solidgra/graph.h): defaults, the section and description,
// the colour sets, the palette page, the samples and their hand-over.
// The scene is in graph_scene.cpp.
#include "vi_solidgra/graph.h"

#include <cstring>

#include "glview/glcolor.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_msg_/texts.h"
#include "qk_vinst/description.h"
#include "rtbase/str.h"
#include "vi_3dcommon/palette.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_solid/library.h"
#include "vi_solid_/vocabulary.h"

namespace vi_solidgra {

// The words follow the order of the look enumeration. The text has 97 characters, 98 with its
// final null, which is the array size declared in graph.h; changing a word means changing that
// size.
QK_RECORD(GraphLookWords, "solid_smooth;solid_facet;transparent;solid_smooth_sloping;"
                          "solid_facet_sloping;transparent_sloping");

namespace {

constexpr float kGraphSpace[3] = {120, 60, 100};
constexpr INT kGraphWidth = 240, kGraphHeight = 160;
// Same order as the look enumeration, because ReadSelf takes a word's place here as the value of
// Look.
const char* const kGraphLooks[kLookCount] = {"solid_smooth",         "solid_facet",
                                             "transparent",          "solid_smooth_sloping",
                                             "solid_facet_sloping",  "transparent_sloping"};
// Indexed by the gc constants, as are the blink defaults, names and hints; a new colour needs an
// entry at the same place in all four.
const DWORD kDefaultColors[kGraphColorCount] = {0x000000, 0xFF0000, 0x00FF00,
                                                0xFFFF00, 0x0000FF, 0x007F7F};
// Against the normal set the two range colours are exchanged, and so are the two limit colours;
// the grid colour stays the same.
const DWORD kDefaultBlinkColors[kGraphColorCount] = {0xFFFFFF, 0x00FF00, 0xFF0000,
                                                     0x0000FF, 0xFFFF00, 0x007F7F};
// The colour names with their inspector hints.
const char* const kColorNames[kGraphColorCount] = {qk_3d_::kwBACKGROUND, vi_solid_::kwVALUE_FROM,
                                                   vi_solid_::kwVALUE_TO,  vi_solid_::kwLOW_LIMIT,
                                                   vi_solid_::kwHIGH_LIMIT, vi_solid_::kwGRID};
const char* const kColorHints[kGraphColorCount] = {qk_3d_::kwBACKGROUNDc, vi_solid_::kwVALUE_FROMc,
                                                   vi_solid_::kwVALUE_TOc,  vi_solid_::kwLOW_LIMITc,
                                                   vi_solid_::kwHIGH_LIMITc, vi_solid_::kwGRIDc};

// The design-time preview, in shares of the plot's half height.
constexpr float kPreview[kPreviewSamples] = {
    0.9795f,  -0.0739f, -0.7636f, -0.9840f, -0.7929f, -0.3694f, 0.0624f,  0.3154f,  0.2996f,
    0.0426f,  -0.3325f, -0.6612f, -0.8014f, -0.6842f, -0.3352f, 0.1398f,  0.5958f,  0.9020f,
    0.9856f,  0.8529f,  0.5810f,  0.2846f,  0.0719f,  0.0067f,  0.0881f,  0.2565f,  0.4201f,
    0.4921f,  0.4246f,  0.2253f,  -0.0460f, -0.3013f, -0.4573f, -0.4654f, -0.3283f, -0.0968f,
    0.1503f,  0.3355f,  0.4107f,  0.3720f,  0.2582f,  0.1335f,  0.0612f,  0.0794f,  0.1866f,
    0.3439f,  0.4899f,  0.5656f,  0.5359f,  0.4035f,  0.2067f};
constexpr float kPreviewLimit = 0.6f;

int gInitRuns = 0;

// The palette page: six variants, pictures 107 to 112.
struct TGraphVariant {
  INT Look; // -1: the default
  double LineWidth;
  DWORD VGrid, HGrid, HistoryX, HistoryZ;
};
const TGraphVariant kVariants[] = {
    {-1, 1.0, 0, 0, 50, 1},
    {-1, 3.0, 5, 8, 50, 1},
    {lkSolidSmooth, 3.0, 5, 8, 30, 10},
    {lkSolidSmoothSloping, 3.0, 5, 8, 30, 10},
    {lkTransparent, 3.0, 5, 8, 30, 10},
    {lkTransparentSloping, 3.0, 5, 8, 30, 10},
};
// Runs parallel to kVariants: the palette takes its count from this table, and the index of a
// picture selects the variant.
const DWORD kPictures[] = {107, 108, 109, 110, 111, 112};
// Applies one variant to a newly made graph; an index past the table leaves the defaults. The cast
// relies on the palette making only gl_graph instruments. The ring is not resized here;
// AllocateHistory does that from SetRectAndBindEvents.
void SetGraphVariant(qk_vinst::CInstrument* instrument, DWORD index) {
  if (index >= std::size(kVariants)) return;
  auto* g = static_cast<CGLGraph*>(instrument);
  const TGraphVariant& v = kVariants[index];
  if (v.Look >= 0) g->Look = DWORD(v.Look);
  g->LineWidth = v.LineWidth;
  g->VGrid = v.VGrid;
  g->HGrid = v.HGrid;
  g->HistoryX = v.HistoryX;
  g->HistoryZ = v.HistoryZ;
}
const vi_3dcommon::TPaletteTable kPalette = {vi_solid::kwGL_GRAPH,
                                             DWORD(std::size(kPictures)),
                                             kPictures,
                                             120,
                                             80,
                                             &vi_solid::HThisDLLInstance,
                                             vi_solid_::txJPEGBinary,
                                             SetGraphVariant};

// Fills the colour only and leaves Height alone, which AllocateHistory relies on.
void RGBOf(DWORD color, TGraphSample& s) {
  glview::ColorToRGB(color, &s.R, &s.G, &s.B);
}

} // namespace

// Called after the samples are written and with the lock released, since it takes a lock itself.
// Afterwards exactly one of the two flags is set.
void HandOverHistory(qk_3d::C3DInstrument& i, bool& pending, bool& deferred) {
  if (!vi_3dcommon::DrawnInPasses(i.PGroupNode) || i.Has3DState(qk_3d::s3SyncLock)) {
    vi_3dcommon::TInstrumentLock lock(i);
    pending = true;
    deferred = false;
  } else if (i.Has3DState(qk_3d::s3SyncLockOnCollision)) {
    qk_3d::EnterSelectCS();
    pending = true;
    deferred = false;
    qk_3d::LeaveSelectCS();
  } else {
    vi_3dcommon::TInstrumentLock lock(i);
    // An earlier copy still pending is withdrawn as well; nothing is lost, because the write
    // buffer holds those samples too and the deferred copy brings them all.
    pending = false;
    deferred = true;
    i.InvalidatePaintData();
  }
}

void TakeDeferredHistory(qk_3d::C3DInstrument& i, bool& pending, bool& deferred) {
  vi_3dcommon::TInstrumentLock lock(i);
  // A copy that is already pending stays so; the deferred flag only adds to it.
  if (deferred) pending = true;
  deferred = false;
}

// Height is left at 0 for the caller to fill in. A value equal to a limit still belongs to the
// mix, unless the limits are equal.
TGraphSample SampleOf(double v, double low, double high, const DWORD* colors) {
  TGraphSample s{};
  // With both limits at 50 a value of 50 takes the low colour and 50.1 the high one, so the
  // division below is not reached with equal limits.
  if (v < low || (low == high && v <= low)) {
    RGBOf(colors[gcLowLimit], s);
  } else if (v > high || low == high) {
    RGBOf(colors[gcHighLimit], s);
  } else {
    TGraphSample a{}, b{};
    RGBOf(colors[gcValueFrom], a);
    RGBOf(colors[gcValueTo], b);
    // With limits 0 and 100 a value of 25 gives f = 0.25: three quarters of the from colour and
    // one quarter of the to colour.
    const float f = float((v - low) / (high - low));
    s.R = (1 - f) * a.R + f * b.R;
    s.G = (1 - f) * a.G + f * b.G;
    s.B = (1 - f) * a.B + f * b.B;
  }
  return s;
}

qk_vinst::CInstrument* MakeGLGraph() {
  // A failed allocation gives null instead of an exception, so the caller has to test the result.
  return new (std::nothrow) CGLGraph;
}

qk_pal::CAbstractPaletteNode* MakeGLGraphPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kPalette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  vi_solid::StartInstrumentModule();
}

CGLGraph::CGLGraph() : CRangedDisplay(nullptr) {
  vi_3dcommon::SetClassDefaults(*this, vi_solidptr::kRangedSystemMethods,
                                glview::TVertex{kGraphSpace[0], kGraphSpace[1], kGraphSpace[2]},
                                kGraphWidth, kGraphHeight);
  ResetDefaults();
}

// Shared by the constructor, Done and ReadSelf. It leaves the graph without a ring: with
// SampleCount 0 StoreShown just remembers the value until AllocateHistory has run. GridList is
// left as it is, since deleting a list needs the GL context.
void CGLGraph::ResetDefaults() {
  ResetRange();
  Look = lkSolidSmoothSloping;
  HistoryX = 50;
  HistoryZ = 1;
  LineWidth = 3;
  VGrid = HGrid = 0;
  HistoryXConst = HistoryZConst = LineWidthConst = VGridConst = HGridConst =
      qk_vinst::kLiteralConst;
  ResetColorSet(*this, Set());
  {
    // These fields are shared with the writer of values, hence the lock.
    vi_3dcommon::TInstrumentLock lock(*this);
    WriteBuffer.clear();
    WriteIndex = 0;
    CopyPending = CopyDeferred = false;
  }
  RenderBuffer.clear();
  SampleCount = 0;
  RenderStart = 0;
  Preview = false;
  // The shadow's topology follows the history: it is made again after a
  // reset (a recompile may change history_x and history_z).
  ShadowVolume.DisposeData();
  ShadowBuilt = false;
}

void CGLGraph::Done() {
  // The instrument leaves the scene before its buffers are cleared, so the reset does not pull
  // them away from under a drawing pass.
  vi_3dcommon::LeaveScene(*this);
  ResetDefaults();
  qk_3d::C3DInstrument::Done();
}

glview::CGroup* CGLGraph::CreateGroup() {
  glview::CGroup* g = qk_3d::C3DInstrument::CreateGroup();
  // The graph is drawn without textures. A null group is passed on as it is.
  if (g != nullptr) g->TexturingEnables = 0;
  return g;
}

// --- The section ------------------------------------------------------------------------------

bool CGLGraph::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // The section need not name every property, so a second compilation has to start from the
  // defaults and not from the values of the first.
  ResetDefaults();
  view::TRect rect{0, 0, kGraphWidth, kGraphHeight};
  // Reads "= number ;" into a value and its constant reference, stopping at the first part that
  // fails.
  const auto cardinal = [&](DWORD& v, DWORD& ref) {
    return ReadEqu(high, err) && ReadCardinal(high, err, true, v, ref) && ReadSemicolon(high, err);
  };
  const bool read = ReadRangedSection(high, err, rect, false, [&](const char* word, bool& known) {
    using namespace vi_solid_;
    known = true;
    if (std::strcmp(word, kwHISTORY_X) == 0) return cardinal(HistoryX, HistoryXConst);
    if (std::strcmp(word, kwHISTORY_Z) == 0) return cardinal(HistoryZ, HistoryZConst);
    if (std::strcmp(word, qk_3d_::kwLOOK) == 0)
      return vi_3dcommon::ReadEquChoice(*this, high, err,
                                        {kGraphLooks[0], kGraphLooks[1], kGraphLooks[2],
                                         kGraphLooks[3], kGraphLooks[4], kGraphLooks[5]},
                                        Look, false);
    if (std::strcmp(word, kwLINE_WIDTH) == 0)
      return ReadEqu(high, err) && ReadReal(high, err, true, LineWidth, LineWidthConst) &&
             ReadSemicolon(high, err);
    // kwH_GRID holds "v_grid", kwV_GRID "h_grid".
    if (std::strcmp(word, kwH_GRID) == 0) return cardinal(VGrid, VGridConst);
    if (std::strcmp(word, kwV_GRID) == 0) return cardinal(HGrid, HGridConst);
    const bool blinkBlock = std::strcmp(word, qk_3d_::kwBLINK_COLORS) == 0;
    if (blinkBlock || std::strcmp(word, qk_3d_::kwCOLORS) == 0)
      return ReadColorSet(*this, high, err, blinkBlock, Set());
    // An unknown word is no error here: known = false with a true result hands it back to
    // ReadRangedSection, while a false result means that a known entry failed to read.
    known = false;
    return true;
  });
  if (!read) return false;
  // Done after the whole section, when history_x and history_z are final and the ring can be sized
  // by them.
  SetRectAndBindEvents(rect);
  return true;
}

void CGLGraph::SetRectAndBindEvents(const view::TRect& rect) {
  NewRect(rect);
  // The ring must exist before the base class binds the events, as a value may arrive from then
  // on.
  AllocateHistory();
  CRangedDisplay::SetRectAndBindEvents(rect);
}

void CGLGraph::AllocateHistory() {
  // Neighbouring rows share all but one sample: 50 columns and 10 rows need 59, row offset 9 using
  // samples 9 to 58. Both counts are at least 1, so n is too.
  const DWORD n = Columns() + Rows() - 1;
  const glview::TVertex p = Plot();
  vi_3dcommon::TInstrumentLock lock(*this);
  SampleCount = n;
  // Until values arrive the graph lies flat on the plot's floor in the low limit's colour.
  TGraphSample bottom{-p.y, 0, 0, 0};
  RGBOf(ActiveColors()[gcLowLimit], bottom);
  WriteBuffer.assign(n, bottom);
  // Both buffers get the same length, so an index into the ring is valid in either one.
  RenderBuffer = WriteBuffer;
  WriteIndex = 0;
  RenderStart = 0;
}

void CGLGraph::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  // A ready instrument runs on its real ring; the rest of the method sets up the preview.
  if (StateFlags & qk_vinst::sfReady) return;
  const glview::TVertex p = Plot();
  vi_3dcommon::TInstrumentLock lock(*this);
  // From here Columns and Rows answer for the preview, StoreShown writes no samples and
  // TakeOverHistory copies nothing, so the fixed samples stay in the render buffer.
  Preview = true;
  SampleCount = kPreviewSamples;
  WriteIndex = 0;
  CopyPending = false;
  RenderBuffer.resize(kPreviewSamples);
  // The preview's colours: its values against limits at ±0.6.
  for (DWORD k = 0; k < kPreviewSamples; ++k) {
    // The first share, 0.9795, is above 0.6 and takes the high colour; the second, -0.0739, is
    // mixed with f = 0.5261 / 1.2, about 0.44. The height is set afterwards because SampleOf
    // returns 0 for it.
    RenderBuffer[k] = SampleOf(kPreview[k], -kPreviewLimit, kPreviewLimit, Colors);
    RenderBuffer[k].Height = p.y * kPreview[k];
  }
}

void CGLGraph::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  using namespace vi_solid_;
  using vi_frame::TextHigh;
  if (e == nullptr) return;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  // The two colour parts are complete after this call; only the instrument's own part goes on to
  // the entries below.
  if (DescribeColorSet(*this, e, part, Set())) return;
  if (part != vi_3dcommon::kPartOwn) return;
  DescribeKeywordDataElementEquExpression(
      e, TextHigh(qk_3d_::kwEXPRESSION), qk_3d_::kwEXPRESSION, TextHigh(qk_3d_::kwEXPRESSIONc),
      qk_3d_::kwEXPRESSIONc, Section.OutputElement, Section.IndexExpr,
      vi_3dcommon::kOutputAttributes, Section.ValueExpr);
  DescribeKeywordEquExpression(e, TextHigh(qk_3d_::kwBLINK), qk_3d_::kwBLINK,
                               TextHigh(qk_3d_::kwBLINKc), qk_3d_::kwBLINKc, Section.BlinkExpr);
  DescribeBlinkRate(e, 0, "", Section.BlinkRate);
  DescribeKeywordEquIdentifier(e, TextHigh(qk_3d_::kwLOOK), qk_3d_::kwLOOK,
                               TextHigh(qk_3d_::kwLOOKc), qk_3d_::kwLOOKc,
                               Look != lkSolidSmoothSloping, Look, qk_err::High(GraphLookWords),
                               GraphLookWords);
  DescribeRangeEntries(e);
  // Marks an entry as changed when it differs from def. The defaults passed below, like those
  // tested for the look and line width, repeat the values of ResetDefaults and must be kept equal
  // to them.
  const auto cardinal = [&](const char* kw, const char* hint, DWORD v, DWORD def, DWORD ref) {
    DescribeKeywordEquCardinal(e, TextHigh(kw), kw, TextHigh(hint), hint, v != def, v, ref);
  };
  cardinal(kwHISTORY_X, kwHISTORY_Xc, HistoryX, 50, HistoryXConst);
  cardinal(kwHISTORY_Z, kwHISTORY_Zc, HistoryZ, 1, HistoryZConst);
  DescribeKeywordEquReal(e, TextHigh(kwLINE_WIDTH), kwLINE_WIDTH, TextHigh(kwLINE_WIDTHc),
                         kwLINE_WIDTHc, LineWidth != 3, LineWidth, LineWidthConst);
  // The same crossing of keyword and field as in ReadSelf; both places must agree for a written
  // section to read back.
  cardinal(kwH_GRID, kwH_GRIDc, VGrid, 0, VGridConst);
  cardinal(kwV_GRID, kwV_GRIDc, HGrid, 0, HGridConst);
  DescribeColorSetGroups(*this, e, Set());
}

// --- Colours ----------------------------------------------------------------------------------

TColorSet CGLGraph::Set() {
  // In the field order of TColorSet. It holds pointers into this instrument, so it is cheap to
  // make for each call and writing through it changes the instrument itself.
  return {kColorNames, kColorHints, kDefaultColors, kDefaultBlinkColors, kGraphColorCount,
          Colors,      BlinkColors, &BlinkShown};
}

void CGLGraph::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink,
                                  DWORD color) {
  SetSetColor(*this, Set(), nameHigh, colorName, blink, color);
}

DWORD CGLGraph::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return GetSetColor(*this, Set(), nameHigh, colorName, blink);
}

void CGLGraph::Blink(bool on) {
  BlinkSet(*this, Set(), on);
}

// --- The samples ------------------------------------------------------------------------------

void CGLGraph::StoreShown(double v) {
  // Without a ring, or with the preview shown, the value is remembered but no sample is made.
  if (SampleCount == 0 || Preview) {
    vi_3dcommon::TInstrumentLock lock(*this);
    DisplayedValue = v;
    return;
  }
  const glview::TVertex p = Plot();
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    const double span = RangeTo - RangeFrom;
    TGraphSample s = SampleOf(v, LowLimit, HighLimit, ActiveColors());
    // Maps the range to -p.y..p.y: with p.y = 60 and a range of 0 to 200 a value of 50 lies at
    // -30. An empty range puts the sample on the floor. Nothing is clamped here, so the value has
    // to be within the range for the sample to stay inside the plot.
    s.Height = span != 0 ? float(-p.y + 2 * p.y * (v - RangeFrom) / span) : -p.y;
    if (WriteIndex < WriteBuffer.size()) WriteBuffer[WriteIndex] = s;
    // Points to the slot written next, which is also the oldest sample: with 59 samples the index
    // after 58 is 0.
    WriteIndex = WriteIndex + 1 >= SampleCount ? 0 : WriteIndex + 1;
  }
  // Outside the block above, because the hand-over chooses and takes its own lock.
  HandOverHistory(*this, CopyPending, CopyDeferred);
  vi_3dcommon::TInstrumentLock lock(*this);
  DisplayedValue = v;
}

void CGLGraph::UpdatePaintData(bool invalidate, bool locked) {
  // Comes before the base class's update, so that a deferred copy is already pending when the
  // paint data are renewed.
  TakeDeferredHistory(*this, CopyPending, CopyDeferred);
  qk_3d::C3DInstrument::UpdatePaintData(invalidate, locked);
}

void CGLGraph::TakeOverHistory() {
  vi_3dcommon::TInstrumentLock lock(*this);
  // The copy is made whole and under the lock, so a sample being written is not seen half done.
  // The flag is cleared in the same hold, so a sample stored later sets it again.
  if (CopyPending && !Preview) {
    RenderBuffer = WriteBuffer;
    CopyPending = false;
  }
  RenderStart = Preview ? 0 : WriteIndex;
}

} // namespace vi_solidgra
