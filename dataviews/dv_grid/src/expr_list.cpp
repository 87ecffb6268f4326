// The expression list: formulas entered, parsed again after loading,
// put into recalculation order by a dependency scan over the layer chains,
// evaluated and written back into their cells, and their error texts.
#include <algorithm>
#include <cstring>
#include <vector>

#include "dv_grid/expr_engine.h"
#include "dv_grid/texts.h"
#include "expr_tables.h"
#include "rtbase/str.h"
#include "rtbase/storage.h"

namespace sw_expr {

namespace {

// The size counts the closing zero. Prepared stops at 1,023 characters, so copying its text with
// the zero into a buffer of this size fits.
inline constexpr std::uint32_t kWorkBuffer = 1024;

// The text to parse: the "==" of an array formula dropped to one "=".
std::string Prepared(const char* formula, std::uint32_t high, bool& array) {
  std::string s;
  // Reading ends at a null pointer, at index high (inclusive), at the closing zero or when the
  // work buffer is full. Then "==A1:A3" gives "=A1:A3" with array set, while "=A1" stays as it is
  // because its second character is not "=".
  for (std::uint32_t i = 0; formula && i <= high && formula[i] && s.size() < kWorkBuffer - 1; ++i) s += formula[i];
  array = s.size() >= 2 && s[1] == '=';
  if (array) s.erase(0, 1);
  return s;
}

}  // namespace

// Fills tree, kind and error of the element from a formula text. The layer, row and column must be
// set before the call, since macros are expanded relative to that cell. An old tree is overwritten
// and not disposed, so a caller that parses an element again disposes its tree first. A failed
// parse leaves a null tree, the kind vtBoolean and the error ecExpr.
void CTableExprEngine::CompileElem(CExprListElem2& x, const char* formula, std::uint32_t high, std::uint32_t msgHigh,
                                   char* msg) {
  bool array = false;
  std::string text = Prepared(formula, high, array);
  char buffer[kWorkBuffer];
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  if (!ExpandMacro(x.layer, x.row, x.col, nullptr, kWorkBuffer - 1, buffer)) {
    // A macro that names itself through others.
    if (msg) PutText(msgHigh, msg, ErrorText(ecExpr));
    x.tree = nullptr;
    x.kind = vtBoolean;
    x.error = ecExpr;
    return;
  }
  // Set before the parse and read again below, where a formula of kind vtReal becomes vtMatrix.
  // The other kinds stay as GetExpressionKind reports them, even for an array formula.
  arrayFlag = array ? 1 : 0;
  CExprListElem2* saved = current;
  current = nullptr;
  x.tree = ParseFormula(buffer, x.layer, msgHigh, msg);
  std::uint32_t err = 0;
  vtape::TToken t;
  reader.ReadToken(err, t, false);
  if (x.tree) {
    x.kind = GetExpressionKind(x.tree);
    if (x.kind == vtReal && arrayFlag) x.kind = vtMatrix;
    x.error = 0;
  } else {
    x.kind = vtBoolean;
    x.error = ecExpr;
  }
  // The flag counts only while its formula is parsed.
  arrayFlag = 0;
  current = saved;
}

// Creates the element, parses it and links it by mode: 0 appends, 1 places it by the first formula
// that reads this cell, 2 appends and sorts the whole list. With any other mode the element is
// returned without being linked. An element that fails to parse is linked as well, so its text and
// error stay available.
CExprListElem2* CTableExprEngine::AddExpressionElem(std::int32_t layer, std::int32_t row, std::int32_t col,
                                                    std::uint32_t formulaHigh, const char* formula,
                                                    std::uint32_t msgHigh, char* msg, std::uint32_t mode) {
  CExprListElem2* e = NewElem();
  e->layer = layer;
  e->row = row;
  e->col = col;
  PutText(255, e->formula, formula ? formula : "");
  CompileElem(*e, formula, formulaHigh, msgHigh, msg);
  // A new formula makes the old recalculation order doubtful. In mode 2 SortExprList sets the flag
  // again.
  orderValid = 0;
  switch (mode) {
    case 0: exprList.Append(e); break;
    case 1: {
      // Finds the first formula that reads the new cell directly. If A1 is entered while the list
      // holds B1 "=A1+1", the search stops at B1. Insert works from the list's current element, so
      // that is set first; if no formula reads the cell, the new one goes to the end.
      vlist::CListElem* at = exprList.first;
      while (at && !IsUsedElem(static_cast<CExprListElem2*>(at)->tree, layer, row, col)) at = at->next;
      if (at) {
        exprList.current = at;
        exprList.Insert(e);
      } else {
        exprList.Append(e);
      }
      break;
    }
    case 2:
      exprList.Append(e);
      SortExprList();
      break;
    default: break;
  }
  return e;
}

std::uint8_t CTableExprEngine::AddExprList(std::int32_t layer, std::int32_t row, std::int32_t col,
                                           std::uint32_t formulaHigh, const char* formula, std::uint32_t msgHigh,
                                           char* msg) {
  return EnterFormula(layer, row, col, formulaHigh, formula, msgHigh, msg, 2);
}

// Adds a formula and at once shows its value in its cell. Without a table the result tells whether
// the text parsed. With one it also covers evaluation, because SetItemType stores an error value
// in e->error before the return.
std::uint8_t CTableExprEngine::EnterFormula(std::int32_t layer, std::int32_t row, std::int32_t col,
                                            std::uint32_t formulaHigh, const char* formula, std::uint32_t msgHigh,
                                            char* msg, std::uint32_t mode) {
  CExprListElem2* e = AddExpressionElem(layer, row, col, formulaHigh, formula, msgHigh, msg, mode);
  if (!table) return e->error == 0;
  if (e->tree) {
    CExprListElem2* saved = current;
    current = e;
    TValue v;
    EvaluateExpression(e->tree, e->kind, &v, msgHigh, msg);
    // The cell is sought and read after the evaluation, so that item holds this cell when the
    // result is put into it, wherever evaluating has left the table.
    table->SeekLayerElem(layer, row, col);
    table->GetElem();
    SetItemType(e, v, table->item);
    current = saved;
  } else {
    // A formula that did not parse still gets a formula cell, logical with value 0, so that the
    // reference set below ties the cell to its text and error.
    table->SeekLayerElem(layer, row, col);
    table->GetElem();
    table->item.type = gr_dta::ctFormulaLogical;
    table->item.value[0] = 0;
  }
  // The handle is the link from cell to element: ElemOfRef finds the formula by it later. It goes
  // into item before PutElem, which writes the cell back.
  table->item.exprRef = e->handle;
  table->PutElem();
  return e->error == 0;
}

namespace {
// The element the table's current item refers to, unlinked from the list.
CExprListElem2* DropCurrent(CTableExprEngine& e, bool formulaTypesOnly) {
  if (!e.table) return nullptr;
  gr_dta::TItem& item = e.table->item;
  // The caller must have read the cell into item already. Lower item types carry no formula, and a
  // reference of 0 means none.
  if (item.type < gr_dta::ctFormulaNumber || item.exprRef == 0) return nullptr;
  if (formulaTypesOnly && !gr_dta::IsExpression(item.type)) return nullptr;
  CExprListElem2* x = e.ElemOfRef(item.exprRef);
  if (!x) return nullptr;
  e.ClearPMatrix(x);
  e.DisposeExpression(x->tree);
  if (e.exprList.Locate(x)) e.exprList.Remove();
  // This clears the reference in the table's item in memory. Nothing here calls PutElem, so the
  // stored cell changes when the caller writes the item back.
  e.table->item.exprRef = 0;
  return x;
}
}  // namespace

// The element stays in the pool (its handle keeps naming it).
void CTableExprEngine::DisposeExprList() { DropCurrent(*this, true); }

// Unlike DisposeExprList this takes any item type from ctFormulaNumber up that has a reference,
// and gives the element itself back. Its handle must not be used afterwards.
void CTableExprEngine::ClearExpressionElem() {
  CExprListElem2* x = DropCurrent(*this, false);
  FreeElem(x);
}

// Parses each element again from its stored text and writes its handle into its cell. Values are
// not computed here, so a caller that needs them runs EvaluateAll next, as Rebuild does. The old
// tree goes first because CompileElem overwrites the pointer.
void CTableExprEngine::MakeExprList() {
  for (vlist::CListElem* l = exprList.first; l; l = l->next) {
    auto* e = static_cast<CExprListElem2*>(l);
    DisposeExpression(e->tree);
    char msg[81];
    CompileElem(*e, e->formula, 255, 80, msg);
    if (!table) continue;
    table->SeekLayerElem(e->layer, e->row, e->col);
    table->GetElem();
    table->item.exprRef = e->handle;
    table->PutElem();
  }
}

// --- Dependencies ---------------------------------------------------------------------------------

namespace {

// One formula's cell. Its index in TSortTables::cells equals the element's sortIndex; next is the
// index of the next formula on the same layer, or -1 at the end of the chain.
struct TCellRec {
  std::int32_t layer, row, col, next;
};

struct TSortTables {
  std::vector<std::int32_t> chainFirst, chainLast;
  std::vector<TCellRec> cells;
  std::int32_t words = 0;

  std::int32_t Find(std::int32_t layer, std::int32_t row, std::int32_t col) const {
    // A layer outside the chains gives -1, as does a cell without a formula, so such a reference
    // creates no dependency.
    if (layer < 0 || layer >= static_cast<std::int32_t>(chainFirst.size())) return -1;
    for (std::int32_t i = chainFirst[layer]; i >= 0; i = cells[i].next)
      if (cells[i].row == row && cells[i].col == col) return i;
    return -1;
  }
};

// Walks a tree by the node-code table: cell and area visits to the
// callbacks, CELL calls through their arguments only.
template <class FCell, class FArea>
bool Walk(const CTableExprEngine& e, const TExprTreeRecord* n, FCell cell, FArea area) {
  if (!n) return false;
  auto entry = [&](const TExprTreeRecord* x, std::int32_t& l, std::int32_t& r, std::int32_t& c) {
    bool al, ar, ac;
    e.values.GetValue(x->index, l, r, c, al, ar, ac);
  };
  const std::uint32_t code = n->code;
  switch (code) {
    case ncCell: {
      std::int32_t l, r, c;
      entry(n, l, r, c);
      // A callback that returns true ends the whole walk. IsUsedElem stops at the first hit this
      // way, while SortExprList returns false from its callbacks to see each reference.
      return cell(l, r, c);
    }
    case ncArea: {
      const TExprTreeRecord* a = n->op[0];
      const TExprTreeRecord* b = n->op[1];
      if (!a || !b) return false;
      if (a->code == ncCell && b->code == ncCell) {
        std::int32_t l1, r1, c1, l2, r2, c2;
        entry(a, l1, r1, c1);
        entry(b, l2, r2, c2);
        return area(l1, r1, c1, l2, r2, c2);
      }
      // At least one corner is not a plain cell, so the extent is unknown before evaluation. A
      // plain corner is visited as a single cell, a CELL call through its arguments, and another
      // kind of corner is passed over.
      bool hit = false;
      for (const TExprTreeRecord* x : {a, b}) {
        if (x->code == ncCell) {
          std::int32_t l, r, c;
          entry(x, l, r, c);
          hit = cell(l, r, c) || hit;
        } else if (x->code == ncCellCall) {
          hit = Walk(e, x, cell, area) || hit;
        }
        if (hit) return true;
      }
      return false;
    }
    case ncCellCall:
      for (const TExprTreeRecord* x : {n->op[0], n->op[1], n->op[2]})
        if (Walk(e, x, cell, area)) return true;
      return false;
    case ncFunction:
      for (std::int32_t i = n->count - 1; i >= 0; --i)
        if (Walk(e, n->args[i], cell, area)) return true;
      return false;
    default: break;
  }
  // These codes have no operands to follow, or lie outside the operator range, so they count as
  // reading no cell.
  if (code < ncArea || code == ncProcedure || code == ncRand || code == ncToday || code == ncTrue ||
      code == ncFalse || code > ncCellCall)
    return false;
  std::vector<TExprTreeRecord*> ops = OperandsOf(*n);
  for (auto it = ops.rbegin(); it != ops.rend(); ++it)
    if (Walk(e, *it, cell, area)) return true;
  return false;
}

}  // namespace

// Tells whether the tree reads the cell directly, by name or inside an area; what it reads through
// other formulas does not count. Corners may come in either order: B3:A1 contains A2.
std::uint8_t CTableExprEngine::IsUsedElem(TExprTreeRecord* tree, std::int32_t layer, std::int32_t row,
                                          std::int32_t col) {
  auto between = [](std::int32_t v, std::int32_t a, std::int32_t b) { return v >= std::min(a, b) && v <= std::max(a, b); };
  return Walk(
             *this, tree, [&](std::int32_t l, std::int32_t r, std::int32_t c) { return l == layer && r == row && c == col; },
             [&](std::int32_t l1, std::int32_t r1, std::int32_t c1, std::int32_t l2, std::int32_t r2, std::int32_t c2) {
               return between(layer, l1, l2) && between(row, r1, r2) && between(col, c1, c2);
             })
             ? 1
             : 0;
}

// Orders the list so that a formula follows those it reads. Each formula has a bit set of the
// formulas it depends on, and passes over the list place those with no pending bit left. For B1
// "=A1+1" (bit 0) and A1 "=2" (bit 1), B1 waits for bit 1, A1 is placed and clears it, and B1 is
// appended after the loop.
void CTableExprEngine::SortExprList() {
  TSortTables t;
  const std::int32_t lastLayer = layerList ? layerList->GetLastIndex() : 1;
  t.chainFirst.assign(std::size_t(lastLayer + 1), -1);
  t.chainLast.assign(std::size_t(lastLayer + 1), -1);
  std::vector<CExprListElem2*> order;
  for (vlist::CListElem* l = exprList.first; l; l = l->next) {
    auto* e = static_cast<CExprListElem2*>(l);
    const auto i = static_cast<std::int32_t>(order.size());
    e->sortIndex = i;
    order.push_back(e);
    t.cells.push_back(TCellRec{e->layer, e->row, e->col, -1});
    if (e->layer >= 0 && e->layer <= lastLayer) {
      if (t.chainLast[e->layer] >= 0) t.cells[t.chainLast[e->layer]].next = i;
      else t.chainFirst[e->layer] = i;
      t.chainLast[e->layer] = i;
    }
  }
  const auto n = static_cast<std::int32_t>(order.size());
  // One bit per formula, rounded up to whole words: 32 formulas take one word, 33 take two.
  t.words = (n + 31) / 32;
  // A null deps means "not built yet" in the passes below, so sets left from an earlier sort are
  // freed first; their bit numbers belong to the old indexes.
  for (CExprListElem2* e : order)
    if (e->deps) {
      rtbase::StorageFree(e->deps);
      e->deps = nullptr;
    }
  exprList.Reset();
  std::vector<std::uint32_t> pending(std::size_t(t.words), 0xFFFFFFFFu);
  std::vector<CExprListElem2*> left = order;
  auto build = [&](CExprListElem2* e) {
    rtbase::StorageAllocate(e->deps, sizeof(std::uint32_t) * std::size_t(std::max(t.words, 1)));
    std::fill(e->deps, e->deps + std::max(t.words, 1), 0u);
    auto set = [&](std::int32_t i) { e->deps[i / 32] |= 1u << (i % 32); };
    Walk(
        *this, e->tree,
        [&](std::int32_t l, std::int32_t r, std::int32_t c) {
          const std::int32_t i = t.Find(l, r, c);
          if (i >= 0) set(i);
          return false;
        },
        [&](std::int32_t l1, std::int32_t r1, std::int32_t c1, std::int32_t l2, std::int32_t r2, std::int32_t c2) {
          for (std::int32_t l = std::max(l1, 0); l <= std::min(l2, lastLayer); ++l)
            for (std::int32_t i = t.chainFirst[l]; i >= 0; i = t.cells[i].next) {
              const TCellRec& x = t.cells[i];
              if (x.row >= std::min(r1, r2) && x.row <= std::max(r1, r2) && x.col >= std::min(c1, c2) &&
                  x.col <= std::max(c1, c2))
                set(i);
            }
          return false;
        });
  };
  bool placed = true;
  while (placed && left.size() > 1) {
    placed = false;
    std::vector<CExprListElem2*> rest;
    for (CExprListElem2* e : left) {
      if (!e->deps) build(e);
      bool ready = true;
      for (std::int32_t w = 0; w < t.words; ++w) {
        // The mask is applied in place. That works because pending bits are cleared and not set
        // again, so a dependency dropped now cannot return. A formula that reads its own cell
        // keeps its own bit and is never ready.
        e->deps[w] &= pending[std::size_t(w)];
        if (e->deps[w]) {
          ready = false;
          break;
        }
      }
      if (!ready) {
        rest.push_back(e);
        continue;
      }
      // Clearing the bit at once lets formulas later in the same pass follow this one without
      // waiting for another pass.
      pending[std::size_t(e->sortIndex / 32)] &= ~(1u << (e->sortIndex % 32));
      rtbase::StorageFree(e->deps);
      e->deps = nullptr;
      exprList.Append(e);
      placed = true;
    }
    left.swap(rest);
  }
  // Formulas that reach each other in a circle keep their order.
  for (CExprListElem2* e : left) {
    // Besides circles, this takes formulas that merely wait for a member of a circle, and the
    // single formula left when the loop stops at one.
    if (e->deps) {
      rtbase::StorageFree(e->deps);
      e->deps = nullptr;
    }
    exprList.Append(e);
  }
  orderValid = 1;
}

// --- Evaluation into cells ------------------------------------------------------------------------

void CTableExprEngine::EvaluateExpressionElem(CExprListElem2* e) {
  // Without a tree there is nothing to compute, and the cell keeps what it shows.
  if (!e || !e->tree || !table) return;
  CExprListElem2* saved = current;
  current = e;
  char msg[81];
  TValue v;
  EvaluateExpression(e->tree, e->kind, &v, 80, msg);
  table->SeekLayerElem(e->layer, e->row, e->col);
  table->GetElem();
  SetItemType(e, v, table->item);
  table->PutElem();
  current = saved;
}

void CTableExprEngine::EvaluateAll() {
  // By handle: a result written over its cells may remove other formulas.
  std::vector<std::uint32_t> order;
  for (vlist::CListElem* l = exprList.first; l; l = l->next) order.push_back(static_cast<CExprListElem2*>(l)->handle);
  for (std::uint32_t h : order) {
    CExprListElem2* e = ElemOfRef(h);
    if (!e || !e->tree) continue;
    if (table) table->SeekLayer(e->layer);
    // SetItemType sets the error for an error value but does not clear it for a good one, so an
    // old error would outlast its cause. Elements without a tree were skipped above and keep their
    // parse error.
    e->error = 0;
    EvaluateExpressionElem(e);
  }
}

// Puts a value into the cell's item and uses the value up: its string or matrix is released here.
// The item type follows the kind found at parse time; with vtAny it follows the value, and
// anything but a logical or a number then becomes text.
void CTableExprEngine::SetItemType(CExprListElem2* e, TValue& v, gr_dta::TItem& item) {
  if (v.type == vtError) e->error = v.byte;
  auto text = [&](const char* s) {
    gr_dta::SetItemText(item, s ? s : "");
    FreeValueString(v);
  };
  switch (e->kind) {
    case vtAny:
      if (v.type == vtBoolean) {
        item.type = gr_dta::ctFormulaLogical;
        item.value[0] = v.byte;
      } else if (v.type == vtReal) {
        item.type = gr_dta::ctFormulaNumber;
        gr_dta::SetItemReal(item, v.real);
        e->lastNumber = v.real;
      } else {
        item.type = gr_dta::ctFormulaText;
        text(v.type == vtString ? v.str : "");
      }
      break;
    case vtReal:
      item.type = gr_dta::ctFormulaNumber;
      gr_dta::SetItemReal(item, v.real);
      e->lastNumber = v.real;
      break;
    case vtBoolean:
      item.type = gr_dta::ctFormulaLogical;
      item.value[0] = v.byte;
      break;
    case vtString:
      item.type = gr_dta::ctFormulaText;
      text(v.type == vtString ? v.str : "");
      break;
    case vtMatrix:
      if (v.type == vtMatrix) {
        // The corner element is copied first because the matrix is released below, before the item
        // is filled from it.
        const TMatrixElem x = GetPMatrixElem(v.matrix, 0, 0);
        CExprListElem2* saved = current;
        current = e;
        WritePMatrix(v.matrix, e->layer, e->row, e->col);
        current = saved;
        DonePMatrix(v.matrix);
        if (e->error == 0) {
          item.type = x.status ? gr_dta::ctArrayError : gr_dta::ctArrayNumber;
          if (x.status) gr_dta::SetItemCode(item, x.status);
          else gr_dta::SetItemReal(item, x.value);
        } else {
          item.type = gr_dta::ctArrayNumber;
        }
        e->lastNumber = x.value;
      } else if (v.type == vtReal) {
        item.type = gr_dta::ctArrayNumber;
        gr_dta::SetItemReal(item, v.real);
        e->lastNumber = v.real;
      } else {
        item.type = gr_dta::ctArrayNumber;
      }
      break;
    default: break;
  }
  FreeValueString(v);
}

std::uint32_t CTableExprEngine::GetError(const CExprListElem2* e, std::uint32_t high, char* text) {
  if (text) text[0] = 0;
  // The pool check comes before the tag is read, so a pointer that is no pool block is not
  // followed. The result 0xFFFFFFFF sets "no such element" apart from error code 0.
  if (!e || !IsPoolBlock(e) || e->tag != kExprTag) return 0xFFFFFFFF;
  if (text) PutText(high, text, ErrorText(e->error));
  return e->error;
}

void CTableExprEngine::GetFormula(CExprListElem2* e, std::uint32_t high, char* text) {
  text[0] = 0;
  // The pointer is compared with the list before it is used, so one that is no longer linked gives
  // an empty text.
  for (vlist::CListElem* l = exprList.first; l; l = l->next)
    if (l == e) {
      PutText(high, text, e->formula);
      return;
    }
}

}  // namespace sw_expr
