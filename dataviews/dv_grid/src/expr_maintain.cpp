// Formula maintenance on structure edits: the reference scan over formula
// texts, moving the cell names of formulas when rows, columns, bands of
// cells or layers are inserted, deleted, moved or renamed, the element
// moves of the expression list, and the macro texts: expansion, the
// relative form they are stored in, and the editor's checks.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/areas.h"
#include "dv_grid/expr_engine.h"
#include "rtbase/items.h"
#include "expr_tables.h"
#include "text_util.h"

namespace sw_expr {

namespace {

using dv_grid_text::Bounded;
using dv_grid_text::Trim;
using dv_grid_text::Upper;

inline constexpr std::uint32_t kWorkHigh = 1023;  // the 1,024-character working buffer
// Also the greatest length PutBack accepts for a stored formula; the closing zero comes on top of
// it.
inline constexpr std::uint32_t kFormulaHigh = 255;
inline constexpr std::uint32_t kLayerNameMax = 32;
inline constexpr std::uint32_t kListLineMax = 80;

std::string UpperText(std::string s) {
  for (char& c : s) c = Upper(c);
  return s;
}

// Characters that carry an identifier or a number on.
bool JoinsToken(char c) {
  // The cast matters where char is signed: letters above 127 would be negative and fail the last
  // comparison.
  const auto u = static_cast<unsigned char>(c);
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' ||
         c == '@' || c == '!' || c == '?' || c == '.' || u >= 127;
}

struct TTok {
  std::uint32_t kind = 0;
  std::string text;
  std::uint32_t start = 0;  // where the previous token ended: blanks before the token belong to it
  std::uint32_t end = 0;
};

// Reads the tokens of a formula text and replaces them in place. A token
// replaced takes the blanks before it ("=A1 + B1" becomes "=A1 +B2"),
// except where the text before them would run into the new one ("NOT A1").
class TRefScan {
 public:
  // Keeps a reference to the caller's string, which must outlive the scan and be changed through
  // Replace alone while scanning goes on.
  explicit TRefScan(std::string& text) : text_(text) { Restart(0); }

  bool Next(TTok& t) {
    if (pending_) {
      pending_ = false;
      t = back_;
      return true;
    }
    // The position is taken before the token is read, so blanks in front of it fall between start
    // and end. The result is false both at the end of the text and on a read error.
    t.start = reader_.GetTapePosition().Offset;
    std::uint32_t error = 0;
    vtape::TToken token;
    if (!reader_.ReadToken(error, token, false) || token.Kind == vtape::tkEnd) return false;
    t.kind = token.Kind;
    t.text.assign(token.Text, token.Kind <= vtape::tkNumber ? token.Length : std::strlen(token.Text));
    t.end = std::min<std::uint32_t>(reader_.GetTapePosition().Offset, std::uint32_t(text_.size()));
    return true;
  }
  // The next identifier.
  bool NextIdentifier(TTok& t) {
    while (Next(t))
      if (t.kind == vtape::tkIdentifier) return true;
    return false;
  }
  // Holds one token; a second push before the next read would overwrite the first.
  void PushBack(const TTok& t) {
    back_ = t;
    pending_ = true;
  }
  // The characters from start to end become `with`; reading goes on after it.
  void Replace(std::uint32_t start, std::uint32_t end, const std::string& with) {
    start = std::min<std::uint32_t>(start, std::uint32_t(text_.size()));
    end = std::clamp<std::uint32_t>(end, start, std::uint32_t(text_.size()));
    std::uint32_t from = start;
    while (from < end && static_cast<unsigned char>(text_[from]) <= ' ') ++from;
    // In "NOT A1" the token starts right after the "T". Replacing from there would give "NOTB2",
    // so the start moves past the blank and "NOT B2" results. After an operator such as "+" the
    // blanks are dropped.
    if (from > start && JoinsToken(text_[start - 1]) && !with.empty() && JoinsToken(with[0])) start = from;
    text_.replace(start, end - start, with);
    // Changing the string may move its characters, so the reader gets the text anew. Reading goes
    // on behind the new name, which keeps a moved name from being moved twice. A pushed-back token
    // is forgotten and read again from the new text.
    Restart(start + std::uint32_t(with.size()));
  }
  void Replace(const TTok& t, const std::string& with) { Replace(t.start, t.end, with); }

 private:
  void Restart(std::uint32_t at) {
    pending_ = false;
    reader_.SetFormulaText(text_.c_str(), std::uint32_t(text_.size()));
    if (at > 0) reader_.Seek(at);
  }

  std::string& text_;
  CTextTapeReader reader_;
  TTok back_;
  bool pending_ = false;
};

// A cell name: the row number from 1, the column from 0.
struct TCellName {
  std::int32_t row = 0, col = 0;
  bool rowAbs = false, colAbs = false;
  std::string Text() const {
    char name[13];
    sw_dlg::GetItemName2(row, col, rowAbs, colAbs, name);
    return name;
  }
};

// An identifier that names a layer (a leading "$" aside).
bool LayerOf(CTableExprEngine& engine, const TTok& t, std::int32_t& index) {
  // Accepts "$Name" as well as "Name"; a lone "$" leaves an empty name and is refused.
  if (t.kind != vtape::tkIdentifier) return false;
  const std::string name = !t.text.empty() && t.text[0] == '$' ? t.text.substr(1) : t.text;
  bool flag = false;
  return !name.empty() && engine.IdentifyLayer(index, flag, std::uint32_t(name.size()), name.c_str());
}

bool ParseCell(const TTok& t, TCellName& c) {
  // The test for an empty text also protects the size() - 1 below, which would wrap around to a
  // huge value.
  if (t.kind != vtape::tkIdentifier || t.text.empty()) return false;
  return sw_dlg::IsTableItem2(std::uint32_t(t.text.size() - 1), t.text.c_str(), c.row, c.col, c.rowAbs, c.colAbs);
}

// A text back into its bounded buffer; FALSE, the buffer unchanged, when
// it does not fit.
bool PutBack(const std::string& s, std::uint32_t high, char* text) {
  // The buffer needs high + 1 bytes: with high 255, a text of 255 characters and its zero still
  // fit.
  if (s.size() > high) return false;
  std::memcpy(text, s.c_str(), s.size() + 1);
  return true;
}

}  // namespace

// --- Cell names moved by steps --------------------------------------------------------------------

std::uint8_t CTableExprEngine::ChangeExprString(std::int32_t rowStep, std::int32_t colStep, std::uint32_t high,
                                                char* text) {
  // Moves the relative parts of each cell name and leaves the parts marked "$". With both steps 1,
  // "=$A1+B$2" becomes "=$A2+C$2". The layer of a reference plays no part here, unlike in
  // ChangeExpression.
  std::string s = Bounded(high, text);
  TRefScan scan(s);
  TTok t;
  while (scan.NextIdentifier(t)) {
    const std::string up = UpperText(t.text);
    // A name in the engine's atom table is not taken as a cell, even if it looks like one.
    if (ownFrame.atoms.GetAtom(std::uint32_t(up.size() - 1), up.c_str()) != -1) continue;
    TCellName c;
    if (!ParseCell(t, c)) continue;
    if (!((!c.rowAbs && rowStep != 0) || (!c.colAbs && colStep != 0))) continue;
    if (!c.rowAbs) c.row += rowStep;
    if (!c.colAbs) c.col += colStep;
    scan.Replace(t, c.Text());
  }
  dv_grid_text::Put(s, high, text);
  return 1;
}

namespace {
// Marks the element as a formula that does not parse.
void Broken(CExprListElem2& e) {
  e.kind = vtBoolean;
  e.error = ecExpr;
}
}  // namespace

void CTableExprEngine::ChangeExpressionElem(std::int32_t layer, std::int32_t row, std::int32_t col,
                                            std::int32_t rowStep, std::int32_t colStep, CExprListElem2* e) {
  // Gives the element a new cell and shifts its formula to match. The array result is cleared
  // while layer, row and column still name the old cell, and before the tree is disposed.
  if (!e) return;
  if (e->tree) {
    ClearPMatrix(e);
    DisposeExpression(e->tree);
  }
  char buffer[kWorkHigh + 1];
  // The shift is done in a larger buffer because names can grow: "=A9" moved down one row is
  // "=A10".
  PutText(kWorkHigh, buffer, e->formula);
  ChangeExprString(rowStep, colStep, kWorkHigh, buffer);
  e->layer = layer;
  e->row = row;
  e->col = col;
  // A text that no longer fits keeps its old form: a cut one could parse
  // into another formula.
  if (!PutBack(buffer, kFormulaHigh, e->formula)) {
    Broken(*e);
    return;
  }
  char msg[81];
  CompileElem(*e, e->formula, kFormulaHigh, 80, msg);
}

namespace {

// Rewritten text into the element, parsed again; the kind stays unless the
// parse fails.
void Reparse(CTableExprEngine& engine, CExprListElem2& e, const std::string& text, bool keepKind) {
  // Runs on a changed text alone. If that is too long for the element, the old text stays and the
  // element is marked broken, though its old tree is already gone.
  engine.DisposeExpression(e.tree);
  if (!PutBack(text, kFormulaHigh, e.formula)) {
    Broken(e);
    return;
  }
  const std::uint32_t kind = e.kind;
  char msg[81];
  engine.CompileElem(e, e.formula, kFormulaHigh, 80, msg);
  if (e.tree && keepKind) e.kind = kind;
}

}  // namespace

// Adjusts the texts of all listed formulas, on whatever layer they stand, when rows or columns of
// one layer move. The elements' own places are not touched; InsertRows, DeleteRows and their
// column twins do that.
void CTableExprEngine::ChangeExpression(std::int32_t layer, std::int32_t row, std::int32_t col, std::int32_t rowStep,
                                        std::int32_t colStep) {
  for (vlist::CListElem* l = exprList.first; l; l = l->next) {
    auto* e = static_cast<CExprListElem2*>(l);
    std::string s = e->formula;
    TRefScan scan(s);
    // The layer the next cell name refers to: the formula's own unless a layer name came before
    // it. It holds for one cell name and is reset after it.
    std::int32_t cur = e->layer;
    bool changed = false;
    TTok t;
    while (scan.NextIdentifier(t)) {
      std::int32_t named = 0;
      if (LayerOf(*this, t, named)) {
        cur = named;
        continue;
      }
      TCellName c;
      if (!ParseCell(t, c)) continue;
      // Names count rows from 1 but the row argument counts from 0, so ">" includes the row
      // itself. With row 2 and step 1, A3 becomes A4 and A2 stays.
      const bool rows = rowStep != 0 && !c.rowAbs && c.row > row;
      const bool cols = colStep != 0 && !c.colAbs && c.col >= col;
      if (cur == layer && (rows || cols)) {
        // A negative step can lead past the edge, so the name stops at the first row or column: A3
        // with step -5 becomes A1.
        if (!c.rowAbs) c.row = std::max(1, c.row + rowStep);
        if (!c.colAbs) c.col = std::max(0, c.col + colStep);
        scan.Replace(t, c.Text());
        changed = true;
      }
      cur = e->layer;
    }
    if (changed) Reparse(*this, *e, s, true);
  }
}

// As ChangeExpression, but for a band of cells. Direction 0 moves names down from row first within
// columns low to high; any other value moves them right from column first within rows low to high.
// With direction 1, first 1, low and high 0 and step 2, B1 becomes D1 while A1 and B2 stay.
void CTableExprEngine::ChangeExpressionXArea(std::int32_t layer, std::int32_t first, std::int32_t low,
                                             std::int32_t high, std::int32_t step, std::uint8_t direction) {
  auto inBand = [&](std::int32_t onLayer, const TCellName& c) {
    if (onLayer != layer) return false;
    if (direction == 0) return !c.rowAbs && c.row > first && c.col >= low && c.col <= high;
    // The row of a name counts from 1 and the band from 0, hence the - 1; columns count from 0 on
    // both sides.
    return !c.colAbs && c.col >= first && c.row - 1 >= low && c.row - 1 <= high;
  };
  auto moved = [&](TCellName c) {
    if (direction == 0) c.row += step;
    else c.col += step;
    return c.Text();
  };
  auto isLayer = [&](const TTok& t, std::int32_t& index) { return LayerOf(*this, t, index); };
  for (vlist::CListElem* l = exprList.first; l; l = l->next) {
    auto* e = static_cast<CExprListElem2*>(l);
    std::string s = e->formula;
    TRefScan scan(s);
    std::int32_t cur = e->layer;
    bool changed = false;
    bool skip = false;
    TTok t;
    while (!skip && scan.Next(t)) {
      if (t.kind != vtape::tkIdentifier) continue;
      std::int32_t named = 0;
      if (isLayer(t, named)) {
        cur = named;
        continue;
      }
      TCellName c1;
      if (!ParseCell(t, c1)) continue;
      // The token after the cell name decides between a single cell and an area, so it must be
      // read ahead. If it is no separator it is pushed back below, since it may matter to the scan
      // itself.
      TTok sep;
      if (scan.Next(sep) && (sep.kind == vtape::tkColon || sep.kind == vtape::tkRange)) {
        // An area: its second end, perhaps on a named layer.
        TTok end;
        TTok second;
        std::string layerPart;
        std::int32_t secondLayer = e->layer;
        bool ok = scan.Next(second);
        end = second;
        if (ok && isLayer(second, named)) {
          TTok point;
          if (!scan.Next(point) || point.kind != vtape::tkPoint) {
            // A layer name without "." ends no reference: this formula
            // stays as it is.
            skip = true;
            break;
          }
          layerPart = second.text + ".";
          secondLayer = named;
          ok = scan.Next(second);
          end = second;
        }
        TCellName c2;
        const bool cell = ok && ParseCell(second, c2);
        if (cell && inBand(secondLayer, c2)) {
          // An area changes when its second end lies in the band; the first end then moves too if
          // it is inside, and is written back unchanged if not. With columns 0 to 0, first 4 and
          // step 2, A1:A10 becomes A1:A12. If the second end is outside, the whole area stays,
          // whatever its first end.
          const std::string area = (inBand(cur, c1) ? moved(c1) : c1.Text()) + ":" + layerPart + moved(c2);
          scan.Replace(t.start, end.end, area);
          changed = true;
        } else if (ok && !cell) {
          // The second end may be something else, such as a function call; pushed back, it is
          // scanned like any other token.
          scan.PushBack(second);
        }
      } else {
        // A kind of 0 means the text ended after the cell name and there is no token to return.
        if (sep.kind != 0) scan.PushBack(sep);
        if (inBand(cur, c1)) {
          scan.Replace(t, moved(c1));
          changed = true;
        }
      }
      cur = e->layer;
    }
    // Replacements went into the copy s. When the scan gave up, leaving here drops those already
    // made, so no half-changed formula is stored.
    if (skip || !changed) continue;
    ClearPMatrix(e);
    Reparse(*this, *e, s, false);
  }
}

// --- Element moves --------------------------------------------------------------------------------

namespace {

// Walks the list: remove(e) unlinks the element (its tree disposed, the
// element kept), otherwise move(e) may change its place.
template <class FRemove, class FMove>
void MoveElements(CTableExprEngine& engine, FRemove remove, FMove move) {
  vlist::CListElem* l = engine.exprList.first;
  while (l) {
    auto* e = static_cast<CExprListElem2*>(l);
    // The next link is read before the element may be unlinked, because its own links cannot be
    // relied on afterwards.
    l = l->next;
    if (remove(*e)) {
      engine.ClearPMatrix(e);
      engine.DisposeExpression(e->tree);
      if (engine.exprList.Locate(e)) engine.exprList.Remove();
      // The element has no tree any more, so the engine must not go on treating it as the formula
      // at work.
      if (engine.current == e) engine.current = nullptr;
    } else {
      move(*e);
    }
  }
}

bool Between(std::int32_t x, std::int32_t a, std::int32_t b) { return x >= a && x <= b; }

}  // namespace

namespace {
// Elements of the layer whose row (or column) lies in first .. last go;
// those past last move by delta.
void Renumber(CTableExprEngine& engine, std::int32_t layer, bool columns, std::int32_t first, std::int32_t last,
              std::int32_t delta) {
  // Returns a reference, so the same helper both tests the row or column and changes it.
  auto place = [columns](CExprListElem2& e) -> std::int32_t& { return columns ? e.col : e.row; };
  MoveElements(engine, [&](CExprListElem2& e) { return e.layer == layer && Between(place(e), first, last); },
               [&](CExprListElem2& e) {
                 if (e.layer == layer && place(e) > last) place(e) += delta;
               });
}
}  // namespace

void CTableExprEngine::InsertRows(std::int32_t layer, std::int32_t first, std::int32_t count) {
  // The range first .. first - 1 is empty, so nothing is removed and what lies from first on
  // moves. With first 3 and count 2, row 3 becomes 5 and row 2 stays.
  Renumber(*this, layer, false, first, first - 1, count);
}

void CTableExprEngine::DeleteRows(std::int32_t layer, std::int32_t first, std::int32_t last) {
  // The rows behind the gap move up by its size: deleting rows 2 to 4 gives a step of -3, and row
  // 5 becomes 2.
  Renumber(*this, layer, false, first, last, -(last - first + 1));
}

void CTableExprEngine::InsertCols(std::int32_t layer, std::int32_t first, std::int32_t count) {
  Renumber(*this, layer, true, first, first - 1, count);
}

void CTableExprEngine::DeleteCols(std::int32_t layer, std::int32_t first, std::int32_t last) {
  Renumber(*this, layer, true, first, last, -(last - first + 1));
}

// Makes room for a block. With direction 0 the elements in its columns from row on go down by
// nRows; with 1 those in its rows from col on go right by nCols. An element at the block's first
// cell moves too, and other directions move nothing.
void CTableExprEngine::InsertXArea(std::int32_t layer, std::int32_t row, std::int32_t col, std::int32_t nRows,
                                   std::int32_t nCols, std::uint8_t direction) {
  MoveElements(*this, [](CExprListElem2&) { return false; },
               [&](CExprListElem2& e) {
                 if (e.layer != layer) return;
                 if (direction == 0 && e.row >= row && Between(e.col, col, col + nCols - 1)) e.row += nRows;
                 if (direction == 1 && e.col >= col && Between(e.row, row, row + nRows - 1)) e.col += nCols;
               });
}

namespace {
// The elements of a block go; those below it (or right of it) in its
// columns (or rows) close the gap.
void DeleteBlock(CTableExprEngine& engine, std::int32_t layer, std::int32_t row, std::int32_t col,
                 std::int32_t nRows, std::int32_t nCols, bool horizontal) {
  auto rows = [&](const CExprListElem2& e) { return Between(e.row, row, row + nRows - 1); };
  auto cols = [&](const CExprListElem2& e) { return Between(e.col, col, col + nCols - 1); };
  MoveElements(engine, [&](CExprListElem2& e) { return e.layer == layer && rows(e) && cols(e); },
               [&](CExprListElem2& e) {
                 if (e.layer != layer) return;
                 // Elements inside the block are taken by the remove test first. What is left in
                 // these columns with a greater row therefore lies below the block, and comparing
                 // with its first row is enough.
                 if (!horizontal && e.row > row && cols(e)) e.row -= nRows;
                 if (horizontal && e.col > col && rows(e)) e.col -= nCols;
               });
}
}  // namespace

void CTableExprEngine::DeleteVArea(std::int32_t layer, std::int32_t row, std::int32_t col, std::int32_t nRows,
                                   std::int32_t nCols) {
  DeleteBlock(*this, layer, row, col, nRows, nCols, false);
}

void CTableExprEngine::DeleteHArea(std::int32_t layer, std::int32_t row, std::int32_t col, std::int32_t nRows,
                                   std::int32_t nCols) {
  DeleteBlock(*this, layer, row, col, nRows, nCols, true);
}

// --- Layers ---------------------------------------------------------------------------------------

namespace {
// Every tree built again from its text and the table evaluated.
void Rebuild(CTableExprEngine& engine) {
  // The order matters: tree nodes refer to entries of values by index, so the trees go before the
  // value table is emptied. Parsing then fills it again, and the evaluation needs the new trees.
  engine.DisposeExpressions();
  engine.values.DisposeValue();
  engine.values.Init();
  engine.MakeExprList();
  engine.EvaluateAll();
}
}  // namespace

// Raises the layer index of the elements from the new layer on. The rebuild parses the texts again
// so that layer names lead to the new indexes. It also moves the table's position, which Push and
// Pop keep for the caller.
void CTableExprEngine::InsertLayer(std::int32_t layer) {
  if (table) table->Push();
  for (vlist::CListElem* l = exprList.first; l; l = l->next) {
    auto* e = static_cast<CExprListElem2*>(l);
    if (e->layer >= layer) ++e->layer;
  }
  Rebuild(*this);
  if (table) table->Pop();
}

// Elements of the layer are unlinked and freed, not kept as in MoveElements, and those on higher
// layers drop by one. The array result and the tree go before the element that holds them.
void CTableExprEngine::DeleteLayer(std::int32_t layer) {
  vlist::CListElem* l = exprList.first;
  while (l) {
    auto* e = static_cast<CExprListElem2*>(l);
    l = l->next;
    if (e->layer == layer) {
      ClearPMatrix(e);
      DisposeExpression(e->tree);
      if (exprList.Locate(e)) exprList.Remove();
      FreeElem(e);
    } else if (e->layer > layer) {
      --e->layer;
    }
  }
  Rebuild(*this);
}

// Swaps the two indexes; layers between them keep theirs. With a 0 and b 2, layer 1 stays. The
// "else" keeps an element just moved to b from being moved straight back.
void CTableExprEngine::MoveLayer(std::int32_t a, std::int32_t b) {
  for (vlist::CListElem* l = exprList.first; l; l = l->next) {
    auto* e = static_cast<CExprListElem2*>(l);
    if (e->layer == a) e->layer = b;
    else if (e->layer == b) e->layer = a;
  }
  Rebuild(*this);
}

// Changes the layer name in macro texts and formula texts; nothing is parsed again here. Names are
// compared in upper case and a leading "$" is kept. From "Sheet1" to "Data", "=$Sheet1.A1+Sheet1"
// becomes "=$Data.A1+Sheet1", since the last name has no point behind it.
void CTableExprEngine::RenameLayer(std::uint32_t oldHigh, const char* oldName, std::uint32_t newHigh,
                                   const char* newName) {
  const std::string from = UpperText(Trim(Bounded(oldHigh, oldName, kLayerNameMax)));
  const std::string to = Bounded(newHigh, newName);
  if (from.empty()) return;
  auto rename = [&](std::string& s) {
    TRefScan scan(s);
    TTok t;
    while (scan.NextIdentifier(t)) {
      std::string name = UpperText(Trim(t.text));
      const bool dollar = !name.empty() && name[0] == '$';
      if (dollar) name.erase(0, 1);
      if (name != from) continue;
      // Only a layer-qualified reference: a constant or macro of the same
      // name keeps its meaning.
      TTok point;
      if (!scan.Next(point)) break;
      // Pushed back before it is tested, because the token may itself be an identifier that the
      // loop has to look at. After a replacement the point is simply read again from the new text.
      scan.PushBack(point);
      if (point.kind != vtape::tkPoint) continue;
      scan.Replace(t, (dollar ? "$" : "") + to);
    }
  };
  vtree::CAVLTreeElem* x = nullptr;
  for (bool ok = macros.GetFirst(x); ok && x; ok = macros.GetNext(x, x)) {
    auto* m = static_cast<CConstTreeElem*>(x);
    if (m->value.type != vtString || !m->value.str) continue;
    std::string s = m->value.str;
    rename(s);
    PutText(kStringHigh, m->value.str, s.c_str());
  }
  for (vlist::CListElem* l = exprList.first; l; l = l->next) {
    auto* e = static_cast<CExprListElem2*>(l);
    std::string s = e->formula;
    rename(s);
    // A longer layer name can push the formula over its limit. The old text then stays and the
    // element is marked as an error.
    if (!PutBack(s, kFormulaHigh, e->formula)) Broken(*e);
  }
}

// --- Macros ---------------------------------------------------------------------------------------

namespace {

// The macro text of a name: from the editor's lines ("NAME = text") or
// from the engine's macro tree.
bool FindMacroText(CTableExprEngine& engine, vcont::CListBox* box, const std::string& name, std::string& text) {
  // With a list box its lines alone count: a name missing there is not looked up in the engine.
  // The name must come in upper case, as the lines are compared in that form, and the first match
  // wins.
  if (box) {
    static constexpr char kSeparators[] = " =";
    for (std::int32_t i = 1; i <= box->Count(); ++i) {
      const std::string line = box->GetString(i).substr(0, kListLineMax);
      char item[kListLineMax + 1];
      rtbase::StrItem(kListLineMax, item, std::uint32_t(line.size()), line.c_str(), 1, kSeparators, 0);
      if (UpperText(Trim(item)) != name) continue;
      rtbase::StrItem(kListLineMax, item, std::uint32_t(line.size()), line.c_str(), 1, kSeparators, 1);
      text = item;
      return true;
    }
    return false;
  }
  const std::int32_t atom = engine.ownFrame.atoms.GetAtom(std::uint32_t(name.size() - 1), name.c_str());
  if (atom < 0) return false;
  TExprTreeRecord node;
  if (!engine.IsMacro(std::uint32_t(atom), &node) || node.value.type != vtString || !node.value.str) return false;
  text = node.value.str;
  return true;
}

// Replaces each macro name by its text, expanding that text first through a call to itself. The
// list open holds the names being expanded: if M1 is "M2+1" and M2 is "M1*2", then M1 opens M2,
// which finds M1 open, and the result is false. A name is taken off when done, so "=M1+M1" is
// allowed.
bool Expand(CTableExprEngine& engine, std::int32_t layer, std::int32_t row, std::int32_t col, vcont::CListBox* box,
            std::string& s, std::vector<std::string>& open) {
  TRefScan scan(s);
  TTok t;
  while (scan.NextIdentifier(t)) {
    const std::string name = UpperText(Trim(t.text));
    std::string text;
    if (name.empty() || !FindMacroText(engine, box, name, text)) continue;
    // A macro that reaches itself, or too deep a nesting.
    if (std::find(open.begin(), open.end(), name) != open.end() || std::int32_t(open.size()) >= kMacroDepth)
      return false;
    char buffer[kStringBlock];
    PutText(kStringHigh, buffer, text.c_str());
    // Stored macro texts hold relative cell names, so they are turned into names for this cell
    // before their own macros are looked up.
    engine.ConvertMacroToAbs(layer, row, col, kStringHigh, buffer);
    std::string inner = buffer[0] == '=' ? std::string(buffer) : "=" + std::string(buffer);
    open.push_back(name);
    if (!Expand(engine, layer, row, col, box, inner, open)) return false;
    open.pop_back();
    // The "=" was put in front for the inner scan and must not land in the middle of the outer
    // formula.
    inner.erase(0, 1);
    scan.Replace(t, inner);
  }
  return true;
}

// Cell names moved between the stored (relative) form and a cell's.
void ConvertMacro(std::int32_t row, std::int32_t col, bool toRelative, std::uint32_t high, char* text) {
  std::string s = Bounded(high, text);
  if (s.empty() || s[0] != '=') s.insert(0, "=");
  TRefScan scan(s);
  TTok t;
  while (scan.Next(t)) {
    TCellName c;
    if (!ParseCell(t, c)) continue;
    if (toRelative) {
      if (!c.rowAbs) c.row += sw_dlg::kMaxRows - row;
      if (!c.colAbs) c.col += sw_dlg::kMaxColumns - col;
    } else {
      if (c.rowAbs && c.colAbs) continue;
      if (!c.rowAbs) c.row += row - sw_dlg::kMaxRows;
      if (!c.colAbs) c.col += col - sw_dlg::kMaxColumns;
    }
    scan.Replace(t, c.Text());
  }
  // Removes the first "=", whether it was added above or came with the text, so the result has
  // none.
  s.erase(0, 1);
  dv_grid_text::Put(s, high, text);
}

}  // namespace

bool CTableExprEngine::ExpandMacro(std::int32_t layer, std::int32_t row, std::int32_t col, vcont::CListBox* box,
                                   std::uint32_t high, char* text) {
  // The work is done on a copy, so when a macro reaches itself or nests too deeply the caller's
  // text is unchanged.
  std::string s = Bounded(high, text);
  std::vector<std::string> open;
  if (!Expand(*this, layer, row, col, box, s, open)) return false;
  dv_grid_text::Put(s, high, text);
  return true;
}

void CTableExprEngine::ConvertMacroToRel(std::int32_t, std::int32_t row, std::int32_t col, std::uint32_t high,
                                         char* text) {
  ConvertMacro(row, col, true, high, text);
}

void CTableExprEngine::ConvertMacroToAbs(std::int32_t, std::int32_t row, std::int32_t col, std::uint32_t high,
                                         char* text) {
  ConvertMacro(row, col, false, high, text);
}

// Returns 1 when the text directly names the given macro and the engine already knows that macro.
// A circle through other macros is not seen here; Expand detects it.
std::uint8_t CTableExprEngine::RecurenceMacro(std::uint32_t nameHigh, const char* name, std::uint32_t high,
                                              const char* text) {
  const std::string wanted = UpperText(Bounded(nameHigh, name));
  std::string s = Bounded(high, text);
  TRefScan scan(s);
  TTok t;
  while (scan.NextIdentifier(t)) {
    const std::string up = UpperText(t.text);
    if (up != wanted) continue;
    const std::int32_t atom = ownFrame.atoms.GetAtom(std::uint32_t(up.size() - 1), up.c_str());
    TExprTreeRecord node;
    if (atom >= 0 && IsMacro(std::uint32_t(atom), &node)) return 1;
  }
  return 0;
}

// Tries a text as a formula at the given cell without storing anything. It gives 0 when expansion
// or parsing fails, and code is then left untouched. On success code is the root node's code, read
// before the tree is disposed.
std::uint8_t CTableExprEngine::TestMacro(std::int32_t layer, std::int32_t row, std::int32_t col,
                                         vcont::CListBox* box, std::uint32_t high, const char* text,
                                         std::uint32_t& code) {
  char buffer[kWorkHigh + 1];
  dv_grid_text::Put(Bounded(high, text), kWorkHigh, buffer);
  if (!ExpandMacro(layer, row, col, box, kWorkHigh, buffer)) return 0;
  char msg[81];
  TExprTreeRecord* tree = ParseFormula(buffer, layer, 80, msg);
  std::uint32_t error = 0;
  vtape::TToken t;
  reader.ReadToken(error, t, false);
  if (!tree) return 0;
  code = tree->code;
  DisposeExpression(tree);
  return 1;
}

// Brings over the constants and macros that a formula text names, for a formula taken from another
// engine. Just this text is scanned: names inside a copied macro are not followed.
void CTableExprEngine::CopyElements(std::uint32_t high, const char* text, CTableExprEngine& source) {
  std::string s = Bounded(high, text);
  TRefScan scan(s);
  TTok t;
  while (scan.NextIdentifier(t)) {
    const std::string up = UpperText(t.text);
    const std::uint32_t n = std::uint32_t(up.size() - 1);
    const std::int32_t atom = source.ownFrame.atoms.GetAtom(n, up.c_str());
    // A name this engine already has keeps its own meaning here, even if the source defines it
    // differently.
    if (atom < 0 || ownFrame.atoms.GetAtom(n, up.c_str()) != -1) continue;
    char name[kAtomNameMax + 1];
    source.ownFrame.atoms.GetAtomNameA(std::uint32_t(atom), kAtomNameMax, name);
    // The highest index of the name; an empty name is counted as length 1 so that the subtraction
    // cannot wrap around.
    const std::uint32_t nameHigh = std::uint32_t(std::max<std::size_t>(std::strlen(name), 1) - 1);
    char msg[81];
    TExprTreeRecord node;
    if (source.IsConst(std::uint32_t(atom))) {
      TValue v;
      source.GetConst(std::uint32_t(atom), v);
      AddConst(80, msg, nameHigh, name, v);
      FreeValueString(v);
    } else if (source.IsMacro(std::uint32_t(atom), &node)) {
      TValue v;
      source.GetMacro(std::uint32_t(atom), v);
      AddMacro(80, msg, nameHigh, name, v);
    }
  }
}

}  // namespace sw_expr
