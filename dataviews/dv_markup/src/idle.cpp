// The viewer's states and its idle-time work: starting, one compile step
// an idle event, loading the pictures a page embeds and laying out the
// paragraphs again after a width or font change, each in small batches.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "dv_markup/statusline.h"
#include "dv_markup/texts.h"
#include "dv_markup/viewer.h"
#include "dv_pict/imageview.h"
#include "rtbase/str.h"
#include "views/view.h"
#include "w32/path.h"

namespace dv_markup {

using namespace dv_markupb;

namespace {
// A floating object's repaint reaches this much below it.
constexpr std::int32_t kFloatRepaintExtra = 12;
// A type id is the last dot of the path and at most three characters after it: "a.gif" gives
// ".gif" and "a.jpeg" gives ".jpe".
constexpr std::uint32_t kTypeIdChars = 4;
constexpr std::uint32_t kOpenMessageHigh = 31;
}  // namespace

// The text is kept in StatusText even when no status bar exists.
void CHTMLViewer::ShowStatus(const std::string& text) {
  StatusText = text;
  if (StatusBar) StatusBar->SetText(text);
}

void CHTMLViewer::SetProgressRange(std::uint32_t range) {
  if (!StatusBar) return;
  StatusBar->ResetProgress();
  StatusBar->SetProgressRange(range);
}

void CHTMLViewer::StepProgress() {
  if (StatusBar) StatusBar->StepProgress();
}

void CHTMLViewer::ResetProgress() {
  if (StatusBar) StatusBar->ResetProgress();
}

// Returns true only on the step that finds no paragraph left to load; every other state and step
// returns false.
bool CHTMLViewer::IdleWork() {
  switch (State) {
    case stStarting:
      if (FirstIdle) {
        FirstIdle = 0;
        SetEmbedded(false);
      }
      State = stIdle;
      view::ForgetException(this);
      return false;
    case stCompiling:
      CompileStep();
      ShowStatus(std::string(dv_markup_::sCompiling) + FileName + "...");
      return false;
    case stLoading:
      ParagraphCount = 0;
      // State is tested again before each step, so a step that leaves stLoading ends the batch
      // early.
      for (std::uint32_t i = 0; i < kIdleBatch && State == stLoading; ++i) {
        ++ParagraphCount;
        if (LoadIteration()) return true;
      }
      return false;
    case stFormatting:
      FormatBatch();
      return false;
    default:
      view::ForgetException(this);
      return false;
  }
}

// Walks paragraphs and their objects with a cursor kept between calls: LoadParagraph, LoadElement
// and LoadIterating, which is set while a paragraph is open. One call loads at most one object. A
// paragraph with two pictures takes three calls: the first opens it and loads one, the second
// loads the other, the third finds none and closes it.
bool CHTMLViewer::LoadIteration() {
  if (!LoadIterating) {
    vtree::CAVLTreeElem* e = nullptr;
    // A null LoadParagraph means the pass is just starting, so the meter is set here, once, to the
    // number of embedded objects.
    if (!LoadParagraph) {
      Paragraphs.GetFirst(e);
      SetProgressRange(DataViewCount);
    } else {
      Paragraphs.GetNext(LoadParagraph, e);
    }
    if (!e) {
      // Everything is loaded.
      State = stIdle;
      view::ForgetException(this);
      DoWallPaper();
      ShowStatus(dv_markup_::sDone_Dt);
      ResetProgress();
      if (ActivityView) ActivityView->Rest();
      CommandEnabling = (CommandEnabling & ~ceStop) | ceSource | ceReload;
      if (DelayedPending) AccessDelayedURL();
      NewRect(Rect);
      return true;
    }
    LoadParagraph = static_cast<CParagraphTreeElem*>(e);
    // Null makes the lookup below start with the first object of the new paragraph.
    LoadElement = nullptr;
    LoadIterating = 1;
  }
  vtree::CAVLTreeElem* o = nullptr;
  if (!LoadElement) LoadParagraph->Objects.GetFirst(o);
  else LoadParagraph->Objects.GetNext(LoadElement, o);
  if (!o) {
    LoadIterating = 0;
    return false;
  }
  LoadElement = static_cast<CDataViewTreeElem*>(o);
  LoadElementAt(LoadElement);
  return false;
}

bool CHTMLViewer::MayEmbedPage(const char* path) const {
  // The pages this one is shown in, itself first: a page among them is not
  // opened again, and the deepest page opens none.
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::weakly_canonical(w32::MapPathA(path), ec);
  std::uint32_t depth = 0;
  // Follows the owners outwards. Views of other kinds are passed over and add nothing to the
  // depth, which counts this page as 1.
  for (const view::CView* v = this; v != nullptr; v = v->Owner) {
    const auto* page = dynamic_cast<const CHTMLViewer*>(v);
    if (page == nullptr) continue;
    if (++depth >= kMaxPageNesting) return false;
    // A page without a file name still counts towards the depth but has no file to compare.
    if (page->FileName[0] == '\0') continue;
    std::error_code same;
    if (std::filesystem::equivalent(file, w32::MapPathA(page->FileName), same)) return false;
  }
  return true;
}

void CHTMLViewer::LoadElementAt(CDataViewTreeElem* e) {
  // Puts the object above the document's top: a height of 100 gives y = -101, so its lower edge is
  // at -1.
  e->Placement.y = -e->Placement.height - 1;
  // An element that already has its view skips the opening and goes straight to sizing and layout.
  if (!e->View) {
    TStr255_ src = e->Src;
    TStr259_ path = URL2Path(static_cast<DWORD>(DocumentURL.size() - 1), DocumentURL.data(),
                             static_cast<DWORD>(src.size() - 1), src.data());
    // Pictures come from local files only.
    TStr511_ url{};
    rtbase::StrAssign(kURLHigh, url.data(), static_cast<DWORD>(src.size() - 1), src.data());
    // A file URL or a relative one counts as local; any other absolute URL leaves the element
    // without a view.
    const bool local = FileURL(kURLHigh, url.data()) || !AbsoluteURL(kURLHigh, url.data());
    std::error_code ec;
    const bool regular = local && std::filesystem::is_regular_file(w32::MapPathA(path.data()), ec);
    const int dot = rtbase::StrFindLastChar(vdata::kFileNameHigh, path.data(), '.');
    vdata::TStr3_ id = vdata::NilId;
    if (dot >= 0) std::memcpy(id.data(), path.data() + dot, std::min<std::size_t>(kTypeIdChars, std::strlen(path.data() + dot)));
    vdata::CDataView* view = regular && MayEmbedPage(path.data()) ? InitDataView(id) : nullptr;
    if (view) {
      if (vdata::SameId(view->GetDataId(), vdata::kImageId)) {
        view::CEventHandler::Send(view, vcore::evBroadcast, dv_pict::cmFlag0On);
        view::CEventHandler::Send(view, vcore::evBroadcast, dv_pict::cmBusyCursorOff);
      }
      ShowStatus(std::string(dv_markup_::sOpeningFile) + path.data() + "...");
      StepProgress();
      if (ActivityView) ActivityView->Animate();
      char message[kOpenMessageHigh + 1] = {};
      // The element takes ownership only of a view that opened; one that failed is released here
      // and the element stays without.
      if (view->Open(static_cast<std::uint32_t>(std::strlen(path.data())), path.data(), kOpenMessageHigh, message)) {
        e->View = view;
        e->OwnsView = true;
      } else {
        vdata::DoneDataView(view);
      }
    }
  }
  if (!e->View) return;
  e->View->SetDisable(true);
  RegisterFirst(e->View);
  e->View->NewRect({0, 0, GetDataViewW(e), GetDataViewD(e)});

  // Lay out again from the paragraph before the one that holds it.
  CParagraphTreeElem* P = LoadParagraph;
  vtree::CAVLTreeElem* t = nullptr;
  FormattedHeight = P->Y;
  Paragraphs.GetPrev(P, t);
  // Null when P is the first paragraph, which the loop below reads as starting from the front.
  ReformatFrom = static_cast<CParagraphTreeElem*>(t);
  vtree::CAVLTreeElem* after = nullptr;
  Paragraphs.GetNext(P, after);
  // The bottom before the new layout, kept to measure how far the following text has to move. For
  // the last paragraph the document's logical height stands in.
  const std::int64_t oldBottom = after ? static_cast<std::int64_t>(P->Y) + GetParagraphD(P)
                                       : static_cast<std::int64_t>(LogDim.y) * UnitY;
  std::int64_t notedBottom = -1;
  bool yChanged = false;
  // Lays out P, then goes on as long as floating objects are open, since the paragraphs beside a
  // float depend on its size. Each paragraph's old place is noted before the call that may change
  // it.
  for (;;) {
    vtree::CAVLTreeElem* n = nullptr;
    if (ReformatFrom) Paragraphs.GetNext(ReformatFrom, n);
    else Paragraphs.GetFirst(n);
    auto* next = static_cast<CParagraphTreeElem*>(n);
    notedBottom = next ? static_cast<std::int64_t>(next->Y) + GetParagraphD(next) : -1;
    const std::int32_t notedY = next ? next->Y : 0;
    const bool ok = FormatActualParagraph(Rect.w);
    if (ok && next && next->Y != notedY) yChanged = true;
    if (!ok || Floats.IsEmpty()) break;
  }
  // If P starts at 100 and grows from 20 to 70, its bottom goes from 120 to 170 and the shift is
  // 50.
  std::int64_t shift = static_cast<std::int64_t>(P->Y) + GetParagraphD(P) - oldBottom;
  // P's own bottom may stay put while a later paragraph of the loop changed, so the last one laid
  // out is compared with its noted bottom.
  if (shift == 0 && notedBottom > 1 && ReformatFrom)
    shift = static_cast<std::int64_t>(ReformatFrom->Y) + GetParagraphD(ReformatFrom) - notedBottom;
  CParagraphTreeElem* lastPara = ReformatFrom ? ReformatFrom : P;
  vtree::CAVLTreeElem* q = nullptr;
  // The remaining paragraphs are only moved, not laid out again. The walk runs to the end even for
  // a shift of 0, because the last paragraph gives the document's height.
  for (bool more = ReformatFrom && Paragraphs.GetNext(ReformatFrom, q) && q; more;
       more = Paragraphs.GetNext(q, q) && q) {
    auto* para = static_cast<CParagraphTreeElem*>(q);
    if (shift != 0) para->Y = static_cast<std::int32_t>(std::clamp<std::int64_t>(para->Y + shift, 0, kMaxDocumentPos));
    lastPara = para;
  }
  const std::int64_t bottom = static_cast<std::int64_t>(lastPara->Y) + GetParagraphD(lastPara);
  FormattedHeight = static_cast<std::int32_t>(std::clamp<std::int64_t>(bottom, 0, kMaxDocumentPos));
  const bool repainted = FitLogDim(FormattedWidth, FormattedHeight);
  // A waiting jump is made once the layout has reached its text offset. This comes before the
  // return below, so it happens whether or not the size changed.
  if (DelayedPending && DelayedOffset <= P->End) AccessDelayedURL();
  if (repainted) return;
  const std::int32_t y = GetParagraphY(P);
  std::int32_t h;
  // Nothing below moved, so the paragraph's own strip is enough, made taller when a float hangs
  // out beneath it.
  if (shift == 0 && !yChanged) {
    h = GetParagraphD(P);
    if (e->ObjAlign & (oaFloatLeft | oaFloatRight)) h = std::max(h, GetDataViewDepth(e) + kFloatRepaintExtra);
  } else {
    // Everything from the paragraph down is repainted. With y = -30 and a view height of 400, h is
    // 431, which reaches just past the lower edge.
    h = y < 0 ? Rect.h - y + 1 : Rect.h;
  }
  InvalidateRectEx({0, y, Rect.w, h}, view::ivChildren | view::ivNow);
}

// Phase 1 prepares the pass and returns, phase 2 lays out up to kIdleBatch paragraphs a call, and
// the call that runs out of paragraphs also does the closing work. ResumeState holds the work that
// the pass interrupted, if there was any.
void CHTMLViewer::FormatBatch() {
  if (FormatPhase == 1) {
    vgr::SetStockMouse(vgr::smBusy);
    // A pass that interrupts a compile or a loading gives their meter back
    // at its end.
    if (ResumeState != stIdle && ResumeState != 0 && StatusBar && StatusBar->Meter())
      SavedProgress = StatusBar->Meter()->Value();
    ShowStatus(dv_markup_::sFormatting3D);
    SetProgressRange(ParagraphCount);
    // The pass lays the document out from its first paragraph.
    ReformatFrom = nullptr;
    ResetBackList();
    FormatPhase = 2;
    return;
  }
  if (FormatPhase == 2) {
    for (std::uint32_t i = 0; i < kIdleBatch; ++i) {
      if (!FormatActualParagraph(FormatWidth)) {
        FormatPhase = 3;
        break;
      }
      StepProgress();
      if (ActivityView) ActivityView->Animate();
    }
    // The batch is used up with paragraphs perhaps still to come; ReformatFrom keeps the place for
    // the next idle event.
    if (FormatPhase == 2) return;
  }
  if (ActivityView) ActivityView->Rest();
  ResetProgress();
  ShowStatus(dv_markup_::sDone_Dt);
  if (ResumeState != stIdle && ResumeState != 0 && StatusBar && StatusBar->Meter())
    StatusBar->Meter()->SetValue(SavedProgress);
  view::ForgetException(this);
  State = stIdle;
  FitLogDim(FormattedWidth, FormattedHeight);
  HideDocument = 0;
  InvalidateView();
  vgr::SetStockMouse(vgr::smArrow);
  // The interrupted work is taken up only after the new size is fitted and the repaint requested.
  // It must register again, because the viewer was taken off the list above.
  if (ResumeState != stIdle && ResumeState != 0) {
    State = ResumeState;
    ResumeState = stIdle;
    view::RegisterException(this);
  }
}

}  // namespace dv_markup
