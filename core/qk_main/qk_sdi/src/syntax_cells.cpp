// The inspector's parameter cells, their operations, the intersection of a
// group's trees and the collection of a description (qk_sdi/syntax_cells.h).
#include "qk_sdi/syntax_cells.h"

#include "qk_sdi/edit_panes.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/properties_sheet.h"

#include <sstream>

#include "qk_sdi_/sdi_.h"
#include "qk_serv/busy.h"
#include "qk_vinst/description.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "views/vview.h"

namespace qk_sdi {

namespace {

// The enumerator's preparation for the inspector.
constexpr DWORD kPrepareInspector = 2;
// The first token of the edit panes, and the last token there is.
constexpr DWORD kFirstPaneToken = qk_desc::stCellPane;
// A cell without a sub-table.
constexpr DWORD kNoTable = 0xFFFFFFFF;
constexpr char kDefaultItem[] = "defval";
constexpr char kEqualText[] = " = ";
constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";

std::string Bounded(DWORD high, const char* text) {
  return text ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

// The text inside the braces after "defval" in a syntax text.
std::string DefaultOf(const std::string& syntax) {
  const std::size_t at = syntax.find(kDefaultItem);
  if (at == std::string::npos) return {};
  const std::size_t open = syntax.find('{', at);
  const std::size_t close = open == std::string::npos ? open : syntax.find('}', open);
  return close == std::string::npos ? std::string() : syntax.substr(open + 1, close - open - 1);
}

CSyntaxListElem* Cell(vlist::CBListElem* e) { return static_cast<CSyntaxListElem*>(e); }

bool IsPane(qk_desc::TSyntaxToken t) { return DWORD(t) >= kFirstPaneToken; }

// The children of two cells match pairwise as far as the shorter goes;
// when only one has children they do not.
bool ChildrenMatch(CSyntaxListElem& a, CSyntaxListElem& b) {
  const bool ac = a.Children != nullptr && a.Children->first != nullptr;
  const bool bc = b.Children != nullptr && b.Children->first != nullptr;
  if (ac != bc) return false;
  if (!ac) return true;
  for (CSyntaxListElem *x = FirstCell(a.Children), *y = FirstCell(b.Children); x && y; x = NextCell(x), y = NextCell(y))
    if (!Match(*x, *y)) return false;
  return true;
}

// Head and block of copied cells: a head cell heads the cells after it;
// the block is the enclosing copied block.
void FixUp(vlist::CBList* list, CSyntaxListElem* block) {
  CSyntaxListElem* head = nullptr;
  for (CSyntaxListElem* c = FirstCell(list); c; c = NextCell(c)) {
    c->OwnerList = list;
    c->Block = block;
    if (c->State & csHead) head = c;
    c->Head = (c->State & csHead) ? c : head;
    if (c->Children) FixUp(c->Children, c->IsBlock() ? c : block);
  }
}

// A cell, the first cell of its list and its head: the cells a state set
// on a cell reaches.
template <class F>
void ForPropertyCells(CSyntaxListElem* cell, F f) {
  f(cell);
  if (CSyntaxListElem* first = FirstCell(cell->OwnerList)) f(first);
  if (cell->Head != nullptr && cell->Head != cell) f(cell->Head);
}

void RemoveCell(vlist::CBList& list, CSyntaxListElem* cell) {
  if (!list.Locate(cell)) return;
  list.Remove();
  cell->DisposeData();
  delete cell;
}

}  // namespace

// --- Cells --------------------------------------------------------------------------------------------

CSyntaxListElem::~CSyntaxListElem() { DisposeData(); }

CSyntaxListElem* FirstCell(const vlist::CBList* list) { return list ? Cell(list->first) : nullptr; }
CSyntaxListElem* NextCell(const CSyntaxListElem* cell) { return cell ? Cell(cell->next) : nullptr; }

void CSyntaxListElem::AddChild(CSyntaxListElem* child) {
  if (Children == nullptr) Children = new vlist::CBList;
  Children->Append(child);
  child->OwnerList = Children;
}

void CSyntaxListElem::Clear() {
  const std::string fallback = DefaultOf(Syntax);
  switch (Token) {
    case qk_desc::stBlock:
    case qk_desc::stRepeatBlock:
    case qk_desc::stKeyword:
    case qk_desc::stEqual:
    case qk_desc::stSeparator:
      break;
    case qk_desc::stDataElementHead:
      Text = Syntax;
      break;
    case qk_desc::stNumber:
      Text = fallback.empty() ? "0" : fallback;
      break;
    default:
      if (!IsPane(Token)) Text = fallback;
      else if (auto* pane = dynamic_cast<CEditPane*>(EditPane)) pane->Clear();
      break;
  }
  Attributes &= ~abDefined;
  State |= csModified;
  if (Children == nullptr) return;
  for (CSyntaxListElem* c = FirstCell(Children); c; c = NextCell(c)) c->Clear();
  for (CSyntaxListElem* c = FirstCell(Children); c;) {
    CSyntaxListElem* next = NextCell(c);
    if (c->Attributes & abAddedItem) RemoveCell(*Children, c);
    c = next;
  }
}

void CSyntaxListElem::DisposeData() {
  if (ChildTable != kNoTable && Inspector != nullptr) {
    CInspectorEditor* page = nullptr;
    for (DWORD i = 1; Inspector->GetIndexPEditor(i, page); ++i)
      if (auto* properties = dynamic_cast<CPropertiesEditor*>(page)) {
        properties->Sheet.DeleteTable(ChildTable, true, true);
        break;
      }
  }
  ChildTable = kNoTable;
  if (PaneOwned && EditPane != nullptr) {
    EditPane->Done();
    delete EditPane;
  }
  EditPane = nullptr;
  PaneOwned = false;
  for (vlist::CListElem* i = Instances.first; i; i = i->next) {
    CSyntaxListElem* own = static_cast<CInstanceRef*>(i)->Cell;
    if (own && own->MatchedBy == this) own->MatchedBy = nullptr;
  }
  while (Instances.first) {
    vlist::CListElem* i = Instances.first;
    Instances.first = i->next;
    delete static_cast<CInstanceRef*>(i);
  }
  Instances.last = nullptr;
  Instances.count = 0;
  DisposeTree(Children);
}

void CSyntaxListElem::Copy(const CSyntaxListElem& source, bool withPositions) { CopyCell(source, withPositions, true); }

void CSyntaxListElem::CopyCell(const CSyntaxListElem& source, bool withPositions, bool clonePane) {
  Token = source.Token;
  Text = source.Text;
  Attributes = source.Attributes;
  Kind = source.Kind;
  Syntax = source.Syntax;
  Description = source.Description;
  State = source.State;
  Inspector = source.Inspector;
  if (PaneOwned && EditPane) {
    EditPane->Done();
    delete EditPane;
  }
  // A copy of a cell gets a clone of its pane, owned; a copied tree (a
  // group's intersection) shares the panes of the instrument's tree.
  EditPane = source.EditPane;
  PaneOwned = false;
  if (clonePane && source.EditPane) {
    CEditPane* clone = nullptr;
    if (auto* pane = dynamic_cast<CEditPane*>(source.EditPane)) pane->CreateClone(clone);
    EditPane = clone;
    PaneOwned = clone != nullptr;
  }
  if (withPositions) {
    SheetTable = source.SheetTable;
    SheetRow = source.SheetRow;
    SheetColumn = source.SheetColumn;
    ChildTable = source.ChildTable;
  }
  DisposeTree(Children);
  if (source.Children) {
    Children = CopyTree(source.Children, clonePane);
    FixUp(Children, IsBlock() ? this : Block);
  }
}

bool CSyntaxListElem::Compare(const CSyntaxListElem& other) const {
  if (Token != other.Token || (Attributes & ~abDefined) != (other.Attributes & ~abDefined) || Kind != other.Kind ||
      Text != other.Text)
    return false;
  const bool a = Children && Children->first, b = other.Children && other.Children->first;
  if (!a && !b) return true;
  if (a != b || Children->count != other.Children->count) return false;
  for (const CSyntaxListElem *x = FirstCell(Children), *y = FirstCell(other.Children); x && y;
       x = NextCell(x), y = NextCell(y))
    if (!x->Compare(*y)) return false;
  return true;
}

bool CSyntaxListElem::IsDefined() {
  // A pane knows whether its value differs from the default: its answer
  // is the cell's.
  if (IsPane(Token) && EditPane != nullptr) {
    if (auto* pane = dynamic_cast<CEditPane*>(EditPane)) {
      const bool defined = pane->IsDefined();
      Attributes = defined ? (Attributes | abDefined) : (Attributes & ~abDefined);
      return defined;
    }
  }
  if (Attributes & abDefined) return true;
  for (CSyntaxListElem* c = FirstCell(Children); c; c = NextCell(c))
    if (c->IsDefined()) return true;
  return false;
}

void CSyntaxListElem::SetDefined(bool on) {
  ForPropertyCells(this, [on](CSyntaxListElem* c) {
    c->Attributes = on ? (c->Attributes | abDefined) : (c->Attributes & ~abDefined);
  });
}

bool CSyntaxListElem::IsModified() {
  if (State & csModified) return true;
  for (CSyntaxListElem* c = FirstCell(Children); c; c = NextCell(c))
    if (c->IsModified()) {
      State |= csModified;
      return true;
    }
  return false;
}

void CSyntaxListElem::SetModified(bool on) {
  ForPropertyCells(this, [on](CSyntaxListElem* c) { c->State = on ? (c->State | csModified) : (c->State & ~csModified); });
}

// --- Trees --------------------------------------------------------------------------------------------

void DisposeTree(vlist::CBList*& tree) {
  if (tree == nullptr) return;
  while (tree->first) {
    CSyntaxListElem* c = Cell(tree->first);
    tree->first = c->next;
    delete c;
  }
  delete tree;
  tree = nullptr;
}

vlist::CBList* CopyTree(const vlist::CBList* tree, bool clonePanes) {
  auto* out = new vlist::CBList;
  for (CSyntaxListElem* c = FirstCell(tree); c; c = NextCell(c)) {
    auto* copy = new CSyntaxListElem;
    copy->CopyCell(*c, false, clonePanes);
    out->Append(copy);
    copy->OwnerList = out;
  }
  FixUp(out, nullptr);
  return out;
}

bool Match(CSyntaxListElem& m, CSyntaxListElem& c) {
  if (m.Token != c.Token || (m.Attributes & ~abDefined) != (c.Attributes & ~abDefined) || m.Kind != c.Kind)
    return false;
  switch (m.Token) {
    case qk_desc::stBlock:
    case qk_desc::stRepeatBlock:
    case qk_desc::stEqual:
    case qk_desc::stSeparator:
      return m.Text == c.Text;
    case qk_desc::stKeyword:
      return m.Text == c.Text && ChildrenMatch(m, c);
    case qk_desc::stValue:
    case qk_desc::stString:
      return ChildrenMatch(m, c);
    case qk_desc::stDataElementHead:
      if (m.Syntax == c.Syntax) return ChildrenMatch(m, c);
      return m.Text != c.Text;
    case qk_desc::stChoice:
    case qk_desc::stDataElement:
    case qk_desc::stExpression:
    case qk_desc::stProcedure:
    case qk_desc::stBoolean:
    case qk_desc::stNumber:
      return true;
    default:
      return false;  // edit panes (and unknown tokens) are never edited in common
  }
}

namespace {

// Records a counterpart: "*" for differing values, references both ways.
void Take(CSyntaxListElem& m, CSyntaxListElem& c) {
  const bool value = !m.IsBlock() && m.Token != qk_desc::stKeyword && m.Token != qk_desc::stEqual &&
                     m.Token != qk_desc::stSeparator;
  if (value && m.Text != c.Text) {
    m.State |= csDiffers;
    m.Text = std::string(kDiffering);
  }
  c.MatchedBy = &m;
  m.Instances.Append(new CInstanceRef(&c));
  // The parts of a property are taken pairwise.
  if (!m.IsBlock() && m.Children && c.Children)
    for (CSyntaxListElem *x = FirstCell(m.Children), *y = FirstCell(c.Children); x && y;
         x = NextCell(x), y = NextCell(y))
      Take(*x, *y);
}

}  // namespace

void Intersect(vlist::CBList& shown, vlist::CBList& own) {
  for (CSyntaxListElem* m = FirstCell(&shown); m;) {
    CSyntaxListElem* next = NextCell(m);
    CSyntaxListElem* counterpart = nullptr;
    if (!m->IsBlock()) {
      for (CSyntaxListElem* c = FirstCell(&own); c && !counterpart; c = NextCell(c))
        if (Match(*m, *c)) counterpart = c;
      if (counterpart) Take(*m, *counterpart);
    } else {
      for (CSyntaxListElem* c = FirstCell(&own); c && !counterpart; c = NextCell(c)) {
        if (c->Text != m->Text) continue;
        while (c && c->MatchedBy) c = NextCell(c);
        if (!c) break;
        if (Match(*m, *c)) {
          counterpart = c;
          Take(*m, *c);
          if (m->Children && c->Children) Intersect(*m->Children, *c->Children);
          if (m->Children && m->Children->first == nullptr) counterpart = nullptr;
        }
      }
    }
    if (!counterpart) RemoveCell(shown, m);
    m = next;
  }
}

void MarkBlockLists(vlist::CBList& tree, bool insideBlock) {
  bool allBlocks = tree.first != nullptr;
  for (CSyntaxListElem* c = FirstCell(&tree); c; c = NextCell(c)) allBlocks = allBlocks && c->IsBlock();
  for (CSyntaxListElem* c = FirstCell(&tree); c; c = NextCell(c)) {
    if (insideBlock && allBlocks) c->State |= csBlockList;
    if (c->Children) MarkBlockLists(*c->Children, c->IsBlock());
  }
}

void StoreGroupCell(CSyntaxListElem& cell) {
  if (cell.Text == kDiffering) return;
  cell.State &= ~csDiffers;
  for (vlist::CListElem* i = cell.Instances.first; i; i = i->next) {
    CSyntaxListElem* own = static_cast<CInstanceRef*>(i)->Cell;
    own->Text = cell.Text;
    own->State = cell.State;
    if (!own->Text.empty()) own->SetDefined(true);
  }
}

std::string DefaultOfSyntax(const std::string& syntax) { return DefaultOf(syntax); }

std::string GetInstrumentName(const vlist::CBList* tree) {
  const CSyntaxListElem* keyword = FirstCell(tree);
  if (keyword == nullptr || keyword->Children == nullptr || keyword->Children->last == nullptr) return {};
  return Cell(keyword->Children->last)->Text;
}

namespace {

void Dump(std::ostringstream& out, const vlist::CBList* list, int depth) {
  for (const CSyntaxListElem* c = FirstCell(list); c; c = NextCell(c)) {
    out << depth << ' ' << DWORD(c->Token) << ' ' << DWORD(c->Kind) << ' ' << std::hex << c->Attributes << ' '
        << c->State << std::dec << " [" << (c->Head ? c->Head->Text : "") << "] {" << (c->Block ? c->Block->Text : "")
        << "} '" << c->Text << "'";
    if (!c->Syntax.empty()) out << " <" << c->Syntax << ">";
    out << "\n";
    if (c->Children) Dump(out, c->Children, depth + 1);
  }
}

}  // namespace

std::string DumpTree(const vlist::CBList* tree) {
  std::ostringstream out;
  Dump(out, tree, 0);
  return out.str();
}

std::string DumpDescription(qk_vinst::CInstrument* instrument) {
  CSyntaxTreeBuilder builder;
  vlist::CBList* tree = builder.Collect(instrument);
  std::string dump = DumpTree(tree);
  DisposeTree(tree);
  return dump;
}

// --- Collection ---------------------------------------------------------------------------------------

vlist::CBList* CSyntaxTreeBuilder::Collect(qk_vinst::CInstrument* instrument) {
  auto* tree = new vlist::CBList;
  if (instrument == nullptr) return tree;
  qk_serv::MakeBusyInfo(qk_sdi_::_InstrumentInspector, qk_sdi_::_PrepareInspectorData);
  state_ = TState{};
  state_.List = tree;
  instrument_ = instrument;
  collecting_ = true;
  Rules = 0;
  instrument->PushStackFrame(false);
  system_ = true;
  Prepare(instrument, kPrepareInspector);
  instrument->DescribeSystemProperties(qk_vinst::kHeaderPart, this);
  system_ = false;
  instrument->DescribeProperties(qk_vinst::kFirstClassPart, this);
  instrument->PopStackFrame();
  collecting_ = false;
  instrument_ = nullptr;
  state_ = TState{};
  qk_serv::DoneBusyInfo();
  return tree;
}

void CSyntaxTreeBuilder::Rule(qk_desc::TSyntaxToken token, DWORD id, DWORD textHigh, const char* text, DWORD hintHigh,
                              const char* hint, std::uint64_t attributes, qk_desc::TExclusiveAttributes kind,
                              DWORD syntaxHigh, const char* syntax, view::CView* pane) {
  qk_serv::UpdateBusyInfo();
  if (!collecting_ || state_.List == nullptr) return;
  ++Rules;
  auto* cell = new CSyntaxListElem;
  cell->Token = token;
  cell->Text = Bounded(textHigh, text);
  cell->Attributes = attributes;
  cell->Kind = kind;
  cell->Syntax = Bounded(syntaxHigh, syntax);
  cell->Description = Bounded(hintHigh, hint);
  cell->EditPane = pane;
  cell->PaneOwned = pane != nullptr;
  cell->Block = state_.Block;
  cell->Inspector = Inspector;
  if (token == qk_desc::stBlock || token == qk_desc::stRepeatBlock) {
    // A block ends a property still open in its list (the class keyword
    // and the name come without an end mark before the common block).
    state_.Mode = 0;
    state_.Parts = nullptr;
    state_.List->Append(cell);
    cell->OwnerList = state_.List;
    cell->Children = new vlist::CBList;
    const TState saved = state_;
    state_ = TState{cell->Children, nullptr, 0, cell, cell};
    if (system_) instrument_->DescribeSystemProperties(id, this);
    else instrument_->DescribeProperties(id, this);
    state_ = saved;
    return;
  }
  if (state_.Mode == 0 || state_.Parts == nullptr) {
    state_.List->Append(cell);
    cell->OwnerList = state_.List;
    cell->Head = cell;
    cell->State |= csHead;
    state_.Head = cell;
    if (!(attributes & abLast)) {
      cell->Children = new vlist::CBList;
      state_.Parts = cell->Children;
      state_.Mode = 1;
    } else if (token == qk_desc::stKeyword) {
      // A flag becomes keyword, " = " and a true/false choice.
      cell->Attributes &= ~abLast;
      cell->State |= csFlagExpanded;
      auto* equal = new CSyntaxListElem;
      equal->Token = qk_desc::stEqual;
      equal->Text = kEqualText;
      auto* choice = new CSyntaxListElem;
      choice->Token = qk_desc::stChoice;
      choice->Kind = qk_desc::eaIdentifier;
      choice->Attributes = abLast;
      choice->Syntax = kFlagChoices;
      choice->Text = (attributes & abDefined) ? kTrue : kFalse;
      for (CSyntaxListElem* part : {equal, choice}) {
        part->Head = cell;
        part->Block = state_.Block;
        cell->AddChild(part);
      }
    }
    return;
  }
  cell->Head = state_.Head;
  state_.Parts->Append(cell);
  cell->OwnerList = state_.Parts;
  if (attributes & abLast) {
    state_.Mode = 0;
    state_.Parts = nullptr;
  }
}

}  // namespace qk_sdi
