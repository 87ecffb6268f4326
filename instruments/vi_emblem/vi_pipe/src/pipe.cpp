// The pipe symbol (vi_pipe/pipe.h).
#include "vi_pipe/pipe.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "qk/cp1250.h"
#include "vi_emblem/frame.h"
#include "vi_emblem/module.h"
#include "views/vview.h"

namespace vi_pipe {

using namespace qk::literals;
using qk::DWORD;
using qk::INT;
using vi_frame::TextHigh;
using namespace vi_emblem;

namespace {

const TSymbolModeTable kModes{"mode",
                              "Vzhled přístroje"_cz,
                              "pipe_right;pipe_left;pipe_up;pipe_down;pipe_horizontal;pipe_vertical",
                              6,
                              {"pipe_right", "pipe_left", "pipe_up", "pipe_down", "pipe_horizontal", "pipe_vertical"}};
const TSymbolModeTable kContents{
    "content", "Obsažnost vzhledu přístoje"_cz, "shaded;line_shaded;flat", 3, {"shaded", "line_shaded", "flat"}};
const TOwnProcedure kProcedures[2] = {{"SetRightOrUp#", ""}, {"SetLeftOrDown#", ""}};
constexpr DWORD prRightOrUp = 0;
constexpr DWORD prLeftOrDown = 1;
const TRunStopClass kClass{kFittingClass, kModes, kProcedures, 2, 150, 20, true, false};

constexpr char kwFLOW_STEP[] = "flow_step";
constexpr char kwNO_RUN_SHADOWS[] = "no_run_shadows";
const char* const htFLOW_STEP = "Šířka pohyblivého pruhu"_cz;

}  // namespace

CPipe::CPipe() : CRunStop(kClass) { CPipe::ResetDefaults(); }

void CPipe::ResetDefaults() {
  CRunStop::ResetDefaults();
  content = cnShaded;
  flowPhase = 0;
  flowStep = kDefaultFlowStep;
  flowStepFormat = qk_vinst::kLiteralConst;
}

// --- Painting ------------------------------------------------------------------------------------

void CPipe::Piece(INT a, INT n, DWORD color, DWORD top, DWORD bottom) {
  const bool horizontal = Horizontal(mode);
  // Only what the device shows along the pipe is drawn (a flowing step
  // repaints a strip of a step).
  const INT from = std::max(a, horizontal ? vgr::GetMinX() : vgr::GetMinY());
  const INT to = std::min(a + n, (horizontal ? vgr::GetMaxX() : vgr::GetMaxY()) + 1);
  if (from >= to) return;
  a = from, n = to - from;
  const INT w = Rect.w, h = Rect.h;
  const INT across = horizontal ? h : w;
  // A rectangle across the pipe from c to c + m, over the piece.
  const auto across_rect = [&](INT c, INT m, DWORD from, DWORD to) {
    if (horizontal)
      vgr::GradientRectangle(a, c, n, m, from, to, true);
    else
      vgr::GradientRectangle(c, a, m, n, from, to, false);
  };
  const auto line_along = [&](INT c, DWORD ink) {
    vgr::SetGCInkColor(ink);
    if (horizontal)
      vgr::Line(a, c, a + n - 1, c);
    else
      vgr::Line(c, a, c, a + n - 1);
  };
  if (content == cnShaded) {
    const INT third = across / 3;
    across_rect(0, third, color, top);
    across_rect(third, third, top, color);
    across_rect(2 * third, across - 2 * third, color, bottom);
    return;
  }
  vgr::SetGCPaperColor(color);
  if (horizontal)
    vgr::Rectangle(a, 1, n, h - 2);
  else
    vgr::Rectangle(1, a, w - 2, n);
  if (content != cnLineShaded) return;
  line_along(across - 3, bottom);
  for (INT c : {across / 4 - 2, across / 4, across / 4 + 3}) line_along(c, top);
}

void CPipe::PaintView() {
  const DWORD* c = activeColors;
  PaintStart(c[rcBorderInk]);
  const bool horizontal = Horizontal(mode);
  const INT w = Rect.w, h = Rect.h;
  if (content == cnLineShaded || content == cnFlat) {
    if (horizontal) {
      vgr::Line(0, 0, w, 0);
      vgr::Line(0, h - 1, w, h - 1);
    } else {
      vgr::Line(0, 0, 0, h);
      vgr::Line(w - 1, 0, w - 1, h);
    }
  }
  const INT L = horizontal ? w : h;
  if (!outputState) {
    Piece(0, L, c[rcStop], c[rcStopTopShadow], c[rcStopBottomShadow]);
    return;
  }
  if (!Directed(mode)) {
    Piece(0, L, c[rcRun], c[rcRunTopShadow], c[rcRunBottomShadow]);
    return;
  }
  // Segments measured from the upstream end; toward smaller coordinates
  // the segment [d1, d2) lies at L - d2 ... L - d1.
  const bool backwards = mode == mdLeft || mode == mdUp;
  const std::int64_t step = flowStep, length = L;
  // A segment reaching past the end is cut there: the paint is clipped to
  // the instrument anyway.
  const auto segment = [&](std::int64_t d1, std::int64_t d2, DWORD color) {
    d2 = std::min(d2, length);
    Piece(INT(backwards ? length - d2 : d1), INT(d2 - d1), color, c[rcRunTopShadow], c[rcRunBottomShadow]);
  };
  std::int64_t d = std::min<std::int64_t>(length, std::int64_t(flowPhase) * step);
  if (d > 0) segment(0, d, c[rcStop]);
  while (d < length) {
    segment(d, d + step, c[rcRun]);
    d = std::min(length, d + step);
    if (d >= length) break;
    segment(d, d + 2 * step, c[rcStop]);
    d = std::min(length, d + 2 * step);
  }
}

void CPipe::React() {
  if (outputState != paintedState) {
    PaintNow();
  } else if (outputState && Directed(mode)) {
    if (Owner != nullptr) Owner->OffXorRect(Rect);
    if (content == cnShaded) {
      // The current picture slides downstream by a step (the window paints
      // what is pending before it moves pixels, so the picture moved is
      // current); the uncovered strip is painted later, with the phase
      // advanced.
      const INT s = flowStep;
      const INT dx = mode == mdRight ? s : (mode == mdLeft ? -s : 0);
      const INT dy = mode == mdDown ? s : (mode == mdUp ? -s : 0);
      ShiftRect({0, 0, Rect.w, Rect.h}, dx, dy);
      flowPhase = (flowPhase + 1) % kFlowPhases;
    } else {
      // The phase advances before the paint, so that the picture shows the
      // step it stands for (painted first, it would lag a step behind and
      // the first move would show nothing).
      flowPhase = (flowPhase + 1) % kFlowPhases;
      if (InitGC()) {
        PaintView();
        DoneGC();
      }
    }
  }
  paintedState = outputState;
}

// --- Reading, describing, procedures ------------------------------------------------------------

CSymbol::TEntry CPipe::ReadClassEntry(DWORD high, char* err, const char* word) {
  if (std::strcmp(word, kContents.Keyword) == 0)
    return ReadModeWord(high, err, kContents, content) ? TEntry::Read : TEntry::Failed;
  if (std::strcmp(word, kwFLOW_STEP) == 0) {
    if (!ReadEqu(high, err) || !ReadInteger(high, err, true, flowStep, flowStepFormat) || !ReadSemicolon(high, err))
      return TEntry::Failed;
    flowStep = flowStep == INT(0x80000000) ? 0x7FFFFFFF : std::max(1, std::abs(flowStep));
    return TEntry::Read;
  }
  if (std::strcmp(word, kwNO_RUN_SHADOWS) == 0) return ReadSemicolon(high, err) ? TEntry::Read : TEntry::Failed;
  return TEntry::NotMine;
}

void CPipe::DescribeClassEntries(qk_desc::CPropertiesEnumerator* e) {
  DescribeModeWord(e, kContents, content);
  DescribeKeywordEquInteger(e, TextHigh(kwFLOW_STEP), kwFLOW_STEP, TextHigh(htFLOW_STEP), htFLOW_STEP,
                            flowStep != kDefaultFlowStep, flowStep, flowStepFormat);
}

void CPipe::CallOwnProcedure(DWORD index, qk_def::TValue*) {
  if (index == prRightOrUp) {
    if (mode == mdLeft) mode = mdRight;
    else if (mode == mdDown) mode = mdUp;
  } else if (index == prLeftOrDown) {
    if (mode == mdRight) mode = mdLeft;
    else if (mode == mdUp) mode = mdDown;
  }
  InvalidateView();
}

qk_vinst::CInstrument* Make() { return new CPipe; }

namespace {
int gInitRuns = 0;
}

void Init_() {
  if (vi_frame::FirstRun(gInitRuns)) vi_emblem::InitModuleBase(true);
}

}  // namespace vi_pipe
