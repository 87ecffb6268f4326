// The graph's settings dialogs: the pages that edit the titles, the
// legend, the plot area, the series, an axis and the chart, each page also
// a tab of the settings sheets; the modal windows that hold one page with
// OK and Cancel; the axis range dialog; the text sample the pages show;
// the record of the font uses a page took and gave.
//
// Ownership: a dialog window is made, run modally (RunModal, which calls
// Exec) and disposed (Done, delete) by its caller; it owns its page, the
// page owns its controls. Pages never own the records, lists and palettes
// they are given (a palette is the document's 16 user colours, or null).
// A page writes the caller's records only in SaveChanges (the axis page
// lets its range and number format dialogs write its axis record at once,
// so its callers hand it a copy); a font changed through the font button
// takes the new entry's use at once and gives the old one back only when
// the page's font uses are committed (OK); Cancel gives back what was
// taken, so the font list's counts are what they were.
// Threads: the GUI thread, inside the framework's modal loop.
// Errors: refusals (a taken graph name, axis bounds and steps that do not
// fit) show the system's message box with the Part's texts and keep the
// dialog open, the focus on the box to mend; nothing throws.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "dv_chart/gr_dlg.h"
#include "dv_grid/dlg_colors.h"
#include "dv_grid/dlg_counts.h"
#include "dv_grid/sw_dlg.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace gr_dta {
class CFontList;
class CFrameList;
class CNumberList;
}  // namespace gr_dta
namespace sw_dta {
class CLayerList;
}  // namespace sw_dta

namespace gr_dlg {

// The document's user colours: 16 colours, or null for none.
inline constexpr std::uint32_t kUserColors = 16;
using TPalette = std::uint32_t*;

// Commands and notifications the pages look at.
enum : std::uint32_t {
  cmClose = 0x21,
  ncRadioSwitched = 0x44,
  ncCheckSwitched = 0x45,
  ncValueEntered = 0x46,
  ncValueUp = 0x47,
  ncValueDown = 0x48,
  ncListSelection = 0x49,
  ncColorChosen = 0x55,
  ncPatternChosen = 0x56,
  cmFont = 3111,
  cmAxisRange = 3128,
  cmNumberFormat = 3129,
  cmTextHorizontal = 2358,
  cmTextVertical = 2359,
  cmText90 = 2360,
  cmText270 = 2361,
  cmLineStyle0 = 0xC2E,  // to 0xC32, the five line-style buttons
  cmRepairName = 0xC35,
};
// Title kinds (bits 0 to 3 the title, bit 31 the axes exchanged).
enum : std::uint32_t { tkAxisX = 0x1, tkAxisY = 0x2, tkChart = 0x4, tkLegend = 0x8, tkExchanged = 0x80000000 };
// Axis kinds of the axis page: bit 0 the independent axis, bit 1 the
// dependent one, bit 8 no category descriptions, bit 9 the axes exchanged.
enum : std::uint32_t { akIndependent = 0x1, akDependent = 0x2, akNoCategories = 0x100, akExchanged = 0x200 };
// The sample's turn flags (the table dialogs' placement bits 10 to 12),
// the orientation of a record from them, and back.
inline constexpr std::uint32_t kTurnFlags = sw_dlg::plStacked | sw_dlg::plTurn90 | sw_dlg::plTurn270;
std::uint32_t OrientationOfFlags(std::uint32_t flags);
std::uint32_t FlagsOfOrientation(std::uint32_t orientation);
// The sample's frame: its four outer sides one pixel in a colour, shown
// or not; and the colour they have.
void SetSampleFrame(sw_dlg::CSampleColor& sample, bool shown, std::uint32_t color);
std::uint32_t SampleFrameColor(const sw_dlg::CSampleColor& sample);

// The uses of font-list entries a page took and gave. SetFont edits a
// record's font entry in the table's font box (sw_dlg::DoSetFont, which
// takes the new entry's use and gives the old one's back at once): the old
// entry is held until the dialog ends, so Commit gives it back and Undo
// gives back what was taken, and the list's counts are as before after
// Cancel. Both leave the record empty.
class CFontUses {
 public:
  // TRUE when the user confirmed a change of the entry or the colour.
  bool SetFont(view::CNodeView* owner, gr_dta::CFontList* list, std::uint32_t& color, const vgr::TPaper& paper,
               std::uint32_t& entry);
  void Commit();
  void Undo();
  bool Empty() const { return uses_.empty(); }

 private:
  struct TUse {
    gr_dta::CFontList* list;
    std::uint32_t taken;
    std::uint32_t given;
  };
  std::vector<TUse> uses_;
};


// The base of the pages: an option pane of the table dialogs with the
// colour grid whose second row shows the palette's user colours.
class CDialogPage : public sw_dlg::COptionPane {
 public:
  // Brings the page up to date with the caller's records again.
  void ReInit() override { LoadUserColors(); }
  // The page's font uses (see CFontUses): the frame commits them on OK and
  // undoes them on Cancel.
  CFontUses fontUses;
  vcolor::CColorBoxWin* colorBox = nullptr;
  vcolor::CPatternBox* patternBox = nullptr;  // on pages that fill with patterns
  TPalette palette = nullptr;

 protected:
  // Makes the colour grid (registered here) in a rectangle.
  void MakeColorBox(const vcore::TRect& rect);
  void LoadUserColors();
  void StoreUserColors();
  // The colour an event of code ncColorChosen carries: the colour box's
  // choice; FALSE for another sender or no choice.
  bool ChosenColor(const vcore::TEvent* event, std::uint32_t& color) const;
  // The pattern grid in a group (made and registered here), and the
  // pattern an event of code ncPatternChosen from it carries (FALSE for
  // another sender).
  void MakePatternBox(vcont::CButtonGroup* group, const vcore::TRect& rect);
  bool ChosenPattern(const vcore::TEvent* event, std::uint8_t (&pattern)[8]) const;
  // Makes a view of the page (ended and freed with it); a control reports
  // to the page.
  template <class T>
  T* Add() {
    T* c = Make<T>();
    if constexpr (std::is_base_of_v<vcont::CControl, T>) c->Receiver = this;
    return c;
  }
};

// The frame of every settings dialog: the table dialogs' box holding one
// page (window of kind 0xB03, OK 4 the default button and Cancel 5 on the
// page, the close request a Cancel), validating: OK ends the run only when
// the page's SaveChanges takes it. After OK the page's font uses are
// committed, after Cancel undone.
class CSettingsDialog : public sw_dlg::CPaneBox {
 public:
  std::uint32_t Exec() override;
  void Done() override;
  CDialogPage* page = nullptr;   // the box's
  vcont::CButton* ok = nullptr;  // the page's
  vcont::CButton* cancel = nullptr;
  // The client area's height in 1/96 inch (the dialog's own height).
  std::int32_t clientHeight() const { return designH_; }

 protected:
  // The window at rect's x and y with its client area w x h (1/96 inch)
  // and the page made over it (clientW_, clientH_ its size); the caller
  // initialises the page, then Place registers it and puts the buttons on
  // it (1/96 inch).
  template <class P>
  P* Frame(const vcore::TRect& rect, std::int32_t w, std::int32_t h, const char* caption) {
    validating_ = true;
    designH_ = h;
    vcom::CRect at;
    at.Init(rect.x, rect.y, 0, 0);
    InitBox(at, w, h, caption);
    GetClientSize(clientW_, clientH_);
    P* p = MakePane<P>();
    page = p;
    return p;
  }
  void Place(std::int32_t okX, std::int32_t okY, std::int32_t cancelX, std::int32_t cancelY);
  std::int32_t clientW_ = 0, clientH_ = 0;
  std::int32_t designH_ = 0;
};

// The icon of orientation button k (0 horizontal, 1 stacked, 2 turned by
// 90, 3 by 270 degrees), or its grey form.
vgr::TIcon OrientationIcon(std::uint32_t k, bool grey);

// The frame of a dialog window at rect's x and y round a client area.
vcore::TRect FrameAround(const vcore::TRect& rect, std::int32_t clientW, std::int32_t clientH);

// A rectangle of the 96-dpi design grid scaled to the display.
vcore::TRect DesignRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

// Shows an error of a settings dialog: three texts, the error caption and
// the exclamation mark.
void ErrorBox(view::CEventHandler* owner, const char* line1, const char* line2, const char* line3);

// --- Title ------------------------------------------------------------------------------------
class CTitlePage : public CDialogPage {
 public:
  void Init(const vcore::TRect& rect, std::uint32_t kinds, TGraph* graph, gr_dta::CFontList* fonts,
            TPalette palette);
  void ReInit() override;
  bool SaveChanges() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The title the kind names in a graph record.
  static TTitle& TitleOf(TGraph& graph, std::uint32_t kinds);
  TGraph copy{};
  TGraph* graph = nullptr;
  std::uint32_t kinds = 0;
  gr_dta::CFontList* fonts = nullptr;
  vcont::CCheckBox* shown = nullptr;
  vcont::CEditBox* text = nullptr;
  vcont::CCheckBox* framed = nullptr;       // not for the legend title
  vcont::CCheckBox* transparent = nullptr;  // not for the legend title
  vcont::CButton* font = nullptr;
  vcont::CRadioButton* target[4] = {};      // text, frame, pattern, background
  sw_dlg::CSampleColor* sample = nullptr;            // the pattern grid: not for the legend title
  vcont::CButton* turn[4] = {};             // only for the vertical-axis title

 private:
  bool Legend() const { return (kinds & tkLegend) != 0; }
  TTitle& Title() { return TitleOf(copy, kinds); }
};
class CTitleDialog : public CSettingsDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint32_t kinds, TGraph* graph, gr_dta::CFontList* fonts,
            TPalette palette);
  // The caption of a kind ("Název grafu" ...).
  static const char* Caption(std::uint32_t kinds);
};

// --- Legend -----------------------------------------------------------------------------------
class CLegendPage : public CDialogPage {
 public:
  void Init(const vcore::TRect& rect, TLegend* legend, gr_dta::CFontList* fonts, TPalette palette);
  // The user colours and the legend title again: a title saved by another
  // tab is not replaced by this page's older copy.
  void ReInit() override;
  bool SaveChanges() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  TLegend copy{};
  TLegend* legend = nullptr;
  gr_dta::CFontList* fonts = nullptr;
  vcont::CCheckBox* shown = nullptr;
  vcont::CRadioButton* target[3] = {};  // text, frame, background
  sw_dlg::CSampleColor* sample = nullptr;
  vcont::CButton* font = nullptr;
};
class CLegendDialog : public CSettingsDialog {
 public:
  void Init(const vcore::TRect& rect, TLegend* legend, gr_dta::CFontList* fonts, TPalette palette);
};

// --- Plot area --------------------------------------------------------------------------------
// A grid record as the axes hold it: line colour, ink style, shown.
struct TGridLines {
  std::uint32_t color = 0;
  std::uint32_t style = 0;
  std::uint8_t shown = 0;
};
TGridLines MainLines(const TAxis& axis);

// The plot area in its frame with both grids, from its own copies; a press
// on it selects its page.
class CSheetSample : public view::CView {
 public:
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  TGridLines first, second;
  std::uint32_t plotColor = 0xFFFFFF, plotFColor = 0xFFFFFF;
  std::uint8_t plotPattern[8] = {};
  std::uint32_t frameColor = 0xBFBFBF, frameFColor = 0xBFBFBF;
  std::uint8_t framePattern[8] = {};
};
class CSheetPage : public CDialogPage {
 public:
  void Init(const vcore::TRect& rect, TSheetPar* plot, TBorderPar* frame, const TGridLines& first,
            const TGridLines& second, TPalette palette);
  // The grids again too: another tab may have changed them.
  void ReInit(const TGridLines& first, const TGridLines& second);
  void ReInit() override;
  bool SaveChanges() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  TSheetPar* plot = nullptr;
  TBorderPar* frame = nullptr;
  CSheetSample* sample = nullptr;
  // "Vzor", "Pozadí", "Vzor rámečku", "Pozadí rámečku".
  vcont::CRadioButton* target[4] = {};
  // "Kreslicí plocha", "Rámeček": what a chosen pattern fills.
  vcont::CRadioButton* patternTarget[2] = {};

 private:
  void LoadSample();
};
class CSheetDialog : public CSettingsDialog {
 public:
  void Init(const vcore::TRect& rect, TSheetPar* plot, TBorderPar* frame, const TGridLines& first,
            const TGridLines& second, TPalette palette);
};

// --- Series -----------------------------------------------------------------------------------
class CSeriesSample : public view::CView {
 public:
  void PaintView() override;
  std::uint32_t color = 0xFFFFFF;      // the pattern's set bits
  std::uint32_t fillColor = 0xFFFFFF;  // the series' own colour, the line's
  std::uint8_t pattern[8] = {};
  std::uint32_t lineStyle = 0;
  std::uint8_t lineMode = 0;
};
class CSeriesPage : public CDialogPage {
 public:
  void Init(const vcore::TRect& rect, TGraph* graph, TSeriesTable* table, TPalette palette);
  void ReInit() override;
  bool SaveChanges() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The line style of button k (0 to 4, top down).
  static std::uint32_t LineStyleOfButton(std::uint32_t k);
  TGraph* graph = nullptr;
  TSeriesTable* table = nullptr;
  TSeriesTable copy{};
  std::uint32_t current = 1;  // from 1
  std::uint8_t lineMode = 0;
  vcont::CEditBox* name = nullptr;
  vcont::CCheckBox* shown = nullptr;
  vcont::CListBox* list = nullptr;
  vcont::CButton* style[5] = {};
  vcont::CRadioButton* target[2] = {};  // "Vzor", "Pozadí"
  CSeriesSample* sample = nullptr;
  vcont::CButtonGroup* patternGroup = nullptr;
  sw_dlg::CDisableView* patternCover = nullptr;  // over the pattern grid in line mode

 private:
  TSerie& Current() { return copy.series[current - 1]; }
  void LoadCurrent();
  void ApplyLineMode();
};
class CSeriesDialog : public CSettingsDialog {
 public:
  void Init(const vcore::TRect& rect, TGraph* graph, TSeriesTable* table, TPalette palette);
};

// --- Axis range -------------------------------------------------------------------------------
class CAxisRangeDialog : public vwin::CWindow {
 public:
  void Init(const vcore::TRect& rect, double dataLower, double dataUpper, std::int32_t length, bool percent,
            bool reversed, TAxis* axis);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  void Done() override;
  TAxis work{};
  TAxis* axis = nullptr;
  view::CDBNodeView* body = nullptr;
  vcont::CCheckBox* automatic[4] = {};  // lower, upper, major, minor
  vcont::CRealCountBox* value[4] = {};
  vcont::CCheckBox* logarithmic = nullptr;
  vcont::CButton* ok = nullptr;
  vcont::CButton* cancel = nullptr;

 private:
  // ScaleAxis on the working copy with the given members automatic.
  void Preview(std::uint32_t automatic, double lower, double upper);
  double PreviewValue(std::uint32_t k) const;
  // The checks of OK; FALSE after the message, the focus moved.
  bool Check();
  std::int32_t length_ = 0;
  double dataLower_ = 0, dataUpper_ = 0;
  bool percent_ = false, reversed_ = false;
  std::vector<view::CView*> owned_;
};

// --- Axis ------------------------------------------------------------------------------------
class CAxisPage : public CDialogPage {
 public:
  void Init(const vcore::TRect& rect, gr_dta::CFontList* fonts, gr_dta::CNumberList* numbers, double dataLower,
            double dataUpper, double stackedLower, double stackedUpper, std::int32_t length, std::uint32_t chartType,
            bool percent, TAxis* axis, void* labelStep, const TBorderPar& background, TPalette palette,
            std::uint32_t kinds);
  bool SaveChanges() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The edited axis lies horizontally (by the axis kinds).
  bool Horizontal() const;
  static bool HorizontalOf(std::uint32_t kinds);
  TAxis* axis = nullptr;
  void* labelStep = nullptr;  // a 32-bit member of a packed record
  gr_dta::CFontList* fonts = nullptr;
  gr_dta::CNumberList* numbers = nullptr;
  double dataLower = 0, dataUpper = 0, stackedLower = 0, stackedUpper = 0;
  std::int32_t length = 0;
  std::uint32_t chartType = 0;
  bool percent = false;
  std::uint32_t kinds = 0;
  vcont::CCheckBox* shown = nullptr;
  vcont::CCheckBox* twoRows = nullptr;       // a horizontal axis only
  vcont::CIntegerCountBox* step = nullptr;   // the independent axis only
  sw_dlg::CSampleColor* sample = nullptr;
  vcont::CButton* turn[4] = {};              // a horizontal axis only
  vcont::CButton* range = nullptr;
  vcont::CButton* number = nullptr;
};
class CAxisDialog : public CSettingsDialog {
 public:
  void Init(const vcore::TRect& rect, gr_dta::CFontList* fonts, gr_dta::CNumberList* numbers, double dataLower,
            double dataUpper, double stackedLower, double stackedUpper, std::int32_t length, std::uint32_t chartType,
            bool percent, TAxis* axis, void* labelStep, const TBorderPar& background, TPalette palette,
            std::uint32_t kinds);
};

// --- Chart -----------------------------------------------------------------------------------
// The largest column and row counts the range boxes offer.
inline constexpr std::int32_t kMaxColumns = 256;
inline constexpr std::int32_t kMaxRows = 8192;
inline constexpr std::int32_t kMaxLayers = 64;
class CGraphPage : public CDialogPage {
 public:
  void Init(const vcore::TRect& rect, TGraph* graph, std::int32_t columns, std::int32_t rows,
            sw_dta::CLayerList* layers, gr_dta::CFrameList* frames);
  void ReInit() override;
  bool SaveChanges() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Whether another graph of the table has the name in the name box; the
  // graph's own name is never taken.
  bool NameTaken() const;
  // The message of a taken name, the old name back in its box, the focus
  // there.
  void RefuseName();
  TGraph* graph = nullptr;
  std::uint32_t chartType = 0;
  std::uint8_t horizontal = 0;
  std::int32_t columns = 0, rows = 0;
  sw_dta::CLayerList* layers = nullptr;
  gr_dta::CFrameList* frames = nullptr;
  vcont::CComboBox* type = nullptr;
  vcont::CEditBox* name = nullptr;
  vcont::CCheckBox* percent = nullptr;
  vcont::CButtonGroup* seriesGroup = nullptr;
  vcont::CRadioButton* inColumns = nullptr;
  vcont::CRadioButton* inRows = nullptr;
  vcont::CComboBox* layer = nullptr;
  vcont::CStaticText* layerLabel = nullptr;
  sw_dlg::CColumnCountBox* fromColumn = nullptr;
  sw_dlg::CColumnCountBox* toColumn = nullptr;
  vcont::CIntegerCountBox* fromRow = nullptr;     // counted from 1
  vcont::CIntegerCountBox* toRow = nullptr;
  vcont::CButtonGroup* emptyGroup = nullptr;
  vcont::CButtonGroup* firstRow = nullptr;
  vcont::CButtonGroup* firstColumn = nullptr;
  // The first buttons of the first-row and first-column groups.
  vcont::CRadioButton* firstButtons[2] = {};

 private:
  void Captions(bool seriesInColumns);
  void TypeChosen(std::uint32_t t);
  void ColumnRule(sw_dlg::CColumnCountBox* box, std::uint32_t code);
  // The columns the two range boxes edit.
  std::int32_t fromColumnValue_ = 0, toColumnValue_ = 0;
};
class CGraphDialog : public CSettingsDialog {
 public:
  void Init(const vcore::TRect& rect, TGraph* graph, std::int32_t columns, std::int32_t rows,
            sw_dta::CLayerList* layers, gr_dta::CFrameList* frames);
};

}  // namespace gr_dlg
