// The inspector's entry points and its configurator: the factory the
// development environment calls (CreateDriverConfigurator, with the
// environment's callback), the stand-alone editor (OpenEditor, three
// paths), the library's start, and the configurator object through which
// the environment activates the inspector and asks whether it may close.
//
// The library serves one inspector at a time: the callback, the driver
// library and the document are module state.
//
// Threads: the GUI thread only. Ownership: the factory's caller owns the
// window and the configurator it returns (the configurator is freed with
// rtbase::StorageFree); the window frees the driver library when it ends.
// Errors: a window that cannot be built gives null (and a null
// configurator); the boxes were shown by the window.
#pragma once
#include <cstdint>

#include "qk_pdt/value.h"
#include "vpdt/pdt_callback.h"
#include "w32/module.h"

namespace vwin {
class CWindow;
}

namespace qk_pdt {

class CConfigWindow;

class CDriverConfigurator : public vpdt::CAbstractDriverConfigurator {
 public:
  CConfigWindow* window = nullptr;
  bool QueryClose() override;
  void Activate() override;
};

// The driver library of the open inspector; null when it did not load.
extern w32::HMODULE DriverLibrary;

// The library's start: the framework modules, the sheets, the parameter
// scanner and the library's own icons; then the module state is emptied.
// Only the first call acts. (The driver binding's component check needs no
// start of its own.)
void Init_();

// The window's rectangle from the settings "\driver config tool": the
// stored one or 700 x 500 centred in the work area; positive: a stored
// left or top of 0 or less counts as none. maximised: "WinMax".
void ReadPlacement(bool positive, std::int32_t& x, std::int32_t& y, std::int32_t& w, std::int32_t& h,
                   bool& maximised);

}  // namespace qk_pdt

// The factory: the environment's callback gives the four paths; the
// result is the window (null when it could not be built, and then
// *configurator is null).
extern "C" vwin::CWindow* CreateDriverConfigurator(qk::DWORD nameHigh, const char* driverName,
                                                   vpdt::CAbstractPdtIdeCallBack* callBack,
                                                   vpdt::CAbstractDriverConfigurator** configurator);
// The stand-alone editor on three paths of 260 characters; no callback.
struct TPdtPath {
  char text[260];
};
extern "C" vwin::CWindow* OpenEditor(TPdtPath driverPath, TPdtPath parPath, TPdtPath dmfPath);
