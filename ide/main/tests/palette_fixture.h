// The class map of the palette's tests: the basic instruments and the
// editors' test library with its class "probe" (flags 0, a native
// procedure that takes a number), over the core's built-ins.
#pragma once

#include "ide_host.h"

namespace palette_fixture {

inline constexpr char kClassMap[] = "instr_palette.ini";
inline constexpr char kTestLibrary[] = "editors_test_plugins/qkt_instr_edit.so";

// Points the host at the palette's class map before it starts.
inline void UsePaletteClasses(ide_test::CIDEHost& host) {
  host.ClassMapFixture = kClassMap;
  host.TestPlugins = {kTestLibrary};
}

}  // namespace palette_fixture
