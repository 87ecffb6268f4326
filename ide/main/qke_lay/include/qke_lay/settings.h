// The layout editor's settings (namespace qke_lay): the selection frame's
// handles and lines, the duplicate offset, the grid, the work area's size
// and colour, the guide lines, and their reading and writing in the
// environment's settings store (sections "layout editor", which also holds
// the align dialog's record, and "guide lines").
//
// Reading is forgiving: an absent section or key keeps the record's value;
// a number that does not convert, or a grid step of 0 or less, keeps its
// coordinate; a guide line whose position does not convert stands at 50.
// The guide lines read are appended behind those the list holds (the
// templates first); the list is not emptied, so reading twice appends the
// lines twice.
//
// Ownership: the record owns its guide lines (ends them in Done). Threads:
// the GUI thread. Errors: the store reports none beyond absent keys; a
// failed write is not reported.
#pragma once

#include <cstdint>
#include <vector>

#include "qke_dlg/align_settings.h"
#include "utilkit/list.h"
#include "views/vgr.h"

namespace qk_tool {
class CIDERegistryScanner;
}

namespace qke_lay {

// Flags bits.
enum : std::uint32_t {
  lfShowGrid = 0,
  lfSnapToGrid = 1,
  lfGridPoints = 2,     // not stored
  lfGridUp = 3,
  lfShowGuides = 4,
  lfSnapToGuides = 5,
  lfSnapInterior = 6,
  lfCornerOutside = 16,
  lfUseMoveBox = 17,
};
inline constexpr std::uint32_t kInitialFlags = 0x30076;
// Visual pane selection bits.
enum : std::uint32_t { vpMarkVisibility = 1, vpMarkTiming = 2, vpExpand = 4 };
inline constexpr std::uint32_t kInitialPaneSelection = 6;
inline constexpr std::int32_t kMinimumCornerWidth = 5;
inline constexpr std::int32_t kLineWidthMargin = 2;  // line width at most corner width - 2
inline constexpr std::int32_t kDefaultGuidePosition = 50;
inline constexpr std::int32_t kTemplatePosition = -1;

// One guide line: enabled (a disabled one is a template, never painted or
// saved), horizontal (at a y position) or vertical (at x).
class CGuideLine final : public vlist::CListElem {
 public:
  CGuideLine(bool enabled, bool horizontal, std::int32_t position)
      : Enabled(enabled ? 1 : 0), Horizontal(horizontal ? 1 : 0), Position(position) {}
  std::uint8_t Enabled = 0;
  std::uint8_t Horizontal = 0;
  std::int32_t Position = 0;
};

struct TLayoutSettings {
  TLayoutSettings();
  ~TLayoutSettings();
  TLayoutSettings(const TLayoutSettings&) = delete;
  TLayoutSettings& operator=(const TLayoutSettings&) = delete;

  std::int32_t CornerWidth = 7;
  std::int32_t LineWidth = 1;
  std::int32_t DuplicateX = 10;
  std::int32_t DuplicateY = 10;
  std::uint32_t Flags = kInitialFlags;
  std::uint32_t PaneSelection = kInitialPaneSelection;
  vgr::TColor Background = 0;
  std::int32_t ScreenWidth = 1024;
  std::int32_t ScreenDepth = 768;
  std::int32_t GridOffsetX = 0;
  std::int32_t GridOffsetY = 0;
  std::int32_t GridStepX = 5;
  std::int32_t GridStepY = 5;
  vgr::TColor GridColor = 0xFFFFFF;
  std::int32_t GuideSensitivity = 16;
  vlist::CList GuideLines;  // of CGuideLine, owned
  vgr::TColor GuideColor = 0xFF0000;

  // The lines in list order (a view for readers; the list owns them).
  std::vector<CGuideLine*> Lines() const;
  // Appends a line the record then owns.
  void AddLine(CGuideLine* line);
  // Ends every line, or only the enabled ones.
  void RemoveLines(bool enabledOnly);
};

// Whether a bit of the flags set is on (a null record: off).
inline bool HasFlag(const TLayoutSettings* s, std::uint32_t bit) { return s != nullptr && (s->Flags & (1u << bit)); }

// The initial background: each channel of the colour times 3 / 4, a
// channel of 0 or 1 times 5 / 4 instead.
vgr::TColor InitialBackground(vgr::TColor windowsColor);

// Reads (writes) both sections into (from) the record and the align
// settings. A null store does nothing.
void ReadSettings(qk_tool::CIDERegistryScanner* store, TLayoutSettings& settings, qke_dlg::TAlignSettings& align);
void WriteSettings(qk_tool::CIDERegistryScanner* store, const TLayoutSettings& settings,
                   const qke_dlg::TAlignSettings& align);

// Run-once initialiser of the module.
void Init_();

}  // namespace qke_lay
