// The kernel's element services over the data elements and the engine's
// value memory (see qk_data/element_services.h).
#include "qk_data/element_services.h"

#include <cstddef>
#include <cstdio>

#include "qk_core/communicator.h"
#include "qk_data/channel.h"
#include "qk_data/value.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/idtree.h"

namespace qk_data {

// The attached engine is loaded once into a local, so a Detach between the test and the call
// cannot turn the pointer into null. Without an engine the answer is null.
qk_core::CCommunicatedValue* CDataElementServices::ValueMemGetC2(DWORD memIndex) {
  qk_expr::CExpressionEngine* engine = engine_.load();
  return engine ? static_cast<qk_core::CCommunicatedValue*>(engine->ValueMemGetC2(memIndex)) : nullptr;
}

qk_core::CCommunicatedValue* CDataElementServices::ValueMemGetC2Of(qk_expr::CExpressionEngine* engine,
                                                                   DWORD memIndex) {
  // A null engine means the attached one, which may itself be missing.
  if (engine == nullptr) return ValueMemGetC2(memIndex);
  return static_cast<qk_core::CCommunicatedValue*>(engine->ValueMemGetC2(memIndex));
}

void CDataElementServices::NotifyDataEvent(qk_expr::CDataElement* element, DWORD event, INT index, DWORD code) {
  if (element) element->NotifyDataEvent(event, index, false, false, code, false);
}

bool CDataElementServices::StoreValue(qk_expr::CDataElement* element, INT index, qk_def::TValue& value,
                                      DWORD errHigh, char* err) {
  if (element == nullptr) return false;
  return element->StoreValueErrorStringInternal(errHigh, err, value, index, nullptr, false, false, false);
}

DWORD CDataElementServices::StoreInputs(qk_core::TCollectedInput* run, DWORD count, DWORD errHigh, char* err) {
  return qk_core::StoreInputRun(*this, run, count, errHigh, err);
}

void CDataElementServices::DisplayName(qk_expr::CDataElement* element, INT index, DWORD high, char* text) {
  // A limit of 0xFFFFFFFF stands for a buffer without room: adding 1 wraps to 0 and nothing is
  // written. With a limit of 0 the terminator still fits.
  if (high + 1 > 0) text[0] = '\0';
  if (element) element->GetDisplayNameIndex(index, high, text);
}

void CDataElementServices::AppendSpaceAndName(qk_expr::CDataElement* element, DWORD high, char* text) {
  if (element) qk_expr::AppendSpaceAndName(high, text, false, true, false, element, qk_expr::kWholeElement, 0);
}

qk_core::CCommunicatedValue* CDataElementServices::CommunicatedValue(qk_expr::CDataElement* element, INT index) {
  // The cast gives null for a null element as well as for one of another class, so both end in the
  // same answer.
  auto* v = dynamic_cast<CValueElement*>(element);
  if (v == nullptr || !v->IsCommunicated()) return nullptr;
  qk_def::TValue* value = nullptr;
  bool direct = false;
  if (!v->GetPValue(index, value, direct) || value == nullptr) return nullptr;
  // A communicated element's value is the first field of its record.
  static_assert(offsetof(qk_core::CCommunicatedValue, Value) == 0);
  // The cast from value to record holds only for a communicated element, which is why
  // IsCommunicated has to be asked before this point.
  return reinterpret_cast<qk_core::CCommunicatedValue*>(value);
}

qk_core::CDataCommunicator* CDataElementServices::Communicator(qk_expr::CDataElement* element) {
  auto* v = dynamic_cast<CValueElement*>(element);
  return v ? v->PCommunicator.Load() : nullptr;
}

qk_core::CCommunicatedValue* CDataElementServices::FindReadableChannel(qk_expr::CIdSection* section,
                                                                       DWORD channel) {
  if (section == nullptr || section->LinkedTree == nullptr) return nullptr;
  // Channels bound to a driver stand under it named by their number.
  char name[16];
  // Channel 12 is looked up as "12". Sixteen bytes are enough for the ten digits of the largest
  // 32-bit number and the terminator.
  const int length = std::snprintf(name, sizeof name, "%u", unsigned(channel));
  qk_expr::CIdTreeElem* found = nullptr;
  if (!section->LinkedTree->SearchIdSection(DWORD(length), name, section, found)) return nullptr;
  auto* c = dynamic_cast<CChannel*>(found);
  // A channel that can only be written is refused, even though it was found.
  if (c == nullptr || !(c->Kind & qk_expr::dkInput)) return nullptr;
  void* slot = nullptr;
  if (!c->GetRDataArea(slot, 0)) return nullptr;
  return static_cast<qk_core::CCommunicatedValue*>(slot);
}

void CDataElementServices::Attach(qk_expr::CExpressionEngine* engine) { engine_.store(engine); }

// Clears the engine only if it is still the attached one. When engine A was followed by engine B,
// Detach(A) finds B and leaves it in place.
void CDataElementServices::Detach(qk_expr::CExpressionEngine* engine) {
  qk_expr::CExpressionEngine* expected = engine;
  engine_.compare_exchange_strong(expected, nullptr);
}

// One instance serves the whole process, so there is one attached engine at a time.
CDataElementServices& DataElementServices() {
  static CDataElementServices services;
  return services;
}

}  // namespace qk_data
