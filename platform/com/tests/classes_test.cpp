// Registered classes and their in-process server, type libraries from the
// text resource, OLE creation in memory storage, connection points.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "com/classes.h"
#include "com/ole.h"
#include "com/typelib_text.h"
#include "w32/codepage.h"
#include "w32/module.h"
#include "w32/registry.h"

namespace {

using namespace w32;

// Tests drive the component library from outside, mostly through the server module at
// COM_TEST_SERVER. The Classes fixture gives a test its own home directories and an initialised
// OLE library; Register then writes the keys that lead from the ProgID to the server's path. Tests
// that create objects ask the module's own live count, through Live(), whether their releases
// balanced. The tests declared with plain TEST do without the fixture and cover the type library
// parser, the GUID text forms and creation before initialisation.
const CLSID kCounter = {0x5A0C1E2B, 0x7D3F, 0x4E61, {0x9B, 0x8A, 0x2C, 0x4D, 0x6E, 0x8F, 0x0A, 0x13}};
// Must spell the same GUID as kCounter: it is written to the registry as the class's key name and
// is also the expected output of StringFromGUID2.
const char16_t kCounterText[] = u"{5A0C1E2B-7D3F-4E61-9B8A-2C4D6E8F0A13}";

// The null value name addresses the key's default value. An empty value creates the key alone. The
// size is in bytes with the terminator, so "Test counter" (12 characters) is stored as 26 bytes. A
// failed ASSERT here leaves only this helper; the calling test goes on.
void SetDefault(const std::u16string& path, const std::u16string& value) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  if (!value.empty()) {
    ASSERT_EQ(RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             DWORD((value.size() + 1) * 2)),
              ERROR_SUCCESS);
  }
  RegCloseKey(k);
}

class Classes : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array.
    char tmpl[] = "/tmp/com_classes_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Set before OleInitialize, so that the library starts with the homes already pointing into
    // the fresh directory.
    setenv("QK_HOME", (dir_ + "/user").c_str(), 1);
    setenv("QK_MACHINE_HOME", (dir_ + "/machine").c_str(), 1);
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
  }
  void TearDown() override {
    // Shut down before the directory is removed, while the homes still exist.
    OleUninitialize();
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // The server registered as the test's class under a ProgID.
  void Register(const std::u16string& server) {
    // Three default values form the chain: the ProgID's CLSID key holds the GUID text, the class
    // key holds a display name, and its InProcServer32 key holds the module path. Calling this
    // again overwrites the path.
    SetDefault(u"Quorvik.TestCounter\\CLSID", kCounterText);
    SetDefault(std::u16string(u"CLSID\\") + kCounterText, u"Test counter");
    SetDefault(std::u16string(u"CLSID\\") + kCounterText + u"\\InProcServer32", server);
  }
  std::string dir_;
};

std::u16string ServerPath() { return Utf8ToUtf16(COM_TEST_SERVER); }

// Looks the module up without loading it, and returns -1 when it is not loaded or lacks the
// export. A result of 0 therefore means the server is present and holds no objects.
int Live() {
  HMODULE m = GetModuleHandleA(COM_TEST_SERVER);
  auto fn = m ? reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(m, "ComTestServerLive"))) : nullptr;
  return fn ? fn() : -1;
}

TEST_F(Classes, AProgIdCreatesAnInstanceOfItsInProcessServer) {
  Register(ServerPath());
  CLSID id{};
  ASSERT_EQ(CLSIDFromProgID(u"quorvik.testcounter", &id), S_OK);  // names have no case
  EXPECT_EQ(id, kCounter);
  IDispatch* disp = nullptr;
  ASSERT_EQ(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&disp)),
            S_OK);
  ASSERT_NE(disp, nullptr);
  EXPECT_EQ(Live(), 1);
  OLECHAR name[] = u"add";
  OLECHAR* names[] = {name};
  DISPID add = 0;
  // The type library spells the method "Add", so this lookup also shows that member names ignore
  // case.
  ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &add), S_OK);
  EXPECT_EQ(add, 2);
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  // Arguments travel last first: args[0] is times and args[1] is step. VT_ERROR with
  // DISP_E_PARAMNOTFOUND marks times as omitted, so the server uses 1 and the new value is 0 + 5 *
  // 1 = 5.
  args[0].vt = VT_ERROR;
  args[0].scode = DISP_E_PARAMNOTFOUND;
  args[1].vt = VT_I4;
  args[1].lVal = 5;
  DISPPARAMS p{args, nullptr, 2, 0};
  VARIANT result;
  VariantInit(&result);
  ASSERT_EQ(disp->Invoke(add, IID_NULL, 0x400, DISPATCH_METHOD, &p, &result, nullptr, nullptr), S_OK);
  EXPECT_EQ(result.lVal, 5);
  disp->Release();
  // The count is 0 rather than -1, so the module is still loaded after its last object went.
  EXPECT_EQ(Live(), 0);

  EXPECT_EQ(CLSIDFromProgID(u"Nobody.Class", &id), REGDB_E_CLASSNOTREG);
  void* none = nullptr;
  // Register wrote only an InProcServer32 key, so asking for a local server finds nothing to run.
  EXPECT_EQ(CoCreateInstance(kCounter, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &none), REGDB_E_CLASSNOTREG);
  // Aggregation is not offered (the outer object is never touched).
  EXPECT_EQ(CoCreateInstance(kCounter, reinterpret_cast<IUnknown*>(&name), CLSCTX_ALL, IID_IUnknown, &none),
            CLASS_E_NOAGGREGATION);
}

TEST_F(Classes, ServersOutsideAnAbsoluteRegularFileAreRefused) {
  struct Case {
    std::u16string path;
    HRESULT hr;
  } cases[] = {
      {u"com_test_server.so", CO_E_DLLNOTFOUND},                   // relative
      {u"/tmp", CO_E_DLLNOTFOUND},                                 // not a regular file
      {u"/nonexistent/server.so", CO_E_DLLNOTFOUND},
      {Utf8ToUtf16(std::string(QK_RUN_DIR) + "/libcom.so"), CO_E_ERRORINDLL},  // no class objects
  };
  for (const auto& c : cases) {
    // Each case replaces the path stored by the one before; the class itself stays registered
    // throughout.
    Register(c.path);
    // Starts as a non-null marker, so the null check below proves that a failed creation clears
    // the output.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), c.hr)
        << Utf16ToUtf8(c.path);
    EXPECT_EQ(out, nullptr);
  }
  // Without InProcServer32 or a registered class.
  CLSID other = kCounter;
  // Flipping the lowest bit turns ...2B into ...2A, an id with no key under CLSID.
  other.Data1 ^= 1;
  void* out = nullptr;
  EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
}

// No Register call is needed, because the library is loaded from the module's path and not through
// the registry.
TEST_F(Classes, TheModulesTypeLibraryDescribesTheClass) {
  ITypeLib* lib = nullptr;
  ASSERT_EQ(LoadTypeLibEx(ServerPath().c_str(), REGKIND_NONE, &lib), S_OK);
  // Two dispinterfaces and one coclass.
  EXPECT_EQ(lib->GetTypeInfoCount(), 3u);
  ITypeInfo* coclass = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(kCounter, &coclass), S_OK);
  int flags = 0;
  // Index 1 is the coclass's second implements line, the events interface. There are two such
  // lines, so index 2 is past the end.
  ASSERT_EQ(coclass->GetImplTypeFlags(1, &flags), S_OK);
  EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
  EXPECT_EQ(coclass->GetImplTypeFlags(2, &flags), TYPE_E_ELEMENTNOTFOUND);
  HREFTYPE ref = 0;
  ASSERT_EQ(coclass->GetRefTypeOfImplType(1, &ref), S_OK);
  ITypeInfo* events = nullptr;
  // An HREFTYPE has meaning only to the type info that issued it, so it is resolved through the
  // same coclass.
  ASSERT_EQ(coclass->GetRefTypeInfo(ref, &events), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(events->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  EXPECT_EQ(attr->cFuncs, 1);
  // The TYPEATTR goes back to the type info that handed it out, while that is still held.
  events->ReleaseTypeAttr(attr);

  ITypeInfo* counter = nullptr;
  ASSERT_EQ(lib->GetTypeInfo(0, &counter), S_OK);
  FUNCDESC* add = nullptr;
  // This is a function index, not a member id: Value's getter and setter take 0 and 1, so Add is
  // the third function. Its member id happens to be 2 as well.
  ASSERT_EQ(counter->GetFuncDesc(2, &add), S_OK);
  EXPECT_EQ(add->memid, 2);
  EXPECT_EQ(add->invkind, INVOKE_FUNC);
  EXPECT_EQ(add->funckind, FUNC_DISPATCH);
  EXPECT_EQ(add->cParams, 2);
  EXPECT_EQ(add->cParamsOpt, 1);
  // Parameter 1 is times, declared opt in the library text; step, at 0, is required.
  EXPECT_EQ(add->lprgelemdescParam[1].paramdesc.wParamFlags, PARAMFLAG_FOPT);
  EXPECT_EQ(add->elemdescFunc.tdesc.vt, VT_I4);
  counter->ReleaseFuncDesc(add);
  BSTR names[4] = {};
  UINT count = 0;
  // Here 2 is the member id. The names come back as the method first and then its parameters: Add,
  // step, times. That fills three of the four slots.
  ASSERT_EQ(counter->GetNames(2, names, 4, &count), S_OK);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(std::u16string(names[0]), u"Add");
  EXPECT_EQ(std::u16string(names[2]), u"times");
  // The caller owns the returned BSTRs, and only the first count slots were filled.
  for (UINT i = 0; i < count; ++i) SysFreeString(names[i]);
  BSTR doc = nullptr;
  // Member 1 is the property Value. Null is passed for the parts of the documentation that are not
  // wanted.
  ASSERT_EQ(counter->GetDocumentation(1, nullptr, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(std::u16string(doc), u"The count");
  SysFreeString(doc);
  // The interface derives from the stock IDispatch.
  ASSERT_EQ(counter->GetRefTypeOfImplType(0, &ref), S_OK);
  ITypeInfo* base = nullptr;
  ASSERT_EQ(counter->GetRefTypeInfo(ref, &base), S_OK);
  ASSERT_EQ(base->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, IID_IDispatch);
  base->ReleaseTypeAttr(attr);
  for (ITypeInfo* t : {base, counter, events, coclass}) t->Release();
  lib->Release();

  // libcom.so exists but carries no type library, which gives the same error as a path that does
  // not exist.
  EXPECT_EQ(LoadTypeLibEx(Utf8ToUtf16(std::string(QK_RUN_DIR) + "/libcom.so").c_str(), REGKIND_NONE, &lib),
            TYPE_E_CANTLOADLIBRARY);
  EXPECT_EQ(LoadTypeLibEx(u"/nonexistent.so", REGKIND_NONE, &lib), TYPE_E_CANTLOADLIBRARY);
}

TEST(TypeLibText, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "no library line"},
      {"interface I {5A0C1E2D-7D3F-4E61-9B8A-2C4D6E8F0A13} dual \"x\"", "line 1: the library line comes first"},
      {"library L {5A0C1E2D-7D3F-4E61-9B8A-2C4D6E8F0A13} 1.0 0 \"x\"\nmethod 1 F() i4", "line 2: method outside a type"},
      {"library L {5A0C1E2D-7D3F-4E61-9B8A-2C4D6E8F0A13} 1.0 0 \"x\n", "line 1: unterminated text"},
      {"library L {5A0C1E2D-7D3F-4E61-9B8A-2C4D6E8F0A13} 1.0 0 \"x\"\ndispinterface D {5A0C1E2D-7D3F-4E61-9B8A-2C4D6E8F0A13} none\n"
       "  method 1 F(Nothing x) i4",
       "line 3: type: Nothing"},
      {"library L {bad} 1.0 0 \"x\"", "line 1: library NAME {GUID} MAJOR.MINOR LCID \"help\""},
  };
  for (const auto& c : cases) {
    // A fresh description for each case, so nothing parsed earlier can affect the next.
    LibraryDescription d;
    std::string error;
    EXPECT_FALSE(ParseTypeLibText(c.text, d, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// An event sink for the counter's ICounterEvents.
class Sink final : public IDispatch {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    static const IID kEvents = {0x5A0C1E2C, 0x7D3F, 0x4E61, {0x9B, 0x8A, 0x2C, 0x4D, 0x6E, 0x8F, 0x0A, 0x13}};
    *out = nullptr;
    // Only IUnknown and the events interface are answered; IID_IDispatch itself gets
    // E_NOINTERFACE.
    if (!(iid == IID_IUnknown || iid == kEvents)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
    // calls counts every event, while last changes only for event 1 with a single argument. The
    // value is read as a LONG without checking its type.
    if (id == 1 && p->cArgs == 1) last = p->rgvarg[0].lVal;
    ++calls;
    return S_OK;
  }
  ULONG refs = 1;
  int calls = 0;
  LONG last = 0;
};

TEST_F(Classes, OleCreateInMemoryStorageAndEventsThroughTheConnectionPoint) {
  Register(ServerPath());
  ILockBytes* bytes = nullptr;
  // A null handle makes the byte array allocate its own memory, and the 1 has that memory freed
  // with the last release.
  ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, 1, &bytes), S_OK);
  IStorage* storage = nullptr;
  // Without STGM_SHARE_EXCLUSIVE the mode is refused; the next call adds it and succeeds.
  EXPECT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_READWRITE, 0, &storage), STG_E_INVALIDFUNCTION);
  ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, &storage),
            S_OK);
  ULONG n = 0;
  char back[4] = {};
  // Writes at offset 2 and reads from 0, so the two letters must land in back[2] and back[3].
  ASSERT_EQ(bytes->WriteAt(2, "ab", 2, &n), S_OK);
  ASSERT_EQ(bytes->ReadAt(0, back, 4, &n), S_OK);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::string(back + 2, 2), "ab");

  IOleObject* ole = nullptr;
  ASSERT_EQ(OleCreate(kCounter, IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, storage,
                      reinterpret_cast<void**>(&ole)),
            S_OK);
  EXPECT_EQ(OleSetContainedObject(ole, 1), S_OK);
  HMODULE m = GetModuleHandleA(COM_TEST_SERVER);
  auto initNew = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(m, "ComTestServerInitNew")));
  ASSERT_NE(initNew, nullptr);
  // InitNew is reached through OleCreate. The server's counter covers the whole process and is not
  // reset, hence at least 1 and not exactly 1.
  EXPECT_GE(initNew(), 1);

  // The default source of the class information names the events.
  IProvideClassInfo* pci = nullptr;
  ASSERT_EQ(ole->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&pci)), S_OK);
  ITypeInfo* cls = nullptr;
  ASSERT_EQ(pci->GetClassInfo(&cls), S_OK);
  HREFTYPE ref;
  // As in the type library test, index 1 leads to the default source interface, whose GUID then
  // selects the connection point.
  ASSERT_EQ(cls->GetRefTypeOfImplType(1, &ref), S_OK);
  ITypeInfo* ev = nullptr;
  ASSERT_EQ(cls->GetRefTypeInfo(ref, &ev), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(ev->GetTypeAttr(&attr), S_OK);
  IConnectionPointContainer* cpc = nullptr;
  ASSERT_EQ(ole->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc)), S_OK);
  IConnectionPoint* cp = nullptr;
  ASSERT_EQ(cpc->FindConnectionPoint(attr->guid, &cp), S_OK);
  // Released only now, because FindConnectionPoint reads the GUID out of attr.
  ev->ReleaseTypeAttr(attr);
  Sink sink;
  DWORD cookie = 0;
  ASSERT_EQ(cp->Advise(&sink, &cookie), S_OK);
  IDispatch* disp = nullptr;
  ASSERT_EQ(ole->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)), S_OK);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = 9;
  // A property put names its value argument DISPID_PROPERTYPUT, so one argument is passed and that
  // one is named.
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS p{&v, &put, 1, 1};
  // The server stores 9 and fires Changed(9) before Invoke returns, so the sink can be checked at
  // once.
  ASSERT_EQ(disp->Invoke(1, IID_NULL, 0x400, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(sink.calls, 1);
  EXPECT_EQ(sink.last, 9);
  // Must come before sink leaves scope, or the server would keep a pointer to a dead stack object.
  EXPECT_EQ(cp->Unadvise(cookie), S_OK);
  EXPECT_EQ(sink.refs, 1u);
  // The casts give the list a single element type; each pointer is a different interface of its
  // own.
  for (IUnknown* u : {static_cast<IUnknown*>(disp), static_cast<IUnknown*>(cp), static_cast<IUnknown*>(cpc),
                      static_cast<IUnknown*>(pci)})
    u->Release();
  ev->Release();
  cls->Release();
  ole->Close(OLECLOSE_NOSAVE);
  ole->Release();
  // Reaches 0 only if every interface taken from the object above has been released.
  EXPECT_EQ(Live(), 0);
  storage->Release();
  bytes->Release();
}

// The text form has 38 characters: 32 digits, 4 dashes and 2 braces. With the terminator that
// makes 39, so a buffer of 38 yields 0. Parsing accepts lower case, but wants the braces and
// hexadecimal digits.
TEST(ClassIds, StringFormsRoundTrip) {
  OLECHAR text[39];
  ASSERT_EQ(StringFromGUID2(kCounter, text, 39), 39);
  EXPECT_EQ(std::u16string(text), kCounterText);
  EXPECT_EQ(StringFromGUID2(kCounter, text, 38), 0);
  CLSID g{};
  ASSERT_EQ(CLSIDFromString(u"{5a0c1e2b-7d3f-4e61-9b8a-2c4d6e8f0a13}", &g), S_OK);
  EXPECT_EQ(g, kCounter);
  for (const char16_t* bad : {u"5A0C1E2B-7D3F-4E61-9B8A-2C4D6E8F0A13", u"{5A0C1E2B-7D3F-4E61-9B8A-2C4D6E8F0A1G}", u""})
    EXPECT_EQ(CLSIDFromString(bad, &g), CO_E_CLASSSTRING);
}

// Uses no fixture, so OleInitialize has not run for it. Since the fixture pairs each
// initialisation with OleUninitialize, this holds whatever order the tests run in.
TEST(ComInit, CreationWantsTheLibraryInitialised) {
  void* out = nullptr;
  EXPECT_EQ(CoCreateInstance(kCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), CO_E_NOTINITIALIZED);
}

}  // namespace
