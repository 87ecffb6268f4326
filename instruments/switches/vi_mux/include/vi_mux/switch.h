// The data switches: multiplexer takes the value of the first input item
// whose condition holds (or its default input) and writes it to one
// output element; demultiplexer writes its one input value to every output
// item whose condition holds. Both show the switched value on an embedded
// meter of the basic instruments (class "meter", made through the core's
// instrument manager) and, on request, a column of their items with
// numbers and an active or inactive icon each, scrolled when it is taller
// than the instrument. The meter's display settings are part of the
// switch's own section; its procedures and mode menu are the switch's.
//
// Ownership: the switch owns its items (with their expressions), its
// expressions, its meter (ended with DestroyInstrument) and its list pane.
// Threads: the GUI thread. Errors: section errors in the caller's buffer
// (ReadSelf false); without a meter the section fails with "Neznámý
// přístroj meter".
#pragma once

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "qk_net/value.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/methods.h"
#include "utilkit/list.h"
#include "vi_meter/meter.h"
#include "views/vscroll.h"
#include "views/vview.h"

namespace vi_mux {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

inline constexpr INT kRowHeight = 17;
inline constexpr INT kIconColumn = 16;
inline constexpr INT kNumberMargin = 4;
inline constexpr INT kDefaultWidth = 100;
inline constexpr INT kDefaultHeight = 80;
inline constexpr DWORD kListGraphicsContext = 15;

// The colours: the meter's eleven, then the list's two.
inline constexpr DWORD kColorCount = 13;
inline constexpr DWORD ciDataBackground = 11;
inline constexpr DWORD ciNumberColor = 12;

class CSwitchItem final : public vlist::CListElem {
 public:
  qk_expr::TExprTreeRecord* Condition = nullptr;
  qk_expr::TExprTreeRecord* Expression = nullptr;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  BYTE Active = 0;
};

class CDataSwitch;

// The list's content: one row of 17 pixels an item.
class CItemListView : public view::CView {
 public:
  INT NumberWidth = 0;
  CDataSwitch* Switch = nullptr;
  void PaintView() override;
};

class CItemListPane : public view::CNodeView {
 public:
  bool ShowNumbers = false;
  INT NumberWidth = 0;
  INT ContentHeight = 0;
  view::CScrollBar* Bar = nullptr;
  CItemListView* Content = nullptr;

  // Made for the switch with the pane's height.
  void Setup(CDataSwitch* owner, INT height, bool numbers);
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void Done() override;
  // The pane's width for the height (the bar's when the content is
  // taller).
  INT WidthFor(INT height) const;
  bool BarEnabled() const { return Bar != nullptr && !Bar->IsDisabled(); }

 private:
  void Layout(INT height);
};

class CDataSwitch : public qk_vinst::CInstrument {
 public:
  explicit CDataSwitch(bool multiplexer);
  ~CDataSwitch() override;

  vlist::CList Items;
  vi_meter::CMeter* Meter = nullptr;
  CItemListPane* Pane = nullptr;
  qk_def::TValue Current{};
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  BYTE Multiplexer = 0;
  qk_expr::TExprTreeRecord* Input = nullptr;
  qk_expr::TExprTreeRecord* DefaultInput = nullptr;
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  qk_expr::TExprTreeRecord* BlinkExpression = nullptr;
  DWORD BlinkRate = qk_vinst::kBlinkNormal;
  vgr::TColor Colors[kColorCount] = {};
  vgr::TColor BlinkColors[kColorCount] = {};
  vgr::TColor* CurrentColors = Colors;
  BYTE ShowNumbers = 0;
  DWORD ShowNumbersConst = qk_vinst::kLiteralConst;
  BYTE ShowItems = 0;
  DWORD ShowItemsConst = qk_vinst::kLiteralConst;
  view::TRect MeterRect{5, 5, 100, 100};

  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void InitInstrument() override;
  void InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers, bool callEvents) override;
  void InstrumentGetValue(qk_def::TValue* out) override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  void* InitWinMenu() override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;

  DWORD ItemCount() const { return Items.count; }

 private:
  void FreeItems();
  void FreeMeter();
  void ApplyColors();
  void Layout();
  void InvalidateList();
  bool ReadItem(DWORD high, char* err);
  bool ReadMeterEntry(DWORD high, char* err, const char* word, bool& known);
  bool ReadColorSet(DWORD high, char* err, vgr::TColor* set, const char* endWord);
  bool ReadFlag(DWORD high, char* err, BYTE& flag, DWORD& ref);
  bool EvaluateReal(qk_expr::TExprTreeRecord* tree, double& v);
  bool EvaluateBoolean(qk_expr::TExprTreeRecord* tree, bool& v);
  vgr::TColor defaults_[kColorCount] = {};
  vgr::TColor blinkDefaults_[kColorCount] = {};
  CSwitchItem* describedItem_ = nullptr;
};

class CMultiplexer : public CDataSwitch {
 public:
  CMultiplexer() : CDataSwitch(true) {}
};

class CDemultiplexer : public CDataSwitch {
 public:
  CDemultiplexer() : CDataSwitch(false) {}
};

qk_vinst::CInstrument* MakeMultiplexer();
qk_vinst::CInstrument* MakeDemultiplexer();

}  // namespace vi_mux
