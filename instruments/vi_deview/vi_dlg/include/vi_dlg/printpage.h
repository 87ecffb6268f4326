// The print page pane "Nastavení tiskové strany": the page part of a
// viewer's print setup (the first page number, how a chart fills the
// page, and the header and footer: a visible switch and two lines of a
// left, middle and right text, each in its own font), with a sample view
// that shows the line being edited with its placeholders expanded; and
// the modal dialog that holds it. The 3D viewer's form (its form record
// installed) has no chart-size group and the table mode's height.
//
// A font chosen for a line is kept by the pane and goes into the print
// setup with the texts when they are stored (OK), never before: Cancel
// leaves the setup as it was.
//
// Ownership: the pane owns its controls and the fonts chosen and not yet
// stored; the print setup and the font keeper are the caller's (the keeper
// takes the fonts stored). Threads: GUI thread only. Errors: none; texts
// are cut at 255 characters, a first page number outside 1 .. 2^31 - 1 is
// kept within it by its box.
#pragma once

#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "vchart/window.h"
#include "vi_dlg/fonts.h"
#include "vi_dlg/print.h"
#include "views/vcont.h"
#include "views/vview.h"

namespace vi_dlg {

using qk::DWORD;
using qk::INT;

// The dialog's client size (96 dots per inch): 510 wide, 360 high with the
// chart-size group, 310 without it (table mode, the 3D form); its window
// style.
inline constexpr INT kPrintPageWidth = 510;
inline constexpr INT kPrintPageHeight = 360;
inline constexpr INT kPrintPageTableHeight = 310;
inline constexpr DWORD kPrintPageStyle = 2819;
// The tool box's commands: the line's font, and the placeholders.
inline constexpr DWORD cmLineFont = 1125;
inline constexpr DWORD cmInsertPage = 1146;
inline constexpr DWORD cmInsertTime = 1147;
inline constexpr DWORD cmInsertDate = 1148;
// The focus moved (the pane's own notice to itself).
inline constexpr DWORD cmFocusMoved = 263;
// The icon resources of the four tools in the viewer's module.
inline constexpr DWORD kPageToolIcons[4] = {1035, 1036, 1038, 1037};
// The line boxes: header line 1 left, middle, right; header line 2; the
// same for the footer.
inline constexpr INT kPageLineBoxes = 12;
// Justifications of the sample: left, centred, right.
inline constexpr DWORD kSampleLeft = 34;
inline constexpr DWORD kSampleCentre = 36;
inline constexpr DWORD kSampleRight = 40;
// What the sample shows in place of the page number.
inline constexpr char kSamplePage[] = "12";

// The module's icons of the tools (set by the viewer library at its start).
using TPageIconSource = vgr::TIcon (*)(DWORD id, bool grey);
void SetPageIconSource(TPageIconSource source);

// A check box as the title of a horizontal etched line.
class CCheckFrame : public view::CNodeView {
 public:
  vcont::CCheckBox* Box = nullptr;  // owned
  INT FontHeight = 0;

  CCheckFrame();
  ~CCheckFrame() override;
  void Init(const view::TRect& rect, DWORD textHigh, const char* text, std::int32_t hotPos);
  void Done() override;
  void PaintView() override;
  virtual bool IsChecked();
  virtual void SetChecked(bool on);
};

// The line being edited, as it will print: in its font, colour and
// justification, "#" shown as "12", "@D" as today's date, "@T" as the time.
class CPageSampleView : public view::CView {
 public:
  char Sample[256] = {};
  vgr::TColor Color = 0;
  vgr::HFONT Font = nullptr;
  DWORD Justify = kSampleCentre;
  char DateText[80] = {};
  char TimeText[32] = {};

  void Init(const view::TRect& rect);
  void PaintView() override;
  virtual void SetSample(DWORD textHigh, const char* text, vgr::TColor color, vgr::HFONT font, DWORD justify);
  virtual void SetText(DWORD textHigh, const char* text);
  virtual void SetFont(vgr::HFONT font);
  // The text with its first "#", "@D" and "@T" replaced (empty for empty).
  void Expand(DWORD textHigh, const char* text);
};

class CPrintPagePane : public view::CDBNodeView {
 public:
  CPrintSetup* Setup = nullptr;
  CFontKeeper* Fonts = nullptr;
  vcont::CEditBox* Lines[kPageLineBoxes] = {};
  CCheckFrame* HeaderFrame = nullptr;
  CCheckFrame* FooterFrame = nullptr;
  vcont::CIntegerCountBox* FirstPage = nullptr;
  vcont::CButtonGroup* SizeGroup = nullptr;  // null in table mode and the 3D form
  vchart::CChartToolBox* Tools = nullptr;
  CPageSampleView* SampleView = nullptr;
  // The font of each line as the pane shows it; chosen fonts are the
  // pane's references until they are stored.
  vgr::HFONT LineFonts[kPageLineBoxes] = {};
  bool Chosen[kPageLineBoxes] = {};

  ~CPrintPagePane() override;
  void Init(const view::TRect& rect, bool tableMode, CPrintSetup* setup, CFontKeeper* fonts);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The controls into the print setup, the chosen fonts with them.
  void StoreToSetup();
  void PageEntered() {}
  // The line box with the focus (its index), or -1.
  INT FocusedLine() const;
  // The tools and the sample after the focus moved.
  void FocusMoved();

 private:
  CPrintLine& LineOf(INT index) const;
  void ChooseFont(INT index);
  void Insert(INT index, const char* text);
  void ShowSample(INT index);
  view::CView* Own(view::CView* v);
  std::vector<view::CView*> owned_;
  view::CView* lastFocus_ = nullptr;
};

// The modal dialog over the print setup, centred on the anchor at its top
// and kept on the screen; TRUE after OK (the setup then holds the pane's
// values and fonts), FALSE after Cancel or the close box (the setup
// unchanged).
bool ExecPrintPageDialog(view::CNodeView* owner, bool tableMode, const view::TRect& anchor, CPrintSetup& setup,
                         CFontKeeper& fonts);

}  // namespace vi_dlg
