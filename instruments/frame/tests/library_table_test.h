// The table test that every library of the frame runs under its own label:
// the library is loaded by file name from the run directory as the
// instrument manager loads it, and its exports, called through
// GetProcAddress with output buffers and pointers pre-filled with a
// sentinel, must answer the library's expected record: texts, flags words
// and descriptions byte for byte, icons of the expected sizes, the
// library's side effects for an index or a name it does not have, bounded
// buffers of every length, Check, the classes it makes, its initialisers
// run again, and an unload that leaves no icon behind.
//
// A library's test defines its TExpectedLibrary and instantiates the suite:
//   INSTANTIATE_TEST_SUITE_P(vi_loop, LibraryTable, ::testing::Values(&kExpected));
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mangled_names.h"
#include "qk_err/messages.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_library.h"
#include "qk_vinst/instrument.h"
#include "views/vgr.h"
#include "views/view.h"
#include "w32/module.h"

namespace vi_frame_test {

using qk::DWORD;

struct TExpectedClass {
  const char* Name;
  DWORD Flags;
  const char* Description;  // CP1250
  int SmallWidth, SmallHeight, LargeWidth, LargeHeight;
  bool Built;  // its module has joined the library: MakeInstrument makes it
};

enum class TIndexAnswer { Untouched, Emptied };
enum class TNameAnswer { Untouched, FlagsFirst, Cleared };

// An array of icons the library holds, by its qualified name.
struct TIconArray {
  const char* Name;  // "vi_loop_::Icons"
  std::size_t Count;
};

struct TExpectedLibrary {
  const char* File;
  const char* Text;  // CP1250
  int SmallWidth, SmallHeight, LargeWidth, LargeHeight;
  std::vector<TExpectedClass> Classes;
  TIndexAnswer UnknownIndex;
  TNameAnswer UnknownName;
  DWORD FlagsFirst;
  // The modules whose Init_ the library exports.
  std::vector<std::string> Initialisers;
  // The framework icons it makes when attached (released when detached).
  std::vector<TIconArray> MadeIcons;
  // The images compiled into its data (forgotten when detached).
  std::vector<TIconArray> Images;
  // Whether its classes have palette pages (MakeInstrumentPalette).
  bool Pages = false;
};

inline constexpr char kSentinel = '\x5A';
inline constexpr DWORD kFlagsSentinel = 0xDEADBEEF;
// A buffer larger than any the manager hands over, filled with the sentinel.
struct TBuffer {
  char Bytes[qk_serv::kLibDescriptionHigh + 16];
  TBuffer() { std::memset(Bytes, kSentinel, sizeof Bytes); }
  // Bytes from n on are still the sentinel.
  bool UntouchedFrom(std::size_t n) const {
    for (std::size_t i = n; i < sizeof Bytes; ++i)
      if (Bytes[i] != kSentinel) return false;
    return true;
  }
};

// A bounded copy of text into a buffer of highest index high: the text cut
// at the capacity, a terminator when there is room, nothing beyond.
inline void ExpectBoundedCopy(const TBuffer& b, DWORD high, const std::string& text) {
  const std::size_t copied = std::min<std::size_t>(text.size(), std::size_t{high} + 1);
  EXPECT_EQ(std::string(b.Bytes, copied), text.substr(0, copied)) << "highest index " << high;
  std::size_t end = copied;
  if (copied <= high) {
    EXPECT_EQ(b.Bytes[copied], 0) << "highest index " << high;
    ++end;
  }
  EXPECT_TRUE(b.UntouchedFrom(end)) << "written beyond highest index " << high;
}

struct TIconSize {
  int Width = 0, Height = 0;
};
inline TIconSize SizeOf(vgr::TIcon icon) {
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(icon, w, h);
  return {w, h};
}

class LibraryTable : public ::testing::TestWithParam<const TExpectedLibrary*> {
 protected:
  w32::HMODULE module = nullptr;
  qk_serv::TLibVersion version = nullptr;
  qk_serv::TLibCheck check = nullptr;
  qk_serv::TLibGetDLLInfo dllInfo = nullptr;
  qk_serv::TLibGetInstrumentName nameOf = nullptr;
  qk_serv::TLibGetInstrumentInfo infoOf = nullptr;
  qk_serv::TLibMakeInstrument make = nullptr;

  const TExpectedLibrary& Expected() const { return *GetParam(); }

  template <class T>
  T Bind(const std::string& name) const {
    return reinterpret_cast<T>(reinterpret_cast<void*>(w32::GetProcAddress(module, name.c_str())));
  }

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    qk_main::Init_();
    const std::string path = std::string(QK_RUN_DIR) + "/" + Expected().File;
    module = w32::LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr) << path;
    version = Bind<qk_serv::TLibVersion>(qk_serv::kExportVersion);
    check = Bind<qk_serv::TLibCheck>(qk_serv::kExportCheck);
    dllInfo = Bind<qk_serv::TLibGetDLLInfo>(qk_serv::kExportGetDLLInfo);
    nameOf = Bind<qk_serv::TLibGetInstrumentName>(qk_serv::kExportGetInstrumentName);
    infoOf = Bind<qk_serv::TLibGetInstrumentInfo>(qk_serv::kExportGetInstrumentInfo);
    make = Bind<qk_serv::TLibMakeInstrument>(qk_serv::kExportMakeInstrument);
    ASSERT_TRUE(version && check && dllInfo && nameOf && infoOf && make);
  }
  void TearDown() override {
    if (module != nullptr) w32::FreeLibrary(module);
  }

  // The icons a library array holds now.
  std::vector<vgr::TIcon> IconsOf(const TIconArray& array) const {
    auto* icons = Bind<vgr::TIcon*>(Mangled(array.Name, false));
    EXPECT_NE(icons, nullptr) << array.Name;
    return icons ? std::vector<vgr::TIcon>(icons, icons + array.Count) : std::vector<vgr::TIcon>();
  }

  // Everything the exports hand out as icons.
  std::vector<vgr::TIcon> HandedOutIcons() const {
    std::vector<vgr::TIcon> icons(2);
    TBuffer text;
    BYTE flag = 1;
    dllInfo(qk_serv::kLibClassNameHigh, text.Bytes, &icons[0], &icons[1], &flag);
    for (const TExpectedClass& c : Expected().Classes) {
      vgr::TIcon small = nullptr, large = nullptr;
      DWORD flags = 0;
      TBuffer description;
      EXPECT_TRUE(infoOf(DWORD(std::strlen(c.Name)), c.Name, &small, &large, &flags, qk_serv::kLibDescriptionHigh,
                         description.Bytes));
      icons.push_back(small);
      icons.push_back(large);
    }
    return icons;
  }

  using BYTE = qk::BYTE;
};

TEST_P(LibraryTable, TheExportsAnswerTheLibrarysRecordAndClassTable) {
  const TExpectedLibrary& e = Expected();
  EXPECT_EQ(version(), qk_serv::kInstrumentLibraryVersion);
  auto palette = Bind<qk_serv::TLibMakeInstrumentPalette>(qk_serv::kExportMakeInstrumentPalette);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette(7, "unknown", 0, 0, 100, 100), nullptr);
  if (!e.Pages) {
    for (const TExpectedClass& c : e.Classes)
      EXPECT_EQ(palette(DWORD(std::strlen(c.Name)) - 1, c.Name, 0, 0, 100, 100), nullptr) << c.Name;
  }

  TBuffer text;
  vgr::TIcon small = nullptr, large = nullptr;
  BYTE flag = 7;
  dllInfo(qk_serv::kLibClassNameHigh, text.Bytes, &small, &large, &flag);
  ExpectBoundedCopy(text, qk_serv::kLibClassNameHigh, e.Text);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(vgr::GetIconType(small), vgr::itResource) << "the manager copies resource icons only";
  EXPECT_EQ(vgr::GetIconType(large), vgr::itResource);
  EXPECT_EQ(SizeOf(small).Width, e.SmallWidth);
  EXPECT_EQ(SizeOf(small).Height, e.SmallHeight);
  EXPECT_EQ(SizeOf(large).Width, e.LargeWidth);
  EXPECT_EQ(SizeOf(large).Height, e.LargeHeight);

  for (DWORD i = 0; i < e.Classes.size(); ++i) {
    const TExpectedClass& c = e.Classes[i];
    SCOPED_TRACE(c.Name);
    TBuffer name;
    ASSERT_TRUE(nameOf(i, qk_serv::kLibClassNameHigh, name.Bytes));
    ExpectBoundedCopy(name, qk_serv::kLibClassNameHigh, c.Name);
    vgr::TIcon cs = nullptr, ci = nullptr;
    DWORD flags = kFlagsSentinel;
    TBuffer description;
    ASSERT_TRUE(infoOf(DWORD(std::strlen(c.Name)) - 1, c.Name, &cs, &ci, &flags, qk_serv::kLibDescriptionHigh,
                       description.Bytes));
    EXPECT_EQ(flags, c.Flags);
    ExpectBoundedCopy(description, qk_serv::kLibDescriptionHigh, c.Description);
    EXPECT_EQ(vgr::GetIconType(cs), vgr::itResource);
    EXPECT_EQ(vgr::GetIconType(ci), vgr::itResource);
    EXPECT_EQ(SizeOf(cs).Width, c.SmallWidth);
    EXPECT_EQ(SizeOf(cs).Height, c.SmallHeight);
    EXPECT_EQ(SizeOf(ci).Width, c.LargeWidth);
    EXPECT_EQ(SizeOf(ci).Height, c.LargeHeight);
  }
}

TEST_P(LibraryTable, BuffersAndNamesOfEveryLengthStayWithinTheirHighestIndex) {
  const TExpectedLibrary& e = Expected();
  for (DWORD high = DWORD(std::strlen(e.Text)) + 1;; --high) {
    TBuffer text;
    vgr::TIcon small = nullptr, large = nullptr;
    BYTE flag = 7;
    dllInfo(high, text.Bytes, &small, &large, &flag);
    ExpectBoundedCopy(text, high, e.Text);
    if (high == 0) break;
  }
  for (DWORD i = 0; i < e.Classes.size(); ++i) {
    const TExpectedClass& c = e.Classes[i];
    SCOPED_TRACE(c.Name);
    const DWORD length = DWORD(std::strlen(c.Name));
    for (DWORD high = length + 1;; --high) {
      TBuffer name;
      EXPECT_TRUE(nameOf(i, high, name.Bytes));
      ExpectBoundedCopy(name, high, c.Name);
      if (high == 0) break;
    }
    for (DWORD high = DWORD(std::strlen(c.Description)) + 1;; --high) {
      TBuffer description;
      vgr::TIcon cs = nullptr, ci = nullptr;
      DWORD flags = 0;
      EXPECT_TRUE(infoOf(length - 1, c.Name, &cs, &ci, &flags, high, description.Bytes));
      ExpectBoundedCopy(description, high, c.Description);
      if (high == 0) break;
    }
    // The name given longer than its highest index is read up to it: only
    // a whole class name within the bound matches (the class's own, or
    // another class whose name begins the same).
    const std::string longer = std::string(c.Name) + "X";
    for (DWORD high = length + 1;; --high) {
      vgr::TIcon cs = nullptr, ci = nullptr;
      DWORD flags = 0;
      TBuffer description;
      const std::string read = longer.substr(0, high + 1);
      bool known = false;
      for (const TExpectedClass& k : e.Classes) known = known || read == k.Name;
      EXPECT_EQ(infoOf(high, longer.c_str(), &cs, &ci, &flags, qk_serv::kLibDescriptionHigh, description.Bytes) != 0,
                known)
          << "name highest index " << high;
      if (high == 0) break;
    }
  }
  // A description arrives cut at a buffer of ten characters.
  TBuffer cut;
  vgr::TIcon cs = nullptr, ci = nullptr;
  DWORD flags = 0;
  constexpr DWORD kTenCharacters = 9;
  ASSERT_TRUE(infoOf(DWORD(std::strlen(e.Classes[0].Name)) - 1, e.Classes[0].Name, &cs, &ci, &flags, kTenCharacters,
                     cut.Bytes));
  EXPECT_EQ(std::string(cut.Bytes, 10), std::string(e.Classes[0].Description, 10));
  EXPECT_TRUE(cut.UntouchedFrom(10));
}

TEST_P(LibraryTable, AnIndexOrANameItDoesNotHaveHasTheLibrarysSideEffectsOnly) {
  const TExpectedLibrary& e = Expected();
  for (DWORD index : {DWORD(e.Classes.size()), DWORD(e.Classes.size()) + 1, DWORD(0xFFFFFFFF)}) {
    TBuffer name;
    EXPECT_FALSE(nameOf(index, qk_serv::kLibClassNameHigh, name.Bytes)) << index;
    if (e.UnknownIndex == TIndexAnswer::Emptied) {
      EXPECT_EQ(name.Bytes[0], 0) << index;
      EXPECT_TRUE(name.UntouchedFrom(1)) << index;
    } else {
      EXPECT_TRUE(name.UntouchedFrom(0)) << index;
    }
  }
  // Names differing in letter case, unknown names, and the empty name.
  std::string capital = e.Classes[0].Name;
  capital[0] = char(capital[0] - 'a' + 'A');
  const std::string unknown[] = {capital, "gadget", "", std::string(e.Classes[0].Name) + "_"};
  for (const std::string& n : unknown) {
    SCOPED_TRACE(n);
    int anchor = 0;
    auto* sentinelIcon = reinterpret_cast<vgr::TIcon>(&anchor);  // never read by the library
    vgr::TIcon small = sentinelIcon, large = sentinelIcon;
    DWORD flags = kFlagsSentinel;
    TBuffer description;
    const DWORD high = n.empty() ? 0 : DWORD(n.size()) - 1;
    EXPECT_FALSE(infoOf(high, n.c_str(), &small, &large, &flags, qk_serv::kLibDescriptionHigh, description.Bytes));
    switch (e.UnknownName) {
      case TNameAnswer::Untouched:
        EXPECT_EQ(small, sentinelIcon);
        EXPECT_EQ(large, sentinelIcon);
        EXPECT_EQ(flags, kFlagsSentinel);
        EXPECT_TRUE(description.UntouchedFrom(0));
        break;
      case TNameAnswer::FlagsFirst:
        EXPECT_EQ(small, sentinelIcon);
        EXPECT_EQ(large, sentinelIcon);
        EXPECT_EQ(flags, e.FlagsFirst);
        EXPECT_TRUE(description.UntouchedFrom(0));
        break;
      case TNameAnswer::Cleared:
        EXPECT_EQ(small, nullptr);
        EXPECT_EQ(large, nullptr);
        EXPECT_EQ(flags, 0u);
        EXPECT_EQ(description.Bytes[0], 0);
        EXPECT_TRUE(description.UntouchedFrom(1));
        break;
    }
    EXPECT_EQ(make(high, n.c_str()), nullptr);
  }
}

TEST_P(LibraryTable, CheckLooksOnlyAtTheFourthVersionNumber) {
  std::mt19937 random(GetParam()->Classes.size());
  for (int round = 0; round < 8; ++round) {
    TBuffer message;
    EXPECT_TRUE(check(qk_serv::kLibErrorHigh, message.Bytes, random(), random(), random(), 5, random()));
    EXPECT_TRUE(message.UntouchedFrom(0));
  }
  const std::string refused = qk_err_::_Wrong_API_version;
  for (DWORD fourth : {DWORD(4), DWORD(0), DWORD(6), DWORD(0x80000005)}) {
    TBuffer message;
    EXPECT_FALSE(check(qk_serv::kLibErrorHigh, message.Bytes, 5, 5, 5, fourth, 5)) << fourth;
    ExpectBoundedCopy(message, qk_serv::kLibErrorHigh, refused);
  }
  TBuffer shortMessage;
  EXPECT_FALSE(check(9, shortMessage.Bytes, 0, 0, 0, 4, 0));
  ExpectBoundedCopy(shortMessage, 9, refused);
}

TEST_P(LibraryTable, BuiltClassesAreMadeInTableOrderAndTheOthersAnswerNull) {
  for (const TExpectedClass& c : Expected().Classes) {
    SCOPED_TRACE(c.Name);
    qk_vinst::CInstrument* instance = make(DWORD(std::strlen(c.Name)) - 1, c.Name);
    if (!c.Built) {
      EXPECT_EQ(instance, nullptr);
      continue;
    }
    ASSERT_NE(instance, nullptr);
    qk_vinst::DestroyInstrument(instance);
  }
  EXPECT_EQ(make(0, ""), nullptr);
}

TEST_P(LibraryTable, InitialisersCalledAgainKeepTheIcons) {
  const TExpectedLibrary& e = Expected();
  const std::vector<vgr::TIcon> handed = HandedOutIcons();
  for (vgr::TIcon i : handed) EXPECT_EQ(vgr::GetIconType(i), vgr::itResource);
  std::vector<std::vector<vgr::TIcon>> made;
  for (const TIconArray& a : e.MadeIcons) {
    made.push_back(IconsOf(a));
    for (vgr::TIcon i : made.back()) EXPECT_EQ(vgr::GetIconType(i), vgr::itMade) << a.Name;
  }
  for (const std::string& m : e.Initialisers) {
    auto init = Bind<void (*)()>(Mangled(m + "::Init_", true));
    ASSERT_NE(init, nullptr) << m;
    init();
    init();
  }
  EXPECT_EQ(HandedOutIcons(), handed);
  for (std::size_t k = 0; k < e.MadeIcons.size(); ++k) EXPECT_EQ(IconsOf(e.MadeIcons[k]), made[k]);
}

TEST_P(LibraryTable, UnloadingLeavesNoIconOfTheLibraryBehind) {
  const TExpectedLibrary& e = Expected();
  std::vector<vgr::TIcon> made, images;
  for (const TIconArray& a : e.MadeIcons)
    for (vgr::TIcon i : IconsOf(a)) made.push_back(i);
  for (const TIconArray& a : e.Images)
    for (vgr::TIcon i : IconsOf(a)) images.push_back(i);
  for (vgr::TIcon i : images) EXPECT_EQ(vgr::GetIconType(i), vgr::itResource);
  ASSERT_TRUE(w32::FreeLibrary(module));
  module = nullptr;
  for (vgr::TIcon i : made) EXPECT_EQ(vgr::GetIconType(i), vgr::itNone) << "a framework icon outlived its library";
  for (vgr::TIcon i : images) EXPECT_EQ(vgr::GetIconType(i), vgr::itNone) << "an image outlived its library";
}

}  // namespace vi_frame_test
