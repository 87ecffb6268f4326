// The active_x instrument (vi_comhost/activex.h).
#include "vi_comhost/activex.h"

#include <cfenv>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_com/com.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/engine.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/case.h"
#include "rtbase/str.h"
#include "vi_comhost/frame.h"
#include "vi_comhost/panes.h"
#include "vi_frame/reading.h"
#include "views/vgdi.h"
#include "views/view.h"
#include "views/vgr.h"

namespace vi_comhost {

using namespace w32;
using namespace qk::literals;
using qk_def::TValue;

// Order matters here: the index of an entry is its method id, and RunProperty works out the
// operation and the number of indices from that id alone. Entries 0 to 3 set a property with 0 to
// 3 indices, and 4 to 7 get one in the same sequence. Moving or inserting an entry changes what an
// id does.
const TBuiltInProcedure BuiltInProcedures[kBuiltInProcedures] = {
    {"SetProperty#s*", "PropertyName PropertyValue"},
    {"SetProperty#s*I", "PropertyName PropertyValue index"},
    {"SetProperty#s*II", "PropertyName PropertyValue index1 index2"},
    {"SetProperty#s*III", "PropertyName PropertyValue index1 index2 index3"},
    {"GetProperty#s&*", "PropertyName PropertyValue"},
    {"GetProperty#s&*I", "PropertyName PropertyValue index"},
    {"GetProperty#s&*II", "PropertyName PropertyValue index1 index2"},
    {"GetProperty#s&*III", "PropertyName PropertyValue index1 index2 index3"},
};

namespace {

// Splits the built-in ids into setters below it and getters from it on. It is also the modulus
// that gives the index count, so both groups must keep this size.
constexpr DWORD kFirstGetProperty = 4;
// Parts the section is described in: its entries, the properties block.
constexpr DWORD kSectionPart = 16;
constexpr DWORD kPropertiesPart = 17;
// Attributes of the properties block: described, and defined.
constexpr std::uint64_t kBlockDescribed = 0x80000001ull;
constexpr std::uint64_t kBlockDefined = 0x80000003ull;
// Attributes of the inspector's class identifier cell: set, and empty.
constexpr std::uint64_t kClassIdCellSet = 0x40000003ull;
constexpr std::uint64_t kClassIdCellEmpty = 0x40000001ull;
constexpr char kwCLSID[] = "CLSID";
constexpr char kwNAME[] = "name";
constexpr char kwPROPERTIES[] = "properties";
constexpr LCID kMethodLocale = LOCALE_USER_DEFAULT;
// A "high" is the last usable index, so the buffer for it has one char more, here 4. The text an
// event handler leaves there is dropped; only success or failure goes back to the control.
constexpr DWORD kEventErrHigh = 3;

// A null buffer is accepted, so callers can report without testing for one. The limit is passed on
// to StrAssign as the highest index of the buffer, not as its size.
void Say(DWORD high, char* buf, const char* text) {
  if (buf) rtbase::StrAssign(high, buf, DWORD(std::strlen(text)), text);
}
// The property's name followed by a message.
void SayNamed(DWORD high, char* buf, const char* name, const char* text) {
  std::string s = std::string(name) + text;
  Say(high, buf, s.c_str());
}

// An entry of the properties block, alive while the section is read.
struct CPropertyInit {
  char Name[kMemberNameHigh + 1] = {};
  TValue Value{};
  // Offset in the tape just after the property's name. It is kept because most faults of an entry
  // are found only once the control exists, long after the reader has moved on.
  INT Position = -1;
  // Owned by this entry until ReadSelf hands it to the property table and sets it to null here.
  // Copies of the struct share the pointer, so only the copy in the list may free it.
  qk_expr::TExprTreeRecord* Expression = nullptr;
};


}  // namespace

CActiveX::CActiveX() {
  InstrumentOptions |= kActiveXOptions;
  SystemMethods = kActiveXSystemMethods;
  SystemEvents = kActiveXSystemEvents;
  // S_FALSE means OLE was already initialised on this thread. It still counts as a success and has
  // to be matched by one OleUninitialize, so both results set the flag that Done looks at.
  const HRESULT hr = OleInitialize(nullptr);
  OleInitialised = hr == S_OK || hr == S_FALSE;
  Clear();
}

CActiveX::~CActiveX() {
  // Done sets Destroying and clears by itself, so this covers only an object deleted without Done.
  if (!Destroying) Clear();
}

// Brings the instrument back to the state of one with no component. ReadSelf calls it before each
// reading and Done at the end, so it has to work both on a fresh object and on a filled one.
void CActiveX::Clear() {
  // The initial-value expressions the properties remember are the
  // instrument's to give back.
  vtree::CAVLTreeElem* e = nullptr;
  // Must run before ClearMemberTables: the table entries hold the only pointers to these
  // expressions, and FreeExpression belongs to the instrument, not to the table.
  for (bool ok = Members.Properties.GetFirst(e); ok && e; ok = Members.Properties.GetNext(e, e)) {
    auto* p = static_cast<CPropertyElem*>(e);
    if (p->InitExpression) FreeExpression(p->InitExpression);
  }
  Name[0] = 0;
  NameConst = qk_vinst::kLiteralConst;
  ClassId = GUID_NULL;
  ClassIdConst = qk_vinst::kLiteralConst;
  Members.ClearMemberTables();
  if (Container) {
    Container->DoneAll();
    delete Container;
    Container = nullptr;
  }
}

// The order is essential. Destroying is set before the base class finishes, because
// DeletePeerWindow then really destroys the window instead of keeping it. Clear lets go of the
// control before OleUninitialize, since COM objects must be released while OLE is still up on the
// thread.
void CActiveX::Done() {
  for (DWORD i = 0; i < EventArgCount; ++i) qk_def::DoneValue(&EventArgs[i]);
  delete[] EventArgs;
  EventArgs = nullptr;
  EventArgCount = 0;
  Destroying = true;
  Clear();
  CInstrument::Done();
  if (OleInitialised) OleUninitialize();
  OleInitialised = false;
}

qk::BOOL CActiveX::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  switch (msg) {
    // Focus changes are passed to the controls and then still reach the base class through the
    // break, while the show message ends here with result 0.
    case kMsgSetFocus:
    case kMsgKillFocus:
      if (Container) Container->ActivateAll(msg == kMsgSetFocus);
      break;
    case kMsgShowWindow:
      if (Container) Container->ShowAll(wParam != 0);
      result = 0;
      return 1;
    default:
      break;
  }
  return CInstrument::ReceiveMsg(msg, wParam, lParam, result);
}

// The window outlives its view's peer. The first call creates it and remembers it in KeptWindow; a
// later call only registers the same handle again, then places and shows the control, so the
// control keeps the window it was built in. It needs an owner that already has a window.
qk::BOOL CActiveX::CreatePeerWindow() {
  if (!KeptWindow) {
    if (!CInstrument::CreatePeerWindow() || !GetHWnd()) return 0;
    KeptWindow = GetHWnd();
    return 1;
  }
  if (!Owner || !Owner->GetWndHandle()) return 0;
  view::RegisterViewHWnd(this, KeptWindow);
  // Registration must have made the kept handle current again; otherwise the control would be
  // placed for a view without a window.
  if (GetHWnd() != KeptWindow) return 0;
  PlaceControl();
  if (Container && IsVisible()) Container->ShowAll(true);
  if (IsVisible()) InvalidateView();
  return 1;
}

// Has two modes. While the instrument lives, the controls are hidden and the handle is only
// detached, ready for CreatePeerWindow. Once Destroying is set, the window is destroyed for real.
void CActiveX::DeletePeerWindow() {
  if (Destroying) {
    const HWND hwnd = GetHWnd() ? GetHWnd() : KeptWindow;
    KeptWindow = nullptr;
    if (!hwnd) return;
    // The handle may have been detached by an earlier call, so it is registered again first; the
    // base class needs to find it as the view's own window to delete it.
    view::RegisterViewHWnd(this, hwnd);
    CInstrument::DeletePeerWindow();
    return;
  }
  if (!GetHWnd()) return;
  KeptWindow = GetHWnd();
  if (Container) Container->ShowAll(false);
  view::ForgetViewHWnd(KeptWindow);
}

void CActiveX::InitInstrument() {
  // ReadSelf passes Rect.w and Rect.h to the container when it creates the control, so this is
  // also the control's starting size if no other rectangle arrives first.
  Rect.w = 100;
  Rect.h = 100;
}

void CActiveX::NewRect(const view::TRect& rect) {
  CInstrument::NewRect(rect);
  PlaceControl();
}

void CActiveX::PlaceControl() {
  auto* entry = Container ? static_cast<CSiteListElem*>(Container->Sites.first) : nullptr;
  // Only the first site is sized, and only if its control is visual. The control fills the view,
  // so its origin is 0, 0 and not the position of Rect.
  if (entry && entry->Visual) static_cast<CControlSite*>(entry->Site)->SetRect(0, 0, Rect.w, Rect.h);
}

void CActiveX::PaintView() {
  bool drawn = false;
  if (Container) {
    HDC dc = CreateCurrentDeviceDC();
    // DrawAll tells whether a control painted anything. Without a container, or with a component
    // that has nothing to show, the result stays false and the box with its text is drawn instead.
    drawn = Container->DrawAll(dc);
    if (dc) DeleteDC(dc);
  }
  if (drawn) return;
  // The box: the paper and an outline in the ink.
  vgr::Box(0, 0, Rect.w, Rect.h);
  const char* text = "Automation COM komponenty nemohou být zobrazeny"_cz;
  vgr::OutParagraph(4, 4, Rect.w - 8, Rect.h - 8, std::uint32_t(std::strlen(text)), text);
}

bool CActiveX::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  // Events are connected only after the base class has initialised, so no handler runs on an
  // instrument that is not ready. Finalize disconnects them whether the run failed or not.
  if (CAutomationSite* site = FirstSite()) site->ConnectEvents();
  return true;
}

void CActiveX::Finalize(bool failure) {
  CInstrument::Finalize(failure);
  if (CAutomationSite* site = FirstSite()) site->DisconnectEvents();
}

// --- What the container asks -------------------------------------------------------------

HWND CActiveX::ContainerWindow() { return GetHWnd() || !KeptWindow ? GetWndHandle() : KeptWindow; }

void CActiveX::InvalidateArea(int x, int y, int width, int height) { InvalidateRect(view::TRect{x, y, width, height}); }

bool CActiveX::InRunMode() { return PCompiler && (PCompiler->Flags & qk_expr::efRunTime); }

// Called with an event the control fires. The dispatch id finds the event entry, whose Id was set
// by BindEvents; the arguments are converted and the matching procedure runs through Invoke. An
// event for which no procedure was found answers DISP_E_MEMBERNOTFOUND.
HRESULT CActiveX::DispatchEvent(DISPID id, DISPPARAMS* params, VARIANT* result, UINT* argErr) {
  if (!params) return E_INVALIDARG;
  if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
  CMethodElem* e = Members.EventByDispid(id);
  if (!e || e->Id == qk_vinst::kNoMethod) return DISP_E_MEMBERNOTFOUND;
  const DWORD n = e->N;
  // A control that passes fewer arguments than its event declares is
  // refused; nothing is read past its array.
  if (params->cArgs < n || (n && !params->rgvarg)) return DISP_E_BADPARAMCOUNT;
  // The argument array is kept between events and only grows. The old values are moved over as
  // they are, so the old array is deleted without DoneValue; its contents now belong to the new
  // one, and Done releases them.
  if (EventArgCount < n) {
    auto* grown = new TValue[n];
    for (DWORD i = 0; i < n; ++i) qk_def::InitValue(&grown[i]);
    for (DWORD i = 0; i < EventArgCount; ++i) grown[i] = EventArgs[i];
    delete[] EventArgs;
    EventArgs = grown;
    EventArgCount = n;
  }
  for (DWORD j = 0; j < n; ++j) {
    // COM passes arguments last to first, while procedures expect them in declared order. With n =
    // 3, rgvarg[0] goes to EventArgs[2] and rgvarg[2] to EventArgs[0]. On a mismatch argErr gets
    // the COM index j, not the reversed one.
    if (!qk_com::VariantToValue(params->rgvarg[j], &EventArgs[n - 1 - j])) {
      if (argErr) *argErr = j;
      return DISP_E_TYPEMISMATCH;
    }
  }
  TValue answer;
  qk_def::InitValue(&answer);
  char err[kEventErrHigh + 1] = {};
  const bool ok = Invoke(e->Id, EventArgs, answer, kEventErrHigh, err);
  if (ok && result) qk_com::ValueToVariant(answer, result);
  qk_def::DoneValue(&answer);
  return ok ? S_OK : E_FAIL;
}

// --- Reading ---------------------------------------------------------------------------------

bool CActiveX::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // Reading can happen again on a used instrument, so the old component and its tables go first.
  // The base class part has already been read by then.
  Clear();
  if (!OleInitialised) {
    Say(high, err, "Nelze inicializovat OLE"_cz);
    return false;
  }
  std::vector<CPropertyInit> inits;
  // Releases what the list still owns. Expressions handed over to the property table have been set
  // to null by then and are skipped, so the same call serves both the failing and the successful
  // ways out.
  auto FreeInits = [this](std::vector<CPropertyInit>& list) {
    for (auto& i : list) {
      qk_def::DoneValue(&i.Value);
      if (i.Expression) FreeExpression(i.Expression);
    }
    list.clear();
  };
  INT namePos = -1, clsidPos = -1;
  bool haveName = false, haveClsid = false;
  auto fail = [&] {
    FreeInits(inits);
    return false;
  };
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    const vi_frame::TNextWord next = vi_frame::ReadNextWord(*this, high, err, word);
    if (next == vi_frame::TNextWord::Failed) return fail();
    if (next == vi_frame::TNextWord::End) break;
    DWORD keyword = 0;
    if (IsSystemKeyword(vi_frame::kWordHigh, word, keyword)) {
      if (!ReadSystemKeyword(high, err, keyword)) return fail();
      continue;
    }
    if (std::strcmp(word, "name") == 0) {
      if (!ReadEqu(high, err)) return fail();
      // Remembered before the value is read, so that a failed creation can be reported at the name
      // or CLSID itself and not at the end of the section.
      namePos = INT(GetCurrentTapeReaderOffset());
      if (!ReadString(high, err, true, kNameHigh, Name, NameConst) || !ReadSemicolon(high, err)) return fail();
      Name[kNameHigh] = 0;
      haveName = true;
    } else if (std::strcmp(word, "CLSID") == 0) {
      if (!ReadEqu(high, err)) return fail();
      clsidPos = INT(GetCurrentTapeReaderOffset());
      char text[kClsidTextHigh + 1] = {};
      if (!ReadString(high, err, true, kClsidTextHigh, text, ClassIdConst)) return fail();
      // Hexadecimal digits may be typed in either case; the text is brought to upper case before
      // it is parsed.
      rtbase::StrUpper(kClsidTextHigh, text);
      if (!qk_com::ParseCLSID(kClsidTextHigh, text, &ClassId)) {
        Say(high, err, "Špatné CLSID. CLSID očekáváno ve tvaru {HHHHHHHH-HHHH-HHHH-HHHH-HHHHHHHHHHHH}"_cz);
        return fail();
      }
      if (!ReadSemicolon(high, err)) return fail();
      haveClsid = true;
    } else if (std::strcmp(word, "properties") == 0) {
      if (!ReadBlockStart(high, err)) return fail();
      for (;;) {
        vtape::TToken t;
        if (!ReadToken(high, err, t, true)) return fail();
        if (t.Kind != vtape::tkIdentifier) {
          Say(high, err, qk_err_::_Expected_identifier);
          return fail();
        }
        CPropertyInit init;
        if (!ReadIdentifier(high, err, kMemberNameHigh, init.Name)) return fail();
        // The end word is read like a property name, so it is tested before an equals sign is
        // expected.
        if (std::strcmp(init.Name, "end_properties") == 0) {
          if (!ReadSemicolon(high, err)) return fail();
          break;
        }
        init.Position = INT(GetCurrentTapeReaderOffset());
        qk_def::InitValue(&init.Value);
        if (!ReadEquExpression(high, err, init.Expression, qk_def::vtUnknown)) return fail();
        inits.push_back(init);  // freed with the others from here on
        // The value is needed now, while the section is being read, so an expression that depends
        // on anything known only at run time is refused.
        if (!PCompiler || !PCompiler->IsConstantExpression(inits.back().Expression)) {
          SayNamed(high, err, init.Name, " - inicializační hodnota musí být konstantní"_cz);
          return fail();
        }
        EvaluateExpression(inits.back().Expression, qk_def::vtUnknown, inits.back().Value);
        if (inits.back().Value.Type == qk_def::vtNotAValue) {
          SayNamed(high, err, init.Name, " - chyba při vyhodnocování hodnoty vlastnosti"_cz);
          return fail();
        }
      }
    } else {
      return vi_frame::RefuseUnknownKeyword(high, err) || fail();
    }
  }
  // Without a name or CLSID there is nothing to create. That is an error in run mode only;
  // otherwise the reading succeeds with no container, and the initial values read so far are
  // dropped.
  if (!haveName && !haveClsid) {
    FreeInits(inits);
    if (InRunMode()) {
      Say(high, err, "Nezadáno ani jméno ani CLSID ActiveX komponenty"_cz);
      return false;
    }
    return true;
  }
  Container = new CControlContainer(this);
  char message[512] = {};
  // When both are given, the CLSID decides and the name is not used for creation.
  const bool created = haveClsid ? Container->CreateByCLSID(sizeof message - 1, message, ClassId, 0, 0, Rect.w, Rect.h)
                                 : Container->CreateByName(sizeof message - 1, message, kNameHigh, Name, 0, 0,
                                                           Rect.w, Rect.h);
  if (!created) {
    // A component that cannot be created becomes a compile error at its position, yet the reading
    // returns true and goes on. The length is given as a last index, so a message of 20 characters
    // passes 19.
    AddCompileError(haveClsid ? clsidPos : namePos, rtbase::StrLength(sizeof message - 1, message) - 1, message);
    FreeInits(inits);
    return true;
  }
  CAutomationSite* site = FirstSite();
  // The property table comes from the living control, so it can be built only after creation. The
  // initial values collected above are looked up in it.
  Members.BuildPropertyTable(site ? site->Dispatch : nullptr);
  for (CPropertyInit& init : inits) {
    std::string fault;
    CPropertyElem* p = Members.FindProperty(kMemberNameHigh, init.Name);
    if (!p) fault = std::string(init.Name) + " - vlastnost ActiveX komponenty neexistuje"_cz;
    else if (p->ReadOnly) fault = std::string(init.Name) + " - nelze nastavit vlastnost jen ke čtení"_cz;
    else if (!qk_com::ValueToVariantType(init.Value, &p->Value))
      fault = std::string(init.Name) + " - nerozpoznán typ vlastnosti ActiveX komponenty"_cz;
    else if (Container->GetSetControlProperty(sizeof message - 1, message, 0, false, p->Dispid, &p->Value, 0,
                                              nullptr)) {
      if (p->InitExpression) FreeExpression(p->InitExpression);  // an entry given twice
      // Ownership moves to the property table, which needs the expression later for the
      // description. Setting the entry to null keeps FreeInits from freeing it a second time.
      p->InitExpression = init.Expression;
      init.Expression = nullptr;
    } else {
      fault = std::string(init.Name) + message;
    }
    if (!fault.empty()) AddCompileError(init.Position, DWORD(fault.size() - 1), fault.c_str());
  }
  FreeInits(inits);
  BindEvents();
  return true;
}

void CActiveX::BindEvents() {
  CAutomationSite* site = FirstSite();
  Members.BuildEventTable(site ? site->EventInfo : nullptr);
  for (vlist::CListElem* e = Members.Events.first; e; e = e->next) {
    auto* m = static_cast<CMethodElem*>(e);
    // Looks for a procedure of the instrument with the event's signature. If there is none, Id
    // becomes kNoMethod, which DispatchEvent refuses and DescribeProcedures reports as an event
    // without a handler.
    m->Id = GetIdOfName(kSignatureHigh, m->Signature, true, 0, nullptr);
  }
}

// --- Description ---------------------------------------------------------------------------

void CActiveX::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (!e) return;
  // The section is described in two steps: the main part offers the properties block as one entry
  // tagged kPropertiesPart, and a later call with that part lists the block's contents.
  if (part == kPropertiesPart) {
    DescribeInitialValues(e);
    return;
  }
  if (part != kSectionPart) return;
  const bool haveClass = !(ClassId == GUID_NULL);
  char text[kClsidTextHigh + 1] = "";
  if (haveClass) qk_com::CLSIDtoString(ClassId, kClsidTextHigh, text);
  const char* clsidHint = "Identifikátor Active X třídy"_cz;
  const char* nameHint = "Jméno Active X třídy ve Windows Registry (HKEY_CLASSES_ROOT)"_cz;
  const char* blockHint = "Inicializační hodnoty vlastností Active X komponenty"_cz;
  if (e->ForInspector()) {
    // The inspector edits the class identifier in its own cell, whose
    // pop-up browses the registered classes; the inspector owns the pane.
    auto* pane = new CClassIdPane;
    pane->Init(kClsidTextHigh, text);
    Rule(qk_desc::stKeyword, 0, vi_frame::TextHigh(kwCLSID), kwCLSID, vi_frame::TextHigh(clsidHint), clsidHint,
         haveClass ? qk_vinst::rfDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stEqual, 0, 0, "", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stCellPane, 0, vi_frame::TextHigh(text), text, 0, "", haveClass ? kClassIdCellSet : kClassIdCellEmpty,
         qk_desc::eaNone, 0, "", pane, e);
  } else {
    DescribeKeywordEquString(e, vi_frame::TextHigh(kwCLSID), kwCLSID, vi_frame::TextHigh(clsidHint), clsidHint,
                             haveClass, kClsidTextHigh, text, ClassIdConst);
  }
  DescribeKeywordEquString(e, vi_frame::TextHigh(kwNAME), kwNAME, vi_frame::TextHigh(nameHint), nameHint, Name[0] != 0,
                           kNameHigh, Name, NameConst);
  bool initialised = false;
  vtree::CAVLTreeElem* el = nullptr;
  for (bool ok = Members.Properties.GetFirst(el); ok && el; ok = Members.Properties.GetNext(el, el))
    initialised = initialised || static_cast<CPropertyElem*>(el)->InitExpression != nullptr;
  // The block is left out if no property has an initial value, unless the enumerator also wants
  // undefined entries.
  if (initialised || e->Undefined())
    Rule(qk_desc::stBlock, kPropertiesPart, vi_frame::TextHigh(kwPROPERTIES), kwPROPERTIES, vi_frame::TextHigh(blockHint),
         blockHint, initialised ? kBlockDefined : kBlockDescribed, qk_desc::eaNone, 0, "", nullptr, e);
  if (e->ForInspector()) {
    auto* info = new CInfoPane;
    info->Init();
    Rule(qk_desc::stTabPane, 0, 0, "", 0, "", 0, qk_desc::eaNone, 0, "", info, e);
  }
}

// The properties in key order: each with an initial value as its
// expression; the others, when the enumerator asks for undefined entries,
// with the control's current value.
void CActiveX::DescribeInitialValues(qk_desc::CPropertiesEnumerator* e) {
  // Properties to remove are collected here and deleted after the walk, because deleting an
  // element while GetNext still stands on it would break the iteration.
  std::vector<CPropertyElem*> gone;
  vtree::CAVLTreeElem* el = nullptr;
  for (bool ok = Members.Properties.GetFirst(el); ok && el; ok = Members.Properties.GetNext(el, el)) {
    auto* p = static_cast<CPropertyElem*>(el);
    const DWORD nameHigh = vi_frame::TextHigh(p->Name), hintHigh = vi_frame::TextHigh(p->Help);
    if (p->InitExpression) {
      DescribeKeywordEquExpression(e, nameHigh, p->Name, hintHigh, p->Help, p->InitExpression);
      continue;
    }
    // Asking the control for its current value is done only for an enumerator that wants undefined
    // entries, and only if there is a control.
    if (!e->Undefined() || !Container) continue;
    char message[256] = {};
    VARIANT current;
    VariantInit(&current);
    TValue v;
    qk_def::InitValue(&v);
    const bool read = Container->GetSetControlProperty(sizeof message - 1, message, 0, true, p->Dispid, &current, 0,
                                                       nullptr) &&
                      qk_com::VariantToValue(current, &v);
    VariantClear(&current);
    if (!read) {
      gone.push_back(p);  // a value that does not convert takes the property out of the table
      continue;
    }
    const DWORD none = qk_vinst::kLiteralConst;
    // The value's type picks the form of the entry. The false argument marks it as not defined,
    // since the value comes from the control and not from the section. A type outside these
    // branches gives no entry.
    if (v.Type == qk_def::vtBoolean) {
      DescribeKeywordEquBoolean(e, nameHigh, p->Name, hintHigh, p->Help, false, v.Boolean != 0, none);
    } else if (v.Type >= qk_def::vtCard8 && v.Type <= qk_def::vtCard32) {
      DescribeKeywordEquCardinal(e, nameHigh, p->Name, hintHigh, p->Help, false, qk_def::ValueToCard32(v, 0), none);
    } else if (v.Type >= qk_def::vtInt8 && v.Type <= qk_def::vtInt32) {
      DescribeKeywordEquInteger(e, nameHigh, p->Name, hintHigh, p->Help, false, qk_def::ValueToInt32(v, 0), none);
    } else if (v.Type == qk_def::vtReal || v.Type == qk_def::vtLongReal) {
      DescribeKeywordEquReal(e, nameHigh, p->Name, hintHigh, p->Help, false, qk_def::ValueToLongReal(v, 0), none);
    } else if (v.Type == qk_def::vtString) {
      char text[kHelpHigh + 1] = "";
      qk_def::GetValueString(v, kHelpHigh, text);
      DescribeKeywordEquString(e, nameHigh, p->Name, hintHigh, p->Help, false, kHelpHigh, text, none);
    }
    qk_def::DoneValue(&v);
  }
  for (CPropertyElem* p : gone) Members.Properties.Delete(p);
}

// --- Procedures -----------------------------------------------------------------------------

DWORD CActiveX::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // Procedures of the instrument come first, then the built-in ones, then the control's methods. A
  // control method whose signature matches an earlier group is therefore not reached by name.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  for (DWORD i = 0; i < kBuiltInProcedures; ++i)
    if (vi_frame::MatchSignature(BuiltInProcedures[i].Signature, nameHigh, signature, sigHigh, declared)) return i;
  CAutomationSite* site = FirstSite();
  // Without a site the table is built from a null dispatch pointer. Invoke separately requires a
  // living Dispatch before it looks an id up.
  Members.BuildMethodTable(site ? site->Dispatch : nullptr);
  for (vlist::CListElem* e = Members.Methods.first; e; e = e->next) {
    auto* m = static_cast<CMethodElem*>(e);
    if (vi_frame::MatchSignature(m->Signature, nameHigh, signature, sigHigh, declared)) return m->Id;
  }
  return qk_vinst::kNoMethod;
}

void CActiveX::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  if (!e) return;
  CAutomationSite* site = FirstSite();
  if (flags & qk_vinst::dpMethods) {
    for (const auto& p : BuiltInProcedures)
      e->Signature(true, qk_desc::pekMethod, vi_frame::TextHigh(p.Signature), p.Signature, vi_frame::TextHigh(p.Names),
                   p.Names);
    Members.BuildMethodTable(site ? site->Dispatch : nullptr);
    for (vlist::CListElem* l = Members.Methods.first; l; l = l->next) {
      auto* m = static_cast<CMethodElem*>(l);
      char names[1024];
      m->ParameterNames(sizeof names - 1, names);
      e->Signature(true, qk_desc::pekMethod, vi_frame::TextHigh(m->Signature), m->Signature, vi_frame::TextHigh(names),
                   names);
    }
  }
  if (flags & qk_vinst::dpEvents) {
    Members.BuildEventTable(site ? site->EventInfo : nullptr);
    for (vlist::CListElem* l = Members.Events.first; l; l = l->next) {
      auto* m = static_cast<CMethodElem*>(l);
      char names[1024];
      m->ParameterNames(sizeof names - 1, names);
      // The first argument tells whether a handler is bound, taken from the Id that BindEvents
      // stored.
      e->Signature(m->Id != qk_vinst::kNoMethod, qk_desc::pekEvent, vi_frame::TextHigh(m->Signature), m->Signature,
                   vi_frame::TextHigh(names), names);
    }
  }
}

bool CActiveX::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  // Ids fall into three ranges: from kProcedureMethodBase up they belong to the base class, below
  // kBuiltInProcedures to the property procedures, and those between to the control's methods. The
  // ids returned by GetIdOfName depend on this split.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (errText) errText[0] = 0;
  if (methodId < kBuiltInProcedures) {
    if (!arguments) return false;
    return RunProperty(methodId, arguments, errHigh, errText);
  }
  CAutomationSite* site = FirstSite();
  CMethodElem* entry = site && site->Dispatch ? Members.MethodById(methodId) : nullptr;
  if (!entry) {
    Say(errHigh, errText, "Pokus o volání neexistující procedury"_cz);
    return false;
  }
  return CallMethod(*entry, arguments, result, errHigh, errText);
}

bool CActiveX::RunProperty(DWORD id, TValue* arguments, DWORD errHigh, char* errText) {
  const bool get = id >= kFirstGetProperty;
  // Id 6 is a getter because 6 >= 4, and 6 % 4 = 2 indices follow. Arguments 0 and 1 are the name
  // and the value, so the indices are read from arguments 2 and 3.
  const DWORD indexCount = id % kFirstGetProperty;
  char name[kPropertyNameHigh + 1] = {};
  qk_expr::ValueToStringEx(arguments[0], kPropertyNameHigh, name, this);
  name[kPropertyNameHigh] = 0;
  LONG indices[3] = {};
  for (DWORD k = 0; k < indexCount; ++k) indices[k] = qk_expr::ValueToInt32(arguments[2 + k]);
  if (!Container) {
    Say(errHigh, errText, "Nelze pracovat s vlastnostmi neexistující ActiveX komponenty"_cz);
    return false;
  }
  CPropertyElem* p = Members.FindProperty(kPropertyNameHigh, name);
  if (!p) {
    SayNamed(errHigh, errText, name, " - vlastnost ActiveX komponenty neexistuje"_cz);
    return false;
  }
  char message[256] = {};
  if (!get) {
    if (p->ReadOnly) {
      SayNamed(errHigh, errText, name, " - nelze nastavit vlastnost jen ke čtení"_cz);
      return false;
    }
    if (!qk_com::ValueToVariantType(arguments[1], &p->Value)) {
      SayNamed(errHigh, errText, name, " - nerozpoznán typ vlastnosti ActiveX komponenty"_cz);
      return false;
    }
    if (!Container->GetSetControlProperty(sizeof message - 1, message, 0, false, p->Dispid, &p->Value, indexCount,
                                          indices)) {
      SayNamed(errHigh, errText, name, message);
      return false;
    }
    return true;
  }
  // The property's VARIANT takes what the control gives (its by-reference
  // storage, if any, is given back first).
  qk_com::DoneVariantBYREF(&p->Value);
  // If the by-reference mark is still there, it is removed by hand, so that nothing follows a
  // pointer to storage already given back.
  if (p->Value.vt & VT_BYREF) p->Value.vt = VT_EMPTY;
  VariantClear(&p->Value);
  if (!Container->GetSetControlProperty(sizeof message - 1, message, 0, true, p->Dispid, &p->Value, indexCount,
                                        indices)) {
    SayNamed(errHigh, errText, name, message);
    return false;
  }
  TValue value;
  qk_def::InitValue(&value);
  if (!qk_com::VariantToValue(p->Value, &value)) {
    VariantClear(&p->Value);
    SayNamed(errHigh, errText, name, " - nerozpoznán typ vlastnosti ActiveX komponenty"_cz);
    return false;
  }
  // The second argument is by reference, the & in the signature, so the value is written into the
  // caller's variable and not returned as a result.
  qk_expr::AssignValueEx(&arguments[1], value, this);
  qk_def::DoneValue(&value);
  return true;
}

bool CActiveX::CallMethod(CMethodElem& e, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  // N counts all parameters and M the trailing ones this entry leaves out. With N = 5 and M = 2,
  // three arguments are supplied. COM order is reversed, so the omitted ones take slots 0 and 1,
  // and arguments 0 to 2 go to slots 4, 3 and 2.
  const DWORD n = e.N, m = e.M, supplied = n - m;
  if (supplied && !arguments) return false;
  for (DWORD j = 0; j < m; ++j) {
    qk_com::DoneVariantBYREF(&e.Args[j]);
    if (e.Args[j].vt & VT_BYREF) e.Args[j].vt = VT_EMPTY;
    VariantClear(&e.Args[j]);
    // The standard COM way to say that an optional argument was not given. The slots are cleared
    // first, as the Args array stays with the entry from one call to the next.
    e.Args[j].vt = VT_ERROR;
    e.Args[j].scode = DISP_E_PARAMNOTFOUND;
  }
  for (DWORD k = 0; k < supplied; ++k) {
    if (!qk_com::ValueToVariantType(arguments[k], &e.Args[n - 1 - k])) {
      Say(errHigh, errText, "Kolize typů metody ActiveX komponenty"_cz);
      return false;
    }
  }
  DISPPARAMS p{n ? e.Args : nullptr, nullptr, n, 0};
  VARIANT answer;
  VariantInit(&answer);
  // The control gets a null result pointer when the method declares no result. Dispatch was
  // checked by Invoke before the entry was looked up.
  const HRESULT hr = FirstSite()->Dispatch->Invoke(e.Dispid, IID_NULL, kMethodLocale, DISPATCH_METHOD, &p,
                                                   e.ResultKind != rkNone ? &answer : nullptr, nullptr, nullptr);
  // The control's code may leave floating-point exception flags raised; they are cleared here so
  // that later calculations do not take them for their own.
  std::feclearexcept(FE_ALL_EXCEPT);
  if (FAILED(hr)) {
    VariantClear(&answer);
    Say(errHigh, errText, "Chyba při volání automation metody ActiveX komponenty"_cz);
    return false;
  }
  if (e.ResultKind != rkNone) {
    const bool ok = qk_com::VariantToValue(answer, &result);
    // The answer is cleared on both outcomes of the conversion, before the test, so the failing
    // way out leaves nothing allocated in it.
    VariantClear(&answer);
    if (!ok) {
      Say(errHigh, errText, "Nelze převést OLE VARTYPE na typ systému Quorvik Lab"_cz);
      return false;
    }
  }
  // Every supplied by-reference argument comes back, the last one too.
  for (DWORD k = 0; k < supplied; ++k) {
    VARIANT& v = e.Args[n - 1 - k];
    if (!(v.vt & VT_BYREF)) continue;
    TValue back;
    qk_def::InitValue(&back);
    if (!qk_com::VariantToValue(v, &back)) {
      Say(errHigh, errText, "Nelze převést OLE VARTYPE na typ systému Quorvik Lab"_cz);
      return false;
    }
    qk_expr::AssignValueEx(&arguments[k], back, this);
    qk_def::DoneValue(&back);
  }
  return true;
}

qk_vinst::CInstrument* MakeActiveX() {
  // The frame's modules are set up before the object exists, since its constructor already uses
  // them. Init_ counts its runs, so making more instruments does not repeat the work.
  Init_();
  qk_com::Init_();
  return new CActiveX;
}

}  // namespace vi_comhost
