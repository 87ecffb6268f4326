// The node instrument: the subordinates an instrument owns visually, kept
// in registration order, and the optional propagation of its size changes
// to them.
#include <cassert>

#include "qk_vinst/builtin.h"

namespace qk_vinst {

namespace {

qk_def::TLWord NodeWord(CInstrument* instrument) { return reinterpret_cast<qk_def::TLWord>(instrument); }

// The index of a subordinate in the array, count when it is not there.
DWORD SubordinateIndex(const qk_def::CLWArray& array, CInstrument* instrument) {
  DWORD i = 0;
  while (i < array.OccupiedElements() && array.items[i] != NodeWord(instrument)) ++i;
  return i;
}

}  // namespace

void CNodeInstrument::IRegister(CInstrument* subordinate) {
  if (subordinate->PVOwner == this) return;
  Subordinates.Add(NodeWord(subordinate));
  CInstrument::IRegister(subordinate);
}

void CNodeInstrument::IRegisterFirst(CInstrument* subordinate) {
  if (subordinate->PVOwner == this) return;
  Subordinates.InsertIndex(0, NodeWord(subordinate));
  CInstrument::IRegisterFirst(subordinate);
}

void CNodeInstrument::IRegisterBefore(CInstrument* subordinate, CInstrument* before) {
  if (subordinate->PVOwner == this) return;
  Subordinates.Insert(NodeWord(before), NodeWord(subordinate));  // at the end when before is not here
  CInstrument::IRegisterBefore(subordinate, before);
}

void CNodeInstrument::IForget(CInstrument* subordinate) {
  const DWORD at = SubordinateIndex(Subordinates, subordinate);
  assert(at < Subordinates.OccupiedElements() && "forgetting an instrument that is not registered here");
  if (at < Subordinates.OccupiedElements()) Subordinates.RemoveIndex(at, 1);
  CInstrument::IForget(subordinate);
}

bool CNodeInstrument::IEnumerate(DWORD& cursor, CInstrument*& instrument) {
  if (cursor == kEnumerationEnd) return false;
  CInstrument* s = nullptr;
  if (!Subordinates.GetIndex2(cursor, s)) return false;
  instrument = s;
  ++cursor;
  return true;
}

void CNodeInstrument::SetPropagateISetRect(bool on) {
  if (on)
    InstrumentOptions |= ioPropagateSetRect;
  else
    InstrumentOptions &= ~ioPropagateSetRect;
}

bool CNodeInstrument::GetPropagateISetRect() const { return (InstrumentOptions & ioPropagateSetRect) != 0; }

// The subordinates follow a size change only when propagation is on, so
// the view's own NewRect (not the node view's, whose children always
// follow) sets the rectangle; the position follows it either way, or a
// node instrument moved in the visual editor would be saved where it was.
void CNodeInstrument::NewRect(const view::TRect& rect) {
  if (!(InstrumentOptions & ioPropagateSetRect)) {
    view::CView::NewRect(rect);
    NotePosition();
    return;
  }
  const INT oldW = Rect.w, oldH = Rect.h;
  view::CView::NewRect(rect);
  NotePosition();
  DWORD cursor = 0;
  CInstrument* s = nullptr;
  while (IEnumerate(cursor, s)) s->CalcRect(oldW, oldH, Rect.w, Rect.h);
}

void CNodeInstrument::ReleaseSubordinates() {
  Subordinates.Done();
  Subordinates.items = nullptr;
}

CNodeInstrument::~CNodeInstrument() { ReleaseSubordinates(); }

void CNodeInstrument::Done() {
  CInstrument::Done();
  ReleaseSubordinates();
}

}  // namespace qk_vinst
