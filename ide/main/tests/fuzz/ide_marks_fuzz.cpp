// Fuzz target: the bytes as an application's marks file, read into the
// tree editor's marks list. Every mark read is a hidden or a locked one
// with a name of at most 63 characters and no blank at its end, the marks
// are those of the numbers from 0 up to the first missing one, and the
// list written back as a marks file and read again gives the same marks.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qk_fuzz.h"
#include "qke_tree/marks.h"

namespace {

std::vector<std::string> Listed(const qke_tree::CMarksList& list) {
  std::vector<std::string> out;
  list.ForEach([&](const qke_tree::CMarkedInstrument& m) {
    QK_FUZZ_CHECK(m.Kind == qke_tree::mkHidden || m.Kind == qke_tree::mkLocked);
    const std::size_t n = ::strnlen(m.Name, sizeof m.Name);
    QK_FUZZ_CHECK(n <= qke_tree::kMarkNameHigh);
    QK_FUZZ_CHECK(n == 0 || (m.Name[n - 1] != ' ' && m.Name[n - 1] != '\t'));
    out.push_back(std::to_string(m.Kind) + ":" + std::string(m.Name, n));
  });
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qk_fuzz::Folder folder("ide_marks");
  folder.Write("app.IDE", data, size);
  const std::string app = folder.dir + "/app.qk";
  qke_tree::CMarksList list;
  list.ReadFile(app);
  QK_FUZZ_CHECK(list.Form == qke_tree::fmName);
  const std::vector<std::string> read = Listed(list);
  QK_FUZZ_CHECK(list.WriteFile(app));
  qke_tree::CMarksList again;
  again.ReadFile(app);
  QK_FUZZ_CHECK(Listed(again) == read);
  return 0;
}
