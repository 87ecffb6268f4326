// The material edit pane of the inspector: its label and property button,
// the text forms of the material's components and their parsing, the
// sheet of fourteen rows with their cell editors, and the "item" entry it
// writes with the places of its values for compile errors.
#include "qk_3dm/material_pane.h"

#include <cstring>
#include <string>

#include "glview/glsettings.h"
#include "qk/cp1250.h"
#include "qk_3d_/icons.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/material_editor.h"
#include "qk_comp/compiler.h"
#include "qk_desc/enumerators.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/path_boxes.h"
#include "qk_tool/file_paths.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/items.h"
#include "rtbase/path.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "rtbase/wildcard.h"
#include "sheetlib/sheetview.h"
#include "views/vcont.h"

namespace qk_3dm {

namespace {

using qk::DWORD;

// Components of the material by their numbers.
enum : DWORD {
  // Number 2 is not used, so the numbers from 3 on run one ahead of the sheet's rows: row 2 is
  // component 3 and row 14 is component 15. ComponentOfRow depends on this.
  mcName = 1,
  mcAmbient = 3,
  mcDiffuse = 4,
  mcSpecular = 5,
  mcEmissive = 6,
  mcShininess = 7,
  mcImageFormat = 8,
  mcTextureFilter = 9,
  mcBlendingMode = 10,
  mcTransparencyGamma = 11,
  mcTexture = 12,
  mcTextureMask = 13,
  mcNormalmap = 14,
  mcHeightmap = 15,
};
// Decimals of the shown numbers.
constexpr qk::INT kShownPlaces = 3;
// The separators of a colour's items.
constexpr char kColorSeparators[] = ",; ";
// The table and its columns.
constexpr DWORD kTableAttributes = 28;
constexpr vgr::TColor kTablePaper = 0xFFFFFF;
constexpr DWORD kColumnFlags = 160;
constexpr std::int32_t kColumnMinWidth = 20;
constexpr DWORD kColumnAlign = 34;
constexpr DWORD kColumnNoLimit = 0xFFFFFFFF;
struct TColumnDescription {
  const char* Title;
  std::int32_t Width;
};
const char* const kCommentTitle = "Komentář"_cz;
// The label's and the button's resize bits.
constexpr std::uint32_t kLabelResize = 32;
constexpr std::uint32_t kButtonResize = 9;
constexpr std::int32_t kLabelX = 5;
// The pane's rectangle before the sheet places it.
constexpr vcore::TRect kInitialRect{0, 0, 100, 20};
// The combo box's style and the name tables' entry width.
constexpr std::uint32_t kComboStyle = 272;
// Names put into the combo box are cut to this many characters.
constexpr DWORD kTableNameHigh = 31;
// Colour record entries of the marks.
constexpr DWORD kErrorColor = qk_sdi::dsError;
constexpr DWORD kWarningColor = qk_sdi::dsWarning;

// The fixed part of one sheet row: what columns 1 and 3 show, and whether the written value needs
// apostrophes.
struct TRowDescription {
  const char* Keyword;
  const char* Comment;
  bool Quoted;  // the value between apostrophes
};
// Indexed by row - 1, so the order must agree with ComponentOfRow and with kFirstFileRow.
// Inserting or moving an entry here without changing those two pairs a keyword with another
// component's value.
const TRowDescription kRowDescriptions[kMaterialRows] = {
    {qk_3d_::kwNAME, qk_3d_::kwNAMEc, true},
    {qk_3d_::kwAMBIENT, qk_3d_::kwAMBIENTc, false},
    {qk_3d_::kwDIFFUSE, qk_3d_::kwDIFFUSEc, false},
    {qk_3d_::kwSPECULAR, qk_3d_::kwSPECULARc, false},
    {qk_3d_::kwEMISSIVE, qk_3d_::kwEMISSIVEc, false},
    {qk_3d_::kwSHININESS, qk_3d_::kwSHININESSc, false},
    {qk_3d_::kwIMAGE_FORMAT, qk_3d_::kwIMAGE_FORMATc, false},
    {qk_3d_::kwTEXTURE_FILTER, qk_3d_::kwTEXTURE_FILTERc, false},
    {qk_3d_::kwBLENDING_MODE, qk_3d_::kwBLENDING_MODEc, false},
    {qk_3d_::kwTRANSPARENCY_GAMMA, qk_3d_::kwTRANSPARENCY_GAMMAc, false},
    {qk_3d_::kwTEXTURE, qk_3d_::kwTEXTUREc, true},
    {qk_3d_::kwTEXTURE_MASK, qk_3d_::kwTEXTURE_MASKc, true},
    {qk_3d_::kwNORMALMAP, qk_3d_::kwNORMALMAPc, true},
    {qk_3d_::kwHEIGHTMAP, qk_3d_::kwHEIGHTMAPc, true},
};

// The first file row.
constexpr DWORD kFirstFileRow = 11;

// high is the last index of the target buffer, not its size; callers pass sizeof - 1.
void PutText(DWORD high, char* text, const std::string& value) {
  rtbase::StrAssign(high, text, DWORD(value.size()), value.c_str());
}

// Falls back to zero in the same three-place form when the conversion reports failure, so a caller
// gets a number's text in either case.
std::string Fixed(double x) {
  char s[64] = "";
  bool ok = false;
  rtbase::FixLngRealToStr(kShownPlaces, x, sizeof s - 1, s, ok);
  return ok ? s : "0.000";
}

// A number of 0 .. 1, or the message of its fault.
bool UnitNumber(const std::string& text, const char* badNumber, double& value, const char*& fault) {
  // value is overwritten even when the text is no number, so callers must look at the result
  // before using it. fault is set on failure and left alone on success.
  bool ok = false;
  value = rtbase::StrToReal(DWORD(text.size()), text.c_str(), ok);
  if (!ok) {
    fault = badNumber;
    return false;
  }
  // Both ends are allowed: 0 and 1 pass, 1.001 gets the range message instead of badNumber.
  if (value < 0 || value > 1) {
    fault = qk_3d_::_Value_must_be_from_0_to_1;
    return false;
  }
  return true;
}

// Serves as a test and as access at once: null means the component is no colour, otherwise the
// pointer leads into m itself and writing through it changes the material.
glview::T4GLfloat* ColorOf(glview::CMaterial& m, DWORD component) {
  switch (component) {
    case mcAmbient: return &m.Ambient;
    case mcDiffuse: return &m.Diffuse;
    case mcSpecular: return &m.Specular;
    case mcEmissive: return &m.Emissive;
    default: return nullptr;
  }
}

// Works as ColorOf does, for the three components that hold a code out of a table of names.
std::uint32_t* ModeOf(glview::CMaterial& m, DWORD component) {
  switch (component) {
    case mcImageFormat: return &m.ImageFormat;
    case mcTextureFilter: return &m.TextureFilter;
    case mcBlendingMode: return &m.BlendingMode;
    default: return nullptr;
  }
}

// The two names and codes of a mode component's table.
struct TModeTable {
  // Parallel arrays: the name at an index belongs to the code at the same index.
  const glview::TKeywordSlot* Names;
  const std::uint32_t* Codes;
};
// The default branch answers with the blending modes for any other number, so call this only after
// ModeOf has accepted the component.
TModeTable ModeTable(DWORD component) {
  switch (component) {
    case mcImageFormat: return {glview::ImageFormatStringArray.data(), glview::ImageFormatCardArray.data()};
    case mcTextureFilter: return {glview::TextureFilterStringArray.data(), glview::TextureFilterCardArray.data()};
    default: return {glview::BlendingModeStringArray.data(), glview::BlendingModeCardArray.data()};
  }
}
constexpr DWORD kModeNames = 2;

// A name may fill its slot to the last character without a terminating zero, so the length is
// bounded by the slot's size.
std::string SlotText(const glview::TKeywordSlot& slot) { return std::string(slot.data(), ::strnlen(slot.data(), slot.size())); }

using TPathGetter = void (glview::CMaterial::*)(DWORD, char*);
using TPathSetter = void (glview::CMaterial::*)(DWORD, const char*);
// A getter and setter pair of CMaterial, which lets one piece of code serve all four file
// components.
struct TPathAccess {
  TPathGetter Get;
  TPathSetter Set;
};
// Both pointers are null for a component that is no file. Calling through them is valid only after
// a check, or with one of the four file components given outright, as ReceiveEvent does.
TPathAccess PathOf(DWORD component) {
  switch (component) {
    case mcTexture: return {&glview::CMaterial::GetTexturePath, &glview::CMaterial::SetTexturePath};
    case mcTextureMask: return {&glview::CMaterial::GetTextureMaskPath, &glview::CMaterial::SetTextureMaskPath};
    case mcNormalmap:
      return {&glview::CMaterial::GetTextureNormalmapPath, &glview::CMaterial::SetTextureNormalmapPath};
    case mcHeightmap:
      return {&glview::CMaterial::GetTextureHeightmapPath, &glview::CMaterial::SetTextureHeightmapPath};
    default: return {nullptr, nullptr};
  }
}

// A view's rectangle on the screen: its place in its top window plus the
// window's place (its own rectangle when it is in no window).
vcore::TRect ScreenRectOf(view::CView* v) {
  std::int32_t x = 0, y = 0;
  if (!v->PosInTop(x, y)) return v->Rect;
  view::CView* top = v;
  while (top->Owner != nullptr && top->Owner != view::PBackground) top = top->Owner;
  // With the top window at 100, 50 and the view at 20, 30 inside it, the result starts at 120, 80.
  // The size stays the view's own.
  return vcore::TRect{top->Rect.x + x, top->Rect.y + y, v->Rect.w, v->Rect.h};
}

}  // namespace

// --- The button ---------------------------------------------------------------------------------

void CMaterialButton::NewRect(const vcore::TRect& rect) {
  // The base goes first because the centring below reads Rect. A button 20 high with an icon 16
  // high gets IconY 2.
  vtool::CToolButton::NewRect(rect);
  if (Icon == nullptr) return;
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(Icon, w, h);
  IconY = (Rect.h - h) / 2;
}

// --- Construction -------------------------------------------------------------------------------

CMaterialEditPane::CMaterialEditPane() = default;

// Fills the pane from a material and builds its label and button. The material pointer is not
// kept: editing, showing and writing all work on the pane's own Material. A null material leaves
// Material and NameText as they were.
void CMaterialEditPane::Init(glview::CMaterial* material, FIOR::CRed2A* redirection, qk_comp::CCompiler* compiler,
                             bool defined) {
  // Both pointers are borrowed, and Done releases neither. They may be null: AddToRed then does
  // nothing, and paths are shown by file name alone.
  Redirection = redirection;
  Compiler = compiler;
  Defined = defined;
  if (material != nullptr) {
    material->GetName(kMaterialTextHigh, NameText);
    Material.InjectContent(material, qk::FALSE_);
  }
  // Must come before the children are placed, since the label's height and the button's position
  // are computed from Rect.
  view::CView::Init(kInitialRect);
  // The label takes the size of its text.
  const std::int32_t w = vgr::GetTextW2(vgr::DefaultFont(), DWORD(std::strlen(NameText)), NameText);
  const std::int32_t h = vgr::GetTextD(vgr::DefaultFont());
  Label.Init(vcore::TRect{kLabelX, 0, w, h}, NameText);
  // Centres the label vertically: in a pane 20 high, a text 14 high starts at 10 - 7 = 3.
  Label.NewRect(vcore::TRect{kLabelX, Rect.h / 2 - h / 2, w, h});
  Register(&Label);
  Label.Resize = kLabelResize;
  Button.Init(vcore::TRect{Rect.w - kMaterialButtonWidth, 0, kMaterialButtonWidth, Rect.h}, qk_3d_::PiconProperty,
               qk_3d_::PiconGrayProperty, nullptr, kMaterialButtonCommand, nullptr);
  Register(&Button);
  Button.Resize = kButtonResize;
  // Applies the same rectangle again so that CMaterialButton::NewRect centres the icon now that
  // the button has been given one.
  Button.NewRect(Button.Rect);
}

// The material's data goes before the base part of the pane is closed.
void CMaterialEditPane::Done() {
  Material.DisposeData(0);
  CSheetEditPane::Done();
}

// Handles the property button's command and passes the event on to the base in every case, also
// after the editor has run.
void CMaterialEditPane::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0 && event->Code == kMaterialButtonCommand) {
    // The editor opens below the pane on the screen.
    const vcore::TRect at = ScreenRectOf(this);
    // Material is both the starting content and the target of the result. When the editor returns
    // false, nothing is marked as modified and the redirection stays unchanged.
    if (RunMaterialEditor(Owner, &Material, at, Redirection, Compiler, &Material)) {
      Modified = true;
      // The sheet's cells are read from Material on demand, so repainting is enough to show the
      // new values.
      if (SheetView != nullptr) SheetView->InvalidateView();
      char directory[glview::kMaterialPathMax + 1] = "", texture[glview::kMaterialPathMax + 1] = "",
           mask[glview::kMaterialPathMax + 1] = "";
      Material.GetTextureDirectory(sizeof directory - 1, directory);
      Material.GetTexturePath(sizeof texture - 1, texture);
      Material.GetTextureMaskPath(sizeof mask - 1, mask);
      // Texture and mask decide whether directories are added. Once one of them is set together
      // with a texture directory, all four file components are gone through and the empty ones
      // skipped.
      if (directory[0] != 0 && (texture[0] != 0 || mask[0] != 0)) {
        for (DWORD component : {DWORD(mcTexture), DWORD(mcTextureMask), DWORD(mcNormalmap), DWORD(mcHeightmap)}) {
          char path[glview::kMaterialPathMax + 1] = "";
          (Material.*PathOf(component).Get)(sizeof path - 1, path);
          if (path[0] == 0) continue;
          char dir[glview::kMaterialPathMax + 1] = "", name[glview::kMaterialPathMax + 1] = "";
          // Only the name part is used further; the directory handed to the redirection is the
          // material's texture directory, not the one split off here.
          rtbase::PathSplitName(DWORD(std::strlen(path)), path, sizeof dir - 1, dir, sizeof name - 1, name);
          AddToRed(DWORD(std::strlen(directory)), directory, DWORD(std::strlen(name)), name);
        }
      }
    }
  }
  CSheetEditPane::ReceiveEvent(event);
}

// Makes the redirection find files like name in dir. The directory is appended to the first rule
// that matches the name's pattern, or a new rule is put at the end of the list. The call has no
// effect without a redirection or when either text is empty.
void CMaterialEditPane::AddToRed(DWORD dirHigh, const char* dir, DWORD nameHigh, const char* name) {
  if (Redirection == nullptr || dir == nullptr || name == nullptr) return;
  char directory[FIOR::kRedPathHigh + 1] = "", pattern[FIOR::kRedPathHigh + 1] = "";
  rtbase::StrAssign(FIOR::kRedPathHigh, directory, rtbase::StrLength(dirHigh, dir), dir);
  rtbase::StrAssign(FIOR::kRedPathHigh, pattern, rtbase::StrLength(nameHigh, name), name);
  if (directory[0] == 0 || pattern[0] == 0) return;
  // The wildcard is made from the name before lower-casing, and both texts are lowered before they
  // are compared or stored.
  Redirection->MakeWildcard(FIOR::kRedPathHigh, pattern);
  rtbase::StrLower(FIOR::kRedPathHigh, directory);
  rtbase::StrLower(FIOR::kRedPathHigh, pattern);
  char entry[FIOR::kRedPathHigh + 1] = "";
  // The directory is stored relative to the redirection's default directory where that is
  // possible, otherwise as it was given.
  if (!qk_tool::CreateRelativePath(FIOR::kRedPathHigh, Redirection->defaultDir, FIOR::kRedPathHigh, directory,
                                   FIOR::kRedPathHigh, entry))
    rtbase::StrAssign(FIOR::kRedPathHigh, entry, DWORD(std::strlen(directory)), directory);
  void* block = nullptr;
  rtbase::StorageAllocate(block, sizeof(FIOR::TRedDir));
  auto* added = static_cast<FIOR::TRedDir*>(block);
  // The storage comes raw. Zeroing it makes the next link null, which ends the chain of
  // directories the entry is hung on.
  std::memset(added, 0, sizeof *added);
  rtbase::StrAssign(FIOR::kRedPathHigh, added->dir, DWORD(std::strlen(entry)), entry);
  // Points at the link a new rule would be written to: the list's head while the list is empty,
  // after the loop the next field of the last rule. No special case for an empty list is needed.
  FIOR::TRedRule** last = &Redirection->rules;
  for (FIOR::TRedRule* rule = Redirection->rules; rule != nullptr; rule = rule->next) {
    last = &rule->next;
    // Rules without directories are passed over even if their pattern would match.
    if (rule->dirs == nullptr ||
        !rtbase::StrMatch(DWORD(std::strlen(pattern)), pattern, DWORD(std::strlen(rule->pattern)), rule->pattern))
      continue;
    // Goes behind the directories already there, so their order in the rule is kept. From here on
    // the entry belongs to the redirection's list.
    FIOR::TRedDir** end = &rule->dirs;
    while (*end != nullptr) end = &(*end)->next;
    *end = added;
    return;
  }
  block = nullptr;
  rtbase::StorageAllocate(block, sizeof(FIOR::TRedRule));
  auto* rule = static_cast<FIOR::TRedRule*>(block);
  // Zeroed for the same reason as the directory entry: the rule becomes the last of the list, and
  // its next must be null.
  std::memset(rule, 0, sizeof *rule);
  rtbase::StrAssign(FIOR::kRedPathHigh, rule->pattern, DWORD(std::strlen(pattern)), pattern);
  rule->dirs = added;
  *last = rule;
}

void CMaterialEditPane::GetCellString(DWORD high, char* text) {
  rtbase::StrAssign(high, text, DWORD(std::strlen(NameText)), NameText);
}

void CMaterialEditPane::GetCellIcon(vgr::TIcon& icon) { icon = qk_3d_::PiconProperty; }

// --- Components ---------------------------------------------------------------------------------

DWORD CMaterialEditPane::ComponentOfRow(DWORD row) {
  // 0 is no component's number, so the lookups by component all miss for a row outside the sheet.
  if (row < 1 || row > kMaterialRows) return 0;
  // Row 1 gives 1, row 2 gives 3, row 11 gives 12 and row 14 gives 15.
  return row == 1 ? mcName : row + 1;
}

// Gives the value as text without apostrophes; the sheet and WriteSelf add those themselves. An
// unknown component leaves text untouched, so callers start with an empty buffer.
void CMaterialEditPane::GetStringFromMaterialComponent(DWORD component, DWORD high, char* text) {
  char buffer[glview::kMaterialPathMax + 1] = "";
  if (component == mcName) {
    Material.GetName(sizeof buffer - 1, buffer);
    PutText(high, text, buffer);
  } else if (glview::T4GLfloat* c = ColorOf(Material, component)) {
    // Four numbers such as 1.000, 0.500, 0.000, 1.000, divided by characters out of
    // kColorSeparators so that the setter can take the text apart again.
    PutText(high, text,
            Fixed((*c)[0]) + ", " + Fixed((*c)[1]) + ", " + Fixed((*c)[2]) + ", " + Fixed((*c)[3]));
  } else if (component == mcShininess) {
    // Shown as a share of kShininessScale, from 0 to 1; the setter multiplies by the same scale.
    PutText(high, text, Fixed(double(Material.Shininess) / kShininessScale));
  } else if (std::uint32_t* mode = ModeOf(Material, component)) {
    const TModeTable table = ModeTable(component);
    // Stays empty when the material's code is in neither of the two table entries.
    std::string name;
    for (DWORD i = 0; i < kModeNames; ++i)
      if (table.Codes[i] == *mode) name = SlotText(table.Names[i]);
    PutText(high, text, name);
  } else if (component == mcTransparencyGamma) {
    PutText(high, text, Fixed(Material.TransparencyGamma));
  } else if (TPathAccess path = PathOf(component); path.Get != nullptr) {
    (Material.*path.Get)(sizeof buffer - 1, buffer);
    // The whole path appears only when the compiler asks for full paths. Since WriteSelf uses this
    // method too, the written item follows the same choice.
    if (Compiler == nullptr || (Compiler->Flags & qk_comp::kModeFullPaths) == 0) {
      char dir[glview::kMaterialPathMax + 1] = "", name[glview::kMaterialPathMax + 1] = "";
      rtbase::PathSplitName(DWORD(std::strlen(buffer)), buffer, sizeof dir - 1, dir, sizeof name - 1, name);
      PutText(high, text, name);
    } else {
      PutText(high, text, buffer);
    }
  }
}

// Parses a text and stores it in Material. On false the material is unchanged. err is filled when
// a number is at fault, but not when a mode's name is unknown.
bool CMaterialEditPane::SetStringToMaterialComponent(DWORD errHigh, char* err, DWORD component, DWORD high,
                                                     const char* text) {
  // A null text counts as an empty one.
  const std::string value(text != nullptr ? text : "", text != nullptr ? rtbase::StrLength(high, text) : 0);
  const char* fault = nullptr;
  if (component == mcName) {
    Material.SetName(DWORD(value.size()), value.c_str());
    return true;
  }
  if (glview::T4GLfloat* c = ColorOf(Material, component)) {
    const char* const messages[] = {qk_3d_::_Bad_red_component, qk_3d_::_Bad_green_component, qk_3d_::_Bad_blue_component,
                                    qk_3d_::_Bad_alpha_channel};
    // The parts are collected here first, so a colour is changed as a whole or not at all. For
    // 0.5, 2, 0.1, 1 the second part is out of range, and the red that parsed well is not stored
    // either.
    double parts[4] = {};
    for (DWORD i = 0; i < 4; ++i) {
      char item[kMaterialTextHigh + 1] = "";
      rtbase::StrItem(sizeof item - 1, item, DWORD(value.size()), value.c_str(), sizeof kColorSeparators - 1,
                      kColorSeparators, i);
      // Every item is checked: the last fault is the one reported.
      const char* itemFault = nullptr;
      if (!UnitNumber(item, messages[i], parts[i], itemFault)) fault = itemFault;
    }
    if (fault == nullptr)
      for (DWORD i = 0; i < 4; ++i) (*c)[i] = float(parts[i]);
  } else if (component == mcShininess) {
    double x = 0;
    if (UnitNumber(value, qk_3d_::_Bad_shininess, x, fault)) Material.Shininess = float(x * kShininessScale);
  } else if (std::uint32_t* mode = ModeOf(Material, component)) {
    const TModeTable table = ModeTable(component);
    for (DWORD i = 0; i < kModeNames; ++i) {
      // The name must agree exactly, including upper and lower case.
      if (SlotText(table.Names[i]) != value) continue;
      *mode = table.Codes[i];
      return true;
    }
    return false;
  } else if (component == mcTransparencyGamma) {
    double x = 0;
    if (UnitNumber(value, qk_3d_::_Bad_transparency_gamma, x, fault)) Material.TransparencyGamma = x;
  } else if (TPathAccess path = PathOf(component); path.Set != nullptr) {
    (Material.*path.Set)(DWORD(value.size()), value.c_str());
  }
  if (fault == nullptr) return true;
  rtbase::StrAssign(errHigh, err, DWORD(std::strlen(fault)), fault);
  return false;
}

// --- The sheet ----------------------------------------------------------------------------------

void CMaterialEditPane::DescribeSheet(view::CView* sheet) {
  // A sheet of another kind gives null; the table is then not described and ReceiveEvent has
  // nothing to repaint.
  SheetView = dynamic_cast<sheetlib::CSheetView*>(sheet);
  if (SheetView == nullptr) return;
  // Kept for GetErrorCell, which must name the same table.
  TableHandle = GetRootTableHandle();
  SheetView->DescribeTable(TableHandle, GetRootOwnerTableHandle(), kTableAttributes, kTablePaper);
  // The order fixes the column numbers used in the cell methods: 1 is the keyword, 2 the value and
  // 3 the comment.
  const TColumnDescription columns[] = {{qk_sdi_::_Property, 250}, {qk_sdi_::_Value, 100}, {kCommentTitle, 250}};
  for (const TColumnDescription& c : columns)
    SheetView->DescribeColumn(TableHandle, DWORD(std::strlen(c.Title)), c.Title, sheetlib::cmOptimal, kColumnFlags,
                              kColumnMinWidth, c.Width, kColumnAlign, 0, kColumnNoLimit, 0, 0, nullptr, 0);
}

DWORD CMaterialEditPane::DS_ReadRowsCount(DWORD) { return kMaterialRows; }

qk::BOOLEAN CMaterialEditPane::DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text,
                                               vgr::TIcon& icon, vgr::HFONT& font, vgr::TColor& textColor,
                                               vgr::TColor& paperColor) {
  // The base runs first and the code below overrides its results, so whatever a cell does not set
  // itself stays as the base left it.
  CSheetEditPane::DS_ReadCellData(table, row, column, textHigh, text, icon, font, textColor, paperColor);
  if (row < 1 || row > kMaterialRows) return false;
  const TRowDescription& d = kRowDescriptions[row - 1];
  if (column == 1) {
    PutText(textHigh, text, d.Keyword);
    return true;
  }
  if (column == 3) {
    PutText(textHigh, text, d.Comment);
    return true;
  }
  if (column != 2) return false;
  char value[glview::kMaterialPathMax + 1] = "";
  GetStringFromMaterialComponent(ComponentOfRow(row), sizeof value - 1, value);
  // The name has its apostrophes even when empty, while an empty file value is shown as a blank
  // cell. WriteSelf treats them alike: it writes an empty name and leaves out an empty file.
  const bool quote = QuoteValues && d.Quoted && (row == 1 || value[0] != 0);
  PutText(textHigh, text, quote ? std::string("'") + value + "'" : std::string(value));
  const TRowRange& r = Rows[row - 1];
  if (DSColors != nullptr && (r.Error || r.Warning)) {
    // A row that has both marks shows the error colours.
    const DWORD state = r.Error ? kErrorColor : kWarningColor;
    textColor = DSColors->Text[state];
    paperColor = DSColors->Background[state];
  }
  return true;
}

qk::BOOLEAN CMaterialEditPane::DS_EditableCell(DWORD, DWORD, DWORD column) { return column != 1; }

// Chooses the editor by the component: a combo box for the modes, a path box from row 11 on, a
// plain edit box for the rest. The caller gets the editor through the reference and gives it back
// to DS_DoneCellEditor.
qk::BOOLEAN CMaterialEditPane::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (column != 2) return false;
  char text[glview::kMaterialPathMax + 1] = "";
  vgr::TIcon icon = nullptr;
  vgr::HFONT font = nullptr;
  vgr::TColor ink = 0, paper = 0;
  // Switched off around this one read so that the editor starts with the bare value; the setter
  // would take apostrophes as part of the text. It is switched on again before any return.
  QuoteValues = false;
  const bool read = DS_ReadCellData(table, row, column, sizeof text - 1, text, icon, font, ink, paper);
  QuoteValues = true;
  if (!read) return false;
  const vcore::TRect rect{0, 0, 10, 10};
  const DWORD component = ComponentOfRow(row);
  if (ModeOf(Material, component) != nullptr) {
    auto* box = new vcont::CComboBox;
    box->Init(rect, kComboStyle, 0);
    const TModeTable names = ModeTable(component);
    for (DWORD i = 0; i < kModeNames; ++i) {
      const std::string name = SlotText(names.Names[i]).substr(0, kTableNameHigh);
      box->AddString(name.c_str());
    }
    box->ListUpdated();
    // The box counts its strings from 1, and 0 means that none equals the current text.
    std::int32_t found = 0;
    for (std::int32_t i = 1; i <= box->Count(); ++i)
      if (box->GetString(i) == text && found == 0) found = i;
    box->SetSelIndex(found);
    editor = box;
  } else if (row >= kFirstFileRow) {
    auto* box = new qk_sdiv::CFilePathBox;
    box->Init(rect, 0, "", sizeof kImageFileFilter - 1, kImageFileFilter, Compiler);
    box->SetFilePath(kMaterialTextHigh, text);
    box->SetHeight(CellHeight);
    editor = box;
  } else {
    auto* box = new vcont::CEditBox;
    box->Init(rect, kMaterialTextHigh, text);
    editor = box;
  }
  // Remembered so that DS_CheckCellEditorData can tell an edited text from one that was merely
  // opened.
  rtbase::StrAssign(kMaterialTextHigh, StartText, DWORD(std::strlen(text)), text);
  return true;
}

// Despite its name this also stores: a text that passes goes straight into Material. False means
// that the text was refused or the cell has no editor of a known kind.
qk::BOOLEAN CMaterialEditPane::DS_CheckCellEditorData(DWORD, DWORD row, DWORD column, view::CView* editor) {
  if (column != 2 || editor == nullptr) return false;
  std::string text;
  if (auto* path = dynamic_cast<qk_sdiv::CFilePathBox*>(editor)) {
    char buffer[kMaterialTextHigh + 1] = "";
    path->GetFilePath(kMaterialTextHigh, buffer);
    text = buffer;
  } else if (auto* combo = dynamic_cast<vcont::CComboBox*>(editor)) {
    text = combo->GetTextString();
  } else if (auto* edit = dynamic_cast<vcont::CEditBox*>(editor)) {
    text = edit->Text();
  } else {
    return false;
  }
  if (text.size() > kMaterialTextHigh) text.resize(kMaterialTextHigh);
  char err[kMaterialTextHigh + 1] = "";
  if (!SetStringToMaterialComponent(sizeof err - 1, err, ComponentOfRow(row), DWORD(text.size()), text.c_str()))
    return false;
  // Set after the value was accepted, and not when the text is the one the editor opened with.
  if (text != StartText) Modified = true;
  return true;
}

// Closes the editor before deleting it and clears the caller's pointer, so no reference to the
// freed object remains there. A null editor is accepted.
void CMaterialEditPane::DS_DoneCellEditor(DWORD, DWORD, DWORD, view::CView*& editor, qk::BOOLEAN) {
  if (editor != nullptr) {
    editor->Done();
    delete editor;
  }
  editor = nullptr;
}

// --- Writing and compile errors -----------------------------------------------------------------

void CMaterialEditPane::WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) {
  // An undefined material is written only for an enumerator that asks for undefined ones and is
  // not working for the inspector. A defined one is written with any enumerator, or with none.
  if (!IsDefined() && (enumerator == nullptr || !enumerator->Undefined() || enumerator->ForInspector())) return;
  auto line = [&](const std::string& text) {
    WriteIndentation();
    WriteString(DWORD(text.size()), text.c_str());
    WriteEOL();
  };
  line(qk_3d_::kwITEM);
  for (DWORD row = 1; row <= kMaterialRows; ++row) {
    const TRowDescription& d = kRowDescriptions[row - 1];
    TRowRange& range = Rows[row - 1];
    // The marks belong to the text written before; new positions make them obsolete.
    range.Error = range.Warning = false;
    char value[glview::kMaterialPathMax + 1] = "";
    GetStringFromMaterialComponent(ComponentOfRow(row), sizeof value - 1, value);
    // An empty file leaves no line in the item, so the row gets no place in the text either.
    if (row >= kFirstFileRow && value[0] == 0) {
      range.Start = range.End = kNoPosition;
      continue;
    }
    // Everything ahead of the value, with the opening apostrophe if there is one, because its
    // length gives the value's offset.
    const std::string prefix = std::string("  ") + d.Keyword + " = " + (d.Quoted ? "'" : "");
    std::string text = prefix + value + (d.Quoted ? "';" : ";");
    if (text.size() > kMaterialTextHigh) text.resize(kMaterialTextHigh);
    WriteIndentation();
    // Must be read after the indentation and before the line itself. At offset 100, with a prefix
    // of 12 characters and a value of 5, the range is 112 to 117.
    const DWORD at = GetCurrentStoreOffset();
    range.Start = at + DWORD(prefix.size());
    range.End = at + DWORD(prefix.size() + std::strlen(value));
    WriteString(DWORD(text.size()), text.c_str());
    WriteEOL();
  }
  line(std::string(qk_3d_::kwEND_ITEM) + ";");
}

void CMaterialEditPane::ClearErrors() {
  for (TRowRange& r : Rows) r.Error = r.Warning = false;
}

// Marks the row whose written value holds the position, by the ranges of the last WriteSelf. The
// end counts as inside: with a range of 112 to 117, position 117 still hits, as for a fault
// noticed just behind the value, and 118 does not. A position outside all values marks nothing.
void CMaterialEditPane::AddError(DWORD position, qk::BOOLEAN warning) {
  for (TRowRange& r : Rows) {
    if (r.Start > position || position > r.End) continue;
    // A warning takes the warning colours; an error the error colours.
    if (warning) r.Warning = true;
    else r.Error = true;
    return;
  }
}

// Uses the same range test as AddError, so the cell named here is the one that was marked. The row
// is counted from 1 and the column is that of the values.
void CMaterialEditPane::GetErrorCell(DWORD position, DWORD& table, DWORD& row, DWORD& column) {
  for (DWORD i = 0; i < kMaterialRows; ++i) {
    if (Rows[i].Start > position || position > Rows[i].End) continue;
    table = TableHandle;
    row = i + 1;
    column = 2;
    return;
  }
  // No value holds the position: all three results say so together.
  table = row = column = kNoPosition;
}

}  // namespace qk_3dm
