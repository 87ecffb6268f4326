// The archiver (vi_store/archiver.h): its section, its description, the
// evaluate-and-write cycle, its procedures, its strip and the archive
// viewing list of the library.
#include "vi_store/archiver.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_desc/procedures.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_keyw/keywords.h"
#include "qk_main/session.h"
#include "qk_msg_/texts.h"
#include "qk_odbc/dataview.h"
#include "qk_odbc_/texts.h"
#include "qk_serv/run_messages.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/description.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_frame/reading.h"
#include "vi_store/frame.h"
#include "vi_store/reading.h"
#include "vi_store_/icons.h"
#include "views/vstock.h"

using namespace qk::literals;

namespace vi_store {

// The position in this table is the procedure's id: GetIdOfName returns the index and Invoke
// switches on it, so the order must stay that of prDoArchive (0) and prFlushBuffer (1).
const char* const ArchiverProcedures[kArchiverProcedures] = {"DoArchive#", "FlushBuffer#"};

namespace {

using qk_def::TValue;
using vi_frame::Refuse;
using vi_frame::TextHigh;

// Base settings of the class.
constexpr DWORD kInstrumentOptions = qk_vinst::ioSequencer | qk_vinst::ioWritesOutputs;
constexpr DWORD kEvents = 0xFF8F1;
constexpr DWORD kMethods = 0x1E85;
// Description parts of the class.
constexpr DWORD kTopPart = qk_vinst::kFirstClassPart;  // 0x10
// A part number given to Rule in the top part comes back as the part argument of
// DescribeProperties. The numbers must therefore differ from each other and from those of the
// descriptor's sections, which the default case there handles.
constexpr DWORD kItemPart = 0x11;
constexpr DWORD kColorsPart = 0x12;
constexpr std::uint64_t kOutputAttributes = 0x170010;
constexpr std::uint64_t kFirstItemFlags = 6, kItemFlags = 4;
// The parameter names' highest index of the procedure description.
constexpr DWORD kSignatureHigh = 31;
// A failed evaluation gives a value of this type.
constexpr DWORD kFailed = qk_def::vtNotAValue;

// Texts.
QK_RECORD(kwCONDITION, "condition");
QK_RECORD(kwOUTPUT, "output");
QK_RECORD(kwITEM, "item");
QK_RECORD(kwEND_ITEM, "end_item");
QK_RECORD(kwNAME, "name");
QK_RECORD(kwTYPE, "type");
QK_RECORD(kwLENGTH, "length");
QK_RECORD(kwDEC_PLACES, "dec_places");
QK_RECORD(kwEXPRESSION, "expression");
QK_RECORD(kwICON, "icon");
QK_RECORD(_NoItemType, "Není definovanán typ položky");
QK_RECORD(_ParameterIgnored, "Parameter ignorován");
QK_RECORD(htCONDITION, "Podmínka pro povolení činnosti přístroje");
QK_RECORD(htOUTPUT, "Datový element, který bude nastaven na true po provedeném zápisu do souboru");
QK_RECORD(htITEM, "Definice archivovaných položek");
QK_RECORD(htNAME, "Jméno databázové položky");
QK_RECORD(htTYPE, "Typ položky");
QK_RECORD(htLENGTH, "Délka položky včetně desetinné čárky");
QK_RECORD(htDEC_PLACES, "Počet desetinných míst numerické položky");
QK_RECORD(htEXPRESSION, "Výraz, jehož vyhodnocením bude získána archivovaná hodnota");

// The viewing list: type id, caption key and built-in caption, flags.
struct TPresentation {
  vdata::TStr3_ TypeId;
  const char* Key;
  const char* Caption;
  DWORD Flags;
};
// FillViewingList appends these in table order, so this is also the order of the presentations in
// the list.
const TPresentation kPresentations[] = {
    {{'.', 'D', 'B', 'F'}, "_DBF", "Výpis v dBase prohlížeči"_cz, qk_odbc::dvDefault | qk_odbc::dvForDBF},
    {{'.', 'O', 'D', 'B'}, "_ODBC", "Výpis v ODBC prohlížeči"_cz, qk_odbc::dvDefaultTemplate | qk_odbc::dvForODBC},
    {{'.', 'T', 'B', 'L'}, "_TBW", "Tabulku v Sheetwright", qk_odbc::dvForDBF},
};

// The value type an item's expression is compiled for, by item type.
DWORD ExpressionTypeOf(INT type) {
  // Everything that is neither character nor numeric is compiled as a boolean. Date items do not
  // get this far, because ReadItem refuses their expression first.
  switch (type) {
    case qk_odbc::ikCharacter: return qk_def::vtString;
    case qk_odbc::ikNumeric: return qk_def::vtLongReal;
    default: return qk_def::vtBoolean;
  }
}

}  // namespace

// The strip gets its own copy, so a colour set on it later leaves the context shared by the other
// instruments as it was.
void CopySharedContext(vgr::TGContext& to, std::uint32_t index) {
  if (const vgr::TGContext* shared = qk_tool::GetPQKGContext(index)) to = *shared;
  else to = vgr::TGContext{};
}

// --- The viewing list and the descriptor's defaults ------------------------------------------

void FillViewingList(qk_odbc::CFileDescriptor& descriptor) {
  // Emptied first, so that a repeated call replaces the three entries instead of doubling them.
  descriptor.DataViews.DisposeList();
  qk_serv::CRuntimeMessageScanner& texts = qk_main::RunMsgScanner;
  for (const TPresentation& p : kPresentations) {
    // The scanner belongs to the whole session and other code may leave it in another section, so
    // the section is chosen before the lookup.
    texts.Scanner.SetSection(qk_err::High(qk_odbc_::_MessageSection), qk_odbc_::_MessageSection);
    const char* caption = texts.GetKeyPMsg(TextHigh(p.Key), p.Key, TextHigh(p.Caption), p.Caption);
    // From Append on the list owns the entry; the DisposeList above ends it at the next refill.
    auto* entry = utilkit::StorageNew<qk_odbc::CDataViewDescriptor>();
    entry->Init(p.TypeId, qk_odbc::kDataViewNameHigh, caption, p.Flags);
    descriptor.DataViews.Append(entry);
  }
}

void ResetDescriptor(qk_odbc::CFileDescriptor& descriptor, qk_vinst::CInstrument* instrument) {
  // The expressions are released while the descriptor still holds their pointers; after the
  // rebuilding below nothing would lead to them.
  instrument->FreeExpression(descriptor.DateItem.Expression);
  instrument->FreeExpression(descriptor.TimeItem.Expression);
  descriptor.DisposeData(instrument);
  // Every field back to the constructor's value (the list is empty now).
  descriptor.~CFileDescriptor();
  // Rebuilt at the same address, so references to the strip's Descriptor stay usable, and a field
  // added to the class gets its default without a change here. Between the destructor and this
  // line there is no live object, so nothing may come between them.
  new (&descriptor) qk_odbc::CFileDescriptor();
}

// --- The instrument ----------------------------------------------------------------------------

qk_vinst::CInstrument* MakeArchiver() { return new CArchiver; }

CArchiver::CArchiver() : CArchiveStrip(cmFileBox, kStripIcon) {
  // The options are added to those the base has set, whereas the event and method masks below
  // replace the base's values.
  InstrumentOptions |= kInstrumentOptions;
  SystemEvents = kEvents;
  SystemMethods = kMethods;
  Reset();
}

// After Done the list is already empty and this finds nothing. Otherwise the items' expressions
// are released here, while the base instrument that FreeExpression needs still exists.
CArchiver::~CArchiver() { DisposeItems(); }

// Used by the constructor, by ReadSelf before it reads entries, and by Done. ReadSelf takes a
// Condition that is not null for a second definition, so it depends on FreeExpression leaving the
// pointer null.
void CArchiver::Reset() {
  ResetStrip();
  FreeExpression(Condition);
  FreeExpression(OutputIndex);
  Output = qk_expr::kEmptyReference;
  DisposeItems();
}

// Works in two passes: an item has no destructor that would release its expression, so the trees
// go first and the elements afterwards. An element cannot be deleted inside the loop, because
// GetNext still needs it to find its successor.
void CArchiver::DisposeItems() {
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e))
    FreeExpression(static_cast<CArchiverItem*>(e)->Expression);
  Items.DisposeList();
}

void CArchiver::Done() {
  // The view is hidden before anything is released, so no painting meets a half-dismantled strip.
  EndStrip();
  Reset();
  // Reset has just put the descriptor back to its defaults, including a freshly filled viewing
  // list, so its data has to be disposed of once more. The base's Done comes last because the
  // releases above work through the instrument.
  Descriptor.DisposeData(this);
  CInstrument::Done();
}

// --- Painting ----------------------------------------------------------------------------------

void CArchiver::PaintViewSelect() {
  if (TabSelect == -1 || PGContext == nullptr) return;
  // Without the selection the same frame is drawn in the paper colour, which wipes out the one
  // drawn earlier. It covers only the part right of the button: at the default width of 150 it
  // starts at 28 and is 122 wide.
  vgr::SetGCInkColor(IsSelected() ? PGContext->InkColor : PGContext->PaperColor);
  vgr::Frame(kStripHeight, 0, Rect.w - kStripHeight, Rect.h, 1);
}

// --- The cycle ---------------------------------------------------------------------------------

void CArchiver::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  // The engine is null until a ReadSelf succeeds, and also when the descriptor names a kind that
  // no engine has. The base's action has run by then in either case.
  if (Engine == nullptr || Items.IsEmpty()) return;
  // Placed before the condition, so it also happens in a cycle that the condition then turns down.
  Engine->DeletePermanentFile();
  if (Condition != nullptr) {
    TValue c{};
    EvaluateExpression(Condition, qk_def::vtBoolean, c);
    // A condition that cannot be evaluated counts as false. The value is released before the
    // return, and the output keeps what the last completed cycle gave it.
    const bool go = c.Type != kFailed && qk_def::ValueToBoolean(c, 0) != 0;
    qk_def::DoneValue(&c);
    if (!go) return;
  }
  vlist::CListElem* e;
  // Values go to the engine one by one, but a record comes about only after the loop. If the
  // second of three items fails, the first value has been set, the third is not evaluated, nothing
  // is written and the output is left alone.
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CArchiverItem*>(e);
    TValue v{};
    if (item->Expression != nullptr) {
      EvaluateExpression(item->Expression, item->ExpressionType, v);
      if (v.Type == kFailed) {
        qk_def::DoneValue(&v);
        return;
      }
    }
    // The name ties the value to the column that ReadSelf added under it. An item without an
    // expression, such as a date item, passes the empty value v was initialised with.
    Engine->SetItemValue(kItemNameHigh, item->Name, v);
    qk_def::DoneValue(&v);
  }
  // WriteRecord runs only if PrepareRecord succeeded, and a failure of either sets the output to
  // false. The argument false is an ordinary write; FlushBuffer# passes true to write the cache
  // out.
  const bool written = Engine->PrepareRecord() && Engine->WriteRecord(false);
  TValue out{};
  qk_def::SetValueBoolean(&out, written);
  SetDataElement(Output, OutputIndex, out);
  qk_def::DoneValue(&out);
  // The strip shows the engine's current file name, which may have changed with this write.
  InvalidateView();
}

bool CArchiver::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  // The engine is connected only after the base has accepted the initialisation; a refusal by the
  // base leaves its own message in errBuf.
  return CInstrument::Initialize(state, errHigh, errBuf) && ConnectEngine(errHigh, errBuf);
}

// --- Procedures --------------------------------------------------------------------------------

void CArchiver::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  // SetHas32 takes the element first and the set second: this tests bit 3 of flags, so 8 lists the
  // procedures and 7 does not.
  if (!SetHas32(3, flags)) return;
  for (const char* p : ArchiverProcedures) e->Signature(true, qk_desc::pekMethod, kSignatureHigh, p, 0, "");
}

DWORD CArchiver::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // The base is asked first, so its own procedures take precedence over a name in the table. A
  // null signature gets the base's answer unchanged.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  for (DWORD i = 0; i < kArchiverProcedures; ++i)
    if (vi_frame::MatchSignature(ArchiverProcedures[i], nameHigh, signature, sigHigh, declared)) return i;
  return qk_vinst::kNoMethod;
}

bool CArchiver::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  if (errText != nullptr) rtbase::StrAssign(errHigh, errText, 0, "");
  // Ids from kProcedureMethodBase up belong to the base; below it, only the low 16 bits choose the
  // procedure.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  switch (methodId & 0xFFFF) {
    // Runs the same cycle as an activation, condition included. The call answers true even if the
    // condition stopped the cycle or the write failed; a failed write shows only in the output
    // element.
    case prDoArchive: Action(0); return true;
    case prFlushBuffer:
      if (Engine != nullptr) Engine->WriteRecord(true);
      return true;
    default: return false;
  }
}

// --- Reading -----------------------------------------------------------------------------------

bool CArchiver::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // Comes before the first entry, so a second reading neither adds its items to the old ones nor
  // has its condition refused as a redefinition.
  Reset();
  const bool read = ReadSectionEntries(high, err, nullptr, [&](const char* word) {
    const std::string_view w(word);
    if (w == kwCONDITION) {
      if (Condition != nullptr) return vi_frame::RefuseRedefined(high, err);
      return ReadEquExpression(high, err, Condition, qk_def::vtBoolean);
    }
    if (w == kwOUTPUT) return ReadEquDataElement(high, err, Output, OutputIndex, qk_def::vtBoolean, qk_vinst::kAccessWrite);
    bool handled = false;
    if (!ReadDescriptorSection(Descriptor, *this, high, err, w, handled) || handled) return handled;
    if (w == kwITEM) return ReadItem(high, err);
    if (w == qk_keyw::kwCOLORS) return ReadStripColors(high, err);
    if (w == kwICON) return vi_frame::ReadIgnoredIcon(*this, high, err, kwARCHIVER, _ParameterIgnored);
    // Last in the chain, so its answer also decides about a word that nothing above recognised.
    return Descriptor.ReadObsoleteKeyword(this, high, err, vi_frame::kWordHigh, word);
  });
  if (!read) return false;
  // The engine can be made only now, when the descriptor and all items are known. Columns are
  // added in the order of the item blocks, and the first one the engine refuses fails the whole
  // reading.
  return FinishEngine(high, err, [&](qk_odbc::CDataEngine& engine) {
    vlist::CListElem* e;
    for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
      auto* item = static_cast<CArchiverItem*>(e);
      if (!engine.AddItem(kItemNameHigh, item->Name, item->Type, item->Length, item->Decimals)) return false;
    }
    return true;
  });
}

bool CArchiver::ReadItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  auto* item = utilkit::StorageNew<CArchiverItem>();
  // The list takes the item before it is filled, so the many early returns below need no clean-up:
  // a half-read item and its expression are released by the next DisposeItems.
  Items.Append(item);
  for (;;) {
    vtape::TToken t;
    // This only looks ahead: the token stays in place and ReadIdentifier below reads it as the
    // word.
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) return vi_frame::RefuseIdentifierExpected(high, err);
    char word[vi_frame::kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, vi_frame::kWordHigh, word)) return false;
    const std::string_view w(word);
    bool ok = true;
    if (w == kwEND_ITEM) {
      // Completeness is not checked here. Whatever the block left out keeps its default, such as
      // type -1 or length 0, and goes to the engine's AddItem in that form.
      return ReadSemicolon(high, err);
    } else if (w == kwNAME) {
      ok = ReadEqu(high, err) && ReadToken(high, err, t, true);
      // The name may be a bare identifier or a string; only the string form can set NameConst.
      if (ok && t.Kind == vtape::tkIdentifier) ok = ReadIdentifier(high, err, kItemNameHigh, item->Name);
      else if (ok) ok = ReadString(high, err, false, kItemNameHigh, item->Name, item->NameConst);
      ok = ok && ReadSemicolon(high, err);
    } else if (w == kwTYPE) {
      // Read into a local because Type is signed, with -1 for none, and so that a failed read
      // leaves the item without a type.
      DWORD type = 0;
      ok = ReadEquIdentifierToCardinal(high, err, type, TextHigh(qk_odbc::isItemType), qk_odbc::isItemType);
      if (ok) item->Type = INT(type);
    } else if (w == kwLENGTH) {
      ok = ReadEqu(high, err) && ReadCardinal(high, err, false, item->Length, item->LengthConst) &&
           ReadSemicolon(high, err);
    } else if (w == kwDEC_PLACES) {
      ok = ReadEqu(high, err) && ReadCardinal(high, err, false, item->Decimals, item->DecimalsConst) &&
           ReadSemicolon(high, err);
    } else if (w == kwEXPRESSION) {
      // The type decides what the expression is compiled for, so it has to be known already; a
      // numeric item, for instance, needs vtLongReal. A date item takes no expression and is
      // refused with the same message.
      if (item->Type == kNoItemType || item->Type == qk_odbc::ikDate)
        return Refuse(high, err, TextHigh(_NoItemType), _NoItemType);
      // Reading a second expression into the pointer would lose the first tree.
      if (item->Expression != nullptr) return vi_frame::RefuseRedefined(high, err);
      item->ExpressionType = ExpressionTypeOf(item->Type);
      ok = ReadEquExpression(high, err, item->Expression, item->ExpressionType);
    } else {
      return vi_frame::RefuseUnknownIdentifier(high, err);
    }
    if (!ok) return false;
  }
}

bool ReadColorsBlock(qk_vinst::CInstrument& instrument, DWORD high, char* err,
                     const std::function<INT(const char* word)>& indexOf,
                     const std::function<void(DWORD index, DWORD color)>& store) {
  if (!instrument.ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(instrument, high, err, word)) return false;
    // Tested before indexOf, so the closing word does not reach the caller's table.
    if (std::string_view(word) == qk_keyw::kwEND_COLORS) return instrument.ReadSemicolon(high, err);
    const INT i = indexOf(word);
    if (i < 0) return vi_frame::RefuseUnknownKeyword(high, err);
    DWORD color = 0;
    if (!instrument.ReadEquColor(high, err, color)) return false;
    // Called only once the colour has been read, so a refused entry changes nothing, while the
    // colours stored before it stay.
    store(DWORD(i), color);
  }
}

// --- Description -------------------------------------------------------------------------------

void CArchiver::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  switch (part) {
    case kTopPart: {
      DescribeKeywordEquExpression(e, TextHigh(kwCONDITION), kwCONDITION, TextHigh(htCONDITION), htCONDITION,
                                   Condition);
      DescribeKeywordEquDataElement(e, TextHigh(kwOUTPUT), kwOUTPUT, TextHigh(htOUTPUT), htOUTPUT, Output,
                                    OutputIndex, kOutputAttributes);
      Descriptor.DescribeSelf(this, e);
      // Without items one rule is still given, so that the description shows the block exists.
      if (Items.IsEmpty()) {
        Rule(qk_desc::stBlock, kItemPart, TextHigh(kwITEM), kwITEM, TextHigh(htITEM), htITEM, kItemFlags,
             qk_desc::eaNone, 0, "", nullptr, e);
      } else {
        std::uint64_t flags = kFirstItemFlags;
        vlist::CListElem* item;
        for (bool more = Items.GetFirst(item); more; more = Items.GetNext(item)) {
          // The item part is not told which item it describes and asks the list for its current
          // element, so this must be set before the Rule that leads there.
          Items.Locate(item);
          Rule(qk_desc::stBlock, kItemPart, TextHigh(kwITEM), kwITEM, TextHigh(htITEM), htITEM, flags,
               qk_desc::eaNone, 0, "", nullptr, e);
          // After the first item bit 3 is set and bit 2 cleared: 6 becomes 14, then 10, and stays
          // 10 for the items that follow.
          SetIncl64(flags, 3);
          SetExcl64(flags, 2);
        }
      }
      DescribeColorsEntry(kColorsPart, e);
      break;
    }
    case kItemPart: {
      vlist::CListElem* current = nullptr;
      // With no current item, each entry below is described as not given, with an empty or zero
      // value.
      const auto* item = Items.GetCurrent(current) ? static_cast<CArchiverItem*>(current) : nullptr;
      const bool has = item != nullptr;
      DescribeKeywordEquString(e, TextHigh(kwNAME), kwNAME, TextHigh(htNAME), htNAME, has && item->Name[0] != 0,
                               has ? TextHigh(item->Name) : 0, has ? item->Name : "", qk_vinst::kLiteralConst);
      // The test for a negative type keeps -1 from turning into 4294967295 in the cast.
      DescribeKeywordEquIdentifier(e, TextHigh(kwTYPE), kwTYPE, TextHigh(htTYPE), htTYPE,
                                   has && item->Type != kNoItemType, has && item->Type >= 0 ? DWORD(item->Type) : 0,
                                   TextHigh(qk_odbc::isItemType), qk_odbc::isItemType);
      // A length of 0 counts as not given, and so do 0 decimal places below.
      DescribeKeywordEquCardinal(e, TextHigh(kwLENGTH), kwLENGTH, TextHigh(htLENGTH), htLENGTH,
                                 has && item->Length != 0, has ? item->Length : 0, qk_vinst::kLiteralConst);
      DescribeKeywordEquCardinal(e, TextHigh(kwDEC_PLACES), kwDEC_PLACES, TextHigh(htDEC_PLACES), htDEC_PLACES,
                                 has && item->Decimals != 0, has ? item->Decimals : 0, qk_vinst::kLiteralConst);
      DescribeKeywordEquExpression(e, TextHigh(kwEXPRESSION), kwEXPRESSION, TextHigh(htEXPRESSION), htEXPRESSION,
                                   has ? item->Expression : nullptr);
      break;
    }
    case kColorsPart: DescribeStripColors(e); break;
    default: DescribeDescriptorPart(part, e); break;
  }
}

}  // namespace vi_store
