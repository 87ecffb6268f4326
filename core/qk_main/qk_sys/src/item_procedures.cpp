// The object enumeration procedures of the `system` instrument: Items
// counts the instrument classes, the instruments of the running module or
// the procedures of a class or an instrument, and Item gives the n-th of
// them by name, description or parameter names.
#include "qk_sys/item_procedures.h"

#include <string>

#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qk_desc/procedures.h"
#include "qk_serv/instrument_manager.h"
#include "qk_sys/procedure_args.h"

namespace qk_sys {

namespace {

constexpr DWORD kIdItems = 46;
constexpr DWORD kIdItem = 47;

constexpr DWORD kItemWordHigh = 63;  // ParentType, ParentName, ObjectType

// The request bits of DescribeProcedures that the selector words set.
constexpr DWORD kRequestNative = 1u << 3;
constexpr DWORD kRequestEvent = 1u << 1;
constexpr DWORD kRequestUser = 1u << 2;
constexpr DWORD kRequestUndefined = 1u << 4;
// The class requests of DescribeClasses.
constexpr DWORD kClassesWithSystem = qk_serv::drPlugins | qk_serv::drBuiltin | qk_serv::drSystem;
constexpr DWORD kClassesWithoutSystem = qk_serv::drPlugins | qk_serv::drBuiltin;

constexpr char kSystemClassName[] = "system";

enum TParent { ptSystem, ptModule, ptClass, ptInstrument, ptNone };
enum TObject { otClass, otInstrument, otProcedure, otNone };

TParent ParentOf(const std::string& s) {
  if (s == "system") return ptSystem;
  if (s == "module") return ptModule;
  if (s == "class") return ptClass;
  if (s == "instrument") return ptInstrument;
  return ptNone;
}
TObject ObjectOf(const std::string& s) {
  if (s == "class") return otClass;
  if (s == "instrument") return otInstrument;
  if (s == "procedure") return otProcedure;
  return otNone;
}

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

}  // namespace

void CItemClassEnumerator::Class(DWORD, DWORD nameHigh, const char* name, vgr::TIcon, vgr::TIcon, DWORD, DWORD,
                                 const char*, DWORD, const char*, vgr::TIcon, vgr::TIcon) {
  if (Count >= Target) return;
  if (++Count == Target) {
    rtbase::StrAssign(kItemNameHigh, Name, nameHigh, name);
    NotFound = false;
  }
}

void CItemProcedureEnumerator::EnumeratedSignature2(bool, DWORD, DWORD sigHigh, const char* signature,
                                                    DWORD namesHigh, const char* names,
                                                    const vdstr::TDStringA* description, void*) {
  if (Count >= Target) return;
  if (++Count != Target) return;
  NotFound = false;
  if (Parameters) {
    rtbase::StrAssign(kItemTextHigh, Text, namesHigh, names != nullptr ? names : "");
  } else if (WithDescription) {
    const char* chars = nullptr;
    DWORD length = 0;
    utilkit::DStrGet(description, chars, length);
    const std::string text = chars != nullptr ? std::string(chars, length) : std::string();
    rtbase::StrAssign(kItemTextHigh, Text, DWORD(text.size()), text.c_str());
  } else {
    rtbase::StrAssign(kItemTextHigh, Text, sigHigh, signature);
  }
}

namespace {

bool ItemProcedure(TSystemCall& call) {
  const std::string parentType = ArgText(call, 0, kItemWordHigh);
  const std::string parentName = ArgText(call, 1, kItemWordHigh);
  const std::string objectType = ArgText(call, 2, kItemWordHigh);
  const std::string selector = ArgText(call, 3);
  const TParent parent = ParentOf(parentType);
  const TObject object = ObjectOf(objectType);
  auto finish = [&](DWORD code) {
    ResultCard(call, code);
    return true;
  };
  if (parent == ptNone) return finish(kItemNoSuchParentType);
  if (object == otNone) return finish(kItemNotFound);
  const bool allowed = (parent == ptSystem && object == otClass) || (parent == ptModule && object == otInstrument) ||
                       ((parent == ptClass || parent == ptInstrument) && object == otProcedure);
  if (!allowed) return finish(kItemTypesDoNotFit);

  const bool counting = call.Id == kIdItems;
  const DWORD target = counting ? kItemCountAll : ArgCard(call, 4);
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  qk_comp::CCompiler* compiler = call.Self->PCompiler;

  if (object == otClass) {
    CItemClassEnumerator e;
    e.Target = target;
    if (manager != nullptr)
      manager->DescribeClasses(Contains(selector, "system") ? kClassesWithSystem : kClassesWithoutSystem, e);
    if (counting) {
      OutCard(call, 4, e.Count);
      return finish(kItemDone);
    }
    if (e.NotFound) return finish(kItemNoSuchNumber);
    OutText(call, 5, e.Name);
    return finish(kItemDone);
  }

  if (object == otInstrument) {
    if (compiler == nullptr) return finish(counting ? (OutCard(call, 4, 0), kItemDone) : kItemNoSuchNumber);
    qk_comp::CInstrumentAdministrator& administrator = compiler->Administrator;
    if (counting) {
      OutCard(call, 4, administrator.Items());
      return finish(kItemDone);
    }
    qk_vinst::CInstrument* i = nullptr;
    DWORD n = 1;
    for (bool more = administrator.GetFirst(i); more; more = administrator.GetNext(i), ++n) {
      if (n == target && i != nullptr) {
        OutText(call, 5, std::string(i->Name.Text, rtbase::StrLength(kItemWordHigh, i->Name.Text)));
        return finish(kItemDone);
      }
    }
    return finish(kItemNoSuchNumber);
  }

  // Procedures of a class (an instance made for the listing) or of an instrument.
  qk_vinst::CInstrument* holder = nullptr;
  qk_vinst::CInstrument* made = nullptr;
  if (parent == ptClass) {
    const DWORD handle =
        manager != nullptr ? manager->GetClassHandleInternal(DWORD(parentName.size()), parentName.c_str())
                           : qk_serv::kNoClassHandle;
    if (handle == qk_serv::kNoClassHandle) return finish(kItemNotFound);
    char name[qk_serv::kClassNameHigh + 1] = "";
    vgr::TIcon small = nullptr, icon = nullptr;
    DWORD flags = 0;
    manager->GetClassInfoA(qk_serv::kClassNameHigh, name, small, icon, flags, 0, nullptr, handle);
    DWORD madeFlags = 0;
    if (flags & qk_serv::cfSystemGroup) {
      const DWORD system = manager->GetClassHandleInternal(DWORD(sizeof kSystemClassName - 1), kSystemClassName);
      made = manager->MakeInstrument(system, compiler, madeFlags);
      if (auto* s = dynamic_cast<CSystem*>(made)) s->ClassHandle = handle;
    } else {
      made = manager->MakeInstrument(handle, compiler, madeFlags);
    }
    holder = made;
  } else {
    if (compiler == nullptr) return finish(kItemNotFound);
    qk_vinst::CInstrument* found = nullptr;
    DWORD matches = 0;
    qk_comp::CInstrumentAdministrator& administrator = compiler->Administrator;
    for (bool more = administrator.GetFirstInstrumentByName(DWORD(parentName.size()), parentName.c_str(), found);
         more; more = administrator.GetNextInstrumentByName(found)) {
      if (++matches == 1) holder = found;
    }
    if (matches == 0) return finish(kItemNotFound);
    if (matches > 1) return finish(kItemSeveralInstruments);
  }
  if (holder == nullptr) return finish(kItemNotFound);

  CItemProcedureEnumerator e;
  e.Target = target;
  e.WithDescription = Contains(selector, "description");
  e.Parameters = Contains(selector, "parameters");
  DWORD request = 0;
  if (Contains(selector, "native")) request |= kRequestNative;
  if (Contains(selector, "event")) request |= kRequestEvent;
  if (Contains(selector, "user")) request |= kRequestUser;
  if (Contains(selector, "undefined")) request |= kRequestUndefined;
  if (request != 0) holder->DescribeProcedures(request, &e);
  if (made != nullptr) qk_vinst::DestroyInstrument(made);
  if (counting) {
    OutCard(call, 4, e.Count);
    return finish(kItemDone);
  }
  if (e.NotFound) return finish(kItemNoSuchNumber);
  OutText(call, 5, e.Text);
  return finish(kItemDone);
}

}  // namespace

void RegisterItemProcedures() { RegisterProcedureBody(kIdItems, kIdItem, ItemProcedure); }

}  // namespace qk_sys
