// Table fonts: cells, styles and graph items hold a 16-bit font handle
// naming an entry of the document's CFontList. An entry's name packs the
// point size, the style letters, the rotation and the face with its script
// ("010BI_Arial (Středoevropské)"); from it the list makes three framework
// fonts (upright, turned by 90 and by 270 degrees). Entries count the cells
// and the styles that use them and go when nothing does; handle 0, the
// default font, stays. The list is stored as chunk ".FON" (full, or packed
// to the fonts that styles use) and as settings values font_<n>.
//
// Beside the documents' lists the process keeps the scripts the system
// knows (CharSetList) and the font families with their scripts and sizes
// (FamilyList), which the font dialogs fill.
//
// Ownership: a list owns its entries and their font references. Threads:
// the owning view's (the process-wide lists: the GUI thread). Errors: false
// results and fallbacks (unknown handles give the default entry, fonts that
// cannot be made the framework's default font).
#pragma once

#include <cstdint>

#include "utilkit/helpers.h"
#include "utilkit/list.h"
#include "utilkit/regscan.h"
#include "utilkit/tree.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vstream.h"

namespace sw_dlg {
class CBMemoryStream;
}

namespace gr_dta {

inline constexpr std::uint32_t kFontNameHigh = 80;
inline constexpr std::uint32_t kNoFontHandle = 0xFFFFFFFF;
// Handles beyond this are not read from files.
inline constexpr std::uint32_t kMaxFontHandle = 0xFFFF;
// Style bits.
enum : std::uint32_t {
  fbBold = 0x1,
  fbItalic = 0x2,
  fbUnderline = 0x4,
  fbStrikeOut = 0x8,
  fbTurned90 = 0x100,
  fbTurned270 = 0x200,
};
// Variant flags of a font request (bit 11 wins).
inline constexpr std::uint32_t kVariant90 = 0x0800;
inline constexpr std::uint32_t kVariant270 = 0x1000;

// --- Names ---
void MakeFontName(const char* face, std::uint32_t size, std::uint32_t style, char (&name)[81]);
void GetFontName(const char* name, char (&face)[81], std::uint32_t& size, std::uint32_t& style);
void SplitName(const char* name, char (&face)[81], char (&script)[81]);
void SplitCharSetName(const char* name, char (&script)[81]);

// --- The process-wide script and family lists ---
class CCharSetElem : public vlist::CListElem {
 public:
  std::uint8_t code = 0;
  char name[32] = {};
  char lower[32] = {};
};
class CCharSetList : public vlist::CList {
 public:
  bool Find(std::uint8_t code);
  bool FindName(const char* name);
  // Appends a script (the font dialogs' enumeration).
  void Add(std::uint8_t code, const char* name);
  CCharSetElem* Current() const { return static_cast<CCharSetElem*>(current); }
};
extern CCharSetList CharSetList;

class CFamilyListElem : public utilkit::CText80ListElem {
 public:
  std::uint32_t scriptCount = 0;
  std::uint8_t* scripts = nullptr;  // grown in steps of 8
  std::uint32_t* sizes = nullptr;   // the 17 standard sizes
};
class CFamilyList : public vlist::CList {
 public:
  bool AddFont(const char* name);
  bool AddCharSet(std::uint8_t code);
  bool FindString(const char* name);
  void DisposeList();
  CFamilyListElem* Current() const { return static_cast<CFamilyListElem*>(current); }
};
extern CFamilyList FamilyList;

// The script's name from the list; empty when not listed.
void GetCharSetName(std::uint8_t code, char (&name)[32]);
// The argument is changed to lower case; false and 0 when not listed.
bool GetCharSetFromName(char* name, std::uint8_t& code);
void AppendCharSetName(std::uint8_t code, char (&text)[81]);
// Face (with its script), size in points and style bits of a framework
// font; an empty face, size 8 and no bits when it cannot be described.
void ExpandFont(vgr::HFONT font, char (&face)[81], std::uint32_t& size, std::uint32_t& style);
bool ExistFont(const char* name, std::uint32_t size);
// The screen's pixels per logical inch, vertically.
std::int32_t ScreenPixelsY();

// --- A document's fonts ---
class CFontTreeElem : public vtree::CAVLTreeElem {
 public:
  std::uint32_t handle = kNoFontHandle;
  vgr::HFONT upright = nullptr;  // null: the framework's default font
  vgr::HFONT turned90 = nullptr;
  vgr::HFONT turned270 = nullptr;
  char name[81] = {};
  std::uint32_t styleCount = 0;
  std::uint32_t cellCount = 0;

  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override;
  void Copy(const CFontTreeElem& other);
};

using TRemap = std::uint32_t*;

class CFontList {
 public:
  CFontList() = default;
  ~CFontList();
  CFontList(const CFontList&) = delete;
  CFontList& operator=(const CFontList&) = delete;

  void Init();
  void Done();
  bool AddFontName(const char* name);
  bool AppendFont(const char* face, std::uint32_t size, std::uint32_t style);
  std::uint32_t PackedFont(const char* face, std::uint32_t size, std::uint32_t style);
  std::uint32_t PackedFontName(const char* name);
  std::uint32_t GetFontHandle(vgr::HFONT font);
  std::uint32_t PackedDOSFont(std::uint32_t number, bool underline);
  bool GetName(std::uint32_t handle, char (&name)[81]);
  bool GetNameEx(std::uint32_t handle, char (&face)[81], std::uint32_t& size, std::uint32_t& style);
  void ChangeFont(std::uint32_t handle, const char* face, std::uint32_t size, std::uint32_t style);
  std::uint32_t GetNewFontHandle(std::uint32_t mode, std::uint32_t handle, const char* face, std::uint32_t size,
                                 std::uint32_t style);
  CFontTreeElem* FindIndex(std::uint32_t handle);
  CFontTreeElem* FindName(const char* name);
  std::uint32_t FindFreeHandle();
  vgr::HFONT GetPackFont(std::uint32_t handle, std::uint32_t variant);
  void MakeFonts(CFontTreeElem& e);
  static vgr::HFONT GetFontFromName(const char* name, std::uint32_t variant);
  void IncFont(std::uint32_t handle);
  void DecFont(std::uint32_t handle);
  void IncStyle(std::uint32_t handle);
  void DecStyle(std::uint32_t handle);
  void DeleteFontIndex(std::uint32_t handle);
  void DeleteFontName(const char* name);
  void CopyData(CFontList& source);
  std::uint32_t CountFonts() const { return tree_.count; }
  std::uint32_t GetLastHandle();

  std::uint32_t DocSize(std::uint32_t& count, bool packed);
  // remap (packed form): GetLastHandle() + 1 entries, or null.
  bool SaveDoc(vstream::CStream& s, bool packed, TRemap remap);
  // After the identifier. False for a damaged chunk: the list then holds
  // the default entry only.
  bool OpenDoc(sw_dlg::CBMemoryStream& s, std::uint32_t version);
  bool SaveIniSection(vcore::CIniScanner& scanner, std::uint32_t high, const char* section, TRemap remap);
  bool SaveRegSection(vscan::CRegScannerA& scanner, std::uint32_t high, const char* key, TRemap remap);
  bool OpenIniSection(vcore::CIniScanner& scanner, std::uint32_t high, const char* section);
  bool OpenRegSection(vscan::CRegScannerA& scanner, std::uint32_t high, const char* key);

  CFontTreeElem* Current() const { return current_; }
  CFontTreeElem* Default() const { return default_; }

 private:
  CFontTreeElem* Entry(std::uint32_t handle);
  CFontTreeElem* First();
  CFontTreeElem* Next(CFontTreeElem* e);
  // Inserts, replacing an entry of the same handle.
  void Put(CFontTreeElem* e);
  void SetDefaultToHandle0();
  void AddName(std::uint32_t handle, const char* name);

  vtree::CAVLTree tree_;
  CFontTreeElem* current_ = nullptr;
  CFontTreeElem* default_ = nullptr;
};

// The list's font of a handle; the framework's default font without a list.
void GetFont(CFontList* list, std::uint32_t handle, std::uint32_t variant, vgr::HFONT& font);

}  // namespace gr_dta
