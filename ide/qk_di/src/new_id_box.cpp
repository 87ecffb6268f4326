// The new identifier dialog: its layout (in units of a 96-dpi display,
// scaled to the actual one), its checks and its answers.
#include "qk_di/new_id_box.h"

#include <cstring>
#include <string>

#include "qk_comp/compiler.h"
#include "qk_di/kinds.h"
#include "qk_di/texts.h"
#include "qk_di/values.h"
#include "qk_expr/section.h"
#include "rtbase/str.h"
#include "utilkit/rect.h"
#include "views/vmsg.h"

namespace qk_dicom {

namespace {

// These are design units, so they reach a control only through Scaled. The columns fit together:
// the boxes run from 10 to 260, which leaves a gap of 10 before the buttons at 270.
constexpr std::int32_t kMargin = 10;
constexpr std::int32_t kBoxWidth = 250;
constexpr std::int32_t kButtonX = 270, kButtonWidth = 70, kButtonHeight = 24;
constexpr std::int32_t kLineHeight = 20;
constexpr std::int32_t kHintGap = 10;

// Section mode is tested first, so kind has no say in the title of a section dialog. A kind
// without its own case gets the general data element title.
const char* Title(DWORD kind, bool sectionMode) {
  if (sectionMode) return qk_di_::_AddSectionTitle;
  switch (kind) {
    case dekConstant: return qk_di_::_AddConstantTitle;
    case dekVariable: return qk_di_::_AddVariableTitle;
    case dekChannel: return qk_di_::_AddChannelTitle;
    case dekExpression: return qk_di_::_AddExpressionTitle;
    case dekScheduled: return qk_di_::_AddScheduledTitle;
    case dekArchived: return qk_di_::_AddArchivedTitle;
    case dekAlarmed: return qk_di_::_AddAlarmedTitle;
    case dekArchivedAndAlarmed: return qk_di_::_AddArchivedAlarmedTitle;
    default: return qk_di_::_AddDataElementTitle;
  }
}

// A rectangle of the 96-dpi design grid on the display.
vcore::TRect Scaled(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  utilkit::ScaleToDisplay(x, y);
  utilkit::ScaleToDisplay(w, h);
  return vcore::TRect{x, y, w, h};
}

// Blanks go before the cut, so they do not use up the limit: with a limit of 3, "  abcd " becomes
// "abc". Text of blanks alone comes back empty.
std::string Trimmed(std::string t, std::size_t limit) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!t.empty() && blank(t.front())) t.erase(0, 1);
  while (!t.empty() && blank(t.back())) t.pop_back();
  if (t.size() > limit) t.resize(limit);
  return t;
}

}  // namespace

CNewIdWindow::CNewIdWindow(qk_comp::CCompiler* compiler, DWORD kind, bool section, const char* name)
    : sectionMode(section) {
  Init(Scaled(0, 0, kWidth, section ? kSectionHeight : kElementHeight), vwin::wsTitle | vwin::wsFrame |
       vwin::wsSysMenu | vwin::wsDialog, Title(kind, section));
  vgr::TIcon icon = vgr::InitResIconNum(nullptr, kProgramIcon);
  // One handle serves as both the large and the small icon, which is why the destructor releases a
  // single icon.
  if (icon != nullptr) SetWinIcon(icon, icon);
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  nameLabel.Init(Scaled(kMargin, kMargin, kBoxWidth, kLineHeight), qk_di_::_NameLabel);
  nameBox.Init(Scaled(kMargin, 30, kBoxWidth, kLineHeight + 2), kNameHigh, name != nullptr ? name : "");
  nameBox.SetRefusedChars(SeparatorChars().c_str());
  Register(&nameLabel);
  Register(&nameBox);
  // Tracks the lower edge of the last control in design units: 52 here, 97 once the section list
  // is added. The hint starts 10 below it, at 62 or 107.
  std::int32_t lastBottom = 30 + kLineHeight + 2;
  if (!section) {
    sectionLabel.Init(Scaled(kMargin, 55, kBoxWidth, kLineHeight), qk_di_::_SectionLabel);
    sections.Init(Scaled(kMargin, 75, kBoxWidth, kLineHeight + 2), 0x70001);
    DWORD any = 0, none = 0, all = 0;
    // Turns the kind into the three masks that the enumeration below uses to pick sections for
    // such an element.
    GetEnumerateDEKindsOfDEK(kind, any, none, all);
    if (compiler != nullptr && kind >= dekConstant) {
      qk_expr::TSectionParseData pd;
      qk_expr::CIdSection* s = nullptr;
      for (bool more = compiler->GetFirstSectionOfKind(pd, qk_expr::ssGlobalTree, kDataSectionClass, any, none,
                                                       all, s);
           more; more = compiler->GetNextSectionOfKind(pd, s)) {
        auto* ds = s != nullptr ? s->AsDataElementSection() : nullptr;
        // An entry that is not a data element section gets no row, so the row number counts listed
        // sections only.
        if (ds == nullptr) continue;
        const std::string n = ds->GetId2().Text;
        sections.AddString(n.empty() ? qk_di_::_NoName : n.c_str(), ds->GetIconOfKind());
        haveSections = true;
      }
    }
    // Without a section the list shows one disabled placeholder. DoNewIdBox tells it from a real
    // row by haveSections, not by its text.
    if (!haveSections) {
      sections.AddString(qk_di_::_NoName);
      sections.SetDisable(true);
    }
    sections.SetSel(0);
    Register(&sectionLabel);
    Register(&sections);
    lastBottom = 75 + kLineHeight + 2;
  }
  ok.Init(Scaled(kButtonX, kMargin, kButtonWidth, kButtonHeight), vmsg_::_OK, vcore::cmOK, true);
  cancel.Init(Scaled(kButtonX, 40, kButtonWidth, kButtonHeight), vmsg_::_Cancel, vcore::cmCancel);
  // The hint spans the client area less the margins, on the display.
  const vcore::TRect hintRect = Scaled(kMargin, lastBottom + kHintGap, 0, 2 * kLineHeight);
  // cw is already in display pixels and must not be scaled again. hintRect.x is the scaled margin,
  // so a client width of 350 at 96 dpi gives 350 - 20 = 330. A very narrow window gives 0, not a
  // negative width.
  hint.Init({hintRect.x, hintRect.y, std::max(0, cw - 2 * hintRect.x), hintRect.h},
            section ? qk_di_::_SectionNameHint
                    : qk_di_::_ElementNameHint);
  Register(&ok);
  Register(&cancel);
  Register(&hint);
  nameBox.Select();
}

CNewIdWindow::~CNewIdWindow() {
  vgr::TIcon icon = SmallIcon();
  if (icon != nullptr) vgr::DoneIcon(icon);
}

// The name is checked before the base class sees OK. For "1abc" the event is stopped and the name
// box selected again. An empty name passes here and is judged in DoNewIdBox.
void CNewIdWindow::ReceiveEvent(vcore::TEvent* event) {
  // A name beginning with a digit is not taken.
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0 && event->Code == vcore::cmOK) {
    const std::string& t = nameBox.Text();
    if (!t.empty() && t.front() >= '0' && t.front() <= '9') {
      StopEvent(event);
      nameBox.Select();
      return;
    }
  }
  // Closing the window is turned into Cancel, so the base class handles both alike.
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0 && event->Code == vcore::cmClose)
    event->Code = vcore::cmCancel;
  vwin::CWindow::ReceiveEvent(event);
}

// Runs the dialog and fills the outputs. name is both the initial text and the result. Without a
// parent, or on any answer but OK, the outputs stay as they were. In section mode second and
// sectionNumber are not touched.
bool DoNewIdBox(const vcore::TRect&, view::CNodeView* parent, qk_comp::CCompiler* compiler, DWORD kind,
                bool sectionMode, DWORD nameHigh, char* name, DWORD secondHigh, char* second, DWORD& sectionNumber) {
  if (parent == nullptr) return false;
  CNewIdWindow w(compiler, kind, sectionMode, name);
  const std::uint32_t result = parent->RunModal(&w, view::rmCenterScreen);
  // The answers are read after Done, so nameBox and sections must still give their text and
  // selection then.
  w.Done();
  if (result != vcore::cmOK) return false;
  const std::string n = Trimmed(w.nameBox.Text(), CNewIdWindow::kNameHigh);
  if (!sectionMode) {
    if (w.haveSections) {
      // The selection counts from 0 and the section number from 1, so the second row gives 2. This
      // leaves 0 free to mean that there was no section to choose.
      sectionNumber = DWORD(w.sections.GetSel() + 1);
      const std::string s = Trimmed(w.sections.GetString(w.sections.GetSel() + 1), CNewIdWindow::kNameHigh);
      if (second != nullptr) rtbase::StrAssign(secondHigh, second, DWORD(s.size()), s.c_str());
    } else {
      if (second != nullptr && secondHigh + 1 > 0) second[0] = 0;
      sectionNumber = 0;
      // An empty name is refused only when there is no section either. By now second and
      // sectionNumber have already been reset, though name has not.
      if (n.empty()) return false;
    }
  }
  if (name != nullptr) rtbase::StrAssign(nameHigh, name, DWORD(n.size()), n.c_str());
  return true;
}

}  // namespace qk_dicom
