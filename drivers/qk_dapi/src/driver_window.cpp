// Driver windows: a framework window built from the driver's item records,
// the records read back when the user changes a control and written into
// the controls when the driver asks, the File menu with its save question,
// the access guard, message boxes and file dialogs.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dapi_internal.h"
#include "qk/cp1250.h"
#include "qk_comp/redirection.h"
#include "qk_dapi/qk_dapi.h"
#include "qk_main/core.h"
#include "qk_serv/icons.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vwin.h"
#include "w32/message.h"
#include "w32/path.h"

namespace qk_dapi {

namespace {

using vcore::TEvent;
using vcore::TRect;

// Item kinds.
enum : std::uint8_t {
  // Drivers store these numbers in the Kind byte of their records, so they must stay equal to the
  // list at TDriverWindowItem in the public header.
  ikWindow = 0, ikStatic = 1, ikIcon = 2, ikEdit = 3, ikIntSpin = 4, ikCombo = 5, ikButton = 6, ikCheck = 7,
  ikRadio = 8, ikGroup = 9, ikIconButton = 10, ikBar = 11, ikTextBox = 12, ikRealSpin = 13, ikList = 14,
};

constexpr std::uint32_t kWindowStyle = 4882;
// Highest index, not a length: a text field has 81 bytes, and lists of texts step by the same 81.
constexpr std::uint32_t kTextHigh = 80;
constexpr std::uint32_t kMessageHigh = 255;
constexpr std::uint32_t kIconJustify = 36;
constexpr std::uint32_t kRealDecimals = 2;
// Window messages: write one item (the position in the first parameter), write all.
constexpr qk::UINT kMsgSetItem = 0x800;
constexpr qk::UINT kMsgSetAll = 0x801;
// Commands and notification codes the window handles.
constexpr std::uint32_t cmCloseRequest = 800;
constexpr std::uint32_t cmFileOpen = 193;
constexpr std::uint32_t cmFileSave = 195;
constexpr std::uint32_t cmFileSaveAs = 196;
// A button sends this base plus its item's Action: action 1 gives 5001, 2 gives 5002 and 3 gives
// 5003. Any other action makes a code that ReceiveEvent passes to the framework window.
constexpr std::uint32_t cmButtonBase = 5000;
constexpr std::uint32_t cmConfirm0 = 5001;
constexpr std::uint32_t cmConfirm1 = 5002;
constexpr std::uint32_t cmButtonCallback = 5003;
// The two ranges differ in how the changed control is found: for the first ReceiveEvent follows
// the focus, for the second the event's Data holds the sender.
constexpr std::uint32_t ncFocusedFirst = 64, ncFocusedLast = 67;
constexpr std::uint32_t ncSenderFirst = 68, ncSenderLast = 74;
constexpr std::uint32_t kCommandKinds = 0x7000;
constexpr std::uint32_t kKeyKinds = 0x00F;
constexpr std::uint32_t kRefusedCursor = 12;
// The save question's and the load message's boxes: button sets, options.
constexpr std::uint32_t kQuestionButtons = 5, kQuestionOption = 3;
// Set 1 is neither of the two sets ShowMessage knows, so the notice gets a single OK button.
constexpr std::uint32_t kNoticeButtons = 1, kNoticeOption = 1;
// Driver button sets as the framework numbers them.
constexpr std::uint32_t bsYesNo = 4, bsYesNoCancel = 5;

const char* const kWarningTitle = "Upozornění"_cz;
const char* const kParametersChanged = "Parametry ovladače byly změněny."_cz;
const char* const kSaveChanges = "Uložit provedené změny ?"_cz;
constexpr char kNewFileName[] = "*.PAR";
constexpr char kParamExtension[] = "PAR";

// A bounded text of a record as a framework text (up to its highest index).
std::string Text(const char* s, std::uint32_t high = kTextHigh) { return std::string(s, strnlen(s, high + 1)); }

// Appends the count consecutive texts of a record to a list or combo box.
template <class TBox>
void AddTexts(TBox* box, std::int32_t count, const char* texts) {
  // Text i starts at byte i * 81, so the third one is at 162. A null list or a count of zero or
  // less adds nothing.
  for (std::int32_t i = 0; i < count && texts != nullptr; ++i) box->AddString(Text(texts + i * (kTextHigh + 1)).c_str());
}

// The destination must be an 81-byte field of a record; a longer text is cut to fit it.
void Store(char* dst, const std::string& s) { rtbase::StrAssign(kTextHigh, dst, std::uint32_t(s.size()), s.c_str()); }

// One control and the address of its item.
struct TDriverControlElem {
  // Neither pointer is owned here: the control belongs to the window's owned_ list and the item to
  // the driver, which must keep it in place as long as the window can read or write it.
  view::CView* Control;
  TDriverWindowItem* Item;
};

// A message box over a window (over the core's background when there is
// none), in the framework's terms; the driver's answer: 1 OK, 3 Yes, 4 No,
// 2 any other.
std::uint32_t ShowMessage(vwin::CWindow* window, std::uint32_t buttons, std::uint32_t option, const char* title,
                          const char* l1, const char* l2, const char* l3, std::uint32_t iconKind, bool restore) {
  // An icon kind outside the known ones shows the information icon.
  vgr::TIcon icon = iconKind == mwIconEMark   ? vstock::iconEMark
                    : iconKind == mwIconQMark ? vstock::iconQMark
                    : iconKind == mwIconStop  ? vstock::iconStop
                                              : vstock::iconInfo;
  // Restoring happens only on request and only for a minimized window; in any other state the
  // window is left as it is.
  if (window != nullptr && restore && window->WinState() == vwin::wstMinimized) {
    window->Select();
    window->Restore();
  }
  const std::uint32_t set = buttons == bsYesNoCancel ? vdlg::mbYesNoCancel
                            : buttons == bsYesNo     ? vdlg::mbYesNo
                                                     : vdlg::mbOK;
  const std::uint32_t count = set == vdlg::mbYesNoCancel ? 3 : set == vdlg::mbYesNo ? 2 : 1;
  // The driver counts the default button from 1, the framework from 0. Option 3 with Yes/No/Cancel
  // selects index 2; option 3 with Yes/No is out of range and falls back to the first button.
  const std::uint32_t defaultButton = option >= 1 && option <= count ? option - 1 : 0;
  view::CEventHandler* owner = window;
  if (owner == nullptr) owner = qk_main::PBackground;
  // Cancel has no answer of its own and comes back as mwOther.
  switch (vdlg::DoMessageBox2(owner, title, l1, l2, l3, set, icon, defaultButton)) {
    case vdlg::cmOK: return mwOK;
    case vdlg::cmYes: return mwYes;
    case vdlg::cmNo: return mwNo;
    default: return mwOther;
  }
}

// A framework window driven by the driver's records. Build asks the driver for its items and pairs
// each control with its record; afterwards notifications copy controls into records (ReadBack) and
// the driver's requests copy records into controls (WriteAll, WriteAt). Menu commands and buttons
// end in the callbacks of def_. The records are shared with the driver without a lock, so both
// directions belong on the GUI thread.
class CDriverWindow : public vwin::CWindow {
 public:
  // The definition is copied, so the driver may drop its own after creation; UserData and the
  // callbacks must stay valid as long as the window.
  explicit CDriverWindow(const TDriverWindowDef& def) : def_(def), login_(def.LoginLevel) {}
  // A vector does not promise the order in which it destroys its elements, so they are removed one
  // by one.
  ~CDriverWindow() override {
    // Last made first: group members before their group.
    while (!owned_.empty()) owned_.pop_back();
  }

  bool Build();
  void Done() override;
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  void ReceiveEvent(TEvent* event) override;

  // Takes effect with the next input event, because Refused compares the levels each time; the
  // controls themselves are not changed.
  void SetLoginLevel(std::uint32_t level) { login_ = level; }
  // Sees routed mouse and key input before the controls (the access guard).
  void Hook() {
    view::RegisterEventHook(this, vcore::evMouse | kKeyKinds);
    hooked_ = true;
  }
  void WriteAll();
  void WriteAt(std::uint32_t position);
  std::uint32_t Message(std::uint32_t buttons, std::uint32_t option, const char* title, const char* l1,
                        const char* l2, const char* l3, std::uint32_t iconKind, bool restore);

 private:
  // The returned pointer stays valid when owned_ grows, since only the unique_ptr moves and not
  // the view. T must derive from CView.
  template <class T>
  T* Make() {
    owned_.push_back(std::make_unique<T>());
    return static_cast<T*>(owned_.back().get());
  }
  view::CView* MakeControl(TDriverWindowItem& item);
  vgr::TIcon FindIcon(const char* fileName);
  void ReadBack(view::CView* sender);
  void Read(const TDriverControlElem& e);
  void Write(const TDriverControlElem& e);
  bool Refused(TEvent* event);
  void CloseQuestion(TEvent* event);
  void Open();
  void SaveAs();
  // Yes 6, No 7, Cancel 5.
  std::uint32_t SaveQuestion();
  void OffXor();

  TDriverWindowDef def_;
  std::uint32_t login_;
  // In the order the controls were made; the position a driver uses is the index here plus 1.
  std::vector<TDriverControlElem> controls_;
  // Holds the members of button groups too, which have no entry in controls_.
  std::vector<std::unique_ptr<view::CView>> owned_;
  std::unique_ptr<view::CMenuBar> menu_;
  // The window's interior, under its menu bar: the controls' owner.
  std::unique_ptr<view::CDBNodeView> interior_;
  // Gone after Done, and FindIcon uses it unchecked; Done empties controls_ first, so a late write
  // finds nothing to do and does not get here.
  std::unique_ptr<qk_serv::CIconManager> icons_ = std::make_unique<qk_serv::CIconManager>();
  bool hooked_ = false;
};

// Turns a driver's file name into an icon in two steps, the application's redirection and then the
// icon manager. Without a redirection object the answer is null; the text the manager may leave in
// message is not reported.
vgr::TIcon CDriverWindow::FindIcon(const char* fileName) {
  qk_comp::CQKRed* red = Redirection(def_.Environment);
  if (red == nullptr) return nullptr;
  char path[kPathHigh + 1] = {};
  red->Resolve(kPathHigh, fileName, kPathHigh, path);
  // The icon manager is handed the native form of the resolved path: it
  // looks for the file as it is given.
  const std::string native = w32::MapPathA(std::string_view(path, strnlen(path, kPathHigh + 1)));
  char message[kMessageHigh + 1] = {};
  return icons_->GetIconAddress(kMessageHigh, message, nullptr, std::uint32_t(native.size()), native.c_str());
}

// Makes and initializes the control for one record, without putting it into the window: Build does
// that. Null means that the kind has no control.
view::CView* CDriverWindow::MakeControl(TDriverWindowItem& it) {
  const TRect r{it.X, it.Y, it.Width, it.Height};
  switch (it.Kind) {
    case ikStatic: {
      auto* c = Make<vcont::CStaticText>();
      c->MakeOwnContext(view::gckDefault)->TextJustify = std::uint32_t(it.Static.Justify);
      c->Init(r, Text(it.Static.Text).c_str());
      return c;
    }
    case ikIcon: {
      auto* c = Make<vcont::CIconView>();
      c->MakeOwnContext(view::gckDefault)->TextJustify = kIconJustify;
      if (vgr::TIcon icon = FindIcon(it.Icon.FileName)) c->Init(r, icon);
      return c;
    }
    case ikEdit: {
      auto* c = Make<vcont::CEditBox>();
      c->Init(r, kTextHigh, Text(it.Edit.Text).c_str());
      return c;
    }
    case ikIntSpin: {
      auto* c = Make<vcont::CIntegerCountBox>();
      c->Init(r, it.IntSpin.Value, it.IntSpin.Min, it.IntSpin.Max, it.IntSpin.Step);
      return c;
    }
    case ikCombo: {
      auto* c = Make<vcont::CComboBox>();
      c->Init(r, it.Combo.Style);
      AddTexts(c, it.Combo.Count, it.Combo.Texts);
      // Selected is an index into the list, so the texts have to be in the box before it is
      // applied.
      c->SetSel(it.Combo.Selected);
      return c;
    }
    case ikButton: {
      auto* c = Make<vcont::CButton>();
      c->Init(r, Text(it.Button.Caption).c_str(), cmButtonBase + std::uint32_t(it.Button.Action));
      return c;
    }
    case ikCheck:
    case ikRadio: {
      // The cast gives both branches of the conditional a common pointer type; without it the
      // expression does not compile.
      vcont::CToggleButton* c = it.Kind == ikCheck ? static_cast<vcont::CToggleButton*>(Make<vcont::CCheckBox>())
                                                   : Make<vcont::CRadioButton>();
      c->Init(r, Text(it.Check.Caption).c_str(), it.Check.State != 0);
      return c;
    }
    case ikGroup: {
      auto* g = Make<vcont::CButtonGroup>();
      g->Init(r, Text(it.Group.Caption).c_str());
      // Members are drawn in and owned through the group, so a driver sees the whole group as one
      // position. A null member list leaves an empty group.
      for (std::int32_t i = 0; i < it.Group.Count && it.Group.Members; ++i) {
        const TDriverWindowMember& m = it.Group.Members[i];
        vcont::CToggleButton* b = m.Type != 0 ? static_cast<vcont::CToggleButton*>(Make<vcont::CCheckBox>())
                                              : Make<vcont::CRadioButton>();
        b->Init(TRect{m.X, m.Y, m.Width, m.Height}, Text(m.Caption).c_str());
        g->Register(b);
      }
      std::uint32_t data = 0;
      // Data is four plain bytes at an odd offset of a packed record, hence the copy instead of a
      // cast. On the little-endian platform member 9 is bit 1 of Data[1]. The value is set after
      // the members are registered because its bits refer to them.
      std::memcpy(&data, it.Group.Data, sizeof data);
      g->SetValue(data);
      return g;
    }
    case ikIconButton: {
      auto* c = Make<vcont::CIconButton>();
      vgr::TIcon icon = FindIcon(it.IconButton.FileName);
      // The same icon serves for both icon arguments, and it may be null when the file was not
      // found.
      c->Init(r, icon, icon, Text(it.IconButton.Caption).c_str(), cmButtonBase + std::uint32_t(it.IconButton.Action));
      return c;
    }
    case ikBar: {
      auto* c = Make<vcont::CValueBar>();
      c->Init(r, it.Bar.Min, it.Bar.Max, it.Bar.Vertical != 0);
      c->SetValue(it.Bar.Position);
      return c;
    }
    case ikTextBox: {
      auto* c = Make<vcont::CTextBox>();
      c->Init(r, kTextHigh, Text(it.TextBox.Caption).c_str());
      return c;
    }
    case ikRealSpin: {
      auto* c = Make<vcont::CRealCountBox>();
      c->Init(r, it.RealSpin.Value, it.RealSpin.Min, it.RealSpin.Max, it.RealSpin.Step, kRealDecimals);
      return c;
    }
    case ikList: {
      auto* c = Make<vcont::CListBox>();
      c->Init(r);
      AddTexts(c, it.List.Count, it.List.Texts);
      c->SetSel(it.List.Selected);
      return c;
    }
    default: return nullptr;
  }
}

// Asks the driver for its records and builds the window from them. The first window item creates
// the frame, the optional menu and the interior; later window items are ignored. Returns false
// when no window item came.
bool CDriverWindow::Build() {
  bool haveWindow = false;
  // This is the highest index and not a count: an answer of 3 asks for items 0, 1, 2 and 3.
  const std::uint32_t n = def_.ItemCount(def_.UserData);
  for (std::uint32_t index = 0;; ++index) {
    TDriverWindowItem* item = def_.Item(def_.UserData, index);
    if (item != nullptr) {
      if (item->Kind == ikWindow) {
        if (!haveWindow) {
          haveWindow = true;
          if (item->Window.FileMenu != 0) {
            // The menu bar has to exist before Init, which receives it; the interior is measured
            // only after that, so that it lies below the bar.
            menu_ = std::make_unique<view::CMenuBar>();
            auto* file = new view::CPopUpMenu;
            file->AddItem(vmsg_::_FileOpen, nullptr, -1, nullptr, nullptr, cmFileOpen);
            file->AddItem(vmsg_::_FileSave, nullptr, -1, nullptr, nullptr, cmFileSave);
            file->AddItem(vmsg_::_FileSaveAs, nullptr, -1, nullptr, nullptr, cmFileSaveAs);
            menu_->AddMenu(vmsg_::_File, -1, nullptr, nullptr, file);
          }
          Init(TRect{item->X, item->Y, item->Width, item->Height}, kWindowStyle, Text(item->Window.Title).c_str(),
               menu_.get());
          SetWinIcon(static_cast<vgr::TIcon>(qk_main::DriverIconHandle),
                     static_cast<vgr::TIcon>(qk_main::DriverIconHandleBig));
          interior_ = std::make_unique<view::CDBNodeView>();
          interior_->Init(InteriorRect());
          interior_->Resize = view::rsFill;
          Register(interior_.get());
        }
      } else if (!interior_) {
        // A control before the window item has no window to go to.
      } else if (view::CView* control = MakeControl(*item)) {
        interior_->Register(control);
        // Only controls that were made get a position. With the items window, static text, null,
        // edit box, the static text is position 1 and the edit box position 2.
        controls_.push_back({control, item});
      }
    }
    // Tested at the end of the pass so that index n itself is included and the loop still ends
    // when n is the largest 32-bit value, where a test of index <= n would always hold.
    if (index == n) break;
  }
  return haveWindow;
}

// The hook goes first, so no routed input reaches a window that is being taken down. The views
// themselves live on until the destructor.
void CDriverWindow::Done() {
  if (hooked_) view::ForgetEventHook(this);
  hooked_ = false;
  controls_.clear();
  icons_.reset();
  vwin::CWindow::Done();
}

// --- Reading back and writing ----------------------------------------------------------------------

void CDriverWindow::Read(const TDriverControlElem& e) {
  TDriverWindowItem& it = *e.Item;
  switch (it.Kind) {
    case ikEdit: Store(it.Edit.Text, static_cast<vcont::CEditBox*>(e.Control)->Text()); break;
    case ikIntSpin: it.IntSpin.Value = static_cast<vcont::CIntegerCountBox*>(e.Control)->GetValue(); break;
    case ikCombo: {
      auto* c = static_cast<vcont::CComboBox*>(e.Control);
      it.Combo.Selected = c->GetSel();
      Store(it.Combo.Text, c->GetText());
      break;
    }
    case ikCheck:
    case ikRadio: it.Check.State = static_cast<vcont::CToggleButton*>(e.Control)->Checked() ? 1 : 0; break;
    case ikGroup: {
      const std::uint32_t data = static_cast<vcont::CButtonGroup*>(e.Control)->GetValue();
      std::memcpy(it.Group.Data, &data, sizeof data);
      break;
    }
    case ikBar: it.Bar.Position = static_cast<vcont::CValueBar*>(e.Control)->Value(); break;
    case ikRealSpin: it.RealSpin.Value = static_cast<vcont::CRealCountBox*>(e.Control)->GetValue(); break;
    case ikList: it.List.Selected = static_cast<vcont::CListBox*>(e.Control)->GetSel(); break;
    default: break;
  }
}

// Refreshes every record first and calls ItemChanged once afterwards, so the callback sees the
// current state of the whole dialog. A null sender, or one that belongs to no control here,
// refreshes the records without a callback.
void CDriverWindow::ReadBack(view::CView* sender) {
  std::uint32_t position = 0, at = 0;
  for (const TDriverControlElem& e : controls_) {
    ++at;
    // The direct owner is compared as well because a notification may name an inner view: a radio
    // button inside a group reports the group's position.
    if (position == 0 && sender != nullptr &&
        (e.Control == sender || e.Control == static_cast<view::CView*>(sender->Owner)))
      position = at;
    Read(e);
  }
  if (position != 0 && def_.ItemChanged) def_.ItemChanged(def_.UserData, position);
}

// The reverse of Read: copies one record into its control. Buttons, icon buttons and text boxes
// keep what they were created with, so changing their captions in the record has no effect.
void CDriverWindow::Write(const TDriverControlElem& e) {
  TDriverWindowItem& it = *e.Item;
  switch (it.Kind) {
    case ikStatic: {
      auto* c = static_cast<vcont::CStaticText*>(e.Control);
      c->SetText(Text(it.Static.Text).c_str());
      c->InvalidateView();
      break;
    }
    case ikIcon:
      // When the new file gives no icon, the view keeps the one it shows.
      if (vgr::TIcon icon = FindIcon(it.Icon.FileName)) {
        auto* c = static_cast<vcont::CIconView*>(e.Control);
        c->Init(c->Rect, icon);
        c->InvalidateView();
      }
      break;
    case ikEdit: {
      auto* c = static_cast<vcont::CEditBox*>(e.Control);
      c->SetText(Text(it.Edit.Text).c_str());
      c->InvalidateView();
      break;
    }
    case ikIntSpin: {
      auto* c = static_cast<vcont::CIntegerCountBox*>(e.Control);
      // The limits go in before the value, so that the value is set under the new range and not
      // the old one.
      c->Min = it.IntSpin.Min, c->Max = it.IntSpin.Max, c->Step = it.IntSpin.Step;
      c->SetValue(it.IntSpin.Value);
      break;
    }
    case ikCombo: {
      auto* c = static_cast<vcont::CComboBox*>(e.Control);
      // An open drop-down list is not replaced under the user's hand; the selection below is still
      // applied. Reload is not cleared here, so the texts are loaded at every write until the
      // driver resets it.
      if (it.Combo.Reload != 0 && !c->Dropped()) {
        c->DeleteAll();
        AddTexts(c, it.Combo.Count, it.Combo.Texts);
        c->ListUpdated();
      }
      c->SetSel(it.Combo.Selected);
      break;
    }
    case ikCheck:
    case ikRadio: static_cast<vcont::CToggleButton*>(e.Control)->SetChecked(it.Check.State != 0); break;
    case ikGroup: {
      std::uint32_t data = 0;
      std::memcpy(&data, it.Group.Data, sizeof data);
      static_cast<vcont::CButtonGroup*>(e.Control)->SetValue(data);
      break;
    }
    case ikBar: static_cast<vcont::CValueBar*>(e.Control)->SetValue(it.Bar.Position); break;
    case ikRealSpin: {
      auto* c = static_cast<vcont::CRealCountBox*>(e.Control);
      c->Min = it.RealSpin.Min, c->Max = it.RealSpin.Max, c->Step = it.RealSpin.Step;
      c->SetValue(it.RealSpin.Value);
      break;
    }
    case ikList: {
      auto* c = static_cast<vcont::CListBox*>(e.Control);
      if (it.List.Reload != 0) {
        c->DeleteAll();
        AddTexts(c, it.List.Count, it.List.Texts);
      }
      c->SetSel(it.List.Selected);
      c->InvalidateView();
      break;
    }
    default: break;
  }
}

void CDriverWindow::OffXor() {
  // A window created while there was no background was not registered with one, so an owner is not
  // certain.
  if (Owner != nullptr) Owner->OffXorRect(Rect);
}

void CDriverWindow::WriteAll() {
  if (controls_.empty()) return;
  OffXor();
  for (const TDriverControlElem& e : controls_) Write(e);
}

void CDriverWindow::WriteAt(std::uint32_t position) {
  // Positions count from 1. Zero and positions past the last control are ignored, which also
  // covers a posted position that does not exist.
  if (position == 0 || position > controls_.size()) return;
  OffXor();
  Write(controls_[position - 1]);
}

// The receiving end of MsgSetDialogData and MsgSetDialogDataItem: the posted message brings the
// write onto the GUI thread. Returning 1 with result 0 marks the message as handled.
qk::BOOL CDriverWindow::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  if (msg == kMsgSetItem || msg == kMsgSetAll) {
    if (msg == kMsgSetItem)
      WriteAt(std::uint32_t(wParam));
    else
      WriteAll();
    result = 0;
    return 1;
  }
  return vwin::CWindow::ReceiveMsg(msg, wParam, lParam, result);
}

// --- Events ------------------------------------------------------------------------------------------

// A mouse event in the interior or a key while the login level is above
// the access level: the refusal cursor, and the event stops. The window
// sees routed input first as an event hook, before its controls do.
bool CDriverWindow::Refused(TEvent* event) {
  // Equal levels still pass: with access level 2, login level 2 may work and 3 is refused.
  if (login_ <= def_.AccessLevel) return false;
  bool mine = false;
  if (event->Kind & vcore::evMouse) {
    std::int32_t x = 0, y = 0, left = 0, top = 0;
    // The pointer is compared with the interior in absolute coordinates, right and bottom edges
    // excluded: left 100 and width 50 cover 100 to 149. The title and menu bar lie outside, so
    // mouse input there is not refused.
    vcore::GetMouseXY(x, y);
    interior_->ConvertToAbs(left, top);
    mine = x >= left && y >= top && x < left + interior_->Rect.w && y < top + interior_->Rect.h;
  } else if (event->Kind & kKeyKinds) {
    // The hook sees keys meant for other windows too; only those arriving while this window is
    // active count as its own.
    mine = view::PBackground != nullptr && view::PBackground->ActiveWindow() == this;
  }
  if (!mine) return false;
  vgr::SetStockMouse(kRefusedCursor);
  StopEvent(event);
  return true;
}

std::uint32_t CDriverWindow::Message(std::uint32_t buttons, std::uint32_t option, const char* title, const char* l1,
                                     const char* l2, const char* l3, std::uint32_t iconKind, bool restore) {
  return ShowMessage(this, buttons, option, title, l1, l2, l3, iconKind, restore);
}

std::uint32_t CDriverWindow::SaveQuestion() {
  switch (Message(kQuestionButtons, kQuestionOption, kWarningTitle, kParametersChanged, kSaveChanges, "", mwIconQMark,
                  true)) {
    case mwYes: return vdlg::cmYes;
    case mwNo: return vdlg::cmNo;
    // Any answer but Yes and No counts as Cancel, so dismissing the box neither saves nor discards
    // anything.
    default: return vdlg::cmCancel;
  }
}

// Asks about unsaved parameters before the window closes. Without a Modified callback, or when
// nothing was modified, there is no question; after Yes and No the event stays alive, so the
// closing goes on.
void CDriverWindow::CloseQuestion(TEvent* event) {
  if (def_.Modified == nullptr) return;
  if (event->Code == vcore::cmClose) event->Kind = vcore::evBroadcast;
  if ((def_.Modified(def_.UserData) & 0xFF) == 0) return;
  if (WinState() == vwin::wstMinimized) Restore();
  Select();
  switch (SaveQuestion()) {
    case vdlg::cmYes:
      if (def_.Save) def_.Save(def_.UserData);
      break;
    case vdlg::cmCancel:
      // The code is cleared as well as the event stopped, so that nothing that looks at the event
      // later still finds a close command in it.
      event->Code = 0;
      StopEvent(event);
      break;
    default: break;
  }
}

// Offers to save changed parameters, asks for a file and hands its name to Load. Cancel in the
// question ends the command; Yes saves before the file dialog opens, so that save stands even if
// the dialog is then cancelled. The controls are not rewritten here: a driver shows loaded values
// by SetDialogData.
void CDriverWindow::Open() {
  if (def_.Modified == nullptr) return;
  if ((def_.Modified(def_.UserData) & 0xFF) != 0) {
    const std::uint32_t answer = SaveQuestion();
    if (answer == vdlg::cmCancel) return;
    if (answer == vdlg::cmYes && def_.Save) def_.Save(def_.UserData);
  }
  char name[kPathHigh + 1];
  // The size less one is the index of the terminator, 5 for this pattern, as the (highest index,
  // pointer) convention expects.
  rtbase::StrAssign(kPathHigh, name, sizeof kNewFileName - 1, kNewFileName);
  if (vdlg::GetInFileName(this, vmsg_::_OpenTitle, kPathHigh, name, nullptr, 1) != vdlg::cmOK || !def_.Load) return;
  rtbase::PathAddExt(kPathHigh, name, sizeof kParamExtension - 1, kParamExtension);
  char message[kMessageHigh + 1] = {};
  // A nonzero answer means that there is a message to show; message starts empty, so a driver that
  // leaves it alone gives a box without text.
  if ((def_.Load(def_.UserData, name, kMessageHigh, message) & 0xFF) != 0)
    Message(kNoticeButtons, kNoticeOption, kWarningTitle, message, "", "", mwIconEMark, true);
}

void CDriverWindow::SaveAs() {
  if (def_.SaveAs == nullptr) return;
  char name[kPathHigh + 1];
  rtbase::StrAssign(kPathHigh, name, sizeof kNewFileName - 1, kNewFileName);
  if (vdlg::GetOutFileName(this, vmsg_::_SaveTitle, kPathHigh, name, nullptr, 1) != vdlg::cmOK) return;
  rtbase::PathAddExt(kPathHigh, name, sizeof kParamExtension - 1, kParamExtension);
  def_.SaveAs(def_.UserData, name);
}

// Takes events on two routes: as an event hook, where only the access guard runs, and as the
// normal receiver, where commands and control notifications become driver callbacks.
void CDriverWindow::ReceiveEvent(TEvent* event) {
  // A hooked event must not go on to the handling below, since it still travels its normal route
  // if Refused lets it pass.
  if (view::HookedEvent()) {
    Refused(event);
    return;
  }
  if (!(event->Kind & kCommandKinds)) return vwin::CWindow::ReceiveEvent(event);
  const std::uint32_t code = event->Code;
  if (code == vcore::cmClose || code == cmCloseRequest) return CloseQuestion(event);
  if (code >= ncFocusedFirst && code <= ncFocusedLast) {
    view::CView* focused = interior_.get();
    // Follows the current child down to the innermost focused view. If the interior has no current
    // child, the walk ends at the interior itself, which matches no control: the records are read
    // but ItemChanged is not called.
    while (auto* node = dynamic_cast<view::CNodeView*>(focused)) {
      if (node->Current == nullptr) break;
      focused = node->Current;
    }
    return ReadBack(focused);
  }
  if (code >= ncSenderFirst && code <= ncSenderLast) return ReadBack(static_cast<view::CView*>(event->Data));
  switch (code) {
    case cmFileOpen:
      StopEvent(event);
      return Open();
    case cmFileSave:
      // Without a Save callback the event is left unstopped.
      if (def_.Save) {
        def_.Save(def_.UserData);
        StopEvent(event);
      }
      return;
    case cmFileSaveAs:
      StopEvent(event);
      return SaveAs();
    case cmConfirm0:
    case cmConfirm1:
      if (def_.Confirm) {
        // The records are brought up to date before Confirm, and the null sender keeps ItemChanged
        // from being called on the way.
        ReadBack(nullptr);
        def_.Confirm(def_.UserData, code == cmConfirm0 ? 0 : 1);
        StopEvent(event);
      }
      return;
    case cmButtonCallback:
      if (def_.Button) {
        for (const TDriverControlElem& e : controls_) {
          // The event carries the pressed button's address, which is compared with the controls to
          // find the record holding UserId. The loop and StopEvent still use the window after the
          // callback, so Button must not destroy it.
          if (e.Control != event->Data) continue;
          if (e.Item->Kind == ikButton) def_.Button(def_.UserData, e.Item->Button.UserId);
          if (e.Item->Kind == ikIconButton) def_.Button(def_.UserData, e.Item->IconButton.UserId);
        }
        StopEvent(event);
      }
      return;
    default: return vwin::CWindow::ReceiveEvent(event);
  }
}

}  // namespace
}  // namespace qk_dapi

using qk_dapi::CDriverWindow;

namespace {

// The handle must be exactly the pointer CreateDriverWindow returned, since a void pointer carries
// no type to check. Null stays null, which the callers test.
CDriverWindow* W(TDriverWindow window) { return static_cast<CDriverWindow*>(window); }

}  // namespace

extern "C" {

// Creates the window in a fixed order: controls, platform window, registration with the
// background, and the hook last, because the guard needs the finished interior. The driver owns
// the result until DestroyDriverWindow; null comes back for a missing required callback or when no
// window item was supplied.
TDriverWindow CreateDriverWindow(const TDriverWindowDef* definition) {
  if (definition == nullptr || definition->ItemCount == nullptr || definition->Item == nullptr) return nullptr;
  auto window = std::make_unique<CDriverWindow>(*definition);
  if (!window->Build()) return nullptr;
  window->CreatePeerWindow();
  if (qk_main::PBackground != nullptr) qk_main::PBackground->Register(window.get());
  window->Hook();
  return window.release();
}

void DestroyDriverWindow(TDriverWindow window) {
  if (CDriverWindow* w = W(window)) {
    // Done has to run before the delete: it removes the event hook, which the destructor does not
    // do, and a hook left behind would point to freed memory.
    w->Done();
    delete w;
  }
}

void ShowDriverWindow(TDriverWindow window) {
  if (CDriverWindow* w = W(window)) {
    w->SetDisable(false);
    w->Show();
  }
}

// A hidden window is also disabled; ShowDriverWindow undoes both in the opposite order.
void HideDriverWindow(TDriverWindow window) {
  if (CDriverWindow* w = W(window)) {
    w->Hide();
    w->SetDisable(true);
  }
}

void MinimizeDriverWindow(TDriverWindow window) {
  if (CDriverWindow* w = W(window)) w->Minimize();
}

void RestoreDriverWindow(TDriverWindow window) {
  if (CDriverWindow* w = W(window)) w->Restore();
}

void SelectDriverWindow(TDriverWindow window) {
  if (CDriverWindow* w = W(window)) w->Select();
}

void DriverWindowNewRect(TDriverWindow window, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height) {
  if (CDriverWindow* w = W(window)) w->NewRect(vcore::TRect{x, y, width, height});
}

void SetUserLoginLevel(TDriverWindow window, std::uint32_t level) {
  if (CDriverWindow* w = W(window)) w->SetLoginLevel(level);
}

void SetDialogData(TDriverWindow window) {
  if (CDriverWindow* w = W(window)) w->WriteAll();
}

void SetDialogDataItem(TDriverWindow window, std::uint32_t position) {
  if (CDriverWindow* w = W(window)) w->WriteAt(position);
}

// Returns before the controls are written, so the records must keep their values until the message
// is handled. Without a platform window the request is dropped.
void MsgSetDialogData(TDriverWindow window) {
  CDriverWindow* w = W(window);
  if (w != nullptr && w->GetHWnd() != nullptr) w32::PostMessageW(w->GetHWnd(), qk_dapi::kMsgSetAll, 0, 0);
}

void MsgSetDialogDataItem(TDriverWindow window, std::uint32_t position) {
  CDriverWindow* w = W(window);
  if (w != nullptr && w->GetHWnd() != nullptr) w32::PostMessageW(w->GetHWnd(), qk_dapi::kMsgSetItem, position, 0);
}

std::uint32_t MessageWindow(TDriverWindow window, std::uint32_t buttonSet, std::uint32_t buttonOption,
                            std::uint32_t titleHigh, const char* title, std::uint32_t line1High, const char* line1,
                            std::uint32_t line2High, const char* line2, std::uint32_t line3High, const char* line3,
                            std::uint32_t iconKind, TDriverBool restore) {
  // Null texts become empty ones. The sum is made in size_t so that a highest index of 0xFFFFFFFF
  // does not wrap to a length of zero in a 64-bit build.
  auto text = [](std::uint32_t high, const char* s) { return s ? std::string(s, strnlen(s, std::size_t(high) + 1)) : std::string(); };
  // The temporary strings live until the end of this full expression, so their pointers hold for
  // as long as the box is open.
  return qk_dapi::ShowMessage(W(window), buttonSet, buttonOption, text(titleHigh, title).c_str(),
                              text(line1High, line1).c_str(), text(line2High, line2).c_str(),
                              text(line3High, line3).c_str(), iconKind, restore != 0);
}

// The title's highest index is not used, so the title must end with a terminator. The name buffer
// is passed straight to the dialog with its own capacity.
TDriverBool GetInFileName(std::uint32_t, const char* title, std::uint32_t nameHigh, char* name) {
  return vdlg::GetInFileName(qk_main::PBackground, title, nameHigh, name, nullptr, 1) == vdlg::cmOK;
}

TDriverBool GetOutFileName(std::uint32_t, const char* title, std::uint32_t nameHigh, char* name) {
  return vdlg::GetOutFileName(qk_main::PBackground, title, nameHigh, name, nullptr, 1) == vdlg::cmOK;
}

}  // extern "C"
