// The parameter cells of the instrument inspector: the tree an instrument's
// self-description (its Rule stream) is collected into, one cell a rule,
// with the cell operations (clearing to defaults, copying, comparing, the
// defined and modified states) and the intersection of the trees of a
// group of instruments, where values that differ show "*".
//
// A cell keeps its text, syntax and description whole (an apply writes the
// instrument's source back from the cells, so nothing may be cut).
//
// CSyntaxTreeBuilder is the collection the inspector runs for each edited
// instrument: it is the enumerator the instrument describes itself into
// (purpose 4, undefined properties too), shows the busy window meanwhile
// and refreshes it on every rule.
//
// Ownership: a cell owns its children (a vlist::CBList of cells) and an
// edit pane marked owned; a tree (a vlist::CBList) is freed with
// DisposeTree. Instances of a shown group cell are references only. A
// cell's inspector is borrowed (the inspector disposes its trees before
// it ends); the sub-table its properties sheet shows a cell's children in
// (ChildTable) is the cell's: disposing the cell deletes it from the
// sheet.
// Threads: the GUI thread. Errors: a description that ends inside a
// property, or names a token above 16 or an unknown kind, gives cells for
// what it described; nothing is refused.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "qk_desc/enumerators.h"
#include "qk_sdi/source_marks.h"
#include "utilkit/list.h"

namespace qk_vinst {
class CInstrument;
}
namespace view {
class CView;
}
namespace vcore {
struct TRect;
}

namespace qk_sdi {

using qk::DWORD;

// Attribute bits the cells use.
inline constexpr std::uint64_t abLast = std::uint64_t(1) << 0;      // the last piece of a property
inline constexpr std::uint64_t abDefined = std::uint64_t(1) << 1;   // the property has a value
inline constexpr std::uint64_t abAddedItem = std::uint64_t(1) << 3; // an added item of a repeated list
inline constexpr std::uint64_t abColorBlock = std::uint64_t(1) << 31;           // normal colours
inline constexpr std::uint64_t abAlternateColorBlock = std::uint64_t(1) << 32;  // alternate (blinking) colours
// State bits of a cell.
enum : DWORD {
  csFlagExpanded = 1u << 0,  // a flag keyword expanded into " = " and true/false
  csModified = 1u << 1,
  csDiffers = 1u << 3,       // the instruments' values differ (text "*")
  csHead = 1u << 4,          // the head of a property
  csBlockList = 1u << 5,     // a block in a list made only of blocks
  csSheet = 1u << 6,         // the properties sheet's own
};
// The text of a group cell whose instruments differ.
inline constexpr char kDiffering[] = "*";
// The choice of an expanded flag.
inline constexpr char kFlagChoices[] = "true;false";

class CSyntaxListElem;
class CInstrumentInspector;

// A reference of a shown group cell to the cell of one instrument.
class CInstanceRef final : public vlist::CListElem {
 public:
  explicit CInstanceRef(CSyntaxListElem* cell) : Cell(cell) {}
  CSyntaxListElem* Cell;
};

class CSyntaxListElem final : public vlist::CBListElem {
 public:
  CSyntaxListElem() = default;
  ~CSyntaxListElem();

  qk_desc::TSyntaxToken Token = qk_desc::stValue;
  std::string Text;
  std::uint64_t Attributes = 0;
  qk_desc::TExclusiveAttributes Kind = qk_desc::eaNone;
  std::string Syntax;
  std::string Description;
  view::CView* EditPane = nullptr;
  bool PaneOwned = false;
  vlist::CBList* Children = nullptr;
  vlist::CBList* OwnerList = nullptr;
  CSyntaxListElem* Head = nullptr;
  CSyntaxListElem* Block = nullptr;
  CSyntaxListElem* MatchedBy = nullptr;
  vlist::CList Instances;  // of CInstanceRef
  DWORD State = 0;
  DWORD SheetTable = 0xFFFFFFFF, SheetRow = 0, SheetColumn = 0;
  DWORD ChildTable = 0xFFFFFFFF;
  CMark Mark;  // where the source writer wrote the cell
  // The inspector whose tree holds the cell (none outside one).
  CInstrumentInspector* Inspector = nullptr;

  // The defaults of the syntax (see the source), recursively; added items
  // of repeated lists go.
  void Clear();
  // Ends the children, the instances and an owned pane; the sub-table of
  // the children goes from the inspector's properties sheet with its own
  // sub-tables.
  void DisposeData();
  // The source's contents and a copy of its children (head and block fixed
  // up), with a clone of the source's edit pane (CreateClone), owned; with
  // positions the sheet places too.
  void Copy(const CSyntaxListElem& source, bool withPositions);
  // The same; clonePane false shares the source's pane instead.
  void CopyCell(const CSyntaxListElem& source, bool withPositions, bool clonePane);
  bool Compare(const CSyntaxListElem& other) const;
  bool IsDefined();
  void SetDefined(bool on);
  bool IsModified();
  void SetModified(bool on);
  bool IsEditPane() const { return EditPane != nullptr; }
  // A secret's keyword or value (described as masked text).
  bool IsMaskedText() const;
  bool IsBlock() const { return Token == qk_desc::stBlock || Token == qk_desc::stRepeatBlock; }
  // Appends a child (its owner list and block set); makes the list.
  void AddChild(CSyntaxListElem* child);

  // --- The cell's editor view (cell_views.cpp) ---------------------------------------------
  // The view is PView; it belongs to whoever ends the editing (DoneView),
  // except a cell pane, which stays the cell's.
  // Makes the editor of the cell at the rectangle's left and top with its
  // width (the cell height handed to views that have an edit height);
  // true without a view for the kinds that have none; false with a message
  // when an edit pane cannot be activated.
  bool CreateView(const vcore::TRect& rect, int height, CInstrumentInspector* inspector, DWORD high, char* message);
  // Stores the view's text in the cell (modified and defined when it
  // changed); nothing without a view.
  void ReadDataFromView(CInstrumentInspector* inspector);
  // Shows the cell's text in the view; nothing without a view.
  void WriteDataToView(CInstrumentInspector* inspector);
  // Ends the view (Done and delete; a pane is only let go).
  void DoneView();
  // Whether the cell's text is a literal in the source (shown unquoted).
  bool IsStringLike() const;
  view::CView* PView = nullptr;
};

// The cells of a list in order.
CSyntaxListElem* FirstCell(const vlist::CBList* list);
CSyntaxListElem* NextCell(const CSyntaxListElem* cell);
// Disposes and frees every cell of a tree, then the list; tree := null.
void DisposeTree(vlist::CBList*& tree);
// A copy of a tree (cells copied as Copy does, without positions); its
// cells share the edit panes of the source unless clonePanes.
vlist::CBList* CopyTree(const vlist::CBList* tree, bool clonePanes = false);
// Whether a shown cell and an instrument's cell match (see the source).
bool Match(CSyntaxListElem& shown, CSyntaxListElem& own);
// Intersects a shown list with an instrument's list: cells without a
// counterpart are removed from the shown list; differing values become
// "*"; counterparts are recorded both ways.
void Intersect(vlist::CBList& shown, vlist::CBList& own);
// Marks the blocks of lists made only of blocks (inside a block).
void MarkBlockLists(vlist::CBList& tree, bool insideBlock);
// Stores a shown group cell into its instances (nothing for "*").
void StoreGroupCell(CSyntaxListElem& cell);
// The text inside the braces after "defval" in a value's syntax text (its
// default); "" without one.
std::string DefaultOfSyntax(const std::string& syntax);
// A cell's enclosed text as a secret's cell shows it: one star a
// character between the outer apostrophes; any other text (a constant's
// name) as it is.
std::string MaskedText(const std::string& shown);
// The instrument's name: the last child of the class keyword cell.
std::string GetInstrumentName(const vlist::CBList* tree);
// A text dump of a tree, one line a cell: depth, token, kind, attributes,
// state, the texts of its head and block, text and syntax.
std::string DumpTree(const vlist::CBList* tree);
// The dump of an instrument's description collected anew (what an
// instrument read from written source is compared by).
std::string DumpDescription(qk_vinst::CInstrument* instrument);

class CSyntaxTreeBuilder : public qk_desc::CPropertiesEnumerator {
 public:
  // The inspector the collected cells belong to (borrowed; may be none).
  CInstrumentInspector* Inspector = nullptr;
  // Collects the instrument's description into a new tree (the caller's).
  vlist::CBList* Collect(qk_vinst::CInstrument* instrument);
  DWORD GetEnumeratorPurpose() override { return qk_desc::epInspector; }
  bool Undefined() override { return true; }
  void Rule(qk_desc::TSyntaxToken token, DWORD id, DWORD textHigh, const char* text, DWORD hintHigh,
            const char* hint, std::uint64_t attributes, qk_desc::TExclusiveAttributes kind, DWORD syntaxHigh,
            const char* syntax, view::CView* pane) override;
  // The rules seen by the last collection.
  DWORD Rules = 0;

 private:
  struct TState {
    vlist::CBList* List = nullptr;
    vlist::CBList* Parts = nullptr;
    int Mode = 0;
    CSyntaxListElem* Head = nullptr;
    CSyntaxListElem* Block = nullptr;
  };
  TState state_;
  qk_vinst::CInstrument* instrument_ = nullptr;
  bool collecting_ = false;
  bool system_ = false;  // the inspector's state bit 6: system properties
};

}  // namespace qk_sdi
