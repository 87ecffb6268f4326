// Fuzz target: the function help file. The input is a whole file; when it
// loads, every function's help lines and every group's functions are
// read. Every read stays inside the file, and each line is at most 255
// characters.
#include <cstdint>

#include "dv_grid/helpfile.h"
#include "qk_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sw_dlg2::THelpFile help;
  const bool loaded = help.Parse(data, size);
  QK_FUZZ_CHECK(loaded == help.Loaded());
  if (!loaded) {
    QK_FUZZ_CHECK(help.Groups().empty() && help.Functions().empty());
    return 0;
  }
  for (const std::string& g : help.Groups()) QK_FUZZ_CHECK(g.size() <= sw_dlg2::kHelpGroupNameMax);
  for (std::size_t i = 0; i < help.Functions().size(); ++i) {
    const sw_dlg2::CFuncElem& f = help.Functions()[i];
    QK_FUZZ_CHECK(f.group >= 1 && f.group <= help.Groups().size());
    QK_FUZZ_CHECK(f.name.size() <= sw_dlg2::kHelpFunctionNameMax);
    std::string lines[sw_dlg2::kHelpLines];
    help.HelpLines(i, lines);
    for (const std::string& l : lines) QK_FUZZ_CHECK(l.size() <= sw_dlg2::kHelpLineMax);
  }
  // A group's first function lies in the file and in the group; a group
  // without one (or whose first is the file's first) gives 0.
  for (std::uint32_t g = 1; g <= help.Groups().size(); ++g) {
    const std::size_t first = help.IndexInGroup(g, 0);
    QK_FUZZ_CHECK(first == 0 || (first < help.Functions().size() && help.Functions()[first].group == g));
  }
  return 0;
}
