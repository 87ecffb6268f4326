// The environment's editor panes and its notification hub (namespace
// qke_com): CEditorPane is the base of every editor that shows the
// application's instruments (the graphics editor, the trees, the in-place
// edit pane), a dialog-box node view with thirty operations of its own;
// CGraphicsPane the graphics editor's base; CPaneListElem the window's
// entry of a registered pane. The window's Notify (code, data) does its
// own part and calls the pane operation of the code on every registered
// pane, in registration order, each once (see the codes below).
//
// Notification data: codes 1, 2, 10, 11, 100, 101 and 104 pass one
// pointer; 3 to 5, 103, 105 and 107 to 109 a TNotifyPair; 106 a
// TNotifyTriple; 110 a TNotifyInspectorRecord; 6 an optional pointer to
// the caller's go-on byte, which a veto clears; 7 to 9 and 12 nothing.
//
// Ownership: a pane registers itself in Init and stays registered for the
// window's life (the window's list is emptied when it ends); the window
// owns the list entries, never the panes. Instruments stay the core's.
// Threads: the GUI thread; the hub is re-entrant (a pane may call Notify
// from inside its operation).
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vcont.h"

namespace qk_vinst {
class CInstrument;
}
namespace qk_expr {
class CDataElementSection;
}

namespace qke_com {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CcomIDE;

// --- Notification codes (ncSaved 1 and ncOpened 2: file_services.h) ------------------------
enum : DWORD {
  ncRenamed = 3,          // (instrument, 0): its name changed
  ncInstrumentAdded = 4,  // (instrument, flags): kNewInstrumentPattern marks a new one
  ncInstrumentChanged = 5,
  ncInvalidate = 6,       // the structures go; data: the caller's go-on byte or 0
  ncBuildStarts = 7,
  ncBuildEnds = 8,
  ncBeforeGenerate = 9,
  ncReadSettings = 10,    // data: the settings scanner
  ncWriteSettings = 11,
  ncSettingsChanged = 12,
  ncElementChanged = 100,
  ncElementShown = 101,
  ncQueryElement = 102,   // OR-combined
  ncSelect = 103,         // (instrument, selection flags)
  ncInstrumentRemoved = 104,
  ncQueryPair = 105,      // OR-combined
  ncQueryTriple = 106,    // OR-combined
  ncElementRenamed = 107,
  ncElementMarked = 108,
  ncElementMarkedB = 109,
  ncOpenInspector = 110,  // data: TNotifyInspectorRecord
};
// Code 4's flags: AND kNewInstrumentMask = kNewInstrumentPattern marks a
// new instrument the user or a wizard placed; the other bits the window
// reads.
inline constexpr DWORD kNewInstrumentMask = 0x87;
inline constexpr DWORD kNewInstrumentPattern = 0x81;
inline constexpr DWORD kAddedInform = 1u << 0;      // the open inspector is told of the class
inline constexpr DWORD kAddedKeepSaved = 1u << 5;   // the structures stay saved
// A build of the visual structures announces each instrument it read with
// this bit: the structures stay saved, the in-place pane only registers
// the instrument's helper.
inline constexpr DWORD kAddedBuilding = kAddedKeepSaved;
inline constexpr DWORD kAddedMakeCurrent = 1u << 9; // made current in the trees
inline constexpr DWORD kAddedSelectB = 1u << 10;
inline constexpr DWORD kAddedSelectA = 1u << 11;
inline constexpr DWORD kAddedSelectC = 1u << 12;
// Code 5's flag: the open inspector is told as for code 4.
inline constexpr DWORD kChangedInform = 1u << 17;
// The selection flags code 103 carries for a new instrument.
inline constexpr DWORD kSelectNewC = 0x70080;
inline constexpr DWORD kSelectNewAB = 0x70008;
// The text buffer OnNotify4 and OnNotify5 receive, and its highest index.
inline constexpr DWORD kNotifyTextHigh = 31;

struct TNotifyPair {
  std::uintptr_t First = 0;
  std::uintptr_t Second = 0;
};
struct TNotifyTriple {
  std::uintptr_t First = 0;
  std::uintptr_t Second = 0;
  std::uintptr_t Third = 0;
};
class CEditorPane;
// Code 110's record (the edit-command update's notice): the instrument
// the pane's state names (null for none or several), the caller's value
// (0 for a plain selection change) and whether several are selected; the
// pane whose selection it describes (null: none).
struct TNotifyInspectorRecord {
  qk_expr::CDataElementSection* Element = nullptr;
  qk_vinst::CInstrument* Instrument = nullptr;
  BYTE First = 0;
  BYTE Second = 0;
  CEditorPane* Pane = nullptr;
};

// Commands the pane base gives out: the inspector, and the preferences
// page of a subject kind (without an instrument).
inline constexpr DWORD kCmActivate = 227;
inline constexpr DWORD kCmInspector = 3064;
inline constexpr DWORD kCmEditInPlace = 3065;
inline constexpr DWORD kCmSubjectPage = 3111;
// Object kinds ObjectCommand knows: a selection, a plain instrument, a
// text.
inline constexpr DWORD okSelection = 13;
inline constexpr DWORD okPlainInstrument = 10;
inline constexpr DWORD okText = 15;
// The data a text object gives the inspector: its kind and longest text.
inline constexpr DWORD kInspectorTextData = 3;
inline constexpr DWORD kInspectorTextHigh = 255;
// Subject kinds whose menu choice follows EditorOptions.
inline constexpr DWORD skMenuAboveVisualA = 6;
inline constexpr DWORD skMenuAboveVisualB = 7;
inline constexpr DWORD skMenuAboveTrees = 9;
// NotifyInspector's kinds.
inline constexpr DWORD ikModified = 4;
inline constexpr DWORD ikOwnerChanged = 0;
inline constexpr DWORD ikTimingChanged = 1;
inline constexpr DWORD ikAdded = 0;
inline constexpr DWORD ikRemoved = 1;
// The open inspector's notice that an instrument of its class came.
inline constexpr DWORD kInspectorClassAdded = 3;

class CEditorPane : public view::CDBNodeView {
 public:
  // Records the window and registers the pane with it (rect: the
  // subclass's).
  virtual void Init(const vcore::TRect& rect, CcomIDE* environment);
  virtual void OnNotify2(std::uintptr_t data) { (void)data; }
  virtual void OnNotify1(std::uintptr_t data) { (void)data; }
  virtual void OnNotify6() {}
  virtual void OnNotify7() {}
  virtual void OnNotify8() {}
  virtual void OnNotify9() {}
  virtual bool OnNotify4(std::uintptr_t first, std::uintptr_t second, DWORD high, char* text) {
    (void)first, (void)second, (void)high, (void)text;
    return true;
  }
  virtual bool OnNotify5(std::uintptr_t first, std::uintptr_t second, DWORD high, char* text) {
    (void)first, (void)second, (void)high, (void)text;
    return true;
  }
  // The instrument services' edit-command update: the outputs keep the
  // caller's values unless a pane sets them.
  virtual void QueryEditState(bool& edit, bool& container, bool& secondContainer, bool& inMainPanel,
                              qk_vinst::CInstrument*& instrument, bool& several) {
    (void)edit, (void)container, (void)secondContainer, (void)inMainPanel, (void)instrument, (void)several;
  }
  virtual void ConvertPosition(INT& x, INT& y) { (void)x, (void)y; }
  virtual void AddEditingView(view::CView* v) { (void)v; }
  virtual void RemoveEditingView(view::CView* v) { (void)v; }
  // Appends the selection, in selection order, as new CInstrListElem
  // entries to list, or with useDoubleList as new CInstrBListElem entries
  // to doubleList (the caller owns the elements): FALSE, no selection.
  virtual bool FillSelection(bool useDoubleList, vlist::CList* list, vlist::CBList* doubleList) {
    (void)useDoubleList, (void)list, (void)doubleList;
    return false;
  }
  virtual void OnNotify3(std::uintptr_t first, std::uintptr_t second) { (void)first, (void)second; }
  virtual void OnNotify10(std::uintptr_t data) { (void)data; }
  virtual void OnNotify11(std::uintptr_t data) { (void)data; }
  virtual void OnNotify12() {}
  virtual void OnNotify100(bool shown, std::uintptr_t data) { (void)shown, (void)data; }
  virtual bool OnNotify102(std::uintptr_t data) {
    (void)data;
    return false;
  }
  virtual void OnNotify103(std::uintptr_t first, std::uintptr_t second) { (void)first, (void)second; }
  virtual void OnNotify104(std::uintptr_t data) { (void)data; }
  virtual bool OnNotify105(std::uintptr_t first, std::uintptr_t second) {
    (void)first, (void)second;
    return false;
  }
  virtual bool OnNotify106(std::uintptr_t first, std::uintptr_t second, std::uintptr_t third) {
    (void)first, (void)second, (void)third;
    return false;
  }
  virtual void OnNotify107(std::uintptr_t first, std::uintptr_t second) { (void)first, (void)second; }
  virtual void OnNotify108(bool second, std::uintptr_t first, std::uintptr_t secondWord) {
    (void)second, (void)first, (void)secondWord;
  }
  virtual void OnNotify110(qk_vinst::CInstrument* instrument, BYTE first, BYTE second) {
    (void)instrument, (void)first, (void)second;
  }
  virtual void MarksChanged(DWORD value) { (void)value; }
  // The inspector that edits the instrument, when one does, shows its new
  // visual owner or its new timing.
  void OwnerChanged(qk_vinst::CInstrument* instrument);
  void TimingChanged(qk_vinst::CInstrument* instrument);
  // Activates the instrument: the inspector for a selection, 3111 without
  // an instrument, in-place editing where it applies, else the inspector
  // for the instrument (see editor_pane.cpp).
  virtual void ActivateInstrument(DWORD command, qk_vinst::CInstrument* instrument, DWORD objectKind,
                                  DWORD subjectKind, const char* text, bool forced, vcore::TEvent* event);
  // The pop-up command of an object: the menu or command 227, carried out
  // (227, 3064, 3065 through ActivateInstrument) or posted to the window.
  virtual void ObjectCommand(bool firstFlag, bool secondFlag, bool invert, qk_vinst::CInstrument* instrument,
                             DWORD objectKind, DWORD item, DWORD subjectKind, const char* text,
                             vcore::TEvent* event);

  // A new list filled by FillSelection (the caller frees the list and its
  // elements); the answer is FillSelection's.
  bool GetSelection(vlist::CList*& list);
  // Tells the compiler's open inspector when it edits the instrument.
  void NotifyInspector(qk_vinst::CInstrument* instrument, DWORD kind);
  // The inspector learns of a changed, added or removed instrument.
  void InstrumentModified(qk_vinst::CInstrument* instrument);
  void InstrumentAdded(qk_vinst::CInstrument* instrument);
  void InstrumentRemoved(qk_vinst::CInstrument* instrument);

  CcomIDE* Environment = nullptr;
  DWORD Words[3] = {};
};

// FillSelection's one step: the instrument appended as a new element to
// the list of the kind asked for (a missing list takes nothing).
void AppendSelected(qk_vinst::CInstrument* instrument, bool useDoubleList, vlist::CList* list,
                    vlist::CBList* doubleList);

class CGraphicsPane : public CEditorPane {
 public:
  void Init(const vcore::TRect& rect, CcomIDE* environment) override;
  bool GraphicsFirst = false;
  bool GraphicsSecond = false;
};

// The window's entry of a registered pane.
class CPaneListElem : public vlist::CListElem {
 public:
  CEditorPane* Pane = nullptr;
};

}  // namespace qke_com
