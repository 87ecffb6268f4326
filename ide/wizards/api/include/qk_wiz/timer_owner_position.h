// The timer, owner and position page (qk_wiz::CTimerOwnerPositionView): a
// ready section of a wizard page that asks where a new instrument goes —
// its timer or time step, its owner in the visual structure and its place
// (and, when asked, its size) in pixels. Besides the boxes, the engineer
// can press the target picker at the bottom and drag it over the
// environment's layout editor: while the mouse moves, the page asks the
// view under the mouse with a query drag record (qke_com::TDragRecord of
// kind dkQuery, sent to the root as the drag message 0x800 / 0xFFFF and
// addressed at the mouse's screen position) and shows the timer, owner
// and position it answers; the release keeps them, and a place that
// answers nothing puts back the values shown before the drag.
//
// The record is the environment's own header; the library includes it
// without linking the environment. The query's item carries the page's
// context: the instrument manager's handle of the class the wizard places
// (QueryItem), with which the layout editor checks the placement.
//
// Ownership: the page owns its controls (made in Init, freed by Done); the
// compiler is the environment's. Threads: the GUI thread; the drag runs a
// nested loop of framework events inside ReceiveEvent with the mouse
// captured. Errors: a timer text answered that does not parse leaves the
// timer shown; a query nobody answers leaves the values saved at the
// drag's start.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qk/types.h"
#include "qk_wiz/texts.h"
#include "qke_com/drag_record.h"
#include "views/vcont.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_sdiv {
class CTimerView;
class COwnerBox;
}  // namespace qk_sdiv
namespace qk_vinst {
class CTimerInfo;
}

namespace qk_wiz_ {

// The mouse cursor over the picker and while it is dragged: the library's
// icon resource of this number (a cross-hair in a ring, hot spot in its
// centre), shown with vgr::SetResourceMouse.
inline constexpr std::uint32_t msTarget = 3;

}  // namespace qk_wiz_

namespace qk_wiz {

using qk::BOOLEAN;
using qk::DWORD;

// The layout of the page (pixels).
inline constexpr std::int32_t kTopCaptionGap = 2;     // below a caption
inline constexpr std::int32_t kTopSectionGap = 10;    // below the timer view and the owner box
inline constexpr std::int32_t kTopRowGap = 5;         // between the last paragraph and the number boxes
inline constexpr std::int32_t kTopLabelDrop = 3;      // a number label below the row's top
inline constexpr std::int32_t kTopLabelGap = 5;       // from a label to its box
inline constexpr std::int32_t kTopBoxGap = 10;        // from a box to the next label
inline constexpr std::int32_t kTopNumberWidth = 55;
inline constexpr std::int32_t kTopTargetIndent = 40;  // the picker's paragraph
inline constexpr std::int32_t kTopPickerSize = 32;
// The number boxes' masks.
inline constexpr char kTopPositionMask[] = "+####";
inline constexpr char kTopSizeMask[] = "#####";
// The highest index of an owner's name the page keeps, and of the timer
// text it compares with an answer.
inline constexpr DWORD kTopOwnerHigh = qke_com::kDragOwnerHigh;
inline constexpr DWORD kTopTimerTextHigh = 255;

// The query record's item for a class handle, and back.
inline void* QueryItem(DWORD classHandle) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(classHandle)); }
inline DWORD QueryClassHandle(const void* item) { return DWORD(reinterpret_cast<std::uintptr_t>(item)); }

class CTimerOwnerPositionView : public view::CDBNodeView {
 public:
  CTimerOwnerPositionView();
  ~CTimerOwnerPositionView() override;

  // Builds the page in rect and shows the values: context is the class
  // handle passed in every query; the owner (highest index ownerHigh);
  // position's width and height only with withSize.
  void Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler, DWORD context,
            const qk_vinst::CTimerInfo& timer, DWORD ownerHigh, const char* owner, const vcore::TRect& position,
            BOOLEAN withSize);
  void Done() override;

  void GetTimer(qk_vinst::CTimerInfo* timer);
  void SetTimer(const qk_vinst::CTimerInfo& timer);
  void GetOwner(DWORD high, char* owner);
  void SetOwner(DWORD high, const char* owner);
  // x and y from their boxes; width and height only when the page has the
  // size boxes (else they stay as given); nothing without the boxes.
  void GetPosition(vcore::TRect* position);
  void SetPosition(const vcore::TRect& position);

  // The hover feedback and the target drag; every event then goes to the
  // node view's own handling.
  void ReceiveEvent(vcore::TEvent* event) override;

  BOOLEAN overTarget = 0;
  qk_comp::CCompiler* compiler = nullptr;
  DWORD context = 0;
  qk_sdiv::CTimerView* timerView = nullptr;
  qk_sdiv::COwnerBox* ownerBox = nullptr;
  vcont::CIntegerCountBox* xBox = nullptr;
  vcont::CIntegerCountBox* yBox = nullptr;
  vcont::CIntegerCountBox* widthBox = nullptr;
  vcont::CIntegerCountBox* heightBox = nullptr;
  vcont::CIconView* targetPicker = nullptr;

 private:
  template <typename T>
  T* Add(T* view);
  std::int32_t NumberPair(std::int32_t x, std::int32_t y, const char* label, std::int32_t value, const char* mask,
                          vcont::CIntegerCountBox*& box);
  bool InPicker(std::int32_t x, std::int32_t y) const;
  void ShowTargetMouse();
  // The drag from a left press on the picker to the left release.
  void DragTarget();
  // Sends the query of the phase addressed at a point of the page.
  void Query(qke_com::TDragRecord& record, std::int32_t x, std::int32_t y);
  std::vector<std::unique_ptr<view::CView>> own_;
};

}  // namespace qk_wiz
