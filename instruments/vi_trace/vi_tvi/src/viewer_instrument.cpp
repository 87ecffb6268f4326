// The trend viewer instrument's life cycle (vi_tvi/viewer_instrument.h):
// construction, the defaults with a new viewer from the DataView
// registry, its colours, its placing, the start of a run, the cursor
// notice, the colours by name and the module initialiser.
#include "vi_tvi/viewer_instrument.h"

#include <algorithm>
#include <cstring>

#include "dbgcon/dbgcon.h"
#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "qk_ardt/ardt.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_odbc_/icons.h"
#include "qk_proc/module.h"
#include "qk_tool/instrument_views.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "rtbase/str.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_trace_/icons.h"
#include "vi_tvi/texts.h"
#include "vi_tvi_/module.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vscroll.h"
#include "views/vwin_module.h"

namespace vi_tvi {

namespace {

// Base settings of the class.
constexpr DWORD kEvents = 0xFF8F1;
constexpr DWORD kMethods = 0x1E85;
// The highest index of an error text; buffers are declared one byte larger.
constexpr DWORD kErrorHigh = 255;
constexpr char kOnCursorMove[] = "OnCursorMove#";

// Handed to FirstRun, which lets the body of Init_ run only once.
int gInitRuns = 0;

}  // namespace

qk_vinst::CInstrument* MakeTrendViewer() { return new CTrendViewerInstrument; }

// SetDefaults also makes the viewer, so a new instrument may already have one. It may equally have
// none, which is why the methods below test Viewer.
CTrendViewerInstrument::CTrendViewerInstrument() {
  SystemEvents = kEvents;
  SystemMethods = kMethods;
  SetDefaults();
}

// Harmless after Done, since DropViewer returns at once when the pointer is already null.
CTrendViewerInstrument::~CTrendViewerInstrument() { DropViewer(); }

// The instrument first forgets the view, if it still owns it, and then hands it back to the
// registry. Viewer is cleared before DoneDataView, so code that runs during the teardown and tests
// the pointer finds no viewer.
void CTrendViewerInstrument::DropViewer() {
  if (Viewer == nullptr) return;
  vdata::CDataView* old = Viewer;
  if (old->Owner == this) Forget(old);
  Viewer = nullptr;
  vdata::DoneDataView(old);
}

// Runs both from the constructor and at the start of each reading. It resets the plain fields,
// drops the old viewer and asks the registry for a new one, so pointers into the old viewer are
// invalid afterwards.
void CTrendViewerInstrument::SetDefaults() {
  Rect.w = kDefaultWidth;
  Rect.h = kDefaultHeight;
  ArchiveMask[0] = 0;
  std::fill(std::begin(StatisticShown), std::end(StatisticShown), BYTE(0));
  Margins[0] = Margins[1] = 1.5;
  Margins[2] = Margins[3] = 2.0;
  std::fill(std::begin(ConstRefs), std::end(ConstRefs), qk_vinst::kLiteralConst);
  // Marks each statistic's values as plain literals, so no reference to a constant survives from
  // an earlier reading.
  for (auto& s : StatisticConsts) std::fill(std::begin(s), std::end(s), qk_vinst::kLiteralConst);
  DropViewer();
  vdata::Init_();
  vdata::CDataView* made = vdata::DataViewBase != nullptr ? vdata::DataViewBase->InitDataView(dv_trend::kTrendId) : nullptr;
  Viewer = dynamic_cast<dv_trend::CTrendViewer*>(made);
  // The registry may return a view of another type. The cast then gives null, and the view has to
  // go back at once because nothing else would hold it.
  if (made != nullptr && Viewer == nullptr) vdata::DoneDataView(made);
  CursorEvent = -1;
  // Without a viewer the instrument still exists with its defaults; ReadSelf and PlaceViewer
  // report the lack.
  if (Viewer == nullptr) return;
  Viewer->zoomDisabled = true;
  Register(Viewer);
  Viewer->NewRect(view::TRect{0, 0, Rect.w, Rect.h});
  SetDefaultColors();
  Viewer->statsVisible = 0;
  Viewer->notifyTarget = this;
}

// The order matters. The shared colours are copied in first, the title, border, scroller and sheet
// take theirs from them, and only then are the viewer's own ink and paper replaced. Moving the
// last step up would give the border and the sheet the grid's colours.
void CTrendViewerInstrument::SetDefaultColors() {
  if (Viewer == nullptr || Viewer->PGContext == nullptr) return;
  vgr::TGContext& gc = *Viewer->PGContext;
  // The copies keep each context's own ownership mark.
  const auto copy = [](vgr::TGContext& to, const vgr::TGContext& from) {
    // Only the ownership bit stays with the target: a context that owns itself remains marked so
    // after copying from a shared one, and the mark is not passed on either.
    const std::uint32_t owned = to.Flags & vgr::gcOwned;
    to = from;
    to.Flags = (to.Flags & ~vgr::gcOwned) | owned;
  };
  const vgr::TGContext* shared = qk_tool::GetPQKGContext(kViewerShared);
  // When there is no shared context, a default one is copied, so no old colours remain.
  copy(gc, shared != nullptr ? *shared : vgr::TGContext{});
  gc.Font = vgr::DefaultFont();
  gc.FrameworkWord2 = 1;
  Viewer->titleColor = gc.TextColor;
  Viewer->borderColor = gc.PaperColor;
  if (Viewer->statsScroller != nullptr) {
    // A view without a context of its own gets one first, as the next line writes through the
    // pointer.
    if (Viewer->statsScroller->PGContext == nullptr) Viewer->statsScroller->MakeOwnContext(view::gckText);
    Viewer->statsScroller->PGContext->PaperColor = gc.PaperColor;
  }
  if (Viewer->statsSheet != nullptr) {
    if (Viewer->statsSheet->PGContext == nullptr) Viewer->statsSheet->MakeOwnContext(view::gckText);
    copy(*Viewer->statsSheet->PGContext, gc);
  }
  gc.InkColor = kGridColor;
  gc.PaperColor = 0;
  const vgr::TGContext* select = qk_tool::GetPQKGContext(kSelectShared);
  Viewer->selectColor = select != nullptr ? select->BShadow : 0;
}

// Sets the instrument's rectangle first, then fits the viewer into it. The viewer's rectangle
// starts at 0, 0 because it lies inside the instrument, and the sheet's greatest size is set once
// the new rectangle is known.
bool CTrendViewerInstrument::PlaceViewer(const view::TRect& rect, DWORD high, char* err) {
  if (Viewer == nullptr) return vi_frame::Refuse(high, err, qk_err::High(_NoViewer), _NoViewer);
  CInstrument::NewRect(rect);
  Viewer->CalcStatisticsColumn();
  Viewer->NewRect(view::TRect{0, 0, Rect.w, Rect.h});
  Viewer->SetMaxSheetRect();
  return true;
}

// The message is dropped: placing fails only when there is no viewer, and this method returns
// nothing to its caller.
void CTrendViewerInstrument::InitInstrument() {
  CInstrument::InitInstrument();
  char err[kErrorHigh + 1] = "";
  (void)PlaceViewer(Rect, kErrorHigh, err);
}

bool CTrendViewerInstrument::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  // A missing viewer or an instrument that is not ready does not stop the run; the archive files
  // are just not opened.
  if (Viewer == nullptr || !(StateFlags & qk_vinst::sfReady)) return true;
  // The list of files must exist before the series are prepared. An empty mask skips both steps.
  if (Viewer->fileMask[0] != 0) {
    Viewer->CreateFileList();
    Viewer->PrepareSeries(nullptr, 1);
  }
  if (!(StateFlags & qk_vinst::sfInWindow)) Viewer->Options |= view::ofFirstClick;
  return true;
}

// Takes only the viewer's notice that the cursor has moved and passes everything else to the base
// class. The notice is stopped even when the instrument has no method for it, so it goes no
// further.
void CTrendViewerInstrument::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Kind == kViewerNotice && event->Code == dv_trend::cmCursorMoved) {
    StopEvent(event);
    if (CursorEvent == -1) return;
    qk_def::TValue result{};
    char error[kErrorHigh + 1] = "";
    const bool ran = Invoke(DWORD(CursorEvent), nullptr, result, kErrorHigh, error);
    // The result is not used, but it is released whether or not the method ran. A failure is then
    // reported as a run-time error under the instrument's name.
    qk_def::DoneValue(&result);
    if (!ran)
      qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(kErrorHigh, error), error);
    return;
  }
  CInstrument::ReceiveEvent(event);
}

void CTrendViewerInstrument::Done() {
  // The viewer is the registry's: it ends as the registry ends its views.
  DropViewer();
  CInstrument::Done();
}

// --- Colours by name ---------------------------------------------------------------------------

vgr::TColor* CTrendViewerInstrument::NamedColor(std::string_view name) {
  // The pointer returned leads into the viewer or its contexts, so it holds only until the viewer
  // is dropped. Names are matched exactly, and the sheet's three are known only while the sheet
  // has a context.
  if (Viewer == nullptr || Viewer->PGContext == nullptr) return nullptr;
  vgr::TGContext* sheet = Viewer->statsSheet != nullptr ? Viewer->statsSheet->PGContext : nullptr;
  if (name == kcText) return &Viewer->PGContext->TextColor;
  if (name == kcTitle) return &Viewer->titleColor;
  if (name == kcBorder) return &Viewer->borderColor;
  if (name == kcGrid) return &Viewer->PGContext->InkColor;
  if (name == kcBackground) return &Viewer->PGContext->PaperColor;
  if (name == kcSelected) return &Viewer->selectColor;
  if (sheet == nullptr) return nullptr;
  if (name == kcSheet) return &sheet->PaperColor;
  if (name == kcLine) return &sheet->InkColor;
  if (name == kcValue) return &sheet->TextColor;
  return nullptr;
}

void CTrendViewerInstrument::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  if (blink || colorName == nullptr) return;
  // The name need not end with a zero: at most nameHigh + 1 characters are looked at, so a limit
  // of 4 reads up to 5.
  const std::string_view name(colorName, ::strnlen(colorName, std::size_t(nameHigh) + 1));
  vgr::TColor* target = NamedColor(name);
  if (target == nullptr) return;
  *target = color;
  if (target == &Viewer->borderColor && Viewer->statsScroller != nullptr && Viewer->statsScroller->PGContext != nullptr)
    Viewer->statsScroller->PGContext->PaperColor = color;
  InvalidateView();
}

// An unknown name, a blinking colour and a missing viewer all give 0, which a caller cannot tell
// from a colour whose value is 0.
DWORD CTrendViewerInstrument::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  if (blink || colorName == nullptr) return 0;
  const vgr::TColor* target = NamedColor(std::string_view(colorName, ::strnlen(colorName, std::size_t(nameHigh) + 1)));
  return target != nullptr ? *target : 0;
}

// Gives out the data source's name, for kind 0 and index 0 only, and only with ODBC on. The
// parameter out stands for the first byte of a buffer of capacity bytes.
bool CTrendViewerInstrument::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  if (kind != 0 || index != 0 || Viewer == nullptr || !Viewer->odbc.enabled || capacity == 0) return false;
  char* buffer = reinterpret_cast<char*>(&out);
  // Leaves room for the closing zero: with a capacity of 16, a name of 40 characters is cut to 15.
  // The test for capacity 0 above keeps the subtraction from wrapping round.
  const std::size_t length = std::min<std::size_t>(
      {::strnlen(Viewer->odbc.dataSource, kMaskHigh + 1), std::size_t(capacity - 1), std::size_t(kMaskHigh)});
  std::memcpy(buffer, Viewer->odbc.dataSource, length);
  buffer[length] = '\0';
  return true;
}

// Redraws just those areas whose content bit is set, so parts that are switched off cause no
// painting. The graph's own area is not in the table.
void CTrendViewerInstrument::InvalidateContent() {
  if (Viewer == nullptr) return;
  const struct {
    std::uint32_t bit;
    const vcom::CRect& area;
  } areas[] = {{dv_trend::ctLeftAxis, Viewer->leftAxisRect},
               {dv_trend::ctRightAxis, Viewer->rightAxisRect},
               {dv_trend::ctTimeAxis, Viewer->xAxisRect},
               {dv_trend::ctLegend, Viewer->legendRect},
               {dv_trend::ctValues, Viewer->valuesRect}};
  for (const auto& a : areas)
    if (Viewer->content & a.bit)
      Viewer->InvalidateRect(view::TRect{a.area.x, a.area.y, a.area.width, a.area.height});
}

// --- Module ------------------------------------------------------------------------------------

void Init_() {
  // Later calls return here, so several modules may each call this without repeating the chain
  // below.
  if (!vi_frame::FirstRun(gInitRuns)) return;
  dbgcon::Init_();
  dv_trend::Init_();
  vdata::Init_();
  (void)vgr::Init_();
  vcore::Init_();
  (void)view::Init_();
  vwin::Init_();
  vdate::Init_();
  dv_trend_::Init_();
  vi_trace_::Init_();
  vi_tvi_::Init_();
  qk_ardt::Init_();
  qk_comp::Init_();
  qk_desc::Init_();
  qk_vinst::Init_();
  qk_proc::Init_();
  qk_keyw::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_odbc_::Init_();
}

}  // namespace vi_tvi
