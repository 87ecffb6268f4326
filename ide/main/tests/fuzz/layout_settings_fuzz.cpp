// Fuzz target: the layout editor's settings from a user's settings store.
// The input's lines (split at LF) are the values of the keys of "layout
// editor" in the order of kKeys, the rest the values of "line_0" on in
// "guide lines", whose "count" is the input's first byte. Read into a fresh
// record, every field stays within its rules: the corner width odd and at
// least 5 once read, the line width at most the corner width - 2, the grid
// steps above 0, the templates first, no more lines than the count; and
// written back and read again it gives the same record.
//
// The store is the environment's settings scanner on memory instead of the
// registry's files (its registry operations are replaced), so that a short
// pass stays short; the typed values are the scanner's own.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qk_fuzz.h"
#include "qk_tool/ide_settings.h"
#include "qke_lay/settings.h"

namespace {

const char* const kKeys[] = {"show", "snap to", "grid step", "grid offset", "place duplicate", "zoom corner width",
                             "zoom line width", "align h-distances"};

qk::DWORD N(const char* s) { return qk::DWORD(std::strlen(s)); }

std::string Text(qk::DWORD n, const char* s) { return s ? std::string(s, strnlen(s, n)) : std::string(); }

class CMemoryScanner : public qk_tool::CIDERegistryScanner {
 public:
  bool SetSection(qk::DWORD n, const char* name) override {
    const std::string s = Text(n, name);
    if (!sections_.count(s)) return false;
    current_ = s;
    return true;
  }
  bool CreateSection(qk::DWORD n, const char* name) override {
    current_ = Text(n, name);
    sections_[current_];
    return true;
  }
  bool ClearSection(qk::DWORD n, const char* name) override {
    auto it = sections_.find(Text(n, name));
    if (it == sections_.end()) return false;
    it->second.clear();
    return true;
  }
  bool DeleteSection(qk::DWORD n, const char* name) override { return sections_.erase(Text(n, name)) > 0; }
  bool DeleteKey(qk::DWORD n, const char* name) override { return sections_[current_].erase(Text(n, name)) > 0; }
  bool GetKeyData(qk::DWORD n, const char* name, void* data, qk::DWORD& size, qk::DWORD& type) override {
    const auto& keys = sections_[current_];
    const auto it = keys.find(Text(n, name));
    if (it == keys.end() || it->second.second.size() > size) return false;
    type = it->second.first;
    size = qk::DWORD(it->second.second.size());
    if (size > 0) std::memcpy(data, it->second.second.data(), size);
    return true;
  }
  bool SetKeyData(qk::DWORD n, const char* name, const void* data, qk::DWORD size, qk::DWORD type) override {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    sections_[current_][Text(n, name)] = {type, std::vector<std::uint8_t>(bytes, bytes + size)};
    return true;
  }
  void Clear() { sections_.clear(); }

 private:
  std::map<std::string, std::map<std::string, std::pair<qk::DWORD, std::vector<std::uint8_t>>>> sections_;
  std::string current_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CMemoryScanner* store = new CMemoryScanner;
  store->Clear();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::size_t from = size > 0 ? 1 : 0;
  while (from <= text.size()) {
    const std::size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  const std::uint32_t count = size > 0 ? data[0] : 0;
  std::size_t i = 0;
  store->ISetSection(N("layout editor"), "layout editor");
  for (const char* key : kKeys) {
    if (i >= lines.size()) break;
    const std::string& v = lines[i++];
    if (std::strcmp(key, "zoom corner width") == 0 || std::strcmp(key, "zoom line width") == 0 ||
        std::strcmp(key, "align h-distances") == 0) {
      // The line's bytes folded into any 32-bit value.
      std::uint32_t n = 0;
      for (char c : v) n = n * 31u + static_cast<unsigned char>(c);
      store->ISetKeyInt(N(key), key, static_cast<std::int32_t>(n));
    } else {
      store->ISetKeyStr(N(key), key, qk::DWORD(v.size()), v.c_str());
    }
  }
  store->ISetSection(N("guide lines"), "guide lines");
  store->ISetKeyCard(N("count"), "count", count);
  for (std::uint32_t line = 0; i < lines.size(); ++line, ++i) {
    const std::string key = "line_" + std::to_string(line);
    store->ISetKeyStr(N(key.c_str()), key.c_str(), qk::DWORD(lines[i].size()), lines[i].c_str());
  }

  qke_lay::TLayoutSettings settings;
  qke_dlg::TAlignSettings align;
  qke_lay::ReadSettings(store, settings, align);
  QK_FUZZ_CHECK(settings.CornerWidth >= qke_lay::kMinimumCornerWidth && settings.CornerWidth % 2 == 1);
  QK_FUZZ_CHECK(settings.LineWidth <= settings.CornerWidth - qke_lay::kLineWidthMargin);
  QK_FUZZ_CHECK(settings.GridStepX > 0 && settings.GridStepY > 0);
  const std::vector<qke_lay::CGuideLine*> read = settings.Lines();
  QK_FUZZ_CHECK(read.size() >= 2 && !read[0]->Enabled && !read[1]->Enabled);
  QK_FUZZ_CHECK(read.size() - 2 <= count);
  QK_FUZZ_CHECK(settings.GuideLines.count == read.size());
  for (std::size_t k = 2; k < read.size(); ++k) QK_FUZZ_CHECK(read[k]->Enabled == 1 && read[k]->Horizontal <= 1);
  // Written back and read again, the record gives the same lines.
  qke_lay::WriteSettings(store, settings, align);
  qke_lay::TLayoutSettings again;
  qke_dlg::TAlignSettings againAlign;
  qke_lay::ReadSettings(store, again, againAlign);
  const std::vector<qke_lay::CGuideLine*> back = again.Lines();
  QK_FUZZ_CHECK(back.size() == read.size());
  for (std::size_t k = 0; k < back.size() && k < read.size(); ++k)
    QK_FUZZ_CHECK(back[k]->Position == read[k]->Position && back[k]->Horizontal == read[k]->Horizontal);
  QK_FUZZ_CHECK(again.CornerWidth == settings.CornerWidth && again.GridStepX == settings.GridStepX);
  return 0;
}
