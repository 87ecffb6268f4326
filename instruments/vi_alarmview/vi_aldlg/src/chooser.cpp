// The element chooser of the inspector's data element cells
// (vi_aldlg/chooser.h).
#include "vi_aldlg/chooser.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_expr/engine.h"
#include "qk_tool/literals.h"
#include "rtbase/str.h"
#include "utilkit/rect.h"
#include "vchtool/chtool.h"
#include "vi_dlg/names.h"
#include "vi_dlg/texts.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmsg.h"

namespace vi_alarmview {

namespace {

// Offers the alarm list elements as a tree in a modal window and hands the picked name back
// through the caller's buffer. ExecElementChooser builds the window, places it beside the cell and
// runs it; Exec repeats the modal run until GetChosenName can form a name or the user gives up.
// SelectName and GetChosenName are counterparts: one turns a name into a tree selection, the other
// turns the selection into a name, and both map elements without a section to the kNoName branch.
// The cell editors at the end connect this to the inspector, one by browsing through the chooser,
// the other by listing the model's groups.
constexpr DWORD kChooserStyle = 0xB03;
constexpr INT kChooserMargin = 5;
constexpr INT kChooserButtonsFromRight = 75;
constexpr INT kChooserButtonWidth = 70;
constexpr INT kChooserButtonHeight = 24;
constexpr INT kChooserOKY = 10, kChooserCancelY = 40;
constexpr INT kChooserTreeFromRight = 85;
constexpr DWORD kChooserClose = 33;
constexpr char kAllElements[] = ".*";

// Walks the engine's alarm sections and compares names exactly. Without an engine nothing is
// known, so GetChosenName then refuses a whole branch.
bool SectionKnown(qk_expr::CExpressionEngine* engine, const std::string& name) {
  if (engine == nullptr) return false;
  qk_expr::TSectionParseData cursor;
  qk_expr::CIdSection* section = nullptr;
  for (bool s = engine->GetFirstSectionOfKind(cursor, qk_expr::ssGlobalTree, kAlarmSectionKind, kAlarmSectionAny,
                                              kAlarmSectionNone, kAlarmSectionAll, section);
       s && section != nullptr; s = engine->GetNextSectionOfKind(cursor, section)) {
    char text[vi_dlg::kSectionNameHigh + 2] = {};
    section->GetName(vi_dlg::kSectionNameHigh, text, true);
    if (name == text) return true;
  }
  return false;
}

}  // namespace

// A leaf "P1" under "Pumps" gives "Pumps.P1", the branch itself gives "Pumps.*". The name is
// emptied first, so a false result leaves an empty string, not the previous choice. The buffer
// needs high + 1 bytes.
bool GetChosenName(CElementTreeView& tree, DWORD high, char* name) {
  name[0] = 0;
  COutlineView* view = tree.View;
  COutlineItem* item = view != nullptr ? view->CurrentItem : nullptr;
  if (item == nullptr) return false;
  std::string text = item->Text;
  if (item->HasChildren()) {
    // A branch stands for all elements of a section, so it counts only when the engine knows a
    // section of that name.
    if (!SectionKnown(tree.Engine, text)) return false;
    text += kAllElements;
  } else {
    COutlineItem* parent = nullptr;
    if (!view->GetParentItem(item, parent) || parent == nullptr) return false;
    // An element of the kNoName branch keeps its bare name; the branch text is a label and must
    // not get into the result.
    if (parent->Text != vi_dlg::kNoName) text = parent->Text + "." + text;
  }
  rtbase::StrAssign(high, name, DWORD(text.size()), text.c_str());
  return true;
}

// Searches depth first, but enters only branches whose text equals the section, and compares a
// leaf's section with its direct parent alone. Parents are expanded on the way back from a match,
// so the item found is not hidden in a closed branch. On failure found stays untouched.
bool FindItem(const char* section, const char* element, vlist::CListElem* cursor, COutlineItem* parent,
              COutlineItem*& found) {
  for (vlist::CListElem* e = cursor; e != nullptr; e = e->next) {
    COutlineItem* item = OutlineItemOf(e);
    if (item->HasChildren()) {
      if (item->Text == section && FindItem(section, element, item->Children->first, item, found)) {
        if (parent != nullptr) parent->SetExpanded(true);
        return true;
      }
      continue;
    }
    const std::string parentText = parent != nullptr ? parent->Text : std::string();
    if (item->Text == element && parentText == section) {
      if (parent != nullptr) parent->SetExpanded(true);
      found = item;
      return true;
    }
  }
  return false;
}

// Closes the top-level branches first, so that of these only the one holding the name ends up
// open. A name that is not found leaves the view's current item as it was.
void SelectName(CElementTreeView& tree, const char* name) {
  if (tree.View == nullptr || tree.Items == nullptr) return;
  for (vlist::CListElem* e = tree.Items->first; e != nullptr; e = e->next) OutlineItemOf(e)->SetExpanded(false);
  char section[vi_dlg::kSectionNameHigh + 1] = {}, element[vi_dlg::kEntryNameHigh + 1] = {};
  vchtool::SplitQualifiedName(name != nullptr ? name : "", sizeof section - 1, section, sizeof element - 1, element);
  // A name without a section is an element of an unnamed section.
  if (section[0] == 0) rtbase::StrAssign(sizeof section - 1, section, DWORD(std::strlen(vi_dlg::kNoName)), vi_dlg::kNoName);
  COutlineItem* found = nullptr;
  if (FindItem(section, element, tree.Items->first, nullptr, found)) {
    // The expanded flags were changed on the items themselves, so the view has to recount before
    // it selects and scrolls.
    tree.View->Recount();
    tree.View->SelectItem(found);
    tree.View->RevealCurrent();
  } else {
    tree.View->Recount();
  }
}

// Prefers the place right below the cell. With a cell at y 500, 20 high, a window 300 high and a
// screen of 768, 520 + 300 passes the edge, so the window goes above, to y 200. The horizontal
// flip works the same way from the cell's left edge, and zero is the lower limit for both
// coordinates.
view::TRect ElementChooserPlace(const view::TRect& cell, INT width, INT height, INT screenWidth, INT screenDepth) {
  INT x = cell.x, y = cell.y + cell.h;
  if (y + height > screenDepth) y = std::max(0, cell.y - height);
  if (x + width > screenWidth) x = std::max(0, cell.x - width);
  return view::TRect{x, y, width, height};
}

// --- The chooser -----------------------------------------------------------------------------

void CElementChooser::Init(const view::TRect& rect, vi_aldlg::CAlarmViewerModel* model,
                           qk_expr::CExpressionEngine* engine, DWORD high, const char* name) {
  INT w = kChooserWidth, h = kChooserHeight;
  utilkit::ScaleToDisplay(w, h);
  vwin::CWindow::Init(view::TRect{rect.x, rect.y, w, h}, kChooserStyle, "");
  vi_dlg::FitClientSize(*this, w, h);
  // The tree starts at 5 and is w - 85 wide, so it ends at w - 80 and leaves 5 before the buttons,
  // which start at w - 75.
  Tree.Init(view::TRect{kChooserMargin, kChooserMargin, w - kChooserTreeFromRight, h - 2 * kChooserMargin},
            kTreeAlarmList, model, engine, kElementItemFlags);
  // Has to come before SelectName, which walks the tree's items and returns at once when there is
  // no item list.
  Tree.Refresh();
  char current[vi_dlg::kBrowseValueHigh + 1] = {};
  // The caller's text is read up to high characters and copied, as SelectName takes a terminated
  // string.
  rtbase::StrAssign(sizeof current - 1, current, rtbase::StrLength(high, name), name);
  SelectName(Tree, current);
  RegisterFirst(&Tree);
  OK.Init(view::TRect{w - kChooserButtonsFromRight, kChooserOKY, kChooserButtonWidth, kChooserButtonHeight},
          vmsg::_OK, vcore::cmOK, true);
  Cancel.Init(view::TRect{w - kChooserButtonsFromRight, kChooserCancelY, kChooserButtonWidth, kChooserButtonHeight},
              vmsg::_Cancel, vcore::cmCancel);
  Register(&OK);
  Register(&Cancel);
  // Set last: Done finishes the child views only when this is true.
  Built = true;
}

// The close command ends the run as a cancel and does not reach the base class.
void CElementChooser::ReceiveEvent(vcore::TEvent* event) {
  if ((event->Kind & vcore::evAnyCommand) != 0 && event->Code == kChooserClose) {
    StopEvent(event);
    EndModal(vcore::cmCancel);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Leaves with cmOK only when Chosen holds a name. Any other answer, and an OK that arrives while
// the application is terminating, counts as cancel.
std::uint32_t CElementChooser::Exec() {
  for (;;) {
    const std::uint32_t answer = vwin::CWindow::Exec();
    if (answer != vcore::cmOK || view::Terminating()) return vcore::cmCancel;
    if (GetChosenName(Tree, sizeof Chosen - 1, Chosen)) return vcore::cmOK;
    const COutlineItem* item = Tree.View != nullptr ? Tree.View->CurrentItem : nullptr;
    const std::string shown = item != nullptr ? item->Text : std::string();
    // Any answer but Yes goes round the loop again, and the window reopens with the same tree.
    if (vdlg::DoMessageBox(this, "", shown.c_str(), "Datový element tohoto jména neexistuje!"_cz,
                           "Ukončit editaci?"_cz, vdlg::mbYesNo, vdlg::miQuestion) == vcore::cmYes)
      return vcore::cmCancel;
  }
}

// Finishes the children before the window itself. Clearing Built lets a second call skip them.
void CElementChooser::Done() {
  if (Built) {
    for (view::CView* v : {static_cast<view::CView*>(&Cancel), static_cast<view::CView*>(&OK),
                           static_cast<view::CView*>(&Tree)})
      v->Done();
    Built = false;
  }
  vwin::CWindow::Done();
}

// Returns true only for an accepted name; after a cancel the caller's text is unchanged. A null
// owner is replaced by the background view, and without either nothing is opened.
bool ExecElementChooser(view::CNodeView* owner, vi_aldlg::CAlarmViewerModel* model, const view::TRect& cell,
                        DWORD high, char* name) {
  if (owner == nullptr) owner = view::PBackground;
  if (owner == nullptr || name == nullptr) return false;
  CElementChooser chooser;
  // The size is passed as zero because Init sets its own. The final place can be worked out only
  // afterwards, from the size the window really has.
  chooser.Init(view::TRect{cell.x, cell.y + cell.h, 0, 0}, model, model != nullptr ? model->Engine : nullptr, high,
               name);
  const view::TRect at = ElementChooserPlace(cell, chooser.Rect.w, chooser.Rect.h, vgr::GetWidth(), vgr::GetDepth());
  chooser.MoveView(at.x, at.y);
  const bool ok = owner->RunModal(&chooser, view::rmAsIs) == vcore::cmOK;
  if (ok) rtbase::StrAssign(high, name, DWORD(std::strlen(chooser.Chosen)), chooser.Chosen);
  chooser.Done();
  return ok;
}

// The chooser is placed in screen coordinates, so the cell's origin is converted first. A root
// that is not a CNodeView casts to null, and the background view then owns the window. Context
// must be a CAlarmViewerModel or null, as the static cast does not check it.
qk::BOOLEAN CAlarmElementCellEdit::Browse(DWORD high, char* text) {
  std::int32_t x = 0, y = 0;
  ConvertToAbs(x, y);
  return ExecElementChooser(dynamic_cast<view::CNodeView*>(GetRoot()),
                            static_cast<vi_aldlg::CAlarmViewerModel*>(Context), view::TRect{x, y, Rect.w, Rect.h},
                            high, text)
             ? 1
             : 0;
}

// --- The active group's cell -------------------------------------------------------------

void CAlarmGroupCellEdit::FillList(void* context) {
  const auto* model = static_cast<const vi_aldlg::CAlarmViewerModel*>(context);
  if (model == nullptr) return;
  std::vector<std::string> names;
  for (vlist::CListElem* g = model->Groups.first; g != nullptr; g = g->next) {
    char name[vi_dlg::kSectionNameHigh + 1] = {};
    vchtool::SetText(name, vchart::GroupOf(g)->Name);
    names.emplace_back(name);
  }
  ShowNames(names);
}

// Rebuilds the list at each activation, so groups added or renamed since the last one show up. It
// does not refuse the activation, even without a model.
qk::BOOLEAN CAlarmGroupCellEdit::Activate(qk_vinst::CInstrument*, DWORD, char* message) {
  if (message != nullptr) message[0] = 0;
  FillList(Context);
  return 1;
}

}  // namespace vi_alarmview
