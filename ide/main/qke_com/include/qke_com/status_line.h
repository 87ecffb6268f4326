// The status line under the visual editor: the bubble help text and the
// remark of the selected instrument (each on a line of its own while the
// window's EditorOptions switch it on), the class icon and name, the
// number of selected instruments with their position and size (or, while
// a guide line is dragged, its position), and the two count boxes
// "DataView x:" and "y:" whose changes reach the visual editor as the
// commands 3082 and 3083.
//
// Ownership: the status record is the window's; the view holds a pointer
// to it and reads the texts it points to. The count boxes and labels are
// the view's children. Threads: the GUI thread.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/rect.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace qke_com {

using qk::DWORD;

inline constexpr DWORD kCoordinatesHigh = 79;
// EditorOptions bits of the two optional lines.
inline constexpr DWORD kStatusHelpLine = 1u << 7;
inline constexpr DWORD kStatusRemarkLine = 1u << 8;
// The commands the count boxes send to the visual editor (kind 4096).
inline constexpr DWORD cmDataViewX = 3082;
inline constexpr DWORD cmDataViewY = 3083;

struct TEditorStatus {
  const DWORD* Options = nullptr;  // the window's EditorOptions
  vcom::CRect First;
  vcom::CRect Second;
  char Coordinates[kCoordinatesHigh + 1] = {};
  const char* Name = nullptr;
  DWORD Count = 0;
  vgr::TIcon ClassIcon = nullptr;
  DWORD HelpLength = 0;
  const char* Help = nullptr;
  DWORD RemarkLength = 0;
  const char* Remark = nullptr;
};

// "(count) x=.., y=.., w=.., d=.." with ":" and the second rectangle's
// values when it is not empty; empty with a count of 0 (when one is given)
// or an empty first rectangle. At most kCoordinatesHigh characters.
void FormatCoordinates(const TEditorStatus& status, bool countGiven, char* text);

class CEditorStatusView : public view::CNodeView {
 public:
  CEditorStatusView();

  void Init(const vcore::TRect& rect, TEditorStatus* status);
  void NewRect(const vcore::TRect& rect) override;
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  void ShowRects(const vcom::CRect* first, const vcom::CRect* second, const DWORD* count, bool immediate);
  void ShowGuideLine(std::int32_t coordinate, bool vertical);
  void RestoreRects();
  void InvalidateNameArea();
  void InvalidateTextLines(bool help, bool remark);

  // The handler the count boxes' commands go to (the visual editor).
  view::CEventHandler* Editor = nullptr;

  TEditorStatus* Status = nullptr;
  std::int32_t LabelWidth = 0;
  std::int32_t FirstWidth = 0;
  std::int32_t SecondWidth = 0;
  std::int32_t TextX = 0;
  std::int32_t TextY = 0;
  std::int32_t Gap = 2;
  vcont::CSelectableText* XLabel = nullptr;
  vcont::CSelectableText* YLabel = nullptr;
  vcont::CIntegerCountBox* XBox = nullptr;
  vcont::CIntegerCountBox* YBox = nullptr;
  qk::BYTE Pending = 0;

 private:
  std::int32_t FontHeight() const;
  std::int32_t RowHeight() const;
  std::int32_t ComputedHeight() const;
  bool ShowsLine(DWORD bit) const { return Status != nullptr && Status->Options != nullptr && (*Status->Options & bit); }
  void RepaintCoordinates();
};

}  // namespace qke_com
