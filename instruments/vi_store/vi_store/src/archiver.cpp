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
#include "vi_store_/icons.h"
#include "views/vstock.h"

using namespace qk::literals;

namespace vi_store {

const char* const ArchiverProcedures[kArchiverProcedures] = {"DoArchive#", "FlushBuffer#"};

namespace {

using qk_def::TValue;
using vi_frame::Refuse;
using vi_frame::TextHigh;

// Base settings of the class.
constexpr DWORD kViewOptions = view::ofFirstClick;
constexpr DWORD kInstrumentOptions = qk_vinst::ioSequencer | qk_vinst::ioWritesOutputs;
constexpr DWORD kEvents = 0xFF8F1;
constexpr DWORD kMethods = 0x1E85;
// The default rectangle and the limits of the size.
constexpr INT kDefaultWidth = 150;
constexpr INT kMaxWidth = std::numeric_limits<INT>::max();
// The shared contexts the three own ones copy.
constexpr std::uint32_t kOwnContext = 16;
constexpr std::uint32_t kButtonUpContext = qk_arcom::kContextFace;
constexpr std::uint32_t kButtonDownContext = qk_arcom::kContextFrame;
// The strip: the box right of the button, its frame, the icon and the
// caption.
constexpr INT kIconX = 32;
constexpr INT kIconSide = 20;
constexpr INT kCaptionMinX = 53;
constexpr INT kCaptionX = 54;
constexpr std::uint32_t kCaptionJustify = vgr::tjCenter | vgr::tjBaseline;
// Description parts of the class.
constexpr DWORD kTopPart = qk_vinst::kFirstClassPart;  // 0x10
constexpr DWORD kItemPart = 0x11;
constexpr DWORD kColorsPart = 0x12;
constexpr std::uint64_t kOutputAttributes = 0x170010;
constexpr std::uint64_t kFirstItemFlags = 6, kItemFlags = 4;
constexpr std::uint64_t kColorsFlags = 0x80000000ull, kColorsChanged = 2;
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

struct TColorEntry {
  const char* Keyword;
  const char* Hint;
};
const TColorEntry kColorTable[kArchiverColors] = {
    {"text", "Barva textu"},
    {"background", "Barva pozadí"_cz},
    {"top_shadow", "Barva horního stínu"_cz},
    {"bottom_shadow", "Barva dolního stínu"_cz},
    {"select", "Barva výběrového rámečku"_cz},
    {"button_up_background", "Barva horního stínu tlačítka"_cz},
    {"button_up_top_shadow", "Barva horního stínu tlačítka"_cz},
    {"button_up_bottom_shadow", "Barva dolního stínu tlačítka"_cz},
    {"button_down_background", "Barva horního stínu stisknutého tlačítka"_cz},
    {"button_down_top_shadow", "Barva horního stínu stisknutého tlačítka"_cz},
    {"button_down_bottom_shadow", "Barva dolního stínu stisknutého tlačítka"_cz},
};

// The viewing list: type id, caption key and built-in caption, flags.
struct TPresentation {
  vdata::TStr3_ TypeId;
  const char* Key;
  const char* Caption;
  DWORD Flags;
};
const TPresentation kPresentations[] = {
    {{'.', 'D', 'B', 'F'}, "_DBF", "Výpis v dBase prohlížeči"_cz, qk_odbc::dvDefault | qk_odbc::dvForDBF},
    {{'.', 'O', 'D', 'B'}, "_ODBC", "Výpis v ODBC prohlížeči"_cz, qk_odbc::dvDefaultTemplate | qk_odbc::dvForODBC},
    {{'.', 'T', 'B', 'L'}, "_TBW", "Tabulku v Sheetwright", qk_odbc::dvForDBF},
};

// The value type an item's expression is compiled for, by item type.
DWORD ExpressionTypeOf(INT type) {
  switch (type) {
    case qk_odbc::ikCharacter: return qk_def::vtString;
    case qk_odbc::ikNumeric: return qk_def::vtLongReal;
    default: return qk_def::vtBoolean;
  }
}

// The context a colour index lives in.
std::uint32_t SharedContextOf(DWORD index) {
  if (index >= clButtonDownBackground) return kButtonDownContext;
  if (index >= clButtonUpBackground) return kButtonUpContext;
  return kOwnContext;
}

vgr::TColor* MemberOf(vgr::TGContext& gc, DWORD index) {
  switch (index) {
    case clText: return &gc.TextColor;
    case clSelect: return &gc.InkColor;
    case clBackground:
    case clButtonUpBackground:
    case clButtonDownBackground: return &gc.PaperColor;
    case clTopShadow:
    case clButtonUpTopShadow:
    case clButtonDownTopShadow: return &gc.TShadow;
    default: return &gc.BShadow;
  }
}

bool IsShadow(DWORD index) {
  switch (index) {
    case clTopShadow:
    case clBottomShadow:
    case clButtonUpTopShadow:
    case clButtonUpBottomShadow:
    case clButtonDownTopShadow:
    case clButtonDownBottomShadow: return true;
    default: return false;
  }
}

INT ColorIndex(DWORD nameHigh, const char* name) {
  const std::string_view n(name, ::strnlen(name, std::size_t(nameHigh) + 1));
  for (DWORD i = 0; i < kArchiverColors; ++i)
    if (n == kColorTable[i].Keyword) return INT(i);
  return -1;
}

}  // namespace

void CopySharedContext(vgr::TGContext& to, std::uint32_t index) {
  if (const vgr::TGContext* shared = qk_tool::GetPQKGContext(index)) to = *shared;
  else to = vgr::TGContext{};
}

// --- The viewing list and the descriptor's defaults ------------------------------------------

void FillViewingList(qk_odbc::CFileDescriptor& descriptor) {
  descriptor.DataViews.DisposeList();
  qk_serv::CRuntimeMessageScanner& texts = qk_main::RunMsgScanner;
  for (const TPresentation& p : kPresentations) {
    texts.Scanner.SetSection(qk_err::High(qk_odbc_::_MessageSection), qk_odbc_::_MessageSection);
    const char* caption = texts.GetKeyPMsg(TextHigh(p.Key), p.Key, TextHigh(p.Caption), p.Caption);
    auto* entry = utilkit::StorageNew<qk_odbc::CDataViewDescriptor>();
    entry->Init(p.TypeId, qk_odbc::kDataViewNameHigh, caption, p.Flags);
    descriptor.DataViews.Append(entry);
  }
}

void ResetDescriptor(qk_odbc::CFileDescriptor& descriptor, qk_vinst::CInstrument* instrument) {
  instrument->FreeExpression(descriptor.DateItem.Expression);
  instrument->FreeExpression(descriptor.TimeItem.Expression);
  descriptor.DisposeData(instrument);
  // Every field back to the constructor's value (the list is empty now).
  descriptor.~CFileDescriptor();
  new (&descriptor) qk_odbc::CFileDescriptor();
}

// --- The file-box button ----------------------------------------------------------------------

void CFileBoxButton::Fire() {
  if (Owner != nullptr) view::CEventHandler::Send(Owner, vcore::evBroadcast, Command);
}

// --- The instrument ----------------------------------------------------------------------------

qk_vinst::CInstrument* MakeArchiver() { return new CArchiver; }

CArchiver::CArchiver() {
  Options |= kViewOptions;
  InstrumentOptions |= kInstrumentOptions;
  SystemEvents = kEvents;
  SystemMethods = kMethods;
  if (vgr::TGContext* own = MakeOwnContext(kOwnContext)) {
    CopySharedContext(*own, kOwnContext);
    own->Flags |= vgr::gcOwned;
  }
  Reset();
}

CArchiver::~CArchiver() {
  if (Button.Owner == this) Forget(&Button);
  DisposeItems();
  DropEngine();
}

void CArchiver::Reset() {
  Rect = view::TRect{0, 0, kDefaultWidth, kStripHeight};
  ResetDescriptor(Descriptor, this);
  FillViewingList(Descriptor);
  FreeExpression(Condition);
  FreeExpression(OutputIndex);
  Output = qk_expr::kEmptyReference;
  DisposeItems();
  if (PGContext != nullptr) {
    CopySharedContext(*PGContext, kOwnContext);
    PGContext->Flags |= vgr::gcOwned;
  }
  CopySharedContext(ButtonUpContext, kButtonUpContext);
  CopySharedContext(ButtonDownContext, kButtonDownContext);
  ButtonUpContext.Flags = ButtonDownContext.Flags = 0;
  DropEngine();
}

void CArchiver::DisposeItems() {
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e))
    FreeExpression(static_cast<CArchiverItem*>(e)->Expression);
  Items.DisposeList();
}

void CArchiver::DropEngine() {
  if (Engine == nullptr) return;
  Engine->Done();
  void* p = Engine;
  rtbase::StorageFree(p);
  Engine = nullptr;
}

void CArchiver::Done() {
  Hide();
  if (Button.Owner == this) Forget(&Button);
  Button.Done();
  Reset();
  Descriptor.DisposeData(this);
  CInstrument::Done();
}

void CArchiver::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Kind == vcore::evBroadcast && event->Code == cmFileBox) {
    StopEvent(event);
    if (Engine != nullptr) Engine->ShowFileBox();
    return;
  }
  CInstrument::ReceiveEvent(event);
}

void CArchiver::InitInstrument() {
  Button.Init(view::TRect{0, 0, kStripHeight, kStripHeight}, vstock::siconOpen, vstock::siconGOpen, cmFileBox,
              nullptr);
  Button.Context24 = &ButtonUpContext;
  Button.Context25 = &ButtonDownContext;
  Register(&Button);
}

bool CArchiver::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kStripHeight, kStripHeight};
  maximum = {kMaxWidth, kStripHeight};
  return true;
}

// --- Painting ----------------------------------------------------------------------------------

void CArchiver::PaintView() {
  const INT w = Rect.w, h = Rect.h;
  vgr::Rectangle(kStripHeight, 0, w - kStripHeight, h);
  vgr::BorderFrame(kStripHeight + 1, 1, w - kStripHeight - 2, h - 2, 1, 1);
  const INT iconY = (h - kIconSide) / 2;
  if (Engine == nullptr) {
    vgr::PutIcon(kIconX, iconY, vi_store_::DrawingIcon(kStripIcon));
    return;
  }
  const char* name = Engine->CurrentFileName;
  const auto count = std::uint32_t(::strnlen(name, qk_odbc::kPathHigh + 1));
  vgr::SetGCTextJustify(kCaptionJustify);
  const INT x = (w - kStripHeight - vgr::GetTextW2(vgr::GetGCFont(), count, name)) / 2 + kStripHeight;
  if (x < kCaptionMinX) {
    vgr::OutTextXYWD(kStripHeight + 2, 1, w - kStripHeight - 4, h - 2, count == 0 ? 0 : count - 1, name);
  } else {
    vgr::PutIcon(kIconX, iconY, vi_store_::DrawingIcon(kStripIcon));
    vgr::OutTextXYWD(kCaptionX, 1, w - kCaptionX - 2, h - 2, count == 0 ? 0 : count - 1, name);
  }
}

void CArchiver::PaintViewSelect() {
  if (TabSelect == -1 || PGContext == nullptr) return;
  vgr::SetGCInkColor(IsSelected() ? PGContext->InkColor : PGContext->PaperColor);
  vgr::Frame(kStripHeight, 0, Rect.w - kStripHeight, Rect.h, 1);
}

// --- Colours -----------------------------------------------------------------------------------

vgr::TColor* CArchiver::ColorSlot(DWORD index) {
  const std::uint32_t shared = SharedContextOf(index);
  if (shared == kButtonDownContext) return MemberOf(ButtonDownContext, index);
  if (shared == kButtonUpContext) return MemberOf(ButtonUpContext, index);
  return PGContext != nullptr ? MemberOf(*PGContext, index) : nullptr;
}

vgr::TColor CArchiver::Color(DWORD index) const {
  vgr::TColor* slot = const_cast<CArchiver*>(this)->ColorSlot(index);
  return slot != nullptr ? *slot : 0;
}

vgr::TColor CArchiver::DefaultColor(DWORD index) {
  vgr::TGContext shared;
  CopySharedContext(shared, SharedContextOf(index));
  return *MemberOf(shared, index);
}

void CArchiver::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  if (blink) return;
  const INT i = ColorIndex(nameHigh, colorName);
  if (i >= 0) {
    if (vgr::TColor* slot = ColorSlot(DWORD(i))) *slot = color;
    if (IsShadow(DWORD(i))) {
      const std::uint32_t shared = SharedContextOf(DWORD(i));
      vgr::UpdateShadowAltColors(shared == kButtonDownContext ? &ButtonDownContext
                                 : shared == kButtonUpContext ? &ButtonUpContext
                                                              : PGContext);
    }
  }
  InvalidateView();
}

DWORD CArchiver::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  if (blink) return 0;
  const INT i = ColorIndex(nameHigh, colorName);
  return i < 0 ? 0 : Color(DWORD(i));
}

// --- The cycle ---------------------------------------------------------------------------------

void CArchiver::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (Engine == nullptr || Items.IsEmpty()) return;
  Engine->DeletePermanentFile();
  if (Condition != nullptr) {
    TValue c{};
    EvaluateExpression(Condition, qk_def::vtBoolean, c);
    const bool go = c.Type != kFailed && qk_def::ValueToBoolean(c, 0) != 0;
    qk_def::DoneValue(&c);
    if (!go) return;
  }
  vlist::CListElem* e;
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
    Engine->SetItemValue(kItemNameHigh, item->Name, v);
    qk_def::DoneValue(&v);
  }
  const bool written = Engine->PrepareRecord() && Engine->WriteRecord(false);
  TValue out{};
  qk_def::SetValueBoolean(&out, written);
  SetDataElement(Output, OutputIndex, out);
  qk_def::DoneValue(&out);
  InvalidateView();
}

bool CArchiver::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  if (Engine == nullptr) return true;
  if (Engine->DatabaseConnect() && Engine->CreateStructure()) return true;
  Engine->GetLastError(errHigh, errBuf);
  return false;
}

// --- Procedures --------------------------------------------------------------------------------

void CArchiver::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  if (!SetHas32(3, flags)) return;
  for (const char* p : ArchiverProcedures) e->Signature(true, qk_desc::pekMethod, kSignatureHigh, p, 0, "");
}

DWORD CArchiver::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  for (DWORD i = 0; i < kArchiverProcedures; ++i)
    if (vi_frame::MatchSignature(ArchiverProcedures[i], nameHigh, signature, sigHigh, declared)) return i;
  return qk_vinst::kNoMethod;
}

bool CArchiver::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  if (errText != nullptr) rtbase::StrAssign(errHigh, errText, 0, "");
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  switch (methodId & 0xFFFF) {
    case prDoArchive: Action(0); return true;
    case prFlushBuffer:
      if (Engine != nullptr) Engine->WriteRecord(true);
      return true;
    default: return false;
  }
}

bool CArchiver::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  if (kind != 0 || index != 0) return false;
  if (Descriptor.Enable && capacity > 0) {
    char* buffer = reinterpret_cast<char*>(&out);
    const std::size_t length = std::min<std::size_t>(::strnlen(Descriptor.DSN, qk_odbc::kPathHigh + 1), capacity - 1);
    std::memcpy(buffer, Descriptor.DSN, length);
    buffer[length] = '\0';
  }
  return true;
}

// --- Reading -----------------------------------------------------------------------------------

bool CArchiver::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  Reset();
  const bool read = ReadSectionEntries(high, err, nullptr, [&](const char* word) {
    const std::string_view w(word);
    if (w == kwCONDITION) {
      if (Condition != nullptr) return vi_frame::RefuseRedefined(high, err);
      return ReadEquExpression(high, err, Condition, qk_def::vtBoolean);
    }
    if (w == kwOUTPUT) return ReadEquDataElement(high, err, Output, OutputIndex, qk_def::vtBoolean, qk_vinst::kAccessWrite);
    if (w == qk_odbc_::kwFILE) return Descriptor.ReadFileSection(this, high, err);
    if (w == qk_odbc_::kwDATE_ITEM) return Descriptor.ReadDateSection(this, high, err);
    if (w == qk_odbc_::kwTIME_ITEM) return Descriptor.ReadTimeSection(this, high, err);
    if (w == qk_odbc_::kwODBC) return Descriptor.ReadODBCSection(this, high, err);
    if (w == kwITEM) return ReadItem(high, err);
    if (w == qk_keyw::kwCOLORS) return ReadColors(high, err);
    if (w == kwICON) return vi_frame::ReadIgnoredIcon(*this, high, err, kwARCHIVER, _ParameterIgnored);
    return Descriptor.ReadObsoleteKeyword(this, high, err, vi_frame::kWordHigh, word);
  });
  if (!read) return false;
  Engine = qk_odbc::CreateDataEngine(Descriptor.EngineKind);
  if (Engine == nullptr) return true;  // a kind no engine has: the archiver stays idle
  const auto refused = [&] {
    Engine->GetLastError(high, err);
    DropEngine();
    return false;
  };
  if (!Engine->Init(&Descriptor, this)) return refused();
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CArchiverItem*>(e);
    if (!Engine->AddItem(kItemNameHigh, item->Name, item->Type, item->Length, item->Decimals)) return refused();
  }
  qk_vinst::TPoint minimum, maximum;
  GetMinMaxSize(minimum, maximum);
  view::TRect r = Rect;
  r.w = std::min(std::max(minimum.x, r.w), maximum.x);
  r.h = std::min(std::max(minimum.y, r.h), maximum.y);
  NewRect(r);
  return true;
}

bool CArchiver::ReadItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  auto* item = utilkit::StorageNew<CArchiverItem>();
  Items.Append(item);
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) return vi_frame::RefuseIdentifierExpected(high, err);
    char word[vi_frame::kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, vi_frame::kWordHigh, word)) return false;
    const std::string_view w(word);
    bool ok = true;
    if (w == kwEND_ITEM) {
      return ReadSemicolon(high, err);
    } else if (w == kwNAME) {
      ok = ReadEqu(high, err) && ReadToken(high, err, t, true);
      if (ok && t.Kind == vtape::tkIdentifier) ok = ReadIdentifier(high, err, kItemNameHigh, item->Name);
      else if (ok) ok = ReadString(high, err, false, kItemNameHigh, item->Name, item->NameConst);
      ok = ok && ReadSemicolon(high, err);
    } else if (w == kwTYPE) {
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
      if (item->Type == kNoItemType || item->Type == qk_odbc::ikDate)
        return Refuse(high, err, TextHigh(_NoItemType), _NoItemType);
      if (item->Expression != nullptr) return vi_frame::RefuseRedefined(high, err);
      item->ExpressionType = ExpressionTypeOf(item->Type);
      ok = ReadEquExpression(high, err, item->Expression, item->ExpressionType);
    } else {
      return vi_frame::RefuseUnknownIdentifier(high, err);
    }
    if (!ok) return false;
  }
}

bool CArchiver::ReadColors(DWORD high, char* err) {
  return ReadColorsBlock(
      *this, high, err, [](const char* word) { return ColorIndex(vi_frame::kWordHigh, word); },
      [&](DWORD index, DWORD color) {
        if (vgr::TColor* slot = ColorSlot(index)) *slot = color;
      });
}

bool ReadColorsBlock(qk_vinst::CInstrument& instrument, DWORD high, char* err,
                     const std::function<INT(const char* word)>& indexOf,
                     const std::function<void(DWORD index, DWORD color)>& store) {
  if (!instrument.ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(instrument, high, err, word)) return false;
    if (std::string_view(word) == qk_keyw::kwEND_COLORS) return instrument.ReadSemicolon(high, err);
    const INT i = indexOf(word);
    if (i < 0) return vi_frame::RefuseUnknownKeyword(high, err);
    DWORD color = 0;
    if (!instrument.ReadEquColor(high, err, color)) return false;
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
      if (Items.IsEmpty()) {
        Rule(qk_desc::stBlock, kItemPart, TextHigh(kwITEM), kwITEM, TextHigh(htITEM), htITEM, kItemFlags,
             qk_desc::eaNone, 0, "", nullptr, e);
      } else {
        std::uint64_t flags = kFirstItemFlags;
        vlist::CListElem* item;
        for (bool more = Items.GetFirst(item); more; more = Items.GetNext(item)) {
          Items.Locate(item);
          Rule(qk_desc::stBlock, kItemPart, TextHigh(kwITEM), kwITEM, TextHigh(htITEM), htITEM, flags,
               qk_desc::eaNone, 0, "", nullptr, e);
          SetIncl64(flags, 3);
          SetExcl64(flags, 2);
        }
      }
      bool changed = false;
      for (DWORD i = 0; i < kArchiverColors; ++i) changed = changed || Color(i) != DefaultColor(i);
      Rule(qk_desc::stBlock, kColorsPart, TextHigh(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS,
           TextHigh(qk_msg_::_Color_settings), qk_msg_::_Color_settings,
           changed ? kColorsFlags | kColorsChanged : kColorsFlags, qk_desc::eaNone, 0, "", nullptr, e);
      break;
    }
    case kItemPart: {
      vlist::CListElem* current = nullptr;
      const auto* item = Items.GetCurrent(current) ? static_cast<CArchiverItem*>(current) : nullptr;
      const bool has = item != nullptr;
      DescribeKeywordEquString(e, TextHigh(kwNAME), kwNAME, TextHigh(htNAME), htNAME, has && item->Name[0] != 0,
                               has ? TextHigh(item->Name) : 0, has ? item->Name : "", qk_vinst::kLiteralConst);
      DescribeKeywordEquIdentifier(e, TextHigh(kwTYPE), kwTYPE, TextHigh(htTYPE), htTYPE,
                                   has && item->Type != kNoItemType, has && item->Type >= 0 ? DWORD(item->Type) : 0,
                                   TextHigh(qk_odbc::isItemType), qk_odbc::isItemType);
      DescribeKeywordEquCardinal(e, TextHigh(kwLENGTH), kwLENGTH, TextHigh(htLENGTH), htLENGTH,
                                 has && item->Length != 0, has ? item->Length : 0, qk_vinst::kLiteralConst);
      DescribeKeywordEquCardinal(e, TextHigh(kwDEC_PLACES), kwDEC_PLACES, TextHigh(htDEC_PLACES), htDEC_PLACES,
                                 has && item->Decimals != 0, has ? item->Decimals : 0, qk_vinst::kLiteralConst);
      DescribeKeywordEquExpression(e, TextHigh(kwEXPRESSION), kwEXPRESSION, TextHigh(htEXPRESSION), htEXPRESSION,
                                   has ? item->Expression : nullptr);
      break;
    }
    case kColorsPart:
      for (DWORD i = 0; i < kArchiverColors; ++i)
        DescribeKeywordEquColor(e, TextHigh(kColorTable[i].Keyword), kColorTable[i].Keyword,
                                TextHigh(kColorTable[i].Hint), kColorTable[i].Hint, Color(i), DefaultColor(i));
      break;
    case qk_odbc::kFileSectionId: Descriptor.DescribeFileSection(this, e); break;
    case qk_odbc::kDateSectionId: Descriptor.DescribeDateSection(this, e); break;
    case qk_odbc::kTimeSectionId: Descriptor.DescribeTimeSection(this, e); break;
    case qk_odbc::kODBCSectionId: Descriptor.DescribeODBCSection(this, e); break;
    default: break;
  }
}

}  // namespace vi_store
