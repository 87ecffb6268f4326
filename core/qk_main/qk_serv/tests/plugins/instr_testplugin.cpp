// Instrument libraries loaded by the instrument manager's tests: one
// source, built as several libraries that differ by what they export
// (see CMakeLists.txt). Every variant offers two classes, "gauge" and
// "dial" after its class prefix, and knows no other.
#include <cstdlib>
#include <cstring>
#include <string>

#include "instr_loads.h"
#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_pal/palette_node.h"
#include "qk_serv/instrument_library.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "w32/resource.h"

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

namespace {

// The icon resources of the library.
constexpr std::uint32_t kSmallIconId = 1;
constexpr std::uint32_t kIconId = 2;
// Class flags the library reports.
constexpr DWORD kGaugeFlags = 0x01000000;
constexpr DWORD kDialFlags = 0x02000000;
// The instrument interface version these libraries are built for.
constexpr DWORD kInstrumentInterface = 5;

const std::string kClasses[] = {std::string(TEST_CLASS_PREFIX) + "gauge", std::string(TEST_CLASS_PREFIX) + "dial"};

// Counts the loads of this library (instr_loads.h).
struct TLoadCounter {
  TLoadCounter() {
#ifdef TEST_LOAD_COUNTER
    instrloads::Note();
#endif
  }
} g_loads;

void* OwnModule() { return w32::ModuleOfAddress(&g_loads); }

class CTestPluginInstrument : public qk_vinst::CInstrument {
 public:
  bool Initialised = false;
  void InitInstrument() override { Initialised = true; }
};

class CTestPalette : public qk_pal::CAbstractPaletteNode {};

bool Known(const std::string& name) {
  for (const std::string& c : kClasses)
    if (c == name) return true;
  return false;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) DWORD Version() { return TEST_VERSION; }

#ifdef TEST_CHECK
// Accepts the core of its instrument interface (the fourth version number),
// as instrument libraries do; "refuses" was built for a later interface.
__attribute__((visibility("default"))) BOOL Check(DWORD errorHigh, char* error, DWORD, DWORD, DWORD,
                                                  DWORD interfaceVersion, DWORD) {
#ifdef TEST_CHECK_REFUSES
  constexpr DWORD kBuiltFor = kInstrumentInterface + 1;
#else
  constexpr DWORD kBuiltFor = kInstrumentInterface;
#endif
  if (interfaceVersion == kBuiltFor) return 1;
  rtbase::StrAssign(errorHigh, error, DWORD(std::strlen(qk_err_::_Wrong_API_version)), qk_err_::_Wrong_API_version);
  return 0;
}
#endif

#ifdef TEST_DLLINFO
__attribute__((visibility("default"))) void GetDLLInfo(DWORD high, char* description, vgr::TIcon* smallIcon,
                                                       vgr::TIcon* icon, BYTE*) {
  const std::string d = std::string("Test library ") + TEST_NAME;
  rtbase::StrAssign(high, description, DWORD(d.size()), d.c_str());
#ifdef TEST_OLD_ICON
  *smallIcon = nullptr;
#else
  *smallIcon = vgr::ResIconNum(OwnModule(), kSmallIconId);
#endif
  *icon = vgr::ResIconNum(OwnModule(), kIconId);
}
#endif

__attribute__((visibility("default"))) BOOL GetInstrumentInfo(DWORD nameHigh, const char* name, vgr::TIcon* smallIcon,
                                                              vgr::TIcon* icon, DWORD* classFlags, DWORD high,
                                                              char* description) {
  const std::string n(name, rtbase::StrLength(nameHigh, name));
  if (!Known(n)) return 0;
  *smallIcon = vgr::ResIconNum(OwnModule(), kSmallIconId);
  *icon = vgr::ResIconNum(OwnModule(), kIconId);
  *classFlags = n == kClasses[0] ? kGaugeFlags : kDialFlags;
  const std::string d = "The " + n;
  rtbase::StrAssign(high, description, DWORD(d.size()), d.c_str());
  return 1;
}

__attribute__((visibility("default"))) BOOL GetInstrumentName(DWORD index, DWORD high, char* name) {
  if (index >= sizeof kClasses / sizeof kClasses[0]) return 0;
  rtbase::StrAssign(high, name, DWORD(kClasses[index].size()), kClasses[index].c_str());
  return 1;
}

__attribute__((visibility("default"))) qk_vinst::CInstrument* MakeInstrument(DWORD high, const char* name) {
  const std::string n(name, rtbase::StrLength(high, name));
  return Known(n) ? new CTestPluginInstrument : nullptr;
}

#ifdef TEST_PALETTE
__attribute__((visibility("default"))) qk_pal::CAbstractPaletteNode* MakeInstrumentPalette(DWORD high,
                                                                                         const char* name, INT,
                                                                                         INT, INT, INT) {
  const std::string n(name, rtbase::StrLength(high, name));
  return n == kClasses[0] ? new CTestPalette : nullptr;
}
#endif

}  // extern "C"
