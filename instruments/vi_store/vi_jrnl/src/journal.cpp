// The journal (vi_jrnl/journal.h): the class and its defaults, its
// section (the journal's own entries, the record and file structures and
// the item blocks; the templates are templates.cpp's), the inspector's
// description, its procedures and events, and the selection frame of its
// strip.
#include "vi_jrnl/journal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_arcom/arcom.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_data/module.h"
#include "qk_desc/module.h"
#include "qk_desc/procedures.h"
#include "qk_err/messages.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_main/session.h"
#include "qk_odbc/engine.h"
#include "qk_odbc_/icons.h"
#include "qk_odbc_/texts.h"
#include "qk_proc/module.h"
#include "qk_serv/run_messages.h"
#include "qk_tool/module.h"
#include "qk_vinst/description.h"
#include "qk_vinst/module.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_frame/reading.h"
#include "vi_store/archiver.h"
#include "vi_store/expansion.h"
#include "vi_store/frame.h"
#include "vi_store/reading.h"
#include "vi_store_/icons.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vstock.h"

using namespace qk::literals;

namespace vi_jrnl {

QK_RECORD(kwTEXT, "text");
QK_RECORD(kwEXPRESSION, "expression");
QK_RECORD(kwCONDITION, "condition");
QK_RECORD(kwPLUS_HYSTERESIS, "plus_hysteresis");
QK_RECORD(kwMINUS_HYSTERESIS, "minus_hysteresis");
QK_RECORD(kwTEXT_FOR_TRUE, "text_for_true");
QK_RECORD(kwTEXT_FOR_FALSE, "text_for_false");
QK_RECORD(kwINDEX_RANGE, "index_range");

// Indexed by the column kind, so the entries must keep the order of the ck codes. The number is
// the width ReadSelf gives the file column, and the name is also the key under which
// WriteJournalRecord sets the value.
const TColumn Columns[kColumnKinds] = {
    {"", 0}, {"TEXT", 64}, {"OLD_VALUE", 19}, {"NEW_VALUE", 19}, {"OPERATOR", 32}};

namespace {

using qk_def::TValue;
using vi_frame::Refuse;
using vi_frame::TextHigh;

// Init_ hands this to FirstRun so that the modules it starts are started once, however often Init_
// is called.
int gInitRuns = 0;

// Base settings of the class.
constexpr DWORD kInstrumentOptions = qk_vinst::ioSequencer;
constexpr DWORD kEvents = 0xFF8F1;
constexpr DWORD kMethods = 0x1E85;
// The core's login notifications, which the journal records.
constexpr DWORD kLoginEventKind = vcore::evSettings;
constexpr DWORD kLoginEventLoggedIn = 829;
constexpr DWORD kLoginEventLoggedOut = 830;
constexpr DWORD kLoginEventFailed = 831;
// Description parts of the class.
constexpr DWORD kTopPart = qk_vinst::kFirstClassPart;  // 0x10
// DescribeBlocks passes these numbers on with each block, and DescribeProperties answers a block's
// contents under the same number.
constexpr DWORD kItemPart = 0x11;
constexpr DWORD kMaskPart = 0x12;
constexpr DWORD kArrayPart = 0x13;
constexpr DWORD kColorsPart = 0x14;
// The first block starts with 6, bits 1 and 2. DescribeBlocks then sets bit 3 and clears bit 2, so
// every later block gets 10. The single block of an empty list gets 4, bit 2 alone.
constexpr std::uint64_t kFirstBlockFlags = 6, kBlockFlags = 4, kFurtherBlockBit = 3, kFirstBlockBit = 2;
constexpr std::uint64_t kArrayAttributes = 0x10;
// The parameter names' highest index of the procedure description, and
// of a signature the journal answers.
constexpr DWORD kSignatureHigh = 31;

const char kRunMsgSection[] = "journal";
QK_RECORD(kwINITIALIZE, "initialize");
QK_RECORD(kwRECORD_STRUCTURE, "record_structure");
QK_RECORD(kwREGISTER_LOGIN, "register_login");
QK_RECORD(kwITEM, "item");
QK_RECORD(kwEND_ITEM, "end_item");
QK_RECORD(kwMASK_ITEM, "mask_item");
QK_RECORD(kwARRAY_ITEM, "array_item");
QK_RECORD(kwFILE_STRUCTURE, "file_structure");
QK_RECORD(kwICON, "icon");
// The position of a word is its column code, none being 0 and operator 4, so this list, Columns
// and kWords in DescribeProperties must change together.
QK_RECORD(isRecordStructure, "none;text;old_value;new_value;operator");

QK_RECORD(_RecordStructureUndefined, "Struktura záznamu nebyla dostatečně definována");
QK_RECORD(_ParameterIgnored, "Parameter ignorován");
QK_RECORD(_Login, "Přihlášení");
QK_RECORD(_Logout, "Odhlášení");
QK_RECORD(_InvalidLogin, "Neúspěšné přihlášení");

QK_RECORD(htCONDITION, "Podmínka pro povolení zápisu do archivního souboru");
QK_RECORD(htINITIALIZE, "Inicializace provozního deníku");
QK_RECORD(htREGISTER_LOGIN, "Registrovat přihlašování a odhlašování obsluhy");
QK_RECORD(htRECORD_STRUCTURE, "Pořadí položek v záznamu v databázovém souboru");
QK_RECORD(htITEM, "Definice sledovaných změn");
QK_RECORD(htMASK_ITEM, "Definice sledovaných změn pomocí masek");
QK_RECORD(htARRAY_ITEM, "Definice sledovaných změn pomocí polí");
QK_RECORD(htTEXT, "Textový popis sledované události");
QK_RECORD(htEXPRESSION, "Výraz, jehož vyhodnocením bude získána sledovaná hodnota");
QK_RECORD(htITEM_CONDITION, "Podmínka pro sledování změny hodnoty");
QK_RECORD(htPLUS_HYSTERESIS, "Plus hystereze pro numerické veličiny");
QK_RECORD(htMINUS_HYSTERESIS, "Minus hystereze pro numerické veličiny");
QK_RECORD(htTEXT_FOR_TRUE, "Text, který bude zapsán, pokud bude výsledek výrazu true");
QK_RECORD(htTEXT_FOR_FALSE, "Text, který bude zapsán, pokud bude výsledek výrazu false");
QK_RECORD(htINDEX_RANGE, "Rozsah indexů pole");
QK_RECORD(htFIRST_INDEX, "První index pole");
QK_RECORD(htLAST_INDEX, "Poslední index pole");
// The mask template's hints are keys of the description texts.
const char htMaskText[] = "vi_store_._KW_MaskItemJournalText";
const char htMaskExpression[] = "vi_store_._KW_MaskItemJournalExpression";
const char htMaskCondition[] = "vi_store_._KW_MaskItemJournalCondition";
const char htMaskPlus[] = "vi_store_._KW_MaskItemJournalPlusHysteresis";
const char htMaskMinus[] = "vi_store_._KW_MaskItemJournalMinusHysteresis";

// The procedures and the event.
struct TProcedureEntry {
  // After the # stands one code per argument, and Parameters names the arguments in the same
  // order: Notify#s**nnl has six codes and six names.
  const char* Signature;
  const char* Parameters;
};
const TProcedureEntry kProcedures[kJournalProcedures] = {
    {"Initialize#", ""},
    {"Notify#s**nnl", "Text OldValue NewValue PlusHysteresis MinusHysteresis OnlyIfDifferent"}};
// Three string arguments, with the new value ahead of the old; WriteJournalRecord fills its
// argument array in this order.
const char kOnChange[] = "OnChange#sss";
const char kOnChangeParameters[] = "Text NewValue OldValue";

// The words of file_structure and the column kinds they give (date and
// time switch their columns instead); at most six of them.
QK_RECORD(isFileStructure, "none;date;time;text;old_value;new_value;operator");
// Runs parallel to the words above: the fourth word, text, takes ckText from the fourth entry. A
// word added to one must be added at the same place in the other.
constexpr DWORD kFileStructureKinds[] = {ckNone, ckNone, ckNone, ckText, ckOldValue, ckNewValue, ckOperator};
constexpr DWORD kFileStructureWords = 6;

// A login text of the runtime message file (section "journal").
void LoginText(const char* key, const char* standard, char (&to)[kLoginTextHigh + 1]) {
  qk_serv::CRuntimeMessageScanner& texts = qk_main::RunMsgScanner;
  texts.Scanner.SetSection(TextHigh(kRunMsgSection), kRunMsgSection);
  const char* t = texts.GetKeyPMsg(TextHigh(key), key, TextHigh(standard), standard);
  rtbase::StrAssign(kLoginTextHigh, to, TextHigh(t), t);
}

}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  qk_desc::Init_();
  vi_store_::Init_();
  qk_attr::Init_();
  qk_arcom::Init_();
  qk_comp::Init_();
  qk_data::Init_();
  qk_proc::Init_();
  qk_keyw::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_odbc::Init_();
  qk_odbc_::Init_();
  vstock::Init_();
}

qk_vinst::CInstrument* MakeJournal() { return new CJournal; }

// --- The instrument ----------------------------------------------------------------------------

CJournal::CJournal() : CArchiveStrip(cmFileBox, vi_store_::idJournal20) {
  InstrumentOptions |= kInstrumentOptions;
  SystemEvents = kEvents;
  SystemMethods = kMethods;
  // The same reset serves the constructor, ReadSelf and Done, so the defaults are stated in one
  // place.
  ResetDefinition();
}

CJournal::~CJournal() {
  // The items need DisposeItems because their expressions and last values must be released one by
  // one; the template lists are disposed of directly.
  DisposeItems();
  maskItemList.DisposeList();
  arrayItemList.DisposeList();
  vi_store::CloseListing(listingFile);
}

void CJournal::DisposeItems() {
  for (vlist::CListElem* e = itemList.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CJournalItem*>(e);
    // What an item owns is released while the list still holds the item, since DisposeList then
    // removes the elements themselves.
    FreeExpression(item->expression);
    FreeExpression(item->condition);
    FreeExpression(item->plusHysteresis);
    FreeExpression(item->minusHysteresis);
    qk_def::DoneValue(&item->lastValue);
  }
  itemList.DisposeList();
}

void CJournal::ResetDefinition() {
  ResetStrip();
  // The standard order starts with the text, then the old value, then the new one.
  // DescribeProperties compares with the same formula to tell whether another order was given.
  for (DWORD i = 0; i < kColumnSlots; ++i) recordStructure[i] = ckText + i;
  FreeExpression(condition);
  FreeExpression(initialize);
  registerLogin = 0;
  registerLoginConst = kNoConst;
  DisposeItems();
  maskItemList.DisposeList();
  arrayItemList.DisposeList();
  vi_store::CloseListing(listingFile);
  // With this set, the first full pass of Action takes the present values as the starting point
  // instead of comparing them with empty ones.
  initializePending = 1;
  // An id found for an earlier definition must not survive it; ReadSelf looks it up again near its
  // end.
  onChangeId = qk_vinst::kNoMethod;
  LoginText("_Login", _Login, loginText);
  LoginText("_Logout", _Logout, logoutText);
  LoginText("_InvalidLogin", _InvalidLogin, invalidLoginText);
}

void CJournal::Done() {
  EndStrip();
  ResetDefinition();
  Descriptor.DisposeData(this);
  CInstrument::Done();
}

void CJournal::ReceiveEvent(vcore::TEvent* event) {
  // Without register_login these events take the ordinary way to the base class.
  if (registerLogin && event != nullptr && event->Kind == kLoginEventKind &&
      (event->Code == kLoginEventLoggedIn || event->Code == kLoginEventLoggedOut || event->Code == kLoginEventFailed)) {
    // The test above lets three codes through, so the last branch can mean only the failed login.
    const char* text = event->Code == kLoginEventLoggedIn    ? loginText
                       : event->Code == kLoginEventLoggedOut ? logoutText
                                                             : invalidLoginText;
    // A login has no old or new value, so an empty value is passed for both. OnChange, where there
    // is one, is called as for a watched change.
    const TValue empty{};
    WriteJournalRecord(kLoginTextHigh, text, empty, empty, 0, "", 0, "");
    WriteRecord();
    InvalidateView();
    StopEvent(event);
    return;
  }
  CArchiveStrip::ReceiveEvent(event);
}

void CJournal::PaintViewSelect() {
  if (TabSelect == -1 || PGContext == nullptr) return;
  // An unselected strip draws the same box in the paper colour, which wipes out the frame drawn
  // while it was selected.
  vgr::SetGCInkColor(IsSelected() ? PGContext->InkColor : PGContext->PaperColor);
  // The box starts kStripHeight from the left and is narrower by the same amount, so its right
  // edge stays at the strip's edge: with a strip height of 20 and a width of 200 it starts at 20
  // and is 180 wide.
  vgr::Box(vi_store::kStripHeight, 0, Rect.w - vi_store::kStripHeight, Rect.h);
}

void CJournal::Prepare(DWORD reasons) {
  CInstrument::Prepare(reasons);
  for (vlist::CListElem* e = arrayItemList.first; e != nullptr; e = e->next) {
    auto* t = static_cast<CJournalItemTemplate*>(e);
    // The four arrays of a template share one index range, which is marked for each of them.
    // ReadSelf keeps this list after the expansion, so the templates are still here at run time.
    for (const qk_expr::TDELongHandle* r : {&t->expressionArray, &t->conditionArray, &t->plusArray, &t->minusArray})
      MarkRangeIndex(*r, t->firstIndex, t->lastIndex);
  }
}

bool CJournal::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  // The base class comes first and the engine second; a failure of either leaves the method before
  // the request is made.
  if (!CInstrument::Initialize(state, errHigh, errBuf) || !ConnectEngine(errHigh, errBuf)) return false;
  RequestInitialize(0);
  return true;
}

// This just sets the flag; the values are taken in the next pass of Action that its conditions let
// through. The argument is not used.
void CJournal::RequestInitialize(DWORD) { initializePending = 1; }

// --- Procedures --------------------------------------------------------------------------------

void CJournal::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  // Bit 1 of flags asks for events, bit 3 for procedures, and bit 4 adds an event that has no
  // implementation. So OnChange is listed with bit 1 alone once it is implemented, and otherwise
  // needs bits 1 and 4.
  const bool implemented = onChangeId != qk_vinst::kNoMethod;
  if (vi_store::SetHas32(1, flags) && (implemented || vi_store::SetHas32(4, flags)))
    e->Signature(implemented, qk_desc::pekEvent, TextHigh(kOnChange), kOnChange, TextHigh(kOnChangeParameters),
                 kOnChangeParameters);
  if (vi_store::SetHas32(3, flags))
    for (const TProcedureEntry& p : kProcedures)
      e->Signature(true, qk_desc::pekMethod, TextHigh(p.Signature), p.Signature, TextHigh(p.Parameters), p.Parameters);
}

DWORD CJournal::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // The base class is asked first, so its match wins over a procedure of the journal's own table.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return vi_frame::FindProcedure(kProcedures, kJournalProcedures, nameHigh, signature, sigHigh, declared);
}

bool CJournal::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  // Emptied before anything else, so the return of false for an unknown id leaves an empty text
  // and not the message of an earlier call.
  if (errText != nullptr) rtbase::StrAssign(errHigh, errText, 0, "");
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  switch (methodId & 0xFFFF) {
    case prInitialize: InitializeValues(); return true;
    case prNotify:
      // Missing arguments make this do nothing, yet the call still counts as successful.
      if (arguments != nullptr) Notify(arguments);
      return true;
    default: return false;
  }
}

// --- Reading -----------------------------------------------------------------------------------

bool CJournal::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // The reset comes before the reading, because the entries below treat a tree that is already
  // there as a second definition and refuse it.
  ResetDefinition();
  const bool read = ReadSectionEntries(high, err, nullptr, [&](const char* word) {
    const std::string_view w(word);
    if (w == kwCONDITION || w == kwINITIALIZE) {
      qk_expr::TExprTreeRecord*& tree = w == kwCONDITION ? condition : initialize;
      if (tree != nullptr) return vi_frame::RefuseRedefined(high, err);
      return ReadEquExpression(high, err, tree, qk_def::vtBoolean);
    }
    if (w == kwRECORD_STRUCTURE)
      return vi_store::ReadCodeList(*this, high, err, recordStructure, kColumnSlots, isRecordStructure,
                                    _RecordStructureUndefined);
    if (w == kwREGISTER_LOGIN) return ReadFlagOrEquBoolean(high, err, true, registerLogin, registerLoginConst);
    bool handled = false;
    // Three outcomes in one test: an error with handled still false gives false, a word taken by
    // the descriptor gives true, and a word it did not take goes on to the tests below.
    if (!vi_store::ReadDescriptorSection(Descriptor, *this, high, err, w, handled) || handled) return handled;
    if (w == kwITEM) return ReadItem(high, err);
    if (w == kwMASK_ITEM) return ReadMaskItem(high, err);
    if (w == kwARRAY_ITEM) return ReadArrayItem(high, err);
    if (w == qk_keyw::kwCOLORS) return ReadStripColors(high, err);
    // This fills the same recordStructure as record_structure does, with the words turned into
    // column kinds through kFileStructureKinds.
    if (w == kwFILE_STRUCTURE)
      return vi_store::ReadFileStructure(*this, high, err, isFileStructure, kFileStructureKinds, kFileStructureWords,
                                         recordStructure, kColumnSlots, Descriptor);
    if (w == kwICON) return vi_frame::ReadIgnoredIcon(*this, high, err, vi_store::kwJOURNAL, _ParameterIgnored);
    return Descriptor.ReadObsoleteKeyword(this, high, err, vi_frame::kWordHigh, word);
  });
  if (!read) return false;
  // Templates are expanded just in a definition compiled for running; otherwise both lists stay as
  // they were read, and DescribeProperties can show them.
  if (CompiledForRun() && (!maskItemList.IsEmpty() || !arrayItemList.IsEmpty())) {
    vi_store::CreateListing(*this, std::string(vi_store::kwJOURNAL) + " " + Name.Text, listingFile);
    ExpandMaskItems();
    // The mask templates have served their purpose here, while the array templates are kept
    // because Prepare still marks their ranges.
    maskItemList.DisposeList();
    ExpandArrayItems();
    vi_store::CloseListing(listingFile);
  }
  char declared[kSignatureHigh + 1] = "";
  // The lookup waits until the section has been read, as ResetDefinition cleared the id at the
  // start.
  onChangeId = GetIdOfName(TextHigh(kOnChange), kOnChange, true, kSignatureHigh, declared);
  return FinishEngine(high, err, [&](qk_odbc::CDataEngine& engine) {
    // The file's columns are added in the order of recordStructure and under the same names that
    // WriteJournalRecord uses later. Empty slots are skipped in both places, so a change to one
    // must be made to the other.
    for (DWORD kind : recordStructure) {
      if (kind == ckNone) continue;
      if (!engine.AddItem(vi_store::kColumnNameHigh, Columns[kind].Name, qk_odbc::ikCharacter, Columns[kind].Width, 0))
        return false;
    }
    return true;
  });
}

bool CJournal::ReadText(DWORD high, char* err, DWORD textHigh, char* text) {
  // The string is read into a buffer of its own and copied only after the semicolon, so a failed
  // entry leaves text as it was. The constant reference is read but not kept.
  char buffer[kEntryHigh + 1] = "";
  DWORD ref = kNoConst;
  if (!ReadEqu(high, err) || !ReadString(high, err, false, kEntryHigh, buffer, ref) || !ReadSemicolon(high, err))
    return false;
  rtbase::StrAssign(textHigh, text, TextHigh(buffer), buffer);
  return true;
}

bool CJournal::ReadItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  auto* item = utilkit::StorageNew<CJournalItem>();
  // Appended before its entries are read, so that an item left half read by an error belongs to
  // the list and is released by DisposeItems.
  itemList.Append(item);
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    bool ok = true;
    const auto expression = [&](qk_expr::TExprTreeRecord*& tree, DWORD type) {
      if (tree != nullptr) return vi_frame::RefuseRedefined(high, err);
      return ReadEquExpression(high, err, tree, type);
    };
    if (w == kwEND_ITEM) return ReadSemicolon(high, err);
    if (w == kwTEXT) ok = ReadText(high, err, kTextHigh, item->text);
    else if (w == kwEXPRESSION) {
      // No result type is fixed in advance here; the compiler is asked for the type the expression
      // turned out to have, and EvaluateItemValue later evaluates with it.
      ok = expression(item->expression, qk_def::vtUnknown);
      if (ok && item->expression != nullptr && PCompiler != nullptr)
        item->expressionType = PCompiler->GetExpressionType(item->expression);
    } else if (w == kwCONDITION) ok = expression(item->condition, qk_def::vtBoolean);
    else if (w == kwPLUS_HYSTERESIS) ok = expression(item->plusHysteresis, qk_def::vtLongReal);
    else if (w == kwMINUS_HYSTERESIS) ok = expression(item->minusHysteresis, qk_def::vtLongReal);
    else if (w == kwTEXT_FOR_TRUE) ok = ReadText(high, err, kStateTextHigh, item->textForTrue);
    else if (w == kwTEXT_FOR_FALSE) ok = ReadText(high, err, kStateTextHigh, item->textForFalse);
    else return vi_frame::RefuseUnknownIdentifier(high, err);
    if (!ok) return false;
  }
}

// --- Description -------------------------------------------------------------------------------

namespace {

// One block entry per element of a list (one empty one for an empty list),
// each made the list's current element while it is described.
void DescribeBlocks(qk_vinst::CInstrument& self, vlist::CList& list, DWORD part, const char* kw, const char* hint,
                    qk_desc::CPropertiesEnumerator* e) {
  // An empty list still yields a block, whose contents then come out empty because CurrentOf finds
  // no element.
  if (list.IsEmpty()) {
    self.Rule(qk_desc::stBlock, part, TextHigh(kw), kw, TextHigh(hint), hint, kBlockFlags, qk_desc::eaNone, 0, "",
              nullptr, e);
    return;
  }
  std::uint64_t flags = kFirstBlockFlags;
  vlist::CListElem* element;
  for (bool more = list.GetFirst(element); more; more = list.GetNext(element)) {
    // DescribeProperties gets a part number and no element, so the current element of the list is
    // how it learns which block is meant.
    list.Locate(element);
    self.Rule(qk_desc::stBlock, part, TextHigh(kw), kw, TextHigh(hint), hint, flags, qk_desc::eaNone, 0, "", nullptr,
              e);
    vi_store::SetIncl64(flags, kFurtherBlockBit);
    vi_store::SetExcl64(flags, kFirstBlockBit);
  }
}

template <class T>
T* CurrentOf(vlist::CList& list) {
  // The cast is unchecked, so the caller must name the type the list holds: CJournalItem for
  // itemList, CJournalItemTemplate for the other two.
  vlist::CListElem* current = nullptr;
  return list.GetCurrent(current) ? static_cast<T*>(current) : nullptr;
}

}  // namespace

void CJournal::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  const auto text = [&](const char* kw, const char* hint, const char* value) {
    // The flag is true when the text is not empty, so an entry given as an empty string looks like
    // one that was not given.
    DescribeKeywordEquString(e, TextHigh(kw), kw, TextHigh(hint), hint, value[0] != 0, TextHigh(value), value,
                             qk_vinst::kLiteralConst);
  };
  switch (part) {
    case kTopPart: {
      DescribeKeywordEquExpression(e, TextHigh(kwCONDITION), kwCONDITION, TextHigh(htCONDITION), htCONDITION,
                                   condition);
      DescribeKeywordEquExpression(e, TextHigh(kwINITIALIZE), kwINITIALIZE, TextHigh(htINITIALIZE), htINITIALIZE,
                                   initialize);
      // A setting of false is described like one that was not given, and a value not tied to a
      // constant is passed as a literal.
      DescribeKeywordEquBoolean(e, TextHigh(kwREGISTER_LOGIN), kwREGISTER_LOGIN, TextHigh(htREGISTER_LOGIN),
                                htREGISTER_LOGIN, registerLogin != 0, registerLogin != 0,
                                registerLoginConst == kNoConst ? qk_vinst::kLiteralConst : registerLoginConst);
      bool standard = true;
      // The order counts as given only when it differs from the default of ResetDefinition; a
      // record_structure written out in the standard order is therefore not marked as defined.
      for (DWORD i = 0; i < kColumnSlots; ++i) standard = standard && recordStructure[i] == ckText + i;
      Rule(qk_desc::stKeyword, part, TextHigh(kwRECORD_STRUCTURE), kwRECORD_STRUCTURE, TextHigh(htRECORD_STRUCTURE),
           htRECORD_STRUCTURE, standard ? 0 : qk_vinst::rfDefined, qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stEqual, part, TextHigh(vi_frame::kEqualSign), vi_frame::kEqualSign, 0, "", 0, qk_desc::eaNone,
           0, "", nullptr, e);
      for (DWORD i = 0; i < kColumnSlots; ++i) {
        static const char* const kWords[kColumnKinds] = {"none", "text", "old_value", "new_value", "operator"};
        // The limit keeps a code beyond the table from reading past kWords; such a code would show
        // as operator.
        const char* word = kWords[std::min<DWORD>(recordStructure[i], ckOperator)];
        if (i > 0)
          Rule(qk_desc::stSeparator, part, 0, ",", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
        Rule(qk_desc::stChoice, part, TextHigh(word), word, 0, "", i + 1 == kColumnSlots ? qk_vinst::rfEndOfStatement : 0,
             qk_desc::eaNone, TextHigh(isRecordStructure), isRecordStructure, nullptr, e);
      }
      Descriptor.DescribeSelf(this, e);
      // These calls list just the blocks; their contents are described under the parts below.
      DescribeBlocks(*this, itemList, kItemPart, kwITEM, htITEM, e);
      DescribeBlocks(*this, maskItemList, kMaskPart, kwMASK_ITEM, htMASK_ITEM, e);
      DescribeBlocks(*this, arrayItemList, kArrayPart, kwARRAY_ITEM, htARRAY_ITEM, e);
      DescribeColorsEntry(kColorsPart, e);
      break;
    }
    case kItemPart: {
      // No current item means an empty block, so each entry below falls back to an empty text or a
      // null expression.
      CJournalItem* item = CurrentOf<CJournalItem>(itemList);
      text(kwTEXT, htTEXT, item != nullptr ? item->text : "");
      DescribeKeywordEquExpression(e, TextHigh(kwEXPRESSION), kwEXPRESSION, TextHigh(htEXPRESSION), htEXPRESSION,
                                   item != nullptr ? item->expression : nullptr);
      DescribeKeywordEquExpression(e, TextHigh(kwCONDITION), kwCONDITION, TextHigh(htITEM_CONDITION),
                                   htITEM_CONDITION, item != nullptr ? item->condition : nullptr);
      DescribeKeywordEquExpression(e, TextHigh(kwPLUS_HYSTERESIS), kwPLUS_HYSTERESIS, TextHigh(htPLUS_HYSTERESIS),
                                   htPLUS_HYSTERESIS, item != nullptr ? item->plusHysteresis : nullptr);
      DescribeKeywordEquExpression(e, TextHigh(kwMINUS_HYSTERESIS), kwMINUS_HYSTERESIS, TextHigh(htMINUS_HYSTERESIS),
                                   htMINUS_HYSTERESIS, item != nullptr ? item->minusHysteresis : nullptr);
      text(kwTEXT_FOR_TRUE, htTEXT_FOR_TRUE, item != nullptr ? item->textForTrue : "");
      text(kwTEXT_FOR_FALSE, htTEXT_FOR_FALSE, item != nullptr ? item->textForFalse : "");
      break;
    }
    case kMaskPart: {
      CJournalItemTemplate* t = CurrentOf<CJournalItemTemplate>(maskItemList);
      // A mask template keeps names as text and not compiled expressions, so its entries are
      // described as strings.
      text(kwTEXT, htMaskText, t != nullptr ? t->text : "");
      text(kwEXPRESSION, htMaskExpression, t != nullptr ? t->expressionName : "");
      text(kwCONDITION, htMaskCondition, t != nullptr ? t->conditionName : "");
      text(kwPLUS_HYSTERESIS, htMaskPlus, t != nullptr ? t->plusName : "");
      text(kwMINUS_HYSTERESIS, htMaskMinus, t != nullptr ? t->minusName : "");
      text(kwTEXT_FOR_TRUE, htTEXT_FOR_TRUE, t != nullptr ? t->textForTrue : "");
      text(kwTEXT_FOR_FALSE, htTEXT_FOR_FALSE, t != nullptr ? t->textForFalse : "");
      break;
    }
    case kArrayPart: {
      CJournalItemTemplate* t = CurrentOf<CJournalItemTemplate>(arrayItemList);
      // Kept in named strings because Rule is given pointers into them.
      const std::string first = std::to_string(t != nullptr ? t->firstIndex : 0);
      const std::string last = std::to_string(t != nullptr ? t->lastIndex : 0);
      // The mark follows rangeGiven and not the numbers, since a range of 0 to 0 looks the same as
      // one that was not given.
      Rule(qk_desc::stKeyword, part, TextHigh(kwINDEX_RANGE), kwINDEX_RANGE, TextHigh(htINDEX_RANGE), htINDEX_RANGE,
           t != nullptr && t->rangeGiven ? qk_vinst::rfDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stEqual, part, TextHigh(vi_frame::kEqualSign), vi_frame::kEqualSign, 0, "", 0, qk_desc::eaNone,
           0, "", nullptr, e);
      Rule(qk_desc::stNumber, part, TextHigh(first.c_str()), first.c_str(), TextHigh(htFIRST_INDEX), htFIRST_INDEX, 0,
           qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stSeparator, part, 0, ",", TextHigh(htLAST_INDEX), htLAST_INDEX, 0, qk_desc::eaNone, 0, "",
           nullptr, e);
      Rule(qk_desc::stNumber, part, TextHigh(last.c_str()), last.c_str(), 0, "", qk_vinst::rfEndOfStatement,
           qk_desc::eaNone, 0, "", nullptr, e);
      text(kwTEXT, htTEXT, t != nullptr ? t->text : "");
      // Stands for each of the four arrays when the list has no current template.
      const qk_expr::TDELongHandle none = qk_expr::kEmptyReference;
      DescribeKeywordEquDataElement(e, TextHigh(kwEXPRESSION), kwEXPRESSION, TextHigh(htEXPRESSION), htEXPRESSION,
                                    t != nullptr ? t->expressionArray : none, nullptr, kArrayAttributes);
      DescribeKeywordEquDataElement(e, TextHigh(kwCONDITION), kwCONDITION, TextHigh(htITEM_CONDITION),
                                    htITEM_CONDITION, t != nullptr ? t->conditionArray : none, nullptr,
                                    kArrayAttributes);
      DescribeKeywordEquDataElement(e, TextHigh(kwPLUS_HYSTERESIS), kwPLUS_HYSTERESIS, TextHigh(htPLUS_HYSTERESIS),
                                    htPLUS_HYSTERESIS, t != nullptr ? t->plusArray : none, nullptr, kArrayAttributes);
      DescribeKeywordEquDataElement(e, TextHigh(kwMINUS_HYSTERESIS), kwMINUS_HYSTERESIS,
                                    TextHigh(htMINUS_HYSTERESIS), htMINUS_HYSTERESIS,
                                    t != nullptr ? t->minusArray : none, nullptr, kArrayAttributes);
      text(kwTEXT_FOR_TRUE, htTEXT_FOR_TRUE, t != nullptr ? t->textForTrue : "");
      text(kwTEXT_FOR_FALSE, htTEXT_FOR_FALSE, t != nullptr ? t->textForFalse : "");
      break;
    }
    case kColorsPart: DescribeStripColors(e); break;
    // Parts not named here are passed on to the descriptor.
    default: DescribeDescriptorPart(part, e); break;
  }
}

}  // namespace vi_jrnl
