// The class map of the palette's tests: the basic instruments and the
// editors' test library with its class "probe" (flags 0, a native
// procedure that takes a number), over the core's built-ins.
#pragma once

#include <string>

#include "ide_host.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "views/view.h"

namespace palette_fixture {

inline constexpr char kClassMap[] = "instr_palette.ini";
inline constexpr char kTestLibrary[] = "editors_test_plugins/qkt_instr_edit.so";

// Points the host at the palette's class map before it starts.
inline void UsePaletteClasses(ide_test::CIDEHost& host) {
  host.ClassMapFixture = kClassMap;
  host.TestPlugins = {kTestLibrary};
}

// The first view of a class at or below a view (depth first), or null.
template <class V>
V* FindView(view::CView* v) {
  if (auto* found = dynamic_cast<V*>(v)) return found;
  if (auto* node = dynamic_cast<view::CNodeView*>(v))
    for (view::CView* c : node->Children())
      if (V* found = FindView<V>(c)) return found;
  return nullptr;
}

// The draw library browsers' search paths ("Paths" of the user's
// settings), written into the host's store.
inline void SetDrawLibraryPaths(const std::string& paths) {
  vscan::CRegScannerA reg;
  const std::string key = vcore::GetRegistryIniPath() + "\\Draw";
  ASSERT_TRUE(reg.Create(0, "", qk::DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER));
  ASSERT_TRUE(reg.CreateSection(7, "Palette"));
  reg.SetKeyStr(5, "Paths", qk::DWORD(paths.size()), paths.c_str());
  reg.Done();
}

}  // namespace palette_fixture
