// The preferences dialog "Nastavení" (namespace qke_dlg): the
// environment's options on nine tab pages. Each page shows the current
// values when the dialog is built; OK writes every page back at once
// (ProcessOKActions), Cancel and the close request leave every setting as
// it was (the two hosted pages save nothing either).
//
// Pages, in tab order (index from 1): 1 "Systém", 2 "Windows CE",
// 3 "Soubory", 4 "Textový editor" (colours and fonts of the source views),
// 5 "Datové inspektory", 6 "Vizuální editor", 7 "Vybírací rámeček",
// 8 "Inspektor", 9 "Stromy".
//
// Ownership: the tab owns its pages and their controls; the fonts chosen
// on the text page are the page's until OK hands them to the environment
// (the fonts they replace are released then); a cancelled dialog releases
// them. The records it edits are the environment's window's and must
// outlive the dialog. Threads: the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qk_main/ide.h"
#include "qke_com/small_views.h"
#include "qke_main/settings.h"
#include "views/vcont.h"
#include "views/vtab.h"

namespace qk_sdi {
class CInspectorSettingsNodeView;
}
namespace qk_di {
class CDataInspectorSettings;
}
namespace qk_main {
class CIDETextView;
}
namespace qke_main {
class CmainIDE;
}

namespace qke_dlg {

// Page indexes (from 1) and the text page's commands.
enum : std::int32_t {
  ppSystem = 1,
  ppWinCE = 2,
  ppFiles = 3,
  ppText = 4,
  ppInspectors = 5,
  ppVisual = 6,
  ppFrame = 7,
  ppInspector = 8,
  ppTrees = 9,
  kPreferencePages = 9,
};
enum : std::uint32_t {
  kCmStandardColors = 1000,
  kCmStandardTextFont = 1001,
  kCmStandardMessageFont = 1002,
  kCmStandardLayoutColors = 1003,
};
// The save period's box counts minutes.
inline constexpr std::uint32_t kMsPerMinute = 60000;
inline constexpr std::int32_t kMinSaveMinutes = 1, kMaxSaveMinutes = 71000;
// The colour list: 15 entries; a heading has no colour field.
inline constexpr std::int32_t kColorEntries = 15;
inline constexpr std::int32_t kNoColorField = -1;
inline constexpr vgr::TColor kPaperEntryColor = 0x7F7F7F;
// An entry with a colour carries this mark and the colour it shows in its
// data; the list paints that colour in a swatch in the entry's indentation.
inline constexpr std::uintptr_t kColorEntryMark = std::uintptr_t(1) << 32;
inline constexpr vgr::TColor kHeadingSampleColor = 0xBFBFBF;

class CPreferencesTab;

// Lays out the pages: a running y position (from 10) that each control
// advances; a shaded line after a group.
struct TPreferencesBuilder {
  CPreferencesTab* Tab = nullptr;
  vcore::TRect Rect;
  std::int32_t Y = 10;
  // A check box at x 10 (design units) of the page, checked as given.
  vcont::CCheckBox* CheckBox(view::CNodeView& page, const char* text, bool checked);
  // A heading in the caption font.
  void Heading(view::CNodeView& page, const char* text);
  // The shaded line after a group: 7 units below the last control, the
  // next control 8 units below it.
  void Line(view::CNodeView& page);
};

class CPreferencesTab : public vtab::CTab {
 public:
  explicit CPreferencesTab(qke_main::CmainIDE& ide);
  ~CPreferencesTab() override;
  // Builds the nine pages from the environment's values.
  void Build(const vcore::TRect& rect);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The write-back in its order; TRUE.
  bool ProcessOKActions() override;

  qke_main::CmainIDE& IDE;
  view::CNodeView Pages[kPreferencePages];
  // Page 1: the check boxes in their order.
  vcont::CCheckBox *StopOnQuit = nullptr, *DebugMessages = nullptr, *TabsUp = nullptr, *TreeOnRight = nullptr;
  vcont::CCheckBox *MenuAboveVisual = nullptr, *PreferInPlace = nullptr, *MenuAboveTrees = nullptr;
  vcont::CCheckBox *DropIntoPanel = nullptr, *SelectNew = nullptr, *OpenWithNew = nullptr, *InspectorLeftClick = nullptr;
  vcont::CCheckBox *SwitchAfterStop = nullptr, *ShowBubble = nullptr, *ShowRemark = nullptr, *NormalizeFont = nullptr;
  // Page 2.
  vcont::CCheckBox* DevelopWinCE = nullptr;
  // Page 3.
  vcont::CCheckBox *BakFiles = nullptr, *FullPath = nullptr, *AutoSave = nullptr, *GenerateRedirection = nullptr;
  vcont::CIntegerCountBox* SaveMinutes = nullptr;
  vcont::CRadioButton* UseRedirection = nullptr;
  // Page 4: the record copy, the colour list and the samples.
  qke_main::TTextSettings Text;
  vcont::CListBox* ColorList = nullptr;
  qke_view::CColorAndFontView *ColorSample = nullptr, *TextFontSample = nullptr, *MessageFontSample = nullptr;
  vcont::CButton* StandardColorsButton = nullptr;  // "Standardní barvy"
  // The sample source text (owned) and the text data it shows: the
  // record's fonts and colours, with the environment's coloured
  // identifiers.
  qk_main::CIDETextView* Sample = nullptr;
  qk_main::TTextData SampleData;
  // Page 5: the data inspectors' page, on the environment's data
  // inspector; page 8: the inspector's own page.
  qk_di::CDataInspectorSettings* DataInspectorsPage = nullptr;
  qk_sdi::CInspectorSettingsNodeView* InspectorPage = nullptr;
  // Page 6.
  vcont::CCheckBox *MarkVisibility = nullptr, *MarkTiming = nullptr, *ExpandPane = nullptr;
  vcont::CIntegerCountBox *ScreenWidth = nullptr, *ScreenDepth = nullptr;
  qke_view::CColorAndFontView *BackgroundColor = nullptr, *GridColor = nullptr, *GuideColor = nullptr;
  vcont::CCheckBox *ShowGuides = nullptr, *ShowGrid = nullptr, *GridUp = nullptr;
  vcont::CIntegerCountBox *GridStepX = nullptr, *GridStepY = nullptr, *GridOffsetX = nullptr, *GridOffsetY = nullptr;
  // Page 7.
  vcont::CCheckBox *UseMoveBox = nullptr, *CornerInside = nullptr, *SnapToGuides = nullptr, *SnapToGrid = nullptr,
                   *SnapInterior = nullptr;
  vcont::CIntegerCountBox *CornerWidth = nullptr, *LineWidth = nullptr, *GuideSensitivity = nullptr;
  vcont::CIntegerCountBox *DuplicateX = nullptr, *DuplicateY = nullptr;
  // Page 9.
  vcont::CCheckBox *VisualMarkLayout = nullptr, *VisualMarkTiming = nullptr, *VisualExpand = nullptr;
  vcont::CCheckBox *TimingMarkLayout = nullptr, *TimingMarkVisibility = nullptr, *TimingExpand = nullptr;
  vcont::CCheckBox *ExpandInserted = nullptr, *ExpandBuilt = nullptr;

  // The colour field of a colour list entry (kNoColorField for a heading).
  static std::int32_t ColorField(std::int32_t entry);
  // The colour list again from the record (the paper entry grey).
  void FillColorList();
  // The colour sample for the selected entry.
  void ShowSelectedColor();
  // Changes the selected entry's colour (a heading beeps).
  void ChangeSelectedColor();
  // "Standardní barvy" of the text page: every colour standard, the fonts
  // kept.
  void StandardColors();
  // The font samples in the text and paper colours.
  void UpdateFontSamples();
  // The sample source text takes the record again and is repainted.
  void ShowSample();

  // The views the tab made (owned).
  template <class T>
  T* Make() {
    auto* v = new T;
    own_.emplace_back(v);
    return v;
  }

 private:
  void BuildSystem(TPreferencesBuilder& b);
  void BuildWinCE(TPreferencesBuilder& b);
  void BuildFiles(TPreferencesBuilder& b);
  void BuildText(TPreferencesBuilder& b);
  void BuildHosted(TPreferencesBuilder& b);
  void BuildVisual(TPreferencesBuilder& b);
  void BuildFrame(TPreferencesBuilder& b);
  void BuildTrees(TPreferencesBuilder& b);
  vcont::CIntegerCountBox* Count(view::CNodeView& page, std::int32_t x, std::int32_t y, std::int32_t w,
                                 std::int32_t value, std::int32_t min, std::int32_t max, std::int32_t step);
  void ChooseFont(bool message);
  void PickColor(qke_view::CColorAndFontView* sample);
  void TakeFont(vgr::HFONT& slot, vgr::HFONT font);
  std::vector<std::unique_ptr<view::CView>> own_;
  std::vector<vgr::HFONT> fonts_;  // the fonts the page made, not yet handed over
  bool accepted_ = false;
};

// Runs the dialog over the environment's window on a first page (1 to 9;
// -1 the first); TRUE when it was closed with OK. Nothing without the
// environment.
bool ShowPreferences(view::CNodeView* owner, std::int32_t firstPage);

}  // namespace qke_dlg
