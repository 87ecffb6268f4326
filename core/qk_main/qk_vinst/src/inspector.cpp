// The instrument inspector as the compiler reaches it: the maker the
// development environment installs.
#include "qk_vinst/description.h"

namespace qk_vinst {

namespace {
TInspectorMaker g_inspectorMaker = nullptr;
}  // namespace

TInspectorMaker SetInspectorMaker(TInspectorMaker maker) {
  const TInspectorMaker previous = g_inspectorMaker;
  g_inspectorMaker = maker;
  return previous;
}

IInstrumentInspector* MakeInstrumentInspector() { return g_inspectorMaker ? g_inspectorMaker() : nullptr; }

}  // namespace qk_vinst
