// The group change dialog "Změna skupiny" and the module starts of vi_dlg
// and vi_dlg_.
#include "vi_dlg/groupchange.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_comp/module.h"
#include "qk_data/module.h"
#include "qk_db/server.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_sdi/module.h"
#include "qk_sdiv/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "utilkit/rect.h"
#include "vchart/init.h"
#include "vchtool/chtool.h"
#include "vi_dlg/names.h"
#include "vi_dlg/texts.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/vwin.h"
#include "views/vwin_module.h"
#include "vi_dlg/answerwindow.h"
#include "vi_dlg/duration.h"

namespace vi_dlg {

namespace {

constexpr char kChangeViewerSection[] = "data_viewer";
constexpr char kChangeCommonSection[] = "common";
// Unscaled sizes, passed through ScaledRect. The buttons start 80 from the right edge and are 70
// wide, which leaves 10 beside them; Cancel at 40 leaves 6 below OK, which ends at 10 + 24 = 34.
constexpr INT kChangeMargin = 5;
constexpr INT kComboFromRight = 90;
constexpr INT kComboHeight = 20;
constexpr INT kChangeButtonsFromRight = 80;
constexpr INT kChangeButtonWidth = 70;
constexpr INT kChangeButtonHeight = 24;
constexpr INT kChangeOKY = 10;
constexpr INT kChangeCancelY = 40;
constexpr DWORD kGroupNameHigh = 63;

// Looks up a text and splits the result: the string is returned, the position of the hot character
// goes out through hotPos. Only the button captions make use of the position.
std::string ChangeText(const char* section, const char* key, const char* fallback, std::int32_t& hotPos) {
  TRunText t = RunText(section, key, fallback);
  hotPos = t.HotPos;
  return t.Text;
}

class CGroupChangeDialog : public CAnswerWindow {
 public:
  // Creates the window, fits it to the client size, then fills the body with the label, the group
  // box and the two buttons. The number is the group to preselect.
  void Build(vchart::CGroupList* groups, DWORD number) {
    INT cw = kGroupChangeWidth, ch = kGroupChangeHeight;
    utilkit::ScaleToDisplay(cw, ch);
    INT w = cw, h = ch;
    // Init wants the outer size, so it is derived here from the client size. FitClientSize then
    // settles the client area, which the body fills exactly.
    vcore::AdjustWindowSize(w, h, true, false, false);
    std::int32_t hot = -1;
    const std::string title = ChangeText(kChangeViewerSection, "_GroupChange", "Změna skupiny"_cz, hot);
    vwin::CWindow::Init(view::TRect{0, 0, w, h}, kGroupChangeStyle, title.c_str());
    FitClientSize(*this, cw, ch);
    Options |= view::ofStayOnTop;
    // The dialog body takes Enter (OK), Escape (Cancel) and Tab.
    Body.Init(view::TRect{0, 0, cw, ch});
    Register(&Body);
    const std::string label = ChangeText(kChangeViewerSection, "_Group", "Skupina: "_cz, hot);
    const INT labelH = vgr::GetTextD(vgr::DefaultFont());
    Groups.Init(ScaledRect(kChangeMargin, kChangeMargin + labelH + kChangeMargin, kGroupChangeWidth - kComboFromRight, kComboHeight),
                vcont::CComboBox::kListOnly | 1);
    char name[kGroupNameHigh + 1] = {};
    // Strings go in by list order, which ties an index in the box to a group number. A null list
    // leaves the box empty.
    for (vlist::CListElem* e = groups != nullptr ? groups->first : nullptr; e != nullptr; e = e->next) {
      vchtool::SetText(name, vchart::GroupOf(e)->Name);
      // An unnamed group still needs a visible line, so it is shown under the substitute name.
      Groups.AddString(name[0] != 0 ? name : kNoName);
    }
    Groups.ListUpdated();
    // The group number serves directly as the box index, and ExecGroupChangeDialog reads it back
    // the same way. Sorting or filtering the strings would break that link.
    Groups.SetSelIndex(INT(number));
    // The label is given the group box as its partner, so the box is set up before it.
    Label.Init(ScaledRect(kChangeMargin, kChangeMargin, kGroupChangeWidth - kComboFromRight, labelH), label.c_str(), &Groups);
    Body.Register(&Label);
    Body.Register(&Groups);
    std::int32_t okHot = -1, cancelHot = -1;
    const std::string ok = ChangeText(kChangeCommonSection, "_OK", vmsg::_OK, okHot);
    const std::string cancel = ChangeText(kChangeCommonSection, "_Cancel", vmsg::_Cancel, cancelHot);
    OK.Init(ScaledRect(kGroupChangeWidth - kChangeButtonsFromRight, kChangeOKY, kChangeButtonWidth, kChangeButtonHeight), ok.c_str(),
            vcore::cmOK, true);
    OK.SetHotPos(okHot);
    Cancel.Init(ScaledRect(kGroupChangeWidth - kChangeButtonsFromRight, kChangeCancelY, kChangeButtonWidth, kChangeButtonHeight), cancel.c_str(),
                vcore::cmCancel);
    Cancel.SetHotPos(cancelHot);
    OK.Resize = Cancel.Resize = view::rsLeft;
    Body.Register(&OK);
    Body.Register(&Cancel);
    Groups.Select();
  }
  void BeforeExec() override {
    // Once the dialog is on the screen: its title on the desktop, the keys
    // in the group box.
    SetWinTitle(std::string(WinTitle()).c_str());
    Body.Select();
    Groups.Select();
  }
  // The group box's list, when down, takes Enter and Escape itself.
  bool ListDown() const override { return Groups.Dropped(); }
  void Done() override {
    // Children go before the body and the window, in the reverse of their registration. The casts
    // give the list a single element type, which the loop needs to deduce it.
    for (view::CView* v : {static_cast<view::CView*>(&Cancel), static_cast<view::CView*>(&OK),
                           static_cast<view::CView*>(&Groups), static_cast<view::CView*>(&Label),
                           static_cast<view::CView*>(&Body)})
      v->Done();
    vwin::CWindow::Done();
  }

  view::CDBNodeView Body;
  vcont::CSelectableText Label;
  vcont::CComboBox Groups;
  vcont::CButton OK;
  vcont::CButton Cancel;
};

}  // namespace

// Returns the placed rectangle by value. The anchor's height plays no part: the dialog's top goes
// to the anchor's top, not below it.
view::TRect GroupChangePlace(const view::TRect& anchor, INT width, INT height) {
  view::TRect at;
  PlaceRectOnScreen(at, anchor.x, anchor.y, anchor.w, width, height);
  return at;
}

// Changes groupNumber only when the dialog ends with OK and a group is selected. Cancel, or no
// owner to run under, returns false and leaves the number alone.
bool ExecGroupChangeDialog(view::CNodeView* owner, DWORD& groupNumber, const view::TRect& anchor,
                           vchart::CGroupList* groups, void* spare) {
  (void)spare;
  if (owner == nullptr) owner = view::PBackground;
  if (owner == nullptr) return false;
  CGroupChangeDialog dialog;
  dialog.Build(groups, groupNumber);
  // The size comes from the built dialog, because Build derives it from the display scale and the
  // window frame. Placing it therefore has to follow Build.
  const view::TRect at = GroupChangePlace(anchor, dialog.Rect.w, dialog.Rect.h);
  dialog.MoveView(at.x, at.y);
  const bool ok = owner->RunModal(&dialog, view::rmAsIs) == vcore::cmOK;
  // Indices of zero and below do not name a group, so the old number stays even though the
  // function returns true. The index must be read before Done takes the box down.
  if (ok && dialog.Groups.GetSelIndex() > 0) groupNumber = DWORD(dialog.Groups.GetSelIndex());
  dialog.Done();
  return ok;
}

namespace {
// An optional extra start, run by Init_ at a fixed place in its sequence. Null means that there is
// none.
void (*gIconModuleStart)() = nullptr;
}

// Has to be called before the first Init_, which reads the pointer once. A later call has no
// effect on the start.
void SetIconModuleStart(void (*start)()) { gIconModuleStart = start; }

void Init_() {
  static int calls = 0;
  // The counter rises before any module is started, so a nested call that comes back here returns
  // at once instead of starting the sequence again.
  if (calls++ > 0) return;
  vgr::Init_();
  vdata::Init_();
  vcore::Init_();
  view::Init_();
  vwin::Init_();
  vcont::Init_();
  vtool::Init_();
  vdlg::Init_();
  qk_db::Init_();
  qk_comp::Init_();
  qk_desc::Init_();
  qk_vinst::Init_();
  qk_data::Init_();
  qk_sdi::Init_();
  qk_main::Init_();
  qk_attr::Init_();
  qk_tool::Init_();
  qk_sdiv::Init_();
  vcolor::Init_();
  vchtool::Init_();
  vchart::Init_();
  // Runs after the chart modules and before the remaining ones, so the hook may rely on the
  // modules started above it.
  if (gIconModuleStart != nullptr) gIconModuleStart();
  vdate::Init_();
  vstock::Init_();
  qk_keyw::Init_();
  vi_dlg_::Init_();
}

}  // namespace vi_dlg

namespace vi_dlg_ {

void Init_() {
  static int calls = 0;
  // Has its own counter, so this module can be started alone or through vi_dlg::Init_, in either
  // order.
  if (calls++ > 0) return;
  vgr::Init_();
}

}  // namespace vi_dlg_
