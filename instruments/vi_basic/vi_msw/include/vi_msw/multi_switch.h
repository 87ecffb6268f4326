// The multi_switch, class "multi_switch" of vi_basic: a list of items,
// each a text with an optional boolean output element, of which one (in
// the check-box face any number) is selected. Selecting writes TRUE to the
// selected items' outputs and FALSE to the others, tells the application
// through "OnIndex#I" and "OnIndexOutput#Il" (which may change the value
// written), plays the switch's sound and activates its receivers.
//
// Seven faces show the items: a slider beside the texts, a combo box, a
// select box (the combo box without its button), check boxes, radio
// buttons, a vertical menu and a horizontal menu bar. The slider and the
// menus paint themselves and take the mouse, the keys and the wheel; the
// other faces are panel controls (qk_cont) that the switch creates, lays
// out and listens to (their notifications 68, 69, 70 and 74).
//
// A press where no item lies (below a menu's last item, past the end of a
// menu bar) selects nothing and writes nothing.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release. It owns its items (records of the storage service),
// their expressions and controls, its list control, its disabled overlay
// and its fonts; the controls are its registered children. Threads: the
// GUI thread. Errors: ReadSelf answers false with the message in the
// caller's buffer and frees the item being read; Invoke answers false for
// an unknown procedure; a failing event procedure is a run-time error of
// the application.
#pragma once

#include "qk_cont/controls.h"
#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/methods.h"
#include "utilkit/list.h"
#include "vi_basic/shared.h"
#include "vi_indic/lines.h"
#include "views/vgr.h"

namespace vi_msw {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The faces, by mode number.
enum : DWORD {
  mdSlider = 0,
  mdComboBox = 1,
  mdSelectBox = 2,
  mdCheckBox = 3,
  mdRadioButton = 4,
  mdMenu = 5,
  mdMenuBar = 6,
  kModeCount = 7
};

// The colours of a record, by index.
enum : DWORD {
  ccPaper = 0,
  ccInk,
  ccTopShadow,
  ccBottomShadow,
  ccSelectPaper,
  ccSelectInk,
  ccBorderPaper,
  ccBorderInk,
  kColorCount
};
extern const char* const ColorNames[kColorCount];

// The graphics contexts of the faces, by index (the border context is the
// instrument's own).
enum : DWORD { gcItem = 0, gcPressedItem, gcPressedBorder, gcPressedListItem, gcSelectedItem, kOwnContexts };

// Settings of the base.
inline constexpr DWORD kMultiSwitchSystemMethods = 0x3FC7;
inline constexpr DWORD kMultiSwitchSystemEvents = 0xFFFF1;
// The view option and flag set at construction.
inline constexpr std::uint32_t kMultiSwitchViewOption = 1u << 2;
inline constexpr std::uint32_t kMultiSwitchViewState = 1u << 10;
// The view option of the check boxes and radio buttons of those faces
// (the framework's fill-the-background bit).
inline constexpr std::uint32_t kButtonViewOption = 1u << 3;
// Texts of items (255 characters), the sound's file name (259): the
// buffers' highest indexes, and the highest index that is written, so that
// the last byte stays the terminator.
inline constexpr DWORD kItemTextHigh = 255;
inline constexpr DWORD kSoundHigh = 259;
inline constexpr DWORD kItemTextFill = kItemTextHigh - 1;
inline constexpr DWORD kSoundFill = kSoundHigh - 1;
// Defaults.
inline constexpr INT kDefaultWidestItem = 80;
inline constexpr INT kDefaultThumbHeight = 14;
inline constexpr INT kDefaultMenuBarItemWidth = 80;
// Size of the rectangle a section without position gives.
inline constexpr INT kDefaultWidth = 60;
inline constexpr INT kDefaultHeight = 15;
// The size the palette's list faces are made in.
inline constexpr INT kPaletteListWidth = 80;
inline constexpr INT kPaletteListHeight = 20;
// Pointer moves a drag of the thumb drops while more events than this wait.
inline constexpr std::size_t kMaxWaitingEvents = 64;
// The notifications the switch takes from its controls.
inline constexpr std::uint32_t ncRadio = 68;
inline constexpr std::uint32_t ncCheck = 69;
inline constexpr std::uint32_t ncListText = 70;
inline constexpr std::uint32_t ncListConfirmed = 74;

// The procedures, by id.
enum : DWORD {
  prSetIndex = 0,
  prDeselectAll = 1,
  prDisableMenuItem = 2,
  prEnableMenuItem = 3,
  prSetSelIndex = 4,
  prGetSelIndex = 5,
  prSetItemText = 6,
  kProcedureCount = 7
};

// Fills a colour record from the runtime's stock contexts (paper and ink
// exchanged for the blink record).
void GetDefaultColors(DWORD* record, bool blink);
// The size of the placeholder icon a switch without items shows.
qk_vinst::TPoint PlaceholderSize();

class CMultiSwitchItem : public vlist::CListElem {
 public:
  INT TextConst = -1;
  char Text[kItemTextHigh + 1] = {};
  qk_expr::TExprTreeRecord* OutputExpr = nullptr;  // the output's index expression
  BYTE Selected = 0;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_cont::CQKRadioButton* Radio = nullptr;
  qk_cont::CQKCheckBox* Check = nullptr;
  BYTE Disabled = 0;
  INT X = 0;
  INT Width = kDefaultMenuBarItemWidth;
};

class CMultiSwitch : public qk_vinst::CInstrument {
 public:
  CMultiSwitch();
  ~CMultiSwitch() override;

  // --- Fields, in their order ----------------------------------------------------------
  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  BYTE AutoUpdate = 0;
  qk_cont::CQKComboBox* List = nullptr;
  DWORD Mode = mdSlider;
  vlist::CList Receivers;
  vlist::CList Items;  // CMultiSwitchItem
  vgr::HFONT Font = nullptr;
  DWORD CurrentIndex = 1;
  DWORD PreviousIndex = 1;
  DWORD LowestIndex = 1;
  DWORD HighestIndex = 0;
  DWORD ItemCount = 0;
  view::TRect TrackRect;
  view::TRect ThumbRect;
  INT ItemHeight = 0;
  INT WidestItem = kDefaultWidestItem;
  INT ThumbHeight = kDefaultThumbHeight;
  char Sound[kSoundHigh + 1] = {};
  DWORD SoundConst = qk_vinst::kLiteralConst;
  DWORD Colors[kColorCount] = {};
  DWORD BlinkColors[kColorCount] = {};
  DWORD* CurrentColors = Colors;
  DWORD BlinkRate = qk_vinst::kBlinkNormal;
  vgr::TGContext Contexts[kOwnContexts] = {};
  qk_vinst::TPoint MaximumSize;
  qk_vinst::TPoint MinimumSize;
  BYTE Disabled = 0;
  vi_basic::CDisabledView* Overlay = nullptr;
  BYTE MouseLook = 1;
  INT OnIndexOutputId = -1;
  INT OnIndexId = -1;

  // --- The base's operations it overrides ---------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void PaintViewSelect() override;
  void InstrumentEnable() override;
  void InstrumentDisable() override;
  bool InstrumentIsEnabled() override { return !Disabled; }
  void InstrumentUpdate(bool setOutput, bool callReceivers, bool callProcedures) override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override { return BlinkExpr != nullptr || AutoUpdate; }
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;

  // --- Its own operations, in their order -------------------------------------------------
  // Fills the six contexts from the current colour record and the font.
  virtual void ColorSettings();
  // A drag of the slider's thumb begins at (x, y); the moves follow in
  // ReceiveEvent until the left button is released.
  virtual void TrackSlider(INT x, INT y);
  // Moves the slider by delta items within the lowest and highest index;
  // a change outputs.
  virtual void StepIndex(INT delta);
  // Writes the items' outputs, calls the events, plays the sound and
  // activates the receivers (nothing while a selected item is disabled;
  // the sound whatever the flags).
  virtual void SetOutput(bool setOutput, bool callReceivers, bool callProcedures);
  // Takes the items' flags from their output elements; changed tells that
  // one flag changed.
  virtual void ReadOutputs(bool& changed);
  // Brings the selection to the mode's rule and the face to the selection.
  virtual void UpdateSelection();
  // Measures the items, creates the face's controls and sizes the
  // instrument from rect.
  virtual void BuildSelf(const view::TRect& rect);

  // --- Helpers the procedures, the faces and the palette use -----------------------------------
  CMultiSwitchItem* ItemAt(DWORD number);
  // The number of the first selected item, 1 when none is.
  DWORD GetSelIndex();
  // Appends an item with a text (the palette's samples).
  CMultiSwitchItem* AddItem(const char* text);
  // Item n selected (the others deselected unless in the check-box face),
  // the selection updated and output; nothing for an unknown n.
  void SelectIndex(DWORD number);
  // Item n the only selected one in every face; no output.
  void SelectOnly(DWORD number);
  // Repaints the slider's thumb (pressed: the dragged look) at the current
  // index; every item's flag follows the index.
  void PaintThumb(bool pressed);
  // The menu's highlight to the current index, unless that item is disabled.
  void SelectMenuItem();

 private:
  void InitData();
  void DisposeItem(CMultiSwitchItem*& item, bool freeRecord);
  void DisposeList();
  // The item's check box or radio button, disposed and forgotten.
  void DisposeControls(CMultiSwitchItem* item);
  bool ReadEntry(DWORD high, char* err, const char* word);
  bool ReadItem(DWORD high, char* err, DWORD number);
  bool ReadColors(DWORD high, char* err, DWORD* record, const char* endWord);
  bool ReadSound(DWORD high, char* err);
  void RunProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result);
  void SetItemText(DWORD number, const char* text);
  void Repaint();
  // Output between the stack frame's brackets.
  void Output();
  // Faces (faces.cpp).
  void MeasureItems();
  void SizeFace(const view::TRect& rect, view::TRect& face);
  void PlaceSlider();
  void DrawThumb(bool pressed);
  void DrawTrack();
  void PaintSlider();
  void PaintMenu();
  void GiveFocus();
  // Each answers whether the event stops at the face; what it lets
  // through reaches the instrument base.
  static bool HeldMouseEvent(const vcore::TEvent* event);
  bool HandleSlider(vcore::TEvent* event, bool up, bool down);
  bool HandleMenu(vcore::TEvent* event, bool up, bool down);
  bool HandleButtons(vcore::TEvent* event, bool up, bool down);
  void HandleNotification(vcore::TEvent* event);
  DWORD MenuItemAt(INT x, INT y);
  DWORD Previous() const;
  DWORD Next() const;
  bool InTrackAbove(INT x, INT y) const;
  bool InTrackBelow(INT x, INT y) const;
  vi_indic::CLineFonts fonts_;
  CMultiSwitchItem* describedItem_ = nullptr;
  // The slider's held press: 0 none, -1 stepping up, +1 stepping down;
  // the drag of the thumb and the y it started at.
  INT stepping_ = 0;
  bool dragging_ = false;
  INT dragY_ = 0;
};

// Adds the sample items of the ready-made variants ("item 1" to "item 4",
// two for the menu bar) and builds the face in its sample size at (x, y).
void AddSampleItems(CMultiSwitch& instrument);
void BuildSample(CMultiSwitch& instrument, INT x, INT y);

qk_vinst::CInstrument* MakeMultiSwitch();
void Init_();

}  // namespace vi_msw
