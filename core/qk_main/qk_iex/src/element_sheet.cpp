// The element browser of the expression editor (qk_iex/element_sheet.h).
#include "qk_iex/element_sheet.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_data/channel.h"
#include "qk_data/expression.h"
#include "qk_data/value.h"
#include "qk_desc/enumerators.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/reference.h"
#include "qk_iex/catalogue.h"
#include "qk_sdi_/sdi_.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vgr.h"

namespace qk_iex {

using namespace qk::literals;

// Presents what can go into an expression as a tree of tables: functions, operators, constants,
// variables, channels, expressions and their attributes, and gives out the text to insert for the
// selected row. Listing the tables one after another also fills the map from section table to
// section, which later row reads need. Rows are read in the sequence prepare, read row, read
// strings, finish; reading a row leaves a pointer to its element or attribute, and the string
// calls work from it. Group table counts are taken in Init, while function and operator rows come
// from the static catalogue.
const char* const _NamelessSection = "<bezejména>"_cz;

namespace {

// Kind bits of data elements and sections.
constexpr DWORD kConstKind = 0x100;
constexpr DWORD kVarKind = 0x200;
// Sections of variables are recognised by this value, the variables themselves by kVarKind or
// kVariableSearchKind, so the three cannot stand in for one another.
constexpr DWORD kVarSectionKind = 0x80200;
constexpr DWORD kChannelKindBit = 0x400;
constexpr DWORD kExpressionKind = 0x800;
constexpr DWORD kScheduledKind = 0x100000;
constexpr DWORD kArchivedKind = 0x200000;
constexpr DWORD kAlarmedKind = 0x400000;
constexpr DWORD kArchivedAlarmedKinds = kArchivedKind | kAlarmedKind;
constexpr DWORD kAllExpressionKinds = kScheduledKind | kArchivedKind | kAlarmedKind;
constexpr DWORD kSystemKind = 0x2000000;
// kVarKind plus the bit 0x10000. The global variable searches use it; the system table and the
// stack frame's tree are searched with kVarKind alone.
constexpr DWORD kVariableSearchKind = 0x10200;
constexpr DWORD kInputBit = 1u << 17;
constexpr DWORD kOutputBit = 1u << 18;
// Element sections are searched by kind.
constexpr DWORD kElementSections = qk_expr::skFilterByKind;
// The headers and their character counts.
constexpr DWORD kNameChars = 64;
// Equals the length of kWidestTypeLetters, which the channel table measures for the same column,
// so the two change together.
constexpr DWORD kTypeChars = 9;
// The length of "bidirectional", the longest of the three direction words.
constexpr DWORD kDirectionChars = 13;
constexpr DWORD kOtherChars = 255;
constexpr const char* kWidestTypeLetters = "HHHHHHHHH";
constexpr const char* kInput = "input";
constexpr const char* kOutput = "output";
constexpr const char* kBidirectional = "bidirectional";
constexpr const char* kFunctionOpening = "( ";
constexpr const char* kAttributeMark = ":";
constexpr char kQuote = '\'';
constexpr std::uint32_t kTextHigh = kElementTextHigh;

// The fixed tables, in the order DS_GetTableInfo gives them.
struct TFixedTable {
  DWORD Id;
  const char* Title;
  // kNoHandle puts a table at the top level. A parent stands before its children in the array, so
  // it is listed first.
  DWORD Parent;
  vgr::TIcon* Icon;  // null: the folder icons and the caption font
};
// The function and operator subtables are numbered in the order of the catalogue's groups, because
// CatalogueGroup works the group out from the handle. Renumbering one here would show another
// group's rows.
const TFixedTable kFixedTables[] = {
    {kFunctionsTable, "Funkce", dv_leaf::kNoHandle, nullptr},
    {0x11000, "Matematické"_cz, kFunctionsTable, &qk_sdi_::PiconFceMathematic},
    {0x12000, "Převodní"_cz, kFunctionsTable, &qk_sdi_::PiconFceConversion},
    {0x13000, "Textové"_cz, kFunctionsTable, &qk_sdi_::PiconFceText},
    {0x14000, "Bitové"_cz, kFunctionsTable, &qk_sdi_::PiconFceBits},
    {0x15000, "Pomocné"_cz, kFunctionsTable, &qk_sdi_::PiconFceHelp},
    {kOperatorsTable, "Operátory"_cz, dv_leaf::kNoHandle, nullptr},
    {0x21000, "Aritmetické"_cz, kOperatorsTable, &qk_sdi_::PiconOpArithmetic},
    {0x22000, "Logické"_cz, kOperatorsTable, &qk_sdi_::PiconOpLogical},
    {0x23000, "Relační"_cz, kOperatorsTable, &qk_sdi_::PiconOpRelational},
    {kConstantsTable, "Konstanty", dv_leaf::kNoHandle, nullptr},
    {kSystemConstantsTable, "Systémové"_cz, kConstantsTable, &qk_bmp::piDEConstSys},
    {kLocalConstantsTable, "Lokální"_cz, kConstantsTable, &qk_bmp::piDEConstLoc},
    {kGlobalConstantsTable, "Globální"_cz, kConstantsTable, &qk_bmp::piDEConstGlo},
    {kVariablesTable, "Proměnné"_cz, dv_leaf::kNoHandle, nullptr},
    {kSystemVariablesTable, "Systémové"_cz, kVariablesTable, &qk_bmp::piDEVarSys},
    {kLocalVariablesTable, "Lokální"_cz, kVariablesTable, &qk_bmp::piDEVarLoc},
    {kGlobalVariablesTable, "Globální"_cz, kVariablesTable, &qk_bmp::piDEVarGlo},
    {kChannelsTable, "Kanály"_cz, dv_leaf::kNoHandle, nullptr},
    {kExpressionsTable, "Výrazy"_cz, dv_leaf::kNoHandle, nullptr},
    {kScheduledTable, "Plánované"_cz, dv_leaf::kNoHandle, nullptr},
    {kArchivedTable, "Archivované"_cz, dv_leaf::kNoHandle, nullptr},
    {kWatchedTable, "Sledované"_cz, dv_leaf::kNoHandle, nullptr},
    {kArchivedWatchedTable, "Archivované a sledované"_cz, dv_leaf::kNoHandle, nullptr},
};
// The array has 24 entries, so DS_GetTableInfo answers indexes 1 to 24 from it, and index 25 is
// the first that looks for sections.
constexpr DWORD kFixedTableCount = sizeof kFixedTables / sizeof kFixedTables[0];
const char* const kAttributesTitle = "Atributy";
// Both ends of the range are tables themselves, hence the added one.
constexpr DWORD kAttributeTableCount = (kLastAttributeTable - kFirstAttributeTable) / kAttributeTableStep + 1;

// A section kind (masked with kSectionGroupMask): its table's parent, its
// icon and the element kind whose attributes its group's table lists.
struct TSectionGroup {
  DWORD Kind;
  DWORD Parent;
  vgr::TIcon* Icon;
};
// Kinds are compared for equality after masking, not bit by bit, so each combination needs its own
// row: 0x300800 is kExpressionKind with the scheduled and archived bits and goes under the
// archived table.
const TSectionGroup kSectionGroups[] = {
    {kConstKind, kGlobalConstantsTable, &qk_bmp::piDEConstGloSection},
    {kVarSectionKind, kGlobalVariablesTable, &qk_bmp::piDEVarGloSection},
    {kChannelKindBit, kChannelsTable, &qk_bmp::piDEChanSection},
    {kExpressionKind, kExpressionsTable, &qk_bmp::piDEExpressionSection},
    {0x100800, kScheduledTable, &qk_bmp::piDEScheduledSection},
    {0x300800, kArchivedTable, &qk_bmp::piDEArchSection},
    {0x500800, kWatchedTable, &qk_bmp::piDEAlarmSection},
    {0x700800, kArchivedWatchedTable, &qk_bmp::piDEArchAlarmSection},
};
// The element kinds of the eight attribute tables, in their order.
constexpr DWORD kAttributeKinds[kAttributeTableCount] = {0x100, 0x200, 0x400, 0x800, 0x100800, 0x300800, 0x500800,
                                                         0x700800};

// Returns null for a combination that has no row; DS_GetTableInfo then passes over the section.
const TSectionGroup* GroupOfSection(DWORD kind) {
  for (const TSectionGroup& g : kSectionGroups)
    if (g.Kind == (kind & kSectionGroupMask)) return &g;
  return nullptr;
}

// The search of a group table: the kind masks, and which trees it reads
// (the global tree, then the frame's tree with the local kind).
struct TGroupSearch {
  DWORD Table;
  // Passed in this order to the engine's searches. The system tables demand kSystemKind through
  // All, and their global counterparts shut it out through None, so an element is not shown in
  // both.
  DWORD Any, None, All;
  bool Global;
  DWORD LocalKind;  // 0: no local rows
};
// A row's position here is also its index in counts_. The None masks keep the expression tables
// apart: an element of kind 0x300800 carries the archived bit, which excludes it from the plain
// and the scheduled table and leaves it to the archived one.
const TGroupSearch kGroupSearches[] = {
    {kConstantsTable, kConstKind, 0, 0, true, kConstKind},
    {kSystemConstantsTable, kConstKind, 0, kSystemKind, true, 0},
    {kGlobalConstantsTable, kConstKind, kSystemKind, 0, true, 0},
    {kLocalConstantsTable, 0, 0, 0, false, kConstKind},
    {kVariablesTable, kVariableSearchKind, 0, 0, true, kVarKind},
    {kSystemVariablesTable, kVarKind, 0, kSystemKind, true, 0},
    {kGlobalVariablesTable, kVariableSearchKind, kSystemKind, 0, true, 0},
    {kLocalVariablesTable, 0, 0, 0, false, kVarKind},
    {kChannelsTable, kChannelKindBit, 0, 0, true, 0},
    {kExpressionsTable, kExpressionKind, kAllExpressionKinds, 0, true, 0},
    {kScheduledTable, kScheduledKind, kArchivedAlarmedKinds, 0, true, 0},
    {kArchivedTable, kArchivedKind, kAlarmedKind, 0, true, 0},
    {kWatchedTable, kAlarmedKind, kArchivedKind, 0, true, 0},
    {kArchivedWatchedTable, kArchivedAlarmedKinds, 0, kArchivedAlarmedKinds, true, 0},
};
constexpr DWORD kGroupSearchCount = sizeof kGroupSearches / sizeof kGroupSearches[0];

// Returns null for functions, operators, attribute tables and sections, whose rows do not come
// from a kind search.
const TGroupSearch* SearchOf(DWORD table) {
  for (const TGroupSearch& s : kGroupSearches)
    if (s.Table == table) return &s;
  return nullptr;
}

// Lying in the range is not enough: the handle must also be a whole number of steps from the first
// table, since callers divide by the step to index arrays.
bool IsAttributeTable(DWORD table) {
  return table >= kFirstAttributeTable && table <= kLastAttributeTable &&
         (table - kFirstAttributeTable) % kAttributeTableStep == 0;
}

// The first argument is the highest index of the buffer, not its size. A null buffer means the
// caller does not want the text.
void Put(DWORD high, char* buffer, const std::string& text) {
  if (buffer != nullptr) rtbase::StrAssign(high, buffer, DWORD(text.size()), text.c_str());
}

// The group of a function or operator subtable (0 for the whole list).
DWORD CatalogueGroup(DWORD table) { return (table & kSubgroupMask & ~kTableGroupMask) / kSubgroupStep; }

// Collects the attributes a kind's element describes.
class CAttributeCollector : public qk_desc::CElementEnumerator {
 public:
  std::vector<CExpressionElementSheet::TAttribute> List;
  // Keeps four of the arguments. Null texts become empty strings, because a std::string must not
  // be built from a null pointer.
  void Attribute(DWORD attribute, DWORD, const char* keyword, const char*, const char* third, DWORD word,
                 qk_desc::TSyntaxToken, std::uint64_t, qk_desc::TExclusiveAttributes, const char*) override {
    CExpressionElementSheet::TAttribute a;
    a.Number = attribute;
    a.Name = keyword ? keyword : "";
    a.Description = third ? third : "";
    a.Type = word;
    List.push_back(std::move(a));
  }
};

std::string NameOf(qk_expr::CIdTreeElem* e) {
  char name[kTextHigh + 1] = "";
  e->GetDisplayName(kTextHigh, name);
  return name;
}

// The length is passed along, so the copy does not depend on a terminating zero. An element
// without a comment gives an empty string.
std::string CommentOf(qk_expr::CDataElement* e) {
  return e->Comment ? std::string(e->Comment->Chars(), e->Comment->length) : std::string();
}

// A type that cannot be named gives an empty string and the error text is dropped, so the cell
// stays blank.
std::string TypeName(DWORD type) {
  char err[qk_expr::kSearchNameHigh + 1] = "";
  char name[kTextHigh + 1] = "";
  if (!qk_expr::TypeToString(qk_expr::kSearchNameHigh, err, type, kTextHigh, name)) return {};
  return name;
}

}  // namespace

// The sheet's trees: a section table's section by identifier, an
// attribute by row.
struct CExpressionElementSheet::TSectionNode : vtree::CAVLTreeElem {
  // The search key: the parent table's handle plus the running number that DS_GetTableInfo gave
  // the section.
  DWORD Table = 0;
  // Points into the compiler's tree and is not owned by the node.
  qk_expr::CIdSection* Section = nullptr;
  // Compares instead of subtracting, as the difference of two unsigned handles would wrap and lose
  // its sign.
  qk::INT Compare(vtree::CAVLTreeElem* other) override {
    const DWORD o = static_cast<TSectionNode*>(other)->Table;
    return Table < o ? -1 : Table > o ? 1 : 0;
  }
};

struct CExpressionElementSheet::TAttributeNode final : vtree::CAVLTreeElem {
  // Counted from 1, like the rows the view asks for.
  DWORD Row = 0;
  TAttribute Attribute;
  qk::INT Compare(vtree::CAVLTreeElem* other) override {
    const DWORD o = static_cast<TAttributeNode*>(other)->Row;
    return Row < o ? -1 : Row > o ? 1 : 0;
  }
  // The node holds std::string members, so its destructor has to run or their memory would leak. A
  // section node has a number and a pointer, and needs nothing of the kind.
  void Done() override { this->~TAttributeNode(); }
};

CExpressionElementSheet::CExpressionElementSheet() = default;

// Disposes of the same trees as Done, which covers a sheet destroyed without that call.
CExpressionElementSheet::~CExpressionElementSheet() {
  attributes_.DisposeTree();
  sections_.DisposeTree();
}

// Binds the sheet to a compiler and, if there is one, a stack frame, then counts the rows of the
// group and attribute tables. Without a compiler the counts stay zero. The counts are not
// refreshed later, so elements added to the trees show up in them after another Init.
void CExpressionElementSheet::Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler,
                                   qk_expr::CStackFrame* stackFrame) {
  Compiler = compiler;
  StackFrame = stackFrame;
  dv_leaf::CSheetDataView::Init(rect, kElementSheetOptions, 0, "");
  SetTableTreeHeight(0);
  SetTableTreeSplitBarWidth(kElementSplitBarWidth);
  sectionCount_ = 0;
  std::fill(std::begin(counts_), std::end(counts_), 0u);
  if (compiler == nullptr) return;
  qk_expr::CIdTree& global = compiler->GlobalTree;
  // Without a frame the local tables are still listed, but have no rows.
  qk_expr::CIdTree* local = stackFrame ? &stackFrame->Identifiers : nullptr;
  // The group tables, in the order of kGroupSearches, then the attribute tables.
  for (DWORD i = 0; i < kGroupSearchCount; ++i) {
    // A table such as kConstantsTable reads both trees, so its count is the sum of the two.
    // PlaceElement walks the same trees with the same masks, and the two must agree or rows would
    // be missing or unreadable.
    const TGroupSearch& s = kGroupSearches[i];
    DWORD n = 0;
    if (s.Global) n += global.NumberOfElementsOfKind(kElementSections, s.Any, s.None, s.All);
    if (s.LocalKind != 0 && local != nullptr) n += local->NumberOfElementsOfKind(kElementSections, s.LocalKind, 0, 0);
    counts_[i] = n;
  }
  for (DWORD i = 0; i < kAttributeTableCount; ++i)
    counts_[kGroupSearchCount + i] = DWORD(DescribeAttributes(kFirstAttributeTable + i * kAttributeTableStep).size());
}

void CExpressionElementSheet::Done() {
  attributes_.DisposeTree();
  sections_.DisposeTree();
  // Both pointers would otherwise outlive what they refer to: attribute_ points into the tree just
  // disposed of, element_ into a tree of the compiler or the frame.
  element_ = nullptr;
  attribute_ = nullptr;
  dv_leaf::CSheetDataView::Done();
}

// Attribute tables follow the 14 group searches in counts_, so the third attribute table reads
// counts_[14 + 2]. A handle of neither sort gives 0.
DWORD CExpressionElementSheet::CountOf(DWORD table) const {
  for (DWORD i = 0; i < kGroupSearchCount; ++i)
    if (kGroupSearches[i].Table == table) return counts_[i];
  if (IsAttributeTable(table)) return counts_[kGroupSearchCount + (table - kFirstAttributeTable) / kAttributeTableStep];
  return 0;
}

// A section's handle is its group's handle plus a number from 1 up, so a nonzero number part tells
// it from the group itself. The number is masked off before the upper bound is tested, which lets
// sections of the last group through.
bool CExpressionElementSheet::IsSectionTable(DWORD table) const {
  return table >= kConstantsTable && (table & ~kSectionNumberMask) <= kArchivedWatchedTable &&
         (table & kSectionNumberMask) != 0;
}

// Knows the sections of the latest listing by DS_GetTableInfo. Before a listing, or for another
// handle, it returns null.
qk_expr::CIdSection* CExpressionElementSheet::SectionOf(DWORD table) {
  TSectionNode key;
  key.Table = table;
  vtree::CAVLTreeElem* found = nullptr;
  if (!sections_.Find(&key, found) || found == nullptr) return nullptr;
  return static_cast<TSectionNode*>(found)->Section;
}

// Has the compiler report the attributes of the table's element kind to a collector. The result is
// empty without a compiler or for a handle that is not an attribute table.
std::vector<CExpressionElementSheet::TAttribute> CExpressionElementSheet::DescribeAttributes(DWORD table) {
  CAttributeCollector collector;
  if (Compiler == nullptr || !IsAttributeTable(table)) return {};
  // The browser asks for descriptions itself: they are allowed for the
  // time of the call.
  const bool allowed = (Compiler->Flags & qk_expr::efDescriptions) != 0;
  Compiler->Flags |= qk_expr::efDescriptions;
  Compiler->DescribeAllPossibleAttributes(kAttributeKinds[(table - kFirstAttributeTable) / kAttributeTableStep],
                                          kAttributeDescribeFlags, &collector);
  // Cleared only if it was clear before, so a compiler already set to give descriptions keeps its
  // flag.
  if (!allowed) Compiler->Flags &= ~qk_expr::efDescriptions;
  // The list is a member of a local object, which a plain return would copy; hence the explicit
  // move.
  return std::move(collector.List);
}

// Replaces the listed attributes by those of the table, numbered from 1 in the order the compiler
// describes them. Any earlier attribute_ points into the old tree and is dropped with it.
void CExpressionElementSheet::RebuildAttributes(DWORD table) {
  attributes_.DisposeTree();
  attribute_ = nullptr;
  listedTable_ = table;
  DWORD row = 0;
  for (TAttribute& a : DescribeAttributes(table)) {
    auto* node = utilkit::StorageNew<TAttributeNode>();
    node->Row = ++row;
    node->Attribute = std::move(a);
    attributes_.Insert(node);
  }
}

// Broadcasts a bare command to the top view, or to the owner if there is no top view. No text
// travels with it: InsertText and SectionName work that out from the current selection.
void CExpressionElementSheet::Send(DWORD command) {
  view::CView* top = GetTop();
  view::CEventHandler* target = top != nullptr ? static_cast<view::CEventHandler*>(top) : Owner;
  if (target != nullptr) view::CEventHandler::Send(target, vcore::evBroadcast, command);
}

void CExpressionElementSheet::DS_Notify(DWORD code, DWORD a, DWORD b, DWORD c) {
  dv_leaf::CSheetDataView::DS_Notify(code, a, b, c);
  if (code != kSectionDoubleClick) return;
  // The double-clicked item is the tree's selected one.
  const DWORD id = GetSelTreeItemId();
  (void)a;
  // Double clicks on group and fixed tables are ignored, as those have no section name to insert.
  if (IsSectionTable(id)) Send(cmInsertSectionName);
}

// Works as a sequence, not as random access: beyond the fixed tables the index is not looked at,
// and each call continues where the last one stopped. The caller must therefore start at index 1
// and go on until false is returned. The order is fixed tables, non-empty sections, attribute
// tables.
bool CExpressionElementSheet::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle,
                                              DWORD& parentId, char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon,
                                              vgr::HFONT& font, DWORD& textColour, DWORD& reserved,
                                              DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) {
  dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font,
                                           textColour, reserved, tableFlags, rowMode, rowDepth);
  if (index == 0) return false;
  if (index == 1) {
    // A new listing: the sections and the attribute sequence start again.
    sectionCount_ = 0;
    attributeTable_ = 0;
    // Without a compiler there is nothing to search, and the listing goes from the fixed tables
    // straight to the attribute tables.
    moreSections_ = Compiler != nullptr;
    sectionSearchStarted_ = false;
    sections_.DisposeTree();
  }
  tableFlags = kElementTableOptions;
  rowMode = dv_leaf::rmStandard;
  if (index <= kFixedTableCount) {
    const TFixedTable& t = kFixedTables[index - 1];
    handle = t.Id;
    parentId = t.Parent;
    Put(dv_leaf::kNameHigh, name, t.Title);
    if (t.Icon != nullptr) {
      icon = *t.Icon;
      secondIcon = nullptr;
    } else {
      icon = qk_sdi_::PiconOpenDir;
      secondIcon = qk_sdi_::PiconCloseDir;
      font = vgr::CaptionFont();
    }
    return true;
  }
  // One section table a call while the search finds non-empty sections.
  while (moreSections_) {
    qk_expr::CIdSection* s = nullptr;
    const bool found =
        sectionSearchStarted_
            ? Compiler->GetNextSectionOfKind(sectionParse_, s)
            : Compiler->GetFirstSectionOfKind(sectionParse_, qk_expr::ssGlobalTree, kElementSectionClass,
                                              kSectionKindMask, kSystemKind, 0, s);
    // Set even if nothing was found; from here on the search is continued through sectionParse_
    // and not begun again.
    sectionSearchStarted_ = true;
    if (!found) {
      moreSections_ = false;
      attributeTable_ = kFirstAttributeTable;
      break;
    }
    const TSectionGroup* group = GroupOfSection(s->Kind);
    // Skipped sections do not use up a number, so the handles handed out have no gaps.
    if (group == nullptr || s->NumberOfElements() == 0) continue;
    // One counter runs through all the groups. If the first section is of constants and the second
    // of channels, they get kGlobalConstantsTable + 1 and kChannelsTable + 2.
    ++sectionCount_;
    handle = group->Parent + sectionCount_;
    parentId = group->Parent;
    char title[dv_leaf::kNameHigh + 1] = "";
    s->GetName(dv_leaf::kNameHigh, title, false);
    // A section without a name is shown under the placeholder, which SectionName later recognises
    // and does not insert.
    Put(dv_leaf::kNameHigh, name, title[0] ? std::string(title) : std::string(_NamelessSection));
    icon = *group->Icon;
    secondIcon = nullptr;
    // Remembers which section the handle stands for; the row calls are given just the handle.
    auto* node = utilkit::StorageNew<TSectionNode>();
    node->Table = handle;
    node->Section = s;
    sections_.Insert(node);
    return true;
  }
  // Still 0 if the section search never ran, which is the case without a compiler.
  if (attributeTable_ == 0) attributeTable_ = kFirstAttributeTable;
  if (attributeTable_ > kLastAttributeTable) return false;
  handle = attributeTable_;
  // The group bits of an attribute table's handle are the handle of the table it hangs under.
  parentId = attributeTable_ & kTableGroupMask;
  Put(dv_leaf::kNameHigh, name, kAttributesTitle);
  icon = qk_sdi_::PiconAttributes;
  secondIcon = nullptr;
  attributeTable_ += kAttributeTableStep;
  return true;
}

// Fills in defaults, then adjusts them by the table's group. The result is false for column 0, for
// a column past the last title and for a group without titles, which is how the number of columns
// is made known.
bool CExpressionElementSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                               DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                               DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars,
                                               vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) {
  (void)width;
  widthMode = dv_leaf::wmStandard;
  contentFlags = 0;
  textJustify = dv_leaf::kTextJustifyDefault;
  iconJustify = dv_leaf::kIconJustifyDefault;
  maxChars = kOtherChars;
  iconSize = {};
  font = nullptr;
  colour = dv_leaf::kDefaultColour;
  // Without a graphics context the sheet's own font is not asked for, and text is measured in the
  // default font.
  const vgr::HFONT sheetFont = gc != nullptr ? SheetFont() : vgr::DefaultFont();
  const auto textWidth = [&](const char* t) { return vgr::GetTextW2(sheetFont, DWORD(std::strlen(t)), t); };
  // Gives the column a measured width, with the cell margin added so that the widest text is not
  // cut.
  const auto fixed = [&](std::int32_t w, DWORD chars) {
    widthMode = dv_leaf::wmUser;
    userWidth = w + dv_leaf::kCellMargin;
    maxChars = chars;
    contentFlags = dv_leaf::cfFixedWidth;
  };
  // Leaves the width to the view, which gets a character limit instead of pixels.
  const auto byChars = [&](DWORD chars, DWORD flags) {
    widthMode = dv_leaf::wmMaximal;
    maxChars = chars;
    contentFlags = flags;
  };
  std::vector<const char*> titles;
  const DWORD group = table & kTableGroupMask;
  if (IsAttributeTable(table)) {
    titles = {"Jméno"_cz, "Typ", "Popis"};
    if (index == 1) maxChars = kNameChars;
    if (index == 2) byChars(kTypeChars, dv_leaf::cfFixedWidth);
  } else if (group == kFunctionsTable) {
    titles = {"Funkce", "Poznámka"_cz};
    if (index == 1) {
      std::int32_t w = 0;
      DWORD chars = 0;
      for (const TFunctionRecord& f : Functions) {
        w = std::max(w, textWidth(f.Signature));
        chars = std::max(chars, DWORD(std::strlen(f.Signature)));
      }
      fixed(w, chars);
    }
  } else if (group == kOperatorsTable) {
    titles = {"Operátor"_cz, "Poznámka"_cz};
    if (index == 1) {
      // Starts from the heading, because operator texts such as " ~ " are shorter than it and
      // would make the column too narrow for its title.
      std::int32_t w = textWidth(titles[0]);
      DWORD chars = DWORD(std::strlen(titles[0]));
      for (const TOperatorRecord& o : Operators) {
        w = std::max(w, textWidth(o.Text));
        chars = std::max(chars, DWORD(std::strlen(o.Text)));
      }
      fixed(w, chars);
    }
  } else if (group == kConstantsTable) {
    titles = {"Jméno"_cz, "Hodnota", "Poznámka"_cz};
    if (index == 1) maxChars = kNameChars;
  } else if (group == kVariablesTable) {
    titles = {"Jméno"_cz, "Typ", "Hodnota", "Min. index", "Max. index", "Poznámka"_cz};
    if (index == 1) maxChars = kNameChars;
    if (index == 2) byChars(kTypeChars, 0);
  } else if (group == kChannelsTable) {
    titles = {"Jméno"_cz, "Typ", "Hodnota", "Min. index", "Max. index", "Ovladač"_cz, "Číslo"_cz, "Druh",
              "Poznámka"_cz};
    if (index == 1 || index == 6 || index == 7) maxChars = kNameChars;
    if (index == 2) fixed(textWidth(kWidestTypeLetters), kTypeChars);
    // The wider of the heading and the longest word the cells can hold.
    if (index == 8) fixed(std::max(textWidth("Druh"), textWidth(kBidirectional)), kDirectionChars);
  } else if (group >= kExpressionsTable && group <= kArchivedWatchedTable) {
    titles = {"Jméno"_cz, "Typ", "Výraz"_cz, "Poznámka"_cz};
    if (index == 1) maxChars = kNameChars;
    if (index == 2) byChars(kTypeChars, 0);
  }
  // Tested before the title is fetched, since index - 1 would run outside the list for 0 or an
  // empty list.
  if (index == 0 || index > titles.size()) return false;
  if (title != nullptr) Put(high, title, titles[index - 1]);
  return true;
}

DWORD CExpressionElementSheet::DS_ReadRowsCount(DWORD table) {
  const DWORD group = table & kTableGroupMask;
  // Comes before the group tests, because an attribute table shares its group bits with the table
  // above it.
  if (IsAttributeTable(table)) return CountOf(table);
  if (group == kFunctionsTable) return FunctionRows(CatalogueGroup(table));
  if (group == kOperatorsTable) return OperatorRows(CatalogueGroup(table));
  if (IsSectionTable(table)) {
    qk_expr::CIdSection* s = SectionOf(table);
    // Asked of the section each time, unlike the group counts kept from Init.
    return s ? s->NumberOfElements() : 0;
  }
  return CountOf(table);
}

// Starts a pass over a table's rows. Forgetting the cursor makes the first PlaceElement search
// afresh, so a walk left over from an earlier pass is not continued.
bool CExpressionElementSheet::DS_PrepareForRead(DWORD table) {
  element_ = nullptr;
  cursorTable_ = dv_leaf::kNoHandle;
  cursorRow_ = 0;
  if (IsAttributeTable(table)) RebuildAttributes(table);
  return true;
}

// Points element_ at the given row, counted from 1. Section tables are indexed directly; group
// tables can only be walked from the front, so the cursor is kept to make reading in ascending
// order cheap. On failure element_ is null.
bool CExpressionElementSheet::PlaceElement(DWORD table, DWORD row) {
  if (IsSectionTable(table)) {
    qk_expr::CIdSection* s = SectionOf(table);
    qk_expr::CIdTreeElem* e = nullptr;
    // Sections count from 0. DS_ReadRowData has already refused row 0, for which the subtraction
    // would wrap.
    element_ = s != nullptr && s->GetIndex(row - 1, e) ? e : nullptr;
    cursorTable_ = table;
    cursorRow_ = row;
    return element_ != nullptr;
  }
  const TGroupSearch* search = SearchOf(table);
  if (search == nullptr || Compiler == nullptr) return false;
  qk_expr::CIdTree* local = StackFrame ? &StackFrame->Identifiers : nullptr;
  // The next element of the walk: the global tree's, then the frame's.
  const auto next = [&](bool first) -> qk_expr::CIdTreeElem* {
    qk_expr::CIdTreeElem* e = nullptr;
    if (first) {
      // A fresh cursor: the engine's next walks the tree the first set.
      parse_ = qk_expr::TDEParseData{};
      // Tables of local elements alone begin in the frame's tree; the others begin in the global
      // one.
      parseLocal_ = !search->Global;
      const bool found =
          parseLocal_ ? local != nullptr &&
                            local->GetFirstElementOfKind(parse_, kElementSections, search->LocalKind, 0, 0, e)
                      : Compiler->GetFirstElementOfKind(parse_, qk_expr::ssGlobalTree, kElementSections,
                                                        search->Any, search->None, search->All, e);
      if (found) return e;
    } else if (Compiler->GetNextElementOfKind(parse_, e)) {
      return e;
    }
    // The walk ends here if the frame's tree is already in use, or if the table or the sheet has
    // none to offer.
    if (parseLocal_ || search->LocalKind == 0 || local == nullptr) return nullptr;
    // Marks the change of tree, so that running out of local elements ends the walk instead of
    // starting them again.
    parseLocal_ = true;
    return local->GetFirstElementOfKind(parse_, kElementSections, search->LocalKind, 0, 0, e) ? e : nullptr;
  };
  // The next row takes a single step. Any other row, even the current one again, is found from the
  // start: row 5 after row 9 costs one first search and four steps.
  if (cursorTable_ == table && element_ != nullptr && row == cursorRow_ + 1) {
    element_ = next(false);
  } else {
    element_ = next(true);
    for (DWORD r = 1; r < row && element_ != nullptr; ++r) element_ = next(false);
  }
  // Noted on failure too; with element_ null the next call searches from the start.
  cursorTable_ = table;
  cursorRow_ = row;
  return element_ != nullptr;
}

// Makes a row current for DS_ReadDataString. Functions and operators need no preparation, as their
// records are fetched by row number when the text is read.
bool CExpressionElementSheet::DS_ReadRowData(DWORD table, DWORD row) {
  if (row == 0) return false;
  const DWORD group = table & kTableGroupMask;
  if (IsAttributeTable(table)) {
    // Covers a read of a table other than the one last listed, whose rows would otherwise answer
    // for it.
    if (listedTable_ != table) RebuildAttributes(table);
    TAttributeNode key;
    key.Row = row;
    vtree::CAVLTreeElem* found = nullptr;
    attribute_ = attributes_.Find(&key, found) ? static_cast<const TAttributeNode*>(found) : nullptr;
    return attribute_ != nullptr;
  }
  if (group == kFunctionsTable || group == kOperatorsTable) return true;
  return PlaceElement(table, row);
}

// Drops the pointers, so that none is kept between passes while the trees may change.
void CExpressionElementSheet::DS_FinishRead(DWORD) {
  element_ = nullptr;
  attribute_ = nullptr;
  cursorTable_ = dv_leaf::kNoHandle;
  cursorRow_ = 0;
}

// Writes one cell of the current element, the column's meaning depending on the table group. It
// returns false for an unknown column or an element that is not a data element; missing edit data
// or a missing expression gives an empty cell.
bool CExpressionElementSheet::ElementText(DWORD group, DWORD column, DWORD high, char* text, DWORD& colour) {
  auto* e = dynamic_cast<qk_expr::CDataElement*>(element_);
  if (e == nullptr) return false;
  // Turns a stored expression tree back into source text; no tree gives an empty string.
  const auto rebuilt = [&](qk_expr::TExprTreeRecord* tree) -> std::string {
    if (tree == nullptr) return {};
    char buf[kTextHigh + 1] = "";
    Compiler->RebuildExpression(tree, kTextHigh, buf);
    return buf;
  };
  // A value as constant text, strings in apostrophes.
  const auto valueText = [&](const qk_def::TValue& v) -> std::string {
    char buf[kTextHigh + 1] = "";
    char err[qk_expr::kSearchNameHigh + 1] = "";
    Compiler->ConstantValueToString(qk_expr::kSearchNameHigh, err, v, qk_comp::kLiteral, kTextHigh, buf);
    std::string t = buf;
    // Text that already begins with an apostrophe is left alone: abc becomes 'abc', and an empty
    // string becomes two apostrophes.
    if (v.Type == qk_def::vtString && (t.empty() || t.front() != kQuote)) t = kQuote + t + kQuote;
    return t;
  };
  const auto initial = [&]() -> std::string {
    qk_expr::CDEEditData* edit = e->PEditData;
    // The expression the element was entered with takes precedence over its value, so a constant
    // written as a formula is shown as the formula.
    if (edit != nullptr && edit->Expressions[0] != nullptr) return rebuilt(edit->Expressions[0]);
    return valueText(e->InitValue);
  };
  std::string out;
  switch (group) {
    case kConstantsTable:
      if (column == 1) out = NameOf(e);
      else if (column == 2) out = initial();
      else if (column == 3) out = CommentOf(e);
      else return false;
      break;
    case kVariablesTable: {
      auto* v = dynamic_cast<qk_data::CVariable*>(e);
      // The edit data is asked for only if the element is a variable and has some; otherwise the
      // two index columns stay empty.
      qk_data::CVariableEditData* edit = v && e->PEditData ? v->VariableEditData() : nullptr;
      if (column == 1) out = NameOf(e);
      else if (column == 2) out = TypeName(e->Type);
      else if (column == 3) out = initial();
      else if (column == 4) out = edit ? rebuilt(edit->LowExpression) : std::string();
      else if (column == 5) out = edit ? rebuilt(edit->HighExpression) : std::string();
      else if (column == 6) out = CommentOf(e);
      else return false;
      break;
    }
    case kChannelsTable: {
      auto* ch = dynamic_cast<qk_data::CChannel*>(e);
      qk_data::CChannelEditData* edit = ch && e->PEditData ? ch->ChannelEditData() : nullptr;
      switch (column) {
        case 1: out = NameOf(e); break;
        case 2:
          out = TypeName(e->Type);
          colour = kGreyText;
          break;
        case 3: out = e->PEditData ? rebuilt(e->PEditData->Expressions[0]) : std::string(); break;
        case 4:
        case 7: out = edit ? rebuilt(edit->NumberExpression) : std::string(); break;
        case 5: out = edit ? rebuilt(edit->HighExpression) : std::string(); break;
        case 6:
          // A channel without a driver leaves the cell empty.
          if (qk_data::CDriversTreeElem* d = ch ? ch->Driver() : nullptr) out = NameOf(d);
          break;
        case 8:
          // The output bit decides first: kind 0x400 reads input, 0x40400 output and 0x60400, with
          // both bits, bidirectional.
          out = !(e->Kind & kOutputBit) ? kInput : (e->Kind & kInputBit) ? kBidirectional : kOutput;
          colour = kGreyText;
          break;
        case 9: out = CommentOf(e); break;
        default: return false;
      }
      break;
    }
    // Serves the five expression tables, which share one column layout.
    default: {
      auto* x = dynamic_cast<qk_data::CExpression*>(e);
      if (column == 1) out = NameOf(e);
      else if (column == 2) out = TypeName(e->Type);
      else if (column == 3) out = x && x->HasTree() ? rebuilt(x->PExpression) : std::string();
      else if (column == 4) out = CommentOf(e);
      else return false;
    }
  }
  Put(high, text, out);
  return true;
}

// Gives the text of one cell. Data elements and attributes must have been made current by
// DS_ReadRowData for the same row; otherwise the result is false and the text empty.
bool CExpressionElementSheet::DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text,
                                                DWORD& textColour) {
  textColour = dv_leaf::kDefaultColour;
  // The limit is a highest index, so 0xFFFFFFFF stands for a buffer of no characters, where not
  // even the terminator may be written.
  if (text != nullptr && high != 0xFFFFFFFF) text[0] = '\0';
  const DWORD group = table & kTableGroupMask;
  if (IsAttributeTable(table)) {
    if (attribute_ == nullptr || attribute_->Row != row) return false;
    const TAttribute& a = attribute_->Attribute;
    if (column == 1) Put(high, text, a.Name);
    else if (column == 2) Put(high, text, TypeName(a.Type));
    else if (column == 3) Put(high, text, a.Description);
    else return false;
    return true;
  }
  if (group == kFunctionsTable) {
    const TFunctionRecord* f = FunctionRow(CatalogueGroup(table), row);
    if (f == nullptr || column == 0 || column > 2) return false;
    Put(high, text, column == 1 ? f->Signature : f->Description);
    return true;
  }
  if (group == kOperatorsTable) {
    const TOperatorRecord* o = OperatorRow(CatalogueGroup(table), row);
    if (o == nullptr || column == 0 || column > 2) return false;
    Put(high, text, column == 1 ? o->Text : o->Description);
    return true;
  }
  // Guards against text of one row being returned for another.
  if (element_ == nullptr || cursorRow_ != row) return false;
  return ElementText(group, column, high, text, textColour);
}

// A request to edit a cell is taken as the wish to insert the row. The command is broadcast, and
// the null editor with a false result keeps editing from starting.
bool CExpressionElementSheet::DS_CreateCellEditor(DWORD, DWORD, DWORD, view::CView*& editor) {
  editor = nullptr;
  Send(cmInsertEntry);
  return false;
}

// Builds the text to insert for the selected row from its first column. The buffer is emptied
// first, so every early return leaves an empty string.
void CExpressionElementSheet::InsertText(DWORD high, char* buffer) {
  Put(high, buffer, "");
  const DWORD table = currentHandle;
  if (table == dv_leaf::kNoHandle || selRow == 0 || selRow > DS_ReadRowsCount(table)) return;
  char cell[kTextHigh + 1] = "";
  DWORD colour = 0;
  // Runs a complete read pass of its own, which resets the shared cursor and current element; it
  // must not be called in the middle of another pass.
  DS_PrepareForRead(table);
  const bool read = DS_ReadRowData(table, selRow) && DS_ReadDataString(table, selRow, 1, kTextHigh, cell, colour);
  // Done whether or not the read succeeded, so that no pointer is left behind.
  DS_FinishRead(table);
  if (!read) return;
  std::string out = cell;
  if ((table & kTableGroupMask) == kFunctionsTable && !IsAttributeTable(table)) {
    // Cuts the signature at its first parenthesis and opens the argument list: "last_error() :
    // longcard" becomes "last_error( ".
    out = out.substr(0, out.find('(')) + kFunctionOpening;
  } else if (IsAttributeTable(table)) {
    // An attribute is inserted with its leading colon, which the table does not show.
    out = kAttributeMark + out;
  }
  Put(high, buffer, out);
}

// Gives the name of the selected section as the tree shows it, or an empty string if no section is
// selected.
void CExpressionElementSheet::SectionName(DWORD high, char* buffer) {
  Put(high, buffer, "");
  if (!IsSectionTable(currentHandle)) return;
  dv_leaf::CTableListElem* t = FindTable(currentHandle);
  // The placeholder is a label for the eye and not a name, so it is not inserted.
  if (t == nullptr || std::strcmp(t->item.name, _NamelessSection) == 0) return;
  Put(high, buffer, t->item.name);
}

}  // namespace qk_iex
