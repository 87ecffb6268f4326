// The instrument tree of page 3 (panel_tree.h): the walk over the visual
// structure, marking all and collecting the chosen panels.
#include "qkw_http/panel_tree.h"

#include <algorithm>
#include <string>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_panel/panel.h"
#include "qk_vinst/instrument.h"
#include "qkw_http/texts.h"
#include "rtbase/str.h"

namespace qkw_http {

namespace {

bool ShownInWindow(qk_vinst::CInstrument* instrument) {
  return (instrument->StateFlags & qk_vinst::sfInWindow) != 0;
}

// An instrument that owns subordinate instruments: a panel (also one
// still empty) or another instrument that holds some.
bool IsPanel(qk_vinst::CInstrument* instrument) {
  if (dynamic_cast<qk_panel::CPanel*>(instrument) != nullptr) return true;
  DWORD cursor = 0;
  qk_vinst::CInstrument* child = nullptr;
  return instrument->IEnumerate(cursor, child) && child != nullptr;
}

std::string CutName(const char* text, DWORD high) {
  std::string s = text != nullptr ? text : "";
  if (s.size() > high) s.resize(high);
  return s;
}

}  // namespace

void FreeChosenPanels(vlist::CList& chosen) { DeleteElements<CPageDocumentElem>(chosen); }

void CPanelTree::CreatePane() {
  if (Pane == nullptr) {
    Pane = new CCheckTreePane;
    Pane->Init(vcore::TRect{}, this);
    RegisterFirst(Pane);
  }
  CTreeViewer::CreatePane();
}

std::unique_ptr<vcont::CTreeViewerTreeElem> CPanelTree::NewElement() { return std::make_unique<CPanelTreeElem>(); }

CPanelTreeElem* CPanelTree::AppendInstrument(CPanelTreeElem* parent, const char* text, vgr::TIcon icon,
                                             vgr::TIcon greyIcon, std::uint32_t value, vgr::TColor color,
                                             BOOLEAN, BOOLEAN update, BOOLEAN redefined) {
  if (Pane == nullptr) CreatePane();
  auto* e = static_cast<CPanelTreeElem*>(Append(parent, text, icon, greyIcon != nullptr ? greyIcon : icon, nullptr,
                                                vcont::CTreeViewerTreeElem::kDefaultTextColor, false, false));
  if (e == nullptr) return nullptr;
  e->NameRedefined = redefined;
  if (value != 0) e->Id = value;
  if (color != vgr::TColor(-1)) SetTextColor(e, color);
  e->Flags |= kTreeCreated;
  if (update) TreeUpdated();
  return e;
}

BOOLEAN CPanelTree::Fill(qk_comp::CCompiler& compiler) {
  if (compiler.PBackground != nullptr) return Walk(compiler.PBackground, nullptr, 0);
  // A compiler that built the application to run keeps no background
  // instrument: its subordinates are the instruments without a visual
  // owner that it placed on the background or in windows of their own,
  // in the order of their source.
  std::vector<qk_vinst::CInstrument*> top;
  qk_vinst::CInstrument* i = nullptr;
  for (bool more = compiler.Administrator.GetFirst(i); more; more = compiler.Administrator.GetNext(i)) {
    if (i == nullptr || i->PVOwner != nullptr) continue;
    bool onBackground = ShownInWindow(i);
    for (vlist::CListElem* e = compiler.BackgroundViews.first; e != nullptr && !onBackground; e = e->next)
      onBackground = static_cast<qk_comp::CViewListElem*>(e)->View == i;
    if (onBackground) top.push_back(i);
  }
  std::stable_sort(top.begin(), top.end(), [](qk_vinst::CInstrument* a, qk_vinst::CInstrument* b) {
    return a->SourcePosition < b->SourcePosition;
  });
  BOOLEAN metRedefined = 0;
  for (qk_vinst::CInstrument* t : top)
    if (WalkOne(t, nullptr, 0)) metRedefined = 1;
  return metRedefined;
}

BOOLEAN CPanelTree::Walk(qk_vinst::CInstrument* parent, CPanelTreeElem* parentElem, DWORD depth) {
  BOOLEAN metRedefined = 0;
  DWORD cursor = 0;
  qk_vinst::CInstrument* i = nullptr;
  while (cursor != qk_vinst::kEnumerationEnd && parent->IEnumerate(cursor, i))
    if (i != nullptr && WalkOne(i, parentElem, depth)) metRedefined = 1;
  return metRedefined;
}

BOOLEAN CPanelTree::WalkOne(qk_vinst::CInstrument* i, CPanelTreeElem* parentElem, DWORD depth) {
  if (depth > 0 && !ShownInWindow(i) && !IsPanel(i)) return 0;
  BOOLEAN metRedefined = 0;
  const BOOLEAN redefined = CPageDocument::IsNameRedefined(i->Name.Text);
  std::string text = CutName(i->Name.Text, kInstrumentNameHigh);
  char title[kWindowTitleHigh + 1] = {};
  vgr::TColor colour = vgr::TColor(-1);
  if (redefined) {
    text += kRedefinedMark;
    colour = kRedefinedColor;
    metRedefined = 1;
  } else if (i->WinTitle != nullptr && i->WinTitle[0] != '\0' && i->GetWinTitle(kWindowTitleHigh, title) &&
             title[0] != '\0') {
    text += " \"" + std::string(title) + "\"";
  }
  vgr::TIcon icon = nullptr;
  InstrumentClassName(i, &icon);
  CPanelTreeElem* e = AppendInstrument(parentElem, text.c_str(), icon, icon, 0, colour, 0, 1, redefined);
  if (e != nullptr) {
    CPageDocument& d = *e->Document;
    // The page shows the instrument's whole window: its corner lies the
    // frame's width and the title bar's height before the instrument's.
    // The visual owner converts that into its own coordinates; without
    // one (an application built to run keeps no background instrument)
    // the window's corner is converted as the background would: it lies
    // where the window stands.
    INT x = 0, y = 0;
    view::CView* window = ShownInWindow(i) ? i->Owner : nullptr;
    if (window != nullptr) {
      std::int32_t cx = 0, cy = 0;
      window->GetClientOffset(cx, cy);
      x = -cx;
      y = -cy;
      if (i->PVOwner == nullptr) {
        x += window->Rect.x + cx;
        y += window->Rect.y + cy;
      }
    }
    if (i->PVOwner != nullptr) i->PVOwner->IConvertSubordinatedToSelf(x, y, i);
    d.Rect.Init(x, y, i->Rect.w, i->Rect.h);
    d.Panel = i;
    rtbase::StrAssign(kTitleHigh, d.Title, DWORD(e->Text.size()), e->Text.c_str());
  }
  if (Walk(i, e, depth + 1)) metRedefined = 1;
  return metRedefined;
}

void CPanelTree::MarkAll() {
  for (vcont::CTreeViewerTreeElem* e = GetFirst(); e != nullptr; e = GetNext(e))
    e->Flags |= kTreeMarked;
  TreeUpdated();
}

void CPanelTree::Collect(vlist::CList& chosen) {
  FreeChosenPanels(chosen);
  DWORD counter = 1;
  CollectBelow(nullptr, 1, counter, chosen);
}

BOOLEAN CPanelTree::CollectBelow(vcont::CTreeViewerTreeElem* parent, DWORD depth, DWORD& counter,
                                 vlist::CList& chosen) {
  BOOLEAN result = 0;
  bool first = true;
  const auto& children = parent != nullptr ? parent->Children() : Roots();
  for (const auto& child : children) {
    auto* c = static_cast<CPanelTreeElem*>(child.get());
    CPageDocument& d = *c->Document;
    if ((c->Flags & kTreeMarked) != 0 && !c->NameRedefined) {
      d.Depth = depth;
      d.PageNumber = counter++;
      d.FirstAmongSiblings = first ? 1 : 0;
      first = false;
      result = 1;
      auto* elem = new CPageDocumentElem;
      elem->Document = &d;
      chosen.Append(elem);
    }
    const BOOLEAN below = CollectBelow(c, depth + 1, counter, chosen);
    d.HasChosenDescendants = below;
    if (below) result = 1;
  }
  return result;
}

}  // namespace qkw_http
