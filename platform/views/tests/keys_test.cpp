#include <gtest/gtest.h>

#include <Qt>

#include "views/vcore.h"
#include "views/vkeys.h"

namespace {

TEST(Keys, QtKeysBecomeCharacterVirtualKeyAndModifiers) {
  struct Case {
    int key;
    std::uint32_t mods;
    const char16_t* text;
    std::uint32_t code;
  } cases[] = {
      {Qt::Key_A, 0, u"a", 0x4161},
      {Qt::Key_A, Qt::ShiftModifier, u"A", 0x10000 | 0x4141},
      {Qt::Key_End, Qt::ControlModifier, u"", 140032},            // Ctrl+End
      {Qt::Key_M, Qt::AltModifier, u"m", 0x40000 | 0x4D00},       // Alt: no character
      {Qt::Key_Escape, 0, u"\x1b", 0x1B1B},
      {Qt::Key_Return, 0, nullptr, 0x0D0D},
      {Qt::Key_F5, 0, u"", 0x7400},
      {Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier, u"", 0x30000 | 0x2500},
      {Qt::Key_unknown, 0, u"\u017e", 0x9E},                      // ž, CP1250 0x9E, no virtual key
      {Qt::Key_unknown, 0, u"\u4e2d", 0},                         // not in CP1250, no virtual key
      {Qt::Key_Plus, 0, u"+", 0xBB2B},                            // the main keyboard's plus
      {Qt::Key_Plus, Qt::KeypadModifier, u"+", 0x6B2B},           // the pad's: VK_ADD
      {Qt::Key_Minus, Qt::KeypadModifier | Qt::ControlModifier, u"", 0x20000 | 0x6D00},
      {Qt::Key_Asterisk, Qt::KeypadModifier, u"*", 0x6A2A},
      {Qt::Key_5, Qt::KeypadModifier, u"5", 0x3535},              // pad digits stay digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.code, vcore::KeyCodeFromQt(c.key, c.mods, c.text));
  }
  EXPECT_EQ(27u, vcore::KeyChar(vcore::KeyCodeFromQt(Qt::Key_Escape, 0, nullptr)));
  EXPECT_EQ(vcore::VK_END, vcore::KeyVirtual(140032));
}

// The characters Windows gives the combinations that keep or change one.
TEST(Keys, TabEnterAndEscapeKeepTheirCharactersAsWindowsGivesThem) {
  struct Case {
    int key;
    std::uint32_t mods;
    const char16_t* text;
    std::uint32_t code;
  } cases[] = {
      {Qt::Key_Return, Qt::ControlModifier, u"\r", 0x20D0A},
      {Qt::Key_Return, Qt::AltModifier, u"\r", 0x40D0D},
      {Qt::Key_Backtab, Qt::ShiftModifier, u"", 0x10909},
      {Qt::Key_Tab, Qt::AltModifier, u"\t", 0x40909},
      {Qt::Key_Tab, Qt::AltModifier | Qt::ShiftModifier, u"\t", 0x50909},
      {Qt::Key_Escape, Qt::AltModifier, u"\x1b", 0x41B1B},
      {Qt::Key_Backspace, Qt::ControlModifier, u"\b", 0x20808},
      {Qt::Key_Space, Qt::AltModifier, u" ", 0x42000},
      {Qt::Key_5, Qt::AltModifier, u"5", 0x43500},
      // Qt reports the control characters of the editing keys as their
      // text; Delete types nothing.
      {Qt::Key_Delete, 0, u"\x7f", 0x2E00},
      {Qt::Key_Delete, Qt::ShiftModifier, u"\x7f", 0x12E00},
      {Qt::Key_Delete, Qt::ControlModifier, u"\x7f", 0x22E00},
      {Qt::Key_Backspace, 0, u"\b", 0x0808},
      {Qt::Key_Backspace, Qt::ShiftModifier, u"\b", 0x10808},
      {Qt::Key_Tab, 0, u"\t", 0x0909},
      {Qt::Key_Return, 0, u"\r", 0x0D0D},
      {Qt::Key_Enter, 0, u"\r", 0x0D0D},
      {Qt::Key_Escape, Qt::ShiftModifier, u"\x1b", 0x11B1B},
      {Qt::Key_H, Qt::ControlModifier, u"\b", 0x24808},
      {Qt::Key_T, Qt::ControlModifier, u"\x14", 0x25414},
      {Qt::Key_A, Qt::ControlModifier, u"\x01", 0x24101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.code, vcore::KeyCodeFromQt(c.key, c.mods, c.text));
  }
}

// Which Shift is held comes from the native keys of its presses: the left
// one is bit 16, the right one bit 19, both give both.
TEST(Keys, TheLeftAndTheRightShiftAreTold) {
  const std::uint32_t shift = Qt::ShiftModifier;
  EXPECT_EQ(vcore::kcShift, vcore::ModifiersFromQt(shift));
  vcore::NoteShiftKey(vcore::kRightShiftScanCode, true);
  EXPECT_EQ(vcore::kcExtend, vcore::ModifiersFromQt(shift));
  EXPECT_EQ(vcore::kcExtend | 0x7000u, vcore::KeyCodeFromQt(Qt::Key_F1, shift, u""));
  vcore::NoteShiftKey(vcore::kLeftShiftScanCode, true);
  EXPECT_EQ(vcore::kcShift | vcore::kcExtend, vcore::ModifiersFromQt(shift));
  vcore::NoteShiftKey(vcore::kRightShiftScanCode, false);
  EXPECT_EQ(vcore::kcShift, vcore::ModifiersFromQt(shift));
  vcore::NoteShiftKey(vcore::kLeftShiftScanCode, false);
  EXPECT_EQ(0u, vcore::ModifiersFromQt(0));
  EXPECT_EQ(vcore::kcShift | 0x7000u, vcore::FoldShift(vcore::kcExtend | 0x7000u));
}

}  // namespace
