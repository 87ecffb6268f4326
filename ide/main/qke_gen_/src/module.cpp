// The generation's second module: the counting initialiser.
#include "qke_gen_/module.h"

namespace qke_gen_ {

namespace {
int initCalls = 0;
}  // namespace

void Init_() { ++initCalls; }
int InitCount() { return initCalls; }

}  // namespace qke_gen_
