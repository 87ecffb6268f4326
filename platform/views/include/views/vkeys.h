// Key codes of key events made from Qt's key events: the character in
// CP1250 (bits 0-7, 0 when the key gives none or Alt is held), the Windows
// virtual-key code (bits 8-15), Shift, Ctrl and Alt (vcore::kcShift,
// kcCtrl, kcAlt).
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

}  // namespace vcore
