// The element chooser: its tree of kinds, sections, elements and index
// items, the marks of the series the chart shows and their way back into
// the active group, selection by name and the chosen name; the picker
// pop-up around it.
#include "vi_cdeview/chooser.h"
#include "vi_cdeview/form.h"

#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/idtree.h"
#include "qk_expr/section.h"
#include "qk_net/value.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "vi_dlg/names.h"
#include "vi_dlg/texts.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vscreen.h"

namespace vi_cdeview {

namespace {

constexpr char kChooserSection[] = "data_viewer";
// The section enumerations of the two kinds.
constexpr DWORD kSectionKind = 32;
// The bit 0x200000 separates the two kinds. FillKind passes it in the slot of kVariablesNone for
// variables and in the slot of kArchivedAll for archives, with zero in the slot the other kind
// uses.
constexpr DWORD kVariablesAny = 0xE00;
constexpr DWORD kVariablesNone = 0x200000;
constexpr DWORD kArchivedAny = 0x800;
constexpr DWORD kArchivedAll = 0x200000;
// These item state bits travel inside the kinds argument of Init beside the kind bits. FillKind
// masks them out and ORs them into State unchanged, so their values must stay clear of kKindBoth.
constexpr DWORD kCopiedBits = kSeriesSwatch | kSeriesCheckBox;
constexpr DWORD kChooserChartMode = 0;
constexpr INT kDefaultWidth = 2;
// The picker's pane and its parts.
constexpr INT kPickerWidth = 360;
constexpr INT kPickerHeight = 160;
constexpr INT kPickerButtonsX = 70;
constexpr INT kPickerButtonWidth = 65;
constexpr INT kPickerButtonHeight = 24;
constexpr INT kPickerMargin = 5;
constexpr std::uint32_t kPickerStyle = vwin::wsFrame | vwin::wsNoTaskBar | vwin::wsStayOnTop;

std::string ChooserText(const char* key, const char* fallback) { return vi_dlg::RunText(kChooserSection, key, fallback).Text; }

// The limit passed to GetName is a last index, not a size: the buffer has room for limit + 1
// characters and a closing zero. The zeroed buffer and the bounded strnlen keep the result inside
// it.
std::string NameOf(qk_expr::CIdTreeElem* e) {
  char buf[vi_dlg::kSectionNameHigh + 2] = {};
  e->GetName(vi_dlg::kSectionNameHigh, buf, true);
  return std::string(buf, ::strnlen(buf, vi_dlg::kSectionNameHigh + 1));
}

using vi_dlg::LabelName;

// The index of an index item's label (0 when it has none).
INT IndexOf(const COutlineItem* item) {
  INT index = 0;
  vi_dlg::LabelIndex(item->Text, index);
  return index;
}

// The section name an item's text stands for ("" for the unnamed one).
std::string SectionOf(const std::string& text) { return text == vi_dlg::kNoName ? std::string() : text; }

// FillKind, the tree walks and GetChosenName all build names here, so the spelling used to look up
// a series is the same one used when the tree was filled.
std::string Qualified(const std::string& section, const std::string& element) {
  char name[vi_dlg::kEntryNameHigh + 2] = {};
  vi_dlg::MakeElementName(section.c_str(), element.c_str(), vi_dlg::kEntryNameHigh, name);
  return name;
}

// BuildTree sets kSeriesFixedCheck on nothing but the two kind roots, which lets the bit identify
// them. A tree of a single kind has no such root and its sections lie at the top level.
bool IsKindRoot(const COutlineItem* item) { return (item->State & kSeriesFixedCheck) != 0; }
bool IsArrayItem(const COutlineItem* item) { return (item->State & kSeriesArray) != 0; }
bool IsIndexItem(const COutlineItem* item) { return (item->State & kSeriesIndex) != 0; }

// Every element and index item with its qualified name and index: f(item,
// name, index, arrayItem) where arrayItem is the index item's array.
template <class F>
void ForEachElement(COutlineItemList* list, const std::string& section, F& f) {
  if (list == nullptr) return;
  for (vlist::CListElem* e = list->first; e != nullptr; e = e->next) {
    auto* item = SeriesItemOf(e);
    if (IsKindRoot(item)) {
      ForEachElement(item->Children, section, f);
    } else if (IsArrayItem(item)) {
      const std::string name = Qualified(section, LabelName(item->Text));
      for (vlist::CListElem* c = item->Children != nullptr ? item->Children->first : nullptr; c != nullptr;
           c = c->next)
        f(SeriesItemOf(c), name, IndexOf(SeriesItemOf(c)), item);
    } else if (item->HasChildren()) {
      ForEachElement(item->Children, SectionOf(item->Text), f);
    } else {
      f(item, Qualified(section, LabelName(item->Text)), 0, static_cast<CSeriesTreeItem*>(nullptr));
    }
  }
}

// Clears the view states through the whole subtree, including items under closed parents, and
// leaves the check marks and kind bits alone. ExpandMarked and SelectByName both start from this
// state and open only the paths they need.
void CollapseAll(COutlineItemList* list) {
  for (vlist::CListElem* e = list != nullptr ? list->first : nullptr; e != nullptr; e = e->next) {
    OutlineItemOf(e)->State &= ~(kItemExpanded | kItemSelected | kItemFocused | kItemOnPath);
    CollapseAll(OutlineItemOf(e)->Children);
  }
}

}  // namespace

bool IsChartableType(DWORD type) {
  return type == qk_def::vtBoolean || qk_def::IsNumericType(type) || type == qk_def::vtDrvBuffer ||
         type == qk_def::vtString;
}

// --- The chooser ----------------------------------------------------------------------------

CElementChooser::~CElementChooser() { delete RootList; }

// The order is fixed. The fields come first because BuildTree, Admits and MarkShown read them; the
// base Init precedes BuildTree because every new item stores TreeView() as its owner. The marks
// are filled in before the view receives the list, and ExpandMarked comes last because it selects
// an item in that view. Chart may be null: the tree is then unrestricted and nothing in it is
// marked.
void CElementChooser::Init(view::CNodeView* parent, INT x, INT y, INT width, INT height, bool restricted,
                           bool seriesSettings, CDataViewerChart* chart, qk_expr::CExpressionEngine* engine,
                           DWORD kinds) {
  Restricted = restricted;
  SeriesSettings = seriesSettings;
  Chart = chart;
  Engine = engine;
  Kinds = kinds;
  view::TRect r{x, y, width, height};
  CSeriesTreePane::Init(r, chart != nullptr ? chart->Axes : nullptr);
  if (parent != nullptr) parent->Register(this);
  BuildTree();
  MarkShown("", RootList);
  TreeView()->SetRoot(RootList);
  ExpandMarked();
}

// The view lets go of the root before the items are deleted, so it never holds pointers to freed
// items. A missing view or list is tolerated.
void CElementChooser::Done() {
  if (TreeView() != nullptr) TreeView()->SetRoot(nullptr);
  if (RootList != nullptr) RootList->Clear();
  CSeriesTreePane::Done();
}

// The item belongs to the caller until it is appended to a list. Colour, axis and mask are filled
// in later by MarkShown.
CSeriesTreeItem* CElementChooser::NewItem(const char* text) {
  auto* item = new CSeriesTreeItem;
  item->Text = text;
  item->OwnerView = TreeView();
  item->LineWidth = kDefaultWidth;
  return item;
}

void CElementChooser::BuildTree() {
  if (RootList == nullptr) RootList = new COutlineItemList;
  else RootList->Clear();
  // With one kind there is no root level. Variables win when their bit is set; a value with
  // neither bit falls through to kind 2, the archives.
  if ((Kinds & kKindBoth) != kKindBoth) {
    FillKind((Kinds & kKindVariables) != 0 ? 1 : 2, *RootList);
  } else {
    const std::string texts[2] = {ChooserText("_Variables", "Nearchivované"_cz),
                                  ChooserText("_Archivers", "Archivované"_cz)};
    // The kind numbers 1 and 2 are those FillKind expects, and texts is indexed by kind - 1, so
    // the two orders must agree.
    for (DWORD kind = 1; kind <= 2; ++kind) {
      CSeriesTreeItem* root = NewItem(texts[kind - 1].c_str());
      root->State |= kSeriesFixedCheck;
      root->EnsureChildren();
      RootList->Append(root);
      FillKind(kind, *root->Children);
    }
  }
  // On a rebuild the view still shows this list and may remember items just deleted, so it is
  // reset. During Init the view has not been given the list yet and this is skipped.
  if (TreeView() != nullptr && TreeView()->Root == RootList) TreeView()->Reset();
}

// A null element asks about the section as a whole. FillKind uses that as a first filter, so
// elements of a refused section are not tested one by one. A name passes when either the chart's
// masks or one of its groups matches it; without restriction, chart or limited rights everything
// passes.
bool CElementChooser::Admits(const char* section, const char* element) {
  if (!Restricted || Chart == nullptr || Chart->UserRights == kRightsAll) return true;
  if (element == nullptr)
    return Chart->Masks.MatchSection(section) || (Chart->Groups != nullptr && Chart->Groups->AnySectionMatches(section));
  return Chart->Masks.Match(section, element) ||
         (Chart->Groups != nullptr && Chart->Groups->AnyItemMatches(section, element));
}

// Appends the sections of one kind to the list, each with its elements, and for arrays the index
// items the chart already has as series. It returns false only when there is no engine, and
// BuildTree does not look at the result.
bool CElementChooser::FillKind(DWORD kind, COutlineItemList& list) {
  if (Engine == nullptr) return false;
  // A restricted chart without masks gets an empty tree, which still counts as success.
  if (Restricted && Chart != nullptr && Chart->UserRights != kRightsAll && Chart->Masks.count == 0) return true;
  const bool live = kind == 1;
  // The menu bit is given out only when series settings were asked for and the chart is in view
  // mode 0.
  const DWORD menu = SeriesSettings && Chart != nullptr && Chart->ViewMode == kChooserChartMode ? kSeriesMenu : 0;
  const DWORD copied = Kinds & kCopiedBits;
  qk_expr::TSectionParseData cursor;
  qk_expr::CIdSection* section = nullptr;
  for (bool s = Engine->GetFirstSectionOfKind(cursor, qk_expr::ssGlobalTree, kSectionKind,
                                              live ? kVariablesAny : kArchivedAny, live ? kVariablesNone : 0,
                                              live ? 0 : kArchivedAll, section);
       s && section != nullptr; s = Engine->GetNextSectionOfKind(cursor, section)) {
    const std::string sectionName = NameOf(section);
    if (!Admits(sectionName.c_str(), nullptr)) continue;
    // Created with the first element that passes the filters, so a section with nothing to offer
    // leaves no empty branch, which the walks would take for an element.
    CSeriesTreeItem* sectionItem = nullptr;
    qk_expr::CIdTreeElem* e = nullptr;
    for (bool more = section->GetFirst(e); more && e != nullptr; more = section->GetNext(e)) {
      auto* de = dynamic_cast<qk_expr::CDataElement*>(e);
      if (de == nullptr || !IsChartableType(de->Type)) continue;
      const std::string elementName = NameOf(e);
      if (!Admits(sectionName.c_str(), elementName.c_str())) continue;
      if (sectionItem == nullptr) {
        sectionItem = NewItem(sectionName.empty() ? vi_dlg::kNoName : sectionName.c_str());
        if (live) sectionItem->State |= kSeriesLive;
        // A section takes over only the check box bit; the swatch bit goes to elements and index
        // items, which carry a colour of their own.
        sectionItem->State |= Kinds & kSeriesCheckBox;
        if (qk_expr::CDataElementSection* ds = section->AsDataElementSection()) sectionItem->Icon = ds->GetIconOfKind();
        sectionItem->EnsureChildren();
        list.Append(sectionItem);
      }
      const std::string qualified = Qualified(sectionName, elementName);
      INT low = 0, high = 0;
      const bool array = vi_dlg::GetArrayBounds(Engine, qualified.c_str(), low, high);
      // An array is labelled with a trailing "[]", for example "temp[]". The walks therefore pass
      // the text through LabelName before they build a name to look up.
      CSeriesTreeItem* item = NewItem(array ? (elementName + "[]").c_str() : elementName.c_str());
      item->Icon = de->GetIconOfKind();
      // The array item gets its bounds but neither check box nor swatch bits, because a series
      // belongs to a single index.
      if (array) {
        item->Low = low;
        item->High = high;
        item->State |= kSeriesArray;
        item->EnsureChildren();
      } else {
        item->State |= copied;
      }
      if (live) item->State |= kSeriesLive;
      item->State |= menu;
      sectionItem->Children->Append(item);
      // Index items are made only for indices that are already series. With bounds 0 to 9 and
      // series on 2 and 5 the array gets the children "[2]" and "[5]", in ascending order.
      if (!array || Chart == nullptr || Chart->Series == nullptr) continue;
      for (INT i = low; i <= high; ++i) {
        if (Chart->Series->FindSeries(qualified.c_str(), i) == nullptr) continue;
        const std::string label = '[' + std::to_string(i) + ']';
        CSeriesTreeItem* index = NewItem(label.c_str());
        index->Icon = item->Icon;
        index->State |= kSeriesIndex | copied | menu | (live ? kSeriesLive : 0);
        item->Children->Append(index);
      }
    }
  }
  return true;
}

// Copies the attributes of the chart's series into the matching items, so the settings shown for
// an item and those StoreIntoGroup writes back start from what the chart draws. Items without a
// series get default values.
void CElementChooser::MarkShown(const char* prefix, COutlineItemList* list) {
  if (list == nullptr || Chart == nullptr) return;
  auto f = [this](CSeriesTreeItem* item, const std::string& name, INT index, CSeriesTreeItem* array) {
    // An index item is looked up by array name and index, a plain element by name alone.
    vchart::CSeries* series =
        Chart->Series == nullptr ? nullptr
        : array != nullptr       ? Chart->Series->FindSeries(name.c_str(), index)
                                 : Chart->Series->FindByName(name.c_str());
    if (series != nullptr) {
      std::int32_t colour = -1;
      // A viewer series works out its colour with the engine's help; another kind of series just
      // holds it. The -1 set above remains if GetColor leaves the variable alone.
      if (auto* vs = dynamic_cast<vi_deviewdl::CViewerSeries*>(series)) vs->GetColor(Engine, colour);
      else colour = series->Color;
      item->Colour = colour;
      // A negative answer from IndexOfAxis is raised to 0, so the item then points at the first
      // axis.
      item->AxisIndex = Chart->Axes != nullptr ? std::max(0, Chart->Axes->IndexOfAxis(series->AxisName)) : 0;
      item->LineWidth = series->LineWidth;
      vchtool::SetText(item->Mask, series->Mask);
      vchtool::SetText(item->Description, series->Description);
      item->SetChecked(series->Visible != 0);
      // The array follows its children: one visible index is enough to check it. It is not
      // unchecked here when none is visible.
      if (array != nullptr && series->Visible != 0) array->SetChecked(true);
    } else {
      item->SetChecked(false);
      qk_expr::CDataElement* de = vi_dlg::IdentifyElement(Engine, name.c_str());
      // Without a series the element's own colour is offered; -1 means that no colour is known.
      item->Colour = de != nullptr && de->Color != -1 ? de->Color : -1;
      item->LineWidth = kDefaultWidth;
      item->Mask[0] = 0;
      item->Description[0] = 0;
    }
  };
  ForEachElement(list, prefix, f);
}

// Opens the branches that lead to series in the chart and makes the first of them, in tree order,
// the current item. It overwrites the checks set by MarkShown: there Visible decides, here
// presence in the series list, so a hidden series is checked once Init has finished.
void CElementChooser::ExpandMarked() {
  CSeriesTreeView* view = TreeView();
  CollapseAll(RootList);
  CSeriesTreeItem* firstMarked = nullptr;
  // Marks from the series list, and the items on the way down to them opened.
  auto walk = [&](auto& self, COutlineItemList* list, const std::string& section) -> bool {
    // The result tells the caller whether anything below is marked; that is how a parent learns on
    // the way back up that it must open. The lambda receives itself as an argument because it
    // cannot name itself.
    bool any = false;
    for (vlist::CListElem* e = list != nullptr ? list->first : nullptr; e != nullptr; e = e->next) {
      auto* item = SeriesItemOf(e);
      bool marked = false;
      if (IsKindRoot(item)) {
        marked = self(self, item->Children, section);
      } else if (IsArrayItem(item)) {
        const std::string name = Qualified(section, LabelName(item->Text));
        for (vlist::CListElem* c = item->Children != nullptr ? item->Children->first : nullptr; c != nullptr;
             c = c->next) {
          const bool shown = Chart != nullptr && Chart->Series != nullptr &&
                             Chart->Series->FindSeries(name.c_str(), IndexOf(SeriesItemOf(c))) != nullptr;
          SeriesItemOf(c)->SetChecked(shown);
          if (shown && firstMarked == nullptr) firstMarked = SeriesItemOf(c);
          marked = marked || shown;
        }
      } else if (item->HasChildren()) {
        marked = self(self, item->Children, SectionOf(item->Text));
      } else {
        marked = Chart != nullptr && Chart->Series != nullptr &&
                 Chart->Series->FindByName(Qualified(section, LabelName(item->Text)).c_str()) != nullptr;
        item->SetChecked(marked);
        if (marked && firstMarked == nullptr) firstMarked = item;
      }
      // Plain elements are left out, as only an item with children can be opened.
      if (marked && item->HasChildren()) item->SetExpanded(true);
      any = any || marked;
    }
    return any;
  };
  walk(walk, RootList, "");
  if (view == nullptr) return;
  // The old current item is dropped before the reset, so with nothing marked the view ends without
  // a selection.
  view->CurrentItem = nullptr;
  view->Reset();
  if (firstMarked != nullptr) {
    view->SelectItem(firstMarked);
    view->RevealCurrent();
  }
}

// Brings the active group's entries into line with the check marks. Having no chart or no groups
// means there is nothing to store and counts as success; an active group that does not exist gives
// false. Only names present in the tree are touched, so entries for elements the tree does not
// list, such as those held back by Admits, stay in the group.
bool CElementChooser::StoreIntoGroup() {
  if (Chart == nullptr || Chart->Groups == nullptr) return true;
  vchart::CDataGroup* group = Chart->Groups->GroupAt(Chart->ActiveGroup);
  if (group == nullptr) return false;
  vchart::CGroupItemList& entries = group->EnsureItems();
  auto f = [&](CSeriesTreeItem* item, const std::string& name, INT index, CSeriesTreeItem*) {
    if (!item->Checked()) {
      entries.RemoveItem(name.c_str(), index);
      return;
    }
    // Stays empty in the 3D form, without axes or when the item's axis index is out of range, and
    // the entry is then stored with an empty axis name.
    char axis[64] = {};
    vlist::CListElem* a = nullptr;
    // The 3D viewer's entries name no axis.
    if (ViewerForm().Form != TViewerFormKind::k3D && Chart->Axes != nullptr && item->AxisIndex >= 0 &&
        vchart::GetListItem(*Chart->Axes, DWORD(item->AxisIndex), a))
      vchtool::SetText(axis, vchart::AxisOf(a)->Name);
    entries.SetItem(name.c_str(), index, axis, item->Mask, item->Description, item->LineWidth, item->Colour);
  };
  ForEachElement(RootList, "", f);
  return true;
}

// Collapses the tree, then opens the path to the first element or array with the given qualified
// name and selects it. If there is no match, the tree stays closed with no current item.
void CElementChooser::SelectByName(DWORD nameHigh, const char* name) {
  CSeriesTreeView* view = TreeView();
  if (view == nullptr || name == nullptr) return;
  CollapseAll(RootList);
  char section[vi_dlg::kSectionNameHigh + 2] = {}, element[vi_dlg::kEntryNameHigh + 2] = {};
  char whole[vi_dlg::kEntryNameHigh + 2] = {};
  // The limit is cut to the size of the local buffer, whatever the caller passes, and a longer
  // name is truncated.
  rtbase::StrAssign(std::min<DWORD>(nameHigh, vi_dlg::kEntryNameHigh), whole, DWORD(std::strlen(name)), name);
  vchtool::SplitQualifiedName(whole, vi_dlg::kSectionNameHigh, section, vi_dlg::kEntryNameHigh, element);
  // Both sides are normalised, so an empty section and kNoName compare as equal.
  const std::string wantSection = SectionOf(section), wantElement = LabelName(element);
  CSeriesTreeItem* found = nullptr;
  auto walk = [&](auto& self, COutlineItemList* list, const std::string& sectionText) -> bool {
    for (vlist::CListElem* e = list != nullptr ? list->first : nullptr; e != nullptr; e = e->next) {
      auto* item = SeriesItemOf(e);
      // An array counts as a leaf here. Its children are not visited, so the selection can land on
      // the array but not on an index item.
      const bool element = !item->HasChildren() || IsArrayItem(item);
      if (element) {
        if (LabelName(item->Text) == wantElement && SectionOf(sectionText) == wantSection) {
          found = item;
          return true;
        }
        continue;
      }
      // A kind root passes on the text it was given, since it is no part of the name. True on the
      // way back opens each ancestor and ends the search, so with both kinds present a variable is
      // found before an archive of the same name.
      if (self(self, item->Children, IsKindRoot(item) ? sectionText : item->Text)) {
        item->SetExpanded(true);
        return true;
      }
    }
    return false;
  };
  walk(walk, RootList, "");
  view->CurrentItem = nullptr;
  view->Reset();
  if (found != nullptr) {
    view->SelectItem(found);
    view->RevealCurrent();
  }
  Layout();
}

// The form of the answer follows the kind of item. For a section "boiler" it can be "boiler.temp"
// for an element, "boiler.temp[]" for an array, "boiler.temp[2]" for an index item and "boiler.*"
// for the section itself. No selection or a kind root gives false and leaves name as it was.
bool CElementChooser::GetChosenName(DWORD high, char* name) {
  CSeriesTreeView* view = TreeView();
  COutlineItem* item = view != nullptr ? view->CurrentItem : nullptr;
  if (item == nullptr || IsKindRoot(item)) return false;
  COutlineItem* parent = nullptr;
  view->GetParentItem(item, parent);
  std::string answer;
  if (IsIndexItem(item) && parent != nullptr) {
    COutlineItem* section = nullptr;
    view->GetParentItem(parent, section);
    // The label of an index item already contains its brackets, so it is appended as it stands to
    // the name of the array.
    answer = Qualified(section != nullptr ? SectionOf(section->Text) : "", LabelName(parent->Text)) + item->Text;
  } else if (!item->HasChildren() || IsArrayItem(item)) {
    answer = Qualified(parent != nullptr && !IsKindRoot(parent) ? SectionOf(parent->Text) : "", item->Text);
  } else if (parent == nullptr || IsKindRoot(parent)) {
    answer = item->Text + ".*";
  } else {
    return false;
  }
  rtbase::StrAssign(high, name, DWORD(answer.size()), answer.c_str());
  return true;
}

// --- The picker -----------------------------------------------------------------------------

namespace {

// The picker holds the mouse while it runs: a press outside it cancels.
class CElementPicker : public vwin::CPopUpWindow {
 public:
  // Lays out the chooser, the settings pane and the buttons from left to right. The buttons start
  // at 360 - 70 = 290 and end at 355, which leaves the margin of 5. The chooser registers itself
  // in its Init; the other parts are registered here.
  void Build(bool restricted, bool seriesSettings, CDataViewerChart* chart, INT kind) {
    INT fw = kPickerWidth, fh = kPickerHeight;
    vcore::AdjustWindowSize(fw, fh, false, false, false);
    vwin::CWindow::Init(view::TRect{0, 0, fw, fh}, kPickerStyle, "");
    const INT chooserW = kPickerWidth - kPickerButtonsX - kReducedSettingsWidth - kPickerMargin;
    // -1 asks for both kinds; otherwise the number is a bit position, so 0 gives 1 and 1 gives 2.
    const DWORD kinds = kind == -1 ? kKindBoth : (1u << DWORD(kind));
    Chooser.Init(this, kPickerMargin, kPickerMargin, chooserW, kPickerHeight - 2 * kPickerMargin, restricted,
                 seriesSettings, chart, chart != nullptr ? chart->Engine : nullptr, kinds);
    Settings.Init(view::TRect{kPickerMargin + chooserW, kPickerMargin, kReducedSettingsWidth,
                              kPickerHeight - 2 * kPickerMargin},
                  chart, false);
    Register(&Settings);
    // The tree and the settings pane point at each other, so both must be initialised by now. The
    // opening of an item is reported to the picker instead, where ReceiveEvent treats it like OK.
    Settings.Tree = Chooser.TreeView();
    Chooser.TreeView()->Receiver = &Settings;
    Chooser.TreeView()->OpenReceiver = this;
    const INT bx = kPickerWidth - kPickerButtonsX;
    OK.Init(view::TRect{bx, 10, kPickerButtonWidth, kPickerButtonHeight}, vmsg::_OK, vcore::cmOK, true);
    Cancel.Init(view::TRect{bx, 40, kPickerButtonWidth, kPickerButtonHeight}, vmsg::_Cancel, vcore::cmCancel);
    Register(&OK);
    Register(&Cancel);
  }
  // Opening an item and Escape are handled before the base class sees the event, and stopped so
  // that nothing else reacts to them as well.
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind == vcore::evBroadcast && event->Code == kSeriesOpened) {
      StopEvent(event);
      EndModal(vcore::cmOK);
      return;
    }
    if (event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_ESCAPE) {
      StopEvent(event);
      EndModal(vcore::cmCancel);
      return;
    }
    vwin::CPopUpWindow::ReceiveEvent(event);
  }
  // Repeats the modal run until there is a usable name or the user gives up. Answers other than OK
  // all become cmCancel, so the caller has just two cases to handle.
  std::uint32_t Exec() override {
    for (;;) {
      const std::uint32_t answer = vwin::CPopUpWindow::Exec();
      if (answer != vcore::cmOK || view::Terminating()) return answer == vcore::cmOK ? answer : vcore::cmCancel;
      COutlineItem* item = Chooser.TreeView()->CurrentItem;
      // For an array the settings pane is told first, before the name is read. GetChosenName asks
      // the view for its current item again, so a change of selection made there is taken into
      // account.
      if (item != nullptr && (item->State & kSeriesArray) != 0) {
        vcore::TEvent ev;
        ev.Kind = vcore::evBroadcast;
        ev.Code = kSeriesPickerIndex;
        Settings.ReceiveEvent(&ev);
      }
      if (Chooser.GetChosenName(vi_dlg::kEntryNameHigh, Chosen)) return vcore::cmOK;
      // Reached when nothing or a kind root is selected. Yes to the question about ending the edit
      // cancels the picker; any other answer runs it again.
      const std::string shown = item != nullptr ? item->Text : std::string();
      if (vdlg::DoMessageBox(this, "", shown.c_str(), "Datový element tohoto jména neexistuje!"_cz,
                             "Ukončit editaci?"_cz, vdlg::mbYesNo, vdlg::miQuestion) == vcore::cmYes)
        return vcore::cmCancel;
    }
  }
  void Done() override {
    Chooser.Done();
    Settings.Done();
    OK.Done();
    Cancel.Done();
    vwin::CPopUpWindow::Done();
  }

  CElementChooser Chooser;
  CSeriesSettingsPane Settings;
  vcont::CButton OK;
  vcont::CButton Cancel;
  // Filled by Exec when it accepts a name; ExecElementPicker copies it out before the picker goes
  // out of scope.
  char Chosen[vi_dlg::kEntryNameHigh + 2] = {};
};

}  // namespace

// The text is both input and output: it preselects an element and receives the chosen name only on
// OK, so cancelling leaves it unchanged. A null owner is replaced by the background view.
bool ExecElementPicker(view::CNodeView* owner, bool restricted, INT x, INT y, INT width, INT height,
                       bool seriesSettings, CDataViewerChart* viewer, INT kind, DWORD textHigh, char* text) {
  (void)width;
  if (owner == nullptr) owner = view::PBackground;
  if (owner == nullptr || text == nullptr) return false;
  CElementPicker picker;
  picker.Build(restricted, seriesSettings, viewer, kind);
  std::string initial = text;
  // A name without a dot belongs to the unnamed section, so "temp" gets kNoName and a dot in
  // front, and SelectByName turns that back into an empty section.
  if (initial.find('.') == std::string::npos) initial = std::string(vi_dlg::kNoName) + "." + initial;
  picker.Chooser.SelectByName(vi_dlg::kEntryNameHigh, initial.c_str());
  // Under the rectangle, above it when the screen ends first; moved left
  // at the right edge.
  const INT sw = vgr::GetWidth(), sh = vgr::GetDepth();
  // For a cell at y 1000, 20 high, a picker 180 high and a screen of 1080, the bottom would be at
  // 1200, so the picker moves up to 1000 - 180 = 820. Neither coordinate is moved below 0 by these
  // corrections.
  INT px = x, py = y + height;
  if (py + picker.Rect.h > sh) py = std::max(0, y - picker.Rect.h);
  if (px + picker.Rect.w > sw) px = std::max(0, sw - picker.Rect.w);
  picker.MoveView(px, py);
  const bool ok = owner->RunModal(&picker, view::rmAsIs) == vcore::cmOK;
  if (ok) rtbase::StrAssign(textHigh, text, DWORD(std::strlen(picker.Chosen)), picker.Chosen);
  picker.Done();
  return ok;
}

// Context is cast without a check, so whoever sets it must store a CDataViewerChart or null. The
// cell offers both kinds without restriction or series settings, and returns 1 only when a name
// was accepted.
qk::BOOLEAN CElementCellEdit::Browse(DWORD high, char* text) {
  std::int32_t x = 0, y = 0;
  ConvertToAbs(x, y);
  return ExecElementPicker(dynamic_cast<view::CNodeView*>(GetRoot()), false, x, y, Rect.w, Rect.h, false,
                           static_cast<CDataViewerChart*>(Context), -1, high, text)
             ? 1
             : 0;
}

}  // namespace vi_cdeview
