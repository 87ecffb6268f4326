// The trend viewer instrument, class "trend_viewer" of vi_trace: a panel
// instrument that embeds a trend viewer DataView (dv_trend, made through
// the DataView registry by its type id ".TVI") as its only child view,
// sets the viewer's settings from its section, drives it through its
// procedures and turns the viewer's cursor notices into the application's
// OnCursorMove procedure.
//
// Section entries besides the base's: title, legend_title, title_font,
// font, h_grid, v_grid, show_grid, grid_style, content, file_mask,
// graph_length, date_item_name, time_item_name, the sub-sections odbc,
// print, statistics, item and colors, and icon (read and ignored, with a
// log line).
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release. The viewer is a registered child view that the
// instrument ends itself (in Done, or when it is destroyed) as the
// registry's views are ended; a new reading of the section (SetDefaults)
// ends the old viewer and makes a new one. The DataView library stays loaded while
// a viewer of it lives.
// Threads: the GUI thread; the viewer's cursor notice arrives as an event
// sent on it. Errors: without the DataView the section and the placing
// fail with their message and the procedures answer false; the section's
// other errors are its readers' texts; a failing OnCursorMove procedure is
// the application's run-time error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qk/types.h"
#include "qk_desc/enumerators.h"
#include "qk_vinst/instrument.h"
#include "views/vcore.h"
#include "views/vgr.h"

namespace dv_trend {
class CTrendViewer;
class CSerieDescriptor;
}
namespace qk_desc {
class CProcedureEnumerator;
class CPropertiesEnumerator;
}

namespace vi_tvi {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

inline constexpr DWORD kMaskHigh = 259;
inline constexpr DWORD kTitleHigh = 79;
inline constexpr DWORD kStatisticCount = 10;
// The instrument's default size.
inline constexpr INT kDefaultWidth = 300, kDefaultHeight = 150;
// The shared contexts of the viewer's colours and of its select colour,
// and the default grid colour.
inline constexpr std::uint32_t kViewerShared = 12;
inline constexpr std::uint32_t kSelectShared = 18;
inline constexpr DWORD kGridColor = 0x7F7F7F;
// The kind of the viewer's notices and commands (its cursor's move, its
// settings dialog, its print command).
inline constexpr DWORD kViewerNotice = vcore::evBroadcast;
// The keys whose named constants the instrument keeps, in order.
enum : DWORD {
  crTitle,
  crLegendTitle,
  crDateItem,
  crTimeItem,
  crFileMask,
  crHGrid,
  crVGrid,
  crShowGrid,
  crGraphLength,
  crDsn,
  crUserName,
  crPassword,
  crLeftMargin,
  crRightMargin,
  crTopMargin,
  crBottomMargin,
  crBwPrint,
  crLandscape,
  crGraphWidth,
  crGraphDepth,
  kConstRefCount,
};
// A statistic's entries whose named constants the instrument keeps.
enum : DWORD { scShown, scTitle, scWidth, scDecimals, kStatisticConstCount };
// The print units of the viewer and of a page setup's margins.
enum : DWORD { puInches = 1, puCentimetres = 2 };

class CTrendViewerInstrument : public qk_vinst::CInstrument {
 public:
  CTrendViewerInstrument();
  ~CTrendViewerInstrument() override;

  char ArchiveMask[kMaskHigh + 1] = {};
  BYTE StatisticShown[kStatisticCount] = {};
  // Print margins left, right, top, bottom in the viewer's print units.
  double Margins[4] = {1.5, 1.5, 2.0, 2.0};
  DWORD ConstRefs[kConstRefCount] = {};
  DWORD StatisticConsts[kStatisticCount][kStatisticConstCount] = {};
  dv_trend::CTrendViewer* Viewer = nullptr;
  INT CursorEvent = -1;

  // --- The base's operations, in its order ---------------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void InitInstrument() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  // The page (16) and the groups odbc (17), print (18), statistics (19),
  // item (20, one a series) and colors (21); the order is the written
  // section's.
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;

  // Every default back, the old viewer ended and a new one made (null
  // when the registry has no trend viewer).
  void SetDefaults();
  void SetDefaultColors();
  // The instrument takes the rectangle and the viewer fills it; false
  // with the message without a viewer.
  bool PlaceViewer(const view::TRect& rect, DWORD high, char* err);
  // The colour a name of the colors block and of the colour procedures
  // names (null: unknown).
  vgr::TColor* NamedColor(std::string_view name);
  // A name of an archive column while ODBC is off: upper case, checked;
  // false with the message.
  bool CheckItemName(char* name, DWORD high, char* err);
  // The colour a name gives when the instrument is new.
  DWORD DefaultColor(std::string_view name) const;
  // Whether the print group, or one statistic, differs from its defaults.
  bool PrintDefined() const;
  bool StatisticDefined(DWORD index) const;
  // Repaints the axes, the legend and the values where they are shown.
  void InvalidateContent();
  // A font of a name (with an optional "(character set)"), a size in
  // points and a type text ("bold", "italic", "bolditalic", or a list
  // whose third item is a style): a stock font where one fits.
  vgr::HFONT MakeFont(const char* name, DWORD size, const char* type);
  // Margins left, right, top, bottom in the viewer's print units into its
  // page setup (made when it has none), in the setup's own units.
  void SetPageMargins(const double (&margins)[4]);
  // A path the application gave: as it is with a drive, a backslash or
  // an absolute path; else through the redirection, an existing file
  // (empty when not found) or where a new one goes (the text itself
  // when the redirection gives nothing).
  std::string PathOf(const std::string& text, bool existing);
  // The instrument belongs to an application compiled to run.
  bool Running() const { return (StateFlags & qk_vinst::sfReady) != 0; }

 private:
  bool ReadOdbc(DWORD high, char* err);
  bool ReadPrint(DWORD high, char* err);
  bool ReadStatistics(DWORD high, char* err);
  bool ReadItem(DWORD high, char* err);
  bool ReadColors(DWORD high, char* err);
  bool ReadLineStyle(DWORD high, char* err, DWORD& style);
  // The mask at the end of the section: ".DBF" added, resolved for a new
  // file unless it holds a folder.
  void CompleteMask();
  bool RunProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result);
  // Ends the viewer (Done, freed, its library reference given back).
  void DropViewer();
  // One value of an entry of several (token, text, hint, editor, list).
  struct TDescribedValue {
    qk_desc::TSyntaxToken Token;
    std::string Text;
    const char* Hint = "";
    qk_desc::TExclusiveAttributes Editor = qk_desc::eaNone;
    const char* List = "";
  };
  // "kw = value, value ...;" as one entry.
  void DescribeValues(qk_desc::CPropertiesEnumerator* e, const char* kw, const char* hint, bool defined,
                      const std::vector<TDescribedValue>& values);
  // The constant's name when the reference names one, else the literal.
  std::string ValueText(DWORD constRef, const std::string& literal);
  // The series the item group describes (null: the empty group).
  const dv_trend::CSerieDescriptor* describedSerie_ = nullptr;
};

// The library's maker of the class.
qk_vinst::CInstrument* MakeTrendViewer();
// Runs once: the modules the class uses.
void Init_();

}  // namespace vi_tvi
