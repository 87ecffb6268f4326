// The property editors built on expressions:
//  - CTimerView: the choice of an instrument's timer or time step (a
//    number, "infinite", a sequencer or iterator, "selector.item", a
//    numeric constant) and its offset, as the timer string "timer" or
//    "timer, offset";
//  - CAccessPopUpBox with CAccessLevelsView: a pop-up editor of a list of
//    access level ranges, the access string "[from..to, from, ...]" whose
//    bounds are constant expressions of 32-bit levels;
//  - CDataElementPopUpBox: a pop-up choice of a data element, with an index
//    expression for an array element ("name" or "name[index]").
// All of them work for a compiler and a stack frame their creator hands in.
//
// Lists count their entries from 1 here, as the framework's names do.
//
// Ownership: each view owns its children; compiler and frame stay their
// creator's. Threads: the GUI thread. Errors: texts typed or read from
// application sources are never refused when they are loaded; a typed
// timer that is neither a number nor an entry is left out of the timer
// string; an access range that is not valid is reported in a message box
// ("Chyba") and keeps the pop-up open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_sdiv/choice_boxes.h"
#include "qk_sdiv/expression_box.h"
#include "qk_sdiv/property_pane.h"
#include "views/vcont.h"
#include "views/vview.h"

namespace qk_vinst {
class CTimerInfo;
}

namespace qk_sdiv {

// Value types 3 to 10 (numeric constants of the timer lists).
inline constexpr DWORD kNumericTypes = 0x7F8;
// The combo boxes of the timer view: style, list rows.
inline constexpr std::uint32_t kTimerComboStyle = 0x10001;
inline constexpr std::uint32_t kTimerComboRows = 16;
inline constexpr std::int32_t kTimerGap = 5;
// The first list entry.
inline constexpr std::int32_t kFirstEntry = 1;

class CTimerView : public view::CDBNodeView {
 public:
  ~CTimerView() override;
  void Init(const TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame, bool withLabels);
  void ReceiveEvent(vcore::TEvent* event) override;
  // Both lists anew for the compiler and frame; the shown string stays.
  virtual void UpdateTimers(qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame);
  virtual void SetTimerString(DWORD textHigh, const char* text);
  virtual void GetTimerString(DWORD textHigh, char* text);
  // The timer record's text form through SetTimerString, and back (the
  // record's divider, the number after a named timer, is kept).
  virtual void SetTimerInfo(qk_vinst::CTimerInfo& timerInfo);
  virtual void GetTimerInfo(qk_vinst::CTimerInfo& timerInfo);
  // "<none>" as offset when the timer is "<none>" or names a timer
  // instrument (nothing without a compiler).
  virtual void SetOffsetBox();
  std::string TimerString();

  qk_comp::CCompiler* Compiler = nullptr;
  vcont::CComboBox* TimerBox = nullptr;
  vcont::CComboBox* OffsetBox = nullptr;

 private:
  bool NamesTimerInstrument(const std::string& name);
  // A combo box's text trimmed; "<none>" with entry 1 when empty, else its
  // entry selected when there is one.
  void SettleBox(vcont::CComboBox* box);
  std::vector<std::unique_ptr<view::CView>> own_;
};

class CAccessLevelsView : public view::CDBNodeView {
 public:
  ~CAccessLevelsView() override;
  void Init(const TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The list from an access string; entry 1 selected and shown.
  void LoadAccessString(const std::string& text);
  // The boxes stored first; the ranges as an access string ("" for none).
  std::string AccessString();
  // The boxes' range checked; false after the message box.
  bool Validate();
  // A constant expression of a level; false with the message.
  bool ConstantLevel(const std::string& text, std::uint32_t& level, std::string& message);

  qk_comp::CCompiler* Compiler = nullptr;
  qk_expr::CStackFrame* StackFrame = nullptr;
  CExpressionBox* From = nullptr;
  CExpressionBox* To = nullptr;
  vcont::CListBox* List = nullptr;
  vcont::CButton* AppendButton = nullptr;
  vcont::CButton* RemoveButton = nullptr;
  std::int32_t Shown = 0;  // the entry the boxes show (from 1)
  // The text of the last refusal (also shown in the message box).
  std::string LastError;

 private:
  void LoadEntry(std::int32_t index);
  void StoreEntry();
  std::vector<std::unique_ptr<view::CView>> own_;
  bool hooked_ = false;
};

class CAccessPopUpBox : public CPropertyPopUpBox {
 public:
  void Init(const TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame);
  void CreatePopUpViews() override;
  void GetPropertyString(vdstr::TDStringA*& value) override;
  void SetPropertyString(const vdstr::TDStringA* value) override;
  virtual void SetAccessString(DWORD textHigh, const char* text);
  virtual bool GetAccessString(DWORD textHigh, char* text);
  ~CAccessPopUpBox() override;

  qk_comp::CCompiler* Compiler = nullptr;
  qk_expr::CStackFrame* StackFrame = nullptr;
  CAccessLevelsView* View = nullptr;
};

class CDataElementPopUpBox : public CPropertyPopUpBox {
 public:
  ~CDataElementPopUpBox() override;
  void Init(const TRect& rect, DWORD titleHigh, const char* title, DWORD noneLabelHigh, const char* noneLabel,
            qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame, DWORD typeMask, DWORD filter1,
            DWORD filter2, DWORD filter3, bool sorted);
  void ReceiveEvent(vcore::TEvent* event) override;
  void CreatePopUpViews() override;
  void GetPropertyString(vdstr::TDStringA*& value) override;
  void SetPropertyString(const vdstr::TDStringA* value) override;
  virtual void SetDataElement(DWORD textHigh, const char* text);
  virtual void GetDataElement(DWORD textHigh, char* text);
  virtual void SetIndexBox();

  char NoneLabel[256] = {};
  qk_comp::CCompiler* Compiler = nullptr;
  qk_expr::CStackFrame* StackFrame = nullptr;
  vcont::CStaticText* IndexLabel = nullptr;
  CExpressionBox* IndexBox = nullptr;
  vcont::CListBox* ElementList = nullptr;

 private:
  bool IsArrayElement(const std::string& name);
  std::unique_ptr<view::CDBNodeView> popUp_;
  std::vector<std::unique_ptr<view::CView>> own_;
};

}  // namespace qk_sdiv
