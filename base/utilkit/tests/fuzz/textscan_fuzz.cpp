// Fuzz target: the text settings scanner. Any file is either refused by
// Init (and then never written over) or read; saved, it does not begin as
// UTF-16 does and reads back as the same lines. A key and value
// taken from the input are either refused by the setter or read back
// unchanged after a save.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qk_fuzz.h"
#include "utilkit/textscan.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every line as the scanner holds it.
std::vector<std::string> Lines(const vscan::CTextScanner& s) {
  std::vector<std::string> out;
  for (auto* e = s.lines.first; e; e = e->next) {
    auto* l = static_cast<const vscan::CTextScannerLine*>(e);
    out.push_back(std::string(l->isSection ? "S" : "K") + l->name + '\x01' + l->value);
  }
  return out;
}

bool Load(vscan::CTextScanner& s, const std::string& path) {
  return s.Init(vscan::DWORD(path.size()), path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qk_fuzz::Folder folder("qk_fuzz_scan");
  const std::string path = folder.Write("settings.ini", data, size);
  const std::string input(reinterpret_cast<const char*>(data), size);

  vscan::CTextScanner s;
  if (!Load(s, path)) {
    QK_FUZZ_CHECK(s.lines.IsEmpty());
    QK_FUZZ_CHECK(s.Save());
    QK_FUZZ_CHECK(ReadAll(path) == input);
  } else {
    const std::vector<std::string> held = Lines(s);
    s.modified = 1;
    QK_FUZZ_CHECK(s.Save());
    const std::string saved = ReadAll(path);
    QK_FUZZ_CHECK(!(saved.size() >= 2 && saved[0] == '\xFF' && saved[1] == '\xFE'));
    vscan::CTextScanner again;
    QK_FUZZ_CHECK(Load(again, path));
    QK_FUZZ_CHECK(Lines(again) == held);
    // Walking the first group sees each of its key lines once.
    char name[81], value[257];
    std::size_t walked = 0;
    for (bool ok = s.GetFirstKey(80, name, 256, value); ok; ok = s.GetNextKey(80, name, 256, value))
      QK_FUZZ_CHECK(++walked <= held.size());
  }

  // The input's first 100 bytes as a key, the rest (up to 300) as a value.
  const std::string key = input.substr(0, 100), value = input.size() > 100 ? input.substr(100, 300) : "";
  vscan::CTextScanner set;
  QK_FUZZ_CHECK(set.Create(1, "s", vscan::DWORD(path.size()), path.c_str()));
  if (set.SetKeyStr(vscan::DWORD(key.size()), key.c_str(), vscan::DWORD(value.size()), value.c_str())) {
    const std::vector<std::string> held = Lines(set);
    QK_FUZZ_CHECK(set.Save());
    vscan::CTextScanner again;
    QK_FUZZ_CHECK(Load(again, path));
    QK_FUZZ_CHECK(Lines(again) == held);
  } else {
    QK_FUZZ_CHECK(Lines(set).size() == 1);
  }
  return 0;
}
