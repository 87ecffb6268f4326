// The table view's status bar sw_dlg::CStatus: the statistic of the marked
// areas ("Součet = ", "Průměr = ", "Maximum = ", "Minimum = ", "Počet čísel
// = " and the value in general form) painted at its left edge, then the
// typing mode ("Vkládání" or "Přepisování"), the length unit ("Body",
// "Palce", "Centimetry"), "Změna" while the document is modified, the name
// of the current layer (of a table with layers) and the file name, each in
// a sunken field of its own. A right press on the bar offers the
// statistics in a pop-up menu ("Žádný" ... "Počet čísel", commands 2160 to
// 2165, the current one checked); the one chosen becomes the bar's kind
// and the table view is sent 2151 to compute it again. The bar paints in
// the colours of its graphics context (the framework's stock context 17
// of status lines, or the status-bar context its window gives it).
//
// Ownership: the view's window owns the bar; the table view only points at
// it (PStatusBar), and the bar points at the view it tells (Notify). The
// bar owns its menu. Threads: the GUI thread. Errors: none.
#pragma once

#include <cstdint>
#include <string>

#include "views/vmenu.h"
#include "views/vview.h"

namespace sw_dlg {

// The statistic kinds of the marked areas.
enum : std::uint32_t { skNone = 0, skSum = 1, skAverage = 2, skMaximum = 3, skMinimum = 4, skCount = 5 };
// The menu's commands (cmStatusKind + kind) and the command the view is
// sent when another kind was chosen (the table view's cmCalcSelectArea).
inline constexpr std::uint32_t cmStatusKind = 2160;
inline constexpr std::uint32_t cmStatusRecalc = 2151;

class CStatus : public view::CView {
 public:
  CStatus();
  void Done() override;
  // The view a press selects and a chosen kind is told to (null: none;
  // the bar then keeps to its own handling).
  view::CNodeView* Notify = nullptr;
  // A right press runs the menu at the pointer, kept on the screen; a left
  // press selects Notify.
  void ReceiveEvent(vcore::TEvent* event) override;
  const view::CPopUpMenu& Menu() const { return menu_; }
  // The statistic the bar shows (skNone ... skCount).
  std::uint32_t Kind = skSum;
  // The kind's prefix and the value in general form (15 digits), together
  // at most 32 characters (a string of highest index 31): what does not fit
  // falls off the end.
  void SetValue(double value);
  void ClearValue();
  // What the value field shows ("" when cleared).
  const std::string& ValueText() const { return value_; }
  // Room of the layer name and the file name, without the final NUL.
  static constexpr std::uint32_t kLayerNameHigh = 32;
  static constexpr std::uint32_t kFileNameHigh = 253;
  // A table with layers shows its layer name.
  void Set3DTable(bool on);
  bool Is3DTable() const { return table3D_; }
  // Copied in cut at their room (a null text clears).
  void SetLayerName(const char* name);
  void SetFileName(const char* name);
  const std::string& LayerName() const { return layerName_; }
  const std::string& FileName() const { return fileName_; }
  // The statistic shown (a kind above skCount is skNone), its menu item
  // checked; no repaint.
  void SetMode(std::uint32_t kind);
  // Typing inserts (TRUE) or overwrites; the units (unPixels, unInches,
  // unCentimetres); the modified mark. Each repaints when it changes.
  void SetInsertMode(bool insert);
  void SetUnitsType(std::uint32_t units);
  void SetModified(bool modified);
  bool InsertMode() const { return insert_; }
  std::uint32_t UnitsType() const { return units_; }
  bool Modified() const { return modified_; }
  // The fields' texts as painted, left to right ("" for an empty field).
  std::string FieldText(std::uint32_t field) const;
  enum : std::uint32_t { fdValue = 0, fdMode, fdUnits, fdModified, fdLayer, fdFile, fdCount };
  void PaintView() override;

 private:
  bool insert_ = true;
  bool modified_ = false;
  std::uint32_t units_ = 0;
  bool table3D_ = false;
  std::string layerName_, fileName_;
  std::string value_;
  view::CPopUpMenu menu_;
};

}  // namespace sw_dlg
