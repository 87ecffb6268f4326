// The viewers' chart models. CViewerChart is the chart library's model
// with what every viewer instrument adds around it: the links to the
// expression engine and to the owning instrument, the view mode and the
// user rights, the print setup, the element mask list, the history value
// records and the fonts its readers made. CDataViewerChart is the data
// viewer's (and the 3D data viewer's) model: its own description (table
// mode, statistics window and rows, window rectangle, history length, 3D
// view box) and the life of its lists, the series built from the active
// data group (masks expanded into one series per matching element) and
// stored back into it, copies and clones for the dialogs, and the time
// axis made ready when the application starts.
//
// Life: construct, ResetLists once (the lists are absent before), read
// the section and the settings, Start and Stop with the application, Done
// before destruction (the destructor runs it when it was not called).
//
// Ownership: the model owns its lists, their axes, series, groups and mask
// entries, its font references and its held expression; it borrows the
// engine and the instrument. Clone gives a model the caller owns.
// Threads: GUI thread only, but for FlagWord, whose bits a 3D viewer's
// render thread sets and clears too (each change atomic). Errors: none;
// missing lists, groups or entries
// end an operation silently, entries of unknown elements are skipped.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_data/merger.h"
#include "utilkit/rect.h"
#include "utilkit/shared_bits.h"
#include "vchart/chart.h"
#include "vi_deviewdl/series.h"
#include "vi_dlg/fonts.h"
#include "vi_dlg/groups.h"
#include "vi_dlg/names.h"
#include "vi_dlg/print.h"

namespace qk_expr {
class CExpressionEngine;
struct TExprTreeRecord;
}
namespace qk_vinst {
class CInstrument;
}

using qk::DWORD;
using qk::INT;

// User rights of the data-element chooser.
inline constexpr DWORD kRightsNone = 0;
inline constexpr DWORD kRightsMask = 1;
inline constexpr DWORD kRightsAll = 2;
// The size of the core's set of internally used attributes, in bytes.
inline constexpr DWORD kAttributeSetBytes = 32;

class CViewerChart : public vchart::CChart {
 public:
  DWORD ViewMode = 0;  // 0 chart, 1 table
  qk_expr::CExpressionEngine* Engine = nullptr;
  qk_vinst::CInstrument* Instrument = nullptr;
  DWORD UserRights = kRightsNone;
  vi_dlg::CPrintSetup PrintSetup;
  vi_dlg::CMaskList Masks;
  qk_data::CMergerValueInfo HistoryValues[3];
  std::uint8_t ByteOption = 0;
  vi_dlg::CFontKeeper Fonts;

  CViewerChart() = default;
  ~CViewerChart() override;

  void Done() override;
  void CopyTo(vchart::CChart& other) const override;
  // Called by the section reader before it reads the description.
  virtual void BeforeRead() {}
  virtual void RegisterUsedAttributes(const std::uint8_t (&attributes)[kAttributeSetBytes]);

  // 0 for UTC; else the offset of UTC against local time now, in days.
  double GetTimeZoneBias() const;
  // The number, or 1 for 0 or beyond the count; the name follows.
  void SetActiveGroup(DWORD number);
  void ResolveActiveGroup();
  // Identifies every entry's element (and each element a mask entry
  // matches) at compile time; the results are not kept.
  void BindGroupElements();
  void BindMaskElements(const vchart::CGroupItem& entry);
  virtual void AfterBindGroupElements() {}
  // Every series' expected time step and gap time: a series of the
  // history merger expects the owning instrument's effective time step
  // (the largest signed 32-bit step without one), every series treats 2.5
  // steps without a value as a gap; the list's step range follows.
  void UpdateGapTimes();
  // The time window by the first and last data time (Browse): a start
  // with the end one interval later and the grid begun there; a page back
  // (not before the first data time, floored to the scroll step there) or
  // on (the new start at the old end, while the end is before the last
  // data time); a step back or on moves the same way by one scroll step,
  // the axis's browse step. True when the axis moved.
  void SetWindowStart(double date);
  bool BrowsePrevPage();
  bool BrowsePrevStep();
  bool BrowseNextPage();
  bool BrowseNextStep();
  void WritePrintSetup(vchtool::CSettingsFile& file, DWORD indent) const;
  void ReadPrintSetup(vchtool::CSettingsFile& file);

 private:
  // The window back by ms, not before the first data time.
  bool BrowseBackBy(std::int64_t ms);
  bool done_ = false;
};

struct TTableDescription {
  vcom::CRect Rect;
  DWORD Flag = 0;
  vgr::TColor TextColor = 0;
  vgr::TColor PaperColor = 0;
  vgr::TColor ThirdColor = 0;
  vgr::HFONT Font = nullptr;
  char DateMask[256] = {};
  char TimeMask[256] = {};
  DWORD Decimals = 2;

  TTableDescription() { SetDefaults(); }
  void SetDefaults();
  bool IsDefault() const;
  void CopyTo(TTableDescription& other) const;
};

struct TStatisticsRow {
  char Title[32] = {};
  DWORD Length = 8;
  DWORD Precision = 2;
  DWORD Flag = 0;
};

inline constexpr DWORD kStatisticsRows = 9;

struct TStatisticsWindow {
  TStatisticsWindow() { Position.Init(5, 5, 100, 80); }
  vcom::CRect Position;
  DWORD Content = 58;
  vgr::HFONT Font = nullptr;
  vgr::TColor PaperColor = 0xFFFFFF;
  vgr::TColor TextColor = 0;
  vgr::TColor FurtherColor = 0xBFBFBF;
  vgr::HFONT HeadFont = nullptr;
  vgr::TColor HeadPaperColor = 0xBFBFBF;
  vgr::TColor HeadTextColor = 0;
  DWORD Word = 0;
};

struct TBrowseStamp {
  double JulianDate = 0;
  DWORD Word = 0;
};

// The 3D viewer's view box, carried and copied by the 2D model.
struct TView3D {
  DWORD First = 0;
  float Box[3] = {119.28f, 59.64f, 99.4f};
  float Eye[3] = {5.0f, -5.0f, 0.0f};
  float Scale[3] = {0.75f, 0.72f, 0.72f};
  DWORD Last = 1;
};

// Bits of the data viewer's flag word.
inline constexpr DWORD kPrintingCopy = 1u << 5;
// The run state after construction, Start and Stop.
inline constexpr DWORD kRunStateIdle = 1100;
inline constexpr DWORD kDefaultHistory = 1000;
inline constexpr DWORD kDefaultBlinkRate = 2;
inline constexpr DWORD kDefaultTimeContent = vchart::kTimeContentTime | vchart::kTimeContentDate;

class CDataViewerChart : public CViewerChart {
 public:
  vcom::CRect WindowRect;
  // The state word: a 3D viewer's render thread marks its frames in it
  // while the GUI thread sets the rest.
  utilkit::TSharedBits FlagWord = 0u;
  DWORD HistoryLength = kDefaultHistory;
  std::int32_t FurtherWord3 = -1;
  double CurrentTime = 0;
  DWORD RunState = kRunStateIdle;
  TTableDescription Table;
  TStatisticsWindow Statistics;
  TStatisticsRow StatisticsRows[kStatisticsRows];
  std::uint8_t ShowDateColumn = 1;
  std::uint8_t ShowTimeColumn = 1;
  TBrowseStamp BrowseStamps[3];
  TView3D View3D;
  qk_expr::TExprTreeRecord* HeldExpression = nullptr;
  DWORD HeldWord = 2;
  // The blink condition and rate of the section, and whether the content
  // named time_stamp.
  qk_expr::TExprTreeRecord* BlinkCondition = nullptr;
  DWORD BlinkRate = kDefaultBlinkRate;
  std::uint8_t timeStampFlag = 0;
  // Kept and copied; the 2D chart does not draw by it.
  std::uint8_t slopingChart = 1;
  // The 3D viewer's: the stamp of the last history value stored, and the
  // kind of glyphs of its texts (0 outline, 1 bitmap; no reader sets it).
  qk_def::CUTC browseStamp;
  DWORD FontType = 0;

  CDataViewerChart();
  ~CDataViewerChart() override;

  void Done() override;
  void CopyTo(vchart::CChart& other) const override;
  void ActivateGroup(bool keep) override;
  void StoreGroup() override;
  void Start() override;
  void Stop() override;
  void BeforeRead() override { ClearLists(); }
  bool IsDefault() const override;

  void ResetLists();
  void ClearLists();
  void CopyListsTo(CDataViewerChart& other) const;
  void CopyGroupsAndAxesTo(CDataViewerChart& other) const;
  void CopyAllTo(CDataViewerChart& other) const;
  CDataViewerChart* Clone() const;
  void ReleaseAxisViews();
  // Series of group entries by mask: every scalar element a mask entry
  // matches, and every plain entry, that the mask list does not admit
  // yet, becomes a mask entry of its own.
  void AddGroupElementsToMaskList();
  void RegisterSeries(qk_data::CHistoricalValueMerger* merger, bool flag);
  // Marks for the owner, when the compiled application is prepared, its
  // four conditional expressions and each series' element (its index and
  // attribute) that is read on demand.
  void MarkForRun(qk_vinst::CInstrument& owner) const;
  // Frees the held and blink expressions through the owner instrument.
  void FreeExpressions();
  void PurgeSeries(qk_data::CHistoricalValueMerger* merger);

  vi_deviewdl::CViewerSeriesList* ViewerSeries() const {
    return static_cast<vi_deviewdl::CViewerSeriesList*>(Series);
  }
  vi_dlg::CViewerGroupList* ViewerGroups() const { return static_cast<vi_dlg::CViewerGroupList*>(Groups); }

 private:
  void ExpandGroupMask(bool keep, const vchart::CGroupItem& entry);
  void TakeEntry(vi_deviewdl::CViewerSeries& series, const vchart::CGroupItem& entry);
  bool done_ = false;
};

namespace vi_deviewdl {

// The module start: the framework's and the core's modules, the chart
// library, the viewer modules and their icons, then the framework's date
// and stock modules; once.
void Init_();

}  // namespace vi_deviewdl
