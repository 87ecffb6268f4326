// The container on its own, hosting the test component registered under
// a temporary QK_HOME: creation from the registry with its messages, the
// OLE site's answers, ambient properties, properties through IDispatch and
// events through the sink.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "com/classes.h"
#include "private_stores.h"
#include "qk/cp1250.h"
#include "vi_comhost/site.h"
#include "w32/codepage.h"
#include "w32/module.h"
#include "w32/registry.h"

namespace {

using namespace w32;
using vi_comhost::CControlContainer;
using vi_comhost::CControlSite;

// The same class id in two forms: the text goes into registry keys for CreateByName, the binary
// one to CreateByCLSID. A change to one must be made in the other. The hex digits stay upper case,
// because the lower-case spelling is expected to be refused as undecodable.
const char kControl[] = "{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B24}";
const CLSID kControlId = {0x6B1D2F3C, 0x8E4A, 0x4F72, {0xAC, 0x9B, 0x3D, 0x5E, 0x7F, 0x90, 0x1B, 0x24}};

// Creates the key below HKEY_CLASSES_ROOT, or opens it if it exists. A null value leaves the
// default value unset, which the "NoClsid.Class" case depends on. A failed ASSERT leaves this
// helper and marks the test failed, but the calling test goes on.
void Key(const std::string& path, const char* value = nullptr) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  if (value) {
    // The null name selects the key's default value, and the size counts the terminating null as
    // REG_SZ data requires.
    ASSERT_EQ(RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             DWORD(std::strlen(value) + 1)),
              ERROR_SUCCESS);
  }
  RegCloseKey(k);
}

// Registers the component: the ProgID, the class with its server, and the
// "Control" key when visual.
void RegisterControl(const char* progId, const char* clsid, bool visual, const char* server = TEST_CONTROL) {
  Key(std::string(progId) + "\\CLSID", clsid);
  Key(std::string("CLSID\\") + clsid, "Test control");
  Key(std::string("CLSID\\") + clsid + "\\InProcServer32", server);
  // The key carries no value; its presence alone makes the container treat the class as visual.
  if (visual) Key(std::string("CLSID\\") + clsid + "\\Control");
}

// Looks the module up without loading it, so before the first creation the answer is "<not
// loaded>". The expectations below rely on each call giving just the lines logged since the
// previous call.
std::string TakeLog() {
  HMODULE m = GetModuleHandleA(TEST_CONTROL);
  auto fn = m ? reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(m, "TestControlLog")))
              : nullptr;
  return fn ? fn() : "<not loaded>";
}
// Gives -1 when the module is not loaded, so a check for 0 also proves that the component's
// library was there to be asked.
int Live() {
  HMODULE m = GetModuleHandleA(TEST_CONTROL);
  auto fn = m ? reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(m, "TestControlLive"))) : nullptr;
  return fn ? fn() : -1;
}

struct Event {
  DISPID id;
  UINT args;
  LONG first;
};

// Stands in for the window side of the container and records what the sites report, so that tests
// can compare it afterwards. It must outlive the container, which is why the tests declare it
// first.
class Owner final : public vi_comhost::CSiteOwner {
 public:
  HWND ContainerWindow() override { return nullptr; }
  void InvalidateArea(int x, int y, int w, int h) override {
    invalidated.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                          std::to_string(h));
  }
  // A test that wants design mode sets running before it creates the control, since the control
  // reads the mode while it is being sited.
  bool InRunMode() override { return running; }
  HRESULT DispatchEvent(DISPID id, DISPPARAMS* p, VARIANT*, UINT*) override {
    // DISPPARAMS holds the arguments in reverse, so the last element is the first argument. An
    // event without arguments records 0. The value is read as a long without looking at its type.
    LONG first = p->cArgs ? p->rgvarg[p->cArgs - 1].lVal : 0;
    events.push_back({id, p->cArgs, first});
    // The failure for other argument counts is deliberate: it has to travel back through the sink
    // and appear in the component's log.
    return p->cArgs == 2 ? S_OK : DISP_E_BADPARAMCOUNT;
  }
  bool running = true;
  std::vector<std::string> invalidated;
  std::vector<Event> events;
};

class Site : public testing::Test {
 protected:
  // As a fixture member this outlives the locals of the test body, so containers are gone before
  // OLE is uninitialised and the folder removed.
  vi_comhost_test::CPrivateStores stores_;
};

// The length comes from the BSTR's own prefix, not from a search for a null, so embedded nulls
// would be kept.
std::string Text(const VARIANT& v) {
  return v.vt == VT_BSTR ? Utf16ToUtf8(std::u16string(v.bstrVal, SysStringLen(v.bstrVal))) : "<not text>";
}

TEST_F(Site, AControlIsSitedSizedInHimetricAndReachedThroughIDispatch) {
  RegisterControl("Quorvik.TestControl", kControl, true);
  Owner owner;
  CControlContainer c(&owner);
  char err[256] = {};
  // Position and size are in pixels, while SetExtent takes hundredths of a millimetre, 2540 to the
  // inch: 100 * 2540 / 96 = 2645.8 and 50 * 2540 / 96 = 1322.9, both cut to 2645 and 1322.
  ASSERT_TRUE(c.CreateByName(255, err, 63, "Quorvik.TestControl", 0, 0, 100, 50)) << err;
  // The downcast is valid because the class was registered as visual; the automation test below
  // stays with the base type.
  auto* site = static_cast<CControlSite*>(c.FirstSite());
  ASSERT_NE(site, nullptr);
  ASSERT_TRUE(static_cast<vi_comhost::CSiteListElem*>(c.Sites.first)->Visual);
  // 100 x 50 pixels at 96 per inch; the control's answering move while
  // the site set its rectangle changed nothing.
  EXPECT_EQ(TakeLog(), "SetExtent 2645x1322\nSetObjectRects 0,0,100,50\n");
  EXPECT_EQ(site->X, 0);
  EXPECT_EQ(site->Width, 100);

  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"Žlutá");
  // The arguments after the buffer are the site's index, true to read or false to write, the
  // property's DISPID, the value, and the index count with its array.
  ASSERT_TRUE(c.GetSetControlProperty(255, err, 0, false, 1, &v, 0, nullptr)) << err;
  // The test still owns the string after the write. Clearing frees it and leaves v empty for the
  // read that follows.
  VariantClear(&v);
  EXPECT_EQ(TakeLog(), "Caption=Žlutá\n");
  // Nothing empties this list, so a single entry also shows that creation itself invalidated no
  // area.
  EXPECT_EQ(owner.invalidated, std::vector<std::string>{"0,0,100,50"});  // the control's view changed
  ASSERT_TRUE(c.GetSetControlProperty(255, err, 0, true, 1, &v, 0, nullptr)) << err;
  EXPECT_EQ(Text(v), "Žlutá");
  VariantClear(&v);
  // The control read the ambient UserMode (1 in run mode) when it was sited.
  ASSERT_TRUE(c.GetSetControlProperty(255, err, 0, true, 11, &v, 0, nullptr)) << err;
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 1);

  // Two indices: the value first, then the indices in the order given.
  v.vt = VT_I4;
  v.lVal = 7;
  const LONG idx[] = {3, 4};
  ASSERT_TRUE(c.GetSetControlProperty(255, err, 0, false, 12, &v, 2, idx)) << err;
  EXPECT_EQ(TakeLog(), "Cell 7 3 4\n");
  ASSERT_TRUE(c.GetSetControlProperty(255, err, 0, true, 12, &v, 2, idx)) << err;
  // 304 carries both indices, 3 and then 4, so the value shows that they arrived in order.
  EXPECT_EQ(v.lVal, 304);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"x");
  EXPECT_FALSE(c.GetSetControlProperty(255, err, 0, false, 2, &v, 0, nullptr));
  // Messages come back in code page 1250 while this source is UTF-8. Comparing the whole text also
  // shows that each failure replaces the previous message instead of adding to it.
  EXPECT_EQ(std::string(err), Utf8ToCp1250(" - špatný typ vlastnosti"));
  VariantClear(&v);
  EXPECT_FALSE(c.GetSetControlProperty(255, err, 0, false, 3, &v, 0, nullptr));  // read-only
  EXPECT_EQ(std::string(err), Utf8ToCp1250(" - nelze zapsat vlastnost"));
  EXPECT_FALSE(c.GetSetControlProperty(255, err, 0, true, 99, &v, 0, nullptr));
  EXPECT_EQ(std::string(err), Utf8ToCp1250(" - nelze přečíst vlastnost"));
  // There is one site, at index 0, so index 1 is the first one out of range.
  EXPECT_FALSE(c.GetSetControlProperty(255, err, 1, true, 1, &v, 0, nullptr));
  EXPECT_STREQ(err, "VI_COMHOST Internal Error : GetSetControlProperty index out of range");

  // Shown, activated, deactivated, hidden: the verbs in order.
  c.ShowAll(true);
  c.ActivateAll(true);
  c.ActivateAll(false);
  c.ShowAll(false);
  // The verbs are OLE's standard ones: -1 shows, -4 activates the user interface and -3 hides.
  // Deactivation has no verb and arrives as a separate call.
  EXPECT_EQ(TakeLog(),
            "SetExtent 2645x1322\nSetObjectRects 0,0,100,50\nDoVerb -1 0,0,100,50\nDoVerb -4 0,0,100,50\n"
            "UIDeactivate\nDoVerb -3 0,0,100,50\n");
  c.DoneAll();
  EXPECT_EQ(TakeLog(), "Close\n");
  // Must follow DoneAll: zero means that the container gave up its references to the component.
  EXPECT_EQ(Live(), 0);
}

TEST_F(Site, TheAmbientInterfaceAnswersItsEightProperties) {
  RegisterControl("Quorvik.TestControl", kControl, true);
  Owner owner;
  owner.running = false;
  CControlContainer c(&owner);
  char err[256] = {};
  ASSERT_TRUE(c.CreateByCLSID(255, err, kControlId, 0, 0, 10, 10)) << err;
  auto* site = static_cast<CControlSite*>(c.FirstSite());
  IDispatch* ambient = nullptr;
  // The ambient properties are asked for by their own interface id. The reference gained here is
  // released once the properties are checked.
  ASSERT_EQ(site->QueryInterface(vi_comhost::IID_IAXSiteDispatch, reinterpret_cast<void**>(&ambient)), S_OK);
  UINT count = 0;
  ASSERT_EQ(ambient->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  OLECHAR name[] = u"BakColor";
  OLECHAR* names[] = {name};
  DISPID id = 0;
  ASSERT_EQ(ambient->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
  EXPECT_EQ(id, -701);
  struct Case {
    DISPID id;
    VARTYPE vt;
    LONG value;
  } cases[] = {{-701, VT_UI4, 12632256}, {-705, VT_UI4, 0x800}, {-709, VT_I4, 0}, {-710, VT_I4, 1},
               {-711, VT_I4, 0},         {-712, VT_I4, 0},      {-713, VT_I4, 0}, {-715, VT_I4, 1}};
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  for (const auto& k : cases) {
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(ambient->Invoke(k.id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr), S_OK) << k.id;
    EXPECT_EQ(v.vt, k.vt) << k.id;
    // VT_UI4 and VT_I4 share the same storage in the union, so lVal serves both types.
    EXPECT_EQ(v.lVal, k.value) << k.id;
  }
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(ambient->Invoke(-704, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  ambient->Release();
  // The site's other answers.
  IOleInPlaceSite* ip = nullptr;
  ASSERT_EQ(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&ip)), S_OK);
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* doc = nullptr;
  RECT pos{}, clip{};
  OLEINPLACEFRAMEINFO info{};
  // The frame and document pointers come back with references that the caller releases below.
  ASSERT_EQ(ip->GetWindowContext(&frame, &doc, &pos, &clip, &info), S_OK);
  EXPECT_EQ(info.cb, 20u);
  EXPECT_EQ(pos.right, 10);
  RECT border{};
  EXPECT_EQ(frame->GetBorder(&border), S_OK);
  EXPECT_EQ(border.bottom, 10);
  EXPECT_EQ(frame->RequestBorderSpace(&border), E_FAIL);
  EXPECT_EQ(doc->SetBorderSpace(&border), E_UNEXPECTED);
  HWND w;
  EXPECT_EQ(frame->GetWindow(&w), E_FAIL);  // the owner has no window
  EXPECT_EQ(ip->Scroll(SIZEL{1, 1}), S_FALSE);
  EXPECT_EQ(ip->ContextSensitiveHelp(1), E_UNEXPECTED);
  // Left, top, right and bottom: the width becomes 25 - 5 = 20 and the height 36 - 6 = 30.
  RECT moved{5, 6, 25, 36};
  EXPECT_EQ(ip->OnPosRectChange(&moved), S_OK);  // adopted outside SetRect
  EXPECT_EQ(site->X, 5);
  EXPECT_EQ(site->Height, 30);
  frame->Release();
  doc->Release();
  void* other = nullptr;
  EXPECT_EQ(site->QueryInterface(IID_IStorage, &other), E_NOINTERFACE);
  ip->Release();
}

TEST_F(Site, CreationFailuresGiveTheirMessages) {
  const char kOther[] = "{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B25}";
  const char kThird[] = "{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B26}";
  Key("NoClsid.Class");
  Key("Lower.Class\\CLSID", "{6b1d2f3c-8e4a-4f72-ac9b-3d5e7f901b24}");
  Key("Missing.Class\\CLSID", "{00000000-0000-0000-0000-000000000001}");
  Key("Local.Class\\CLSID", kOther);
  Key(std::string("CLSID\\") + kOther, "local server only");
  Key(std::string("CLSID\\") + kOther + "\\LocalServer32", "/usr/bin/true");
  Key("Loop.Class\\CLSID", kThird);
  // Following conversions has to end even here; the expected outcome is the general creation
  // message, not a hang.
  Key(std::string("CLSID\\") + kThird + "\\AutoConvertTo", kThird);  // converts to itself
  RegisterControl("Relative.Class", "{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B27}", true, "vi_comhost_testctl.so");
  struct Case {
    const char* name;
    const char* message;  // UTF-8
  } cases[] = {
      {"Nobody.Class", "Jméno ActiveX komponenty nenalezeno ve Windows Registry"},
      {"", "Jméno ActiveX komponenty nenalezeno ve Windows Registry"},
      {"NoClsid.Class", "Nelze vyčíst CLSID ActiveX komponenty z Windows Registry"},
      {"Lower.Class",
       "Nelze dekódovat CLSID z Windows Registry. CLSID očekáváno ve tvaru {HHHHHHHH-HHHH-HHHH-HHHH-HHHHHHHHHHHH}"},
      {"Missing.Class", "Nelze nalézt zadané CLSID ve Windows Registry"},
      {"Local.Class", "Zadaná ActiveX komponenta neposkytuje lokální server (InProcServer32)"},
      {"Loop.Class", "Nelze vytvořit ActiveX komponentu"},
      {"Relative.Class", "Nelze vytvořit ActiveX komponentu"},
  };
  Owner owner;
  CControlContainer c(&owner);
  for (const auto& k : cases) {
    // A fresh buffer for each case, so a message left from the previous one cannot satisfy the
    // comparison.
    char err[256] = {};
    EXPECT_FALSE(c.CreateByName(255, err, 63, k.name, 0, 0, 10, 10)) << k.name;
    EXPECT_EQ(std::string(err), Utf8ToCp1250(k.message)) << k.name;
  }
  EXPECT_EQ(c.Sites.count, 0u);
  // A chain of two classes ends at the component.
  Key("Chain.Class\\CLSID", kOther);
  // This class still has just a LocalServer32 key, which failed above, so success shows that the
  // conversion is followed before a server is looked for.
  Key(std::string("CLSID\\") + kOther + "\\AutoConvertTo", kControl);
  RegisterControl("Quorvik.TestControl", kControl, true);
  char err[256] = {};
  EXPECT_TRUE(c.CreateByName(255, err, 63, "Chain.Class", 0, 0, 10, 10)) << err;
  EXPECT_EQ(c.Sites.count, 1u);
}

TEST_F(Site, AClassWithoutControlIsAnAutomationObjectWithEvents) {
  RegisterControl("Quorvik.TestControl", kControl, false);
  Owner owner;
  CControlContainer c(&owner);
  char err[256] = {};
  // Drops lines left by an earlier test if the module is still loaded in this process.
  TakeLog();
  ASSERT_TRUE(c.CreateByName(255, err, 63, "Quorvik.TestControl", 0, 0, 10, 10)) << err;
  EXPECT_FALSE(static_cast<vi_comhost::CSiteListElem*>(c.Sites.first)->Visual);
  // A made-up handle that serves merely as non-null; with no visual site nothing may draw on it.
  HDC dc = reinterpret_cast<HDC>(std::uintptr_t{1});
  EXPECT_FALSE(c.DrawAll(dc));  // nothing visual to draw
  EXPECT_FALSE(c.DrawAll(nullptr));
  c.ShowAll(true);
  EXPECT_EQ(TakeLog(), "");  // created without a site, never sized or shown
  vi_comhost::CAutomationSite* site = c.FirstSite();
  ASSERT_NE(site->EventInfo, nullptr);
  site->ConnectEvents();
  ASSERT_TRUE(site->EventsAdvised);
  // Fire(3, 2): three events of two arguments; Fire(1, 1): one argument.
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  args[0].vt = VT_I4;
  args[0].lVal = 2;
  args[1].vt = VT_I4;
  args[1].lVal = 3;
  DISPPARAMS p{args, nullptr, 2, 0};
  ASSERT_EQ(site->Dispatch->Invoke(10, IID_NULL, 0x400, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr), S_OK);
  args[0].lVal = 1;
  args[1].lVal = 1;
  ASSERT_EQ(site->Dispatch->Invoke(10, IID_NULL, 0x400, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr), S_OK);
  ASSERT_EQ(owner.events.size(), 4u);
  EXPECT_EQ(owner.events[0].args, 2u);
  EXPECT_EQ(owner.events[2].first, 30);
  EXPECT_EQ(owner.events[3].args, 1u);
  // The last line holds DISP_E_BADPARAMCOUNT, the owner's answer to the one-argument event, so the
  // handler's result reaches the component.
  EXPECT_EQ(TakeLog(),
            "Changed -> 0x00000000\nChanged -> 0x00000000\nChanged -> 0x00000000\nChanged -> 0x8002000E\n");
  site->DisconnectEvents();
  EXPECT_FALSE(site->EventsAdvised);
  c.DoneAll();
  EXPECT_EQ(Live(), 0);
}

}  // namespace
