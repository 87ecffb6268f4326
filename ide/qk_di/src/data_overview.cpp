// The data elements overview page: the content of the eight groups, their
// views and layout, the page's scroller and the editor that holds them,
// and its maker.
#include "qk_di/data_overview.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "qk_bmp/icons.h"
#include "qk_di/editor_makers.h"
#include "qk_di/kinds.h"
#include "qk_di/texts.h"
#include "qk_di/tree_viewer.h"
#include "qke_com/editor_ide.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace qk_dide {

namespace {

// What one group shows: the list editor's header texts of its kind, the
// add-element text and the two links' icons.
struct TOverviewContent {
  const char* title;
  const char* explanation;
  // Address of the icon variable, not the icon itself; Init reads through it when a page is built,
  // so the table does not depend on the icons being loaded before it.
  vgr::TIcon* sectionIcon;
  const char* elementText;
  vgr::TIcon* elementIcon;
};

// Kinds 2 to 9. The add texts are those of the new identifier dialog's
// titles: one record for each text.
const TOverviewContent kOverviewContent[kOverviewKinds] = {
    {qk_di_::_ConstTitle, qk_di_::_ConstComment, &qk_bmp::piDEConstGloSectionNew, qk_di_::_AddConstantTitle,
     &qk_bmp::piDEConstGloNew},
    {qk_di_::_VarTitle, qk_di_::_VarComment, &qk_bmp::piDEVarGloSectionNew, qk_di_::_AddVariableTitle,
     &qk_bmp::piDEVarGloNew},
    {qk_di_::_ChannelTitle, qk_di_::_ChannelComment, &qk_bmp::piDEChanSectionNew, qk_di_::_AddChannelTitle,
     &qk_bmp::piDEChanNew},
    {qk_di_::_ExpressionTitle, qk_di_::_ExpressionComment, &qk_bmp::piDEExpressionSectionNew,
     qk_di_::_AddExpressionTitle, &qk_bmp::piDEExpressionNew},
    {qk_di_::_ScheduledTitle, qk_di_::_ScheduledComment, &qk_bmp::piDEScheduledSectionNew,
     qk_di_::_AddScheduledTitle, &qk_bmp::piDEScheduledNew},
    {qk_di_::_ArchivedTitle, qk_di_::_ArchivedComment, &qk_bmp::piDEArchSectionNew, qk_di_::_AddArchivedTitle,
     &qk_bmp::piDEArchNew},
    {qk_di_::_AlarmedTitle, qk_di_::_AlarmedComment, &qk_bmp::piDEAlarmSectionNew, qk_di_::_AddAlarmedTitle,
     &qk_bmp::piDEAlarmNew},
    {qk_di_::_ArchivedAlarmedTitle, qk_di_::_ArchivedAlarmedComment, &qk_bmp::piDEArchAlarmSectionNew,
     qk_di_::_AddArchivedAlarmedTitle, &qk_bmp::piDEArchAlarmNew},
};

// The context that fills the scroller's corner square, and the bar state
// bit that leaves the corner alone.
constexpr std::uint32_t kOverviewCornerContext = 4;
constexpr std::uint32_t kOverviewBarNoCorner = view::sfDisabled;
constexpr DWORD kOverviewEditorGroup = qk_dicom::kDataPageSaved;

// A child of the page with a copy of the page's context in its own font.
template <class T>
T* PageChild(vgr::HFONT font) {
  auto* v = new T;
  v->GCKind = kPageContext;
  // The font goes into the view's own context, so the title and the plain texts can differ; Layout
  // measures with the font it finds there.
  v->MakeOwnContext(kPageContext)->Font = font;
  return v;
}

void EndChild(view::CView*& v) {
  if (v == nullptr) return;
  v->Done();
  delete v;
  v = nullptr;
}

}  // namespace

// --- TDataKindGroup ----------------------------------------------------------------------------------

void TDataKindGroup::Dispose() {
  // The array holds copies of the pointers, so EndChild nulls only the copies. The assignment
  // below clears the group's own members, which is why a second Dispose finds nothing to delete.
  view::CView* views[] = {title, explanation, sectionIcon, sectionText, elementIcon, elementText};
  for (view::CView*& v : views) EndChild(v);
  *this = TDataKindGroup{};
}

// --- CDataOverviewView -------------------------------------------------------------------------------

CDataOverviewView::~CDataOverviewView() {
  // After Done the groups are already empty and this does nothing; it matters for a page destroyed
  // without Done.
  for (TDataKindGroup& g : groups) g.Dispose();
}

void CDataOverviewView::Init(const vcore::TRect& rect, view::CEventHandler* receiver) {
  view::CNodeView::Init(rect);
  GCKind = kPageContext;
  Options &= ~view::ofSelectable;
  const vgr::HFONT caption = vgr::CaptionFont();
  const vgr::HFONT plain = vgr::DefaultFont();
  for (DWORD i = 0; i < kOverviewKinds; ++i) {
    const TOverviewContent& c = kOverviewContent[i];
    // Row i of the table stands for kind kFirstOverviewKind + i, so the table must keep the order
    // of the kinds: a swapped row would show one kind's texts above links that add another.
    const DWORD kind = kFirstOverviewKind + i;
    TDataKindGroup& g = groups[i];
    g.title = PageChild<vcont::CStaticText>(caption);
    g.title->Init({}, c.title);
    g.explanation = PageChild<vcont::CParagraphText>(plain);
    g.explanation->Init({}, c.explanation);
    // Makes one link as a pair of views, icon and text. Both carry the same command and receiver,
    // so it makes no difference which of the two is clicked.
    const auto link = [&](vcont::CLinkIconView*& icon, vexctl::CLinkText*& text, vgr::TIcon picture,
                          const char* words, std::uint32_t command) {
      icon = PageChild<vcont::CLinkIconView>(plain);
      icon->Init({}, picture, command);
      icon->Receiver = receiver;
      text = PageChild<vexctl::CLinkText>(plain);
      text->Init({}, words, "", text->PGContext->TextColor, plain);
      text->Command = command;
      text->Receiver = receiver;
    };
    link(g.sectionIcon, g.sectionText, *c.sectionIcon, qk_di_::_AddSectionTitle, AddSectionCommand(kind));
    link(g.elementIcon, g.elementText, *c.elementIcon, c.elementText, AddElementCommand(kind));
    for (view::CView* v : {static_cast<view::CView*>(g.title), static_cast<view::CView*>(g.explanation),
                           static_cast<view::CView*>(g.sectionIcon), static_cast<view::CView*>(g.sectionText),
                           static_cast<view::CView*>(g.elementIcon), static_cast<view::CView*>(g.elementText)})
      Register(v);
  }
  // The views were made with empty rects. This first layout places them and sets contentHeight,
  // which the editor reads straight after Init.
  Layout(rect.w);
}

void CDataOverviewView::Done() {
  for (TDataKindGroup& g : groups) g.Dispose();
  view::CNodeView::Done();
}

void CDataOverviewView::NewRect(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  // Only the width decides how the explanations wrap and where the links stand, so a change of
  // height or a scrolled position needs no new layout.
  if (rect.w != laidOutWidth_) Layout(rect.w);
}

// Places the groups from top to bottom: title, explanation wrapped to textWidth, then one row with
// both links. y is the top of the current group and bottom the lowest edge reached so far.
void CDataOverviewView::Layout(std::int32_t width) {
  laidOutWidth_ = width;
  const std::int32_t groupWidth = std::max(0, width - 2 * kPageMargin);
  // The explanation starts at the page margin but ends kLinkIndent short of the right one. Both
  // widths stop at 0 when the page is narrower than its margins.
  const std::int32_t textWidth = std::max(0, groupWidth - kLinkIndent);
  std::int32_t y = kPageMargin;
  std::int32_t bottom = y;
  for (TDataKindGroup& g : groups) {
    // A group that has not been built, or was disposed of, is skipped and takes up no height.
    if (g.title == nullptr) continue;
    const vgr::HFONT caption = g.title->PGContext->Font;
    const vgr::HFONT plain = g.explanation->PGContext->Font;
    const std::string& title = g.title->Text();
    g.title->NewRect({kPageMargin, y, vgr::GetTextW(caption, std::uint32_t(title.size()), title.c_str()),
                      vgr::GetTextD(caption)});
    const std::string& text = g.explanation->Text();
    const std::int32_t textTop = y + g.title->Rect.h + kExplanationGap;
    g.explanation->NewRect({kPageMargin, textTop, textWidth,
                            vgr::GetParagraphD(plain, textWidth, std::uint32_t(text.size()), text.c_str())});
    const std::int32_t linksTop = g.explanation->Rect.y + g.explanation->Rect.h + kLinksGap;
    std::int32_t x = kPageMargin + kLinkIndent;
    // The row ends at its tallest part: an icon 16 high beside a text 13 high puts bottom at
    // linksTop + 16.
    bottom = linksTop;
    for (auto [icon, link] : {std::pair{g.sectionIcon, g.sectionText}, std::pair{g.elementIcon, g.elementText}}) {
      // x runs on from the end of the first link, so the gap between the links is added only ahead
      // of the second.
      if (link == g.elementText) x += kLinkToLink;
      // A missing icon counts as 0 by 0; the text then still stands kIconToText to the right of x.
      std::int32_t iw = 0, ih = 0;
      if (icon->Icon() != nullptr) vgr::GetIconSize(icon->Icon(), iw, ih);
      icon->NewRect({x, linksTop, iw, ih});
      x += iw + kIconToText;
      std::int32_t tw = 0, th = 0;
      link->NaturalSize(tw, th);
      link->NewRect({x, linksTop, tw, th});
      x += tw;
      bottom = std::max({bottom, linksTop + ih, linksTop + th});
    }
    y = bottom + kGroupGap;
  }
  // Measured from bottom, not y, so the gap after the last group is left out and a single margin
  // closes the page.
  contentHeight = bottom + kPageMargin;
  InvalidateView();
}

void CDataOverviewView::PaintView() { vgr::Rectangle(0, 0, Rect.w, Rect.h); }

// --- CDataOverviewScroller ---------------------------------------------------------------------------

void CDataOverviewScroller::PaintView() {
  view::CScroller::PaintView();
  if (HBar != nullptr && VBar != nullptr && (HBar->State & kOverviewBarNoCorner) != 0 &&
      (VBar->State & kOverviewBarNoCorner) != 0)
    return;
  // The visible area ends where the bars begin, so its width and height are the corner's top left
  // point.
  const vcore::TRect v = ViewRect();
  // The graphics context is shared drawing state; it is put back so that later painting does not
  // use the corner's context.
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::SetGContext(vcore::GCArray(kOverviewCornerContext));
  vgr::Rectangle(v.w, v.h, vcore::ScrollBarSize, vcore::ScrollBarSize);
  vgr::SetGContext(saved);
}

// --- CDataOverviewEditor -----------------------------------------------------------------------------

void CDataOverviewEditor::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                               qk_dicom::CInspectorSettings* inspectorSettings) {
  CAbstractDataEditor::Init(rect, ide, handler, inspectorSettings);
  editorContext = kOverviewContext;
  if (ide != nullptr) ide->RegisterEditor(kOverviewEditorGroup, kOverviewContext, nullptr, nullptr, nullptr);
  // Room for a vertical bar is kept free whether or not one is showing, so the wrapping of the
  // page does not depend on the bar.
  const std::int32_t width = std::max(0, rect.w - vcore::ScrollBarSize);
  // The page comes before the scroller, because contentHeight is known only once the page has been
  // laid out.
  page.Init({0, 0, width, rect.h}, handler);
  scroller.Init({0, 0, rect.w, rect.h}, width, page.contentHeight, kOverviewScrollStep, kOverviewScrollStep);
  scroller.TrackMode = true;
  scroller.Resize = view::rsFill;
  scroller.SetContent(&page);
  Register(&scroller);
}

void CDataOverviewEditor::Done() {
  // Only the scroller is registered with the editor; the page is its content and a member here, so
  // it is ended explicitly.
  page.Done();
  CAbstractDataEditor::Done();
}

void CDataOverviewEditor::NewRect(const vcore::TRect& rect) {
  const std::int32_t width = std::max(0, rect.w - vcore::ScrollBarSize);
  // The page keeps its x and y, which hold the scrolled position. Its new layout must come before
  // SetExtent, or the scroller would be given the height that belongs to the old width.
  page.NewRect({page.Rect.x, page.Rect.y, width, rect.h});
  scroller.SetExtent(width, page.contentHeight);
  CAbstractDataEditor::NewRect(rect);
}

// --- Maker -------------------------------------------------------------------------------------------

namespace {

qk_dicom::CAbstractDataEditor* MakeOverviewEditor(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                                                  view::CEventHandler* handler,
                                                  qk_dicom::CInspectorSettings* settings, DWORD, bool) {
  auto* e = new CDataOverviewEditor;
  e->Init(rect, ide, handler, settings);
  return e;
}

// The maker is known as soon as the library is loaded.
struct TOverviewRegistration {
  TOverviewRegistration() { RegisterOverviewEditor(); }
} const g_overviewRegistration;

}  // namespace

void RegisterOverviewEditor() { qk_di::RegisterDataEditor(qk_dicom::tikDataElements, {&MakeOverviewEditor, nullptr}); }

}  // namespace qk_dide
