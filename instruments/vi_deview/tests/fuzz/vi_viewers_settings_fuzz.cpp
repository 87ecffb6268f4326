// Fuzz target: a viewers' settings file of any bytes, loaded by both
// scanners (8-bit and UTF-16), its sections and keys walked; every key and
// value within its capacity, and what Save writes reads back to the same
// lines. Every section is read into a data viewer's model through the
// block readers of its settings forms (axes, groups, print setup, grid,
// time axis, values, title), and into a 3D data viewer's model through the
// 3D viewer's section reader under the 3D form of the settings forms. The
// same bytes as a duration text and as a font description: durations never
// overflow and a font always results.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "qk_fuzz.h"
#include "vchtool/chtool.h"
#include "vchtool/duration.h"
#include "vchtool/font.h"
#include "vchtool/settings.h"
#include "vi_deview3d/library.h"
#include "vi_deview3d/settings.h"
#include "vi_deview3d/viewer.h"
#include "viewer_forms.h"
#include "views/view.h"

namespace {

struct TLine {
  bool section;
  std::u16string name, value;
  bool operator==(const TLine&) const = default;
};

std::u16string Wide(const char* s) {
  std::u16string out;
  for (; *s != 0; ++s) out += char16_t(std::uint8_t(*s));
  return out;
}
std::u16string Wide(const char16_t* s) { return s; }

template <class S>
std::vector<TLine> Lines(S& s) {
  std::vector<TLine> out;
  for (vlist::CListElem* e = s.lines.first; e != nullptr; e = e->next) {
    const auto* l = static_cast<const typename S::Line*>(e);
    out.push_back({l->isSection != 0, Wide(l->name), Wide(l->value)});
  }
  return out;
}

// Every section's keys walked through the scanner, each within capacity.
template <class S, class C>
void Walk(S& s) {
  for (vlist::CListElem* e = s.lines.first; e != nullptr; e = e->next) {
    const auto* l = static_cast<const typename S::Line*>(e);
    if (!l->isSection) {
      QK_FUZZ_CHECK(std::char_traits<C>::length(l->name) <= vchtool::kSettingsKeyChars);
      QK_FUZZ_CHECK(std::char_traits<C>::length(l->value) <= vchtool::kSettingsValueChars);
      continue;
    }
    QK_FUZZ_CHECK(s.SetSection(vchtool::kTextHigh, l->name));
    C name[81], value[257];
    int guard = 0;
    for (bool ok = s.GetFirstKey(80, name, 256, value); ok; ok = s.GetNextKey(80, name, 256, value))
      QK_FUZZ_CHECK(++guard <= int(s.lines.count));
  }
}

// Each section's blocks into a fresh model, which then ends whole.
void ReadIntoModels(vchtool::CSettingsFile& s) {
  for (vlist::CListElem* e = s.lines.first; e != nullptr; e = e->next) {
    const auto* l = static_cast<const vchtool::CSettingsFile::Line*>(e);
    if (!l->isSection || !s.SetSection(vchtool::kTextHigh, l->name)) continue;
    CDataViewerChart model;
    model.ResetLists();
    vi_deview_test::ReadSection(model, nullptr, s);
    QK_FUZZ_CHECK(model.Groups != nullptr && model.Axes != nullptr);
    model.Done();
  }
}

// Each section read by the 3D viewer into a fresh model in the 3D form,
// which then ends whole; the chart type stays one of the 3D types.
void ReadInto3DModels(vchtool::CSettingsFile& s) {
  vi_deview3d::InstallViewerForm();
  for (vlist::CListElem* e = s.lines.first; e != nullptr; e = e->next) {
    const auto* l = static_cast<const vchtool::CSettingsFile::Line*>(e);
    if (!l->isSection || !s.SetSection(vchtool::kTextHigh, l->name)) continue;
    CDataViewerChart model;
    model.ResetLists();
    vi_deview3d::ReadSettings3D(s, model, nullptr);
    QK_FUZZ_CHECK(model.Groups != nullptr && model.Axes != nullptr);
    QK_FUZZ_CHECK(model.Options.ChartType <= vi_deview3d::kChartCone);
    model.Done();
  }
  vi_deview3d::RemoveViewerForm();
}

// The files live in a folder of their own: a name that does not exist yet
// is looked up without regard to case in its folder, which must stay small.
std::string TempName(const char* what) {
  struct TFolder {
    std::string path;
    TFolder() {
      const char* tmp = std::getenv("TMPDIR");
      path = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
      path += "/qk_fuzz_settings_XXXXXX";
      if (::mkdtemp(path.data()) == nullptr) path = ".";
    }
    ~TFolder() { ::rmdir(path.c_str()); }
  };
  static const TFolder folder;
  return folder.path + "/" + what + ".qks";
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    ::setenv("QK_HEADLESS", "1", 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return view::Init_();
  }();
  (void)ready;
  const std::string in = TempName("in");
  const std::string out = TempName("out");
  WriteFile(in, data, size);

  {
    vchtool::CSettingsFile f;
    if (f.Load(in.c_str())) {
      Walk<vchtool::CSettingsFile, char>(f);
      ReadIntoModels(f);
      ReadInto3DModels(f);
      const std::vector<TLine> before = Lines(f);
      std::snprintf(f.fileName, sizeof f.fileName, "%s", out.c_str());
      f.modified = 1;
      QK_FUZZ_CHECK(f.Save());
      vchtool::CSettingsFile g;
      QK_FUZZ_CHECK(g.Load(out.c_str()) || before.empty());
      QK_FUZZ_CHECK(Lines(g) == before);
    }
  }
  {
    vchtool::CSettingsFileW f;
    const std::u16string name(in.begin(), in.end());
    if (f.Load(name.c_str())) {
      Walk<vchtool::CSettingsFileW, char16_t>(f);
      const std::vector<TLine> before = Lines(f);
      const std::u16string target(out.begin(), out.end());
      std::memset(f.fileName, 0, sizeof f.fileName);
      std::char_traits<char16_t>::copy(f.fileName, target.c_str(), target.size());
      f.modified = 1;
      QK_FUZZ_CHECK(f.Save());
      vchtool::CSettingsFileW g;
      QK_FUZZ_CHECK(g.Load(target.c_str()) || before.empty());
      // UTF-16 keeps every character; 8-bit saves go through code page 1250.
      if (f.saveUnicode) QK_FUZZ_CHECK(Lines(g) == before);
    }
  }
  ::unlink(in.c_str());
  ::unlink(out.c_str());

  // The bytes as a duration and as a font description.
  const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  double seconds = 0;
  vchtool::ParseDurationSec(text.c_str(), seconds);
  QK_FUZZ_CHECK(seconds == seconds);
  char normal[64];
  std::snprintf(normal, sizeof normal, "%s", text.c_str());
  vchtool::NormaliseDurationText(sizeof normal - 1, normal, "1s");
  QK_FUZZ_CHECK(std::strlen(normal) < sizeof normal);
  vgr::HFONT font = vchtool::TextToFont(text.c_str());
  QK_FUZZ_CHECK(font != nullptr);
  // What is written reads back to the same text (after one more round: a
  // face that begins with a quote is written without one of its own).
  char again[256];
  if (vchtool::FontToText(font, sizeof again - 1, again)) {
    vgr::HFONT back = vchtool::TextToFont(again);
    char third[256], fourth[256];
    QK_FUZZ_CHECK(vchtool::FontToText(back, sizeof third - 1, third));
    vgr::HFONT last = vchtool::TextToFont(third);
    QK_FUZZ_CHECK(vchtool::FontToText(last, sizeof fourth - 1, fourth));
    QK_FUZZ_CHECK(std::strcmp(third, fourth) == 0);
    vgr::ReleaseFont(last);
    vgr::ReleaseFont(back);
  }
  vgr::ReleaseFont(font);
  return 0;
}
