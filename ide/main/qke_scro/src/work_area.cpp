// The work area's pages (qke_scro/work_area.h): building the visual page
// with its trees, heads, scroll container and layout editor, the side the
// trees stand on, the reset that collapses them, opening a tree's head,
// and the text page's second view.
//
// Opening a head (the weights are the heads' shares of the head
// container's height): the visibility head, while closed, takes a third
// from the timing head when that has a third, else the timing head closes
// and the information head gets two thirds; the timing head likewise
// takes a third from the information head, else the information head
// closes and the visibility head gets two thirds. A head that is open, and
// the information tree, change nothing.
#include "qke_scro/work_area.h"

#include "qk_err/record.h"
#include "qke_com/icons.h"
#include "qke_com/texts.h"
#include "qke_lay/layout_editor.h"
#include "qke_tree/tree_editor.h"
#include "views/vscreen.h"

namespace qke_scro {

namespace {

constexpr DWORD kTreeKinds[3] = {qke_tree::tkVisibility, qke_tree::tkTiming, qke_tree::tkInformation};

template <typename T>
void EndOwned(T*& v) {
  if (v == nullptr) return;
  v->Done();
  delete v;
  v = nullptr;
}

}  // namespace

// --- Visual page ----------------------------------------------------------------------------

CVisualWorkArea::~CVisualWorkArea() = default;

void CVisualWorkArea::Build(const TRect& rect, qke_com::CcomIDE* environment, qke_tree::TTreeSettings* settings) {
  Environment = environment;
  CLRSplitContainer::Init(rect);
  TreeEditor = new qke_tree::CTreeEditor;
  TreeEditor->WorkArea = this;
  TreeEditor->Settings = settings;
  TreeEditor->Init(rect, environment);
  HeadContainer.Init(kInitialInnerRect);
  const char* titles[3] = {qke_msg_::sHeadVisible, qke_msg_::sHeadTimming, qke_msg_::sHeadInstrument};
  const DWORD highs[3] = {qk_err::High(qke_msg_::sHeadVisible), qk_err::High(qke_msg_::sHeadTimming),
                          qk_err::High(qke_msg_::sHeadInstrument)};
  const vgr::TIcon icons[3] = {qke_bmp::piVisible, qke_bmp::piTimed, qke_bmp::piActiveInstrument};
  const double weights[3] = {kVisibilityWeight, kTimingWeight, kInformationWeight};
  for (int i = 0; i < 3; ++i) {
    Trees[i] = new qke_tree::CInstrumentTreeViewer;
    Trees[i]->Init(kInitialInnerRect, environment, kTreeKinds[i], TreeEditor);
    Trees[i]->Receiver = TreeEditor;
    Heads[i].Init(kInitialInnerRect);
    Heads[i].SetTree(Trees[i]);
    HeadContainer.AddItem(icons[i], highs[i], titles[i], &Heads[i], weights[i]);
  }
  TreeEditor->SetTrees(Trees[0], Trees[1], Trees[2]);
  LayoutEditor = new qke_lay::CLayoutEditor;
  Scroll.Init(kInitialInnerRect);
  Scroll.SetClient(LayoutEditor, [environment](view::CView* v, const TRect& r) {
    static_cast<qke_lay::CLayoutEditor*>(v)->Init(r, environment);
  });
  SetFirstPane(&HeadContainer);
  SetSecondPane(&Scroll);
  TreeEditor->LayoutEditor = LayoutEditor;
  TreeEditor->HookEditState();
  if (environment != nullptr) environment->VisualEditor = LayoutEditor;
  ApplySettings();
}

qke_view::CHeadView* CVisualWorkArea::HeadOf(qke_tree::CInstrumentTreeViewer* tree) const {
  for (qke_view::CHeadView* h = HeadContainer.firstHead; h != nullptr; h = h->nextHead) {
    auto* head = dynamic_cast<CTreeHeadView*>(h->pane);
    if (head != nullptr && head->Tree() == tree) return h;
  }
  return nullptr;
}

void CVisualWorkArea::OpenTreeHead(qke_tree::CInstrumentTreeViewer* tree) {
  if (tree == nullptr || (tree != Trees[0] && tree != Trees[1])) return;
  qke_view::CHeadView* visibility = HeadOf(Trees[0]);
  qke_view::CHeadView* timing = HeadOf(Trees[1]);
  qke_view::CHeadView* information = HeadOf(Trees[2]);
  if (visibility == nullptr || timing == nullptr || information == nullptr) return;
  qke_view::CHeadView* opened = tree == Trees[0] ? visibility : timing;
  if (opened->share != 0) return;
  // The head that gives its third, and the one that widens when it cannot.
  qke_view::CHeadView* giver = tree == Trees[0] ? timing : information;
  qke_view::CHeadView* widened = tree == Trees[0] ? information : visibility;
  if (giver->share >= kOpenedHeadShare) {
    giver->share -= kOpenedHeadShare;
  } else {
    giver->share = 0;
    widened->share = kWidenedHeadShare;
  }
  opened->share = kOpenedHeadShare;
  HeadContainer.NewRect(HeadContainer.Rect);
  HeadContainer.InvalidateView();
}

void CVisualWorkArea::ApplySettings() {
  if (Environment == nullptr || FirstPane == nullptr || SecondPane == nullptr) return;
  const bool onRight = (Environment->Options & qke_com::opTreeOnRight) != 0;
  if (onRight == TreesOnRight()) return;
  view::CView* first = SecondPane;
  view::CView* second = FirstPane;
  FirstPane = first;
  SecondPane = second;
  SwapPaneStates();
  Ratio = 1.0 - Ratio;
  Layout();
  InvalidateView();
}

void CVisualWorkArea::SetRatio(double ratio) {
  if (!(ratio >= 0.0 && ratio <= 1.0)) return;
  Ratio = ratio;
  Layout();
  InvalidateView();
}

void CVisualWorkArea::ResetRatio() {
  const bool onRight = Environment != nullptr && (Environment->Options & qke_com::opTreeOnRight) != 0;
  Ratio = onRight ? 1.0 : 0.0;
  Layout();
  InvalidateView();
}

void CVisualWorkArea::ReceiveEvent(vcore::TEvent* event) {
  CLRSplitContainer::ReceiveEvent(event);
  if (event == nullptr || event->Kind == 0 || TreeEditor == nullptr) return;
  TreeEditor->ReceiveEvent(event);
}

void CVisualWorkArea::Done() {
  EndOwned(TreeEditor);
  Scroll.SetClient(nullptr);
  if (Environment != nullptr && Environment->VisualEditor == LayoutEditor) Environment->VisualEditor = nullptr;
  EndOwned(LayoutEditor);
  for (int i = 0; i < 3; ++i) {
    Heads[i].SetTree(nullptr);
    EndOwned(Trees[i]);
  }
  HeadContainer.Done();
  Scroll.Done();
  for (CTreeHeadView& h : Heads) h.Done();
  CLRSplitContainer::Done();
}

// --- Text page ------------------------------------------------------------------------------

void CTextWorkArea::Init(const TRect& rect, view::CView* mainView, view::CView* secondView,
                         qke_com::CcomIDE* environment) {
  CUDSplitContainer::Init(rect);
  Environment = environment;
  SecondReserve = vcore::ScrollBarSize + Bar + kSecondReserveExtra;
  SetFirstPane(mainView);
  SetSecondPane(secondView);
}

bool CTextWorkArea::IsSecondShown() const { return SecondPane != nullptr && !SecondCollapsed(); }

bool CTextWorkArea::ShowSecond() {
  if (SecondPane == nullptr || !SecondCollapsed()) return false;
  Ratio = kSecondShownRatio;
  Layout();
  Show();
  InvalidateView();
  return true;
}

void CTextWorkArea::HideSecond() {
  if (IsSecondShown()) ResetRatio();
}

void CTextWorkArea::ReceiveEvent(vcore::TEvent* event) {
  CUDSplitContainer::ReceiveEvent(event);
  if (event == nullptr || event->Kind != vcore::evBroadcast) return;
  if (event->Code == kCmRuntimeWindow && Environment != nullptr) Environment->ReceiveEvent(event);
  StopEvent(event);
}

}  // namespace qke_scro
