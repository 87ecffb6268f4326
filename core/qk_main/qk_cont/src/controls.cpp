// The panel controls: each answers the context kinds of its table from the
// slots the instrument set and leaves every other kind to the framework;
// the count box reads its text as a number, the icon button tells its
// owner about presses and releases, and the list and combo boxes hand their
// contexts on to the panes and lists they make.
#include "qk_cont/controls.h"

#include <iterator>

#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/view.h"

namespace qk_cont {

// Stops at the first row with the kind, even when its slot is null, so a second row for the same
// kind would never be reached. Slot numbers are not checked against the array; each table must use
// the numbers of the class whose Contexts are passed.
vgr::TGContext* SlotContext(const TKindSlot* table, std::size_t rows, vgr::TGContext* const* slots,
                            std::uint32_t kind) {
  for (std::size_t i = 0; i < rows; ++i)
    if (table[i].Kind == kind) return slots[table[i].Slot];
  return nullptr;
}

namespace {

// Takes the number of rows from the array itself, so a row added to a table is searched without
// any count to keep in step.
template <std::size_t N>
vgr::TGContext* Pick(const TKindSlot (&table)[N], vgr::TGContext* const* slots, std::uint32_t kind) {
  return SlotContext(table, N, slots, kind);
}

using namespace vcont;

// The slot numbers are plain integers once stored, so the compiler does not notice a number taken
// from another class's enum.
constexpr TKindSlot kValueBarKinds[] = {{gckBar, CQKValueBar::slBar},
                                        {gckThumb, CQKValueBar::slThumb},
                                        {gckRaisedPressed, CQKValueBar::slPressed},
                                        {gckRaised, CQKValueBar::slRaised}};
// Raised parts and the thumb share the frame slot, so setting that one context changes both.
constexpr TKindSlot kCountBoxKinds[] = {{gckField, CQKCountBox::slField},
                                        {gckSelected, CQKCountBox::slSelected},
                                        {gckRaised, CQKCountBox::slFrame},
                                        {gckThumb, CQKCountBox::slFrame},
                                        {gckRaisedPressed, CQKCountBox::slPressed}};
// Serves both the tool button and the icon button. This works because slUp and slPressed have the
// same values, 0 and 1, in both classes; if one enum is reordered, that class needs its own table.
constexpr TKindSlot kToolButtonKinds[] = {{gckToolButton, CQKToolButton::slUp}, {gckToolButtonPressed, CQKToolButton::slPressed}};
constexpr TKindSlot kRadioKinds[] = {{gckRadio, CQKRadioButton::slUp}, {gckRadioPressed, CQKRadioButton::slPressed}};
constexpr TKindSlot kCheckKinds[] = {{gckCheck, CQKCheckBox::slUp}, {gckCheckPressed, CQKCheckBox::slPressed}};
// In the pane a field is drawn with the items context, whereas the list box and the combo box
// answer the same kind with their selected context.
constexpr TKindSlot kListPaneKinds[] = {{gckList, CQKListPane::slItems},
                                        {gckField, CQKListPane::slItems},
                                        {gckSelected, CQKListPane::slSelected}};
constexpr TKindSlot kListBoxKinds[] = {{gckList, CQKListBox::slItems},
                                       {gckField, CQKListBox::slSelected},
                                       {gckSelected, CQKListBox::slSelected}};
// The seven kinds share four slots; the thumb goes with the pressed context here, not with the
// raised one as in the count box.
constexpr TKindSlot kComboKinds[] = {{gckList, CQKComboBox::slItems},
                                     {gckField, CQKComboBox::slSelected},
                                     {gckSelected, CQKComboBox::slSelected},
                                     {gckDropFrame, CQKComboBox::slDropFrame},
                                     {gckRaised, CQKComboBox::slDropFrame},
                                     {gckRaisedPressed, CQKComboBox::slPressed},
                                     {gckThumb, CQKComboBox::slPressed}};
constexpr TKindSlot kEditKinds[] = {{gckField, CQKEditBox::slField}, {gckSelected, CQKEditBox::slSelected}};

}  // namespace

// Each class: its slot for a kind of its table, else the framework's answer.
#define QK_CONTEXT_ANSWER(Class, Base, table)                               \
  vgr::TGContext* Class::GetPGContext(std::uint32_t kind) {                 \
    if (vgr::TGContext* gc = Pick(table, Contexts, kind)) return gc;       \
    return Base::GetPGContext(kind);                                       \
  }

// The slots are looked up at every request, so a context set later is used from the next request
// on. The fallback names the base class explicitly; an unqualified call would come back to the
// same method without end.
QK_CONTEXT_ANSWER(CQKValueBar, vcont::CValueBar, kValueBarKinds)
QK_CONTEXT_ANSWER(CQKCountBox, vcont::CCountBox, kCountBoxKinds)
QK_CONTEXT_ANSWER(CQKIconButton, vtool::CToolButton, kToolButtonKinds)
QK_CONTEXT_ANSWER(CQKRadioButton, vcont::CRadioButton, kRadioKinds)
QK_CONTEXT_ANSWER(CQKCheckBox, vcont::CCheckBox, kCheckKinds)
QK_CONTEXT_ANSWER(CQKListPane, vcont::CListPane, kListPaneKinds)
QK_CONTEXT_ANSWER(CQKListBox, vcont::CListBox, kListBoxKinds)
QK_CONTEXT_ANSWER(CQKComboBox, vcont::CComboBox, kComboKinds)
QK_CONTEXT_ANSWER(CQKToolButton, vtool::CToolButton, kToolButtonKinds)
QK_CONTEXT_ANSWER(CQKEditBox, vcont::CEditBox, kEditKinds)

#undef QK_CONTEXT_ANSWER

// --- Count box ------------------------------------------------------------------------------------

bool CQKCountBox::ValidateText() {
  // One byte more than the longest text, for the terminator.
  char text[kCountBoxTextHigh + 1] = "";
  rtbase::StrAssign(kCountBoxTextHigh, text, std::uint32_t(Text().size()), Text().c_str());
  bool ok = false;
  // Only the ok flag matters; the number itself is dropped.
  rtbase::StrToReal(rtbase::StrLength(kCountBoxTextHigh, text), text, ok);
  return ok;
}

// --- Icon button ------------------------------------------------------------------------------------

CQKIconButton::CQKIconButton() { Options |= view::ofSelectable; }

void CQKIconButton::Init(const vcore::TRect& rect, vgr::TIcon icon, vgr::TIcon greyIcon, std::uint32_t command,
                         const char* help) {
  vtool::CToolButton::Init(rect, icon, greyIcon, command, help);
  // Set again after the base Init, which does not leave the button selectable; the mark from the
  // constructor alone would not be enough.
  Options |= view::ofSelectable;
}

// The selection is marked as on a push button, not as on a tool button.
void CQKIconButton::PaintViewSelect() {
  if (IsSelected()) vcont::PaintButtonSelection(Rect.w, Rect.h);
}

namespace {

// Calls the owner directly, so the owner has handled the command when this returns; a button
// without an owner tells nobody. Data carries the button, by which an owner of several can tell
// them apart. The event lives on the stack and must not be kept by the receiver.
void TellOwner(view::CView* button, std::uint32_t command) {
  if (!button->Owner) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evBroadcast;
  ev.Code = command;
  ev.Data = button;
  ev.Target = button->Owner;
  button->Owner->ReceiveEvent(&ev);
}

}  // namespace

void CQKIconButton::Press() {
  // The base goes first, so the owner hears of the press only after the tool button has done its
  // own part; Release keeps the same order.
  vtool::CToolButton::Press();
  TellOwner(this, cmIconButtonPressed);
}

void CQKIconButton::Release() {
  vtool::CToolButton::Release();
  TellOwner(this, cmIconButtonReleased);
}

// The base method is left out on purpose: calling it too would also send the command into the
// window.
void CQKIconButton::Fire() { TellOwner(this, Command); }

// --- List and combo boxes ---------------------------------------------------------------------------

void CQKListBox::CreateListBox() {
  // A pane that already exists is kept with its contexts. A new one copies the box's slots at this
  // moment, so slots set on the box afterwards do not reach it.
  if (!Pane) {
    auto* pane = new CQKListPane;
    pane->Init(vcore::TRect{});
    pane->Contexts[CQKListPane::slSelected] = Contexts[slSelected];
    pane->Contexts[CQKListPane::slItems] = Contexts[slItems];
    Pane = pane;
    // The pane is stored and registered before the base method runs, so that the base finds this
    // pane in place.
    RegisterFirst(pane);
  }
  vcont::CListBox::CreateListBox();
}

void CQKComboBox::CreateComboBox() {
  if (!List) {
    auto* list = new CQKListBox;
    // The slots are filled before Init and before the list makes its pane, because CreateListBox
    // copies them into the pane only once.
    list->Contexts[CQKListBox::slSelected] = Contexts[slSelected];
    list->Contexts[CQKListBox::slItems] = Contexts[slItems];
    list->Init(vcore::TRect{});
    List = list;
  }
  vcont::CComboBox::CreateComboBox();
}

void CQKComboBox::ListUpdated() {
  // Repeated at every update, so a changed slot reaches the pane here although the copies made at
  // creation stay as they were. A null slot is passed on as null.
  if (List && List->Pane) List->Pane->PGContext = Contexts[slSelected];
  vcont::CComboBox::ListUpdated();
}

void Init_() {
  static bool done = false;
  if (done) return;
  // Set before the calls, so a nested call returns at once. The flag has no lock and relies on use
  // from one thread.
  done = true;
  // The graphics and view modules are set up ahead of the two control modules that build on them.
  vgr::Init_();
  view::Init_();
  vcont::Init_();
  vtool::Init_();
}

}  // namespace qk_cont
