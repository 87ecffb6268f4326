// Fuzz target: the Group 4 strip decoder (see ccitt_fuzz.h).
#include "ccitt_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ccitt_fuzz::Run(img_cbmp::DecodeGroup4Strip, data, size);
  return 0;
}
