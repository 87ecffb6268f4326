// The alarm list's entries and their binding, marking and registration
// (vi_alarmview/items.h).
#include "vi_alarmview/items.h"

#include <cstring>

#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "vi_dlg/names.h"

namespace vi_alarmview {

namespace {

// Qualified names are formed over 128 characters.
constexpr DWORD kQualifiedHigh = 128;

// Case-sensitive, and only the first kAlarmNameHigh characters count: two longer names that differ
// further on are taken as the same.
bool SameName(const char* a, const char* b) { return std::strncmp(a, b, kAlarmNameHigh) == 0; }

// A null instrument gives a null engine, which LookUp answers with a null element, so the loops
// below need no test of their own.
qk_expr::CExpressionEngine* EngineOf(qk_vinst::CInstrument* instrument) {
  return instrument != nullptr ? instrument->PCompiler : nullptr;
}

// The element of a non-empty name through the engine (null otherwise).
qk_expr::CDataElement* LookUp(qk_expr::CExpressionEngine* engine, const char* name) {
  if (engine == nullptr || name[0] == 0) return nullptr;
  return vi_dlg::IdentifyElement(engine, name);
}

}  // namespace

// --- CAlarmListItem --------------------------------------------------------------------------

void CAlarmListItem::CopyTo(CAlarmListItem& item) const {
  std::memcpy(item.Name, Name, sizeof Name);
  std::memcpy(item.Mask, Mask, sizeof Mask);
  // The registration goes along with the name: both items then carry the same receiver id, and
  // resetting it in one leaves it in the other.
  item.ReceiverId = ReceiverId;
  item.Element = Element;
  item.Handle = Handle;
}

qk_expr::TDELongHandle CAlarmListItem::Bind(qk_expr::CExpressionEngine* engine) {
  // Cleared first, so a name that is empty or no longer found ends with no element and the empty
  // reference instead of the old binding. ReceiverId is left alone.
  Element = nullptr;
  Handle = qk_expr::kEmptyReference;
  Element = LookUp(engine, Name);
  if (Element != nullptr) Handle = qk_expr::DEToLongHandle(Element);
  return Handle;
}

// Resets the fields without telling the instrument. ForgetAlarmList needs the receiver id, so for
// a registered item it has to run before this.
void CAlarmListItem::Unbind() {
  Element = nullptr;
  Handle = qk_expr::kEmptyReference;
  ReceiverId = kNoAlarmReceiver;
}

// --- CAlarmItemList --------------------------------------------------------------------------

void CAlarmItemList::Clear() {
  vlist::CListElem* e = first;
  while (e != nullptr) {
    // The link lies inside the item, so it is read before the delete.
    vlist::CListElem* next = e->next;
    delete static_cast<CAlarmListItem*>(e);
    e = next;
  }
  // Until this reset the list head still points at a deleted item.
  Reset();
}

void CopyAlarmList(const CAlarmItemList& source, CAlarmItemList* target) {
  // Copying a list onto itself would clear the source before it is read.
  if (target == nullptr || target == &source) return;
  target->Clear();
  for (const CAlarmListItem* i = source.First(); i != nullptr; i = CAlarmItemList::Next(i)) {
    auto* copy = new CAlarmListItem;
    i->CopyTo(*copy);
    target->Append(copy);
  }
}

// The wanted name is cut to kAlarmNameHigh characters before comparing. Of duplicate names the
// first in list order is found; without a match item becomes null.
bool FindAlarmListItem(CAlarmItemList& list, DWORD high, const char* name, CAlarmListItem*& item) {
  char wanted[kAlarmNameHigh + 1] = {};
  rtbase::StrAssign(kAlarmNameHigh, wanted, high, name);
  for (CAlarmListItem* i = list.First(); i != nullptr; i = CAlarmItemList::Next(i))
    if (SameName(i->Name, wanted)) {
      item = i;
      return true;
    }
  item = nullptr;
  return false;
}

bool HasAlarmListName(CAlarmItemList& list, const char* section, const char* element) {
  char name[kQualifiedHigh + 1] = {};
  vchtool::MakeQualifiedName(section, element, kQualifiedHigh, name);
  CAlarmListItem* item = nullptr;
  return FindAlarmListItem(list, DWORD(std::strlen(name)), name, item);
}

void BindAlarmList(CAlarmItemList& list, qk_expr::CExpressionEngine* engine) {
  for (CAlarmListItem* i = list.First(); i != nullptr; i = CAlarmItemList::Next(i)) i->Bind(engine);
}

void UnbindAlarmList(CAlarmItemList& list) {
  for (CAlarmListItem* i = list.First(); i != nullptr; i = CAlarmItemList::Next(i)) i->Unbind();
}

void MarkAlarmListElements(CAlarmItemList& list, qk_vinst::CInstrument* instrument) {
  qk_expr::CExpressionEngine* engine = EngineOf(instrument);
  for (CAlarmListItem* i = list.First(); i != nullptr; i = CAlarmItemList::Next(i)) {
    // Unlike Bind, this keeps an element already found and looks up just the missing ones.
    if (i->Element == nullptr) i->Element = LookUp(engine, i->Name);
    if (i->Element == nullptr) continue;
    // RegisterAlarmList can set Element without a handle, and the attribute index below is taken
    // from the handle.
    if (i->Handle == qk_expr::kEmptyReference) i->Handle = qk_expr::DEToLongHandle(i->Element);
    if (i->Element->Kind & qk_expr::dkReadableOnDemand)
      i->Element->MarkIndex(0, qk_attr::GetAttributeIndex1(i->Handle), instrument);
  }
}

DWORD RegisterAlarmReceiver(qk_vinst::CInstrument* instrument, qk_expr::CDataElement* element) {
  if (instrument == nullptr || element == nullptr) return kNoAlarmReceiver;
  return instrument->RegisterDENReceiver(kAlarmNotifyKind, false, element, nullptr, nullptr, kAlarmReceiverAnyMask,
                                         kAlarmReceiverNoneMask, kAlarmReceiverAllMask);
}

void RegisterAlarmList(CAlarmItemList& list, qk_vinst::CInstrument* instrument) {
  qk_expr::CExpressionEngine* engine = EngineOf(instrument);
  for (CAlarmListItem* i = list.First(); i != nullptr; i = CAlarmItemList::Next(i)) {
    if (i->Element == nullptr) i->Element = LookUp(engine, i->Name);
    // The new id overwrites the old one, so a list registered before must pass through
    // ForgetAlarmList first, or the earlier id is lost. Handle is not set here.
    if (i->Element != nullptr) i->ReceiverId = RegisterAlarmReceiver(instrument, i->Element);
  }
}

void ForgetAlarmList(CAlarmItemList& list, qk_vinst::CInstrument* instrument) {
  for (CAlarmListItem* i = list.First(); i != nullptr; i = CAlarmItemList::Next(i)) {
    if (i->ReceiverId == kNoAlarmReceiver) continue;
    if (instrument != nullptr) instrument->ForgetDENReceiver(i->ReceiverId);
    // Reset even without an instrument, so a second call skips the item and does not forget the
    // same id twice.
    i->ReceiverId = kNoAlarmReceiver;
  }
}

}  // namespace vi_alarmview
