// The option panes and boxes of the whole table (module sw_dlg): common
// options, the shown parts of the view, the length unit, the calculation
// options, the logical value texts, and the name box without a pane.
//
// Records: the common options are dv_grid::TCommonRec beside the byte
// "move the cursor after Enter"; the representation word has one bit per
// shown part (rpStatusBar ...), bit 4 and bits 6 to 31 written as 0; the
// units word holds unPixels, unInches or unCentimetres (layerparams.h);
// the logical kind 0 to 4 with the two user texts of 80 characters.
//
// Ownership, threads and errors: sw_dlg.h. None of these panes refuses
// input: their count boxes keep their values inside their ranges.
#pragma once

#include <cstdint>

#include "dv_grid/numbers.h"
#include "dv_grid/sw_dlg.h"
#include "dv_grid/tableview.h"

namespace sw_dlg {

using TCommonRec = dv_grid::TCommonRec;

// The bits of the representation word.
enum : std::uint32_t {
  rpStatusBar = 1u << 0,
  rpToolBar = 1u << 1,
  rpColumnTitles = 1u << 2,
  rpRowTitles = 1u << 3,
  rpLayerTabs = 1u << 5,
};
// The ranges of the common options.
inline constexpr std::int32_t kMinNewLayers = 1, kMaxNewLayers = 64;
inline constexpr std::int32_t kMinFileList = 0, kMaxFileList = 8;
inline constexpr std::int32_t kMinUndoMB = 1, kMaxUndoMB = 32;
// The logical kinds: the four built-in pairs and the user's texts.
inline constexpr std::uint32_t kLogicalKinds = 5;
inline constexpr std::uint32_t kUserLogical = 4;

class CCommonPane : public COptionPane {
 public:
  void Init(const vcom::CRect& rect, TCommonRec* rec, std::uint8_t* enterMove);
  bool SaveChanges() override;
  vcont::CCheckBox *Backup = nullptr, *EnterMove = nullptr, *Undo = nullptr;
  vcont::CIntegerCountBox *NewLayers = nullptr, *FileList = nullptr, *UndoSize = nullptr;

 private:
  TCommonRec* rec_ = nullptr;
  std::uint8_t* enterMove_ = nullptr;
};

class CCommon : public CPaneBox {
 public:
  void Init(const vcom::CRect& rect, TCommonRec* rec, std::uint8_t* enterMove);
};
bool DoCommonBox(view::CNodeView* owner, TCommonRec* rec, std::uint8_t* enterMove);

class CRepresentPane : public COptionPane {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t* representation);
  bool SaveChanges() override;
  vcont::CButtonGroup* Group = nullptr;

 private:
  std::uint32_t* word_ = nullptr;
};

class CUnitsPane : public COptionPane {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t* units);
  bool SaveChanges() override;
  vcont::CButtonGroup* Group = nullptr;

 private:
  std::uint32_t* units_ = nullptr;
};

class CUnits : public CPaneBox {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t* units);
};
bool DoUnitsBox(view::CNodeView* owner, std::uint32_t* units);

class CLogicalPane : public COptionPane {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t* kind, gr_dta::TStr80_* trueText, gr_dta::TStr80_* falseText);
  bool SaveChanges() override;
  vcont::CButtonGroup* Group = nullptr;
  vcont::CEditBox *TrueText = nullptr, *FalseText = nullptr;

 private:
  std::uint32_t* kind_ = nullptr;
  gr_dta::TStr80_* true_ = nullptr;
  gr_dta::TStr80_* false_ = nullptr;
};

class CLogicalFormat : public CPaneBox {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t* kind, gr_dta::TStr80_* trueText, gr_dta::TStr80_* falseText);
};
bool DoLogicalBox(view::CNodeView* owner, std::uint32_t* kind, gr_dta::TStr80_* trueText,
                  gr_dta::TStr80_* falseText);

// Calculation: the automatic-recalculation byte and the iteration bounds.
using TCalculate = dv_grid::TCalculate;
inline constexpr std::int32_t kMinIterations = 1, kMaxIterations = 1000;
inline constexpr double kMinChange = 0.01, kMaxChange = 100, kChangeStep = 0.01;
class CCalculatePane : public COptionPane {
 public:
  void Init(const vcom::CRect& rect, std::uint8_t* automatic, TCalculate* calc);
  bool SaveChanges() override;
  vcont::CButtonGroup* Mode = nullptr;
  vcont::CCheckBox* Iterate = nullptr;
  vcont::CIntegerCountBox* Iterations = nullptr;
  vcont::CRealCountBox* Change = nullptr;

 private:
  std::uint8_t* automatic_ = nullptr;
  TCalculate* calc_ = nullptr;
};

class CCalculateBox : public CPaneBox {
 public:
  void Init(const vcom::CRect& rect, std::uint8_t* automatic, TCalculate* calc);
};
bool DoCalculateBox(view::CNodeView* owner, std::uint8_t* automatic, TCalculate* calc);

// The name box: one edit field in the window, OK and Cancel under it. On
// OK the name (at most kNameHigh characters) is copied back, cut to the
// caller's buffer; nothing is validated here (ValidateName, layers.h).
inline constexpr std::uint32_t kNameHigh = 31;
class CNameBox : public CDialogBox {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t titleLength, const char* title, std::uint32_t nameHigh,
            char* name);
  vcont::CEditBox* Edit = nullptr;

 protected:
  bool Accept() override;

 private:
  std::uint32_t high_ = 0;
  char* name_ = nullptr;
};
// Gives the modal result itself: 4 after OK, 5 after Cancel.
std::uint32_t DoNameBox(view::CNodeView* owner, const vcom::CRect& rect, std::uint32_t titleLength,
                        const char* title, std::uint32_t nameHigh, char* name);

}  // namespace sw_dlg
