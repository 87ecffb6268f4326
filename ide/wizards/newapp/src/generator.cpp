// The application source the new-application wizard writes: the file
// frame (header, directories, settings, data, timer with the timing
// selector), the main panel backpane with its procedures, the panels with
// the controls panel and the switching element, the keyboard with the hot
// keys, and the skeleton of a quick finish.
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_serv/busy.h"
#include "qkw_newa/wizard.h"
#include "rtbase/convert.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/vscreen.h"

using namespace qk::literals;

namespace qkw_newa {

namespace {

constexpr const char* kHeader =
    "(* Zdrojový text vytvořen průvodcem novou aplikací Quorvik Lab New Application Wizard v5.0 *)"_cz;
constexpr const char* kBusyTitle = "Činnost průvodce novou aplikací"_cz;
constexpr const char* kBusyFirst = "Generování zdrojového textu aplikace"_cz;
constexpr const char* kBusyDirectories = "sekce adresářů"_cz;
constexpr const char* kBusySettings = "sekce nastavení"_cz;
// As the wizard has always shown it.
constexpr const char* kBusyData = "proněnné"_cz;
constexpr const char* kBusyMainPanel = "hlavní panel"_cz;
constexpr const char* kBusyStartup = "program startup";
constexpr const char* kBusyPanels = "panely";
constexpr const char* kBusyKeyboard = "klávesnice"_cz;
constexpr const char* kBusyEnd = "dokončení aplikace"_cz;
constexpr const char* kActivePanelComment = "index aktivního panelu"_cz;
constexpr const char* kSelectorComment =
    "přepínač časování pro aktivaci přístrojů podle viditelnosti jednotlivých panelů"_cz;
constexpr const char* kMainPanelComment = "hlavní panel aplikace"_cz;

// Digit counts of the reals.
constexpr INT kRealDigits = 8;
constexpr INT kSelectorDigits = 10;
// The active areas and the hide buttons.
constexpr INT kAreaGap = 10;
constexpr INT kAreaHeight = 40;
constexpr INT kHideButtonRight = 50, kHideButtonBottom = 30, kHideButtonW = 40, kHideButtonH = 20;

// An item block's first line. The language reads "item;" (a bare "item"
// is refused with "expected ;"), so the semicolon is written.
constexpr const char* kItemLine = "    item;";

const char* Bool(bool b) { return b ? "true" : "false"; }
std::string Num(INT n) { return std::to_string(n); }
std::string Position(INT x, INT y, INT w, INT h) {
  return "    position = " + Num(x) + ", " + Num(y) + ", " + Num(w) + ", " + Num(h) + ";";
}

// List order fixes the panel numbers: the first element becomes panel 1 in the generated
// ShowPanel, HidePanel, hot keys and selector. The cast is unchecked, so the list may hold nothing
// but CPanelListElem elements. An empty list gives an empty vector.
std::vector<const CPanelListElem*> PanelList(const TApplicationOptions& o) {
  std::vector<const CPanelListElem*> out;
  for (const vlist::CBListElem* e = o.Panels.first; e != nullptr; e = e->next)
    out.push_back(static_cast<const CPanelListElem*>(e));
  return out;
}

// The writer of one application: the options and the panels.
class CGenerator {
 public:
  CGenerator(TApplicationOptions& o, CLineWriter& out) : o_(o), out_(out), panels_(PanelList(o)) {}

  // Writes the sections strictly in file order. Later sections read options that earlier steps
  // settle, so MainPanel must run before PanelsBlock. The busy window opened at the start is
  // closed again at the end, and its text is changed before each longer section.
  void Application() {
    qk_serv::MakeBusyInfo(kBusyTitle, kBusyFirst);
    // These configurations have no switching element, so a method left over from an earlier choice
    // is cleared in the caller's options. Without this, Areas, FullArea and HasHotKeys would still
    // act on it and the output would contain parts of a switch that does not belong there.
    if (o_.PanelConfig == pcWithoutChoice || o_.PanelConfig == pcSinglePanel) o_.SwitchMethod = smNone;
    L(kHeader);
    L("");
    Busy(kBusyDirectories);
    L("directories");
    L("end_directories;");
    L("");
    Busy(kBusySettings);
    Settings();
    Busy(kBusyData);
    Data();
    // The timer section, and with it the timing selector, exists only in a real-time application.
    if (o_.RealTime) Timer();
    L("instrument");
    L("");
    Busy(kBusyMainPanel);
    MainPanel();
    // With a single panel the backpane itself is the whole user interface, so no child panels or
    // controls panel are written.
    if (o_.PanelConfig != pcSinglePanel) {
      Busy(kBusyPanels);
      PanelsBlock();
    }
    Busy(kBusyKeyboard);
    Keyboard();
    Busy(kBusyEnd);
    L("end_instrument;");
    qk_serv::DoneBusyInfo();
  }

 private:
  void L(const std::string& line) { out_.Line(line); }
  static void Busy(const char* text) { qk_serv::SetText2BusyInfo(text); }
  INT N() const { return INT(panels_.size()); }
  // Returned as a plain integer because several conditions test ranges of methods. Renumbering the
  // switch methods changes which procedures and data those ranges select.
  INT Method() const { return o_.SwitchMethod; }
  // True when panels are opened by clicking strips on the main panel. Such an application starts
  // with no panel shown, and its panels carry their own hide buttons.
  bool Areas() const { return Method() == smAreasAndKeys || Method() == smAreas; }
  // No controls panel: one panel over the whole main panel.
  bool FullArea() const { return o_.PanelConfig == pcWithoutChoice || Areas() || Method() == smKeysOnly; }

  // --- The file frame ---------------------------------------------------------------------
  void Settings() {
    L("settings");
    if (o_.RealTime) {
      L("  operation_mode = real_time;");
      L("  input_timeout = " + Real(o_.InputTimeout, kRealDigits) + ";");
      L("  output_timeout = " + Real(o_.OutputTimeout, kRealDigits) + ";");
      L("  time_error_limit = " + Real(o_.TimeErrorLimit, kRealDigits) + ";");
      L(std::string("  hard_real_time = ") + Bool(o_.HardRealTime) + ";");
      L("  paint_time_limit = " + Real(o_.PaintTimeLimit, kRealDigits) + ";");
    } else {
      L("  operation_mode = data_driven;");
    }
    L(std::string("  show_timing_info = ") + Bool(o_.ShowTimingInfo) + ";");
    L(std::string("  skip_init_outputs = ") + Bool(o_.SkipInitOutputs) + ";");
    L("  startup_options");
    L(std::string("    call_procedures = ") + Bool(false) + ";");
    // The option is phrased as a prohibition and the setting as a permission, hence the negation:
    // NoAsyncEventsAtInit set to true gives activate_receivers = false.
    L(std::string("    activate_receivers = ") + Bool(!o_.NoAsyncEventsAtInit) + ";");
    L("    output_action = set_local;");
    L("  end_startup_options;");
    L("end_settings;");
    L("");
  }

  void Data() {
    L("data");
    L("");
    L("  var");
    // ActivePanel holds the number of the visible panel, 0 for none. The backpane procedures, the
    // timing selector and the tab switch refer to it by this exact name, so the condition has to
    // cover the configurations that generate such references.
    if (o_.PanelConfig == pcWithoutChoice ||
        (o_.PanelConfig == pcWithChoice && Method() >= smTabsAndKeys && Method() <= kSwitchMethods))
      L(std::string("    ActivePanel : real {init_value = 0; comment = '") + kActivePanelComment + "'};");
    L("  end_var;");
    L("");
    L("");
    L("end_data;");
  }

  void Timer() {
    L("timer");
    if (o_.PanelConfig != pcSinglePanel && o_.GenerateTimingSelector) {
      L("");
      L("  selector timing_switch;");
      L(std::string("    rem = '") + kSelectorComment + "';");
      L("    timer = " + Real(o_.SelectorStep, kSelectorDigits) + ";");
      L("    case");
      // One boolean line per panel, true while that panel is the active one. For a second panel
      // named Trends the line reads Trends_is_active = ActivePanel = 2; where the first sign
      // assigns and the second compares.
      for (INT i = 1; i <= N(); ++i)
        L(std::string("      ") + panels_[i - 1]->Name + "_is_active = ActivePanel = " + Num(i) + ";");
      L("    end;");
      L("  end_selector;");
      L("");
    }
    L("end_timer;");
    L("");
  }

  // --- The main panel ---------------------------------------------------------------------
  void MainPanel() {
    L("  panel backpane;");
    if (o_.MainPanelInWindow) {
      char title[kNameHigh + 1] = {};
      rtbase::StrCopyCut(title, o_.FileName, sizeof o_.FileName);
      // The window title is the file name without its extension, and it passes through Quoted
      // because an apostrophe in it would end the string literal early.
      rtbase::PathRemoveExt(kNameHigh, title);
      L("    window = normal;");
      L("    win_title = '" + Quoted(title) + "';");
      if (o_.NoResize) L("    win_disable = zoom;");
    }
    L(std::string("    rem = '") + kMainPanelComment + "';");
    L("    owner = background;");
    // Must come before the position line: it replaces the main panel's rectangle in the options.
    // ActiveAreas and, later, PanelsBlock and SwitchingElement then compute from the replaced size
    // too.
    if (o_.MainPanelStyle == psWholeScreen) WholeScreen();
    L(Position(o_.MainPanelX, o_.MainPanelY, o_.MainPanelWidth, o_.MainPanelDepth));
    // In both cases OnStartup still moves or resizes the panel, so it starts hidden and is shown
    // once it has its final place. The condition mirrors the branches in OnStartup; if they
    // diverge, the panel may stay hidden or visibly jump.
    if ((o_.MainPanelStyle == psGivenSize && o_.CenterOnScreen) ||
        (o_.MainPanelStyle == psWholeScreen && o_.AdaptToResolution))
      L("    visibility = false;");
    if (o_.TaskbarMode == tbAbove) L("    stay_on_top;");
    if (o_.PanelConfig != pcSinglePanel && Areas()) ActiveAreas();
    // HidePanel and ShowPanel are needed wherever a switch, an area or a hot key calls them. Plain
    // tabs do without: their items name the panels directly and the tab switch maintains
    // ActivePanel itself.
    if ((Method() >= smTabsAndKeys && Method() <= smKeysOnly) || (Method() >= smMenu && Method() <= smAreas) ||
        o_.PanelConfig == pcWithoutChoice) {
      L("");
      HidePanel();
      L("");
      ShowPanel();
      L("");
    }
    Busy(kBusyStartup);
    OnStartup();
    L("  end_panel;");
    L("");
  }

  // Turns the whole-screen style into numbers taken from the screen of the machine running the
  // wizard. Adapting to another resolution at run time is the job of the statements written by
  // OnStartup.
  void WholeScreen() {
    if (!o_.MainPanelInWindow) {
      o_.MainPanelX = 0;
      o_.MainPanelY = 0;
      o_.MainPanelWidth = vcore::ScreenWidth;
      o_.MainPanelDepth = vcore::ScreenDepth;
      return;
    }
    const INT f = o_.NoResize ? vcore::NoZoomFrameWidth : vcore::ZoomFrameWidth;
    // The margin m is kept on all four sides, and the title bar is taken off the top. With a frame
    // of 4 and a title of 20 on a 1920 x 1080 screen, m is 6 and the panel becomes 6, 26, 1908,
    // 1048.
    const INT m = f + 2;
    // Here the work area replaces the screen, including its origin, which is not zero when the
    // taskbar lies at the left or top edge.
    if (o_.TaskbarMode == tbOutside) {
      std::int32_t x = 0, y = 0, w = 0, h = 0;
      vgr::GetWorkArea(x, y, w, h);
      o_.MainPanelX = x + m;
      o_.MainPanelY = y + m + vcore::WinTitleSize;
      o_.MainPanelWidth = w - 2 * m;
      o_.MainPanelDepth = h - vcore::WinTitleSize - 2 * m;
    } else {
      o_.MainPanelX = m;
      o_.MainPanelY = m + vcore::WinTitleSize;
      o_.MainPanelWidth = vcore::ScreenWidth - 2 * m;
      o_.MainPanelDepth = vcore::ScreenDepth - vcore::WinTitleSize - 2 * m;
    }
  }

  // Lays one clickable strip per panel along the bottom edge of the main panel. The item order
  // matches the panel order, so the index given to OnIndex is passed to ShowPanel unchanged.
  void ActiveAreas() {
    const INT w = o_.MainPanelWidth, d = o_.MainPanelDepth;
    // Each strip takes an equal share of the width less its gap. For width 640 and 4 panels a is
    // 150 and the step is 160, giving strips at 0, 160, 320 and 480. No panels at all would divide
    // by zero, hence the test.
    INT a = N() > 0 ? (w - N() * kAreaGap) / N() : 1;
    INT s = a + kAreaGap;
    // With too many panels for the width the share drops to zero or below; strips one unit wide,
    // set side by side, keep the rectangles valid. Width 30 with 4 panels gives -2 and ends here.
    if (a < 1) a = s = 1;
    // A main panel lower than the strip gets strips of its full depth. Depth 480 gives y = 440 and
    // h = 40, depth 30 gives y = 0 and h = 30.
    const INT h = d >= kAreaHeight ? kAreaHeight : d;
    const INT y = d >= kAreaHeight ? d - kAreaHeight : 0;
    for (INT k = 1, x = 0; k <= N(); ++k, x += s) {
      L(kItemLine);
      L("      rect = " + Num(x) + ", " + Num(y) + ", " + Num(a) + ", " + Num(h) + ";");
      L("    end_item;");
    }
    L("");
    L("    procedure OnIndex( PanelIndex : real );");
    L("    begin");
    L("      ShowPanel( PanelIndex, false );");
    L("    end_procedure;");
  }

  // Opens the chain for panel 1 and continues it for the others. The callers write the closing end
  // after the last panel, inside their loops, so an empty panel list leaves neither an opening nor
  // a stray end.
  void IfLine(INT i) { L((i == 1 ? "      if PanelIndex = " : "      elsif PanelIndex = ") + Num(i) + " then"); }

  void HidePanel() {
    L("    procedure HidePanel( PanelIndex : real );");
    L("    begin");
    for (INT i = 1; i <= N(); ++i) {
      IfLine(i);
      L(std::string("        ") + panels_[i - 1]->Name + ".Hide();");
      // The generated procedure clears ActivePanel only when the hidden panel is the active one;
      // hiding another panel leaves the record of the visible one alone.
      L("        if ActivePanel = " + Num(i) + " then");
      L("          ActivePanel = 0;");
      L("        end;");
      if (i == N()) L("      end;");
    }
    L("    end_procedure;");
  }

  // The generated procedure hides the active panel, shows the new one and only then stores its
  // number. The order matters because HidePanel resets ActivePanel to 0, which would wipe out a
  // number stored earlier.
  void ShowPanel() {
    L("    procedure ShowPanel( PanelIndex : real; KeyboardEvent : boolean );");
    L("    begin");
    L("      if ActivePanel <> 0 then");
    L("        HidePanel( ActivePanel );");
    L("      end;");
    for (INT i = 1; i <= N(); ++i) {
      IfLine(i);
      L(std::string("        ") + panels_[i - 1]->Name + ".Show();");
      // A hot key changes the panel without touching the switching element, so the element is
      // brought into step here. A call from the element itself passes false, as it already shows
      // the choice. The names tswitch, mswitch and switch_N must match those written by
      // SwitchingElement.
      switch (Method()) {
        case smTabsAndKeys:
          L("        if KeyboardEvent then");
          L("          tswitch.SetSelIndex( " + Num(i) + " );");
          L("        end;");
          break;
        case smMenuAndKeys:
        case smToggleAndKeys:
          L("        if KeyboardEvent then");
          L("          mswitch.SetSelIndex( " + Num(i) + " );");
          L("        end;");
          break;
        case smButtonsAndKeys:
          L("        if KeyboardEvent then");
          L("          switch_" + Num(i) + ".Select();");
          L("          switch_" + Num(i) + ".AnimateClick( 200 );");
          L("        end;");
          break;
        default:
          break;
      }
      if (i == N()) L("      end;");
    }
    L("      ActivePanel = PanelIndex;");
    L("    end_procedure;");
  }

  // --- The start-up procedure -------------------------------------------------------------
  // The column of the statement table: A outside a window, B in one that
  // cannot be resized, C in one that can.
  int Column() const { return !o_.MainPanelInWindow ? 0 : o_.NoResize ? 1 : 2; }
  // A fragment of the column, over the work area with taskbar mode 3.
  std::string F(const char* a, const char* b, const char* c) const {
    std::string s = Column() == 0 ? a : Column() == 1 ? b : c;
    // Over the work area the screen's names are exchanged for the work area's, so callers write
    // each fragment once. For example ScrWidth - 50, ScrDepth - 30 becomes WorkW - 50, WorkD - 30.
    // The replacements do not contain the searched names, so the loop ends.
    if (o_.TaskbarMode == tbOutside) {
      for (const auto& [from, to] : {std::pair<const char*, const char*>{"ScrWidth", "WorkW"}, {"ScrDepth", "WorkD"}})
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at))
          s.replace(at, std::strlen(from), to);
    }
    return s;
  }

  // Writes the layout of PanelsBlock again as statements computed when the application starts. Any
  // change to the placement there has to be repeated here, or the panels will jump to a different
  // layout at start-up. In a window the panels are reduced by the frame's share, since the main
  // panel's own rectangle spans the full area.
  void RunTimeRectangles() {
    const std::string wc = Num(o_.ControlsWidth), dc = Num(o_.ControlsDepth);
    const bool tabs = Method() == smTabsAndKeys || Method() == smTabs;
    if (FullArea()) {
      for (INT i = 1; i <= N(); ++i) {
        L(std::string("        ") + panels_[i - 1]->Name +
          F(".NewRect( 0, 0, ScrWidth, ScrDepth );",
            ".NewRect( 0, 0, ScrWidth - NoZoomWinReduceW, ScrDepth - NoZoomWinReduceD );",
            ".NewRect( 0, 0, ScrWidth - WinReduceW, ScrDepth - WinReduceD );"));
        // The offsets 50 and 30 in these texts repeat kHideButtonRight and kHideButtonBottom, so
        // they must be changed together.
        if (Areas())
          L("        panel_hide_" + Num(i) +
            F(".MoveTo( ScrWidth - 50, ScrDepth - 30 );",
              ".MoveTo( ScrWidth - NoZoomWinReduceW - 50, ScrDepth - NoZoomWinReduceD - 30 );",
              ".MoveTo( ScrWidth - WinReduceW - 50, ScrDepth - WinReduceD - 30 );"));
      }
      return;
    }
    const bool controls = o_.PanelConfig == pcWithChoice;
    switch (o_.ControlsPlacement) {
      case cpLeft: {
        // The closing part is shared by the panels and the controls panel. With a controls width
        // of 120 and no window, a panel gets .NewRect( 120, 0, ScrWidth - 120, ScrDepth ); and the
        // controls panel gets 0, 0, 120, ScrDepth.
        const std::string tail = F(", ScrDepth );", ", ScrDepth - NoZoomWinReduceD );", ", ScrDepth - WinReduceD );");
        for (const CPanelListElem* p : panels_)
          L(std::string("        ") + p->Name + ".NewRect( " + wc +
            F(", 0, ScrWidth - ", ", 0, ScrWidth - NoZoomWinReduceW -", ", 0, ScrWidth - WinReduceW -") + wc + tail);
        if (controls) L("        controls_panel.NewRect( 0, 0, " + wc + tail);
        break;
      }
      case cpTop:
        for (const CPanelListElem* p : panels_)
          L(std::string("        ") + p->Name + ".NewRect( 0, " + dc +
            F(", ScrWidth, ScrDepth -  ", ", ScrWidth - NoZoomWinReduceW, ScrDepth - NoZoomWinReduceD - ",
              ", ScrWidth - WinReduceW, ScrDepth - WinReduceD - ") +
            dc + " );");
        if (controls)
          L("        controls_panel.NewRect( 0, 0, " +
            F("ScrWidth, ", "ScrWidth - NoZoomWinReduceW, ", "ScrWidth - WinReduceW, ") + dc + " );");
        if (tabs)
          L(F("        tswitch.NewRect( 0, 0, ScrWidth ,",
              "        tswitch.NewRect( 0, 0, ScrWidth - NoZoomWinReduceW ,",
              "        tswitch.NewRect( 0, 0, ScrWidth - WinReduceW ,") +
            dc + " );");
        break;
      case cpBottom:
        for (const CPanelListElem* p : panels_)
          L(std::string("        ") + p->Name +
            F(".NewRect( 0, 0, ScrWidth, ScrDepth - ",
              ".NewRect( 0, 0, ScrWidth - NoZoomWinReduceW, ScrDepth - NoZoomWinReduceD - ",
              ".NewRect( 0, 0, ScrWidth - WinReduceW, ScrDepth - WinReduceD - ") +
            dc + " );");
        if (controls) {
          // Over the work area the first column's width has one blank.
          const std::string width =
              Column() == 0 && o_.TaskbarMode == tbOutside
                  ? std::string(", WorkW, ")
                  : F(", ScrWidth,  ", ", ScrWidth - NoZoomWinReduceW, ", ", ScrWidth - WinReduceW, ");
          L(F("        controls_panel.NewRect( 0, ScrDepth - ",
              "        controls_panel.NewRect( 0, ScrDepth - NoZoomWinReduceD - ",
              "        controls_panel.NewRect( 0, ScrDepth - WinReduceD - ") +
            dc + width + dc + " );");
        }
        // The tab switch starts at 0, 0 even with the controls at the bottom, because its owner is
        // controls_panel and not the main panel.
        if (tabs)
          L(F("        tswitch.NewRect( 0, 0, ScrWidth , ",
              "        tswitch.NewRect( 0, 0, ScrWidth - NoZoomWinReduceW, ",
              "        tswitch.NewRect( 0, 0, ScrWidth - WinReduceW, ") +
            dc + " );");
        break;
      default:  // right
        for (const CPanelListElem* p : panels_)
          L(std::string("        ") + p->Name +
            F(".NewRect( 0, 0, ScrWidth - ", ".NewRect( 0, 0, ScrWidth - NoZoomWinReduceW - ",
              ".NewRect( 0, 0, ScrWidth - WinReduceW - ") +
            wc + F(", ScrDepth );", ", ScrDepth - NoZoomWinReduceD );", ", ScrDepth - WinReduceD );"));
        // Its end is the screen's depth in every column.
        if (controls)
          L(F("        controls_panel.NewRect( ScrWidth - ",
              "        controls_panel.NewRect( ScrWidth - NoZoomWinReduceW -",
              "        controls_panel.NewRect( ScrWidth - WinReduceW -") +
            wc + ", 0, " + wc + ", ScrDepth );");
        if (tabs)
          L("        tswitch.NewRect( 0, 0, " + wc +
            F(", ScrDepth );", ", ScrDepth  - NoZoomWinReduceD );", ", ScrDepth  - WinReduceD );"));
        break;
    }
  }

  // Writes a MoveTo that centres the panel on the work area found at run time. A window is larger
  // than its panel, so the frame's share is added before halving. Without a window, width 640 on a
  // work area 1920 wide at WorkX = 0 gives 960 - 320 = 640.
  void Centre() {
    const std::string w = Num(o_.MainPanelWidth), d = Num(o_.MainPanelDepth);
    if (!o_.MainPanelInWindow)
      L("        MoveTo( WorkX + WorkW / 2 - " + w + " / 2, WorkY + WorkD / 2 - " + d + " / 2 );");
    else if (o_.NoResize)
      L("        MoveTo( WorkX + WorkW / 2 - ( " + w + " + NoZoomWinReduceW ) / 2, WorkY + WorkD / 2 - ( " + d +
        " + NoZoomWinReduceD ) / 2 );");
    else
      L("        MoveTo( WorkX + WorkW / 2 - ( " + w + " + WinReduceW ) / 2, WorkY + WorkD / 2 - ( " + d +
        " + WinReduceD ) / 2 );");
  }

  void OnStartup() {
    const bool overlapping = o_.PanelConfig == pcWithChoice || o_.PanelConfig == pcWithoutChoice;
    L("      procedure OnStartup();");
    L("      begin");
    // These configurations stack their panels over the same rectangle, so all but the first are
    // hidden. With active areas the first is hidden too. The value given to ActivePanel further
    // down, 1 or 0, has to agree with this.
    if (overlapping)
      for (INT i = 1; i <= N(); ++i)
        if (i > 1 || Areas()) L(std::string("        ") + panels_[i - 1]->Name + ".Hide();");
    if (o_.MainPanelStyle == psWholeScreen && o_.AdaptToResolution) {
      L(o_.TaskbarMode == tbOutside ? "        NewRect( WorkX, WorkY, WorkW, WorkD );"
                                    : "        NewRect( 0, 0, ScrWidth, ScrDepth );");
      // The children are resized after the main panel and before it is shown, so the user does not
      // see the intermediate layout.
      if (overlapping) RunTimeRectangles();
      L("        Show();");
    } else if (o_.MainPanelStyle == psGivenSize && o_.CenterOnScreen) {
      Centre();
      if (o_.RealTime) L("        Show();");
    }
    if (o_.RealTime) L("        Select();");
    // Plain tabs are left out because there the tab switch writes ActivePanel itself.
    if (overlapping && Method() != smTabs) L(Areas() ? "        ActivePanel = 0;" : "        ActivePanel = 1;");
    // A data-driven application shows and selects its main panel at the
    // end of OnStartup. No yield before it: the compiler allows pause, yield
    // and wait only in OnActivate (unless every procedure runs on its own),
    // so with one the generated application would not compile.
    if (!o_.RealTime) {
      L("        Show();");
      L("        Select();");
    }
    L("      end_procedure;");
    L("");
  }

  // --- The panels and the switching element -------------------------------------------------
  void PanelsBlock() {
    const INT w = o_.MainPanelWidth, d = o_.MainPanelDepth, wc = o_.ControlsWidth, dc = o_.ControlsDepth;
    // The default is a panel over the whole main panel, as FullArea requires. The controls
    // rectangle then stays empty and is not used, because the method returns before writing the
    // controls panel.
    vcore::TRect panel{0, 0, w, d}, controls{};
    if (!FullArea()) {
      switch (o_.ControlsPlacement) {
        case cpLeft:
          panel = {wc, 0, w - wc, d}, controls = {0, 0, wc, d};
          break;
        case cpTop:
          panel = {0, dc, w, d - dc}, controls = {0, 0, w, dc};
          break;
        case cpBottom:
          panel = {0, 0, w, d - dc}, controls = {0, d - dc, w, dc};
          break;
        default:
          // Panel and controls together fill the main panel without overlap. For 800 x 600 and a
          // controls width of 150 the panels get 0, 0, 650, 600 and the controls 650, 0, 150, 600.
          panel = {0, 0, w - wc, d}, controls = {w - wc, 0, wc, d};
          break;
      }
    }
    for (INT i = 1; i <= N(); ++i) {
      const char* name = panels_[i - 1]->Name;
      // The name is written bare as an identifier here and as quoted text in the label below, so
      // it has to be a valid name in the generated language.
      L(std::string("  panel ") + name + ";");
      L("    owner = backpane;");
      L(Position(panel.x, panel.y, panel.w, panel.h));
      L("  end_panel;");
      L("");
      L("  label panel_label;");
      L(std::string("    owner = ") + name + ";");
      L("    position = 5, 5;");
      L("    text = '" + Quoted(name) + "';");
      L("    transparent;");
      L("  end_label;");
      L("");
      if (Areas()) {
        L("  switch panel_hide_" + Num(i) + ";");
        L(std::string("    owner = ") + name + ";");
        // The button sits in the bottom right corner, 10 units from both edges: in an 800 x 600
        // panel it is placed at 750, 570 with size 40 x 20. The full main panel size applies
        // because active areas imply FullArea.
        L(Position(w - kHideButtonRight, d - kHideButtonBottom, kHideButtonW, kHideButtonH));
        L("    true_text = 'OK';");
        L("    false_text = 'OK';");
        L("    mode = text_button;");
        L("");
        L("    procedure OnOutput( Output : boolean );");
        L("    begin");
        L("      backpane.HidePanel( ActivePanel )");
        L("    end_procedure;");
        L("");
        L("  end_switch;");
        L("");
      }
    }
    // Without a controls panel there is nothing to own a switching element, so neither is written.
    if (FullArea()) return;
    L("  panel controls_panel;");
    L("    owner = backpane;");
    L(Position(controls.x, controls.y, controls.w, controls.h));
    L("  end_panel;");
    L("");
    SwitchingElement();
  }

  // Writes one item per panel in list order, which makes the element's index equal to the panel
  // number. Tabs pass withPanel to tie each item to its panel; menus and radio buttons leave the
  // showing to ShowPanel.
  void Items(const char* textKey, bool withPanel) {
    for (INT i = 1; i <= N(); ++i) {
      const char* name = panels_[i - 1]->Name;
      L(kItemLine);
      L(std::string("      ") + textKey + " = '" + Quoted(name) + "';");
      if (withPanel) L(std::string("      panel = ") + name + ";");
      // The first item is preselected to match OnStartup, which leaves the first panel visible.
      if (i == 1) L("      selected;");
      L("    end_item;");
    }
  }

  void MultiSwitchTail() {
    L("");
    L("    procedure OnIndex( Index : real );");
    L("    begin");
    L("      backpane.ShowPanel( Index, false )");
    L("    end_procedure;");
    L("");
    L("  end_multi_switch;");
    L("");
  }

  // Unlike the multi-item elements, each button is a separate switch, so its panel number is
  // written as a constant into its own procedure. The call argument is the rest of the statement
  // after that number.
  void PushButton(INT i, INT x, INT y, INT w, INT h, const char* call) {
    const std::string name = Quoted(panels_[i - 1]->Name);
    L("  switch switch_" + Num(i) + ";");
    L("    owner = controls_panel;");
    L(Position(x, y, w, h));
    L("    mode = text_button;");
    L("    true_text = '" + name + "';");
    L("    false_text = '" + name + "';");
    L("    logic = set_true;");
    L("");
    L("    procedure OnOutput( Output : boolean );");
    L("    begin");
    L("      backpane.ShowPanel( " + Num(i) + call);
    L("    end_procedure;");
    L("");
    L("  end_switch;");
    L("");
  }

  void SwitchingElement() {
    const INT w = o_.MainPanelWidth, d = o_.MainPanelDepth, wc = o_.ControlsWidth, dc = o_.ControlsDepth;
    // Methods with and without hot keys share an element; the keys are added separately by
    // Keyboard.
    const TSwitchElement element = SwitchElementOf(Method());
    const bool side = o_.ControlsPlacement == cpRight || o_.ControlsPlacement == cpLeft;
    switch (element) {
      case seTabs:
        if (side) {
          L("  tab_switch tswitch;");
          L("    owner = controls_panel;");
          L(Position(0, 0, wc, d));
          L("    mode = right;");
          // On the side the switch outputs straight to ActivePanel; at the top or bottom an
          // OnIndex procedure does the same assignment.
          L("    output = ActivePanel;");
          Items("title", true);
          L("  end_tab_switch;");
          L("");
        } else {
          L("  tab_switch  tswitch;");
          L("    owner = controls_panel;");
          L(Position(0, 0, w, dc));
          L(o_.ControlsPlacement == cpTop ? "    mode = top_no_frame;" : "    mode = bottom_no_frame;");
          Items("title", true);
          L("");
          L("    procedure OnIndex( Index : real );");
          L("    begin");
          L("      ActivePanel = Index;");
          L("    end_procedure;");
          L("");
          L("  end_tab_switch;");
          L("");
        }
        break;
      case seMenu:
      case seToggle:
        if (side) {
          L("  multi_switch  mswitch;");
          L("    owner = controls_panel;");
          L(Position(0, 0, wc, 0));
          L(element == seMenu ? "    mode = menu;" : "    mode = radio_button;");
          Items("text", false);
          MultiSwitchTail();
        } else if (element == seMenu) {
          L("  multi_switch  mswitch;");
          L("    owner = controls_panel;");
          L(Position(0, 0, w, dc));
          L("    mode = menu_bar;");
          Items("text", false);
          MultiSwitchTail();
        }
        break;
      case seButtons:
        // Neighbouring buttons are 10 units apart. At the side each is 20 high and the step is 30,
        // so the third starts at y = 70. In a row with a controls width of 100 each is 80 wide and
        // starts at x = 8, 98, 188.
        for (INT i = 1; i <= N(); ++i) {
          if (side)
            PushButton(i, 10, 10 + 30 * (i - 1), wc - 20, 20, " , false );");
          else
            PushButton(i, 8 + (wc - 10) * (i - 1), 10, wc - 20, dc - 20, " ,false );");
        }
        break;
      default:
        break;
    }
  }

  // --- The keyboard -----------------------------------------------------------------------
  void Keyboard() {
    if (!HasHotKeys(Method())) return;
    L("  keyboard keyb;");
    for (INT i = 1; i <= N(); ++i) {
      const CPanelListElem* p = panels_[i - 1];
      L(kItemLine);
      // The panel number is the item's expression, which arrives in OnOutput as Output and goes on
      // to ShowPanel. The true passed there marks a keyboard event, so the switching element
      // follows.
      L("      expression = " + Num(i) + ";");
      L("      logic = set_true;");
      // Empty parts of a hot key are left out rather than written as blank settings. Event and
      // flags are written as bare words of the language, while the key is a string literal and
      // needs its apostrophes doubled.
      if (p->Event[0] != '\0') L(std::string("      event = ") + p->Event + ";");
      if (p->Flags[0] != '\0') L(std::string("      flags = ") + p->Flags + ";");
      if (p->Key[0] != '\0') L("      key = '" + Quoted(p->Key) + "';");
      L("    end_item;");
    }
    L("");
    L("    procedure OnOutput( Output : real );");
    L("    begin");
    L("      backpane.ShowPanel( Output, true )");
    L("    end_procedure;");
    L("");
    L("  end_keyboard;");
    L("");
  }

  // A reference to the caller's options, which generation changes: the switch method may be
  // cleared and the main panel's rectangle recomputed.
  TApplicationOptions& o_;
  CLineWriter& out_;
  // Points into the list inside the options and owns nothing, so the list must not change while
  // the generator lives. Panel number i is stored at index i - 1.
  const std::vector<const CPanelListElem*> panels_;
};

}  // namespace

void CLineWriter::Line(const std::string& text) {
  const std::string line = text + "\r\n";
  // The write comes first in the condition, so later lines are still attempted after a failure,
  // but only the first error code is kept. The code is read at once, before another call can
  // replace it.
  if (!rtbase::FileWrite(file_, DWORD(line.size()), line.data(), DWORD(line.size())) && error_ == 0) {
    error_ = rtbase::FileLastError();
    // A failure the platform gives no code for still counts.
    if (error_ == 0) error_ = w32::ERROR_WRITE_FAULT;
  }
  qk_serv::UpdateBusyInfo();
}

// The buffer starts zeroed, so the result is an empty string if the conversion writes nothing.
std::string Real(double value, INT digits) {
  char text[64] = {};
  bool ok = false;
  rtbase::LngRealToStr(digits, false, value, sizeof text - 1, text, ok);
  return text;
}

// Doubles apostrophes for use inside a string literal: it's becomes it''s. The enclosing
// apostrophes are the caller's to add, and text must not be null.
std::string Quoted(const char* text) {
  std::string out;
  for (const char* c = text; *c != '\0'; ++c) {
    out += *c;
    if (*c == '\'') out += '\'';
  }
  return out;
}

// Returns no status: a failed write is recorded in the line writer, and the options may come back
// changed.
void WriteApplication(TApplicationOptions& o, CLineWriter& out) { CGenerator(o, out).Application(); }

// Returns the empty sections without writing them and without line ends. Of the options only
// RealTime has an effect; panels and switching are ignored.
std::vector<std::string> SkeletonLines(const TApplicationOptions& o) {
  return {"directories",
          "end_directories;",
          "",
          "settings",
          o.RealTime ? "  operation_mode = real_time;" : "  operation_mode = data_driven;",
          "end_settings;",
          "",
          "driver",
          "end_driver;",
          "",
          "data",
          "",
          "  const",
          "  end_const;",
          "",
          "  var",
          "  end_var;",
          "",
          "  channel",
          "  end_channel;",
          "",
          "end_data;",
          "",
          "timer",
          "end_timer;",
          "",
          "instrument",
          "end_instrument;"};
}

}  // namespace qkw_newa
