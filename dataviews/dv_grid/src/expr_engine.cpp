// The formula engine's life: construction, Init, Clear, Done, the private
// pool of nodes and list elements with the handles cells use for their
// formula's element, the frames, and the module initialisers of sw_expr and
// sw_dta.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "dv_grid/expr_engine.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/sw_comp.h"
#include "dv_grid/texts.h"
#include "expr_tables.h"
#include "rtbase/random.h"
#include "rtbase/storage.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/vwin_module.h"

namespace sw_expr {

// ownFrame is on the frame list from the start, which is why PopStackFrame can insist that one
// frame remains. Its atoms take their numbers from sharedCounter, as those of each pushed frame
// do.
CTableExprEngine::CTableExprEngine() {
  ownFrame.atoms.counter = &sharedCounter;
  frames.Append(&ownFrame);
  rtbase::Randomize();
}

// Done runs only while the pool is active, so an engine that was already ended, or never
// initialised, skips it.
CTableExprEngine::~CTableExprEngine() {
  if (poolActive_) Done();
  frames.Reset();
}

void CTableExprEngine::Init(sw_dta::CDataTable* t, sw_dta::CLayerList* layers, sw_comp::CCompiler* h,
                            view::CEventHandler* notify) {
  table = t;
  layerList = layers;
  host = h;
  notifyView = notify;
  // The storage asks where an array member's formula is anchored.
  if (table)
    table->arrayAnchor = [this](std::uint32_t ref, std::int32_t& l, std::int32_t& r, std::int32_t& c) {
      // ref is the handle a cell stores, not a pointer. When its element is gone the lookup yields
      // null, and the anchor outputs stay as they were.
      const CExprListElem2* e = ElemOfRef(ref);
      if (!e) return false;
      l = e->layer;
      r = e->row;
      c = e->col;
      return true;
    };
  values.Init();
  MemInit();
  DefineBuiltIns();
  orderValid = 1;
}

// The number after msg is the highest index of the name, not its length: 1 for "PI", 0 for "E".
void CTableExprEngine::DefineBuiltIns() {
  char msg[81];
  TValue v;
  SetValueLongReal(v, 3.141592653589793);
  AddConst(80, msg, 1, "PI", v);
  SetValueLongReal(v, 2.718281828459045);
  AddConst(80, msg, 0, "E", v);
}

// Drops constants, macros and expressions together. Clear therefore calls DefineBuiltIns again
// afterwards.
void CTableExprEngine::DisposeAllData() {
  ownFrame.DeallocateData();
  macros.DisposeTree();
  DisposeExpressions();
}

void CTableExprEngine::MemDisposeList(vlist::CList& list) {
  while (list.first) {
    auto* e = static_cast<CExprListElem2*>(list.first);
    // The list is moved on before the element is freed, because its next field lies in the memory
    // FreeElem gives back.
    list.first = e->next;
    FreeElem(e);
  }
  // FreeElem does not unlink anything, so the rest of the list's fields are brought in line with
  // the empty first here.
  list.Reset();
}

// Empties the engine but keeps table, host, view and pool. The handle counter runs on, so a handle
// left in a cell cannot match an element made later.
void CTableExprEngine::Clear() {
  DisposeAllData();
  MemDisposeList(exprList);
  values.DisposeValue();
  values.Init();
  DefineBuiltIns();
  orderValid = 1;
}

// The elements must go before MemDone: their deps are freed straight through StorageFree and are
// not in pool_, so releasing the pool alone would lose them.
void CTableExprEngine::Done() {
  DisposeAllData();
  MemDisposeList(exprList);
  values.DisposeValue();
  // The hook captured this engine, so the table must not keep it once the engine is done.
  if (table) table->arrayAnchor = nullptr;
  // The table goes with its view: a second Done finds nothing to let go.
  table = nullptr;
  notifyView = nullptr;
  host = nullptr;
  MemDone();
  orderValid = 1;
}

// --- Pool -----------------------------------------------------------------------------------------

void CTableExprEngine::MemInit() {
  MemDone();
  poolActive_ = true;
}

// Gives back raw blocks without looking at what they hold. nextHandle_ is left as it is, so a
// later pool does not hand out the old handles again.
void CTableExprEngine::MemDone() {
  for (void* p : pool_) {
    void* q = p;
    rtbase::StorageFree(q);
  }
  pool_.clear();
  handles_.clear();
  poolActive_ = false;
}

void* CTableExprEngine::MemAlloc(std::size_t size) {
  void* p = nullptr;
  rtbase::StorageAllocate(p, size);
  pool_.insert(p);
  return p;
}

// A pointer that did not come from this pool is not freed, only set to null, as every other
// pointer is on return.
void CTableExprEngine::MemFree(void*& p) {
  if (!p) return;
  if (pool_.erase(p)) rtbase::StorageFree(p);
  p = nullptr;
}

// The node records where the reader stands now, and SetError later reports faults at that
// position. Allocate it while the token it stands for is still the current one.
TExprTreeRecord* CTableExprEngine::TreeAlloc() {
  auto* n = new (MemAlloc(sizeof(TExprTreeRecord))) TExprTreeRecord();
  n->code = ncUnset;
  n->pos = reader.GetTokenPosition().Offset;
  return n;
}

// The element is registered under its handle but not linked; the caller appends it to a list.
CExprListElem2* CTableExprEngine::NewElem() {
  auto* e = new (MemAlloc(sizeof(CExprListElem2))) CExprListElem2();
  // Handles are never reused while the pool lives; 0 is no element.
  if (nextHandle_ == 0) ++nextHandle_;
  e->handle = nextHandle_++;
  handles_[e->handle] = e;
  return e;
}

// Releases all that hangs on the element but does not take it off its list; that is up to the
// caller.
void CTableExprEngine::FreeElem(CExprListElem2*& e) {
  if (!e) return;
  DisposeExpression(e->tree);
  if (e->deps) rtbase::StorageFree(e->deps);
  // From here on a cell that still holds the handle gets null from ElemOfRef instead of a pointer
  // to freed memory.
  handles_.erase(e->handle);
  // EvaluateAnyExpression writes its error into current, which would otherwise point at the freed
  // element.
  if (current == e) current = nullptr;
  e->tag = 0;
  void* p = e;
  MemFree(p);
  e = nullptr;
}

CExprListElem2* CTableExprEngine::ElemOfRef(std::uint32_t ref) const {
  const auto it = handles_.find(ref);
  return it == handles_.end() ? nullptr : it->second;
}

// --- Snapshots for the cell undo -----------------------------------------------------------------

std::uint8_t CTableExprEngine::Undo(gr_dta::CHeap& heap, std::int32_t layer, std::int32_t r1, std::int32_t c1,
                                    std::int32_t r2, std::int32_t c2, sw_dta::TExprList*& snapshot) {
  // A null snapshot with result 1 means that no formula lies in the range; with result 0 it means
  // that memory ran out.
  snapshot = nullptr;
  auto inside = [&](const CExprListElem2* e) {
    return e->layer == layer && e->row >= r1 && e->row <= r2 && e->col >= c1 && e->col <= c2;
  };
  // The matches are counted first so that each block can be sized for what remains. If a block
  // held 100 records, 250 matches would give blocks of 100, 100 and 50.
  std::uint32_t left = 0;
  for (vlist::CListElem* l = exprList.first; l; l = l->next) left += inside(static_cast<CExprListElem2*>(l));
  sw_dta::TExprList* last = nullptr;
  for (vlist::CListElem* l = exprList.first; l && left > 0; l = l->next) {
    auto* e = static_cast<CExprListElem2*>(l);
    if (!inside(e)) continue;
    if (!last || last->count == sw_dta::kSnapshotRecords) {
      const std::uint32_t n = std::min(left, sw_dta::kSnapshotRecords);
      void* p = nullptr;
      if (!heap.MemAlloc(p, sw_dta::ExprListBytes(n))) {
        // All or nothing: the blocks filled so far are returned to the heap before the failure is
        // reported.
        for (sw_dta::TExprList* b = snapshot; b;) {
          void* q = b;
          b = b->next;
          heap.MemFree(q);
        }
        snapshot = nullptr;
        return 0;
      }
      auto* block = static_cast<sw_dta::TExprList*>(p);
      // The block is raw heap memory, so its count and link have to be set by hand.
      block->count = 0;
      block->next = nullptr;
      (last ? last->next : snapshot) = block;
      last = block;
    }
    sw_dta::TExprRecord& r = sw_dta::ExprRecords(last)[last->count++];
    r.layer = e->layer;
    r.row = e->row;
    r.col = e->col;
    // The text is copied, so the snapshot stays usable after the element is freed. 255 is the
    // highest index.
    PutText(255, r.formula, e->formula);
    --left;
  }
  return 1;
}

// Each formula as AddExprList enters it; the list is put in order once,
// after the last.
void CTableExprEngine::Redo(const sw_dta::TExprList* snapshot) {
  // Takes the messages of EnterFormula, which nobody reads here.
  char msg[256];
  for (const sw_dta::TExprList* b = snapshot; b; b = b->next) {
    const sw_dta::TExprRecord* r = sw_dta::ExprRecords(const_cast<sw_dta::TExprList*>(b));
    for (std::uint32_t i = 0; i < b->count; ++i)
      EnterFormula(r[i].layer, r[i].row, r[i].col, 255, r[i].formula, 255, msg, 0);
  }
  if (snapshot) SortExprList();
}

// --- Numeric conversion ---------------------------------------------------------------------------

namespace {
bool IsConvertible(std::uint32_t t) { return (t >= vtByte && t <= vtReal) || t == vtShortInt; }
// Every code but the two reals passes, so this is meaningful only after IsConvertible.
bool IsIntegerCode(std::uint32_t t) { return t != vtShortReal && t != vtReal; }
}  // namespace

std::uint8_t ConvertNumericValue(std::uint32_t msgHigh, char* msg, std::uint32_t target, TValue& v) {
  // Equal types succeed before the numeric test, so even a string "converts" to a string.
  if (v.type == target) return 1;
  if (!IsConvertible(v.type) || !IsConvertible(target)) {
    if (msg) PutText(msgHigh, msg, dv_grid_::_Type_mismatch);
    return 0;
  }
  // The source as a wide integer (extended by its signedness) or a real.
  std::int64_t i = 0;
  double d = 0;
  const bool fromReal = !IsIntegerCode(v.type);
  // The type decides how the same bits widen: 0xFFFF is 65535 as vtCardinal and -1 as vtInteger.
  switch (v.type) {
    case vtByte: i = std::uint8_t(v.word); break;
    case vtCardinal: i = std::uint16_t(v.word); break;
    case vtLongCard: i = std::uint32_t(v.word); break;
    case vtInteger: i = std::int16_t(v.word); break;
    case vtLongInt: i = std::int32_t(v.word); break;
    case vtShortInt: i = std::int8_t(v.word); break;
    case vtShortReal: d = v.single; break;
    default: d = v.real; break;
  }
  // 300.7 to vtByte is cut to 300 (0x12C), whose low byte is 44. A real that is not finite or does
  // not fit in 32 bits becomes INT32_MIN before the masks.
  if (IsIntegerCode(target)) {
    // A real is cut toward zero to 32 bits first; integers keep their low bits.
    if (fromReal) i = std::isfinite(d) && std::fabs(d) < 2147483648.0 ? std::int32_t(d) : INT32_MIN;
    std::uint32_t w = std::uint32_t(i);
    switch (target) {
      case vtByte: w &= 0xFF; break;
      case vtCardinal: w &= 0xFFFF; break;
      // Signed short values are kept zero-extended: -1 is stored as 0xFFFF, and the sign comes
      // back through the int16_t cast when the value is read.
      case vtInteger: w = std::uint16_t(w); break;
      case vtShortInt: w = std::uint8_t(w); break;
      default: break;
    }
    // The source is already in i or d, so the value can be cleared before its new content goes in.
    v.real = 0;
    v.word = w;
  } else if (target == vtShortReal) {
    const float f = fromReal ? float(d) : float(i);
    v.real = 0;
    v.single = f;
  } else {
    v.real = fromReal ? d : double(i);
  }
  v.type = target;
  return 1;
}

// --- Frames ---------------------------------------------------------------------------------------

void CTableExprEngine::PushStackFrame(CStackFrame* frame, bool initialise) {
  frame->atoms.counter = &sharedCounter;
  // PopStackFrame sets current to the first frame in the same way, so both work at the same end of
  // the list.
  frames.current = frames.first;
  frames.Insert(frame);
  if (!initialise) return;
  vtree::CAVLTreeElem* x = nullptr;
  for (bool ok = frame->vars.GetFirst(x); ok && x; ok = frame->vars.GetNext(x, x)) {
    auto* v = static_cast<CVarTreeElem*>(x);
    // A variable whose initial value is of another type keeps what it holds.
    if (v->value.type == v->initial.type) CopyTValue(v->value, v->initial);
  }
  for (bool ok = frame->arrays.GetFirst(x); ok && x; ok = frame->arrays.GetNext(x, x)) {
    auto* a = static_cast<CArrayTreeElem*>(x);
    if (a->elemType != a->initial.type || !a->storage) continue;
    for (std::int32_t i = 0; i < a->count; ++i) {
      if (a->elemType == vtBoolean) static_cast<std::uint8_t*>(a->storage)[i] = a->initial.byte;
      else if (a->elemType == vtReal) static_cast<double*>(a->storage)[i] = a->initial.real;
      else {
        // Each element owns its block, so the old one is freed and the initial text is duplicated
        // per element rather than shared.
        char*& s = static_cast<char**>(a->storage)[i];
        FreeStringBlock(s);
        if (a->initial.str) s = NewStringBlock(a->initial.str);
      }
    }
  }
}

void CTableExprEngine::PopStackFrame() {
  // The last frame is the engine's own and is never removed.
  if (frames.count < 2) return;
  frames.current = frames.first;
  frames.Remove();
}

void Init_() {
  static std::uint32_t calls = 0;
  // This initialiser and that of sw_dta call each other. The count is raised before the work
  // starts, so the call that comes back returns here instead of recursing.
  if (calls++ > 0) return;
  gr_const::Init_();
  gr_dta::Init_();
  dv_grid_::Init_();
  sw_dlg::Init_();
  sw_dta::Init_();
  sw_comp::Init_();
}

}  // namespace sw_expr

namespace sw_dta {

// The module's initialiser: the base modules, then the formula engine's.
void Init_() {
  static std::uint32_t calls = 0;
  if (calls++ > 0) return;
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vwin::Init_();
  vcont::Init_();
  vcolor::Init_();
  vtool::Init_();
  vdata::Init_();
  gr_dta::Init_();
  vdate::Init_();
  gr_const::Init_();
  dv_grid_::Init_();
  vstock::Init_();
  vdlg::Init_();
  sw_dlg::Init_();
  sw_expr::Init_();
}

}  // namespace sw_dta
