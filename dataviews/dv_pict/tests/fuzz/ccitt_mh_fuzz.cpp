// Fuzz target: the modified Huffman strip decoder (see ccitt_fuzz.h).
#include "ccitt_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ccitt_fuzz::Run(img_cbmp::DecodeModifiedHuffmanStrip, data, size);
  return 0;
}
