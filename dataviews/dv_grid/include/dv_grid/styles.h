// Cell styles: named sets of cell parameters with a mask of the ones the
// style imposes. CStyleList owns the styles of a table (handle 0 is
// "Standard"), keeps one in a working copy, ten hot keys, and each font's
// style count in the table's font list; it is stored as chunk "t002" and
// as settings values style_<handle>. Also the stored paper record.
//
// TStyle is a packed record that lives only in memory; files get its
// fields one by one. Ownership: the list owns its elements, not the font
// list. Threads: the owning view's. Errors: FALSE results; a chunk that
// does not read leaves the list as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dv_grid/fonts.h"
#include "dv_grid/items.h"
#include "utilkit/regscan.h"
#include "utilkit/tree.h"
#include "views/vcont.h"
#include "views/vini.h"
#include "views/vstream.h"

namespace sw_dlg {
class CBMemoryStream;
// The paper record in its stored form of 22 bytes: kind, both colours, the
// pattern bits, and the low bytes of the two trailing words.
inline constexpr std::uint32_t kPaperStoredSize = 22;
std::uint32_t PaperSize();
void WrPaper(vstream::CStream& s, const gr_dta::TPaper& paper);
void RdPaper(vstream::CStream& s, gr_dta::TPaper* paper);
}  // namespace sw_dlg

namespace sw_dta {

inline constexpr std::uint32_t kStyleNameHigh = 32;
inline constexpr std::uint32_t kHotKeys = 10;
inline constexpr std::uint32_t kNoStyle = 0xFFFFFFFF;
// The style list's state set: the multi-line change (Alt+P, "Více
// řádků") goes into the current style instead of the cells.
inline constexpr std::uint32_t ssLinesIntoStyle = 1u << 1;

#pragma pack(push, 1)
struct TStyle {
  char name[33];
  std::uint32_t mask;  // the parameters the style imposes (bits as TItem's privateParts 0 to 6)
  // Bytes 37 to 130: the cell parameter block of TItem.
  std::uint16_t font;
  std::uint16_t formatWord;
  std::uint32_t justify;
  gr_dta::TBorder borders;
  gr_dta::TPaper paper;
  std::uint32_t textColor;
  std::uint16_t numberFormat;
};
#pragma pack(pop)
static_assert(sizeof(TStyle) == 131);
static_assert(offsetof(TStyle, font) == 37 && offsetof(TStyle, borders) == 45 && offsetof(TStyle, paper) == 101);
static_assert(offsetof(TStyle, textColor) == 125 && offsetof(TStyle, numberFormat) == 129);
inline constexpr std::size_t kStyleBlockOffset = 37;

// "Standard": mask 0, font 0xFFFF, white paper and pattern, format 1.
extern const TStyle CDefaultStyle;

class CStyleTreeElem final : public vtree::CAVLTreeElem {
 public:
  std::uint32_t handle = 0;
  TStyle style{};
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  void Copy(const CStyleTreeElem& other);
};

class CStyleList {
 public:
  CStyleList();
  ~CStyleList();
  CStyleList(const CStyleList&) = delete;
  CStyleList& operator=(const CStyleList&) = delete;

  void Init(gr_dta::CFontList* fonts);
  void InitStyle();
  bool AppendStyle(TStyle style);
  void ChangeStyle(TStyle style);
  void PutStyle();
  void DeleteStyleIndex(std::uint32_t handle);
  void DeleteStyleName(std::uint32_t high, const char* name);
  void SetStyleIndex(std::uint32_t handle);
  void SetStyleName(std::uint32_t high, const char* name);
  CStyleTreeElem* FindIndex(std::uint32_t handle);
  CStyleTreeElem* FindName(std::uint32_t high, const char* name);
  std::uint32_t FindFreeHandle();
  std::uint32_t CountStyles() const { return tree_.count; }
  void CopyData(CStyleList& other);
  void CopyToCombo(vcont::CComboBox* combo);
  void Done();

  std::uint32_t DocSize() const;
  bool SaveDoc(vstream::CStream& s, const gr_dta::TRemap remap);
  // After the identifier; FALSE (the list unchanged) for a damaged chunk.
  bool OpenDoc(sw_dlg::CBMemoryStream& s, std::uint32_t version);
  bool SaveIniSection(vcore::CIniScanner& scanner, std::uint32_t high, const char* section, const gr_dta::TRemap remap);
  bool SaveRegSection(vscan::CRegScannerA& scanner, std::uint32_t high, const char* key, const gr_dta::TRemap remap);
  bool OpenIniSection(vcore::CIniScanner& scanner, std::uint32_t high, const char* section);
  bool OpenRegSection(vscan::CRegScannerA& scanner, std::uint32_t high, const char* key);

  // The text form of one style, and a style from it.
  static void StyleToText(const TStyle& style, char (&text)[1024]);
  static TStyle StyleFromText(const char* text);

  TStyle current{};                  // the working copy
  std::uint32_t currentHandle = 0;
  std::uint32_t hotKeys[kHotKeys] = {};
  std::uint32_t state = 0;           // ssLinesIntoStyle
  CStyleTreeElem* currentElem = nullptr;  // null while the built-in default is shown
  CStyleTreeElem* standardElem = nullptr;
  gr_dta::CFontList* fontList = nullptr;

 private:
  CStyleTreeElem* First();
  CStyleTreeElem* Next(CStyleTreeElem* e);
  void AddTextStyle(const char* name, const char* value);
  void FinishText();
  vtree::CAVLTree tree_;
};

}  // namespace sw_dta
