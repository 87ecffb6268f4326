// The expression editor window, its numeric keypad and the module's start
// (qk_iex/editor.h).
#include "qk_iex/editor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_data/module.h"
#include "qk_desc/module.h"
#include "qk_expr/engine.h"
#include "qk_iex/catalogue.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_sdi_/sdi_.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/view.h"
#include "views/vwin_module.h"
#include "w32/registry.h"

namespace qk_iex {

using namespace qk::literals;

// Runs a modal window for editing an expression, with quick buttons, a browser sheet and a pop-up
// numeric keypad that all feed text in at the caret. DoExpressionEditor is the way in: it makes
// the stack frame available to the compiler, runs the window on the outermost node view and
// reports whether OK ended it. Buttons and keypad keys send command codes to the window's
// ReceiveEvent, which turns them into inserted text. The caller's string changes only in the
// window's Exec, after OK. Init opens the settings that Done writes and closes, so each Init needs
// its Done before the delete.
const char* const _ExpressionEditor = "Editor výrazů"_cz;
const char* const _Expression = "Výraz"_cz;
// Serves both as the section name in Settings and as the last part of the registry key for the
// sheet, so changing it loses sight of what was saved in both places.
const char* const kSettingsSection = "expression editor";
const char* const kRectKey = "rect";
const char* const kTableKey = "table";
const char* const kRowKey = "row";

namespace {

// Gaps and sizes of the layout (pixels; the scaled ones are multiplied by
// the display's resolution over 96).
constexpr std::int32_t kMargin = 5;
constexpr std::int32_t kLabelGap = 1;
constexpr std::int32_t kLineButtonWidth = 26;
constexpr std::int32_t kEditRightRoom = 100;  // scaled, plus the two line buttons
constexpr std::int32_t kEditRightFixed = 2 * kLineButtonWidth;
constexpr std::int32_t kButtonWidth = 75;     // OK and Cancel, scaled
constexpr std::int32_t kButtonHeight = 24;
constexpr std::int32_t kEditLineRoom = 2 * vcore::HeightOfFieldFrame + 2;
// The edit line holds any length: a text a cell already holds is never cut.
constexpr std::uint32_t kWholeText = 0xFFFFFFFE;
// The branches shown open, the table shown first and its row.
constexpr DWORD kOpenBranches[] = {kFunctionsTable, kOperatorsTable, kConstantsTable};
constexpr DWORD kFirstRow = 1;
// The keypad's key half-width units: "0" two keys, "true" and "false" one and a half.
constexpr char kDecimalPoint[] = ".";
constexpr char kTrueText[] = "true";
constexpr char kFalseText[] = "false";
constexpr char kSectionDot[] = ".";
constexpr char kRegistrySeparator = '\\';

// ScaleToDisplay works on a pair in place, so y is only a dummy. At 144 dots per inch a 24 becomes
// 36.
std::int32_t Scaled(std::int32_t v) {
  std::int32_t x = v, y = 0;
  utilkit::ScaleToDisplay(x, y);
  return x;
}

// Strips blanks and tabs at both ends: "  a b " gives "a b". Text of blanks alone must return
// early, because npos is no valid start for substr.
std::string Trimmed(const std::string& t) {
  const std::size_t a = t.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return t.substr(a, t.find_last_not_of(" \t") - a + 1);
}

struct TKey {
  const char* Text;
  DWORD Command;
  std::int32_t HalfKeys;  // width in half keys
  bool RowEnd;
};
// The widths in each row add up to 6 half keys, such as 4 + 2 for "0" and the point, which keeps
// the right edge even. The digit commands must stay consecutive from 0 to 9, since the window
// works out the character from the distance to cmFirstDigit.
const TKey kKeys[] = {
    {"7", 1037, 2, false}, {"8", 1038, 2, false}, {"9", 1039, 2, true},  {"4", 1034, 2, false},
    {"5", 1035, 2, false}, {"6", 1036, 2, true},  {"1", 1031, 2, false}, {"2", 1032, 2, false},
    {"3", 1033, 2, true},  {"0", 1030, 4, false}, {kDecimalPoint, cmDecimalPoint, 2, true},
    {kTrueText, cmTrue, 3, false}, {kFalseText, cmFalse, 3, true},
};

}  // namespace

std::int32_t EditLineHeight() { return vgr::GetTextD(vgr::DefaultFont()) + kEditLineRoom; }

// --- CNumericKeypad ---------------------------------------------------------------------------------

CNumericKeypad::~CNumericKeypad() {
  for (vtool::CToolButton* k : Keys) {
    // Undoes the Register from Init before the key is freed, so the parent view keeps no pointer
    // to a deleted child.
    Forget(k);
    delete k;
  }
}

void CNumericKeypad::Init(std::int32_t x, std::int32_t y, CExpressionEditorWindow* window) {
  window_ = window;
  // Must be set before CView::Init, as the size of the whole keypad is computed from it.
  key_ = Scaled(kKeySize);
  CView::Init(vcore::TRect{x, y, kKeypadColumns * key_, kKeypadRows * key_});
  nextX_ = nextY_ = 0;
  for (const TKey& k : kKeys) {
    auto* b = new vtool::CToolButton;
    // Multiplies before halving, so one and a half keys survive integer division: with a key of 24
    // pixels, 3 half keys give 36, whereas 3 / 2 first would give 24.
    const std::int32_t w = k.HalfKeys * key_ / 2;
    b->Init(vcore::TRect{nextX_, nextY_, w, key_}, nullptr, nullptr, k.Text, k.Command, nullptr);
    Keys.push_back(b);
    Register(b);
    nextX_ += w;
    if (k.RowEnd) {
      nextX_ = 0;
      nextY_ += key_;
    }
  }
}

void CNumericKeypad::PaintView() { vgr::BorderFrame(0, 0, Rect.w, Rect.h, 1, vgr::bfFill); }

// Holds the mouse for the whole run, so that presses outside the keypad arrive here too. The inner
// Exec is repeated until the keypad is closed or cancelled; the result is cmCancel in every case,
// since the keys have already delivered their text through the window.
std::uint32_t CNumericKeypad::Exec() {
  BeginCaptureMouse();
  running_ = true;
  std::uint32_t result = vcore::cmCancel;
  do {
    result = CView::Exec();
  } while (running_ && result != vcore::cmCancel);
  // Cleared before the mouse is let go, because ReceiveEvent takes the mouse back whenever
  // running_ is set and nobody holds it.
  running_ = false;
  EndCaptureMouse();
  return vcore::cmCancel;
}

void CNumericKeypad::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const auto close = [&] {
    StopEvent(event);
    running_ = false;
    view::EndModalRun(this, vcore::cmCancel);
  };
  if (event->Kind & vcore::evAnyCommand) {
    if (event->Code >= cmFirstDigit && event->Code <= cmFalse) {
      // The key's text goes into the editor; the keypad stays open.
      const std::uint32_t code = event->Code;
      // The code was copied first, so the Send below does not depend on what StopEvent leaves in
      // the event.
      StopEvent(event);
      if (window_ != nullptr) view::CEventHandler::Send(window_, vcore::evCommand, code);
      if (running_ && view::MouseCapture() == nullptr) BeginCaptureMouse();
      return;
    }
    if (running_ && event->Code == vcore::cmCancel) {
      close();
      return;
    }
    CDBNodeView::ReceiveEvent(event);
    return;
  }
  if (running_ && event->Kind == vcore::evKeyDown && event->Code == kKeypadCloseKey) {
    close();
    return;
  }
  if (running_ && (event->Kind & vcore::evMouse) && view::MouseCapture() == this) {
    const std::int32_t x = event->X(), y = event->Y;
    // The right and lower bounds are exclusive: with a width of 72, x = 71 is inside and x = 72 is
    // outside.
    const bool inside = x >= 0 && y >= 0 && x < Rect.w && y < Rect.h;
    const bool press = event->Kind == vcore::evMouseDown;
    if ((press || event->Kind == vcore::evMouseUp) && (event->Button() & vcore::mbRight)) {
      close();
      return;
    }
    if (press && !inside) {
      close();
      return;
    }
    // What is left here is movement or the release of a button outside. It is swallowed, so the
    // views underneath do not react while the keypad is open.
    if (!inside) {
      StopEvent(event);
      return;
    }
    // Inside, the keys take the mouse; the keypad holds it again after.
    EndCaptureMouse();
    // The copy is aimed at the keypad and sent out again. With the capture released, it fails the
    // MouseCapture test above if it comes back here, and so goes on to the base handler instead of
    // circling in this branch.
    vcore::TEvent copy = *event;
    copy.Target = this;
    StopEvent(event);
    LaunchEvent(&copy);
    // A key that took the mouse for itself during the press keeps it; the keypad takes it back at
    // a later event.
    if (running_ && view::MouseCapture() == nullptr) BeginCaptureMouse();
    return;
  }
  CDBNodeView::ReceiveEvent(event);
  if (running_ && view::MouseCapture() == nullptr) BeginCaptureMouse();
}

// --- CExpressionEditorWindow -----------------------------------------------------------------------

template <class T>
T* CExpressionEditorWindow::Own(T* view) {
  // own_ holds the view from here on, and the pointer returned for members such as Edit or OK is
  // only borrowed. Sheet does not go through here and is deleted separately.
  own_.emplace_back(view);
  Register(view);
  return view;
}

CExpressionEditorWindow::~CExpressionEditorWindow() {
  for (auto& v : own_) Forget(v.get());
  // The container ends before the sheet it holds.
  own_.clear();
  delete Sheet;
}

void CExpressionEditorWindow::Init(const vcom::CRect& rect, qk_comp::CCompiler* compiler,
                                   qk_expr::CStackFrame* stackFrame, vdstr::TDStringA** expression) {
  Compiler = compiler;
  StackFrame = stackFrame;
  Expression = expression;
  settingsOpen_ = Settings.Init();
  // Only the position is taken from rect. The size is the default or the saved one, and a saved
  // size below the minimum is raised to it.
  std::int32_t w = kEditorWidth, h = kEditorHeight;
  if (settingsOpen_ && Settings.SetSection(DWORD(std::strlen(kSettingsSection)), kSettingsSection)) {
    vcom::CRect saved;
    if (Settings.IGetKeyRect(DWORD(std::strlen(kRectKey)), kRectKey, saved) && saved.width > 0 && saved.height > 0) {
      w = std::max(saved.width, kEditorWidth);
      h = std::max(saved.height, kEditorHeight);
    }
  }
  vwin::CWindow::Init(vcore::TRect{rect.x, rect.y, w, h}, kEditorOptions, _ExpressionEditor);
  // The size is that of the client area; the frame comes around it.
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  // Grows the window by its frame. If a wanted width of 600 leaves a client width of 592, fw is 8
  // and the window becomes 608 wide. Done saves the client size, so the window does not shrink or
  // grow from one opening to the next.
  const std::int32_t fw = Rect.w - cw, fh = Rect.h - ch;
  if (fw != 0 || fh != 0) vwin::CWindow::NewRect(vcore::TRect{Rect.x, Rect.y, w + fw, h + fh});
  SetMinMaxSize(kEditorWidth + fw, kEditorHeight + fh, 0, 0);

  label_ = Own(new vcont::CStaticText);
  label_->Init(vcore::TRect{kMargin, kMargin, vgr::GetTextW2(vgr::DefaultFont(), DWORD(std::strlen(_Expression)),
                                                             _Expression),
                            vgr::GetTextD(vgr::DefaultFont())},
               _Expression);
  Edit = Own(new vcont::CEditBox);
  const char* chars = nullptr;
  qk::DWORD length = 0;
  utilkit::DStrGet(expression ? *expression : nullptr, chars, length);
  const std::string text(chars ? chars : "", length);
  // Only the height matters here: Layout reads it back as the line height and replaces the
  // position and width.
  Edit->Init(vcore::TRect{kMargin, 0, 10, EditLineHeight()}, kWholeText, text.c_str());
  Edit->Receiver = this;
  AddButton = Own(new vtool::CToolButton);
  AddButton->Init(vcore::TRect{}, qk_sdi_::PiconAddToExpression, qk_sdi_::GiconAddToExpression, cmAddEntry, nullptr);
  ClearButton = Own(new vtool::CToolButton);
  ClearButton->Init(vcore::TRect{}, qk_sdi_::PiconDeleteExpression, qk_sdi_::GiconDeleteExpression,
                    cmClearExpression, nullptr);
  for (const TButtonRecord& b : Buttons) {
    auto* q = Own(new vtool::CToolButton);
    q->Init(vcore::TRect{}, nullptr, nullptr, b.Text, b.Command, nullptr);
    quick_.push_back(q);
  }
  keypadButton_ = Own(new vtool::CToolButton);
  keypadButton_->Init(vcore::TRect{}, qk_sdi_::PiconNumPad, qk_sdi_::GiconNumPad, cmOpenKeypad, nullptr);

  OK = Own(new vcont::CButton);
  OK->Init(vcore::TRect{}, vmsg::_OK, vcore::cmOK, true);
  Cancel = Own(new vcont::CButton);
  Cancel->Init(vcore::TRect{}, vmsg::_Cancel, vcore::cmCancel);
  // Every control that Layout places must exist by now, except container_, which it tests for.
  // This call also computes sheetRect_, needed just below.
  Layout();
  // The browser's container is made at its place, so that the friend
  // views it lays out start at their sizes.
  Sheet = new CExpressionElementSheet;
  Sheet->Init(vcore::TRect{0, 0, sheetRect_.w, sheetRect_.h}, compiler, stackFrame);
  container_ = Own(new vdata::CDataContainer);
  container_->Init(sheetRect_, Sheet);
  container_->Resize = view::rsFill;

  Sheet->SetData();
  for (DWORD id : kOpenBranches) Sheet->ExpandBranch(id);
  Sheet->ShowTable(kFunctionsTable);
  Sheet->SelRowNumber(kFirstRow);
  // Comes after the defaults, so a saved table and row replace them, while missing or outdated
  // settings leave the first function selected.
  ReadSheetSettings();
  UpdateClearButton();
  Edit->Select();
}

void CExpressionEditorWindow::Layout() {
  // Leaves early while the controls do not exist yet, as NewRect may be called before Init has
  // made them.
  if (Edit == nullptr) return;
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  const std::int32_t lineH = Edit->Rect.h;
  const std::int32_t editY = label_->Rect.y + label_->Rect.h + kLabelGap;
  // At 96 dots per inch and a client width of 600 this is 600 - 100 - 52 = 448. The edit line then
  // spans 5 to 448, the two line buttons end at 500, and OK starts at 520.
  const std::int32_t editRight = cw - Scaled(kEditRightRoom) - kEditRightFixed;
  Edit->NewRect(vcore::TRect{kMargin, editY, std::max(0, editRight - kMargin), lineH});
  AddButton->NewRect(vcore::TRect{editRight, editY, kLineButtonWidth, lineH});
  ClearButton->NewRect(vcore::TRect{editRight + kLineButtonWidth, editY, kLineButtonWidth, lineH});
  const std::int32_t key = Scaled(kKeySize);
  const std::int32_t rowY = editY + lineH + kMargin;
  std::int32_t x = kMargin;
  for (vtool::CToolButton* q : quick_) {
    q->NewRect(vcore::TRect{x, rowY, key, key});
    x += key;
  }
  x += kMargin;
  keypadButton_->NewRect(vcore::TRect{x, rowY, key, key});
  // Remembered for OpenKeypad, which drops the keypad directly below its button.
  KeypadX = x;
  KeypadY = rowY + key;
  const std::int32_t sheetY = rowY + key + kMargin;
  sheetRect_ = vcore::TRect{kMargin, sheetY, std::max(0, cw - 2 * kMargin), std::max(0, ch - sheetY - kMargin)};
  if (container_ != nullptr) container_->NewRect(sheetRect_);
  const std::int32_t bw = Scaled(kButtonWidth), bh = Scaled(kButtonHeight);
  const std::int32_t bx = cw - kMargin - bw;
  OK->NewRect(vcore::TRect{bx, editY + lineH - bh, bw, bh});
  Cancel->NewRect(vcore::TRect{bx, editY + lineH + kMargin, bw, bh});
}

void CExpressionEditorWindow::NewRect(const vcore::TRect& rect) {
  // The base goes first, because Layout asks for the client size that results from the new
  // rectangle.
  vwin::CWindow::NewRect(rect);
  Layout();
}

std::string CExpressionEditorWindow::SheetRegistryKey() const {
  std::string key = vcore::GetRegistryIniPath(qk_tool::kIDESettingsKind);
  // Adds the separator only where the path does not already end in one; the test for an empty path
  // must come first, since back() needs a character.
  if (key.empty() || key.back() != kRegistrySeparator) key += kRegistrySeparator;
  return key + kSettingsSection;
}

void CExpressionEditorWindow::ReadSheetSettings() {
  const std::string key = SheetRegistryKey();
  Sheet->RegistryReadSettings(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER);
  if (!settingsOpen_ || !Settings.SetSection(DWORD(std::strlen(kSettingsSection)), kSettingsSection)) return;
  std::uint32_t table = 0, row = 0;
  // A table that the sheet no longer knows is ignored. Changing the table selects row 1, so a
  // missing row key still leaves a defined selection.
  if (Settings.IGetKeyCard(DWORD(std::strlen(kTableKey)), kTableKey, table) && Sheet->FindTable(table) != nullptr &&
      table != Sheet->currentHandle) {
    Sheet->ShowTable(table);
    Sheet->SelRowNumber(kFirstRow);
  }
  // Checked after the table switch, because RowCount has to be that of the table now shown.
  if (Settings.IGetKeyCard(DWORD(std::strlen(kRowKey)), kRowKey, row) && row >= kFirstRow &&
      row <= Sheet->RowCount())
    Sheet->SelRowNumber(row);
}

void CExpressionEditorWindow::Done() {
  // Runs after Cancel as well as OK, so size and selection are kept either way. The sheet and the
  // window are still intact here, as the base Done comes last.
  if (settingsOpen_ && Settings.ISetSection(DWORD(std::strlen(kSettingsSection)), kSettingsSection)) {
    const std::string key = SheetRegistryKey();
    if (Sheet != nullptr)
      Sheet->RegistryWriteSettings(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER, true);
    std::int32_t cw = 0, ch = 0;
    GetClientSize(cw, ch);
    vcom::CRect r;
    r.Init(Rect.x, Rect.y, cw, ch);
    Settings.ISetKeyRect(DWORD(std::strlen(kRectKey)), kRectKey, r);
    if (Sheet != nullptr) {
      Settings.ISetKeyCard(DWORD(std::strlen(kTableKey)), kTableKey, Sheet->currentHandle);
      Settings.ISetKeyCard(DWORD(std::strlen(kRowKey)), kRowKey, Sheet->selRow);
    }
  }
  if (settingsOpen_) Settings.Done();
  settingsOpen_ = false;
  vwin::CWindow::Done();
}

void CExpressionEditorWindow::UpdateClearButton() {
  if (ClearButton == nullptr || Edit == nullptr) return;
  ClearButton->SetDisable(Trimmed(Edit->Text()).empty());
}

void CExpressionEditorWindow::InsertText(const std::string& text) {
  if (Edit == nullptr || text.empty()) return;
  const std::string old = Edit->Text();
  // Limits the caret to the text length, since substr throws for a start beyond the end.
  const std::uint32_t at = std::min<std::uint32_t>(Edit->Caret(), std::uint32_t(old.size()));
  Edit->SetText((old.substr(0, at) + text + old.substr(at)).c_str());
  // SetText replaces the whole line, so the caret is set anew behind the insertion: "a+b" with the
  // caret at 2 and "sin" added becomes "a+sinb" with the caret at 5.
  Edit->SetCaret(at + std::uint32_t(text.size()));
  UpdateClearButton();
}

void CExpressionEditorWindow::OpenKeypad() {
  auto* keypad = new CNumericKeypad;
  keypad->Init(KeypadX, KeypadY, this);
  Keypad = keypad;
  // Blocks until the keypad closes. Meanwhile its keys reach ReceiveEvent of this window, and
  // Keypad is non-null only during this time.
  RunModal(keypad, view::rmAsIs);
  Keypad = nullptr;
  keypad->Done();
  delete keypad;
  if (Edit != nullptr) Edit->Select();
}

void CExpressionEditorWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    const std::uint32_t code = event->Code;
    // kElementTextHigh is the last index, not the size. The buffer starts empty, so if the sheet
    // writes nothing, nothing is inserted.
    char buffer[kElementTextHigh + 1] = "";
    bool handled = true;
    // Closing the window is turned into cmCancel, because Exec keeps looping until it gets cmOK or
    // cmCancel.
    if (code == vcore::cmClose) {
      StopEvent(event);
      EndModal(vcore::cmCancel);
      return;
    } else if (code == vcore::cmOK || code == vcore::cmCancel) {
      StopEvent(event);
      EndModal(code);
      return;
    } else if (code == cmClearExpression) {
      Edit->SetText("");
      UpdateClearButton();
    } else if (code == cmAddEntry) {
      Sheet->InsertText(kElementTextHigh, buffer);
      InsertText(buffer);
    } else if (code == cmAddSectionName) {
      Sheet->SectionName(kElementTextHigh, buffer);
      if (buffer[0] != '\0') InsertText(std::string(buffer) + kSectionDot);
    } else if (code == cmOpenKeypad) {
      // Stopped before the keypad opens, since OpenKeypad runs a modal loop of its own and returns
      // only after it.
      StopEvent(event);
      OpenKeypad();
      return;
    } else if (code >= cmFirstQuickButton && code <= cmLastQuickButton) {
      InsertText(ButtonOfCommand(code)->Text);
    } else if (code >= cmFirstDigit && code <= cmLastDigit) {
      InsertText(std::string(1, char('0' + (code - cmFirstDigit))));
    } else if (code == cmDecimalPoint) {
      InsertText(kDecimalPoint);
    } else if (code == cmTrue) {
      InsertText(kTrueText);
    } else if (code == cmFalse) {
      InsertText(kFalseText);
    } else if (code == vcont::ncTextChanged && event->Data == Edit) {
      UpdateClearButton();
    } else {
      handled = false;
    }
    if (handled) {
      StopEvent(event);
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
  if (event->Kind & vcore::evKeyboard) UpdateClearButton();
}

std::uint32_t CExpressionEditorWindow::Exec() {
  std::uint32_t result = vcore::cmCancel;
  do {
    result = vwin::CWindow::Exec();
  } while (result != vcore::cmOK && result != vcore::cmCancel);
  // The only place where the caller's string is written; after Cancel it keeps its old text.
  if (result == vcore::cmOK && Expression != nullptr && Edit != nullptr) {
    const std::string& text = Edit->Text();
    utilkit::DStrAssignChars(*Expression, text.data(), qk::DWORD(text.size()));
  }
  return result;
}

// --- The door --------------------------------------------------------------------------------------

bool DoExpressionEditor(const vcom::CRect& rect, view::CNodeView* owner, qk_comp::CCompiler* compiler,
                        qk_expr::CStackFrame* stackFrame, vdstr::TDStringA** expression) {
  // The instrument's local names resolve while the window is open.
  bool pushed = false;
  if (stackFrame != nullptr && compiler != nullptr) {
    bool held = false;
    // Looks through the whole stack and not just the top, so a frame already linked in is not
    // pushed a second time.
    for (vlist::CListElem* f = compiler->Stack.first; f != nullptr; f = f->next)
      if (f == stackFrame) held = true;
    if (!held) {
      compiler->PushStackFrame(stackFrame, false);
      // Stays false if the push did not take effect, so the pop at the end removes only the frame
      // pushed here.
      pushed = compiler->TopFrame() == stackFrame;
    }
  }
  // The window is a top-level one: it runs on the root of the owner's views.
  std::int32_t x = rect.x, y = rect.y;
  view::CNodeView* root = nullptr;
  // Climbs to the top and keeps the last node view met, which is the outermost one. Without an
  // owner, a background view takes its place below.
  for (view::CView* v = owner; v != nullptr; v = v->Owner)
    if (auto* node = dynamic_cast<view::CNodeView*>(v)) root = node;
  if (owner != nullptr) owner->ConvertToAbs(x, y);
  if (root == nullptr) root = qk_main::PBackground != nullptr ? qk_main::PBackground : view::PBackground;
  vcom::CRect at;
  at.Init(x, y, rect.width, rect.height);
  auto* window = new CExpressionEditorWindow;
  window->Init(at, compiler, stackFrame, expression);
  const std::uint32_t result = root != nullptr ? root->RunModal(window, view::rmAsIs) : window->Exec();
  // The window holds pointers to the compiler and the frame, so it is finished and deleted before
  // the frame is popped.
  window->Done();
  delete window;
  if (pushed) compiler->PopStackFrame();
  return result == vcore::cmOK;
}

// --- Module start ----------------------------------------------------------------------------------

namespace {
int gInitCalls = 0;
int gOwnInitCalls = 0;
}  // namespace

void Init_() {
  // The counter rises before the other modules are started, so a module that calls back into this
  // function returns at once instead of recursing.
  if (gInitCalls++ != 0) return;
  qk_comp::Init_();
  vcore::Init_();
  vgr::Init_();
  vdata::Init_();
  view::Init_();
  vwin::Init_();
  vcont::Init_();
  vtool::Init_();
  qk_desc::Init_();
  vdlg::Init_();
  qk_vinst::Init_();
  qk_data::Init_();
  dv_leaf::Init_();
  qk_bmp::Init_();
  qk_iex_::Init_();
  qk_sdi_::Init_();
  qk_keyw::Init_();
  qk_tool::Init_();
  vstock::Init_();
}

}  // namespace qk_iex

namespace qk_iex_ {
// Counts every call without a guard of its own; the guard in qk_iex::Init_ lets that path through
// only once.
void Init_() { ++qk_iex::gOwnInitCalls; }
int InitCalls() { return qk_iex::gOwnInitCalls; }
}  // namespace qk_iex_
