// Fuzz target: a .DBF file opened into a fixture recipe (one item of each
// type and an int8 output, compiled once for running by the real
// compiler), then matched against the items, its current record read into
// the values and the form, written back and saved. Whatever the file
// holds, a file the table takes converts without a fault and saves; a
// refused one changes nothing the items rely on.
#include <filesystem>
#include <fstream>
#include <string>

#include "library_section_fuzz.h"
#include "vi_rcp/recipe.h"

namespace {

constexpr char kFixture[] =
    "var\n  s : string; r : real; b : boolean; k : shortint;\nend_var;\ninstrument\n  recipe rc;\n"
    "    position = 0, 0, 300, 200;\n"
    "    item name = jmeno; type = character; length = 10; output = s; end_item;\n"
    "    item name = cislo; type = numeric; length = 8; dec_places = 2; output = r; end_item;\n"
    "    item name = maly; type = numeric; length = 5; range_from = -1000; range_to = 1000; output = k; end_item;\n"
    "    item name = stav; type = logical; output = b; end_item;\n"
    "    item name = datum; type = date; output = s; end_item;\n"
    "    item name = den; type = date; output = r; end_item;\n"
    "  end_recipe;\nend_instrument;\n";

// The fixture compiled once; it lives as long as the process.
struct TFixture {
  vi_frame_fuzz::CSectionCompiler Compiler;
  std::string Text = kFixture;
  qk_comp::CLinkBuffer Source;
  vi_rcp::CRecipe* Recipe = nullptr;
  TFixture() {
    Source.Init(Text.data(), qk::DWORD(Text.size()));
    qk_vinst::TErrorRecord error;
    QK_FUZZ_CHECK(Compiler.CompileData(error, qk_comp::kModeRunBuild, &Source, nullptr) &&
                  Compiler.CompileCode(error));
    qk_vinst::CInstrument* i = nullptr;
    QK_FUZZ_CHECK(Compiler.Administrator.GetFirstInstrumentByName(2, "rc", i) && i != nullptr);
    Recipe = static_cast<vi_rcp::CRecipe*>(i);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qk_fuzz::Folder run("vi_store_recipe_records");
  static vi_frame_fuzz::TSetup* setup = new vi_frame_fuzz::TSetup(run, {"vi_basic.so", "vi_store.so"}, {"recipe"});
  static TFixture* fixture = new TFixture;
  (void)setup;
  vi_rcp::CRecipe& r = *fixture->Recipe;
  const std::string in = run.dir + "/in.dbf", out = run.dir + "/out.dbf";
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  r.DefineTable();
  QK_FUZZ_CHECK(r.table.AppendRecord());
  if (!r.table.Open(qk::DWORD(in.size()), in.c_str())) {
    QK_FUZZ_CHECK(r.table.LastError[0] != 0);
    return 0;
  }
  const bool matches = r.TableMatchesItems();
  for (vlist::CListElem* e = r.items.first; e != nullptr; e = e->next) {
    const auto* item = static_cast<vi_rcp::CRecipeItem*>(e);
    // A bound field is one of the table's, of the item's name.
    if (item->field != nullptr) QK_FUZZ_CHECK(std::string(item->field->Name) == item->name);
    if (matches) QK_FUZZ_CHECK(item->field != nullptr);
  }
  r.RecordToValues();
  r.ValuesToForm();
  r.FormToValues();
  r.ValuesToRecord();
  QK_FUZZ_CHECK(r.table.Save(qk::DWORD(out.size()), out.c_str()));
  return 0;
}
