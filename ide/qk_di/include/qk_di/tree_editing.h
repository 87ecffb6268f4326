// Editing the data inspector's tree in place (namespace qk_di): the two
// editors that name an item over its text, run modally until they are
// accepted or cancelled, and the texts of the tree's editing operations.
// The operations themselves (naming, inserting, deleting and adding
// sections, elements, modules, drivers and procedures) are members of
// CDataInspector (qk_di/inspector.h) and live in tree_editing.cpp.
//
// CInPlaceNameBox: an edit box over an item's text that refuses the
// separators of qk_dicom::cSeparatorsAndDelimiters and a leading digit,
// and grows with its text up to the room the tree gives it. Enter or a
// left press outside it accepts; Escape or the right button cancels.
//
// CInPlaceSectionBox: a combo box of the eight section keywords with the
// core's section icons. Enter or choosing a line accepts; Escape, the
// right button or a press outside it cancels.
//
// Ownership: the editors are the caller's (made on the stack for one
// run); the tree they run over is borrowed. Threads: the GUI thread.
// Errors: none; a cancelled run answers cmCancel.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "views/vcont.h"
#include "views/vtreeview.h"

namespace qk_di {

using qk::DWORD;

// Watches the mouse while an in-place editor runs (an event hook): the
// right button anywhere cancels, the left button outside the editor ends
// the run with outsideCommand; a line chosen in the editor accepts.
class CInPlaceGuard : public view::CEventHandler {
public:
  view::CView* editor = nullptr;
  std::uint32_t outsideCommand = vcore::cmOK;
  void ReceiveEvent(vcore::TEvent* event) override;
};

class CInPlaceNameBox : public vcont::CEditBox {
public:
  // The longest name the box takes.
  static constexpr std::uint32_t kNameHigh = 63;
  // rect: where the box starts; room: the widest it may grow to.
  void Init(const vcore::TRect& rect, const std::string& text, std::int32_t room);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The width a text asks for: its width and twice that of "W".
  std::int32_t WidthFor(const std::string& text) const;
  // FALSE while the text begins with a digit.
  bool Valid() const;

protected:
  void EnterPressed() override;
  bool Accepts(char c, std::uint32_t at) override;

private:
  void Fit();
  std::int32_t startWidth_ = 0;
  std::int32_t room_ = 0;
};

class CInPlaceSectionBox : public vcont::CComboBox {
public:
  // The box's lines: the keywords of data element kinds 2 to 9.
  static constexpr DWORD kLines = 8;
  static constexpr DWORD kFirstKind = 2;
  // style: the combo style of the inspector's settings (with the
  // list-only bits when it drops a list only); dek: the line chosen first.
  void Init(const vcore::TRect& rect, std::uint32_t style, DWORD dek);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The data element kind of the chosen line (2 to 9).
  DWORD ChosenKind() const;
  // The narrowest the box may be: "alarm_and_archive" and two icons.
  static std::int32_t MinimumWidth();
};

// Runs an in-place editor over the tree until it ends: cmOK when
// accepted, cmCancel otherwise. The editor's rectangle is given in the
// tree's coordinates; it runs in front of the tree, in the tree's owner.
// A left press outside it ends the run with outsideCommand.
std::uint32_t RunInPlace(vcont::CTreeViewer* tree, view::CView* editor,
                         std::uint32_t outsideCommand);

} // namespace qk_di

namespace qk_di_ {

// The texts of the tree's editing operations.
extern const char (&_NewProcedure)[17];
extern const char (&_CannotCreateElement)[30];
extern const char (&_CannotCreateSection)[29];
extern const char (&_UnknownSection)[21];
extern const char (&_CannotDeleteDriverWithChannels)[58];
// The question's middle parts by the kind of the item deleted.
extern const char (&_DeleteModule)[15];
extern const char (&_DeleteDriver)[17];
extern const char (&_DeleteSection)[15];
extern const char (&_DeleteElement)[24];
extern const char (&_DeleteProcedure)[19];
extern const char (&_DeleteOther)[9];

} // namespace qk_di_
