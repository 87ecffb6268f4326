// Items and Item of the system instrument: classes of the instrument
// manager, instruments of the running module, procedures of a class and of
// an instrument, and the codes of the requests that do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../qk_expr/tests/element_fixture.h"
#include "qk_comp/administrator.h"
#include "qk_serv/instrument_manager.h"
#include "qk_sys/item_procedures.h"
#include "qk_sys/system.h"

namespace {

using qk::DWORD;
using qk_def::TValue;

// The length is passed without the terminator.
TValue ItemText(const char* s) {
  TValue v{};
  qk_def::SetValueString(&v, DWORD(std::strlen(s)), s);
  return v;
}
TValue ItemNumber(DWORD n) {
  TValue v{};
  qk_def::SetValueCard32(&v, n);
  return v;
}

// Runs the system instrument against a manager and a compiler of its own. Items and Item wrap the
// two procedures, build and release their arguments, and return the code.
class ItemProcedures : public ::testing::Test {
 protected:
  qk_serv::CInstrumentManager manager;
  qk_serv::CInstrumentManager* savedManager = nullptr;
  qk_test::CElementCompiler compiler;
  qk_sys::CSystem* system = new qk_sys::CSystem;
  // The fixture owns these. The administrator is only told of them, so TearDown has to take each
  // one out there and destroy it here.
  std::vector<qk_vinst::CInstrument*> instruments;

  void SetUp() override {
    char error[256] = "", detail[256] = "";
    manager.Init(sizeof error - 1, error, sizeof detail - 1, detail, 0, "");
    savedManager = qk_main::PInstrumentManager;
    // A global pointer, which must not outlive the fixture's manager. TearDown puts the saved one
    // back.
    qk_main::PInstrumentManager = &manager;
    system->PCompiler = &compiler;
    qk_sys::RegisterItemProcedures();
  }
  // Each instrument leaves the administrator before it is destroyed, so that no pointer to it
  // stays behind. The system goes while the compiler it points to still exists.
  void TearDown() override {
    for (qk_vinst::CInstrument* i : instruments) {
      compiler.Administrator.RemoveInstrument(i);
      qk_vinst::DestroyInstrument(i);
    }
    qk_vinst::DestroyInstrument(system);
    qk_main::PInstrumentManager = savedManager;
  }

  // The name is not checked for being unique, and a test uses this to make two instruments of one
  // name.
  void AddInstrument(const char* name) {
    auto* i = new qk_vinst::CInstrument;
    rtbase::StrAssign(sizeof i->Name.Text - 1, i->Name.Text, DWORD(std::strlen(name)), name);
    compiler.Administrator.AddInstrument(i);
    instruments.push_back(i);
  }

  // Items: the code, and the count in *count.
  DWORD Items(const char* parentType, const char* parentName, const char* objectType, const char* selector,
              DWORD* count = nullptr) {
    // The count starts at 77, so a procedure that doesn't write it can't pass for one that found 0
    // items.
    TValue args[5] = {ItemText(parentType), ItemText(parentName), ItemText(objectType), ItemText(selector),
                      ItemNumber(77)};
    TValue result{};
    char err[256] = "";
    EXPECT_TRUE(system->InvokeProcedure(46, args, &result, sizeof err - 1, err));
    // Read before the values are released below.
    if (count) *count = args[4].Card32;
    for (TValue& v : args) qk_def::DoneValue(&v);
    return result.Card32;
  }
  // Item n: the code, and the text in *text ("unchanged" when not written).
  DWORD Item(const char* parentType, const char* parentName, const char* objectType, const char* selector, DWORD n,
             std::string* text = nullptr) {
    // The text starts as "unchanged", which lets a test see that a refused request wrote nothing.
    TValue args[6] = {ItemText(parentType), ItemText(parentName), ItemText(objectType), ItemText(selector),
                      ItemNumber(n), ItemText("unchanged")};
    TValue result{};
    char err[256] = "";
    EXPECT_TRUE(system->InvokeProcedure(47, args, &result, sizeof err - 1, err));
    if (text) *text = qk_test::Text(args[5]);
    for (TValue& v : args) qk_def::DoneValue(&v);
    return result.Card32;
  }
};

TEST_F(ItemProcedures, ProceduresOfAClass) {
  DWORD count = 0;
  EXPECT_EQ(qk_sys::kItemDone, Items("class", "date", "procedure", "native", &count));
  EXPECT_EQ(53u, count) << "the 55 date procedures without the two hidden ones";
  EXPECT_EQ(qk_sys::kItemDone, Items("class", "date", "procedure", "event user", &count));
  EXPECT_EQ(0u, count);

  std::string text;
  EXPECT_EQ(qk_sys::kItemDone, Item("class", "date", "procedure", "native", 1, &text));
  EXPECT_EQ("GetDate#&i&c&c&c", text);
  EXPECT_EQ(qk_sys::kItemDone, Item("class", "date", "procedure", "native parameters", 1, &text));
  EXPECT_EQ("Year Month Day DayOfWeek", text);
  // Items are numbered from 1, so with 53 of them 0 and 54 are the nearest numbers outside the
  // range.
  for (DWORD n : {0u, 54u}) {
    EXPECT_EQ(qk_sys::kItemNoSuchNumber, Item("class", "date", "procedure", "native", n, &text)) << n;
    EXPECT_EQ("unchanged", text);
  }
  EXPECT_EQ(qk_sys::kItemNotFound, Items("class", "no such class", "procedure", "native"));
}

TEST_F(ItemProcedures, ClassesAndInstrumentsAndCodesThatDoNotFit) {
  DWORD plain = 0, withSystem = 0;
  EXPECT_EQ(qk_sys::kItemDone, Items("system", "", "class", "", &plain));
  EXPECT_EQ(qk_sys::kItemDone, Items("system", "", "class", "system", &withSystem));
  // The selector "system" adds to the plain list. The difference is checked and not the totals,
  // which depend on the classes the manager knows.
  EXPECT_EQ(plain + 5, withSystem) << "the five system instrument classes";
  std::string first;
  EXPECT_EQ(qk_sys::kItemDone, Item("system", "", "class", "", 1, &first));
  EXPECT_NE("unchanged", first);
  // One past the last number, as the count itself is still valid.
  EXPECT_EQ(qk_sys::kItemNoSuchNumber, Item("system", "", "class", "", plain + 1));

  AddInstrument("pump");
  AddInstrument("valve");
  // The second instrument of this name makes a request for "valve" ambiguous further down.
  AddInstrument("valve");
  DWORD count = 0;
  // For a module the parent's name has no effect: "whatever" is accepted here and an empty name
  // below.
  EXPECT_EQ(qk_sys::kItemDone, Items("module", "whatever", "instrument", "", &count));
  // Compared with the administrator's own count, because it may hold instruments besides the three
  // added here. The next check makes sure that those three are included.
  EXPECT_EQ(compiler.Administrator.Items(), count);
  EXPECT_LE(3u, count);
  std::string name;
  EXPECT_EQ(qk_sys::kItemDone, Item("module", "", "instrument", "", 1, &name));
  EXPECT_NE("unchanged", name);
  EXPECT_EQ(qk_sys::kItemNoSuchNumber, Item("module", "", "instrument", "", count + 1));

  EXPECT_EQ(qk_sys::kItemDone, Items("instrument", "pump", "procedure", "native", &count));
  // With two instruments of the name, neither is picked. The request gets a code of its own,
  // different from that of a name not found.
  EXPECT_EQ(qk_sys::kItemSeveralInstruments, Items("instrument", "valve", "procedure", "native"));
  EXPECT_EQ(qk_sys::kItemNotFound, Items("instrument", "none", "procedure", "native"));

  // Both words are known, as the requests above show, but an instrument has no classes to list.
  // The next line does the same with procedures of the system.
  EXPECT_EQ(qk_sys::kItemTypesDoNotFit, Items("instrument", "pump", "class", ""));
  EXPECT_EQ(qk_sys::kItemTypesDoNotFit, Items("system", "", "procedure", ""));
  // The unknown parent type is reported even though "class" is a valid type of object.
  EXPECT_EQ(qk_sys::kItemNoSuchParentType, Items("panel", "", "class", ""));
  EXPECT_EQ(qk_sys::kItemNotFound, Items("system", "", "window", ""));
}

}  // namespace
