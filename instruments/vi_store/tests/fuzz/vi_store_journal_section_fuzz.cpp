// Fuzz target: journal sections (items, mask_item and array_item
// templates, the record and file structures, the archive sub-sections and
// the colors block), compiled as the inside of an instrument block by the
// real compiler with vi_basic and vi_store loaded, for running against a
// fixture application whose variables and arrays the templates expand
// over, so that the expansion and its listing run. A refused source leaves
// a message, nothing crashes, and the manager keeps the journal class.
#include <filesystem>

#include "library_section_fuzz.h"

namespace {

// The fixture's data: channels of the masks, a boolean and a real array.
constexpr char kFixture[] =
    "var\n  t1 : real; ok1 : boolean; t2 : real; ok2 : boolean; t3 : longint; s : string;\n"
    "  pole : array[ 1..4 ] of real; stavy : array[ 1..4 ] of boolean;\nend_var;\n";
constexpr qk::DWORD kRunMode = qk_comp::kModeRunBuild;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qk_fuzz::Folder run("vi_store_journal_section");
  static vi_frame_fuzz::TSetup* setup = new vi_frame_fuzz::TSetup(run, {"vi_basic.so", "vi_store.so"}, {"journal"});
  // The expansion listings go into the target's own folder while it
  // compiles.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(run.dir);
  const std::string text = kFixture + std::string(vi_frame_fuzz::kBlockStart) +
                           std::string(reinterpret_cast<const char*>(data), size) + vi_frame_fuzz::kBlockEnd;
  qk_comp::CLinkBuffer source;
  source.Init(text.data(), qk::DWORD(text.size()));
  {
    vi_frame_fuzz::CSectionCompiler compiler;
    qk_vinst::TErrorRecord error;
    const bool compiled = compiler.CompileData(error, kRunMode, &source, nullptr) && compiler.CompileCode(error);
    QK_FUZZ_CHECK(compiled || error.Message[0] != 0 || compiler.GetErrorCount() > 0);
  }
  std::filesystem::current_path(previous);
  QK_FUZZ_CHECK(setup->Manager.GetClassHandle(7, "journal") == setup->Handles[0]);
  return 0;
}
