// The member tables of the test component and of type information
// described for the case: properties in key order and in any case,
// methods with optional parameters and retval results, events, and the
// members that are left out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "com/classes.h"
#include "private_stores.h"
#include "com/ole.h"
#include "com/typeinfo.h"
#include "vi_comhost/members.h"
#include "w32/registry.h"

namespace {

using namespace w32;
using vi_comhost::CMemberTables;
using vi_comhost::CMethodElem;
using vi_comhost::CPropertyElem;

// Checks the member tables that CMemberTables builds, first from a registered component and then
// from type information described in memory. The fixture registers and creates the component
// before each test, and each test fills tables of its own. Method and event lists are flattened
// into MemberRow values, so that one comparison covers content, order and count. For the parameter
// limit, DescribedWide makes a type library and CDescribedObject hands its type information to the
// same build calls.
const CLSID kMembersControl = {0x6B1D2F3C, 0x8E4A, 0x4F72, {0xAC, 0x9B, 0x3D, 0x5E, 0x7F, 0x90, 0x1B, 0x24}};

// Sets the default value of a key under HKEY_CLASSES_ROOT. A failed ASSERT leaves only this
// function, so SetUp would still go on to create the component.
void MembersKey(const std::string& path, const char* value) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  // The size of a REG_SZ value counts the terminator, hence the + 1.
  ASSERT_EQ(RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(std::strlen(value) + 1)),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

struct MemberRow {
  std::string signature;
  DWORD id, n, m, kind;
  std::string names;
};

// Rows keep the order of the list, so comparing them also checks the order of entries. The cast
// requires a list of CMethodElem, which both Methods and Events are.
std::vector<MemberRow> MemberRows(const vlist::CList& list) {
  std::vector<MemberRow> out;
  for (vlist::CListElem* e = list.first; e; e = e->next) {
    auto* m = static_cast<CMethodElem*>(e);
    char names[512];
    // The length passed is one less than the array. Each name comes back followed by a space, as
    // in "a b c ".
    m->ParameterNames(511, names);
    out.push_back({m->Signature, m->Id, m->N, m->M, m->ResultKind, names});
  }
  return out;
}

bool operator==(const MemberRow& a, const MemberRow& b) {
  return a.signature == b.signature && a.id == b.id && a.n == b.n && a.m == b.m && a.kind == b.kind &&
         a.names == b.names;
}
// Lets gtest print the rows readably when a comparison fails.
std::ostream& operator<<(std::ostream& o, const MemberRow& r) {
  return o << r.signature << " id " << r.id << " n " << r.n << " m " << r.m << " kind " << r.kind << " ["
           << r.names << "]";
}

class Members : public testing::Test {
 protected:
  void SetUp() override {
    // The braced text must spell the same CLSID as kMembersControl, or the creation below would
    // not find this server.
    MembersKey("CLSID\\{6B1D2F3C-8E4A-4F72-AC9B-3D5E7F901B24}\\InProcServer32", TEST_CONTROL);
    ASSERT_EQ(CoCreateInstance(kMembersControl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&control_)),
              S_OK);
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed, and then the pointer may still be null.
    if (control_) control_->Release();
  }
  // Constructed before SetUp writes the registry, and destroyed after TearDown has released the
  // component.
  vi_comhost_test::CPrivateStores stores_;
  IDispatch* control_ = nullptr;
};

TEST_F(Members, PropertiesAreOnePerNameInKeyOrder) {
  CMemberTables t;
  t.BuildPropertyTable(control_);
  std::vector<std::string> keys;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = t.Properties.GetFirst(e); ok && e; ok = t.Properties.GetNext(e, e))
    keys.push_back(static_cast<CPropertyElem*>(e)->Key);
  // Keys are lower case, while Name keeps the declared spelling: key "caption", name "Caption".
  // This is why lookups in either case reach the same element.
  EXPECT_EQ(keys, (std::vector<std::string>{"caption", "cell", "count", "usermode", "value"}));
  CPropertyElem* caption = t.FindProperty(63, "CAPTION");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption, t.FindProperty(63, "caption"));
  EXPECT_STREQ(caption->Name, "Caption");
  EXPECT_STREQ(caption->Help, "Text");
  EXPECT_FALSE(caption->ReadOnly);  // the put function after the get
  EXPECT_EQ(caption->Value.vt, VT_BSTR | VT_BYREF);  // typed by the getter's retval parameter
  EXPECT_EQ(caption->Dispid, 1);
  EXPECT_TRUE(t.FindProperty(63, "Count")->ReadOnly);
  EXPECT_EQ(t.FindProperty(63, "Nothing"), nullptr);
}

TEST_F(Members, MethodsWithOptionalParametersRetvalsAndDroppedMembers) {
  CMemberTables t;
  t.BuildMethodTable(control_);
  ASSERT_TRUE(t.MethodsBuilt);
  const std::vector<MemberRow> expected = {
      {"Add#III#I", 8, 3, 0, vi_comhost::rkRetval, "a b c "},
      {"Add#II#I", 9, 3, 1, vi_comhost::rkRetval, "a b c "},
      {"Describe#I#s", 10, 1, 0, vi_comhost::rkRetval, "n "},
      {"Twice#I#s", 11, 1, 0, vi_comhost::rkRetval, "value "},
      // Take (a dispatch parameter) and AnyOut (a VARIANT retval) are left
      // out; Any's VARIANT result is no value type, so it has none.
      {"Any#I", 12, 1, 0, vi_comhost::rkNone, "n "},
      {"Fire#II", 13, 2, 0, vi_comhost::rkNone, "times arguments "},
  };
  EXPECT_EQ(MemberRows(t.Methods), expected);
  CMethodElem* twice = t.MethodById(11);
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice->Args[0].vt, VT_I4 | VT_BYREF);  // by reference, the letter of its base type
  // The entry supplies the storage that the by-reference argument points to.
  EXPECT_NE(twice->Args[0].byref, nullptr);
  CMethodElem* add2 = t.MethodById(9);
  // Ids 8 and 9 are both Add; with shared arguments, filling one entry would change the other.
  EXPECT_NE(add2->Args, t.MethodById(8)->Args);  // each entry its own VARIANTs
  char declaration[256];
  add2->Declaration(255, declaration);
  EXPECT_NE(std::string(declaration).find("Add"), std::string::npos) << declaration;
  t.BuildMethodTable(control_);  // built once
  // A second pass that appended its entries would give 12 here instead of 6.
  EXPECT_EQ(t.Methods.count, expected.size());
}

TEST_F(Members, EventsOfTheDefaultSource) {
  IProvideClassInfo* pci = nullptr;
  ASSERT_EQ(control_->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&pci)), S_OK);
  ITypeInfo* cls = nullptr;
  ASSERT_EQ(pci->GetClassInfo(&cls), S_OK);
  HREFTYPE ref;
  // Implemented types are counted from zero, so index 1 is the second one of the coclass, here the
  // event interface.
  ASSERT_EQ(cls->GetRefTypeOfImplType(1, &ref), S_OK);
  ITypeInfo* events = nullptr;
  ASSERT_EQ(cls->GetRefTypeInfo(ref, &events), S_OK);
  CMemberTables t;
  t.BuildEventTable(events);
  EXPECT_EQ(MemberRows(t.Events), (std::vector<MemberRow>{{"Changed#Is", 8, 2, 0, vi_comhost::rkNone, "value text "}}));
  // An event has two numbers: its Id in the table, 8, and the dispid it is fired with, 1. This
  // lookup goes by the dispid.
  EXPECT_EQ(t.EventByDispid(1), static_cast<CMethodElem*>(t.Events.first));
  EXPECT_EQ(t.EventByDispid(2), nullptr);
  t.ClearMemberTables();
  EXPECT_EQ(t.Events.count, 0u);
  // Clearing resets the flag along with the list, which lets the table be built again.
  EXPECT_FALSE(t.EventsBuilt);
  events->Release();
  cls->Release();
  pci->Release();
}

// A dispatch interface described here: a method of 64 parameters (kept),
// one of 65 (skipped), a variable argument list (skipped), a property
// variable, and a name without parameter names.
ITypeInfo* DescribedWide(ITypeLib*& lib, int wideParams) {
  // The caller receives a reference to the library through lib and one to the type information as
  // the result, and must release both.
  LibraryDescription d;
  TypeDescription t;
  t.name = u"IWide";
  t.kind = TKIND_DISPATCH;
  t.impl = {ImplDescription{kRefIDispatch, 0}};
  FuncDescription wide;
  wide.id = 1;
  wide.name = u"Wide";
  for (int i = 0; i < wideParams; ++i) wide.params.push_back({u"p", {VT_I2}});
  wide.result = {VT_VOID};
  // Copied after the loop, so resize(1) below keeps one real parameter and leaves those of wide
  // alone.
  FuncDescription varargs = wide;
  varargs.id = 2;
  varargs.name = u"VarArgs";
  varargs.params.resize(1);
  // The marker for a variable argument list. With a single parameter, this function can't be
  // dropped for having too many.
  varargs.optional = -1;
  t.funcs = {wide, varargs};
  t.vars = {{3, u"Level", u"How high", {VT_R8}}};
  d.types = {t};
  // EXPECT is used because ASSERT needs a function returning void.
  EXPECT_EQ(CreateTypeLib(d, &lib), S_OK);
  ITypeInfo* info = nullptr;
  EXPECT_EQ(lib->GetTypeInfo(0, &info), S_OK);
  return info;
}

// A dispatch object that answers only its type information.
class CDescribedObject final : public IDispatch {
 public:
  // Keeps the pointer without adding a reference, so the caller's own reference must last until
  // the final GetTypeInfo call.
  explicit CDescribedObject(ITypeInfo* info) : info_(info) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The counts are fixed because the object lives on the stack and must not delete itself.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT* n) override { return *n = 1, S_OK; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    // The caller gets a reference of its own, to be released by the caller.
    info_->AddRef();
    *info = info_;
    return S_OK;
  }
  // Name lookup and calls both fail, so the tables have to come from type information alone.
  HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

 private:
  ITypeInfo* info_;
};

TEST_F(Members, SixtyFiveParametersAreSkippedAndTablesAreBuiltAgainForAnotherClass) {
  CMemberTables t;
  // Fills both tables from the component first, so that entries surviving the clear would show up
  // below.
  t.BuildMethodTable(control_);
  t.BuildPropertyTable(control_);
  EXPECT_EQ(t.Methods.count, 6u);
  for (int params : {64, 65}) {
    // Needed before each build: a table already built is not built again, and the earlier entries
    // would stay.
    t.ClearMemberTables();
    ITypeLib* lib = nullptr;
    ITypeInfo* info = DescribedWide(lib, params);
    CDescribedObject object(info);
    t.BuildMethodTable(&object);
    t.BuildPropertyTable(&object);
    std::vector<MemberRow> rows = MemberRows(t.Methods);
    if (params == 64) {
      ASSERT_EQ(rows.size(), 1u);
      // Each VT_I2 parameter adds an 'i'. The void result adds no second '#'.
      EXPECT_EQ(rows[0].signature, "Wide#" + std::string(64, 'i'));
      // Numbering starts at 8 again after the clear, whatever the described dispid, which is 1
      // here.
      EXPECT_EQ(rows[0].id, 8u);
      // The names array holds only the names the description gave.
      EXPECT_EQ(rows[0].names.substr(0, 12), "p p p p p p ");
    } else {
      EXPECT_TRUE(rows.empty());
    }
    // Checked for both widths: a skipped method does not keep the property variable out of its
    // table.
    CPropertyElem* level = t.FindProperty(63, "LEVEL");
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->ReadOnly);
    EXPECT_STREQ(level->Help, "How high");
    EXPECT_EQ(t.FindProperty(63, "caption"), nullptr);  // the component's are gone
    // Comes after the last build from object, which still holds this pointer.
    info->Release();
    lib->Release();
  }
}

}  // namespace
