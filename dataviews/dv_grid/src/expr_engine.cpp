// The formula engine's life: construction, Init, Clear, Done, the private
// pool of nodes and list elements with the handles cells use for their
// formula's element, the frames, and the module initialisers of sw_expr and
// sw_dta. Also the compiler's operations for a table without procedures.
#include <cmath>
#include <cstring>
#include <new>

#include "dv_grid/expr_engine.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/texts.h"
#include "rtbase/random.h"
#include "rtbase/storage.h"

namespace sw_comp {

bool CCompiler::ExistMethod(std::uint32_t, char*, std::uint32_t, const char*, std::int32_t& kind, std::int32_t& index,
                            std::uint32_t&) {
  kind = index = -1;
  return false;
}
bool CCompiler::RemapMethod(std::uint32_t, char*, std::uint32_t, const char*, std::int32_t& kind,
                            std::int32_t& index, std::uint32_t&) {
  kind = index = -1;
  return false;
}
bool CCompiler::GetNameOfId(std::int32_t, std::uint32_t, char* name) {
  name[0] = 0;
  return false;
}
void CCompiler::InitializeVarFlags(std::int32_t, std::int32_t, sw_expr::TParameter*, std::int32_t) {}
bool CCompiler::EvalAndCall(std::int32_t, std::int32_t, sw_expr::TValueArray, sw_expr::TParameter*, std::int32_t,
                            sw_expr::TValue*, std::uint32_t, std::uint32_t, char*) {
  return false;
}

}  // namespace sw_comp

namespace sw_expr {

CTableExprEngine::CTableExprEngine() {
  ownFrame.atoms.counter = &sharedCounter;
  frames.Append(&ownFrame);
  rtbase::Randomize();
}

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

void CTableExprEngine::DefineBuiltIns() {
  char msg[81];
  TValue v;
  SetValueLongReal(v, 3.141592653589793);
  AddConst(80, msg, 1, "PI", v);
  SetValueLongReal(v, 2.718281828459045);
  AddConst(80, msg, 0, "E", v);
}

void CTableExprEngine::DisposeAllData() {
  ownFrame.DeallocateData();
  macros.DisposeTree();
  DisposeExpressions();
}

void CTableExprEngine::FreeAllElems() {
  while (exprList.first) {
    auto* e = static_cast<CExprListElem2*>(exprList.first);
    exprList.first = e->next;
    FreeElem(e);
  }
  exprList.Reset();
  current = nullptr;
}

void CTableExprEngine::Clear() {
  DisposeAllData();
  FreeAllElems();
  values.DisposeValue();
  values.Init();
  DefineBuiltIns();
  orderValid = 1;
}

void CTableExprEngine::Done() {
  DisposeAllData();
  FreeAllElems();
  values.DisposeValue();
  if (table) table->arrayAnchor = nullptr;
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

void CTableExprEngine::MemFree(void*& p) {
  if (!p) return;
  if (pool_.erase(p)) rtbase::StorageFree(p);
  p = nullptr;
}

TExprTreeRecord* CTableExprEngine::TreeAlloc() {
  auto* n = new (MemAlloc(sizeof(TExprTreeRecord))) TExprTreeRecord();
  n->code = ncUnset;
  n->pos = reader.GetTokenPosition().Offset;
  return n;
}

CExprListElem2* CTableExprEngine::NewElem() {
  auto* e = new (MemAlloc(sizeof(CExprListElem2))) CExprListElem2();
  // Handles are never reused while the pool lives; 0 is no element.
  if (nextHandle_ == 0) ++nextHandle_;
  e->handle = nextHandle_++;
  handles_[e->handle] = e;
  return e;
}

void CTableExprEngine::FreeElem(CExprListElem2*& e) {
  if (!e) return;
  DisposeExpression(e->tree);
  if (e->deps) rtbase::StorageFree(e->deps);
  handles_.erase(e->handle);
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

// --- Frames ---------------------------------------------------------------------------------------

void CTableExprEngine::PushStackFrame(CStackFrame* frame, bool initialise) {
  frame->atoms.counter = &sharedCounter;
  frames.current = frames.first;
  frames.Insert(frame);
  if (!initialise) return;
  vtree::CAVLTreeElem* x = nullptr;
  for (bool ok = frame->vars.GetFirst(x); ok && x; ok = frame->vars.GetNext(x, x)) {
    auto* v = static_cast<CVarTreeElem*>(x);
    if (v->value.type == v->initial.type) CopyTValue(v->value, v->initial);
  }
  for (bool ok = frame->arrays.GetFirst(x); ok && x; ok = frame->arrays.GetNext(x, x)) {
    auto* a = static_cast<CArrayTreeElem*>(x);
    if (a->elemType != a->initial.type || !a->storage) continue;
    for (std::int32_t i = 0; i < a->count; ++i) {
      if (a->elemType == vtBoolean) static_cast<std::uint8_t*>(a->storage)[i] = a->initial.byte;
      else if (a->elemType == vtReal) static_cast<double*>(a->storage)[i] = a->initial.real;
      else {
        char*& s = static_cast<char**>(a->storage)[i];
        FreeStringBlock(s);
        if (a->initial.str) s = NewStringBlock(a->initial.str);
      }
    }
  }
}

void CTableExprEngine::PopStackFrame() {
  if (frames.count < 2) return;
  frames.current = frames.first;
  frames.Remove();
}

void Init_() {
  static std::uint32_t calls = 0;
  if (calls++ > 0) return;
  gr_dta::Init_();
  dv_grid_::Init_();
  sw_dta::Init_();
}

}  // namespace sw_expr

namespace sw_dta {

// The module's initialiser: the base modules, then the formula engine's.
void Init_() {
  static std::uint32_t calls = 0;
  if (calls++ > 0) return;
  gr_dta::Init_();
  sw_expr::Init_();
}

}  // namespace sw_dta
