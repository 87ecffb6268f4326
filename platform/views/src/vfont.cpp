// Fonts and text: the face table that maps the system's face names to
// metric-compatible font files (found through fontconfig), font objects with
// whole-pixel advances, text measuring and drawing as GDI does it (no
// kerning, no antialiasing, each character at the sum of the advances before
// it), character-set and weight names.
#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gr_internal.h"
#include "qk/cp1250.h"
#include "views/view.h"

namespace vgr {

namespace {

// Make clamps heights to this limit in both signs, and GetFont2 refuses point sizes above it.
constexpr std::int32_t kMaxFontPixels = 500;
constexpr std::int32_t kMaxFontWidth = 500;
constexpr std::int32_t kFullTurn = 3600;  // tenths of a degree
constexpr std::int32_t kMinResolution = 1;
constexpr std::int32_t kMaxResolution = 512;
constexpr std::uint32_t kTabChars = 8;  // a tab advances to the next multiple of eight spaces
// Fonts measured on the GUI thread that are kept for making the same font
// again (each make measures every character of the code page).
constexpr std::size_t kMeasuredFontsKept = 256;

// The families the faces map to.
const char kSans[] = "Liberation Sans";
const char kSerif[] = "Liberation Serif";
const char kMono[] = "Liberation Mono";
const char kOther[] = "DejaVu Sans";

// Faces are compared with the result of Upper, so an entry written in lower case would not be
// found.
struct FaceMap {
  const char* face;  // upper case
  const char* family;
};
// Face names and the stock family names of TFontInfo.
const FaceMap kFaces[] = {
    {"ARIAL", kSans},          {"TIMES NEW ROMAN", kSerif}, {"COURIER NEW", kMono}, {"COURIER", kMono},
    {"FIXED", kMono},          {"TIMES", kSerif},           {"SWISS", kSans},       {"SYSTEM", kSans},
    {"MS SANS SERIF", kSans},
};
// GetFont2 indexes this table with the family number, so the order is part of the interface. Each
// name is also a face in kFaces, which gives it a font.
const char* const kStockFamilies[] = {"COURIER", "FIXED", "SWISS", "SYSTEM", "TIMES"};

// Spaces at both ends are dropped, so " Arial " gives "ARIAL", and null gives an empty text. The
// cast to unsigned char is needed because toupper is undefined for negative values, which bytes
// above 127 can be.
std::string Upper(const char* s) {
  std::string u = s ? s : "";
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!u.empty() && u.back() == ' ') u.pop_back();
  while (!u.empty() && u.front() == ' ') u.erase(u.begin());
  return u;
}

// An unknown face gets the general family; MappedFamily returns null for it instead.
const char* FamilyOfFace(const char* face) {
  const std::string u = Upper(face);
  for (const FaceMap& m : kFaces) {
    if (u == m.face) return m.family;
  }
  return kOther;
}

// The face of the proportional stock fonts, which the user's family
// replaces; the resolution of the user's fonts when they keep 96 dpi.
constexpr char kProportionalFace[] = "Arial";
constexpr std::int32_t kUserDpi = 96;

// The mutex guards the members and is not recursive. Code that holds it must not call FindFile,
// QtFamilyOf or Make, which take it themselves.
struct FontState {
  std::mutex mu;
  std::map<std::string, std::string> files;   // "family|bold|italic" -> file
  std::map<std::string, QString> qtFamilies;  // file -> Qt family name
  HFONT stock[7] = {};
  // The user's family for the stock fonts of the proportional face, and
  // whether they are made at 96 dots per inch (SetUserSystemFonts); fonts
  // it replaced stay alive for their holders.
  std::string userFamily;
  bool user96Dpi = false;
  std::vector<HFONT> replaced;
  // Fonts measured before, by what they were made from (MeasuredKey) and
  // for the application they were made in; they live with the process.
  std::map<std::string, TFontObj*> measured;
};

FontState& F() {
  static FontState* s = new FontState;  // lives as long as the process
  return *s;
}

// The mutex is released during the search in fontconfig. Two threads may therefore look up the
// same font at once; both then store their result under the same key.
std::string FindFile(const char* family, bool bold, bool italic) {
  FontState& f = F();
  // Bold upright Liberation Sans has the key "Liberation Sans|b|".
  const std::string key = std::string(family) + "|" + (bold ? "b" : "") + "|" + (italic ? "i" : "");
  {
    std::lock_guard<std::mutex> lock(f.mu);
    auto it = f.files.find(key);
    if (it != f.files.end()) return it->second;
  }
  std::string file;
  if (FcInit()) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Fontconfig requires both substitutions before a pattern is matched.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    if (match) {
      FcChar8* fam = nullptr;
      FcChar8* path = nullptr;
      // Only the family asked for counts: fontconfig substitutes another one
      // when a package is missing, and that would change every width.
      if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch &&
          Upper(reinterpret_cast<const char*>(fam)) == Upper(family) &&
          FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // The path belongs to the matched pattern, so it is copied before the pattern is
        // destroyed.
        file = reinterpret_cast<const char*>(path);
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  std::lock_guard<std::mutex> lock(f.mu);
  // A failed search is stored too, as an empty path, so a missing family is not searched for
  // again.
  f.files[key] = file;
  return file;
}

// The Qt family of a font file, loading it into the application once.
QString QtFamilyOf(const std::string& file, const char* fallback) {
  // Without a file or an application the plain family name is returned and nothing is stored, so a
  // later call can still load the file.
  if (file.empty() || !QGuiApplication::instance()) return QString::fromLatin1(fallback);
  FontState& f = F();
  std::lock_guard<std::mutex> lock(f.mu);
  auto it = f.qtFamilies.find(file);
  if (it != f.qtFamilies.end()) return it->second;
  const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file));
  const QStringList fams = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
  const QString fam = fams.isEmpty() ? QString::fromLatin1(fallback) : fams.first();
  f.qtFamilies[file] = fam;
  return fam;
}

// A resolution outside 1 to 512 is replaced by the current one from GetResolution, which need not
// be 96.
std::int32_t ResolutionOr96(std::int32_t res) {
  return res < kMinResolution || res > kMaxResolution ? GetResolution() : res;
}

// What a font is made from, every field of its description and the
// application it is made in.
std::string MeasuredKey(const TFontInfoEx& i) {
  std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(QGuiApplication::instance()));
  const auto field = [&](std::int64_t v) {
    key += '|';
    key += std::to_string(v);
  };
  for (std::int32_t v : {i.Height, i.Width, i.Escapement, i.Orientation, i.Weight}) field(v);
  for (std::uint8_t v : {i.Italic, i.Underline, i.StrikeOut, i.CharSet, i.OutPrecision, i.ClipPrecision, i.Quality,
                         i.PitchAndFamily})
    field(v);
  key += '|';
  // The face name comes last because it is the one free text: a separator inside it cannot be
  // taken for the start of another field.
  key += i.FaceName;
  return key;
}

// The measured part of a font: its Qt font, metrics and glyphs.
void CopyMeasured(const TFontObj& from, TFontObj& to) {
  to.font = from.font;
  to.advance = from.advance;
  to.raw = from.raw;
  to.glyph = from.glyph;
  to.ascent = from.ascent;
  to.descent = from.descent;
  to.height = from.height;
  to.angle = from.angle;
}

void Measure(TFontObj* f);

// Each call returns an object of its own, even when the measurements come from the cache, so its
// holder can release it independently. The description is normalised before the key is made, so
// requests that clamp to the same values share one entry.
TFontObj* Make(const TFontInfoEx& in) {
  auto* f = new TFontObj;
  f->info = in;
  f->info.FaceName[kFaceNameSize - 1] = 0;
  f->info.Height = std::clamp(in.Height, -kMaxFontPixels, kMaxFontPixels);
  f->info.Width = std::clamp(in.Width, 0, kMaxFontWidth);
  // The remainder keeps the sign: 3700 becomes 100, which is 10 degrees, and -3700 becomes -100.
  f->info.Escapement = in.Escapement % kFullTurn;
  f->info.Weight = in.Weight == 0 ? fwNormal : std::clamp(in.Weight, static_cast<std::int32_t>(fwThin),
                                                          static_cast<std::int32_t>(fwHeavy));
  // Qt's fonts are measured and shared on the GUI thread only.
  if (!view::IsGuiThread()) {
    // Off the GUI thread the cache is neither read nor filled.
    Measure(f);
    return f;
  }
  FontState& fs = F();
  const std::string key = MeasuredKey(f->info);
  {
    std::lock_guard<std::mutex> lock(fs.mu);
    auto it = fs.measured.find(key);
    if (it != fs.measured.end()) {
      CopyMeasured(*it->second, *f);
      return f;
    }
  }
  // Measured without the lock, because Measure takes the same mutex on its way through FindFile
  // and QtFamilyOf.
  Measure(f);
  std::lock_guard<std::mutex> lock(fs.mu);
  // Once the cache is full, further fonts are measured each time they are made; no entry is
  // dropped.
  if (fs.measured.size() < kMeasuredFontsKept && fs.measured.count(key) == 0) {
    // The cache keeps a separate object, since the one returned can be deleted by ReleaseFont.
    auto* kept = new TFontObj;
    kept->info = f->info;
    CopyMeasured(*f, *kept);
    fs.measured[key] = kept;
  }
  return f;
}

// Makes the Qt font of f's description and measures it.
void Measure(TFontObj* f) {
  const bool bold = f->info.Weight >= fwSemiBold;
  const char* family = FamilyOfFace(f->info.FaceName);
  const std::string file = FindFile(family, bold, f->info.Italic != 0);
  QFont font(QtFamilyOf(file, family));
  font.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::NoAntialias | QFont::NoSubpixelAntialias |
                                                          QFont::NoFontMerging));
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setKerning(false);
  font.setBold(bold);
  font.setItalic(f->info.Italic != 0);
  font.setUnderline(f->info.Underline != 0);
  font.setStrikeOut(f->info.StrikeOut != 0);
  // A negative height is the character height and is used as it is, without its sign; 0 stands for
  // 16 pixels.
  std::int32_t px = f->info.Height == 0 ? 16 : std::abs(f->info.Height);
  font.setPixelSize(std::max(1, px));
  if (f->info.Height > 0) {
    // A positive height is the cell height (ascent + descent).
    const QFontMetrics m(font);
    // The size is scaled by the ratio of the wanted to the measured height. For a cell of 20, a
    // font that measures 23 at 20 pixels is set to 20 * 20 / 23, rounded to 17.
    if (m.height() > 0) font.setPixelSize(std::max(1, MulDiv(px, px, m.height())));
  }
  if (f->info.Width > 0) {
    const QFontMetrics m(font);
    const int avg = std::max(1, m.averageCharWidth());
    // The stretch is a percentage of the natural width: a wanted average of 8 against a measured 6
    // gives 133. The limits are those Qt accepts.
    font.setStretch(std::clamp(MulDiv(100, f->info.Width, avg), 1, 4000));
  }
  f->font = font;
  const QFontMetrics m(font);
  f->ascent = m.ascent();
  f->descent = m.descent();
  f->height = f->ascent + f->descent;
  for (int c = 0; c < 256; ++c) {
    const char16_t u = qk::Cp1250ToUnicode(static_cast<unsigned char>(c));
    // Control codes have no width, so a stray "\r" or "\n" does not shift the text after it.
    f->advance[c] = c < 0x20 ? 0 : m.horizontalAdvance(QChar(u));
  }
  // The tab gets a fixed advance of eight spaces in place of the zero from the loop.
  f->advance['\t'] = f->advance[' '] * static_cast<std::int32_t>(kTabChars);
  f->raw = QRawFont::fromFont(font);
  QString all;
  // Each byte gives one character, so the glyph list has the same index as the code page.
  for (int c = 0; c < 256; ++c) all.append(QChar(qk::Cp1250ToUnicode(static_cast<unsigned char>(c))));
  const QList<quint32> glyphs = f->raw.glyphIndexesForString(all);
  // Glyph 0 marks a character that DrawRun skips while still adding its advance. The size check
  // covers a raw font that returns fewer glyphs.
  for (int c = 0; c < 256 && c < glyphs.size(); ++c) f->glyph[c] = c > 0x20 ? glyphs[c] : 0;
  // Tenths of a degree to degrees: 900 gives 90.
  f->angle = f->info.Escapement / 10.0;
}

// Each stock font is made on first use and kept under its index. GetResolution and Make run
// without the lock, so the slot is checked again before the new font is stored.
HFONT Stock(int index, const char* face, std::int32_t points, std::int32_t weight) {
  if (!QGuiApplication::instance()) {
    // Before the application exists text cannot be measured: a font without
    // widths stands in, and the real one is made once the application runs.
    static TFontObj* none = [] {
      auto* f = new TFontObj;
      // Marked as stock so that ReleaseFont leaves this shared object alone. It is not put in the
      // table, so the slot stays free for the measured font.
      f->stock = true;
      return f;
    }();
    return none;
  }
  FontState& fs = F();
  {
    std::lock_guard<std::mutex> lock(fs.mu);
    if (fs.stock[index]) return fs.stock[index];
  }
  TFontInfoEx info;
  std::int32_t resolution = GetResolution();
  {
    std::lock_guard<std::mutex> lock(fs.mu);
    // The user's family applies to the proportional face; the fixed and symbol fonts keep theirs,
    // along with the current resolution.
    if (!fs.userFamily.empty() && std::strcmp(face, kProportionalFace) == 0) {
      std::strncpy(info.FaceName, fs.userFamily.c_str(), kFaceNameSize - 1);
      if (fs.user96Dpi) resolution = kUserDpi;
    } else {
      std::strncpy(info.FaceName, face, kFaceNameSize - 1);
    }
  }
  // Negative, because the points give the character height and not the cell height. At 96 dpi and
  // 72 points to the inch, 10 points give -13.
  info.Height = -MulDiv(points, resolution, kPointsPerInch);
  info.Weight = weight;
  info.CharSet = DefaultCharSet();
  TFontObj* f = Make(info);
  f->stock = true;
  std::lock_guard<std::mutex> lock(fs.mu);
  // Another thread filled the slot in the meantime. Its font may already be in use, so it stays
  // and this one, not yet handed out, is deleted.
  if (fs.stock[index]) {
    delete f;
    return fs.stock[index];
  }
  fs.stock[index] = f;
  return f;
}

HFONT Or(HFONT f) { return f ? f : DefaultFont(); }

// high is the index of the last character allowed, not a count: "abc" with high 1 has length 2. A
// terminator before that ends the text.
std::uint32_t Length(std::uint32_t high, const char* text) {
  if (!text) return 0;
  std::uint32_t n = 0;
  while (n <= high && text[n]) ++n;
  return n;
}

// Draws count characters with their top-left corner at (x, y), each at the
// sum of the advances before it; turned by the font's escapement about
// (ax, ay).
void DrawRun(QPainter* p, HFONT font, std::int32_t x, std::int32_t y, std::int32_t ax, std::int32_t ay,
             std::uint32_t n, const char* text) {
  const TGContext& gc = *GetPGraphicsContext();
  p->setFont(font->font);
  p->setPen(ToQColor(gc.TextColor));
  const bool turned = font->angle != 0;
  if (turned) {
    p->save();
    p->translate(ax, ay);
    // The escapement turns counter-clockwise while Qt's positive angles turn clockwise, hence the
    // minus sign. The translations around it make (ax, ay) the fixed point.
    p->rotate(-font->angle);
    p->translate(-ax, -ay);
  }
  // One glyph run: each glyph at the sum of the advances before it.
  QList<quint32> glyphs;
  QList<QPointF> positions;
  glyphs.reserve(static_cast<qsizetype>(n));
  positions.reserve(static_cast<qsizetype>(n));
  std::int32_t cx = x;
  // Glyphs are positioned by their baseline, which lies the ascent below the top edge.
  const std::int32_t base = y + font->ascent;
  for (std::uint32_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c > 0x20 && font->glyph[c] != 0) {
      glyphs.append(font->glyph[c]);
      positions.append(QPointF(cx, base));
    }
    // Added for undrawn characters as well, so positions agree with the widths from GetTextW2.
    cx += font->advance[c];
  }
  QGlyphRun run;
  run.setRawFont(font->raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  run.setUnderline(font->info.Underline != 0);
  run.setStrikeOut(font->info.StrikeOut != 0);
  if (!glyphs.isEmpty()) p->drawGlyphRun(QPointF(0, 0), run);
  if (turned) p->restore();
}

// The top-left corner of a text of width w anchored at (x, y) by the justification.
void Place(std::uint32_t justify, HFONT font, std::int32_t w, std::int32_t& x, std::int32_t& y) {
  // The first matching flag of each group counts. A text 30 wide centred at x = 100 starts at 85.
  if (justify & tjRight) x -= w;
  else if (justify & tjCenter) x -= w / 2;
  if (justify & tjTextBaseline) y -= font->ascent;
  else if (justify & tjBottom) y -= font->height;
  else if (justify & tjBaseline) y -= font->height / 2;
}

// Breaks a text into lines no wider than width (word by word; a word wider
// than the width stands alone; "\n" breaks, "\r" is dropped).
std::vector<std::pair<std::uint32_t, std::uint32_t>> Wrap(HFONT font, std::int32_t width, std::uint32_t n,
                                                          const char* text) {
  // The lines are pairs of start and length into the text. With advances of 1 and a width of 5,
  // "aa bb cc" gives (0, 5) and (6, 2).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> lines;
  std::uint32_t start = 0;
  while (start < n) {
    std::uint32_t i = start, lastBreak = start;
    std::int32_t w = 0;
    bool hard = false;
    while (i < n) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '\n') {
        hard = true;
        break;
      }
      if (c == ' ') lastBreak = i;
      w += font->advance[c];
      // The first character of a line is accepted even if it is wider than the width; otherwise
      // the line would be empty and the outer loop would not advance.
      if (w > width && i > start) break;
      ++i;
    }
    std::uint32_t end = i;
    // The line goes back to its last space when there is one. Without one it ends before the
    // character that did not fit, so a long word continues on the next line.
    if (!hard && i < n && lastBreak > start) end = lastBreak;
    std::uint32_t len = end - start;
    while (len > 0 && (text[start + len - 1] == '\r')) --len;
    lines.emplace_back(start, len);
    start = end;
    // One separator is consumed per line, so "a\n\nb" keeps its empty middle line, while a newline
    // at the very end adds none.
    if (start < n && (text[start] == ' ' || text[start] == '\n')) ++start;
  }
  return lines;
}

}  // namespace

std::uint8_t DefaultCharSet() { return csEastEurope; }

namespace {
// One shape serves both tables: character sets are listed in upper case and weights in lower case,
// and each lookup folds its argument to match.
struct Named {
  const char* name;
  std::int32_t value;
};
const Named kCharSets[] = {
    {"ANSI", csAnsi},         {"DEFAULT", csDefault},     {"SYMBOL", csSymbol},     {"SHIFTJIS", csShiftJis},
    {"HANGUL", csHangul},     {"GB2312", csGb2312},       {"CHINESEBIG5", csChineseBig5}, {"OEM", csOem},
    {"JOHAB", csJohab},       {"HEBREW", csHebrew},       {"ARABIC", csArabic},     {"GREEK", csGreek},
    {"TURKISH", csTurkish},   {"VIETNAMESE", csVietnamese}, {"THAI", csThai},       {"EASTEUROPE", csEastEurope},
    {"RUSSIAN", csRussian},   {"MAC", csMac},             {"BALTIC", csBaltic},
};
const Named kWeights[] = {
    {"thin", fwThin},       {"extralight", fwExtraLight}, {"light", fwLight}, {"normal", fwNormal},
    {"medium", fwMedium},   {"semibold", fwSemiBold},     {"bold", fwBold},   {"extrabold", fwExtraBold},
    {"heavy", fwHeavy},
};
}  // namespace

// An unknown or null name gives the default set, East European. GetCharSetName answers an unknown
// value with "DEFAULT", so the two do not mirror each other there.
std::uint8_t GetCharSetFromName(const char* name) {
  const std::string u = Upper(name);
  for (const Named& n : kCharSets) {
    if (u == n.name) return static_cast<std::uint8_t>(n.value);
  }
  return DefaultCharSet();
}

const char* GetCharSetName(std::uint8_t charSet) {
  for (const Named& n : kCharSets) {
    if (n.value == charSet) return n.name;
  }
  return "DEFAULT";
}

std::int32_t GetWeightFromName(const char* name) {
  // Upper is used for its trimming and its handling of null; the loop then folds to the table's
  // lower case, so " Bold" finds "bold".
  std::string l = Upper(name);
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Named& n : kWeights) {
    if (l == n.name) return n.value;
  }
  // Zero is the weight that Make turns into normal.
  return 0;
}

// The value has to match a table entry exactly; a weight between two entries is reported as
// "normal".
const char* GetWeightName(std::int32_t weight) {
  for (const Named& n : kWeights) {
    if (n.value == weight) return n.name;
  }
  return "normal";
}

// Empty when fontconfig does not have the mapped family itself.
std::string FontFileOfFace(const char* face, bool bold, bool italic) {
  return FindFile(FamilyOfFace(face), bold, italic);
}

HFONT GetFontEx2(const TFontInfoEx& info, std::int32_t resolution) {
  TFontInfoEx scaled = info;
  const std::int32_t res = ResolutionOr96(resolution);
  // The height is converted from the caller's resolution to the current one: 20 made for 96
  // becomes 25 at 120.
  if (res != GetResolution()) scaled.Height = MulDiv(info.Height, GetResolution(), res);
  if (!QGuiApplication::instance()) return DefaultFont();
  return Make(scaled);
}

HFONT GetFontEx(const TFontInfoEx& info) { return GetFontEx2(info, GetResolution()); }

HFONT GetFont2(std::uint32_t family, std::uint32_t points, std::uint32_t style, std::int32_t resolution) {
  if (family >= std::size(kStockFamilies) || points == 0 || points > static_cast<std::uint32_t>(kMaxFontPixels))
    return DefaultFont();
  TFontInfoEx info;
  std::strncpy(info.FaceName, kStockFamilies[family], kFaceNameSize - 1);
  info.Height = -MulDiv(static_cast<std::int32_t>(points), ResolutionOr96(resolution), kPointsPerInch);
  info.Weight = (style & (fsBold | fsBoldItalic)) ? fwBold : fwNormal;
  info.Italic = (style & (fsItalic | fsBoldItalic)) ? 1 : 0;
  info.CharSet = DefaultCharSet();
  if (!QGuiApplication::instance()) return DefaultFont();
  TFontObj* f = Make(info);
  // The short description is kept as requested so that GetFontInfo can return it. Fonts made
  // through GetFontEx have none, and GetFontInfo fails for them.
  f->shortInfo = TFontInfo{family, style, points};
  f->hasShortInfo = true;
  return f;
}

HFONT GetFont(const TFontInfo& info) { return GetFont2(info.Family, info.Size, info.Style, GetResolution()); }

bool IsSystemFont(HFONT font) { return font && font->stock; }

// Stock fonts are shared and not counted, so releasing one has no effect. For others, fetch_sub
// returns the count before the decrement, so 1 means that the last reference is gone.
void ReleaseFont(HFONT font) {
  if (!font || font->stock) return;
  if (font->refs.fetch_sub(1) == 1) delete font;
}

// Unpacks size, family and style from one number. A size of 0 or a family above ffTimes gives null
// here, not the default font that GetFont2 would return.
HFONT GetPackFont(std::uint32_t number) {
  const std::uint32_t size = number & kPackFontSizeMask;
  const std::uint32_t family = (number >> kPackFontFamilyShift) & kPackFontFamilyMask;
  if (size == 0 || family > ffTimes) return nullptr;
  const bool bold = (number & kPackFontBold) != 0, italic = (number & kPackFontItalic) != 0;
  const std::uint32_t style = bold && italic ? fsBoldItalic : bold ? fsBold : italic ? fsItalic : fsNormal;
  return GetFont(TFontInfo{family, style, size});
}

bool GetFontInfoEx(HFONT font, TFontInfoEx& info) {
  if (!font) return false;
  info = font->info;
  return true;
}

bool GetFontInfo(HFONT font, TFontInfo& info) {
  if (!font || !font->hasShortInfo) return false;
  info = font->shortInfo;
  return true;
}

// The index is the slot in FontState::stock. Slots with the proportional face must also be in the
// list in SetUserSystemFonts, or they would keep the old family after a change.
HFONT DefaultFont() { return Stock(0, kProportionalFace, 10, fwNormal); }
HFONT CaptionFont() { return Stock(1, kProportionalFace, 10, fwBold); }
HFONT SmallFont() { return Stock(2, kProportionalFace, 8, fwNormal); }
HFONT FixedFont() { return Stock(3, "Courier New", 10, fwNormal); }
// "Symbol" is not in kFaces, so it is drawn with the general family.
HFONT SymbolFont() { return Stock(4, "Symbol", 10, fwNormal); }
HFONT MenuFont() { return Stock(5, kProportionalFace, 9, fwNormal); }
HFONT MessageFont() { return Stock(6, kProportionalFace, 9, fwNormal); }

// A null family brings back the built-in face. Holders of the old handles keep the old fonts and
// see the change once they ask for a stock font again.
void SetUserSystemFonts(const char* family, bool use96Dpi) {
  FontState& fs = F();
  std::lock_guard<std::mutex> lock(fs.mu);
  fs.userFamily = family ? std::string(family).substr(0, kFaceNameSize - 1) : std::string();
  fs.user96Dpi = use96Dpi;
  // The proportional stock fonts are made anew on their next use.
  for (int i : {0, 1, 2, 5, 6})
    if (fs.stock[i]) {
      // The old font keeps its stock mark, so a later ReleaseFont on it is ignored.
      fs.replaced.push_back(fs.stock[i]);
      fs.stock[i] = nullptr;
    }
}

std::string UserSystemFontFamily() {
  FontState& fs = F();
  std::lock_guard<std::mutex> lock(fs.mu);
  return fs.userFamily;
}

std::int32_t GetCharW(HFONT font, std::uint8_t c) { return Or(font)->advance[c]; }

// Adds up the same advances that DrawRun steps by, so measured and drawn widths agree. A null font
// means the default one.
std::int32_t GetTextW2(HFONT font, std::uint32_t count, const char* text) {
  if (!text) return 0;
  const HFONT f = Or(font);
  std::int32_t w = 0;
  for (std::uint32_t i = 0; i < count; ++i) w += f->advance[static_cast<unsigned char>(text[i])];
  return w;
}

std::int32_t GetTextW(HFONT font, std::uint32_t high, const char* text) {
  return GetTextW2(font, Length(high, text), text);
}

// Finds the gap between characters nearest to x. With advances of 6, x = 8 gives 1 and x = 9 gives
// 2, as the middle of the second character is at 9. A position past the text gives count.
std::uint32_t GetPosTextW2(HFONT font, std::uint32_t count, const char* text, std::int32_t x) {
  if (!text || x <= 0) return 0;
  const HFONT f = Or(font);
  std::int32_t left = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t w = f->advance[static_cast<unsigned char>(text[i])];
    if (x < left + (w + 1) / 2) return i;
    left += w;
  }
  return count;
}

std::int32_t GetTextD(HFONT font) { return Or(font)->height; }

// Uses the same line breaking as OutParagraph, so the height matches what is drawn at that width.
// An empty text still takes one line.
std::int32_t GetParagraphD(HFONT font, std::int32_t width, std::uint32_t high, const char* text) {
  const HFONT f = Or(font);
  const std::uint32_t n = Length(high, text);
  const auto lines = Wrap(f, width, n, text);
  return static_cast<std::int32_t>(std::max<std::size_t>(1, lines.size())) * f->height;
}

void OutTextXY2(std::int32_t x, std::int32_t y, std::uint32_t count, const char* text) {
  QPainter* p = CurrentPainter();
  if (!p || !text || count == 0) return;
  const TGContext& gc = *GetPGraphicsContext();
  const HFONT f = Or(gc.Font);
  std::int32_t tx = x, ty = y;
  Place(gc.TextJustify, f, GetTextW2(f, count, text), tx, ty);
  // The original point is passed along with the placed corner, so a turned text rotates about its
  // anchor.
  DrawRun(p, f, tx, ty, x, y, count, text);
}

void OutTextXY(std::int32_t x, std::int32_t y, std::uint32_t high, const char* text) {
  OutTextXY2(x, y, Length(high, text), text);
}

// The clip is intersected with the one in force, so it can narrow the drawing area but not widen
// it; save and restore undo it afterwards.
void OutTextXYClip(std::int32_t x, std::int32_t y, std::int32_t clipX, std::int32_t clipY, std::int32_t clipW,
                   std::int32_t clipH, std::uint32_t high, const char* text) {
  QPainter* p = CurrentPainter();
  if (!p || clipW < 1 || clipH < 1) return;
  p->save();
  p->setClipRect(QRect(clipX, clipY, clipW, clipH), Qt::IntersectClip);
  OutTextXY(x, y, high, text);
  p->restore();
}

void OutTextXYWD(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t high,
                 const char* text) {
  QPainter* p = CurrentPainter();
  if (!p || w < 1 || h < 1) return;
  const TGContext& gc = *GetPGraphicsContext();
  const HFONT f = Or(gc.Font);
  const std::uint32_t n = Length(high, text);
  const std::int32_t tw = GetTextW2(f, n, text);
  std::int32_t tx = x, ty = y;
  // Left and top are what remains when no flag matches. A text wider than the box gets a negative
  // offset when centred, so both its ends are clipped.
  if (gc.TextJustify & tjRight) tx = x + w - tw;
  else if (gc.TextJustify & tjCenter) tx = x + (w - tw) / 2;
  if (gc.TextJustify & tjBottom) ty = y + h - f->height;
  else if (gc.TextJustify & tjBaseline) ty = y + (h - f->height) / 2;
  p->save();
  p->setClipRect(QRect(x, y, w, h), Qt::IntersectClip);
  DrawRun(p, f, tx, ty, tx, ty, n, text);
  p->restore();
}

// Lines run down from y whatever the vertical justification. A line that begins inside the box but
// ends below it is drawn and clipped; the first one that begins at or below the bottom edge ends
// the loop.
void OutParagraph(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t high,
                  const char* text) {
  QPainter* p = CurrentPainter();
  if (!p || w < 1 || h < 1 || !text) return;
  const TGContext& gc = *GetPGraphicsContext();
  const HFONT f = Or(gc.Font);
  const std::uint32_t n = Length(high, text);
  p->save();
  p->setClipRect(QRect(x, y, w, h), Qt::IntersectClip);
  std::int32_t ly = y;
  for (const auto& [start, len] : Wrap(f, w, n, text)) {
    if (ly >= y + h) break;
    const std::int32_t lw = GetTextW2(f, len, text + start);
    std::int32_t lx = x;
    if (gc.TextJustify & tjRight) lx = x + w - lw;
    else if (gc.TextJustify & tjCenter) lx = x + (w - lw) / 2;
    DrawRun(p, f, lx, ly, lx, ly, len, text + start);
    ly += f->height;
  }
  p->restore();
}

// Multiplies in 64 bits and, for a positive divisor, rounds halves away from zero: -10 * 96 / 72
// gives -13. A zero divisor or a result beyond 32 bits gives -1, which a caller cannot tell from a
// true -1.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return -1;
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  const std::int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<std::int32_t>(q);
}

// Null tells the caller that the face has no entry of its own, a case that FamilyOfFace hides
// behind its general family.
const char* MappedFamily(const char* face) {
  const std::string u = Upper(face);
  for (const FaceMap& m : kFaces)
    if (u == m.face) return m.family;
  return nullptr;
}

bool FaceIsMapped(const char* face) {
  const std::string u = Upper(face);
  for (const FaceMap& m : kFaces)
    if (u == m.face) return true;
  return false;
}

}  // namespace vgr
