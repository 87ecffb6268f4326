// The type library of the container's ambient dispatch interface, a
// "TYPELIB" resource of the library (vi_comhost/site.h).
#include "com/classes.h"
#include "vi_comhost/site.h"
#include "w32/resource.h"

namespace vi_comhost {

namespace {

// Holds the text description of the ambient interface, publishes it as a module resource and loads
// it back as a type library. The address of the text does two jobs: it is the data of the resource
// entry, and it tells LoadAmbientTypeLib which module to search.
constexpr char kAmbientTypeLib[] =
    R"(library vi_comhost {EE47F167-1712-4D04-AA37-B8BA7155C6C1} 1.0 409 "Automation library for Quorvik Lab 2000 ActiveX Container"
interface IAXSiteDispatch {B9AD2310-03E2-4AFC-A1F2-D58CB5CF5C0F} oleautomation|dispatchable "IDispatch Interface of Quorvik Lab 2000 ActiveX Container"
  base IDispatch
  propget -701 BakColor(out|retval ui4* BakColor) hresult
  propget -705 LocaleID(out|retval ui4* LocaleID) hresult
  propget -709 UserMode(out|retval i4* UserMode) hresult
  propget -710 UIDead(out|retval i4* UIDead) hresult
  propget -711 ShowGrabHandles(out|retval i4* ShowGrabHandles) hresult
  propget -712 ShowHatching(out|retval i4* ShowHatching) hresult
  propget -713 DisplayAsDefault(out|retval i4* DisplayAsDefault) hresult
  propget -715 AutoClip(out|retval i4* AutoClip) hresult
coclass AXSite {E2A499DD-2DA0-48CB-87D1-2FDD0BBF9095} "Quorvik Lab 2000 ActiveX Container"
  implements IAXSiteDispatch default
  implements IDispatch
)";

// The size leaves out the literal's terminating NUL, so the resource ends with the last line of
// the text.
const w32::ResourceEntry kResources[] = {{0, 1, nullptr, kAmbientTypeLib, sizeof kAmbientTypeLib - 1, u"TYPELIB"}};
const w32::ResourceTable kTable(kResources);

}  // namespace

// Looking up the module by an address inside it needs no stored handle. The result of the load is
// returned unchanged.
w32::HRESULT LoadAmbientTypeLib(w32::ITypeLib** out) {
  return w32::LoadTypeLibOfModule(w32::ModuleOfAddress(kAmbientTypeLib), out);
}

}  // namespace vi_comhost
