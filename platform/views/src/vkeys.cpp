#include "views/vkeys.h"

#include <Qt>

#include "qk/cp1250.h"
#include "views/vcore.h"

namespace vcore {

namespace {

constexpr std::uint32_t kLineFeed = 10;

std::uint32_t VirtualKey(int k) {
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return static_cast<std::uint32_t>(k);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 0x70 + static_cast<std::uint32_t>(k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    // Punctuation keys of a US layout (OEM codes).
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal: case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma: case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period: case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash: case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 0xDE;
    default: return 0;
  }
}

// The numeric pad's operator keys have virtual keys of their own (the
// main keyboard's plus and minus are punctuation keys).
std::uint32_t PadKey(int k, std::uint32_t vk) {
  switch (k) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Slash: return VK_DIVIDE;
    default: return vk;
  }
}

// The Shift keys held, as their presses and releases told (GUI thread).
bool g_leftShift = false;
bool g_rightShift = false;

}  // namespace

void NoteShiftKey(std::uint32_t nativeScanCode, bool press) {
  (nativeScanCode == kRightShiftScanCode ? g_rightShift : g_leftShift) = press;
}

std::uint32_t KeyCodeFromQt(int qtKey, std::uint32_t qtModifiers, const char16_t* text) {
  std::uint32_t vk = VirtualKey(qtKey);
  if (qtModifiers & Qt::KeypadModifier) vk = PadKey(qtKey, vk);
  std::uint32_t ch = 0;
  if (text && text[0] != 0 && text[1] == 0) {
    const int b = qk::UnicodeToCp1250(text[0]);
    if (b > 0) ch = static_cast<std::uint32_t>(b);
  }
  // The editing keys give the characters of the key itself, whatever
  // control character Qt reports as their text: Delete (Qt's 0x7F) and
  // its Shift and Ctrl forms none, Backspace, Tab, Enter and Escape their
  // own with any modifier.
  switch (vk) {
    case VK_DELETE: ch = 0; break;
    case VK_ESCAPE: ch = 27; break;
    case VK_RETURN: ch = 13; break;
    case VK_TAB: ch = 9; break;
    case VK_BACK: ch = 8; break;
    default: break;
  }
  if (vk == 0 && ch == 0) return 0;
  const std::uint32_t mods = ModifiersFromQt(qtModifiers);
  // With Alt only Tab, Enter and Escape keep their characters; Ctrl+Enter
  // is a line feed.
  if ((mods & kcAlt) && vk != VK_TAB && vk != VK_RETURN && vk != VK_ESCAPE) ch = 0;
  if (vk == VK_RETURN && (mods & kcCtrl) && !(mods & kcAlt)) ch = kLineFeed;
  return MakeKeyCode(vk, ch, mods);
}

std::uint32_t ModifiersFromQt(std::uint32_t qtModifiers) {
  std::uint32_t mods = 0;
  if (qtModifiers & Qt::ShiftModifier) {
    if (g_leftShift || !g_rightShift) mods |= kcShift;
    if (g_rightShift) mods |= kcExtend;
  }
  if (qtModifiers & Qt::ControlModifier) mods |= kcCtrl;
  if (qtModifiers & Qt::AltModifier) mods |= kcAlt;
  return mods;
}

}  // namespace vcore
