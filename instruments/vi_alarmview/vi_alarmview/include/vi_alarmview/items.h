// The alarm list of the alarm viewer: the data elements whose alarms the
// viewer shows, each with the text mask of its values, the element it is
// bound to while the application runs and the id of the viewer's alarm
// notification receiver registered for it. The operations bind the
// entries to their elements, mark elements read on demand as wanted,
// register and forget the receivers, and copy lists.
//
// Ownership: the list owns its entries (Clear and the destructor free
// them); an entry's element belongs to the engine. Threads: GUI thread.
// Errors: none; an entry whose element is not found stays unbound, an
// empty name is never looked up.
#pragma once

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "utilkit/list.h"

namespace qk_expr {
class CDataElement;
class CExpressionEngine;
}  // namespace qk_expr
namespace qk_vinst {
class CInstrument;
}

namespace vi_alarmview {

using qk::DWORD;
using qk::INT;

// Names and masks of the list hold 63 characters.
inline constexpr DWORD kAlarmNameHigh = 63;
// No receiver registered.
inline constexpr DWORD kNoAlarmReceiver = 0xFFFFFFFF;
// The registration of an entry's receiver: notification kind, the three
// kind masks of the notifier.
inline constexpr DWORD kAlarmNotifyKind = 4;
inline constexpr DWORD kAlarmReceiverAnyMask = 32;
inline constexpr DWORD kAlarmReceiverNoneMask = 2048;
inline constexpr DWORD kAlarmReceiverAllMask = 0;

class CAlarmListItem final : public vlist::CListElem {
 public:
  char Name[kAlarmNameHigh + 1] = {};
  char Mask[kAlarmNameHigh + 1] = {};
  DWORD ReceiverId = kNoAlarmReceiver;
  qk_expr::CDataElement* Element = nullptr;
  qk_expr::TDELongHandle Handle = qk_expr::kEmptyReference;

  void CopyTo(CAlarmListItem& item) const;
  // Looks the element up by name (nothing for an empty name or without an
  // engine); the element's reference, or none.
  qk_expr::TDELongHandle Bind(qk_expr::CExpressionEngine* engine);
  // Element and reference none, receiver id none (not forgotten here).
  void Unbind();
};

class CAlarmItemList : public vlist::CList {
 public:
  ~CAlarmItemList() override { Clear(); }
  // Frees every entry.
  void Clear();
  CAlarmListItem* First() const { return static_cast<CAlarmListItem*>(first); }
  static CAlarmListItem* Next(const CAlarmListItem* item) { return static_cast<CAlarmListItem*>(item->next); }
};

// The target's entries are freed and it gets a copy of every source entry
// in order (nothing without a target).
void CopyAlarmList(const CAlarmItemList& source, CAlarmItemList* target);
bool FindAlarmListItem(CAlarmItemList& list, DWORD high, const char* name, CAlarmListItem*& item);
// The qualified name of section and element (an empty section: the
// element alone) is in the list.
bool HasAlarmListName(CAlarmItemList& list, const char* section, const char* element);
void BindAlarmList(CAlarmItemList& list, qk_expr::CExpressionEngine* engine);
void UnbindAlarmList(CAlarmItemList& list);
// Binds the entries through the instrument's engine and marks the elements
// read on demand as wanted by the instrument.
void MarkAlarmListElements(CAlarmItemList& list, qk_vinst::CInstrument* instrument);
// One alarm notification receiver of the instrument per entry whose
// element is bound or found by its name.
void RegisterAlarmList(CAlarmItemList& list, qk_vinst::CInstrument* instrument);
// Forgets every registered receiver; its id becomes none.
void ForgetAlarmList(CAlarmItemList& list, qk_vinst::CInstrument* instrument);
// The receiver of one element (kind 4 with the list's masks); none when
// nothing was registered.
DWORD RegisterAlarmReceiver(qk_vinst::CInstrument* instrument, qk_expr::CDataElement* element);

}  // namespace vi_alarmview
