// The formula engine's part of the table file, chunk "t011" with the named
// constants ("t012"), the macros ("t015") and the formulas ("t016"), and
// copying an engine.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/bfstream.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/gr_const.h"
#include "expr_tables.h"

namespace sw_expr {

namespace {

inline constexpr std::uint32_t kNameHigh = 80;
inline constexpr std::uint32_t kChunkHead = 12;     // identifier, end, count
inline constexpr std::uint32_t kLineEnd = 2;        // CR LF
inline constexpr std::uint32_t kFormulaFixed = 14;  // line end and three words

// Bytes of a value of the type in the chunk; text values are lines. -1 for
// a type the chunk does not hold.
std::int32_t ValueBytes(std::uint32_t type, std::uint32_t shortWidth) {
  switch (type) {
    case vtBoolean: case vtByte: return 1;
    case vtCardinal: case vtInteger: return std::int32_t(shortWidth);
    case vtLongCard: case vtLongInt: case vtShortReal: return 4;
    case vtReal: return 8;
    default: return -1;
  }
}

std::string NameOf(CTableExprEngine& e, std::uint32_t atom) {
  char name[kNameHigh + 1];
  e.ownFrame.atoms.GetAtomNameA(atom, kNameHigh, name);
  return name;
}

template <class F>
void EachValue(vtree::CAVLTree& tree, F f) {
  vtree::CAVLTreeElem* x = nullptr;
  for (bool ok = tree.GetFirst(x); ok && x; ok = tree.GetNext(x, x)) f(*static_cast<CConstTreeElem*>(x));
}

std::uint32_t ValueSize(const TValue& v) {
  if (v.type == vtString) return (v.str ? std::uint32_t(std::strlen(v.str)) : 0) + kLineEnd;
  const std::int32_t n = ValueBytes(v.type, 2);
  return n < 0 ? 0 : std::uint32_t(n);
}

std::uint32_t TreeSizeOf(CTableExprEngine& e, vtree::CAVLTree& tree, std::uint32_t& count) {
  count = 0;
  std::uint32_t n = 0;
  EachValue(tree, [&](CConstTreeElem& c) {
    ++count;
    n += std::uint32_t(NameOf(e, c.atom).size()) + 6 + ValueSize(c.value);
  });
  return count ? kChunkHead + n : 0;
}

bool WriteValue(vstream::CStream& s, const TValue& v) {
  s.WrCard32(v.type);
  switch (v.type) {
    case vtBoolean: case vtByte: s.WrCard8(std::uint8_t(v.word)); break;
    case vtCardinal: case vtInteger: s.WrCard16(std::uint16_t(v.word)); break;
    case vtLongCard: case vtLongInt: s.WrCard32(v.word); break;
    case vtShortReal: s.WrReal(v.single); break;
    case vtReal: s.WrLngReal(v.real); break;
    case vtString:
      if (v.str) s.WrStr(std::uint32_t(std::strlen(v.str)), v.str);
      s.WrLn();
      break;
    default: break;
  }
  return s.IOresult() == 0;
}

bool WriteTree(CTableExprEngine& e, vstream::CStream& s, vtree::CAVLTree& tree, const gr_const::TStr3_& id) {
  std::uint32_t count = 0;
  const std::uint32_t size = TreeSizeOf(e, tree, count);
  if (count == 0) return true;
  const std::uint32_t start = s.GetPos();
  s.WrBin(4, id.data(), 4);
  s.WrCard32(start + size);
  s.WrCard32(count);
  if (s.IOresult() != 0) return false;
  bool ok = true;
  EachValue(tree, [&](CConstTreeElem& c) {
    if (!ok) return;
    const std::string name = NameOf(e, c.atom);
    s.WrStr(std::uint32_t(name.size()), name.c_str());
    s.WrLn();
    ok = s.IOresult() == 0 && WriteValue(s, c.value);
  });
  return ok;
}

// One named value as read: its name and value (a text owns its block).
struct TNamed {
  std::string name;
  TValue value;
};

void FreeNamed(std::vector<TNamed>& v) {
  for (TNamed& n : v) FreeValueString(n.value);
  v.clear();
}

// The entries of a "t012" or "t015" chunk read with 2- or 4-byte short
// fields. TRUE when they end exactly at the chunk's end.
bool ReadNamed(sw_dlg::CBMemoryStream& s, std::uint32_t from, std::uint32_t end, std::uint32_t count, bool wide,
               std::uint32_t shortWidth, std::vector<TNamed>& out) {
  FreeNamed(out);
  s.Seek(from);
  for (std::uint32_t i = 0; i < count; ++i) {
    TNamed n;
    char name[kNameHigh + 1];
    const std::uint32_t before = s.GetPos();
    s.RdStrT(kNameHigh, name, wide);
    n.name = name;
    // A name that is empty or holds a zero byte is the wrong reading: the
    // high bytes of a wider field taken as the start of the next name.
    const std::uint32_t used = s.GetPos() - before;
    if (n.name.empty() || (!wide && used >= kLineEnd && used - kLineEnd <= kNameHigh && n.name.size() != used - kLineEnd))
      return false;
    n.value.type = s.RdCard32();
    if (s.IOresult() != 0 || s.GetPos() > end) return false;
    const std::uint32_t type = n.value.type;
    if (type == vtString) {
      char text[kStringHigh + 1];
      s.RdStrT(kStringHigh, text, wide);
      n.value.str = NewStringBlock(text);
    } else {
      const std::int32_t bytes = ValueBytes(type, shortWidth);
      if (bytes < 0 || std::uint32_t(bytes) > s.BytesBefore(end)) return false;
      switch (type) {
        case vtBoolean: case vtByte: n.value.word = s.RdCard8(); break;
        case vtCardinal: case vtInteger: n.value.word = shortWidth == 2 ? s.RdCard16() : s.RdCard32() & 0xFFFF; break;
        case vtLongCard: case vtLongInt: n.value.word = s.RdCard32(); break;
        case vtShortReal: n.value.single = s.RdReal(); break;
        default: n.value.real = s.RdLngReal(); break;
      }
    }
    out.push_back(n);
    if (s.IOresult() != 0 || s.GetPos() > end) return false;
  }
  return s.GetPos() == end;
}

// A named-value chunk after its identifier: its entries, read with 2-byte
// short fields or, when those do not end at the chunk's end, 4-byte ones;
// nothing when neither fits. The stream ends at the chunk's end.
void ReadNamedChunk(sw_dlg::CBMemoryStream& s, bool wide, std::vector<TNamed>& out) {
  const std::uint32_t start = s.GetPos() - 4;
  const std::uint32_t end = s.RdCard32();
  const std::uint32_t count = s.RdCard32();
  if (s.IOresult() != 0 || end < start + kChunkHead || end > s.Size()) {
    s.Seek(s.Size());
    return;
  }
  const std::uint32_t from = s.GetPos();
  // Every entry takes at least a line end, a type and one byte.
  if (count <= (end - from) / 7 &&
      !ReadNamed(s, from, end, count, wide, 2, out) && !ReadNamed(s, from, end, count, wide, 4, out))
    FreeNamed(out);
  s.Seek(end);
}

bool ReadId(sw_dlg::CBMemoryStream& s, char (&id)[4]) { return s.RdBin(4, id, 4) == 4 && s.IOresult() == 0; }
bool Is(const char (&id)[4], const gr_const::TStr3_& want) { return std::memcmp(id, want.data(), 4) == 0; }

}  // namespace

std::uint32_t CTableExprEngine::TreeSize(vtree::CAVLTree& tree, std::uint32_t& count) {
  return TreeSizeOf(*this, tree, count);
}

std::uint32_t CTableExprEngine::DocSize() {
  std::uint32_t count = 0;
  std::uint32_t n = 8 + TreeSize(ownFrame.consts, count) + TreeSize(macros, count) + kChunkHead;
  for (vlist::CListElem* l = exprList.first; l; l = l->next)
    n += std::uint32_t(std::strlen(static_cast<CExprListElem2*>(l)->formula)) + kFormulaFixed;
  return n;
}

std::uint8_t CTableExprEngine::SaveDoc(vstream::CStream& s) {
  // Stored in an order of recalculation.
  if (!orderValid) SortExprList();
  const std::uint32_t end = s.GetPos() + DocSize();
  s.WrBin(4, gr_const::cExprId.data(), 4);
  s.WrCard32(end);
  if (s.IOresult() != 0) return 0;
  if (!WriteTree(*this, s, ownFrame.consts, gr_const::cConstId)) return 0;
  if (!WriteTree(*this, s, macros, gr_const::cMacroId)) return 0;
  std::uint32_t count = 0;
  for (vlist::CListElem* l = exprList.first; l; l = l->next) ++count;
  s.WrBin(4, gr_const::cFormulaId.data(), 4);
  s.WrCard32(end);
  s.WrCard32(count);
  if (s.IOresult() != 0) return 0;
  for (vlist::CListElem* l = exprList.first; l; l = l->next) {
    const auto* e = static_cast<CExprListElem2*>(l);
    s.WrStr(std::uint32_t(std::strlen(e->formula)), e->formula);
    s.WrLn();
    s.WrCard32(std::uint32_t(e->layer));
    s.WrCard32(std::uint32_t(e->row));
    s.WrCard32(std::uint32_t(e->col));
    if (s.IOresult() != 0) return 0;
  }
  return 1;
}

std::uint8_t CTableExprEngine::OpenDoc(sw_dlg::CBMemoryStream& s, std::uint32_t version) {
  ClearExpression();
  const bool wide = gr_const::WideTexts(version);
  const std::uint32_t end = s.RdCard32();
  char id[4];
  if (s.IOresult() != 0 || !ReadId(s, id)) return 0;
  char msg[81];
  std::vector<TNamed> named;
  if (Is(id, gr_const::cConstId)) {
    ReadNamedChunk(s, wide, named);
    for (TNamed& n : named)
      if (!n.name.empty()) AddConst(80, msg, std::uint32_t(n.name.size() - 1), n.name.c_str(), n.value);
    FreeNamed(named);
    if (!ReadId(s, id)) return 0;
  }
  if (Is(id, gr_const::cMacroId)) {
    ReadNamedChunk(s, wide, named);
    for (TNamed& n : named)
      if (n.value.type == vtString && !n.name.empty()) AddMacro(80, msg, std::uint32_t(n.name.size() - 1), n.name.c_str(), n.value);
    FreeNamed(named);
    if (!ReadId(s, id)) return 0;
  }
  if (!Is(id, gr_const::cFormulaId)) return 0;
  const std::uint32_t formulasEnd = s.RdCard32();
  const std::uint32_t count = s.RdCard32();
  if (s.IOresult() != 0) return 0;
  const std::uint32_t limit = std::min(std::max(end, formulasEnd), s.Size());
  if (count > s.BytesBefore(limit) / kFormulaFixed) return 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    char text[kStringHigh + 1];
    s.RdStrT(kStringHigh, text, wide);
    const std::uint32_t layer = s.RdCard32(), row = s.RdCard32(), col = s.RdCard32();
    if (s.IOresult() != 0 || s.GetPos() > limit) return 0;
    // A formula off the sheet would place the storage there.
    if (layer < 1 || layer > sw_dta::kMaxLayers || row > std::uint32_t(sw_dta::kMaxRow) ||
        col > std::uint32_t(sw_dta::kMaxCol))
      continue;
    CExprListElem2* e = NewElem();
    PutText(255, e->formula, text);
    e->layer = std::int32_t(layer);
    e->row = std::int32_t(row);
    e->col = std::int32_t(col);
    exprList.Append(e);
  }
  orderValid = 1;
  if (end >= s.GetPos() && end <= s.Size()) s.Seek(end);
  return 1;
}

void CTableExprEngine::ClearExpression() {
  DisposeAllData();
  values.DisposeValue();
  values.Init();
}

void CTableExprEngine::CopyData(CTableExprEngine& source) {
  if (&source == this) return;
  ClearExpression();
  char msg[81];
  EachValue(source.ownFrame.consts, [&](CConstTreeElem& c) {
    const std::string name = NameOf(source, c.atom);
    if (!name.empty()) AddConst(80, msg, std::uint32_t(name.size() - 1), name.c_str(), c.value);
  });
  EachValue(source.macros, [&](CConstTreeElem& c) {
    const std::string name = NameOf(source, c.atom);
    if (!name.empty()) AddMacro(80, msg, std::uint32_t(name.size() - 1), name.c_str(), c.value);
  });
  for (vlist::CListElem* l = source.exprList.first; l; l = l->next) {
    const auto* from = static_cast<CExprListElem2*>(l);
    CExprListElem2* e = NewElem();
    e->kind = from->kind;
    e->layer = from->layer;
    e->row = from->row;
    e->col = from->col;
    PutText(255, e->formula, from->formula);
    exprList.Append(e);
  }
}

}  // namespace sw_expr
