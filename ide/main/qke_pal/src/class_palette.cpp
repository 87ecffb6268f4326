// The instrument palette's classes: its tables, the filter, the sorter and
// the category and library trees (qke_pal/class_palette.h).
#include "qke_pal/class_palette.h"

#include <algorithm>
#include <cstring>

#include "qk_bmp/icons.h"
#include "qk_err/record.h"
#include "qk_serv/instrument_manager.h"
#include "qke_com/com_ide.h"
#include "qke_com/instrument_services.h"
#include "qke_com/texts.h"
#include "rtbase/str.h"
#include "w32/codepage.h"

namespace qke_pal {

namespace {

// The captions must be arrays, not pointers: CopyField takes its source's size from the type, and
// sSystemInstruments goes through it as well as into both trees.
QK_RECORD(sSystemInstruments, "Systémové přístroje");
QK_RECORD(sFlatInstruments, "Ploché přístroje");
QK_RECORD(sSpatialInstruments, "Prostorové přístroje");
QK_RECORD(sExecutiveInstruments, "Výkonné přístroje");
QK_RECORD(sInstrumentLibraries, "Knihovny přístrojů");
QK_RECORD(sCatDisplay, "Zobrazování");
QK_RECORD(sCatControl, "Ovládání a řízení");
QK_RECORD(sCatData, "Práce s daty");
QK_RECORD(sCatPanels, "Panely");
QK_RECORD(sCatSymbols, "Popisy a symboly");
QK_RECORD(sCatMultimedia, "Multimediální");
QK_RECORD(sCatProgramming, "Programování");
QK_RECORD(sCatInternet, "Internet");
QK_RECORD(sCatOther, "Ostatní");
QK_RECORD(sSubContinuous, "Spojité");
QK_RECORD(sSubBinary, "Binární");
QK_RECORD(sSubText, "Textové");
QK_RECORD(sSubStatic, "Statické");
QK_RECORD(sSubDynamic, "Dynamické");

// The groups a category stands under.
enum : DWORD { ugFlat = 1, ugSpatial = 2, ugExecutive = 4 };

// Required is the whole test for the subcategory, the parent's flag included. AddCategories adds
// the group's flags to it but not the category's, so an entry has to repeat them, as cfDisplay |
// cfContinuous does.
struct TSubCategory {
  const char* Text;
  vgr::TIcon* Icon;
  DWORD Required;
};

// One category as it is repeated below the groups. SubCount must equal the number of filled
// entries in Subs, since AddCategories dereferences the icon of each entry below it; the rest stay
// zero.
struct TCategory {
  const char* Text;
  vgr::TIcon* Icon;
  DWORD Required;
  DWORD Groups;
  // Makes the node take the classes without a category; Required is then not read.
  bool Other;
  TSubCategory Subs[3];
  DWORD SubCount;
};

// The table's order is the order of the nodes. Groups gives six nodes below the flat group, four
// below the spatial one and six below the executive one. There is no "other" node among the
// spatial instruments, so a spatial class without one of these categories shows in this tree only
// through the group's own node.
const TCategory kCategories[] = {
    {sCatDisplay, &qk_bmp::sicCatDisplay, cfDisplay, ugFlat | ugSpatial, false,
     {{sSubContinuous, &qk_bmp::sicCatAnalog, cfDisplay | cfContinuous},
      {sSubBinary, &qk_bmp::sicCatBinary, cfDisplay | cfBinary},
      {sSubText, &qk_bmp::sicCatString, cfDisplay | cfText}},
     3},
    {sCatControl, &qk_bmp::sicCatControl, cfControl, ugFlat | ugSpatial | ugExecutive, false,
     {{sSubContinuous, &qk_bmp::sicCatAnalog, cfControl | cfContinuous},
      {sSubBinary, &qk_bmp::sicCatBinary, cfControl | cfBinary},
      {sSubText, &qk_bmp::sicCatString, cfControl | cfText}},
     3},
    {sCatData, &qk_bmp::sicCatData, cfData, ugFlat | ugExecutive, false, {}, 0},
    {sCatPanels, &qk_bmp::sicCatPanel, cfPanels, ugFlat | ugSpatial, false, {}, 0},
    {sCatSymbols, &qk_bmp::sicCatSymbol, cfSymbols, ugFlat | ugSpatial, false,
     {{sSubStatic, &qk_bmp::sicCatStatic, cfSymbols | cfStatic},
      {sSubDynamic, &qk_bmp::sicCatDynamic, cfSymbols | cfDynamic}},
     2},
    {sCatMultimedia, &qk_bmp::sicCatMultimedial, cfMultimedia, ugExecutive, false, {}, 0},
    {sCatProgramming, &qk_bmp::sicCatProgram, cfProgramming, ugExecutive, false, {}, 0},
    {sCatInternet, &qk_bmp::sicCatInternet, cfInternet, ugExecutive, false, {}, 0},
    {sCatOther, &qk_bmp::sicCatOther, 0, ugFlat | ugExecutive, true, {}, 0},
};

struct TGroup {
  const char* Text;
  vgr::TIcon* Icon;
  DWORD Required;
  DWORD Excluded;
  DWORD Group;
};

// The exclusions keep the groups disjoint: flat is what has none of the three flags, and a class
// that is both spatial and executive passes no group. System classes are excluded everywhere here
// because they have a top-level node of their own.
const TGroup kGroups[] = {
    {sFlatInstruments, &qk_bmp::sicCatFlat2D, 0, cfSystem | cfSpatial | cfExecutive, ugFlat},
    {sSpatialInstruments, &qk_bmp::sicCatSpatial3D, cfSpatial, cfSystem | cfExecutive, ugSpatial},
    {sExecutiveInstruments, &qk_bmp::sicCatExecutive, cfExecutive, cfSystem | cfSpatial, ugExecutive},
};

// Required and Excluded are replaced, while flags are added to those the node already has.
void SetFilter(CPaletteTreeElem* node, DWORD required, DWORD excluded, DWORD flags) {
  node->Required = required;
  node->Excluded = excluded;
  node->Flags |= flags | tfFilter | tfReceivesClasses;
}

// The categories of one group below its node.
void AddCategories(CClassTreeViewer& tree, CPaletteTreeElem* parent, const TGroup& group) {
  const vgr::HFONT caption = vgr::CaptionFont();
  for (const TCategory& c : kCategories) {
    // A category is made once for each group whose bit it carries, so Display, with ugFlat |
    // ugSpatial, gets two separate nodes with different filters.
    if ((c.Groups & group.Group) == 0) continue;
    CPaletteTreeElem* node = tree.AppendNode(parent, c.Text, *c.Icon, caption);
    if (c.Other) {
      // Only the group's conditions are set here; the absence of a category is tested in
      // IsClassVisible by way of tfOther.
      SetFilter(node, group.Required, group.Excluded, tfOther | tfLeaf);
      continue;
    }
    // Display below the flat group requires 0 | cfDisplay and excludes system, spatial and
    // executive classes. Only a category without subcategories is a leaf, because SelectNode hangs
    // class nodes below leaves and they would otherwise mix with the subcategories.
    SetFilter(node, group.Required | c.Required, group.Excluded, c.SubCount == 0 ? tfCategory | tfLeaf : tfCategory);
    for (DWORD i = 0; i < c.SubCount; ++i) {
      CPaletteTreeElem* sub = tree.AppendNode(node, c.Subs[i].Text, *c.Subs[i].Icon, caption);
      SetFilter(sub, group.Required | c.Subs[i].Required, group.Excluded, tfCategory | tfLeaf);
    }
  }
}

// Copies a text into a record's field of high + 1 characters, keeping its
// terminator.
template <std::size_t N, std::size_t M>
void CopyField(char (&field)[N], const char (&text)[M]) {
  // The high index given for the field is one short of its last element, so a field of 10 is
  // filled through index 8 at most. A field needs at least two elements, or N - 2 wraps around.
  rtbase::StrAssign(DWORD(N - 2), field, DWORD(M - 1), text);
}

// Whether the class index names the core's built-in "panel".
bool IsPanelClass(INT classIndex) {
  // The sign is tested before the cast, as -1 would turn into the largest DWORD.
  return classIndex >= 0 && DWORD(classIndex) == qk_main::SystemClassInfo[qk_main::scPanel].ClassHandle;
}

}  // namespace

// What a and b mean depends on Mode: positions in Libraries for smLibraryText, class indexes
// otherwise. Without a palette everything compares equal, so Palette must be set before a sort.
int CPaletteSorter::Compare(INT a, INT b) const {
  if (Palette == nullptr) return 0;
  if (Mode == smLibraryText) {
    const auto& libs = Palette->Libraries;
    if (a < 0 || b < 0 || std::size_t(a) >= libs.size() || std::size_t(b) >= libs.size()) return 0;
    return vsort::CompareTexts(libs[a].Text, libs[b].Text, kLibraryTextHigh);
  }
  if (Mode == smSortGroup) {
    // The sort group decides first and the name only breaks ties within a group.
    const DWORD ga = SortGroupOf(Palette->FlagsOf(a)), gb = SortGroupOf(Palette->FlagsOf(b));
    if (ga != gb) return ga < gb ? -1 : 1;
  }
  return vsort::CompareTexts(Palette->NameOf(a), Palette->NameOf(b), qke_com::kClassNameHigh);
}

// Makes the tree's elements palette nodes; the cast in AppendNode relies on it.
std::unique_ptr<vcont::CTreeViewerTreeElem> CClassTreeViewer::NewElement() {
  return std::make_unique<CPaletteTreeElem>();
}

CPaletteTreeElem* CClassTreeViewer::AppendNode(CPaletteTreeElem* parent, const char* text, vgr::TIcon icon,
                                               vgr::HFONT font) {
  return static_cast<CPaletteTreeElem*>(
      Append(parent, text, icon, nullptr, font, vcont::CTreeViewerTreeElem::kDefaultTextColor, false, false));
}

// An unknown or negative index gives 0, the same as a class without flags, so a caller that must
// tell them apart has to ask for the entry.
DWORD CClassPalette::FlagsOf(INT classIndex) const {
  const qke_com::TInstrumentClassEntry* e =
      Services != nullptr && classIndex >= 0 ? Services->Entry(DWORD(classIndex)) : nullptr;
  return e != nullptr ? e->ClassFlags : 0;
}

// Never null, so the sorter can compare the result directly; the text is the entry's own and not a
// copy.
const char* CClassPalette::NameOf(INT classIndex) const {
  const qke_com::TInstrumentClassEntry* e =
      Services != nullptr && classIndex >= 0 ? Services->Entry(DWORD(classIndex)) : nullptr;
  return e != nullptr ? e->Name : "";
}

bool CClassPalette::DevelopWinCE() const {
  return Services != nullptr && Services->IDE != nullptr && (Services->IDE->Options & qke_com::opDevelopWinCE) != 0;
}

// Fills the class order and the library records afresh. Library indexes kept in tree nodes refer
// to the old records afterwards, so a library tree has to be built again after this.
void CClassPalette::BuildTables(qke_com::CInstrumentServices* services) {
  Services = services;
  Sorter.Palette = this;
  Sorter.Mode = smClassName;
  // Without a selected node IsClassVisible applies only its general conditions, until SelectNode
  // sets a filter.
  Selected = nullptr;
  ClassIndexes.clear();
  Libraries.clear();
  const DWORD count = services != nullptr ? services->ClassCount : 0;
  std::vector<bool> builtIn(count, false);
  for (const qk_main::TSystemClassInfo& info : qk_main::SystemClassInfo) {
    // A built-in class whose handle lies outside the table is left out, which also keeps the
    // builtIn access in range.
    if (info.ClassHandle >= count) continue;
    ClassIndexes.push_back(INT(info.ClassHandle));
    builtIn[info.ClassHandle] = true;
  }
  for (DWORD i = 0; i < count; ++i)
    if (!builtIn[i]) ClassIndexes.push_back(INT(i));
  // The first entry keeps its place through this sort, so the built-in class listed first stays at
  // the front and the others follow by name.
  SortClasses(smClassName);

  TLibraryRecord all;
  CopyField(all.Text, qke_msg_::sAllInstruments);
  CopyField(all.Path, qke_msg_::sAllInstruments);
  all.Icon = qk_bmp::piInstruments;
  Libraries.push_back(all);
  TLibraryRecord system;
  CopyField(system.Text, sSystemInstruments);
  CopyField(system.Path, sSystemInstruments);
  system.Icon = qk_bmp::sicSystemInstr;
  Libraries.push_back(system);
  if (qk_main::PInstrumentManager != nullptr) {
    for (const qk_serv::TInstrumentLibrary& lib : qk_main::PInstrumentManager->Libraries) {
      TLibraryRecord r;
      // A borrowed pointer to the manager's element, compared by address in IsClassVisible. The
      // records must be built again once the manager's container moves or drops its elements.
      r.Library = &lib;
      // A library without a description is shown under its name.
      if (lib.Description[0] != '\0') CopyField(r.Text, lib.Description);
      else CopyField(r.Text, lib.Name);
      CopyField(r.Path, lib.Name);
      r.Icon = lib.SmallIcon;
      Libraries.push_back(r);
    }
  }
  // The libraries from record 2 on by their text.
  std::vector<INT> order;
  for (std::size_t i = kFirstLibrary; i < Libraries.size(); ++i) order.push_back(INT(i));
  // Sorts positions, not records, because Compare looks the texts up in Libraries, which must
  // therefore stay unchanged until the sort is done. Texts C, A, B at 2, 3, 4 give the order 3, 4,
  // 2. The temporary sorter leaves the mode of the class sorter alone.
  CPaletteSorter(smLibraryText, this).Sort(order);
  std::vector<TLibraryRecord> sorted(Libraries.begin(), Libraries.begin() + kFirstLibrary);
  for (INT i : order) sorted.push_back(Libraries[std::size_t(i)]);
  Libraries = std::move(sorted);
}

// The mode is stored even when there is nothing to sort, since SelectNode compares it to decide on
// a new sort. The size test also keeps size() - 1 from wrapping on an empty list.
void CClassPalette::SortClasses(DWORD mode) {
  Sorter.Mode = mode;
  if (ClassIndexes.size() >= 2) Sorter.Sort(ClassIndexes, 1, ClassIndexes.size() - 1);
}

std::int32_t CClassPalette::GetItemCount() { return std::int32_t(ClassIndexes.size()); }

// Positions run over all classes in the current order, visible or not; IsItemVisible does the
// filtering.
bool CClassPalette::GetItem(std::int32_t position, vdlg::TPaletteItem& item) {
  if (position < 0 || std::size_t(position) >= ClassIndexes.size()) return false;
  const INT index = ClassIndexes[std::size_t(position)];
  const qke_com::TInstrumentClassEntry* e = Services != nullptr ? Services->Entry(DWORD(index)) : nullptr;
  if (e == nullptr) return false;
  // The class index travels as the item's Id, so visibility and selection do not depend on the
  // position, which changes with each sort.
  item.Id = index;
  item.Icon = SmallIcons ? e->SmallIcon : e->Icon;
  item.Text = e->Name;
  if (!IsInsertable(e->ClassFlags)) item.Flags &= ~vdlg::pfDraggable;
  return true;
}

bool CClassPalette::IsItemVisible(const vdlg::TPaletteItem& item) { return IsClassVisible(item.Id); }

// The selection is a position in Items, not in ClassIndexes, hence the way back through Id.
INT CClassPalette::SelectedClass() const {
  const std::int32_t at = GetSelected();
  return at >= 0 && std::size_t(at) < Items.size() ? Items[std::size_t(at)].Id : -1;
}

// The conditions on the class itself come first and hold under every node; then the selected
// node's kind picks one filter, with the library kind tested first.
bool CClassPalette::IsClassVisible(INT classIndex) const {
  const qke_com::TInstrumentClassEntry* e =
      Services != nullptr && classIndex >= 0 ? Services->Entry(DWORD(classIndex)) : nullptr;
  if (e == nullptr || e->Name[0] == '\0') return false;
  const DWORD c = e->ClassFlags;
  // cfShownOnly lifts cfHidden, but cfNeverShown below is final.
  if ((c & cfHidden) != 0 && (c & cfShownOnly) == 0) return false;
  if ((c & cfNeverShown) != 0) return false;
  if (DevelopWinCE() && (c & cfWinCE) == 0) return false;
  const CPaletteTreeElem* n = Selected;
  if (n == nullptr) return true;
  if ((n->Flags & tfLibrary) != 0) {
    // A negative index stands for the node above all libraries and accepts any of them; an index
    // past the records accepts none.
    bool ofLibrary = n->LibraryIndex < 0;
    if (!ofLibrary && std::size_t(n->LibraryIndex) < Libraries.size())
      ofLibrary = Libraries[std::size_t(n->LibraryIndex)].Library == e->Library;
    return ofLibrary && (c & n->Excluded) == 0;
  }
  // All required flags must be there: a class with cfDisplay alone fails cfDisplay | cfContinuous.
  // The built-in panel is also let in wherever cfSystem is required, whatever its own flags are.
  if ((n->Flags & tfCategory) != 0)
    return ((c & n->Required) == n->Required && (c & n->Excluded) == 0) ||
           ((n->Required & cfSystem) != 0 && IsPanelClass(classIndex));
  if ((n->Flags & tfOther) != 0)
    return (c & kCategoryMask) == 0 && (c & n->Required) == n->Required && (c & n->Excluded) == 0;
  // Selecting a class node narrows the palette to that one class.
  if ((n->Flags & tfClass) != 0) return n->ClassIndex == classIndex;
  return false;
}

// The old nodes go first, and a palette's Selected is not touched here, so the caller has to
// select a node of the new tree before the palette filters again.
void BuildCategoryTree(CClassTreeViewer& tree) {
  tree.DeleteTree(false);
  CPaletteTreeElem* system = tree.AppendNode(nullptr, sSystemInstruments, qk_bmp::sicSystemInstr, vgr::CaptionFont());
  // Being a leaf, this node receives its classes directly when it is first selected.
  SetFilter(system, cfSystem, 0, tfCategory | tfLeaf);
  for (const TGroup& g : kGroups) {
    CPaletteTreeElem* node = tree.AppendNode(nullptr, g.Text, *g.Icon, vgr::CaptionFont());
    SetFilter(node, g.Required, g.Excluded, tfCategory);
    AddCategories(tree, node, g);
  }
  tree.TreeUpdated();
}

// Needs the records of BuildTables; without them the tree has just its two top-level nodes.
void BuildLibraryTree(CClassTreeViewer& tree, const CClassPalette& palette) {
  tree.DeleteTree(false);
  const vgr::HFONT caption = vgr::CaptionFont();
  const vgr::TIcon systemIcon =
      palette.Libraries.size() > kLibrarySystem ? palette.Libraries[kLibrarySystem].Icon : qk_bmp::sicSystemInstr;
  CPaletteTreeElem* system = tree.AppendNode(nullptr, sSystemInstruments, systemIcon, caption);
  SetFilter(system, cfSystem, 0, tfCategory | tfLeaf);
  CPaletteTreeElem* libs = tree.AppendNode(nullptr, sInstrumentLibraries, qk_bmp::piInstruments, caption);
  // Set by hand and not through SetFilter, so the node lacks tfReceivesClasses and never gets
  // class nodes itself: its children are the libraries.
  libs->LibraryIndex = -1;
  libs->Excluded = cfSystem;
  libs->Flags |= tfLibrary | tfFilter;
  for (std::size_t i = kFirstLibrary; i < palette.Libraries.size(); ++i) {
    const TLibraryRecord& r = palette.Libraries[i];
    CPaletteTreeElem* node = tree.AppendNode(libs, r.Text, r.Icon, caption);
    node->LibraryIndex = INT(i);
    SetFilter(node, 0, cfSystem, tfLibrary | tfLeaf);
  }
  tree.TreeUpdated();
}

// Only library nodes list their classes purely by name; others, and no node at all, order them by
// sort group first.
DWORD OrderOfNode(const CPaletteTreeElem* node) {
  return node != nullptr && (node->Flags & tfLibrary) != 0 ? smClassName : smSortGroup;
}

// Makes the node the palette's filter and returns the classes it shows, in display order. A node
// of another tree gives an empty list and changes nothing; a null node removes the filter.
std::vector<INT> SelectNode(CClassTreeViewer& tree, CClassPalette& palette, CPaletteTreeElem* node) {
  std::vector<INT> shown;
  if (node != nullptr && node->Viewer() != &tree) return shown;
  palette.Selected = node;
  // Sorting comes before the loop so that both the result and the new child nodes follow the
  // node's order. Class nodes carry no tfFilter and keep the order in force.
  if (node != nullptr && (node->Flags & tfFilter) != 0 && OrderOfNode(node) != palette.Sorter.Mode)
    palette.SortClasses(OrderOfNode(node));
  // Class nodes are added only below a receiving leaf and only once. Later selections compute the
  // list again but leave the children as they are.
  const bool addNodes = node != nullptr &&
                        (node->Flags & (tfFilter | tfReceivesClasses | tfLeaf)) ==
                            (tfFilter | tfReceivesClasses | tfLeaf) &&
                        (node->Flags & tfClassesAdded) == 0;
  for (INT index : palette.ClassIndexes) {
    if (!palette.IsClassVisible(index)) continue;
    shown.push_back(index);
    if (!addNodes) continue;
    // Neither Services nor the entry can be null here, because IsClassVisible has already found
    // the entry.
    const qke_com::TInstrumentClassEntry* e = palette.Services->Entry(DWORD(index));
    CPaletteTreeElem* child = tree.AppendNode(node, e->Name, e->SmallIcon, nullptr);
    child->ClassIndex = index;
    child->Flags |= tfClass | tfReceivesClasses | tfDraggable;
    if (IsInsertable(e->ClassFlags)) child->Flags |= tfInsertable;
  }
  // Set after the loop, since addNodes was decided from the flag's earlier value.
  if (node != nullptr && (node->Flags & tfFilter) != 0) node->Flags |= tfClassesAdded;
  if (addNodes) tree.TreeUpdated();
  return shown;
}

}  // namespace qke_pal
