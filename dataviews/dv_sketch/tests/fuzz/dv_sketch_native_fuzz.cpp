// Fuzz target: native drawing images. Any bytes are read into a drawing
// from a memory stream; a drawing that opens is written again, its image is
// as long as the document says, and reading that image and writing it once
// more gives the same bytes.
#include "sketch_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return sketch_fuzz::ReadDocument(data, size);
}
