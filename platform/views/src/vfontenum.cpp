// Font parameters for document layout and the enumeration of installed
// font families (fontconfig's families and the faces the font table maps).
#include "views/vfontenum.h"

#include <fontconfig/fontconfig.h>

#include <QFontMetrics>

#include <algorithm>
#include <iterator>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "gr_internal.h"
#include "qk/cp1250.h"

namespace vgr {

using namespace qk::literals;

namespace {

// fontconfig is not safe to ask from two threads at once.
std::mutex& FcLock() {
  static std::mutex* mu = new std::mutex;  // lives as long as the process
  return *mu;
}

std::string Upper(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// What the enumeration knows of a family: outline or bitmap, and the
// scripts (bits in the order of kFontScripts) its fonts cover.
struct TFamily {
  bool outline = false;
  std::uint32_t scripts = 0;
};
using TFamilies = std::map<std::string, TFamily>;

// The configuration SetEnumFontConfig loaded (null: the system's).
FcConfig* enumConfig = nullptr;

std::uint32_t ScriptsOf(FcCharSet* coverage) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < kFontScriptCount; ++i) {
    bool all = true;
    for (char32_t c : kFontScripts[i].Probes)
      if (c != 0 && !FcCharSetHasChar(coverage, c)) all = false;
    if (all) bits |= 1u << i;
  }
  return bits;
}

// The families last listed, for the configuration and the font counts they
// were listed from (under FcLock). Listing asks fontconfig for every font's
// coverage, which costs far more than the enumeration itself, and every
// font dialog and document layout enumerates: the list is made again only
// when the configuration or its fonts change (SetEnumFontConfig, fonts
// added to the application's set, the system's folders rescanned).
struct TListed {
  FcConfig* config = nullptr;
  int systemFonts = -1;
  int applicationFonts = -1;
  std::shared_ptr<const TFamilies> families;
};
TListed lastListed;

int FontCount(FcConfig* config, FcSetName set) {
  const FcFontSet* fonts = FcConfigGetFonts(config, set);
  return fonts != nullptr ? fonts->nfont : 0;
}

// The families the configuration lists, each once, with their scripts
// (the union over the family's fonts).
std::shared_ptr<const TFamilies> ListedFamilies() {
  std::lock_guard<std::mutex> lock(FcLock());
  if (!FcInit()) return std::make_shared<const TFamilies>();
  FcConfig* config = enumConfig;
  if (config == nullptr) {
    FcInitBringUptoDate();  // the system's folders, at fontconfig's rescan interval
    config = FcConfigGetCurrent();
  }
  const int systemFonts = FontCount(config, FcSetSystem), applicationFonts = FontCount(config, FcSetApplication);
  if (lastListed.families != nullptr && lastListed.config == config && lastListed.systemFonts == systemFonts &&
      lastListed.applicationFonts == applicationFonts)
    return lastListed.families;
  auto families = std::make_shared<TFamilies>();
  TFamilies& out = *families;
  FcPattern* pat = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_OUTLINE, FC_CHARSET, nullptr);
  FcFontSet* fs = FcFontList(config, pat, os);
  if (fs) {
    for (int i = 0; i < fs->nfont; ++i) {
      FcChar8* fam = nullptr;
      if (FcPatternGetString(fs->fonts[i], FC_FAMILY, 0, &fam) != FcResultMatch) continue;
      FcBool outline = FcTrue;
      FcPatternGetBool(fs->fonts[i], FC_OUTLINE, 0, &outline);
      FcCharSet* coverage = nullptr;
      TFamily& f = out[reinterpret_cast<const char*>(fam)];
      f.outline = f.outline || outline == FcTrue;
      if (FcPatternGetCharSet(fs->fonts[i], FC_CHARSET, 0, &coverage) == FcResultMatch)
        f.scripts |= ScriptsOf(coverage);
    }
    FcFontSetDestroy(fs);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  lastListed = TListed{config, systemFonts, applicationFonts, families};
  return families;
}

const TFamily* FindFamily(const TFamilies& listed, const char* name) {
  const std::string u = Upper(name);
  for (const auto& [family, f] : listed)
    if (Upper(family) == u) return &f;
  return nullptr;
}

// The family a face stands for: a mapped face its file's family, another
// face the listed family of its name; null when not installed.
const TFamily* FaceFamily(const char* face, const TFamilies& listed) {
  if (const char* mapped = MappedFamily(face)) {
    if (enumConfig == nullptr && FontFileOfFace(face, false, false).empty()) return nullptr;
    return FindFamily(listed, mapped);
  }
  return FindFamily(listed, face);
}

// The mapped faces the whole enumeration lists beside fontconfig's families.
constexpr const char* kListedFaces[] = {"Arial", "Courier New", "Times New Roman"};

// Reports one family: once per script for csDefault (once without a
// script when it covers none), else once when it covers the character set
// (always when required). Gives the callback's answer, 1 when not called.
int ReportFamily(const char* face, const TFamily& family, const TFontInfoEx& asked, bool required,
                 TFontEnumProc proc, std::intptr_t data) {
  TEnumLogFontEx elf;
  elf.LogFont = asked;
  std::memset(elf.LogFont.FaceName, 0, kFaceNameSize);
  std::strncpy(elf.LogFont.FaceName, face, kFaceNameSize - 1);
  std::strncpy(elf.FullName, face, sizeof elf.FullName - 1);
  elf.LogFont.OutPrecision = family.outline ? kOutStrokePrecision : kOutStringPrecision;
  TEnumTextMetric metric;
  metric.Outline = family.outline ? 1 : 0;
  const std::uint32_t type = family.outline ? kTrueTypeFontType : kRasterFontType;
  auto report = [&](std::uint8_t charSet, const char* script) {
    elf.LogFont.CharSet = metric.CharSet = charSet;
    std::memset(elf.Script, 0, sizeof elf.Script);
    std::strncpy(elf.Script, script, sizeof elf.Script - 1);
    return proc(&elf.LogFont, &metric, type, data);
  };
  if (asked.CharSet == csDefault) {
    if (family.scripts == 0) return report(csDefault, "");
    for (std::size_t i = 0; i < kFontScriptCount; ++i) {
      if (!(family.scripts & (1u << i))) continue;
      const int answer = report(kFontScripts[i].CharSet, kFontScripts[i].Name);
      if (answer == 0) return 0;
    }
    return 1;
  }
  for (std::size_t i = 0; i < kFontScriptCount; ++i)
    if ((family.scripts & (1u << i)) && kFontScripts[i].CharSet == asked.CharSet)
      return report(asked.CharSet, kFontScripts[i].Name);
  return required ? report(asked.CharSet, "") : 1;
}

}  // namespace

void GetFontParams(HFONT font, TFontParams& params) {
  const TFontObj* f = font ? font : DefaultFont();
  params.Ascent = f->ascent;
  params.Descent = f->descent;
  params.Extra = 0;
  params.Height = f->height;
  params.AveCharWidth = std::max(1, QFontMetrics(f->font).averageCharWidth());
}

const TFontScript kFontScripts[] = {
    {csAnsi, "Západní"_cz, {U'e', U'\u00E9', U'\u00FC'}},
    {csEastEurope, "Středoevropské"_cz, {U'\u010D', U'\u0159', U'\u0151'}},
    {csRussian, "Cyrilice"_cz, {U'\u0410', U'\u044F', 0}},
    {csGreek, "Řecké"_cz, {U'\u0391', U'\u03C9', 0}},
    {csTurkish, "Turecké"_cz, {U'\u011F', U'\u0131', U'\u015F'}},
    {csBaltic, "Baltské"_cz, {U'\u0101', U'\u0117', U'\u0173'}},
    {csHebrew, "Hebrejské"_cz, {U'\u05D0', U'\u05EA', 0}},
    {csArabic, "Arabské"_cz, {U'\u0627', U'\u064A', 0}},
    {csVietnamese, "Vietnamské"_cz, {U'\u01B0', U'\u1EA1', 0}},
};
const std::size_t kFontScriptCount = std::size(kFontScripts);

int EnumFontFamiliesExA(w32::HDC dc, const TFontInfoEx* font, TFontEnumProc proc, std::intptr_t data,
                        std::uint32_t /*flags*/) {
  if (w32::GetDeviceCaps(dc, w32::PLANES) == 0 || !proc) return 0;
  const std::shared_ptr<const TFamilies> families = ListedFamilies();
  const TFamilies& listed = *families;
  TFontInfoEx asked = font ? *font : TFontInfoEx{};
  asked.FaceName[kFaceNameSize - 1] = 0;
  if (asked.FaceName[0] != 0) {
    const TFamily* family = FaceFamily(asked.FaceName, listed);
    if (family == nullptr) return 1;
    return ReportFamily(asked.FaceName, *family, asked, true, proc, data);
  }
  int answer = 1;
  std::set<std::string> done;
  auto one = [&](const std::string& face, const TFamily& family) {
    if (!done.insert(Upper(face)).second) return true;
    answer = ReportFamily(face.c_str(), family, asked, false, proc, data);
    return answer != 0;
  };
  for (const char* face : kListedFaces)
    if (const TFamily* family = FaceFamily(face, listed))
      if (!one(face, *family)) return answer;
  for (const auto& [name, family] : listed)
    if (!one(name, family)) break;
  return answer;
}

bool SetEnumFontConfig(const char* file) {
  std::lock_guard<std::mutex> lock(FcLock());
  lastListed = TListed{};
  if (enumConfig != nullptr) FcConfigDestroy(enumConfig);
  enumConfig = nullptr;
  if (file == nullptr) return true;
  if (!FcInit()) return false;
  FcConfig* config = FcConfigCreate();
  if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file), FcTrue) || !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return false;
  }
  enumConfig = config;
  return true;
}

}  // namespace vgr
