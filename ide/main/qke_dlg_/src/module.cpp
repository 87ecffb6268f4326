// The dialogs' second module: the counting initialiser.
#include "qke_dlg_/module.h"

namespace qke_dlg_ {

namespace {
int initCalls = 0;
}  // namespace

void Init_() { ++initCalls; }
int InitCount() { return initCalls; }

}  // namespace qke_dlg_
