// The base description enumerators: purposes, text output helpers, and the
// attribute word's type and kind sets.
#include <gtest/gtest.h>

#include <string>

#include "qk_desc/enumerators.h"
#include "rtbase/storage.h"

namespace {

using qk::DWORD;

// Collects the text it is given, with an indentation of two blanks.
class CTextEnumerator : public qk_desc::CPropertiesEnumerator {
 public:
  // Public, so a test can set the purpose that the override reports; the For... questions are then
  // answered by the base.
  DWORD Purpose = qk_desc::epNone;
  std::string Text;
  DWORD GetEnumeratorPurpose() override { return Purpose; }
  void AddIndentation() override { Text += "  "; }
  // Appends by length and not up to a terminator, so the text need not have one.
  void AddText(const char* text, DWORD length) override { Text.append(text, length); }
};

TEST(PropertiesEnumerator, Purposes) {
  qk_desc::CPropertiesEnumerator base;
  EXPECT_EQ(base.GetEnumeratorPurpose(), 1u);
  EXPECT_FALSE(base.ForInspector());
  EXPECT_FALSE(base.ForGenerate());
  EXPECT_FALSE(base.HumanReadable());
  EXPECT_FALSE(base.Undefined());
  // A null first argument is accepted here; the option is what must be remembered.
  base.Prepare(nullptr, 7);
  EXPECT_EQ(base.PreparedOption, 7u);
  // Purpose 34 must answer yes to both generating and human-readable output, while 18 generates
  // only. The two inspector purposes, 4 and 8, exclude the others.
  const struct {
    DWORD purpose;
    bool inspector, generate, human;
  } cases[] = {{4, true, false, false}, {8, true, false, false}, {18, false, true, false}, {34, false, true, true}};
  for (const auto& c : cases) {
    CTextEnumerator e;
    e.Purpose = c.purpose;
    EXPECT_EQ(e.ForInspector(), c.inspector) << c.purpose;
    EXPECT_EQ(e.ForGenerate(), c.generate) << c.purpose;
    EXPECT_EQ(e.HumanReadable(), c.human) << c.purpose;
  }
}

TEST(PropertiesEnumerator, TextHelpers) {
  CTextEnumerator e;
  // An empty line still gets its indentation and line end, which is the first "  \r\n" of the
  // expected text.
  e.AddLine(0, "");
  const char bounded[3] = {'a', 'b', 'c'};  // full, no terminator
  e.AddLine(2, bounded);
  // A null string adds nothing, not even an empty line.
  e.AddDString(nullptr);
  vdstr::TDStringA* s = nullptr;
  // The 2 is the last index, so all three characters are copied. The test owns the string and
  // frees it below.
  utilkit::DStrAssignArray(s, 2, "xyz");
  e.AddLineDString(s);
  rtbase::StorageFree(s);
  EXPECT_EQ(e.Text, "  \r\n  abc\r\n  xyz\r\n");
}

TEST(DataElementAttributes, TypesAndKinds) {
  // Attribute bits 4 to 12 land two places lower in the types: 0x1FF0 becomes 0x7FC. Bits 13 and
  // 14 go crosswise to 14 and 12, so all bits together give 0x7FC + 0x4000 + 0x1000 = 0x57FC.
  const struct {
    std::uint64_t attributes;
    DWORD types, kinds, kinds2, kinds3;
  } cases[] = {
      {0, 0, 0x2000F00, 0, 1u << 16},
      {(1ull << 4) | (1ull << 13) | (1ull << 14), (1u << 2) | (1u << 14) | (1u << 12), 0x2000F00, 0, 1u << 16},
      {0x1FF0ull, 0x7FC, 0x2000F00, 0, 1u << 16},
      {(1ull << 19) | (1ull << 20), 0, 0xF00, (1u << 8) | (1u << 25), 1u << 16},
      {(1ull << 15) | (1ull << 16), 0, 0x2000F00, 0, (1u << 17) | (1u << 18) | (1u << 16)},
      {1ull << 17, 0, 0x2000F00, 0, 1u << 15},
      {(1ull << 17) | (1ull << 18), 0, 0x2000F00, 0, 0},  // both set: neither 15 nor 16
      {~0ull, 0x57FC, 0xF00, (1u << 8) | (1u << 25), (1u << 17) | (1u << 18)},
  };
  for (const auto& c : cases) {
    // Starting from 1 shows that each output is assigned, zeros included, and not merely added to.
    DWORD t = 1, k = 1, k2 = 1, k3 = 1;
    qk_desc::GetDataElementTypeAndKindFromAttr(c.attributes, t, k, k2, k3);
    EXPECT_EQ(t, c.types) << std::hex << c.attributes;
    EXPECT_EQ(k, c.kinds) << std::hex << c.attributes;
    EXPECT_EQ(k2, c.kinds2) << std::hex << c.attributes;
    EXPECT_EQ(k3, c.kinds3) << std::hex << c.attributes;
  }
}

}  // namespace
