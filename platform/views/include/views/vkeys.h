// Key codes of key events made from Qt's key events: the character in
// CP1250 (bits 0-7, 0 when the key gives none or Alt is held), the Windows
// virtual-key code (bits 8-15), the left Shift, Ctrl, Alt and the right
// Shift (vcore::kcShift, kcCtrl, kcAlt, kcExtend: bits 16 to 19).
//
// The characters follow Windows for the combinations that keep or change
// one: Tab, Enter and Escape keep theirs with Alt (0x40909, 0x40D0D,
// 0x41B1B), Ctrl+Enter gives line feed (0x20D0A). Which Shift is held is
// known from the native keys of the Shift presses and releases the
// windows see (NoteShiftKey); a Shift modifier no press told of counts as
// the left one.
#pragma once

#include <cstdint>

namespace vcore {

// qtKey: a Qt::Key value; qtModifiers: Qt::KeyboardModifiers bits; text:
// the zero-terminated UTF-16 text the key produced (may be null or empty).
// 0 for keys without a virtual-key code.
std::uint32_t KeyCodeFromQt(int qtKey, std::uint32_t qtModifiers, const char16_t* text);
// The modifier bits (kcShift, kcCtrl, kcAlt) of Qt::KeyboardModifiers bits;
// mouse events carry them in their Info word (vcore::TEvent::Modifiers).
std::uint32_t ModifiersFromQt(std::uint32_t qtModifiers);
// A press or release of a Shift key with its native scan code (X11 key
// codes: kRightShiftScanCode is the right Shift, any other the left).
inline constexpr std::uint32_t kLeftShiftScanCode = 50;
inline constexpr std::uint32_t kRightShiftScanCode = 62;
void NoteShiftKey(std::uint32_t nativeScanCode, bool press);

}  // namespace vcore
