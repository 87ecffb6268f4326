// The instrument palette window: its views, the class tree's node and the
// class it selects, the class's own page, the procedure lists, dragging,
// the pop-up menus, the bubble of the icon palette and the window's state
// (qke_pal/palette_window.h).
#include "qke_pal/palette_window.h"

#include <algorithm>
#include <cstring>

#include "qk_bmp/icons.h"
#include "qk_err/record.h"
#include "qk_pal/palette_node.h"
#include "qke_com/com_ide.h"
#include "qke_com/elements.h"
#include "qke_com/icons.h"
#include "qke_com/instrument_services.h"
#include "qke_com/texts.h"
#include "qke_pal/procedure_lines.h"
#include "utilkit/clipboard.h"
#include "utilkit/dstring.h"
#include "views/vmenu.h"
#include "views/vscreen.h"
#include "views/vview.h"

namespace qke_pal {

namespace {

using qke_com::TInstrumentClassEntry;

QK_RECORD(sCategoryTree, "Kategorie přístrojů");
QK_RECORD(sLibraryTree, "Knihovny přístrojů");
QK_RECORD(sToggleIconSize, "Přepne velikost zobrazených ikon");
QK_RECORD(sToggleIconLabels, "Přepne zobrazení popisek ikon");
QK_RECORD(sToggleProcedureSort, "Přepne abecední řazení jmen procedur");

// The left view: the selector on top, a line of one unit, the tree below.
constexpr std::int32_t kSelectorHeight = 22;
constexpr std::int32_t kCornerLine = 1;
constexpr std::uint32_t kSelectorStyle = 0x70001;
constexpr std::uint32_t kSelectorLines = 2;
// The procedure lists lie inset in their pages.
constexpr std::int32_t kInsetX = 2;
constexpr std::int32_t kInsetY = 3;
// Command 3064 drops a class at the centre of the visual editor.
constexpr std::int32_t kCentreDivisor = 2;
// The host application's window icon.
constexpr std::uint32_t kWindowIcon = 104;
// The framework's drag message of a procedure line's text.
constexpr std::uint32_t kTextDrop = vcore::ddTextDropped;

// Sends a drag message (kind evDragDrop) to the window under a screen
// point, as the user's pointer would carry it.
void SendDrag(std::uint32_t info, std::int32_t x, std::int32_t y, void* data) {
  // The point travels in Code and Y, and Code is unsigned. A negative x, as on a screen left of
  // the main one, wraps: -5 becomes 0xFFFFFFFB, and a receiver has to convert it back to a signed
  // value.
  vcore::TEvent ev;
  ev.Kind = vcore::evDragDrop;
  ev.Info = info;
  ev.Code = std::uint32_t(x);
  ev.Y = y;
  ev.Data = data;
  view::RouteUserInput(ev);
}

// Copies by the stored length, cut at kBubbleDescriptionHigh characters; a null text gives an
// empty string.
std::string Text(const vdstr::TDStringA* text) {
  if (text == nullptr) return std::string();
  return std::string(text->Chars(), std::min<std::size_t>(text->length, kBubbleDescriptionHigh));
}

}  // namespace

// --- The icon palette's window side --------------------------------------------------------

void CClassPalette::DragItem(std::int32_t position, std::int32_t x, std::int32_t y, bool drop) {
  // The position is tested for a negative value before the cast to size_t, which would turn -1
  // into a huge index.
  if (Window == nullptr || position < 0 || std::size_t(position) >= Items.size()) return;
  ConvertToAbs(x, y);
  Window->DragClass(Items[std::size_t(position)].Id, x, y, drop, DragModifiers);
}

// Input of any kind takes the bubble away.
void CClassPalette::InputArrived(const vcore::TEvent&) { RemoveBubble(); }

void CClassPalette::ToggleView(DWORD command) {
  if (command == cmToggleIconSize) {
    SmallIcons = !SmallIcons;
    for (vdlg::TPaletteItem& item : Items) {
      const TInstrumentClassEntry* e = Services != nullptr ? Services->Entry(DWORD(item.Id)) : nullptr;
      // An item whose class has no entry keeps its present icon. The relayout after the loop is
      // needed because the two icon sets differ in size.
      if (e != nullptr) item.Icon = SmallIcons ? e->SmallIcon : e->Icon;
    }
    Relayout();
  } else if (command == cmToggleLabels) {
    SetShowText(!ShowText());
  }
}

// Hands the description and the item's rectangle in screen coordinates to Bubble, which decides
// what happens next; Act carries that decision out. Items without an entry or description, or
// without a rectangle, start nothing.
void CClassPalette::RestOn(std::int32_t position) {
  if (position < 0 || std::size_t(position) >= Items.size()) return;
  const TInstrumentClassEntry* e = Services != nullptr ? Services->Entry(DWORD(Items[std::size_t(position)].Id)) : nullptr;
  if (e == nullptr || e->Description == nullptr) return;
  vcore::TRect r;
  if (!GetItemRect(position, r)) return;
  ConvertToAbs(r.x, r.y);
  Act(Bubble.Rest(e->Description, r));
}

void CClassPalette::BubbleTick() {
  std::int32_t x = 0, y = 0;
  vcore::GetMouseXY(x, y);
  Act(Bubble.Tick(x, y));
}

void CClassPalette::RemoveBubble() { Act(Bubble.Cancel()); }

// Carries out what Bubble decided in RestOn, BubbleTick or RemoveBubble; any other action value
// does nothing. The timer started here keeps running while the bubble is shown and is dropped only
// on removal.
void CClassPalette::Act(std::uint32_t action) {
  if (action == baStartTimer) {
    view::RegisterTimerId(this, kBubbleTickMs, kBubbleTimerId);
  } else if (action == baShow) {
    // The null test keeps a second baShow from creating another view and losing the pointer to the
    // first. The bubble is registered with the background, not the palette, but this object owns
    // it and deletes it on baRemove.
    if (BubbleView == nullptr && view::PBackground != nullptr) {
      BubbleView = new vbubble::CBubble;
      BubbleView->Init(Bubble.Item, Bubble.Current.c_str());
      view::PBackground->RegisterFirst(BubbleView);
      BubbleView->Show();
    }
  } else if (action == baRemove) {
    view::ForgetTimerId(this, kBubbleTimerId);
    if (BubbleView != nullptr) {
      BubbleView->Done();
      delete BubbleView;
      BubbleView = nullptr;
    }
  }
}

void CClassPalette::ReceiveEvent(vcore::TEvent* event) {
  // Only the bubble's own timer is consumed; ticks of other timers go on to the base class.
  if (event != nullptr && event->Kind == vcore::evTimerId && event->Code == kBubbleTimerId) {
    BubbleTick();
    StopEvent(event);
    return;
  }
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0 &&
      (event->Code == cmToggleIconSize || event->Code == cmToggleLabels)) {
    ToggleView(event->Code);
    StopEvent(event);
    return;
  }
  vdlg::CPalette::ReceiveEvent(event);
}

void CClassPalette::Done() {
  // The timer is registered for this object, so it has to go, together with the bubble view,
  // before the base class is shut down.
  RemoveBubble();
  ClassIndexes.clear();
  Libraries.clear();
  Selected = nullptr;
  vdlg::CPalette::Done();
}

// --- The procedure lists and the class tree -------------------------------------------------

std::vector<std::string> CProcedureViewer::Lines() const {
  std::vector<std::string> out;
  for (const auto& e : Roots()) out.push_back(e->Text);
  return out;
}

// Returns false when no line is selected or the clipboard refuses the text.
bool CProcedureViewer::CopySelectedLine() {
  const vcont::CTreeViewerTreeElem* e = GetSelectedItem();
  if (e == nullptr) return false;
  const std::string text = LineForCopy(e->Text);
  return utilkit::SetClipboardText(text.c_str(), DWORD(text.size()));
}

bool CProcedureViewer::CopyAllLines() {
  const std::string text = AllLinesForCopy(Lines());
  // With no lines the clipboard keeps its old content instead of being emptied.
  return !text.empty() && utilkit::SetClipboardText(text.c_str(), DWORD(text.size()));
}

void CProcedureViewer::ReceiveEvent(vcore::TEvent* event) {
  // The control flag and the character in the low byte must both match: Ctrl+B copies all lines,
  // Ctrl+C the selected one. The key is consumed even when nothing could be copied.
  if (event != nullptr && event->Kind == vcore::evKeyDown && (event->Code & vcore::kcCtrl) != 0) {
    const DWORD c = event->Code & 0xFF;
    if (c == kCtrlB || c == kCtrlC) {
      if (c == kCtrlB) CopyAllLines();
      else CopySelectedLine();
      StopEvent(event);
      return;
    }
  }
  vcont::CTreeViewer::ReceiveEvent(event);
}

void CProcedureViewer::DistributeDragAndDrop(std::int32_t x, std::int32_t y, bool drop) {
  const vcont::CTreeViewerTreeElem* e = DraggedItem();
  // Text is delivered once, at the drop; the moves before it send nothing. The local string
  // outlives the SendDrag call that passes its buffer, so a receiver that wants the text later
  // must copy it.
  if (!drop || e == nullptr) return;
  ConvertToAbs(x, y);
  std::string text = LineForDrag(e->Text);
  SendDrag(kTextDrop, x, y, text.data());
}

void CPaletteClassTree::DistributeDragAndDrop(std::int32_t x, std::int32_t y, bool drop) {
  const auto* e = static_cast<const CPaletteTreeElem*>(DraggedItem());
  // Both flags are required: tfClass makes ClassIndex meaningful, tfInsertable keeps out classes
  // that can't be placed. Unlike the procedure lists, moves are forwarded as well as the drop,
  // because DragClass tracks the whole drag.
  if (Window == nullptr || e == nullptr || (e->Flags & tfClass) == 0 || (e->Flags & tfInsertable) == 0) return;
  ConvertToAbs(x, y);
  Window->DragClass(e->ClassIndex, x, y, drop, DragCopy() ? DWORD(vcore::kcCtrl) : DWORD(0));
}

// --- The window ------------------------------------------------------------------------------

void CPaletteWindow::Init(qke_com::CcomIDE* environment, const vcore::TRect& rect) {
  Environment = environment;
  // The child views call back through these pointers, so they are set before any of the views is
  // initialised.
  Palette.Window = this;
  Tree.Window = this;
  NativeList.Window = EventList.Window = this;
  // The tool box is filled before the window's own Init because it is handed over there.
  Tools.Init(vcore::TRect{0, 0, rect.w, vtool::CToolBox::kButtonH});
  Tools.AddTool(qke_bmp::piToggleTo20, nullptr, cmToggleIconSize, sToggleIconSize);
  Tools.AddCheck(qke_bmp::piTextOn, nullptr, cmToggleLabels, sToggleIconLabels, true);
  Tools.AddCheck(qk_bmp::piSortProcedures, nullptr, cmSortProcedureNames, sToggleProcedureSort,
                 environment != nullptr && (environment->EditorOptions & qke_com::eoSortPaletteProcedures) != 0);
  vwin::CWindow::Init(rect, kPaletteWindowStyle, qke_msg_::sInstrumentsPalette, nullptr, &Tools);
  SetWinIcon(vgr::ResIconNum(nullptr, kWindowIcon), vgr::ResIconNum(nullptr, kWindowIcon));
  const vcore::TRect inside = InteriorRect();

  LeftRight.Init(inside, kSplitParameter, kSplitBar);
  LeftView.Init(vcore::TRect{0, 0, inside.w / 3, inside.h});
  Selector.Init(vcore::TRect{0, 0, inside.w / 3, kSelectorHeight}, kSelectorStyle, kSelectorLines);
  Selector.Receiver = this;
  Selector.AddString(sCategoryTree, qk_bmp::sicCatDisplay);
  Selector.AddString(sLibraryTree, qk_bmp::piInstruments);
  Selector.ListUpdated();
  LeftView.Register(&Selector);
  Tree.Init(vcore::TRect{0, kSelectorHeight + kCornerLine, inside.w / 3, inside.h - kSelectorHeight - kCornerLine});
  Tree.Receiver = this;
  LeftView.Register(&Tree);

  UpDown.Init(vcore::TRect{0, 0, inside.w, inside.h}, kSplitParameter, kSplitBar);
  Palette.Init(vcore::TRect{0, 0, inside.w, inside.h / 2});
  Palette.Receiver = this;
  Palette.BuildTables(environment != nullptr ? environment->InstrumentServices : nullptr);
  ProcedureTab.Init(vcore::TRect{0, 0, inside.w, inside.h / 2}, kProcedureTabStyle);
  ProcedureTab.Receiver = this;
  NativePage.Init(vcore::TRect{});
  EventPage.Init(vcore::TRect{});
  ProcedureTab.AddTab(qke_msg_::sTabNativeProcedures, qk_bmp::piListBoxProcNative, nullptr, &NativePage);
  ProcedureTab.AddTab(qke_msg_::sTabEventProcedures, qk_bmp::piListBoxProcEvent, nullptr, &EventPage);
  for (CProcedureViewer* list : {&NativeList, &EventList}) {
    list->Init(vcore::TRect{});
    list->Receiver = this;
    (list == &NativeList ? NativePage : EventPage).Register(list);
  }
  UpDown.SetFirstPane(&Palette);
  UpDown.SetSecondPane(&ProcedureTab);
  // The default ratios come from a fresh TPaletteState, so a window that is never restored matches
  // an unread state. RestoreState may replace them.
  UpDown.Ratio = TPaletteState{}.UpDownRatio;
  LeftRight.SetFirstPane(&LeftView);
  LeftRight.SetSecondPane(&UpDown);
  LeftRight.Ratio = TPaletteState{}.LeftRightRatio;
  Register(&LeftRight);
  // NewRect lays out the panes only once LeftRight belongs to this window, so the first real
  // layout has to follow the registration.
  NewRect(Rect);
  // The selector counts its entries from 0 and the tree choice from 1, hence the - 1 here and the
  // + 1 in ReceiveCommand.
  Selector.SetSel(kSelectorCategories - 1);
  SetTree(kSelectorCategories);
}

void CPaletteWindow::NewRect(const vcore::TRect& rect) {
  vwin::CWindow::NewRect(rect);
  // Until Init has registered LeftRight the panes are not ready to be laid out, so an early resize
  // changes only the window itself.
  if (LeftRight.Owner != this) return;
  const vcore::TRect inside = InteriorRect();
  LeftRight.NewRect(inside);
  // The outer splitter goes first because it gives UpDown its rectangle; LayoutLeft comes last
  // because it reads the sizes both splitters have produced.
  LeftRight.Layout();
  UpDown.Layout();
  LayoutLeft();
}

// Places the selector and tree in the left view and also both procedure lists in their tab page.
// For a left view 300 high the selector takes 0 to 22 and the tree starts at 23 with height 277. A
// page of 200 by 100 gives lists of 196 by 94. The max keeps sizes at 0 in a very small window.
void CPaletteWindow::LayoutLeft() {
  const vcore::TRect& r = LeftView.Rect;
  Selector.NewRect(vcore::TRect{0, 0, r.w, kSelectorHeight});
  Tree.NewRect(vcore::TRect{0, kSelectorHeight + kCornerLine, r.w, std::max(0, r.h - kSelectorHeight - kCornerLine)});
  const vcore::TRect page = ProcedureTab.PageRect();
  for (CProcedureViewer* list : {&NativeList, &EventList})
    list->NewRect(vcore::TRect{kInsetX, kInsetY, std::max(0, page.w - 2 * kInsetX), std::max(0, page.h - 2 * kInsetY)});
}

void CPaletteWindow::Done() {
  // Asking for class -1 hands a class's own page back to the services and puts Palette into the
  // splitter again, before the window's views are shut down.
  ShowClassPage(CurrentClass, -1);
  Palette.RemoveBubble();
  // Cleared only if it still points here, so a window registered in the meantime is not lost.
  if (Environment != nullptr && Environment->PaletteWindow == this) Environment->PaletteWindow = nullptr;
  vwin::CWindow::Done();
}

// Rebuilds the tree for a choice counted from 1; every value other than kSelectorLibraries means
// the categories.
void CPaletteWindow::SetTree(std::int32_t choice) {
  TreeChoice = choice == kSelectorLibraries ? kSelectorLibraries : kSelectorCategories;
  // Both selections belong to the tree about to be replaced. Clearing SelectedNode also makes
  // NodeSelected treat the new selection as a change.
  SelectedNode = nullptr;
  Palette.Selected = nullptr;
  if (TreeChoice == kSelectorLibraries) BuildLibraryTree(Tree, Palette);
  else BuildCategoryTree(Tree);
  const auto& roots = Tree.Roots();
  if (roots.size() > 1) {
    Tree.SelectItem(roots[1].get());
    Tree.Collapse(roots[1].get(), false, true);
  }
  NodeSelected();
}

// Brings the palette, class page and procedure lists into line with the tree's selected node.
// Repeated calls for the same node return at once, so callers may call it after every SelectItem.
void CPaletteWindow::NodeSelected() {
  auto* node = static_cast<CPaletteTreeElem*>(Tree.GetSelectedItem());
  if (node == nullptr || node == SelectedNode) return;
  SelectedNode = node;
  INT classIndex = -1;
  if ((node->Flags & tfFilter) != 0) {
    const DWORD wanted = OrderOfNode(node);
    // Compared before SelectNode runs, so that resort refers to the order the previous node left
    // behind.
    const bool resort = wanted != Palette.Sorter.Mode;
    SelectNode(Tree, Palette, node);
    // The palette shows the node's classes; its single item is the class.
    Palette.SetVisibility(resort || Palette.Items.empty());
    std::int32_t shown = 0, last = -1;
    for (std::size_t i = 0; i < Palette.Items.size(); ++i)
      if (Palette.Items[i].Visible) ++shown, last = std::int32_t(i);
    // A filter node that leaves exactly one visible item acts as if that class had been selected;
    // with none or several the class becomes -1.
    if (shown == 1) classIndex = Palette.Items[std::size_t(last)].Id;
  } else if ((node->Flags & tfClass) != 0) {
    classIndex = node->ClassIndex;
  }
  SelectClass(classIndex, true);
}

// page is true for a selection in the tree, which may swap the palette for the class's own page.
// It is false for one in the palette itself, where only the procedure lists follow.
void CPaletteWindow::SelectClass(INT classIndex, bool page) {
  if (classIndex == CurrentClass) return;
  if (page && !ShowClassPage(CurrentClass, classIndex)) Palette.SetVisibility(false);
  FillProcedureLists(classIndex);
  CurrentClass = classIndex;
}

// Puts the page of newClass, if it has one, in the upper pane and returns true; otherwise shows
// the icon palette there and returns false. newClass -1 means no class. At most one class page is
// held at a time, in ClassPage, with PageClass recording whose it is.
bool CPaletteWindow::ShowClassPage(INT oldClass, INT newClass) {
  // Nothing to change: either no page is up or the one that is up already belongs to this class.
  if (oldClass == newClass && (ClassPage == nullptr || PageClass == newClass)) return ClassPage != nullptr;
  qke_com::CInstrumentServices* services = Environment != nullptr ? Environment->InstrumentServices : nullptr;
  qk_pal::CAbstractPaletteNode* page = nullptr;
  if (services != nullptr && newClass >= 0) services->GetClassPalette(DWORD(newClass), Palette.Rect, page);
  if (page != nullptr && page == ClassPage) return true;
  if (ClassPage != nullptr) {
    ClassPage->Hide();
    // The splitter lets go of the page before it is released, so it never holds a pointer to a
    // page given back. The release uses PageClass, the class the page was fetched for, not
    // oldClass.
    UpDown.SetFirstPane(nullptr);
    if (services != nullptr && PageClass >= 0) services->ReleaseClassPalette(DWORD(PageClass));
    ClassPage = nullptr;
    PageClass = -1;
  }
  if (page != nullptr) {
    // The icon palette loses its selection and is disabled and hidden while a class page covers
    // its place; the end of this method undoes the last two.
    Palette.SetSelected(-1, false);
    Palette.SetDisable(true);
    Palette.Hide();
    ClassPage = page;
    PageClass = newClass;
    UpDown.SetFirstPane(page);
    page->Show();
    return true;
  }
  Palette.SetDisable(false);
  if (UpDown.FirstPane != &Palette) UpDown.SetFirstPane(&Palette);
  Palette.Show();
  Palette.InvalidateView();
  return false;
}

// Empties both lists and refills them from the class's procedures. For -1 or an unknown class they
// stay empty, and TreeUpdated still runs so that the old lines disappear.
void CPaletteWindow::FillProcedureLists(INT classIndex) {
  NativeList.DeleteTree(false);
  EventList.DeleteTree(false);
  qke_com::CInstrumentServices* services = Environment != nullptr ? Environment->InstrumentServices : nullptr;
  const TInstrumentClassEntry* e = services != nullptr && classIndex >= 0 ? services->Entry(DWORD(classIndex)) : nullptr;
  if (e != nullptr) {
    // The services are asked to describe the procedures first, so e->Procedures is read only after
    // this call. A non-null e implies that services and Environment are non-null too.
    services->DescribeClassProcedures(DWORD(classIndex));
    const bool sorted = (Environment->EditorOptions & qke_com::eoSortPaletteProcedures) != 0;
    for (vlist::CListElem* l = e->Procedures != nullptr ? e->Procedures->first : nullptr; l != nullptr;
         l = l->next) {
      const auto* p = static_cast<const qke_com::CProcedureListElem*>(l);
      const std::string text = Text(p->Text);
      const bool native = (p->Kind & pkNative) != 0;
      CProcedureViewer& list = native ? NativeList : EventList;
      const vgr::TIcon icon = native ? qk_bmp::piListBoxProcNative : qk_bmp::piListBoxProcEvent;
      const vgr::TColor colour =
          native && (p->Kind & pkColoured) != 0 ? kProcedureColour : vcont::CTreeViewerTreeElem::kDefaultTextColor;
      // InsertSorted finds each line's place by name, while Append keeps the order of the class's
      // own list. This is why a change of the sort option needs a refill.
      vcont::CTreeViewerTreeElem* line =
          sorted ? list.InsertSorted(nullptr, text.c_str(), icon, nullptr, nullptr, colour, false)
                 : list.Append(nullptr, text.c_str(), icon, nullptr, nullptr, colour, false, false);
      if (line != nullptr) line->Flags |= plLine | tfProcedureLine | vcont::tfDraggable;
    }
  }
  NativeList.TreeUpdated();
  EventList.TreeUpdated();
}

void CPaletteWindow::ShowSelectedClassInTree() {
  // Read before the walk below, because NodeSelected changes what the palette shows and has
  // selected.
  const INT classIndex = Palette.SelectedClass();
  auto* from = static_cast<CPaletteTreeElem*>(Tree.GetSelectedItem());
  if (classIndex < 0 || from == nullptr) return;
  // Up to the nearest filter node (one more level for a leaf).
  CPaletteTreeElem* top = from;
  while (top != nullptr && (top->Flags & tfFilter) == 0) top = static_cast<CPaletteTreeElem*>(top->Parent());
  if (top == nullptr) return;
  if ((top->Flags & tfLeaf) != 0 && top->Parent() != nullptr) top = static_cast<CPaletteTreeElem*>(top->Parent());
  // Every node below it selected in turn loads its class nodes.
  std::vector<CPaletteTreeElem*> below;
  // The list grows while it is walked, so it is indexed rather than iterated; push_back could
  // invalidate iterators. A node's children are collected after NodeSelected, when its class nodes
  // are there.
  for (const auto& c : top->Children()) below.push_back(static_cast<CPaletteTreeElem*>(c.get()));
  for (std::size_t i = 0; i < below.size(); ++i) {
    CPaletteTreeElem* n = below[i];
    if ((n->Flags & tfFilter) == 0) continue;
    Tree.SelectItem(n);
    NodeSelected();
    for (const auto& c : n->Children()) below.push_back(static_cast<CPaletteTreeElem*>(c.get()));
  }
  // The search starts with the children of top and goes down level by level, so a class present in
  // several places is shown at its shallowest one.
  std::vector<CPaletteTreeElem*> all = {top};
  for (CPaletteTreeElem* n : below) all.push_back(n);
  for (CPaletteTreeElem* n : all)
    for (const auto& c : n->Children()) {
      auto* k = static_cast<CPaletteTreeElem*>(c.get());
      if ((k->Flags & tfClass) == 0 || k->ClassIndex != classIndex) continue;
      Tree.SelectItem(k);
      NodeSelected();
      for (vcont::CTreeViewerTreeElem* a = k->Parent(); a != nullptr; a = a->Parent()) Tree.Expand(a, false, false);
      Tree.TreeUpdated();
      return;
    }
}

// Called for each move of a drag and once for the drop, from the tree and the icon palette alike.
// Unknown and non-insertable classes are ignored.
void CPaletteWindow::DragClass(INT classIndex, std::int32_t screenX, std::int32_t screenY, bool drop,
                               DWORD modifiers) {
  qke_com::CInstrumentServices* services = Environment != nullptr ? Environment->InstrumentServices : nullptr;
  TInstrumentClassEntry* e = services != nullptr && classIndex >= 0 ? services->Entry(DWORD(classIndex)) : nullptr;
  if (e == nullptr || !IsInsertable(e->ClassFlags)) return;
  // The first call has no earlier point, so the current one stands in for it.
  if (!Dragging) {
    Dragging = true;
    DragX = screenX;
    DragY = screenY;
  }
  Drag = qke_com::TDragRecord{};
  Drag.MouseState = modifiers;
  Drag.Phase = qke_com::dpMoving;
  Drag.X = screenX;
  Drag.Y = screenY;
  Drag.Kind = qke_com::dkClass;
  Drag.Item = e;
  // Two messages go out per step: dpMoving to the window under the last point, then dpOver or
  // dpDropped to the one under the new point. For a move from (100, 100) to (140, 120) the view at
  // the first point hears of it before the second. Both share the record Drag, with only Phase
  // changed between them.
  SendDrag(qke_com::kDragMessageCode, DragX, DragY, &Drag);
  Drag.Phase = drop ? qke_com::dpDropped : qke_com::dpOver;
  SendDrag(qke_com::kDragMessageCode, screenX, screenY, &Drag);
  DragX = screenX;
  DragY = screenY;
  if (drop) Dragging = false;
}

bool CPaletteWindow::InsertClass(INT classIndex) {
  // An instrument of the class dropped at the centre of the visual
  // editor, as the layout editor places a dragged class; the record goes
  // to the editor itself, whatever window covers that point.
  view::CView* editor = Environment != nullptr ? Environment->VisualEditor : nullptr;
  qke_com::CInstrumentServices* services = Environment != nullptr ? Environment->InstrumentServices : nullptr;
  TInstrumentClassEntry* e = services != nullptr && classIndex >= 0 ? services->Entry(DWORD(classIndex)) : nullptr;
  if (editor == nullptr || e == nullptr || !IsInsertable(e->ClassFlags)) return false;
  Drag = qke_com::TDragRecord{};
  Drag.Kind = qke_com::dkClass;
  Drag.Item = e;
  // The editor gets a dpOver before the dpDropped, as it would from a real drag. The event's point
  // is relative to the editor: at 800 by 600 it is (400, 300).
  for (const qk::INT phase : {qke_com::dpOver, qke_com::dpDropped}) {
    Drag.Phase = phase;
    vcore::TEvent ev;
    ev.Kind = vcore::evDragDrop;
    ev.Info = qke_com::kDragMessageCode;
    ev.Code = std::uint32_t(editor->Rect.w / kCentreDivisor);
    ev.Y = editor->Rect.h / kCentreDivisor;
    ev.Data = &Drag;
    ev.Target = editor;
    editor->ReceiveEvent(&ev);
  }
  return true;
}

void CPaletteWindow::ClassMenu(INT classIndex) {
  qke_com::CInstrumentServices* services = Environment != nullptr ? Environment->InstrumentServices : nullptr;
  const TInstrumentClassEntry* e = services != nullptr && classIndex >= 0 ? services->Entry(DWORD(classIndex)) : nullptr;
  // With nothing selected classIndex is -1 and no menu appears. Past this test Environment is
  // known to be non-null, since e was found through it.
  if (e == nullptr || !IsInsertable(e->ClassFlags)) return;
  std::int32_t x = 0, y = 0;
  vcore::GetMouseXY(x, y);
  const DWORD command = Environment->DoObjectMenu(x, y, nullptr, kClassMenu, 0);
  if (command == cmInsertClass) InsertClass(classIndex);
  else if (command == cmShowClassInTree) ShowSelectedClassInTree();
}

void CPaletteWindow::ProcedureMenu(CProcedureViewer* list) {
  if (Environment == nullptr || list == nullptr) return;
  std::int32_t x = 0, y = 0;
  vcore::GetMouseXY(x, y);
  const DWORD command = Environment->DoObjectMenu(x, y, nullptr, kProcedureMenu, 0);
  if (command == cmCopyLine) list->CopySelectedLine();
  else if (command == cmSortProcedureNames) ToggleProcedureSort();
}

void CPaletteWindow::ToggleProcedureSort() {
  if (Environment == nullptr) return;
  // The option lives in the environment, not in the window; the tool button is only brought into
  // line with it. The lists are then refilled for the same class.
  Environment->EditorOptions ^= qke_com::eoSortPaletteProcedures;
  if ((Environment->EditorOptions & qke_com::eoSortPaletteProcedures) != 0) Tools.Check(cmSortProcedureNames);
  else Tools.Uncheck(cmSortProcedureNames);
  const INT current = CurrentClass;
  CurrentClass = -1;
  FillProcedureLists(current);
  CurrentClass = current;
}

// The size button shows the icon of the size it would switch to, not the present one. Call this
// after any change made through Palette.ToggleView.
void CPaletteWindow::UpdateToggleButtons() {
  if (vtool::CToolButton* b = Tools.FindTool(cmToggleIconSize)) {
    b->Icon = Palette.SmallIcons ? qke_bmp::piToggleTo40 : qke_bmp::piToggleTo20;
    b->InvalidateView();
  }
  if (Palette.ShowText()) Tools.Check(cmToggleLabels);
  else Tools.Uncheck(cmToggleLabels);
}

void CPaletteWindow::ReceiveCommand(vcore::TEvent* event) {
  // Code and sender are copied first because stopping the event clears it, and each branch below
  // stops the event before acting.
  const DWORD code = event->Code;
  void* from = event->Data;
  const auto stop = [&] { StopEvent(event); };
  // The window doesn't close itself: the request becomes a cmShowPalette command to the
  // environment, which then gets the selection.
  if (code == cmCloseRequest) {
    stop();
    if (Environment != nullptr) {
      view::CEventHandler::Send(Environment, vcore::evCommand, cmShowPalette);
      Environment->Select();
    }
    return;
  }
  if (from == &Selector && code == vcont::ncSelectionConfirmed) {
    stop();
    SetTree(Selector.GetSel() + 1);
    return;
  }
  if (from == &Tree && code == vcont::tcSelectionMoved) {
    stop();
    NodeSelected();
    return;
  }
  if (from == &Tree && code == vcont::tcContextClick) {
    stop();
    const auto* n = static_cast<const CPaletteTreeElem*>(Tree.GetSelectedItem());
    if (n != nullptr && (n->Flags & tfClass) != 0 && (n->Flags & tfInsertable) != 0) ClassMenu(n->ClassIndex);
    return;
  }
  if ((from == &NativeList || from == &EventList) && code == vcont::tcContextClick) {
    stop();
    ProcedureMenu(static_cast<CProcedureViewer*>(from));
    return;
  }
  // Notices of the icon palette with another code return without being stopped, so ReceiveEvent
  // still passes them to the base class.
  if (from == &Palette) {
    if (code == vdlg::pnMouseRest) Palette.RestOn(Palette.HoverItem());
    else if (code == vdlg::pnSelectionChanged) SelectClass(Palette.SelectedClass(), false);
    else if (code == vdlg::pnContextMenu) ClassMenu(Palette.SelectedClass());
    else return;
    stop();
    return;
  }
  switch (code) {
    case cmShowSelectedInTree:
      stop();
      ShowSelectedClassInTree();
      return;
    case cmToggleIconSize:
    case cmToggleLabels:
      stop();
      Palette.ToggleView(code);
      UpdateToggleButtons();
      return;
    case cmSortProcedureNames:
      stop();
      ToggleProcedureSort();
      return;
    default:
      break;
  }
}

// True when view and each of its owners below this window are selected; a null view gives false.
bool CPaletteWindow::InFocus(const view::CView* view) const {
  for (const view::CView* v = view; v != nullptr && v != this; v = v->Owner)
    if (!v->IsSelected()) return false;
  return view != nullptr;
}

void CPaletteWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  // F1: the help page of the class shown; from the list of its native
  // procedures, the page's procedures part.
  if (event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_F1 &&
      (event->Code & (vcore::kcShift | vcore::kcCtrl | vcore::kcAlt | vcore::kcExtend)) == 0 && Environment != nullptr &&
      CurrentClass >= 0) {
    StopEvent(event);
    Environment->DoReferenceHelp(true, DWORD(CurrentClass), 0, 0, "", InFocus(&NativeList));
    return;
  }
  if ((event->Kind & vcore::evAnyCommand) != 0) {
    ReceiveCommand(event);
    // A handled command has been stopped, which sets Kind to 0; the base class must not see it
    // again.
    if (event->Kind == 0) return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

// --- State -----------------------------------------------------------------------------------

void CPaletteWindow::SaveState(TPaletteState& state) {
  // Built up from 0, so flags already in the caller's state don't survive.
  state.Flags = 0;
  if (WinState() == vwin::wstMinimized) state.Flags |= psMinimized;
  if (WinState() == vwin::wstMaximized) state.Flags |= psMaximized;
  if ((Options & view::ofStayOnTop) != 0) state.Flags |= psStayOnTop;
  if (Palette.SmallIcons) state.Flags |= psSmallIcons;
  if (Palette.ShowText()) state.Flags |= psShowText;
  if (Tools.IsVisible()) state.Flags |= psToolBar;
  state.UpDownRatio = UpDown.Ratio;
  state.LeftRightRatio = LeftRight.Ratio;
  Palette.GetSpares(state.SpareWidth, state.SpareDepth);
  state.ActiveTree = TreeChoice;
  state.OpenedItems = OpenedPathOf(static_cast<const CPaletteTreeElem*>(Tree.GetSelectedItem()));
  // Stored counting from 1, which leaves 0 free to mean no stored tab; RestoreState subtracts the
  // 1 again.
  state.ActiveTab = ProcedureTab.GetSelected() + 1;
  // For a minimised or maximised window the normal rectangle is saved, so that a later restore
  // knows the size to return to.
  state.Rect = WinState() != vwin::wstNormal ? NormalRect() : Rect;
}

// Applies a state in a fixed order: rectangle before maximising or minimising, tree choice before
// the path through that tree, and a full layout at the end. Values out of range leave the present
// setting alone.
void CPaletteWindow::RestoreState(const TPaletteState& state) {
  const bool onTop = (state.Flags & psStayOnTop) != 0;
  // The command toggles, so it is sent only when the wanted and present settings differ; the icon,
  // label and tool bar settings below follow the same pattern.
  if (onTop != ((Options & view::ofStayOnTop) != 0)) view::CEventHandler::Send(this, vcore::evCommand, cmToggleStayOnTop);
  if (IsSplitRatio(state.UpDownRatio)) UpDown.Ratio = state.UpDownRatio;
  if (IsSplitRatio(state.LeftRightRatio)) LeftRight.Ratio = state.LeftRightRatio;
  Palette.SetSpares(state.SpareWidth, state.SpareDepth);
  if (state.Rect.w > 0 && state.Rect.h > 0) {
    vcore::TRect work{};
    vgr::GetWorkArea(work.x, work.y, work.w, work.h);
    NewRect(MoveIntoWorkArea(state.Rect, work));
  }
  if ((state.Flags & psMaximized) != 0) Maximize();
  else if ((state.Flags & psMinimized) != 0) Minimize();
  if (((state.Flags & psSmallIcons) != 0) != Palette.SmallIcons) Palette.ToggleView(cmToggleIconSize);
  if (((state.Flags & psShowText) != 0) != Palette.ShowText()) Palette.ToggleView(cmToggleLabels);
  UpdateToggleButtons();
  // The path that follows counts positions in the tree that was shown when it was saved, so that
  // tree has to be built first.
  if (state.ActiveTree != atLeaveAsBuilt) {
    Selector.SetSel(state.ActiveTree - 1);
    SetTree(state.ActiveTree);
  }
  CPaletteTreeElem* node = FollowOpenedPath(Tree, state.OpenedItems);
  if (node != nullptr) {
    // Only the ancestors are opened; the node itself is selected but not expanded.
    for (vcont::CTreeViewerTreeElem* a = node->Parent(); a != nullptr; a = a->Parent()) Tree.Expand(a, false, false);
    Tree.SelectItem(node);
    NodeSelected();
    Tree.TreeUpdated();
  }
  if (state.ActiveTab >= 1 && state.ActiveTab <= ProcedureTab.TabCount()) ProcedureTab.SelectTab(state.ActiveTab - 1);
  if (((state.Flags & psToolBar) != 0) != Tools.IsVisible()) view::CEventHandler::Send(this, vcore::evCommand, cmToggleToolBar);
  // Lays everything out once more with the current rectangle. The new ratios need this when no
  // rectangle was restored, and the tool bar may have just changed the interior.
  NewRect(Rect);
}

// --- The environment's window ---------------------------------------------------------------

CPaletteWindow* CreatePaletteWindow(qke_com::CcomIDE* environment) {
  if (environment == nullptr) return nullptr;
  if (auto* w = dynamic_cast<CPaletteWindow*>(environment->PaletteWindow)) return w;
  auto* w = new CPaletteWindow;
  w->Init(environment, vcore::TRect{});
  environment->PaletteWindow = w;
  return w;
}

void DisposePaletteWindow(qke_com::CcomIDE* environment) {
  if (environment == nullptr) return;
  auto* w = dynamic_cast<CPaletteWindow*>(environment->PaletteWindow);
  // The environment forgets the window before it is taken apart, so nothing called during the
  // shutdown finds it there.
  environment->PaletteWindow = nullptr;
  if (w == nullptr) return;
  // The owner has to drop its pointer before Done and delete, or it would keep one to freed
  // memory.
  if (w->Owner != nullptr) w->Owner->Forget(w);
  w->Done();
  delete w;
}

// Without a palette window the state is left as the caller passed it.
void SavePaletteState(qke_com::CcomIDE* environment, TPaletteState& state) {
  if (auto* w = environment != nullptr ? dynamic_cast<CPaletteWindow*>(environment->PaletteWindow) : nullptr)
    w->SaveState(state);
}

void RestorePaletteState(qke_com::CcomIDE* environment, const TPaletteState& state) {
  if (auto* w = environment != nullptr ? dynamic_cast<CPaletteWindow*>(environment->PaletteWindow) : nullptr)
    w->RestoreState(state);
}

}  // namespace qke_pal
