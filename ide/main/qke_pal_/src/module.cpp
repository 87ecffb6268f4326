// The palette's second module: the counting initialiser.
#include "qke_pal_/module.h"

namespace qke_pal_ {

namespace {
int initCalls = 0;
}  // namespace

void Init_() { ++initCalls; }
int InitCount() { return initCalls; }

}  // namespace qke_pal_
