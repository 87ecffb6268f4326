// The inspector host (namespace qke_com): CInspectorHost is the invisible
// view of the environment window that opens, re-uses and closes the
// compiler's one instrument inspector, hands the place, state and panes of
// the last inspector to the next, marks the instruments of the inspected
// selection, and receives the inspector's events (803 changes applied,
// 804 closed, 832 and 833 help for the class).
//
// The inspector's window state word, as the host reads it: bit 0 the
// window is maximized, bit 1 it is minimized, bit 4 it stays on top. Its
// four panes are the tool box, the vertical tool box, the menu bar and the
// status bar; commands 57, 58, 56 and 59 switch them, 40 the stay-on-top
// flag.
//
// A marked instrument has kInspectedMark set in its editor flag word (the
// instrument's Reserved word, which the editors read).
//
// Ownership: the window creates the host, initialises it with an empty
// rectangle and ends it (Done). The host owns the elements of its three
// lists, never the instruments they point to; the list handed to the
// compiler's ActivateInspector is a copy the inspector then owns. The
// inspector is the compiler's.
// Threads: the GUI thread. Errors: an inspector that refuses to close
// (unsaved or invalid input) makes OpenInspector and CloseInspector answer
// FALSE and stays open and unchanged.
#pragma once

#include "qk/types.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace qk_vinst {
class CInstrument;
class CInspector;
}  // namespace qk_vinst

namespace qke_com {

using qk::BYTE;
using qk::DWORD;

class CcomIDE;

// The mark of an inspected instrument in its editor flag word.
inline constexpr DWORD kInspectedMark = 1u << 3;
// Bits of the inspector's window state word.
enum : DWORD {
  iwMaximized = 1u << 0,
  iwMinimized = 1u << 1,
  iwStayOnTop = 1u << 4,
};
inline constexpr DWORD kInspectorPanes = 4;
// The commands that switch the four panes, and the stay-on-top flag
// (sent with the window's command kind).
inline constexpr std::uint32_t kPaneCommands[kInspectorPanes] = {57, 58, 56, 59};
inline constexpr std::uint32_t kCmInspectorStayOnTop = 40;
// The program's icon given to every inspector, and its two sizes.
inline constexpr std::uint32_t kInspectorIconId = 105;
inline constexpr int kInspectorIconLarge = 32;
inline constexpr int kInspectorIconSmall = 16;
// The compiler's update that takes a class's default instrument out of
// the module once it has been written.
inline constexpr DWORD kRemoveDefaultInstrument = 0x20000;

// The instrument's editor flag word.
DWORD& EditorFlags(qk_vinst::CInstrument* instrument);
// The inspector's window state word (the bits above).
DWORD InspectorWindowState(const qk_vinst::CInspector* inspector);

class CInspectorHost : public view::CView {
 public:
  CInspectorHost() = default;
  ~CInspectorHost() override;

  // The remembered state, from the settings section "inspector" until the
  // first inspector closes.
  vcom::CRect SavedRect;
  DWORD Mode = 0;
  BYTE Maximized = 0;
  BYTE WindowFlag = 1;
  BYTE PaneVisible[kInspectorPanes] = {1, 1, 1, 1};
  BYTE DefaultMode = 0;
  // Set once an inspector's state has been remembered: the settings then
  // take the remembered state when they are written.
  bool Remembered = false;
  // Default instruments whose inspector closed (dropped at the next
  // exception event), and the marked instruments (qk_comp::CInstrListElem).
  vlist::CList Pending;
  vlist::CList VisualMarks;
  vlist::CList TimingMarks;
  // The window (set by its creator).
  CcomIDE* Environment = nullptr;

  // OpenInspector (list, FALSE, select); with a data kind other than 0 the
  // inspector is then given the data to edit.
  void InspectList(vlist::CList* list, bool select, DWORD dataKind = 0, DWORD dataLength = 0,
                   void* data = nullptr);
  void InspectInstrument(qk_vinst::CInstrument* instrument, bool select, DWORD dataKind = 0, DWORD dataLength = 0,
                         void* data = nullptr);
  // The inspector for a template of the class with its defaults, whose
  // applied changes become the class's default instrument.
  void InspectNewInstrument(DWORD classIndex);
  // The inspector for the list (CInstrListElem entries, the caller's): the
  // open one when it shows the same instruments in the same order, else a
  // new one; FALSE when the open one refuses to close or none can be made.
  bool OpenInspector(vlist::CList* list, bool isNew, bool select);
  // Asks the open inspector to close (keep: it stays open after agreeing);
  // FALSE when it refuses. TRUE without an inspector.
  bool CloseInspector(bool keep);
  // A stop closes the open inspector without a question: its changes are
  // applied first, so that the document holds them; FALSE when they could
  // not be (they are dropped then). TRUE without an inspector.
  bool CloseInspectorForStop();
  void RememberInspectorState();
  // The marks of the list's containers (and everything below them), or of
  // its timing instruments (and everything they time); the earlier marks
  // of the same kind go first.
  void MarkVisualTree(vlist::CList* list);
  void MarkTimedTree(vlist::CList* list);
  // The same from the open inspector's own instruments (timed: the timing
  // form); nothing without an inspector.
  void RemarkFromInspector(bool timed);
  void ReplaceInstrument(qk_vinst::CInstrument* old, qk_vinst::CInstrument* replacement);
  void RemoveInstrument(qk_vinst::CInstrument* instrument);
  // RemoveInstrument for the instrument and everything below it (it is
  // about to be destroyed).
  void RemoveSubtree(qk_vinst::CInstrument* instrument);
  // An instrument about to leave the application: its marks (and those
  // below it) go, and an open inspector that edits it closes without
  // asking (its input has nothing left to apply to).
  void ForgetInstrument(qk_vinst::CInstrument* instrument);
  // Empties both marked lists, the marks taken off (the structures go).
  void ClearMarks();

  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;

 private:
  bool CreateInspector(bool isNew, bool select, vlist::CList* list, view::CEventHandler* receiver);
  qk_vinst::CInspector* Open() const;
  void UpdateDefaultInstrument(qk_vinst::CInstrument* instrument);
  vgr::TIcon icon_ = nullptr;
};

}  // namespace qke_com
