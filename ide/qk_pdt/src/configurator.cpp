// The inspector's entry points: the factory with the environment's
// callback, the stand-alone editor, the library's start, the window's
// placement and the configurator.
#include "qk_pdt/configurator.h"

#include "qk_drv/driver.h"
#include "qk_pdt/config_window.h"
#include "qk_pdt/ide_callback.h"
#include "qk_pdt/icons.h"
#include "qk_pdt/par_scanner.h"
#include "rtbase/path.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "rtbase/trace.h"
#include "sheetlib/sheetview.h"
#include "utilkit/regscan.h"
#include "utilkit/storage_new.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vstock.h"

#define QK_PDT_EXPORT extern "C" __attribute__((visibility("default")))

namespace qk_pdt {

// Both entry points set this on each start; it is null when the driver path is empty or the load
// failed. The window gets its own copy of the handle in driverLibrary, which is where the device
// search takes it from.
w32::HMODULE DriverLibrary = nullptr;

namespace {
bool started = false;
// The command the new window gets from its factory (the framework's
// stay-on-top switch; nothing of the window's state depends on it here).
constexpr std::uint32_t kFactoryCommand = 40;
constexpr std::uint32_t kFactoryCommandKind = 0x2000;
}  // namespace

// Both entry points call this before anything else. The flag is set ahead of the module starts, so
// a nested call returns at once, and the three globals are cleared on the first run alone: a later
// call leaves an open document's pointer as it was.
void Init_() {
  if (started) return;
  started = true;
  view::Init_();
  vstock::Init_();
  sheetlib::Init_();
  par_scanner::Init_();
  qk_pdt_::Init_();
  IdeCallBack = nullptr;
  DriverLibrary = nullptr;
  ConfigDocument = nullptr;
}

// Reads the four numbers in a fixed order and stops at the first one that is missing, so found
// tells PlaceWindow how many leading entries of stored are valid. With WinX and WinY present and
// WinW missing, found is 2 and WinD is not read even if it exists. If the settings cannot be
// opened, found stays 0 and maximised stays false.
void ReadPlacement(bool positive, std::int32_t& x, std::int32_t& y, std::int32_t& w, std::int32_t& h,
                   bool& maximised) {
  std::int32_t stored[4] = {};
  int found = 0;
  maximised = false;
  vscan::CRegScannerA settings;
  const std::string path = SettingsPath(kInspectorSettings);
  if (settings.Init(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER)) {
    const char* names[4] = {"WinX", "WinY", "WinW", "WinD"};
    while (found < 4 && settings.GetKeyInt(4, names[found], stored[found])) found++;
    settings.GetKeyBool(6, "WinMax", maximised);
    settings.Done();
  }
  std::int32_t ax = 0, ay = 0, aw = 0, ah = 0;
  vgr::GetWorkArea(ax, ay, aw, ah);
  const vcore::TRect r = PlaceWindow(found, stored, aw, ah, positive);
  x = r.x;
  y = r.y;
  w = r.w;
  h = r.h;
}

// A configurator without a window has nothing that could object, so closing is allowed.
bool CDriverConfigurator::QueryClose() { return window == nullptr || window->QueryClose(); }

void CDriverConfigurator::Activate() {
  if (window) window->RestoreSettings();
}

}  // namespace qk_pdt

// Returns null, with *configurator null as well, when the callback is missing or the window's Init
// fails. On success the window is returned and the configurator that points to it is handed out
// through the last parameter.
QK_PDT_EXPORT vwin::CWindow* CreateDriverConfigurator(qk::DWORD nameHigh, const char* driverName,
                                                      vpdt::CAbstractPdtIdeCallBack* callBack,
                                                      vpdt::CAbstractDriverConfigurator** configurator) {
  using namespace qk_pdt;
  Init_();
  if (configurator) *configurator = nullptr;
  if (callBack == nullptr) {
    constexpr char kText[] = "qk_pdt: assertion failed: pAbstractPdtIdeCallBack != 0";
    // Text lengths are passed as the highest index, not as a count: sizeof includes the closing
    // zero, so "abc" would give 4 - 2 = 2.
    rtbase::TraceStr(sizeof kText - 2, kText);
    rtbase::TraceLn();
    return nullptr;
  }
  IdeCallBack = callBack;
  // The buffers start zeroed, so a path the callback does not fill reads as an empty string; the
  // driver[0] test below depends on that.
  char par[kPathHigh + 1] = {}, dmf[kPathHigh + 1] = {}, driver[kPathHigh + 1] = {}, pdt[kPathHigh + 1] = {};
  callBack->GetParameterFile(nameHigh, driverName, kPathHigh, par);
  callBack->GetChannelMapFile(nameHigh, driverName, kPathHigh, dmf);
  callBack->GetDriverFile(nameHigh, driverName, kPathHigh, driver);
  callBack->GetConfiguratorFile(nameHigh, driverName, kPathHigh, pdt);
  DriverLibrary = driver[0] ? w32::LoadLibraryA(driver) : nullptr;
  std::int32_t x, y, w, h;
  bool maximised = false;
  ReadPlacement(true, x, y, w, h, maximised);
  auto* window = new CConfigWindow;
  auto* conf = utilkit::StorageNew<CDriverConfigurator>();
  // The two objects are tied together before Init, because Init already receives the configurator.
  conf->window = window;
  window->driverLibrary = DriverLibrary;
  if (!window->Init(vcore::TRect{x, y, w, h}, nameHigh, driverName, pdt, par, dmf, callBack, conf)) {
    // The configurator came from StorageNew, so it is destroyed by hand and its block goes back
    // through StorageFree; a plain delete would not match that allocation.
    conf->~CDriverConfigurator();
    void* p = conf;
    rtbase::StorageFree(p);
    window->Done();
    delete window;
    DriverLibrary = nullptr;
    return nullptr;
  }
  window->SetWinIcon(qk_pdt_::icon1001, qk_pdt_::icon1001);
  window->MakeEvent(kFactoryCommandKind, kFactoryCommand);
  window->maximiseOnShow = maximised ? 1 : 0;
  if (configurator) *configurator = conf;
  return window;
}

// The paths arrive by value, so the terminators written below change local copies. This window has
// no callback, no configurator and an empty driver name. Its PDT path is the driver's path with
// the extension replaced: "drv.dll" becomes "drv.PDT".
QK_PDT_EXPORT vwin::CWindow* OpenEditor(TPdtPath driverPath, TPdtPath parPath, TPdtPath dmfPath) {
  using namespace qk_pdt;
  Init_();
  driverPath.text[kPathHigh] = 0;
  parPath.text[kPathHigh] = 0;
  dmfPath.text[kPathHigh] = 0;
  IdeCallBack = nullptr;
  DriverLibrary = driverPath.text[0] ? w32::LoadLibraryA(driverPath.text) : nullptr;
  char pdt[kPathHigh + 1] = {};
  rtbase::StrAssign(kPathHigh, pdt, kPathHigh, driverPath.text);
  rtbase::PathSetExt(kPathHigh, pdt, 2, "PDT");
  std::int32_t x, y, w, h;
  bool maximised = false;
  ReadPlacement(false, x, y, w, h, maximised);
  auto* window = new CConfigWindow;
  window->driverLibrary = DriverLibrary;
  window->Init(vcore::TRect{x, y, w, h}, 0, "", pdt, parPath.text, dmfPath.text, nullptr, nullptr);
  return window;
}
