// Initialisation of the data element module (see qk_data/module.h).
#include "qk_data/module.h"

#include <atomic>

#include "qk_core/host.h"
#include "qk_data/alarm.h"
#include "qk_data/archive.h"
#include "qk_data/channel.h"
#include "qk_data/element_services.h"
#include "qk_data/expression.h"
#include "qk_data/simple.h"
#include "qk_data/value.h"

namespace qk_data {

void Init_() {
  static std::atomic<int> counter{0};
  if (counter.fetch_add(1) != 0) return;
  RegisterSimpleElementCreators();
  RegisterValueElementCreators();
  RegisterChannelCreators();
  RegisterExpressionCreators();
  RegisterArchiveCreators();
  RegisterAlarmCreators();
  // The kernel stores input into the elements and raises their data
  // events through these services.
  if (qk_core::ElementServices() == nullptr) qk_core::SetElementServices(&DataElementServices());
}

namespace {
// The creators are known as soon as the library is loaded.
const bool gInitialised = (Init_(), true);
}  // namespace

}  // namespace qk_data
