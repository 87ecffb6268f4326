// Menus: items and their states, shortcut texts as accelerators, the menu
// bar's painting and the run of a pop-up menu (a Qt menu, or the dialog
// script when headless).
#include "views/vmenu.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <string_view>

#include "app_internal.h"
#include "view_internal.h"
#include "qk/cp1250.h"
#include "views/vdlg.h"
#include "views/view.h"

namespace view {

namespace {

// kcExtend, which ModifiersFromQt sets for the right Shift, is not in the mask; key codes pass
// through FoldShift before they are masked.
constexpr std::uint32_t kModifierMask = vcore::kcShift | vcore::kcCtrl | vcore::kcAlt;
constexpr std::int32_t kMenuBarItemGap = 12;  // pixels between the titles of a menu bar
constexpr std::int32_t kMenuBarMargin = 6;
constexpr std::int32_t kMenuBarPadY = 3;     // above and below a menu bar's titles

struct NamedKey {
  const char* name;
  std::uint32_t virtualKey;
};
// Key names a shortcut text may use (compared without case).
constexpr NamedKey kShortcutKeyNames[] = {
    {"del", vcore::VK_DELETE},   {"delete", vcore::VK_DELETE}, {"ins", vcore::VK_INSERT},
    {"insert", vcore::VK_INSERT}, {"home", vcore::VK_HOME},     {"end", vcore::VK_END},
    {"pgup", vcore::VK_PRIOR},   {"pgdn", vcore::VK_NEXT},     {"esc", vcore::VK_ESCAPE},
    {"tab", vcore::VK_TAB},      {"enter", vcore::VK_RETURN},  {"space", vcore::VK_SPACE},
    {"backspace", vcore::VK_BACK}, {"left", vcore::VK_LEFT},   {"right", vcore::VK_RIGHT},
    {"up", vcore::VK_UP},        {"down", vcore::VK_DOWN},
};
constexpr std::uint32_t kHighestFunctionKey = 12;

// The cast to unsigned char is needed: std::tolower is undefined for negative values, which a char
// above 127 can be.
std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The virtual key of a key name ("N", "5", "F5", "Del"), 0 for none.
std::uint32_t VirtualKeyOfName(std::string_view name) {
  // One-character names are settled here, so "F" is the letter and only longer names starting with
  // f are tried as function keys.
  if (name.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    return 0;
  }
  const std::string lower = LowerAscii(name);
  if (lower.size() >= 2 && lower[0] == 'f') {
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(lower.data() + 1, lower.data() + lower.size(), n);
    // The digits must reach the end of the name: "f5" gives VK_F1 + 4, while "f13" and "f5x" give
    // 0.
    if (ec == std::errc() && end == lower.data() + lower.size() && n >= 1 && n <= kHighestFunctionKey)
      return vcore::VK_F1 + n - 1;
    return 0;
  }
  for (const NamedKey& k : kShortcutKeyNames)
    if (lower == k.name) return k.virtualKey;
  return 0;
}

QString MenuText(const std::string& cp1250) {
  QString s;
  for (char c : cp1250) s.append(QChar(qk::Cp1250ToUnicode(static_cast<unsigned char>(c))));
  return s;
}

// The Qt label of an item: its text with "&" before the underlined character
// and each "&" of the text doubled (the one place where a mnemonic position
// becomes Qt's marker).
QString MenuLabel(const TMenuItemRec& item) {
  QString text;
  // Example: "Save & exit" with Mnemonic 0 becomes "&Save && exit". A Mnemonic outside the text
  // matches no index and marks nothing.
  for (std::size_t i = 0; i < item.Text.size(); ++i) {
    const QChar ch(qk::Cp1250ToUnicode(static_cast<unsigned char>(item.Text[i])));
    // Qt cannot underline an ampersand: such an item shows none.
    if (static_cast<std::int32_t>(i) == item.Mnemonic && ch != QChar('&')) text.append(QChar('&'));
    text.append(ch);
    if (ch == QChar('&')) text.append(QChar('&'));
  }
  // Qt shows what follows a tab in a label as the shortcut column; the text there is for display,
  // while CommandOfKey does the matching of keys.
  if (!item.Shortcut.empty()) text += QChar('\t') + MenuText(item.Shortcut);
  return text;
}

// Builds the Qt menu recursively from the items; Qt's parent menu owns each submenu made here.
// Separators are sorted out first, then submenus, so that only plain items carry a command as
// their data, which CPopUpMenu::Run reads back.
void FillQtMenu(QMenu& menu, const CAbstractMenu& source) {
  for (const TMenuItemRec& item : source.Items()) {
    if (item.Flags & misLine) {
      menu.addSeparator();
      continue;
    }
    if (item.Sub) {
      QMenu* sub = menu.addMenu(MenuLabel(item));
      sub->setEnabled(!(item.Flags & misDisabled));
      FillQtMenu(*sub, *item.Sub);
      continue;
    }
    QAction* a = menu.addAction(MenuLabel(item));
    a->setData(QVariant::fromValue(item.Command));
    a->setEnabled(!(item.Flags & misDisabled));
    // Only checked items are made checkable. The Qt menu is a picture of the flags for one run, so
    // a choice does not change misChecked; that is left to Check and Uncheck.
    if (item.Flags & misChecked) {
      a->setCheckable(true);
      a->setChecked(true);
    }
  }
}

// The keys of a menu bar's pop-up that go on to the title beside it:
// Left, and Right where the item under the selection opens no submenu
// (those keys of a submenu go to the submenu, which Qt runs). The pop-up
// closes with nothing chosen; Walk tells which way it went.
class CBarWalk final : public QObject {
 public:
  explicit CBarWalk(QMenu& menu) : menu_(menu) {}
  std::int32_t Walk() const { return walk_; }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &menu_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys may carry the keypad modifier, which is let through; with Shift, Ctrl or Alt the
    // key stays with Qt.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    const QAction* active = menu_.activeAction();
    if (key->key() == Qt::Key_Left) walk_ = -1;
    else if (key->key() == Qt::Key_Right && !(active && active->menu())) walk_ = 1;
    else return false;
    // Closing makes exec return no action, so Run gives command 0 and the direction in walk_ is
    // all that the bar receives.
    menu_.close();
    return true;
  }

 private:
  QMenu& menu_;
  std::int32_t walk_ = 0;
};

}  // namespace

// Turns a text such as "Ctrl+Shift+F5" into a key code without a character. Words before a "+"
// must be modifiers, in either case; an unknown word or key name gives 0, meaning no shortcut.
std::uint32_t ShortcutKey(const char* shortcut) {
  if (!shortcut || !*shortcut) return 0;
  std::string_view rest(shortcut);
  std::uint32_t mods = 0;
  for (;;) {
    const std::size_t plus = rest.find('+');
    // A "+" that ends the text is the key itself ("Ctrl++").
    if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
    const std::string word = LowerAscii(rest.substr(0, plus));
    if (word == "ctrl") mods |= vcore::kcCtrl;
    else if (word == "shift") mods |= vcore::kcShift;
    else if (word == "alt") mods |= vcore::kcAlt;
    else return 0;
    rest.remove_prefix(plus + 1);
  }
  // "Ctrl++" leaves "+" after the first round, and 0xBB is the virtual key KeyCodeFromQt gives the
  // main keyboard's plus. "Ctrl+" stays whole, names no key and gives 0.
  const std::uint32_t vk = rest == "+" ? 0xBB : VirtualKeyOfName(rest);
  return vk ? vcore::MakeKeyCode(vk, 0, mods) : 0;
}

CAbstractMenu::CAbstractMenu() { Options &= ~ofSelectable; }
CAbstractMenu::~CAbstractMenu() = default;

void CAbstractMenu::AddItem(const char* text, const char* shortcut, std::int32_t mnemonic, vgr::TIcon icon,
                            vgr::TIcon greyIcon, std::uint32_t command) {
  TMenuItemRec item;
  item.Command = command;
  item.Text = text ? text : "";
  item.Shortcut = shortcut ? shortcut : "";
  item.Mnemonic = mnemonic;
  item.Icon = icon;
  item.GreyIcon = greyIcon;
  items_.push_back(std::move(item));
}

// The new item owns popUp from here on, so the caller must not delete it. A null popUp leaves an
// item without a submenu, which SetSubMenu can fill later.
void CAbstractMenu::AddMenu(const char* text, std::int32_t mnemonic, vgr::TIcon icon, vgr::TIcon greyIcon,
                            CAbstractMenu* popUp) {
  TMenuItemRec item;
  item.Text = text ? text : "";
  item.Mnemonic = mnemonic;
  item.Icon = icon;
  item.GreyIcon = greyIcon;
  item.Sub.reset(popUp);
  items_.push_back(std::move(item));
}

void CAbstractMenu::SetSubMenu(std::size_t index, CAbstractMenu* popUp) {
  // Ownership is taken before the range check, so popUp is deleted when index is out of range. A
  // submenu the item already had is destroyed by the assignment.
  std::unique_ptr<CAbstractMenu> taken(popUp);
  if (index >= items_.size()) return;
  items_[index].Sub = std::move(taken);
}

void CAbstractMenu::RemoveItemsAfter(std::size_t index) {
  // The item at index itself stays: index 1 of five items leaves two. Removed items take their
  // submenus with them.
  if (index + 1 >= items_.size()) return;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index + 1), items_.end());
}

// The pointer goes into the items' vector: adding or removing items can make it dangle, so use it
// at once.
TMenuItemRec* CAbstractMenu::MutableItem(std::size_t index) { return index < items_.size() ? &items_[index] : nullptr; }

void CAbstractMenu::AddLine() {
  TMenuItemRec item;
  item.Flags = misLine;
  items_.push_back(std::move(item));
}

// Changes every plain item with the command, at any depth, so duplicates stay in step. An item
// with a submenu passes the call down and keeps its own flags; a separator is skipped, whatever
// its Command holds.
void CAbstractMenu::SetFlag(std::uint32_t command, std::uint32_t flag, bool on) {
  for (TMenuItemRec& item : items_) {
    if (item.Sub) item.Sub->SetFlag(command, flag, on);
    else if (!(item.Flags & misLine) && item.Command == command)
      item.Flags = on ? (item.Flags | flag) : (item.Flags & ~flag);
  }
}

void CAbstractMenu::Check(std::uint32_t command) { SetFlag(command, misChecked, true); }
void CAbstractMenu::Uncheck(std::uint32_t command) { SetFlag(command, misChecked, false); }
void CAbstractMenu::Enable(std::uint32_t command) { SetFlag(command, misDisabled, false); }
void CAbstractMenu::Disable(std::uint32_t command) { SetFlag(command, misDisabled, true); }

void CAbstractMenu::InitItems() {
  // The size of the menu as a column of lines (a bar sets its own height).
  const vgr::HFONT font = vgr::MenuFont();
  const std::int32_t line = vgr::GetTextD(font);
  std::int32_t w = 0, h = 0;
  for (const TMenuItemRec& item : items_) {
    const std::string label = item.Shortcut.empty() ? item.Text : item.Text + "    " + item.Shortcut;
    w = std::max(w, vgr::GetTextW2(font, static_cast<std::uint32_t>(label.size()), label.data()));
    // A separator takes half a line. With a line of 16 pixels, three items and one separator make
    // a height of 56.
    h += (item.Flags & misLine) ? line / 2 : line;
  }
  Rect.w = w + 2 * kMenuBarMargin;
  Rect.h = h;
}

void CAbstractMenu::DeallocateItems() { items_.clear(); }

// Depth first, the first match wins. An item that opens a submenu is not a match itself, only what
// is inside it; disabled items are found as well.
const TMenuItemRec* CAbstractMenu::FindItem(std::uint32_t command) const {
  for (const TMenuItemRec& item : items_) {
    if (item.Sub) {
      if (const TMenuItemRec* found = item.Sub->FindItem(command)) return found;
    } else if (!(item.Flags & misLine) && item.Command == command) {
      return &item;
    }
  }
  return nullptr;
}

bool CAbstractMenu::IsChecked(std::uint32_t command) const {
  const TMenuItemRec* item = FindItem(command);
  return item && (item->Flags & misChecked);
}

// False also for a command the menu does not hold, which lets Run refuse a scripted answer that
// names none of its items. Only the item's own flag counts, not that of a submenu item above it.
bool CAbstractMenu::IsEnabled(std::uint32_t command) const {
  const TMenuItemRec* item = FindItem(command);
  return item && !(item->Flags & misDisabled);
}

std::uint32_t CAbstractMenu::CommandOfKey(std::uint32_t keyCode) const {
  // The modifiers and the virtual key, moved to bits 8 to 15, as MakeKeyCode places them: Ctrl+C
  // is 0x4300 with kcCtrl. The character is left out, since ShortcutKey makes codes without one.
  const std::uint32_t wanted = (vcore::FoldShift(keyCode) & kModifierMask) | (vcore::KeyVirtual(keyCode) << 8);
  if (vcore::KeyVirtual(keyCode) == 0) return 0;
  for (const TMenuItemRec& item : items_) {
    // A disabled item with a submenu hides all shortcuts inside it. A disabled plain item is
    // passed over, so a later enabled one with the same shortcut can still answer.
    if (item.Flags & (misLine | misDisabled)) continue;
    if (item.Sub) {
      if (const std::uint32_t c = item.Sub->CommandOfKey(keyCode)) return c;
      continue;
    }
    const std::uint32_t key = ShortcutKey(item.Shortcut.c_str());
    if (key && (key & (kModifierMask | 0xFF00)) == wanted) return item.Command;
  }
  return 0;
}

std::int32_t CMenuBar::BarHeight() {
  return std::max(vcore::MenuBarHeight, vgr::GetTextD(vgr::MenuFont()) + 2 * kMenuBarPadY);
}

// The left edge of a title, found by adding up the titles before it; separators take no room. With
// titles 30 and 40 pixels wide, the first starts at 6 and the second at 6 + 30 + 12 = 48. An index
// past the end gives the x after the last title and its gap, 100 here, which ItemsWidth uses.
std::int32_t CMenuBar::TitleX(std::size_t index) const {
  const vgr::HFONT font = vgr::MenuFont();
  std::int32_t x = kMenuBarMargin;
  const auto& items = Items();
  for (std::size_t k = 0; k < index && k < items.size(); ++k)
    if (!(items[k].Flags & misLine))
      x += vgr::GetTextW2(font, static_cast<std::uint32_t>(items[k].Text.size()), items[k].Text.data()) + kMenuBarItemGap;
  return x;
}

void CMenuBar::PaintView() {
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  // Painting works on a copy of the current context. The copy dies with this method, so every way
  // out must pass the SetGContext that puts the saved one back.
  vgr::TGContext look = *saved;
  look.PaperColor = vcore::WindowsColor[vcore::wcMenu];
  look.Font = vgr::MenuFont();
  vgr::SetGContext(&look);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  const vgr::HFONT font = look.Font;
  const std::int32_t lineH = vgr::GetTextD(font);
  const std::int32_t y = (Rect.h - lineH) / 2;
  const auto& items = Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TMenuItemRec& item = items[i];
    if (item.Flags & misLine) continue;
    const std::int32_t x = TitleX(i);
    const auto n = static_cast<std::uint32_t>(item.Text.size());
    const bool open = static_cast<std::int32_t>(i) == open_;
    // The title of the open pop-up is marked as the selection.
    look.PaperColor = vcore::WindowsColor[open ? vcore::wcHighlight : vcore::wcMenu];
    // The mark reaches half a gap to each side of the title, the same span in which ItemAt takes a
    // click.
    if (open)
      vgr::Rectangle(x - kMenuBarItemGap / 2, 1, vgr::GetTextW2(font, n, item.Text.data()) + kMenuBarItemGap, Rect.h - 2);
    look.TextColor = vcore::WindowsColor[open ? vcore::wcHighlightText
                                         : (item.Flags & misDisabled) ? vcore::wcGrayText
                                                                      : vcore::wcMenuText];
    vgr::OutTextXY2(x, y, n, item.Text.data());
    AccessKeyLine(x, y, lineH, item.Text, item.Mnemonic, look.TextColor);
  }
  vgr::SetGContext(saved);
}

std::int32_t CMenuBar::ItemAt(std::int32_t px) const {
  const vgr::HFONT font = vgr::MenuFont();
  const auto& items = Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].Flags & misLine) continue;
    const std::int32_t x = TitleX(i);
    const std::int32_t w =
        vgr::GetTextW2(font, static_cast<std::uint32_t>(items[i].Text.size()), items[i].Text.data());
    // Half a gap on each side belongs to the title, so neighbours meet without a hole: in the
    // example at TitleX the first takes 0 to 41 and the second 42 to 93. A disabled title is
    // returned too; ReceiveEvent turns it down.
    if (px >= x - kMenuBarItemGap / 2 && px < x + w + kMenuBarItemGap / 2) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t CMenuBar::TitleOfKey(std::uint32_t keyCode) const {
  const auto& items = Items();
  const std::uint32_t mods = vcore::FoldShift(keyCode) & kModifierMask;
  // F10 without modifiers opens the first enabled title; starting from -1 makes index 0 the first
  // one tried.
  if (mods == 0 && vcore::KeyVirtual(keyCode) == vcore::VK_F10) return NextTitle(-1, 1);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!(items[i].Flags & (misLine | misDisabled)) && IsAccessKeyOf(items[i].Text, items[i].Mnemonic, keyCode))
      return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t CMenuBar::NextTitle(std::int32_t from, std::int32_t step) const {
  const auto& items = Items();
  const auto n = static_cast<std::int32_t>(items.size());
  for (std::int32_t k = 1; k <= n; ++k) {
    // The second modulo keeps the index from going negative: from 0 with step -1 among 4 items, -1
    // becomes 3. The last round comes back to from itself, so a lone enabled title is its own
    // neighbour. An empty bar skips the loop and gives -1.
    const std::int32_t i = ((from + step * k) % n + n) % n;
    if (!(items[static_cast<std::size_t>(i)].Flags & (misLine | misDisabled))) return i;
  }
  return -1;
}

bool CMenuBar::TakeKey(std::uint32_t keyCode) {
  const std::int32_t i = TitleOfKey(keyCode);
  if (i < 0) return false;
  RunTitle(i, true);
  // The key counts as taken even if nothing was chosen. RunTitle may have outlived the bar, so no
  // member is touched after it.
  return true;
}

// Runs the title at index and, as long as Left or Right leaves a pop-up, the title beside it; then
// sends the chosen command to the top view. A title without a submenu ends the loop with its own
// command.
void CMenuBar::RunTitle(std::int32_t index, bool keyboard) {
  std::uint32_t command = 0;
  for (std::int32_t i = index; i >= 0;) {
    const TMenuItemRec& item = Items()[static_cast<std::size_t>(i)];
    command = item.Command;
    auto* popUp = dynamic_cast<CPopUpMenu*>(item.Sub.get());
    if (item.Sub && !popUp) return;
    if (!popUp) break;
    // The pop-up opens under its title, which shows as selected meanwhile.
    std::int32_t x = TitleX(static_cast<std::size_t>(i)), y = Rect.h;
    ConvertToAbs(x, y);
    open_ = i;
    Paint();
    std::int32_t walk = 0;
    command = popUp->RunFromBar(x, y, keyboard, walk);
    // The pop-up runs an event loop in which the bar can be destroyed. This check must come before
    // any member is used again, open_ and Items() included.
    if (!Alive(this)) return;
    open_ = -1;
    Paint();
    // Left and Right in the pop-up go on to the title beside it.
    i = walk != 0 ? NextTitle(i, walk) : -1;
    // A pop-up reached by an arrow key starts on its first item, even if the first one was opened
    // with the mouse.
    keyboard = true;
  }
  CView* top = GetTop();
  // Command 0 stands for nothing chosen, so an item with command 0 sends nothing.
  if (command == 0 || !top) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = command;
  ev.Target = top;
  top->LaunchEvent(&ev);
}

std::int32_t CMenuBar::ItemsWidth() const { return TitleX(Items().size()); }

void CMenuBar::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    // Stopped before the pop-up's loop runs, and also when the click meets no title or a disabled
    // one. After RunTitle the method returns at once, as the bar may be gone.
    StopEvent(event);
    const std::int32_t i = ItemAt(event->X());
    if (i < 0 || (Items()[static_cast<std::size_t>(i)].Flags & misDisabled)) return;
    RunTitle(i, false);
    return;
  }
  CAbstractMenu::ReceiveEvent(event);
}

// A pop-up away from a bar: no item is selected at the start, and Left and Right stay with Qt, so
// walk remains 0 and is dropped.
std::uint32_t CPopUpMenu::DoMenu(std::int32_t x, std::int32_t y) {
  std::int32_t walk = 0;
  return Run(x, y, false, false, walk);
}

std::uint32_t CPopUpMenu::RunFromBar(std::int32_t x, std::int32_t y, bool keyboard, std::int32_t& walk) {
  return Run(x, y, keyboard, true, walk);
}

std::uint32_t CPopUpMenu::Run(std::int32_t x, std::int32_t y, bool keyboard, bool fromBar, std::int32_t& walk) {
  // Set first, so that each early return reports no walk to RunTitle.
  walk = 0;
  if (IsHeadless()) {
    // The script sees a question like "menu at 10,20: [5 Open] [6 Close]". Items of submenus are
    // not listed, yet their commands are accepted, since IsEnabled searches them. The answer must
    // be a plain decimal number; anything else counts as nothing chosen.
    std::string question = "menu at " + std::to_string(x) + "," + std::to_string(y) + ":";
    for (const TMenuItemRec& item : Items())
      if (!(item.Flags & misLine)) question += " [" + std::to_string(item.Command) + " " + item.Text + "]";
    std::string answer;
    if (!vdlg::ScriptedAnswer(question.c_str(), answer)) return 0;
    std::uint32_t command = 0;
    const auto [end, ec] = std::from_chars(answer.data(), answer.data() + answer.size(), command);
    if (ec != std::errc() || end != answer.data() + answer.size() || command == 0) return 0;
    return IsEnabled(command) ? command : 0;
  }
  QMenu menu;
  FillQtMenu(menu, *this);
  CBarWalk walker(menu);
  if (fromBar) menu.installEventFilter(&walker);
  // Opened by a key, the menu starts on its first item, which the arrow
  // keys walk from and Enter runs.
  if (keyboard)
    QTimer::singleShot(0, &menu, [&menu] {
      // The timer fires inside the loop of exec, when the menu is already running; exec blocks, so
      // this could not follow it as a plain statement.
      for (QAction* a : menu.actions())
        if (!a->isSeparator() && a->isEnabled()) {
          menu.setActiveAction(a);
          return;
        }
    });
  const QAction* chosen = nullptr;
  {
    // The loop object lives just as long as exec. When nested loops are ending no menu is opened,
    // and chosen stays null, as for a menu closed without a choice.
    const CQtLoop loop;
    if (!NestedLoopsEnding()) chosen = menu.exec(QPoint(x, y));
  }
  walk = walker.Walk();
  // chosen belongs to menu or one of its submenus, so its command must be read before menu goes
  // out of scope.
  if (!chosen || !chosen->isEnabled()) return 0;
  return chosen->data().value<std::uint32_t>();
}

}  // namespace view
