// The unit count box, the conversions between stored lengths and the
// display unit, and the small document dialogs: the scale, the vertex
// count of new regular polygons, the unit of measure and the print
// options.
//
// A length is stored in hundredths of an inch ("Body", points) and shown
// in the document's unit: 0 points, 1 centimetres, 2 inches. A unit count
// box shows a real number with bounds, a step for its arrows, a number of
// decimals and an optional wrap-around; SetUnitValues fills it from stored
// values and GetUnitValue reads it back.
//
// The dialogs are modal windows built in code. Each shows copies of the
// values it is handed; Exec runs until OK (vcore::cmOK) or Cancel
// (vcore::cmCancel; also the close request) and on OK alone writes the
// controls back through the pointers. The document's commands reach them
// through the entry points of draw_db.h, whose built-in runner opens them.
//
// Ownership: a dialog owns its controls and ends them in Done; the
// pointers it is handed belong to the caller and must outlive the run.
// Threads: the GUI thread only. Errors: none; every field is bounded, so a
// value read on OK is in range.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "views/vcont.h"
#include "views/vwin.h"

namespace dv_sketch {
class CPicture;
}  // namespace dv_sketch

namespace draw_db {

// The units of measure and their text.
inline constexpr std::uint8_t kUnitPoints = 0, kUnitCentimetres = 1, kUnitInches = 2;
inline constexpr std::uint32_t kMostDecimals = 17;
// A maximum of SetUnitValues that gives the box the unit's own limits.
inline constexpr std::int32_t kNoBounds = -2147483647 - 1;

class CUnitCountBox : public vcont::CCountBox {
 public:
  double value = 0;
  double step = 1;
  double minimum = 0;
  double maximum = 0;
  std::uint8_t wrap = 0;
  std::uint32_t decimals = 2;
  std::uint8_t enabled = 1;

  void Init(const vcore::TRect& rect, std::uint32_t decimals);
  // The value clamped to the bounds, shown.
  void SetValues(double value, double step, double minimum, double maximum, std::uint8_t wrap);
  void SetValue(double value);
  // 0 .. 17; anything else gives 17. The value is shown anew.
  void SetDecimals(std::int32_t n);
  // Takes the typed text: a number is clamped and becomes the value;
  // anything else gives way to the value, shown again.
  void UpdateText() override;
  // One step up or down (the typed text taken first); past a bound it wraps
  // when wrap is set, else nothing changes.
  void CountUp();
  void CountDown();
  void Enable() { enabled = 1; }
  void Disable() { enabled = 0; }
  // A disabled box takes no typing and no arrows; it keeps and shows its
  // value.
  void ReceiveEvent(vcore::TEvent* event) override;
  bool ValidateText() override;
  void StepUp() override { CountUp(); }
  void StepDown() override { CountDown(); }

 private:
  void Show();
};

// Fills a box from stored values in a unit. growth 0 shows a coordinate
// of an axis that grows the other way with the opposite sign. A maximum of
// kNoBounds gives the bounds of the unit's limit (1652 points), else the
// bounds are minimum and maximum converted.
void SetUnitValues(std::int32_t value, std::int32_t minimum, std::int32_t maximum, std::uint8_t unit,
                   std::uint8_t growth, CUnitCountBox* box);
// The stored value of a box (the typed text taken first): value times the
// unit's back factor plus 0.5, truncated toward zero.
std::int32_t GetUnitValue(std::uint8_t unit, std::uint8_t growth, CUnitCountBox* box);

// What the dialogs share: the window, its body (Tab, Enter as OK, Escape
// as Cancel), OK and Cancel, the close request as Cancel and the modal
// loop; the controls made with Make are ended in Done.
class CDocumentDialog : public vwin::CWindow {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  void Done() override;

  view::CDBNodeView Body;
  vcont::CButton* OK = nullptr;
  vcont::CButton* Cancel = nullptr;

 protected:
  // The window at (x, y) of rect with a client area of the size, titled.
  void Open(const vcore::TRect& rect, std::int32_t width, std::int32_t height, const char* title);
  // OK and Cancel, 80 wide; the frames go behind the controls.
  void Buttons(std::int32_t okX, std::int32_t okY, std::int32_t cancelX, std::int32_t cancelY);
  template <class V>
  V* Make() {
    made_.push_back(std::make_unique<V>());
    return static_cast<V*>(made_.back().get());
  }
  // A titled frame of the body, behind the controls (registered by Buttons,
  // which comes last).
  vcont::CButtonGroup* Frame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* title);
  // A label of a control: a press on it selects the control.
  void Label(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* text, view::CView* control);
  // Writes the controls back; called once on OK.
  virtual void Apply() = 0;

 private:
  std::vector<std::unique_ptr<view::CView>> made_;
  std::vector<vcont::CButtonGroup*> frames_;
};

// "Nastavení měřítka": the zoom in percent, 1 .. 1000.
class CScaleDialog : public CDocumentDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint32_t* percent);
  vcont::CIntegerCountBox* Percent = nullptr;

 protected:
  void Apply() override;

 private:
  std::uint32_t* percent_ = nullptr;
};

// "Pravidelný n-úhelník": the vertex count of new regular polygons, 3 .. 20.
class CVertexCountDialog : public CDocumentDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint8_t* vertices);
  vcont::CIntegerCountBox* Count = nullptr;

 protected:
  void Apply() override;

 private:
  std::uint8_t* vertices_ = nullptr;
};

// "Výběr jednotek": points, centimetres or inches.
class CUnitsDialog : public CDocumentDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint8_t* unit);
  vcont::CButtonGroup* Units = nullptr;

 protected:
  void Apply() override;

 private:
  std::uint8_t* unit_ = nullptr;
};

// "Tisk": fitted to the page or tiled with an overlap of 0 .. 50 points;
// its printer and page setup buttons (198, 199) hide it while the document
// runs them.
class CPrintDialog : public CDocumentDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint8_t* fit, std::uint8_t* tile, std::uint32_t* overlap,
            dv_sketch::CPicture* document);
  void ReceiveEvent(vcore::TEvent* event) override;
  vcont::CCheckBox* Fit = nullptr;
  vcont::CCheckBox* Tile = nullptr;
  vcont::CIntegerCountBox* Overlap = nullptr;

 protected:
  void Apply() override;

 private:
  std::uint8_t* fit_ = nullptr;
  std::uint8_t* tile_ = nullptr;
  std::uint32_t* overlap_ = nullptr;
  dv_sketch::CPicture* document_ = nullptr;
};

}  // namespace draw_db
