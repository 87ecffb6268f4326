// The completeness checks of sections, elements and drivers.
#include "qk_di/completeness.h"

#include <map>

#include "qk_data/channel.h"
#include "qk_desc/enumerators.h"
#include "qk_di/editor.h"
#include "qk_di/errors.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"

namespace {

constexpr std::uint32_t kNotifyIncomplete = 13404;
constexpr std::uint32_t kNotifyComplete = 13405;

// Tells the receiver whether the object is complete (lack ekNone) or what
// it lacks.
void TellCompleteness(view::CEventHandler* receiver, void* object, qk_dicom::TErrorKind lack) {
  if (receiver == nullptr) return;
  vcore::TEvent ev;
  ev.Kind = qk_dicom::kNotificationKind;
  ev.Code = lack == qk_dicom::ekNone ? kNotifyComplete : kNotifyIncomplete;
  qk_dicom::SetNotificationParameters(ev, reinterpret_cast<std::uintptr_t>(object), lack);
  ev.Target = receiver;
  receiver->ReceiveEvent(&ev);
}

}  // namespace

namespace qk_dide {

namespace {

using qk::DWORD;

// Bits of an attribute's description flags.
constexpr DWORD kDescribedRequired = 1u << 9;
constexpr DWORD kDescribedMissing = 1u << 25;
constexpr DWORD kDescribedInvalid = 1u << 27;

// The description flags of every attribute, by attribute.
class CFlagsEnumerator : public qk_desc::CElementEnumerator {
 public:
  std::map<DWORD, DWORD> flags;
  void Attribute(DWORD attribute, DWORD descriptionFlags, const char*, const char*, const char*, DWORD,
                 qk_desc::TSyntaxToken, std::uint64_t, qk_desc::TExclusiveAttributes, const char*) override {
    flags.emplace(attribute, descriptionFlags);
  }
};

// The kind of incompleteness of the first attribute that makes the item
// incomplete, ekNone when none does.
qk_dicom::TErrorKind FirstLack(const CFlagsEnumerator& e) {
  for (const auto& [attribute, f] : e.flags) {
    if ((f & kDescribedInvalid) != 0) return qk_dicom::ekInvalidData;
    if ((f & kDescribedRequired) != 0 && (f & kDescribedMissing) != 0) return qk_dicom::ekIncompleteDefinition;
  }
  return qk_dicom::ekNone;
}

template <class T>
bool Check(T* item, DWORD purpose, view::CEventHandler* receiver) {
  if (item == nullptr) return true;
  CFlagsEnumerator e;
  item->DescribeAttributes(purpose, &e);
  const qk_dicom::TErrorKind lack = FirstLack(e);
  TellCompleteness(receiver, item, lack);
  return lack == qk_dicom::ekNone;
}

}  // namespace

bool IsSectionComplete(qk_expr::CDataElementSection* section, view::CEventHandler* receiver) {
  return Check(section, kSectionCheckPurpose, receiver);
}

bool IsElementComplete(qk_expr::CDataElement* element, view::CEventHandler* receiver) {
  return Check(element, kElementCheckPurpose, receiver);
}

}  // namespace qk_dide

namespace qk_didrv {

bool IsDriverComplete(qk_data::CDriversTreeElem* driver, view::CEventHandler* receiver) {
  if (driver == nullptr) return true;
  const qk_data::TDriverReadData* d = driver->PReadData;
  const bool complete = d != nullptr && d->DriverFile[0] != 0 && d->MapFile[0] != 0 && d->ParameterFile[0] != 0;
  TellCompleteness(receiver, driver, complete ? qk_dicom::ekNone : qk_dicom::ekIncompleteDefinition);
  return complete;
}

}  // namespace qk_didrv
