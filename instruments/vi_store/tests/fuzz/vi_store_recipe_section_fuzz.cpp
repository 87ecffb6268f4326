// Fuzz target: recipe sections (the recipe's entries, item blocks and the
// colors block), compiled as the inside of an instrument block by the real
// compiler with vi_basic and vi_store loaded, as the environment compiles
// them; each compiled recipe is described to an inspector block by block.
// A refused source leaves a message, nothing crashes, and the manager
// keeps the recipe class.
#include "library_section_fuzz.h"
#include "qk_desc/enumerators.h"
#include "vi_rcp/recipe.h"

namespace {

// Takes whatever the description gives.
class CAnyEnumerator : public qk_desc::CPropertiesEnumerator {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::CompileSection("vi_store_recipe_section", {"vi_basic.so", "vi_store.so"}, {"recipe"}, data,
                                       size, [](qk_comp::CCompiler& compiler) {
                                         qk_vinst::CInstrument* i = nullptr;
                                         if (!compiler.Administrator.GetFirstInstrumentByName(2, "rc", i) || !i)
                                           return;
                                         CAnyEnumerator e;
                                         for (qk::DWORD part : {16u, 17u, 18u}) i->DescribeProperties(part, &e);
                                       });
}
