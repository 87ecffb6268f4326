// The built-in models of the library models' kinds and looks
// (vi_libm/libmodel.h), apart from the class so that the benchmark reads
// the same resources.
#include "vi_libm/libmodel.h"
#include "vi_models/library.h"

namespace vi_libm {

TLibraryModelText ModelTextOf(DWORD kind, DWORD look) {
  switch (kind) {
  case vi_models::lmVentilator:
    return {101, 102, "ventilator01.mtl"};
  case vi_models::lmMixer:
    return look < 2 ? TLibraryModelText{103, 104, "mixer01.mtl"}
                    : TLibraryModelText{105, 106, "mixer02.mtl"};
  case vi_models::lmPump:
    return {113, 114, "pump01.mtl"};
  case vi_models::lmGauge:
    return {115, 116, "gauge01.mtl"};
  default:
    return {117, 118, "tree01.mtl"};
  }
}

DWORD LookCountOf(DWORD kind) {
  return kind == vi_models::lmMixer ? 5
         : kind == vi_models::lmVentilator || kind == vi_models::lmGauge ? 4
                                                                           : 0;
}

} // namespace vi_libm
