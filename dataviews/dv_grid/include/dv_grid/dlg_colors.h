// The colour and line panes of the table dialogs (module sw_dlg): the
// user's 16 colours, the cell sample, the colour pane and its box, the grid
// line panes with their sample, and the cover over a pane part that is off.
//
// Records: TUserColors fills the second row of every colour grid the
// panes show and is read back from it in SaveChanges, so a user colour
// redefined in one pane reaches the caller whatever colour was picked. A
// paper is the framework's vgr::TPaper (the table's gr_dta::TPaper has the
// same fields; ToViewPaper and FromViewPaper turn one into the other).
// Grid lines are sw_dlg::TGrid (colour, ink style, shown).
//
// The sample views hold the working copies; the panes write the caller's
// records only in SaveChanges. Ownership, threads and errors: sw_dlg.h;
// no pane here refuses input.
#pragma once

#include <cstdint>

#include "dv_grid/items.h"
#include "dv_grid/layerparams.h"
#include "dv_grid/sw_dlg.h"
#include "views/vcolor.h"
#include "views/vgr.h"

namespace gr_dta {
using TBorder2 = sw_dlg::TBorder2;
}

namespace sw_dlg {

// The user's own colours: 16 colours, white until redefined (64 bytes).
inline constexpr std::uint32_t kUserColors = 16;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
struct TUserColors {
  std::uint32_t color[kUserColors] = {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite,
                                      kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite};
};
static_assert(sizeof(TUserColors) == 64);
// The row of the colour grid that holds them.
inline constexpr std::int32_t kUserRow = 1;
void PutUserColors(vcolor::CColorBoxWin* grid, const TUserColors* colors);
void GetUserColors(vcolor::CColorBoxWin* grid, TUserColors* colors);

vgr::TPaper ToViewPaper(const gr_dta::TPaper& paper);
void FromViewPaper(const vgr::TPaper& paper, gr_dta::TPaper& out);

// A sample's press rule: a mouse press on the view while it is not
// selected selects its owner (the pane the sample shows).
void SelectOwnerOnPress(view::CView* v, vcore::TEvent* event);

// The sides of a border (gr_dta::TBorder2), the flag bits of a side, and
// the bits every pane write clears.
enum : std::uint32_t { bsTop = 0, bsBottom = 1, bsLeft = 2, bsRight = 3, bsInnerV = 4, bsInnerH = 5, bsSides = 6 };
enum : std::uint8_t { bfDouble = 0x01, bfStyleBit = 0x02, bfMixed = 0x40, bfWriteCleared = 0xC0 };

// The width a border side takes in from its edge: line, gap, line when it
// is double (three times its width), else its width; a negative width
// takes none.
inline std::int32_t OccupiedWidth(const gr_dta::TItemBorder& side) {
  const std::int32_t width = side.width > 0 ? side.width : 0;
  return (side.flags & bfDouble) != 0 ? 3 * width : width;
}
// The sample's placement bits (the cell's justification bits).
enum : std::uint32_t {
  plCenter = 1u << 2,
  plRight = 1u << 3,
  plMiddle = 1u << 5,
  plBottom = 1u << 7,
  plStacked = 1u << 10,
  plTurn90 = 1u << 11,
  plTurn270 = 1u << 12,
};
inline constexpr std::uint32_t kDefaultPlacement = plCenter | plMiddle;
inline constexpr std::uint32_t kSampleGrey = 0xBFBFBF;
// The hatched band of a side whose cells differ: 3 pixels of stock pattern 9.
inline constexpr std::int32_t kMixedBand = 3;

// One table cell in small: paper, six border sides, the word "Text". Its
// owner writes the fields and repaints it.
class CSampleColor : public view::CView {
 public:
  CSampleColor();
  void PaintView() override;
  // A press while the sample is not selected selects its owner.
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t TextColor = 0;
  vgr::TPaper Paper;
  TBorder2 Border{};
  std::uint8_t ShowBorder = 0;
  std::uint8_t ShowText = 1;
  vgr::HFONT Font = nullptr;  // null: the caption font
  std::uint32_t Placement = kDefaultPlacement;

 private:
  void PaintText(std::int32_t w, std::int32_t h);
  void PaintSides(std::int32_t w, std::int32_t h);
};

// A cover over a part of a pane that is off: every second point in the
// button face's colour, the rows alternating.
class CDisableView : public view::CView {
 public:
  void Init(const vcore::TRect& rect);
  void PaintView() override;
};

// The colour pane's kinds.
enum : std::uint32_t { ckAll = 0, ckText = 1, ckPaper = 2, ckPattern = 3 };

class CColorPane : public COptionPane {
 public:
  void Init(std::uint32_t kind, const vcom::CRect& rect, std::uint32_t* textColor, std::uint32_t justify,
            vgr::TPaper* paper, TUserColors* userColors, bool optional);
  void ReceiveEvent(vcore::TEvent* event) override;
  void ReInit() override;
  bool SaveChanges() override;
  CSampleColor* Sample = nullptr;
  vcolor::CColorBoxWin* Grid = nullptr;
  vcolor::CPatternBox* Patterns = nullptr;  // kinds 0 and 3
  vcont::CRadioButton* Targets[3] = {};     // kind 0: foreground, background, text
  vcont::CCheckBox* Enable = nullptr;       // optional panes: ticked, the user sets the colour
  CDisableView* Cover = nullptr;

 private:
  void SetEnabled(bool on);
  std::uint32_t kind_ = ckAll;
  std::uint32_t* text_ = nullptr;
  vgr::TPaper* paper_ = nullptr;
  TUserColors* user_ = nullptr;
};

class CColorBox : public CPaneBox {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t kind, std::uint32_t* textColor, std::uint32_t justify,
            vgr::TPaper* paper, TUserColors* userColors, bool optional);
};
bool DoColorBox(view::CNodeView* owner, std::uint32_t kind, std::uint32_t* textColor, std::uint32_t justify,
                vgr::TPaper* paper, TUserColors* userColors);

// The grid sample: the paper and four grid records (major horizontal,
// major vertical, minor horizontal, minor vertical).
enum : std::uint32_t { glMajorH = 0, glMajorV = 1, glMinorH = 2, glMinorV = 3, glKinds = 4 };
class CSampleGrid : public view::CView {
 public:
  CSampleGrid();
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t PaperColor = kWhite;
  std::uint32_t PaperFColor = kWhite;
  vgr::TPattern Pattern;
  TGrid Lines[glKinds] = {};
};

// The line buttons of both grid panes and what each writes (style, shown).
enum : std::uint32_t { cmGridLine1 = 2301, cmGridLine2 = 2302, cmGridLine3 = 2303, cmGridNoLine = 2304 };

class CGridPane : public COptionPane {
 public:
  void Init(const vcom::CRect& rect, vgr::TPaper paper, TGrid* horizontal, TGrid* vertical);
  void ReceiveEvent(vcore::TEvent* event) override;
  bool SaveChanges() override;
  CSampleGrid* Sample = nullptr;
  vcont::CButtonGroup* Which = nullptr;
  vcolor::CColorBoxWin* Grid = nullptr;
  vcont::CIconButton* Lines[4] = {};

 private:
  TGrid* records_[2] = {};
};

class CGridBox : public CPaneBox {
 public:
  void Init(const vcom::CRect& rect, vgr::TPaper paper, TGrid* horizontal, TGrid* vertical);
};
bool DoGridBox(view::CNodeView* owner, vgr::TPaper paper, TGrid* horizontal, TGrid* vertical);

class CGrid2Pane : public COptionPane {
 public:
  void Init(const vcom::CRect& rect, vgr::TPaper paper, TGrid* majorH, TGrid* majorV, TGrid* minorH, TGrid* minorV,
            TUserColors* userColors);
  void ReceiveEvent(vcore::TEvent* event) override;
  void ReInit() override;
  bool SaveChanges() override;
  CSampleGrid* Sample = nullptr;
  vcont::CButtonGroup* Major = nullptr;
  vcont::CButtonGroup* Minor = nullptr;
  vcolor::CColorBoxWin* Grid = nullptr;
  vcont::CIconButton* Lines[4] = {};

 private:
  TGrid* records_[glKinds] = {};
  TUserColors* user_ = nullptr;
};

class CGrid2Box : public CPaneBox {
 public:
  void Init(const vcom::CRect& rect, vgr::TPaper paper, TGrid* majorH, TGrid* majorV, TGrid* minorH, TGrid* minorV,
            TUserColors* userColors);
};
bool DoGrid2Box(view::CNodeView* owner, vgr::TPaper paper, TGrid* majorH, TGrid* majorV, TGrid* minorH,
                TGrid* minorV, TUserColors* userColors);

}  // namespace sw_dlg
