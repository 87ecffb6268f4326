// Fuzz target: the MS-DOS program's older drawing files (chunk ".KD0").
// The seeds are older files, so that the document record and the older
// object records are what gets mutated; any bytes are read as a document
// from a memory stream, and a drawing that opens makes the native round
// trip.
#include "sketch_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return sketch_fuzz::ReadDocument(data, size);
}
