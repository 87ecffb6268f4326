// Table fonts: font names, the process-wide script and family lists, the
// document's font list with its usage counts, its chunk ".FON" and its
// settings values.
#include "dv_grid/fonts.h"

#include "text_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/bfstream.h"
#include "dv_grid/gr_const.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vgdi.h"

namespace gr_dta {

using dv_grid_text::Copy;
using dv_grid_text::Trim;
using dv_grid_text::UnsignedDecimal;

// Both lists keep a current element that successful searches move. Code that reads Current()
// depends on the search made just before it, so no other search may come between them.
CCharSetList CharSetList;
CFamilyList FamilyList;

namespace {

// The script list's elements go with the library: one unloaded (a plug-in
// closed) leaves none behind, whichever view filled the list last.
struct TCharSetListEnd {
  // This object is defined after CharSetList in the same file, so it is destroyed first and the
  // list still exists when its elements are disposed.
  ~TCharSetListEnd() { CharSetList.DisposeList(); }
} charSetListEnd;

constexpr char kDefaultFace[] = "Arial";
constexpr std::uint32_t kDefaultFontSize = 8;
constexpr std::int32_t kPointsPerInch = 72;
constexpr std::int32_t kTurn90 = 900;
constexpr std::int32_t kTurn270 = 2700;
constexpr std::uint8_t kTrueTypePrecision = 4;
constexpr std::uint8_t kProofQuality = 2;
constexpr std::uint32_t kHeadHigh = 32;
// Four 4-byte numbers surround each stored name: handle, name length, style count and cell count.
constexpr std::uint32_t kFontEntryOverhead = 16;
// The chunk's id, its end position and the entry count, 4 bytes each.
constexpr std::uint32_t kFontChunkHead = 12;
// The smallest stored entry: handle, name length, two counts.
constexpr std::uint32_t kMinEntryBytes = 12;
// Chunks newer than this version store a handle with each entry; in older ones the entry's index
// serves as its handle.
constexpr std::uint32_t kVersionHandles = 0x00030000;
constexpr std::uint32_t kVersionScripts = 0x00030002;
constexpr std::uint32_t kVersionCutAfterScript = 0x00030006;
constexpr std::uint32_t kFontValueNameHigh = 31;
constexpr std::uint32_t kFontValueTextHigh = 255;
constexpr char kFontValuePrefix[] = "font_";
constexpr std::uint32_t kScriptStep = 8;
constexpr std::uint32_t kStandardSizes[17] = {7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

std::string UpperCopy(const char* s) {
  char buf[81];
  Copy(buf, s);
  rtbase::StrUpper(sizeof buf - 1, buf);
  return buf;
}

// The name of the framework's default script, or empty when not listed.
std::string DefaultScriptName() {
  char name[32];
  GetCharSetName(vgr::DefaultCharSet(), name);
  return name;
}

}  // namespace

// --- Names ---------------------------------------------------------------------------------------

void MakeFontName(const char* face, std::uint32_t size, std::uint32_t style, char (&name)[81]) {
  // The name encodes the whole font: three size digits, the style letters, the turn, '_' and the
  // face. Size 12, bold and italic, face Arial gives "012BI_Arial"; turned by 90 degrees it is
  // "012BIO090_Arial".
  std::string s(3, '0');
  // Only three digits are kept, so size 1012 would be written as 012.
  const std::uint32_t v = size % 1000;
  s[0] = static_cast<char>('0' + v / 100);
  s[1] = static_cast<char>('0' + v / 10 % 10);
  s[2] = static_cast<char>('0' + v % 10);
  if (style & fbBold) s += 'B';
  if (style & fbItalic) s += 'I';
  if (style & fbUnderline) s += 'U';
  if (style & fbStrikeOut) s += 'S';
  // The two turns exclude each other; with both flags set the 90 degree turn wins.
  if (style & fbTurned90) s += "O090";
  else if (style & fbTurned270) s += "O270";
  s += '_';
  s += face ? face : "";
  Copy(name, s.c_str());
}

void GetFontName(const char* name, char (&face)[81], std::uint32_t& size, std::uint32_t& style) {
  const std::string n = name ? name : "";
  // The first '_' ends the head, so a face may itself contain that character. Without one the face
  // is empty and the whole text is read as the head.
  const std::size_t bar = n.find('_');
  Copy(face, bar == std::string::npos ? "" : n.c_str() + bar + 1);
  const std::string head = n.substr(0, std::min<std::size_t>(bar == std::string::npos ? n.size() : bar, kHeadHigh));
  size = 0;
  style = 0;
  // A head that does not start with a readable number gives size 0, while its style letters are
  // still read.
  if (!UnsignedDecimal(head.substr(0, 3), size)) size = 0;
  for (std::size_t i = 0; i < head.size(); ++i) {
    switch (head[i]) {
      case 'B': style |= fbBold; break;
      case 'I': style |= fbItalic; break;
      case 'U': style |= fbUnderline; break;
      case 'S': style |= fbStrikeOut; break;
      // The digits after 'O' are read here and then passed over by the loop's default case. A turn
      // other than 90 or 270 sets no flag.
      case 'O': {
        std::uint32_t turn = 0;
        if (UnsignedDecimal(head.substr(i + 1, 3), turn)) {
          if (turn == 90) style |= fbTurned90;
          else if (turn == 270) style |= fbTurned270;
        }
        break;
      }
      default: break;
    }
  }
}

// Takes "Arial (Greek)" apart into "Arial" and "Greek". Without a parenthesis the script is empty
// and the whole trimmed text is the face.
void SplitName(const char* name, char (&face)[81], char (&script)[81]) {
  const std::string n = name ? name : "";
  const std::size_t open = n.find('(');
  Copy(face, Trim(n.substr(0, open)).c_str());
  std::string rest;
  if (open != std::string::npos) {
    rest = n.substr(open + 1);
    // Only the part up to a second '(' counts as the script.
    rest = rest.substr(0, rest.find('('));
    rest = Trim(rest);
    if (!rest.empty() && rest.back() == ')') rest.pop_back();
    rest = Trim(rest);
  }
  Copy(script, rest.c_str());
}

void SplitCharSetName(const char* name, char (&script)[81]) {
  char face[81];
  SplitName(name, face, script);
}

// --- Scripts and families ------------------------------------------------------------------------

bool CCharSetList::Find(std::uint8_t code) {
  for (auto* e = static_cast<CCharSetElem*>(first); e; e = static_cast<CCharSetElem*>(e->next))
    if (e->code == code) {
      current = e;
      return true;
    }
  return false;
}

bool CCharSetList::FindName(const char* name) {
  char lower[32] = {};
  // The name is cut and lowered just as Add does for the stored lower field, so a plain strcmp is
  // enough to ignore case.
  rtbase::StrCopyCut(lower, name, sizeof lower - 1);
  rtbase::StrLower(sizeof lower - 1, lower);
  for (auto* e = static_cast<CCharSetElem*>(first); e; e = static_cast<CCharSetElem*>(e->next))
    if (std::strcmp(e->lower, lower) == 0) {
      current = e;
      return true;
    }
  return false;
}

void CCharSetList::Add(std::uint8_t code, const char* name) {
  // The first name registered for a code stays; later names for the same code are ignored.
  if (Find(code)) return;
  auto* e = utilkit::StorageNew<CCharSetElem>();
  e->code = code;
  std::strncpy(e->name, name ? name : "", sizeof e->name - 1);
  std::memcpy(e->lower, e->name, sizeof e->lower);
  rtbase::StrLower(sizeof e->lower - 1, e->lower);
  Append(e);
}

bool CFamilyList::FindString(const char* name) {
  // Family names are matched exactly, case included.
  for (auto* e = static_cast<CFamilyListElem*>(first); e; e = static_cast<CFamilyListElem*>(e->next))
    if (std::strcmp(e->text, name ? name : "") == 0) {
      current = e;
      return true;
    }
  return false;
}

bool CFamilyList::AddFont(const char* name) {
  if (FindString(name)) return true;
  auto* e = utilkit::StorageNew<CFamilyListElem>();
  std::strncpy(e->text, name ? name : "", 79);
  // Each family gets its own copy of the standard sizes, because DisposeList frees the array of
  // every element.
  rtbase::StorageAllocate(e->sizes, sizeof kStandardSizes);
  std::memcpy(e->sizes, kStandardSizes, sizeof kStandardSizes);
  Append(e);
  return true;
}

bool CFamilyList::AddCharSet(std::uint8_t code) {
  // Works on the current family, so the wanted family has to be made current before scripts are
  // added to it.
  CFamilyListElem* e = Current();
  if (!e) return false;
  // The array grows in steps of eight, exactly when the count reaches a multiple of eight:
  // allocated at 0, enlarged to 16 at 8. The count therefore also tells the capacity, and nothing
  // else may change it.
  if (e->scriptCount % kScriptStep == 0) {
    if (e->scripts)
      rtbase::StorageReallocate(e->scripts, e->scriptCount + kScriptStep);
    else
      rtbase::StorageAllocate(e->scripts, kScriptStep);
  }
  e->scripts[e->scriptCount++] = code;
  return true;
}

void CFamilyList::DisposeList() {
  // The arrays hang off the elements, so they are freed while the elements still exist; the base
  // call then disposes of the elements.
  for (auto* e = static_cast<CFamilyListElem*>(first); e; e = static_cast<CFamilyListElem*>(e->next)) {
    if (e->scripts) rtbase::StorageFree(e->scripts);
    if (e->sizes) rtbase::StorageFree(e->sizes);
  }
  vlist::CList::DisposeList();
}

void GetCharSetName(std::uint8_t code, char (&name)[32]) {
  // An unlisted code leaves an empty name, which the callers take as "no script known".
  name[0] = 0;
  if (CharSetList.Find(code)) std::memcpy(name, CharSetList.Current()->name, sizeof name);
}

// Lowers the caller's text in place and sets the code to 0 on a miss, so a caller that wants the
// default script has to put it back itself, as ExistFont does.
bool GetCharSetFromName(char* name, std::uint8_t& code) {
  code = 0;
  rtbase::StrLower(static_cast<qk::DWORD>(std::strlen(name)), name);
  if (!CharSetList.FindName(name)) return false;
  code = CharSetList.Current()->code;
  return true;
}

void AppendCharSetName(std::uint8_t code, char (&text)[81]) {
  char name[32];
  GetCharSetName(code, name);
  // An unlisted script leaves the text unchanged instead of adding empty parentheses.
  if (!CharSetList.Find(code)) return;
  Copy(text, (std::string(text) + " (" + name + ")").c_str());
}

// An information context gives the screen's resolution without a window; 96 dots per inch stands
// in when it cannot be obtained.
std::int32_t ScreenPixelsY() {
  w32::HDC ic = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  const std::int32_t dpi = ic ? w32::GetDeviceCaps(ic, w32::LOGPIXELSY) : 0;
  if (ic) w32::DeleteDC(ic);
  return dpi > 0 ? dpi : 96;
}

void ExpandFont(vgr::HFONT font, char (&face)[81], std::uint32_t& size, std::uint32_t& style) {
  vgr::TFontInfoEx info;
  // Without a readable font the result is an empty face at the default size and with no style.
  if (!font || !vgr::GetFontInfoEx(font, info)) {
    face[0] = 0;
    size = kDefaultFontSize;
    style = 0;
    return;
  }
  info.FaceName[vgr::kFaceNameSize - 1] = 0;
  Copy(face, info.FaceName);
  AppendCharSetName(info.CharSet, face);
  // The height is in pixels and may be negative, so its absolute value is converted: -16 at 96
  // dots per inch gives 16 * 72 / 96 = 12 points.
  size = static_cast<std::uint32_t>(std::abs(vgr::MulDiv(info.Height, kPointsPerInch, ScreenPixelsY())));
  style = 0;
  // Only the exact bold weight counts as bold; other weights are lost in the list's naming.
  if (info.Weight == vgr::fwBold) style |= fbBold;
  if (info.Italic) style |= fbItalic;
  if (info.Underline) style |= fbUnderline;
  if (info.StrikeOut) style |= fbStrikeOut;
  // A turn is recognised from either angle, since a font may carry just one of them.
  if (info.Escapement == kTurn90 || info.Orientation == kTurn90) style |= fbTurned90;
  else if (info.Escapement == kTurn270 || info.Orientation == kTurn270) style |= fbTurned270;
}

// Asks for the font and then compares what was really delivered; a substitute with another face,
// script or height counts as not existing.
bool ExistFont(const char* name, std::uint32_t size) {
  char face[81], script[81];
  SplitName(name, face, script);
  std::uint8_t code = vgr::DefaultCharSet();
  if (!GetCharSetFromName(script, code)) code = vgr::DefaultCharSet();
  vgr::TFontInfoEx want;
  rtbase::StrCopyCut(want.FaceName, face, vgr::kFaceNameSize - 1);
  want.Height = -vgr::MulDiv(static_cast<std::int32_t>(size), ScreenPixelsY(), kPointsPerInch);
  want.CharSet = code;
  vgr::HFONT f = vgr::GetFontEx(want);
  vgr::TFontInfoEx got;
  const bool ok = vgr::GetFontInfoEx(f, got) && rtbase::StrCollateNoCase(vgr::kFaceNameSize - 1, got.FaceName, vgr::kFaceNameSize - 1, want.FaceName) == 0 &&
                  got.CharSet == code && got.Height == want.Height;
  vgr::ReleaseFont(f);
  return ok;
}

// --- Entries -------------------------------------------------------------------------------------

qk::INT CFontTreeElem::Compare(vtree::CAVLTreeElem* other) {
  // Handles are unsigned, so they are compared and not subtracted. This order is what lets First
  // and Next walk the list by rising handle.
  const std::uint32_t h = static_cast<CFontTreeElem*>(other)->handle;
  return handle > h ? 1 : handle < h ? -1 : 0;
}

void CFontTreeElem::Done() {
  // Nulling each handle after its release lets Done run again on the same entry, as it does when
  // MakeFonts rebuilds the fonts.
  for (vgr::HFONT* f : {&upright, &turned90, &turned270}) {
    vgr::ReleaseFont(*f);
    *f = nullptr;
  }
}

void CFontTreeElem::Copy(const CFontTreeElem& o) {
  // The three font handles are left out on purpose: each entry releases its own in Done, and a
  // shared handle would be released twice.
  handle = o.handle;
  std::memcpy(name, o.name, sizeof name);
  styleCount = o.styleCount;
  cellCount = o.cellCount;
}

// --- The list ------------------------------------------------------------------------------------

CFontList::~CFontList() { Done(); }

// Exact lookup that returns null for an unknown handle; FindIndex is the variant that falls back
// to the default entry.
CFontTreeElem* CFontList::Entry(std::uint32_t handle) {
  CFontTreeElem key;
  key.handle = handle;
  vtree::CAVLTreeElem* found = nullptr;
  return tree_.Find(&key, found) ? static_cast<CFontTreeElem*>(found) : nullptr;
}

CFontTreeElem* CFontList::First() {
  vtree::CAVLTreeElem* e = nullptr;
  return tree_.GetFirst(e) ? static_cast<CFontTreeElem*>(e) : nullptr;
}

CFontTreeElem* CFontList::Next(CFontTreeElem* e) {
  vtree::CAVLTreeElem* n = nullptr;
  return tree_.GetNext(e, n) ? static_cast<CFontTreeElem*>(n) : nullptr;
}

void CFontList::Put(CFontTreeElem* e) {
  // An entry with the same handle is replaced. The current and default pointers are cleared first
  // if they point to it, so they do not dangle; the loaders set both again through
  // SetDefaultToHandle0.
  if (CFontTreeElem* old = Entry(e->handle)) {
    if (current_ == old) current_ = nullptr;
    if (default_ == old) default_ = nullptr;
    tree_.Delete(old);
  }
  tree_.Insert(e);
}

void CFontList::SetDefaultToHandle0() {
  // Keeps the list's main rule that handle 0 exists and is the default. An entry loaded under
  // handle 0 is kept; only when there is none is an 8 point Arial made, with the default script in
  // parentheses if that is listed.
  default_ = Entry(0);
  if (!default_) {
    char face[81];
    Copy(face, kDefaultFace);
    const std::string script = DefaultScriptName();
    if (!script.empty()) Copy(face, (std::string(kDefaultFace) + " (" + script + ")").c_str());
    auto* e = utilkit::StorageNew<CFontTreeElem>();
    e->handle = 0;
    MakeFontName(face, kDefaultFontSize, 0, e->name);
    MakeFonts(*e);
    tree_.Insert(e);
    default_ = e;
  }
  current_ = default_;
}

void CFontList::Init() {
  Done();
  SetDefaultToHandle0();
}

void CFontList::Done() {
  tree_.DisposeTree();
  // The entries are gone, so both pointers must be dropped with them.
  current_ = default_ = nullptr;
}

CFontTreeElem* CFontList::FindName(const char* name) {
  // The tree is ordered by handle, so a search by name walks all entries, ignoring case. A hit
  // also becomes the current entry.
  const std::string want = UpperCopy(name);
  for (CFontTreeElem* e = First(); e; e = Next(e))
    if (UpperCopy(e->name) == want) {
      current_ = e;
      return e;
    }
  return nullptr;
}

std::uint32_t CFontList::FindFreeHandle() {
  // Walks the handles upwards and stops at the first gap: with 0, 1 and 3 in use, h rises to 2,
  // the entry 3 ends the loop and 2 is returned. An empty list gives 0.
  std::uint32_t h = 0;
  for (CFontTreeElem* e = First(); e && e->handle <= h; e = Next(e))
    if (e->handle == h) ++h;
  return h;
}

bool CFontList::AddFontName(const char* name) {
  // A name already listed is only made current, so one name does not take up two handles through
  // this path.
  if (FindName(name)) return true;
  auto* e = utilkit::StorageNew<CFontTreeElem>();
  e->handle = FindFreeHandle();
  Copy(e->name, name);
  MakeFonts(*e);
  tree_.Insert(e);
  current_ = e;
  return true;
}

bool CFontList::AppendFont(const char* face, std::uint32_t size, std::uint32_t style) {
  char name[81];
  MakeFontName(face, size, style, name);
  return AddFontName(name);
}

std::uint32_t CFontList::PackedFont(const char* face, std::uint32_t size, std::uint32_t style) {
  // Leaves the wanted entry current, whether found or new, and the handle is read from there.
  AppendFont(face, size, style);
  return current_ ? current_->handle : 0;
}

std::uint32_t CFontList::PackedFontName(const char* name) {
  if (CFontTreeElem* e = FindName(name)) return e->handle;
  char face[81];
  std::uint32_t size, style;
  // An unknown name is taken apart and rebuilt in the standard form before it is added, so
  // "008IB_Arial" ends up at the entry "008BI_Arial".
  GetFontName(name, face, size, style);
  return PackedFont(face, size, style);
}

std::uint32_t CFontList::GetFontHandle(vgr::HFONT font) {
  char face[81];
  std::uint32_t size, style;
  ExpandFont(font, face, size, style);
  return PackedFont(face, size, style);
}

std::uint32_t CFontList::PackedDOSFont(std::uint32_t number, bool underline) {
  vgr::HFONT f = vgr::GetPackFont(number);
  vgr::TFontInfoEx info;
  if (!f || !vgr::GetFontInfoEx(f, info)) {
    vgr::ReleaseFont(f);
    // When the font cannot be read, the current entry's handle is returned, so the caller keeps
    // the font used last.
    return current_ ? current_->handle : 0;
  }
  info.FaceName[vgr::kFaceNameSize - 1] = 0;
  char face[81];
  // The name gets the default script, not the one the font reports.
  Copy(face, (std::string(info.FaceName) + " (" + DefaultScriptName() + ")").c_str());
  const std::uint32_t size =
      static_cast<std::uint32_t>(std::abs(vgr::MulDiv(info.Height, kPointsPerInch, ScreenPixelsY())));
  std::uint32_t style = 0;
  if (info.Weight == vgr::fwBold) style |= fbBold;
  if (info.Italic) style |= fbItalic;
  // Underlining comes from the caller's argument and not from the font.
  if (underline) style |= fbUnderline;
  vgr::ReleaseFont(f);
  return PackedFont(face, size, style);
}

// An unknown handle resolves to the default entry, so cells that refer to a removed font still get
// a name and a font. Null comes back only when there is no default either.
CFontTreeElem* CFontList::FindIndex(std::uint32_t handle) {
  CFontTreeElem* e = Entry(handle);
  return e ? e : default_;
}

bool CFontList::GetName(std::uint32_t handle, char (&name)[81]) {
  CFontTreeElem* e = FindIndex(handle);
  name[0] = 0;
  if (!e) return false;
  std::memcpy(name, e->name, sizeof name);
  return true;
}

bool CFontList::GetNameEx(std::uint32_t handle, char (&face)[81], std::uint32_t& size, std::uint32_t& style) {
  char name[81];
  const bool ok = GetName(handle, name);
  // With no entry the name is empty, which splits into an empty face, size 0 and no style.
  GetFontName(name, face, size, style);
  return ok;
}

void CFontList::ChangeFont(std::uint32_t handle, const char* face, std::uint32_t size, std::uint32_t style) {
  // An empty list has no entry to rename, so the font is added instead.
  if (tree_.count == 0) {
    AppendFont(face, size, style);
    return;
  }
  if (CFontTreeElem* e = FindIndex(handle)) MakeFontName(face, size, style, e->name);
}

std::uint32_t CFontList::GetNewFontHandle(std::uint32_t mode, std::uint32_t handle, const char* face,
                                          std::uint32_t size, std::uint32_t style) {
  char entryFace[81];
  std::uint32_t entrySize = 0, entryStyle = 0;
  GetNameEx(handle, entryFace, entrySize, entryStyle);
  // The mode says which part of the entry is replaced: 0 all of it, 1 the face, 2 the size, 3 the
  // style; the other parts stay as they were. Mode 2 with size 12 on "010B_Arial" returns the
  // handle of "012B_Arial", adding that entry if needed.
  switch (mode) {
    case 0: return PackedFont(face, size, style);
    case 1:
      // An unchanged part returns the handle as given, without searching or adding to the list.
      if (rtbase::StrCollateNoCase(kFontNameHigh, face, kFontNameHigh, entryFace) == 0) return handle;
      return PackedFont(face, entrySize, entryStyle);
    case 2:
      if (size == entrySize) return handle;
      return PackedFont(entryFace, size, entryStyle);
    case 3:
      if (style == entryStyle) return handle;
      return PackedFont(entryFace, entrySize, style);
    default: return handle;
  }
}

vgr::HFONT CFontList::GetFontFromName(const char* name, std::uint32_t variant) {
  char face[81], script[81], plain[81];
  std::uint32_t size = 0, style = 0;
  GetFontName(name, face, size, style);
  SplitName(face, plain, script);
  vgr::TFontInfoEx info;
  // A negative height asks for the character height without internal leading, the usual way to
  // request a point size: 12 points at 96 dots per inch gives -16.
  info.Height = -vgr::MulDiv(static_cast<std::int32_t>(size), ScreenPixelsY(), kPointsPerInch);
  info.Width = 0;
  // The turn is taken from the variant alone; turn flags in the name do not rotate the font.
  // Angles are in tenths of a degree.
  const std::int32_t turn = (variant & kVariant90) ? kTurn90 : (variant & kVariant270) ? kTurn270 : 0;
  info.Escapement = info.Orientation = turn;
  info.Weight = (style & fbBold) ? vgr::fwBold : vgr::fwNormal;
  info.Italic = (style & fbItalic) ? 1 : 0;
  info.Underline = (style & fbUnderline) ? 1 : 0;
  info.StrikeOut = (style & fbStrikeOut) ? 1 : 0;
  std::uint8_t code = 0;
  info.CharSet = GetCharSetFromName(script, code) ? code : vgr::DefaultCharSet();
  info.OutPrecision = kTrueTypePrecision;
  info.ClipPrecision = 0;
  info.Quality = kProofQuality;
  info.PitchAndFamily = 0;
  std::strncpy(info.FaceName, plain, vgr::kFaceNameSize - 1);
  info.FaceName[vgr::kFaceNameSize - 1] = 0;
  vgr::HFONT f = vgr::GetFontEx(info);
  // A failed request still yields a usable font.
  return f ? f : vgr::DefaultFont();
}

void CFontList::MakeFonts(CFontTreeElem& e) {
  // Releases the fonts the entry already holds before the new ones overwrite their handles.
  e.Done();
  e.upright = GetFontFromName(e.name, 0);
  e.turned90 = GetFontFromName(e.name, kVariant90);
  e.turned270 = GetFontFromName(e.name, kVariant270);
}

vgr::HFONT CFontList::GetPackFont(std::uint32_t handle, std::uint32_t variant) {
  CFontTreeElem* e = FindIndex(handle);
  if (!e) return vgr::DefaultFont();
  // The entry keeps ownership of the font it hands out and releases it in Done, so the handle is
  // good only as long as the entry and its fonts stay.
  vgr::HFONT f = (variant & kVariant90) ? e->turned90 : (variant & kVariant270) ? e->turned270 : e->upright;
  return f ? f : vgr::DefaultFont();
}

void CFontList::IncFont(std::uint32_t handle) {
  if (handle == kNoFontHandle) return;
  // Runs of cells tend to share a font, so the current entry is tried before the tree is searched.
  // An unknown handle is ignored and not counted on the default entry.
  CFontTreeElem* e = current_ && current_->handle == handle ? current_ : Entry(handle);
  if (e) ++e->cellCount;
}

void CFontList::IncStyle(std::uint32_t handle) {
  if (handle == kNoFontHandle) return;
  CFontTreeElem* e = current_ && current_->handle == handle ? current_ : Entry(handle);
  if (e) ++e->styleCount;
}

void CFontList::DecFont(std::uint32_t handle) {
  if (handle == kNoFontHandle) return;
  CFontTreeElem* e = current_ && current_->handle == handle ? current_ : Entry(handle);
  if (!e) return;
  // The count stops at zero, so surplus calls do not wrap it round.
  if (e->cellCount > 0) --e->cellCount;
  // An entry goes when neither cells nor styles use it. The default entry stays even when unused.
  if (e->cellCount == 0 && e != default_ && e->styleCount == 0) DeleteFontIndex(handle);
}

void CFontList::DecStyle(std::uint32_t handle) {
  if (handle == kNoFontHandle) return;
  CFontTreeElem* e = current_ && current_->handle == handle ? current_ : Entry(handle);
  if (!e) return;
  if (e->styleCount > 0) --e->styleCount;
  // Needs no test for the default entry, because that is handle 0 and DeleteFontIndex refuses it.
  if (e->styleCount == 0 && e->cellCount == 0) DeleteFontIndex(handle);
}

void CFontList::DeleteFontIndex(std::uint32_t handle) {
  if (handle == 0) return;
  if (CFontTreeElem* e = Entry(handle)) tree_.Delete(e);
  // The deleted entry may have been the current one, so both pointers return to handle 0.
  default_ = current_ = Entry(0);
}

void CFontList::DeleteFontName(const char* name) {
  if (CFontTreeElem* e = FindName(name)) DeleteFontIndex(e->handle);
}

void CFontList::CopyData(CFontList& source) {
  // This list is emptied first, so the source has to be a different list.
  Done();
  for (CFontTreeElem* s = source.First(); s; s = source.Next(s)) {
    auto* e = utilkit::StorageNew<CFontTreeElem>();
    e->Copy(*s);
    tree_.Insert(e);
  }
  default_ = current_ = Entry(0);
}

// The highest handle in use, or 0 for an empty list; a remap table indexed by handle needs one
// element more than this.
std::uint32_t CFontList::GetLastHandle() {
  vtree::CAVLTreeElem* e = nullptr;
  return tree_.GetLast(e) ? static_cast<CFontTreeElem*>(e)->handle : 0;
}

// --- Chunk ".FON" --------------------------------------------------------------------------------

std::uint32_t CFontList::DocSize(std::uint32_t& count, bool packed) {
  std::uint32_t size = kFontChunkHead;
  count = 0;
  for (CFontTreeElem* e = First(); e; e = Next(e)) {
    // Packed saving counts only fonts used by styles, otherwise use by cells is enough as well.
    // SaveDoc repeats this test, and the two must stay the same or the stored end position and
    // count will not match the data.
    if (packed ? e->styleCount == 0 : e->styleCount == 0 && e->cellCount == 0) continue;
    // A single entry "008_Arial" has 9 characters, so the chunk comes to 12 + 9 + 16 = 37 bytes.
    size += static_cast<std::uint32_t>(std::strlen(e->name)) + kFontEntryOverhead;
    ++count;
  }
  return size;
}

bool CFontList::SaveDoc(vstream::CStream& s, bool packed, TRemap remap) {
  std::uint32_t count = 0;
  const std::uint32_t size = DocSize(count, packed);
  const std::uint32_t start = s.GetPos();
  s.WrBin(4, gr_const::cFontListId.data(), 4);
  // The chunk stores the absolute position of its end, which is known beforehand from DocSize: a
  // 37-byte chunk starting at 100 stores 137.
  s.WrCard32(start + size);
  s.WrCard32(count);
  if (s.IOresult() != 0) return false;
  std::uint32_t running = 0;
  for (CFontTreeElem* e = First(); e; e = Next(e)) {
    if (packed ? e->styleCount == 0 : e->styleCount == 0 && e->cellCount == 0) continue;
    if (packed) {
      // Packed entries are renumbered from 0 without gaps, and remap tells the caller the new
      // number for each old handle. Skipped handles leave their remap elements untouched.
      if (remap) remap[e->handle] = running;
      s.WrCard32(running++);
    } else {
      s.WrCard32(e->handle);
    }
    const std::uint32_t n = static_cast<std::uint32_t>(std::strlen(e->name));
    s.WrCard32(n);
    s.WrBin(n, e->name, n);
    s.WrCard32(e->styleCount);
    // Packed data holds fonts for styles only, so no use by cells is recorded.
    s.WrCard32(packed ? 0 : e->cellCount);
    if (s.IOresult() != 0) return false;
  }
  return true;
}

bool CFontList::OpenDoc(sw_dlg::CBMemoryStream& s, std::uint32_t version) {
  const bool wide = gr_const::WideTexts(version);
  // Reading starts behind the chunk's id, so the end position and the count are the first 8 bytes
  // from here.
  const std::uint32_t start = s.GetPos();
  const std::uint32_t end = s.RdCard32();
  const std::uint32_t count = s.RdCard32();
  Done();
  // Any failure drops the entries read so far and leaves a list with just the default font, never
  // a half-loaded one.
  auto fail = [this] {
    Init();
    return false;
  };
  if (s.IOresult() != 0 || end < start + 8 || end > s.Size()) return fail();
  if (count == 0) {
    Init();
    s.Seek(end);
    return true;
  }
  // Rejects an impossible count before the loop: with 36 bytes left, at most 3 entries of 12 bytes
  // fit.
  if (count > (end - start - 8) / kMinEntryBytes) return fail();
  const std::string script = version < kVersionScripts ? DefaultScriptName() : std::string();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t handle = version > kVersionHandles ? s.RdCard32() : i;
    const std::uint32_t length = s.RdCard32();
    if (s.IOresult() != 0 || s.GetPos() > end) return fail();
    // Computed in 64 bits, since a length of 0x80000000 doubled would wrap to 0 in 32 bits and
    // pass the check below.
    const std::uint64_t bytes = std::uint64_t(length) * (wide ? 2 : 1);
    if (bytes > s.BytesBefore(end)) return fail();
    char name[81];
    s.RdBinToStr(kFontNameHigh, name, length, wide);
    if (version < kVersionScripts) {
      // Names from before scripts were stored get the default script added, so they match names
      // made by ExpandFont; a name that already has a parenthesis is left alone.
      if (!std::strstr(name, " (") && !script.empty()) Copy(name, (std::string(name) + " (" + script + ")").c_str());
    } else if (version < kVersionCutAfterScript) {
      // Anything behind the script's closing parenthesis is cut, so "008_Arial (Greek)xy" becomes
      // "008_Arial (Greek)".
      if (char* close = std::strchr(name, ')')) close[1] = 0;
    }
    // Both counts are read before the handle is judged, so that a skipped entry still leaves the
    // stream at the start of the next one.
    const std::uint32_t styles = s.RdCard32();
    const std::uint32_t cells = s.RdCard32();
    if (s.IOresult() != 0 || s.GetPos() > end) return fail();
    // Handles above 16 bits are not kept: callers size their tables by them.
    if (handle > kMaxFontHandle) continue;
    auto* e = utilkit::StorageNew<CFontTreeElem>();
    e->handle = handle;
    Copy(e->name, name);
    e->styleCount = styles;
    e->cellCount = cells;
    MakeFonts(*e);
    // The data may repeat a handle, and Put lets the later entry replace the earlier one.
    Put(e);
  }
  SetDefaultToHandle0();
  // Moves to the stored end whatever the entries took up, so the next chunk is read from the right
  // place.
  s.Seek(end);
  return true;
}

// --- Settings values -----------------------------------------------------------------------------

namespace {

// Shared by both kinds of settings. Fonts used by styles are written as font_0, font_1 and so on
// without gaps, and remap receives the new numbers. False means that nothing was written, and the
// callers then remove the empty section.
template <class TScanner>
bool WriteFonts(CFontTreeElem* first, CFontTreeElem* (*next)(CFontList&, CFontTreeElem*), CFontList& list,
                TScanner& scanner, TRemap remap) {
  std::uint32_t running = 0;
  for (CFontTreeElem* e = first; e; e = next(list, e)) {
    if (e->styleCount == 0) continue;
    char name[kFontValueNameHigh + 1];
    std::snprintf(name, sizeof name, "%s%u", kFontValuePrefix, running);
    scanner.SetKeyStr(static_cast<std::uint32_t>(std::strlen(name)), name, kFontNameHigh, e->name);
    if (remap) remap[e->handle] = running;
    ++running;
  }
  return running > 0;
}

}  // namespace

void CFontList::AddName(std::uint32_t handle, const char* text) {
  auto* e = utilkit::StorageNew<CFontTreeElem>();
  e->handle = handle;
  Copy(e->name, text);
  // Two value names can yield the same handle, and the later one then replaces the earlier.
  Put(e);
}

bool CFontList::SaveIniSection(vcore::CIniScanner& scanner, std::uint32_t high, const char* section, TRemap remap) {
  // The old section goes first; otherwise values from a longer earlier list would remain behind
  // the new ones and be read back as fonts.
  scanner.DeleteSection(high, section);
  scanner.CreateSection(high, section);
  auto next = [](CFontList& l, CFontTreeElem* e) { return l.Next(e); };
  // The unary plus turns the lambda into the plain function pointer that WriteFonts takes.
  if (!WriteFonts(First(), +next, *this, scanner, remap)) scanner.DeleteSection(high, section);
  return true;
}

bool CFontList::SaveRegSection(vscan::CRegScannerA& scanner, std::uint32_t high, const char* key, TRemap remap) {
  scanner.SetRootSection();
  scanner.DeleteSection(high, key);
  scanner.CreateSection(high, key);
  auto next = [](CFontList& l, CFontTreeElem* e) { return l.Next(e); };
  // The section was created before it was known whether a font would be written, so an empty one
  // is removed again.
  if (!WriteFonts(First(), +next, *this, scanner, remap)) {
    scanner.SetRootSection();
    scanner.DeleteSection(high, key);
  }
  return true;
}

namespace {

// The handle of a value name font_<n>; false when it is none.
bool ValueHandle(const char* name, std::uint32_t& handle) {
  const std::string n = name;
  const std::size_t bar = n.find('_');
  if (bar == std::string::npos) return false;
  // Reads the number between the first '_' and the next one or the end: both "font_12" and
  // "font_12_x" give 12. The text before the first '_' is not checked.
  const std::string item = n.substr(bar + 1, n.find('_', bar + 1) - bar - 1);
  return UnsignedDecimal(item, handle) && handle <= kMaxFontHandle;
}

}  // namespace

bool CFontList::OpenIniSection(vcore::CIniScanner& scanner, std::uint32_t high, const char* section) {
  Done();
  if (scanner.SetSection(high, section)) {
    char name[kFontValueNameHigh + 1], text[kFontValueTextHigh + 1];
    std::uint32_t handle = 0;
    for (bool ok = scanner.GetFirstKey(kFontValueNameHigh, name, kFontValueTextHigh, text); ok;
         ok = scanner.GetNextKey(kFontValueNameHigh, name, kFontValueTextHigh, text))
      if (ValueHandle(name, handle)) AddName(handle, text);
  }
  // Also covers a missing section: the list then holds just the default font, and the result is
  // still true.
  SetDefaultToHandle0();
  return true;
}

bool CFontList::OpenRegSection(vscan::CRegScannerA& scanner, std::uint32_t high, const char* key) {
  Done();
  if (scanner.SetSection(high, key)) {
    char name[kFontValueNameHigh + 2], text[kFontValueTextHigh + 1];
    std::uint32_t handle = 0;
    for (std::int32_t i = 0; scanner.EnumKey(sizeof name, name, false, i); ++i) {
      // Cuts the value name to the 31 characters the settings use and makes sure it is terminated
      // before it is parsed.
      name[kFontValueNameHigh] = 0;
      if (ValueHandle(name, handle) &&
          scanner.GetKeyStr(static_cast<std::uint32_t>(std::strlen(name)), name, kFontValueTextHigh, text))
        AddName(handle, text);
    }
  }
  SetDefaultToHandle0();
  return true;
}

void GetFont(CFontList* list, std::uint32_t handle, std::uint32_t variant, vgr::HFONT& font) {
  // Without a list the default font is given, so callers need no test of their own.
  font = list ? list->GetPackFont(handle, variant) : vgr::DefaultFont();
}

}  // namespace gr_dta
