// The multi_label, class "multi_label" of vi_basic: one of several items,
// each an icon or a block of text lines with paper and ink of its own and
// a boolean condition. Every activation evaluates every condition and
// shows the first item whose condition holds (the view hides itself when
// none does), follows two position expressions and tells the application
// which item was chosen ("OnIndex#I") and what each condition gave
// ("OnIndexOutput#Il"). Procedures select an item by number, show one
// without touching the data, ask which one is shown and run the
// selection again. The switch_label derives from it and inherits
// SelectItem, CalcItemSizes, DisposeItem, the fields and the painting
// (the paint offset shifts what is painted).
//
// An item whose colours equal the item defaults (paper 0xBFBFBF, ink
// 0x000000, blink paper 0xFFFFFF, blink ink 0x00007F) takes the
// instrument's colours instead. An item without a condition takes the
// result of the item before it; the first such item holds.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release. It owns its expressions, its items (records from the
// storage service) and their lines; icons belong to the compiler's icon
// cache or to the library, fonts to the framework. Threads: the GUI
// thread. Errors: ReadSelf answers false with the message in the
// caller's buffer and frees the item being read; Invoke answers false for
// an unknown procedure; a failing event procedure is a run-time error of
// the application.
#pragma once

#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"
#include "vi_indic/lines.h"
#include "vi_lbl/label.h"
#include "views/vgr.h"

namespace vi_mlbl {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The item colours that count as not set.
inline constexpr DWORD kItemPaper = 0xBFBFBF;
inline constexpr DWORD kItemInk = 0x000000;
inline constexpr DWORD kItemBlinkPaper = 0xFFFFFF;
inline constexpr DWORD kItemBlinkInk = 0x00007F;

// Settings of the base: class flags set (bit 16 is `fixed_size`).
inline constexpr DWORD kMultiLabelInstrumentOptions = qk_vinst::ioWritesOutputs | qk_vinst::ioNoTabSelect;
inline constexpr DWORD kMultiLabelSystemEvents = 0xFFFF1;
inline constexpr DWORD kMultiLabelSystemMethods = 0x2B85;
// The width a text item adds to its widest line beside the frame.
inline constexpr INT kItemLinesMargin = 6;

// The procedures, by id.
enum : DWORD {
  prSetIndex = 1,
  prSetLook = 2,
  prGetIndex = 3,
  prGetPosition = 4,
  prGetRectangle = 5,
  prUpdate = 6,
  prUpdateWrite = 7,
  kLastProcedure = prUpdateWrite
};

class CMultiLabelItem : public vlist::CListElem {
 public:
  CMultiLabelItem();

  char IconFile[vi_indic::kIconFileHigh + 1] = {};
  INT IconConst = -1;
  vlist::CList Lines;  // vi_basic::CTextListElem
  qk_expr::TExprTreeRecord* Condition = nullptr;
  qk_expr::TExprTreeRecord* IndexExpr = nullptr;
  vgr::TIcon Icon = nullptr;
  BYTE Selected = 0;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_vinst::TPoint Size;
  DWORD Paper = kItemPaper;
  DWORD Ink = kItemInk;
  DWORD BlinkPaper = kItemBlinkPaper;
  DWORD BlinkInk = kItemBlinkInk;
};

class CMultiLabel : public qk_vinst::CInstrument {
 public:
  CMultiLabel();
  ~CMultiLabel() override;

  // --- Fields, in their order ----------------------------------------------------------
  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  qk_expr::TExprTreeRecord* XExpr = nullptr;
  qk_expr::TExprTreeRecord* YExpr = nullptr;
  vlist::CList Items;  // CMultiLabelItem
  qk_vinst::TPoint BaseOrigin;
  qk_vinst::TPoint CurrentSize;
  qk_vinst::TPoint PaintOffset;
  BYTE HiddenForNoItem = 0;
  BYTE HideWithoutItem = 1;
  INT Frame = 0;
  INT FrameConst = -1;
  qk_vinst::TPoint ContentSize;
  BYTE Transparent = 0;
  DWORD Justify = vi_lbl::jsLeft;
  DWORD Direction = vi_lbl::tdNormal;
  BYTE WriteElements = 1;
  DWORD* CurrentColors = Colors;
  DWORD Colors[vi_lbl::kLabelColors] = {};
  DWORD BlinkColors[vi_lbl::kLabelColors] = {};
  DWORD BlinkRate = 0;
  BYTE ExplicitSize = 1;
  INT OnIndexId = -1;
  INT OnIndexOutputId = -1;
  // The icon a new item starts with and the one shown without items
  // (null: the multi_label's own); a derived class sets it.
  vgr::TIcon ItemIcon = nullptr;

  // --- The base's operations it overrides, in slot order --------------------------------
  void Done() override;
  void PaintView() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;

  // --- Its own operations -----------------------------------------------------------------
  // Shows (select) or forgets one item's look; found tells that an item
  // is selected. (x, y) is where the view goes when moved.
  virtual void SelectItem(CMultiLabelItem* item, INT x, INT y, bool moved, bool select, bool& found);
  // Measures every item and sets the rectangle from rect.
  virtual void CalcItemSizes(const view::TRect& rect);
  // Frees an item's lines and expressions; with freeRecord the record
  // too, and the variable becomes null.
  virtual void DisposeItem(CMultiLabelItem*& item, bool freeRecord);

  // Selects item number (from 1) for display without writing elements;
  // hides the view when there is no such item.
  void SetLook(DWORD number);
  // The number (from 1) of the selected item, 0 for none.
  DWORD SelectedNumber();

 protected:
  // Paints one item in the current colour block.
  void PaintItem(CMultiLabelItem* item);
  // Hides and disables the view when no item is selected (once).
  void HideForNoItem();
  // Shows the view hidden for want of an item again.
  void ShowAgain();
  // Moves the view to (x, y) from the base origin.
  void MoveTo(INT x, INT y);
  // "= x, y ;" or "= x, y, width, height ;" of `position`, and one
  // `item` block after its word (the item appended to the list).
  bool ReadOwnPosition(DWORD high, char* err, view::TRect& rect);
  bool ReadItem(DWORD high, char* err, vgr::HFONT& font);
  // Restores every default (constructor, ReadSelf, Done).
  void Reset();
  // ItemIcon, or the multi_label's own icon.
  vgr::TIcon ShownItemIcon() const;
  // The item the inspector's item group describes (null: an empty one).
  CMultiLabelItem* describedItem_ = nullptr;

 private:
  bool ReadEntry(DWORD high, char* err, const char* word, vgr::HFONT& font);
  bool ReadItemEntry(DWORD high, char* err, const char* word, CMultiLabelItem* item, vgr::HFONT& font);
  // A position expression's value as a whole number; false when it is
  // not a finite number that a coordinate holds.
  bool Coordinate(qk_expr::TExprTreeRecord* expression, INT fallback, INT& out);
  void RunProcedure(DWORD id, qk_def::TValue* arguments);
  vi_indic::CLineFonts fonts_;
  vlist::CList* describedLines_ = nullptr;
  vlist::CListElem* describedLine_ = nullptr;
};

qk_vinst::CInstrument* MakeMultiLabel();
void Init_();

}  // namespace vi_mlbl
