// The table instrument's life cycle, its events, the files it reports and
// its description for the inspector (vi_gridbox/table_instrument.h).
#include <algorithm>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/module.h"
#include "qk_desc/enumerators.h"
#include "qk_desc/module.h"
#include "qk_desc/procedures.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_proc/module.h"
#include "qk_serv/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "qk_vinst/module.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_gridbox/table_instrument.h"
#include "vi_gridbox/table_keywords.h"
#include "vi_gridbox_/icons.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vtool.h"
#include "views/vwin_module.h"

namespace vi_gridbox {

namespace {

using namespace qk::literals;
using vi_frame::TextHigh;

int gInitRuns = 0;

// Exclusive attributes of the top group's blocks: the first record's,
// every further record's, the block of an empty list, the single blocks.
constexpr std::uint64_t kFirstRecord = (1u << 1) | (1u << 2);
// Bit 1 is set for the blocks that stand for something present and is missing for an empty list.
// Bit 2 is shared by a first record and an empty list, bit 3 belongs to further records alone. A
// first record thus has the value 6, a further one 10.
constexpr std::uint64_t kFurtherRecord = (1u << 1) | (1u << 3);
constexpr std::uint64_t kEmptyList = 1u << 2;
constexpr std::uint64_t kSingleBlock = 1u << 1;
// Element kinds the inspector offers: written elements, read elements.
constexpr std::uint64_t kWrittenElement = 0x170010;
constexpr std::uint64_t kReadElement = 0x173FF1;

const char* const htWIN_ICON = "soubor s ikonou okna tabulky"_cz;
const char* const htTABLE_DESCRIPTION = "popis tabulky"_cz;
const char* const htITEM_EXPR = "popis zapisované položky s výrazem"_cz;
const char* const htITEM_ELEMENT = "popis zapisované položky s datovým elementem"_cz;
const char* const htERRORS = "Zpracování chyb při čtení dat z tabulky"_cz;
const char* const htEDITABLE = "vybrání povolí editování tabulky za běhu"_cz;
const char* const htTABLE_LOOK = "vzhled tabulky"_cz;
const char* const htTEMPLATE_FILE = "TBW soubor s maskou dokumentu"_cz;
const char* const htSAVE_FILE_NAME = "cesta se jménem souboru pro ukládání tabulky"_cz;
const char* const htSAVE_FILE = "výraz pro uložení dat do souboru"_cz;
const char* const htPRINT = "výraz pro zahájení tisku tabulky"_cz;
const char* const htPRINTING = "stav tisku tabulky"_cz;
const char* const htCONDITION = "podmínka pro zápis do tabulky"_cz;
const char* const htLAYER = "vrstva tabulky"_cz;
const char* const htROW = "řádek tabulky"_cz;
const char* const htCOLUMN = "sloupec tabulky"_cz;
const char* const htRECALCULATE = "přepočítání tabulky po zápisu"_cz;
const char* const htEXPRESSION = "výraz"_cz;
const char* const htGET_DATA = "čtení elementu z tabulky"_cz;
const char* const htDATA_ELEMENT = "jméno zapisovaného datového elementu"_cz;
const char* const htARRAYS_ACCESS = "způsob zápisu polí do tabulky"_cz;
const char* const htINDEX_FROM = "první index pro zápis pole do tabulky"_cz;
const char* const htINDEX_TO = "poslední index pro zápis do tabulky"_cz;
const char* const htRECEIVERS = "Seznam jmen objektů přijímajících zprávy"_cz;
const char* const htERROR_LAYER = "Vrstva chybné buňky"_cz;
const char* const htERROR_ROW = "řádek chybné buňky"_cz;
const char* const htERROR_COLUMN = "Sloupec chybné buňky"_cz;
const char* const htQK_TYPE = "Typ dataelementu, do kterého byla hodnota neúspěšně zapisována."_cz;
const char* const htTABLE_TYPE = "Typ hodnoty načtené z tabulky."_cz;
const char* const htITEM = "Pořadí záznamu, kteý způsobil chybu (počítáno od nuly)"_cz;
const char* const htINDEX = "Index do pole, do nějž byl proveden pokus o zápis"_cz;

// Read with the same index as kErrorKeywords, ErrorElements and ErrorIndexes, so an entry has to
// hold the same place in all four.
const char* const kErrorHints[kErrorElements] = {htERROR_LAYER, htERROR_ROW,   htERROR_COLUMN, htQK_TYPE,
                                                 htTABLE_TYPE,  htITEM,        htINDEX};

// The event procedures, as the inspector lists them.
struct TTableEvent {
  const char* Signature;
  const char* Parameters;
};
// DescribeEvents pairs these with its array of procedure ids by position, so the order here and
// there must agree. IdentifyEventProcedure compares the whole Signature text.
constexpr TTableEvent kTableEvents[2] = {{kOnCellDataEntered, "Layer Row Col"},
                                         {kOnCellDataChanged, "Layer Row Col"}};

// The reference is the first byte of the caller's text buffer. The copy is limited by the caller's
// capacity and by kInfoTextHigh, whichever is smaller, so even a larger buffer receives no more
// than kInfoTextHigh characters.
void CopyCut(DWORD high, BYTE& out, const char* text) {
  char* buffer = reinterpret_cast<char*>(&out);
  const DWORD cut = std::min<DWORD>(high, kInfoTextHigh);
  rtbase::StrAssign(cut, buffer, rtbase::StrLength(kFileNameHigh, text), text);
}

}  // namespace

void Init_() {
  // Further calls return here, so the chain of module initialisations below is not repeated.
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)vgr::Init_();
  vcore::Init_();
  (void)view::Init_();
  qk_desc::Init_();
  qk_vinst::Init_();
  vdata::Init_();
  vwin::Init_();
  vcont::Init_();
  vtool::Init_();
  qk_keyw::Init_();
  qk_main::Init_();
  qk_comp::Init_();
  qk_proc::Init_();
  qk_serv::Init_();
  qk_tool::Init_();
  vi_dvgrid::Init_();
  vi_gridbox_::Init_();
}

// --- Life cycle -----------------------------------------------------------------------------

CTableInstrument::CTableInstrument() {
  std::fill(std::begin(ErrorElements), std::end(ErrorElements), qk_expr::kEmptyReference);
  SystemEvents = kSystemEvents;
  SystemMethods = kSystemMethods;
  ResetTable();
  // ResetTable leaves Editable and EditableConst alone, so they get their first values here. For
  // the same reason a value set later survives the reset in InitInstrument.
  Editable = 0;
  EditableConst = qk_vinst::kLiteralConst;
}

// What Done did not free (an instance that never ran Done).
CTableInstrument::~CTableInstrument() {
  // DisposeViews clears each pointer it has freed, so after a regular Done it finds no view left
  // to dispose of.
  DisposeViews();
  FreeOwnExpressions();
  Receivers.DisposeList();
}

// Frees the record's seven expression trees and then its storage. The storage is released without
// running a destructor, so a member added to TTableItem that owns something has to be freed here
// explicitly. The data element is only a reference and needs no freeing.
void CTableInstrument::DisposeItem(TTableItem* item) {
  if (item == nullptr) return;
  for (qk_expr::TExprTreeRecord** tree : {&item->Condition, &item->Layer, &item->Row, &item->Column,
                                           &item->Expression, &item->IndexFrom, &item->IndexTo})
    if (*tree != nullptr) FreeExpression(*tree);
  void* storage = item;
  rtbase::StorageFree(storage);
}

// Covers the expressions held directly by the instrument, the index expressions of the error
// elements and the records of both item lists. The trees are tested for null first, as most of
// them are optional in a table's description.
void CTableInstrument::FreeOwnExpressions() {
  for (qk_expr::TExprTreeRecord** tree : {&SaveFileName, &PrintExpr, &SaveFileExpr, &PrintingIndex})
    if (*tree != nullptr) FreeExpression(*tree);
  for (qk_expr::TExprTreeRecord*& tree : ErrorIndexes)
    if (tree != nullptr) FreeExpression(tree);
  for (vlist::CList* list : {&ItemExpressions, &ItemElements}) {
    // The list is emptied before its records are freed, so it does not point at released storage
    // in the meantime. The walk goes on from the saved first element and relies on Reset leaving
    // the next links intact.
    vlist::CListElem* e = list->first;
    list->Reset();
    while (e != nullptr) {
      // Read before DisposeItem, which releases the storage the link lies in.
      vlist::CListElem* next = e->next;
      DisposeItem(static_cast<TTableItem*>(e));
      e = next;
    }
  }
}

// Takes the views down in a fixed order: the frame view, the container, and last the table view.
// Each is finished with Done before it is deleted, and its pointer is then cleared, which lets
// ResetTable and the destructor both call this.
void CTableInstrument::DisposeViews() {
  if (FrameView != nullptr) {
    // The instrument has to drop its own link to the view while the view still exists.
    Forget(FrameView);
    FrameView->Done();
    delete FrameView;
    FrameView = nullptr;
  }
  if (container_ != nullptr) {
    container_->Done();
    delete container_;
    container_ = nullptr;
  }
  if (TableView != nullptr) {
    // The views attached to the table view are released first, while it is still whole; its own
    // Done follows.
    TableView->DoneFriendWinViews();
    TableView->DoneFriendViews();
    TableView->Done();
    delete TableView;
    TableView = nullptr;
  }
}

// Brings the instrument back to an empty table: state, names, references, views, expressions,
// receivers and dimensions. The constructor, Done and InitInstrument all go through it, so a new
// member that belongs to one opened table should be reset here. The position and the Editable
// setting are kept.
void CTableInstrument::ResetTable() {
  DocumentOpen = 0;
  ErrorState = 0;
  SavedEditable = 0;
  OnCellDataEnteredId = qk_vinst::kNoEventProcedure;
  OnCellDataChangedId = qk_vinst::kNoEventProcedure;
  // Only the size returns to its default, x and y stay. The qualified name calls the node view's
  // own NewRect directly, past any override in a derived class.
  if (Rect.w != kResetWidth || Rect.h != kResetHeight) view::CNodeView::NewRect({Rect.x, Rect.y, kResetWidth, kResetHeight});
  OwnerName[0] = '\0';
  TemplateFile[0] = '\0';
  TemplateConst = qk_vinst::kLiteralConst;
  IconFile[0] = '\0';
  IconConst = qk_vinst::kLiteralConst;
  Icon = nullptr;
  TableLook = 0;
  Printing = qk_expr::kEmptyReference;
  std::fill(std::begin(ErrorElements), std::end(ErrorElements), qk_expr::kEmptyReference);
  DisposeViews();
  FreeOwnExpressions();
  Receivers.DisposeList();
  TableLayers = TableRows = TableColumns = 0;
}

void CTableInstrument::Done() {
  // ResetTable would leave the default size behind. The rectangle is saved and put back so that
  // the base class finishes with the real one.
  const view::TRect rect = Rect;
  ResetTable();
  Rect = rect;
  CInstrument::Done();
}

void CTableInstrument::InitInstrument() {
  // A document that is already open is kept, so a repeated call does not throw the table away.
  // ResetTable clears the flag, so after Done the document is opened anew.
  if (DocumentOpen) return;
  ResetTable();
  // OpenTableDocument needs a place for its error text. Both the text and the result are dropped,
  // so a failed opening is not reported from here.
  char dropped[vi_frame::kWordHigh + 1] = "";
  (void)OpenTableDocument(vi_frame::kWordHigh, dropped);
}

// True as soon as there is something to evaluate or someone to notify: an item record of either
// kind, a print or save expression, or a receiver. A file name for saving does not count by
// itself, and neither do error elements without receivers.
bool CTableInstrument::NeedsTiming() {
  return ItemExpressions.first != nullptr || ItemElements.first != nullptr || PrintExpr != nullptr ||
         SaveFileExpr != nullptr || Receivers.first != nullptr;
}

// Looks up the procedures for the two cell events by their full signatures and then lets the base
// class initialise. The ids are stored before the base runs, so they are already valid during its
// initialisation.
bool CTableInstrument::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  const auto id = [this](const char* signature) {
    const DWORD found = GetIdOfName(DWORD(std::strlen(signature)), signature, false, 0, nullptr);
    // The lookup and the stored ids mark absence differently: kNoMethod has to become
    // kNoEventProcedure, the value DescribeEvents tests for.
    return found == qk_vinst::kNoMethod ? qk_vinst::kNoEventProcedure : INT(found);
  };
  OnCellDataEnteredId = id(kOnCellDataEntered);
  OnCellDataChangedId = id(kOnCellDataChanged);
  return CInstrument::Initialize(state, errHigh, errBuf);
}

void CTableInstrument::PushStackFrame(bool activate) { CInstrument::PushStackFrame(activate); }

void CTableInstrument::PopStackFrame() { CInstrument::PopStackFrame(); }

// The view's notifications are taken before the base sees them: the base
// passes broadcasts down to the instrument's views, and the table view
// would take them for its own notifications again.
void CTableInstrument::ReceiveEvent(vcore::TEvent* event) {
  // Cell, printing and selection notifications are stopped here and do not reach the base class.
  // Other broadcasts, and events of other kinds, go on to it; so does a null event.
  if (event != nullptr && event->Kind == vi_dvgrid::kBroadcast) {
    switch (event->Code) {
      case kEvCellEntered:
      case kEvCellChanged:
        FireCellEvent(event->Code);
        StopEvent(event);
        return;
      case vi_dvgrid::kEvPrinting:
        // The state is asked of the view at this moment, not taken from the event. When no
        // printing element is configured, nothing is written, but the event is still consumed.
        if (Printing != qk_expr::kEmptyReference && TableView != nullptr) {
          qk_def::TValue v{};
          qk_def::SetValueBoolean(&v, TableView->DocumentPrinting());
          SetDataElement(Printing, PrintingIndex, v);
          qk_def::DoneValue(&v);
        }
        StopEvent(event);
        return;
      case kEvSelection:
        StopEvent(event);
        return;
      default:
        break;
    }
  }
  CInstrument::ReceiveEvent(event);
}

// Answers only for the file list, one text per item: the icon file, the template file and the file
// mask. For another kind or item it returns false and leaves the buffer untouched.
bool CTableInstrument::GetInstrumentInfo(DWORD kind, DWORD item, DWORD high, BYTE& out) {
  if (kind != kInfoFiles) return false;
  switch (item) {
    case kInfoIconFile:
      CopyCut(high, out, IconFile);
      return true;
    case kInfoTemplateFile:
      CopyCut(high, out, TemplateFile);
      return true;
    case kInfoMask:
      CopyCut(high, out, kTableMask);
      return true;
    default:
      return false;
  }
}

// --- Procedures ---------------------------------------------------------------------------------

bool CTableInstrument::IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature,
                                              DWORD& event, bool& sorted, bool& second, DWORD& form) {
  // The base class goes first, so a name it recognises keeps the base's answer and is not compared
  // with the table's own events.
  if (CInstrument::IdentifyEventProcedure(nameHigh, name, sigHigh, signature, event, sorted, second, form))
    return true;
  // The table holds name and parameters as one text, so the two parts are joined before comparing.
  // The buffer has room for two words of kWordHigh characters. The comparison is exact, letter
  // case included.
  char joined[vi_frame::kWordHigh * 2 + 2] = "";
  rtbase::StrAssign(sizeof joined - 1, joined, nameHigh, name);
  rtbase::StrAppend(sizeof joined - 1, joined, sigHigh, signature);
  for (const TTableEvent& e : kTableEvents) {
    if (std::strcmp(joined, e.Signature) != 0) continue;
    event = qk_vinst::kNoMethod;
    sorted = false;
    second = true;
    form = 0;
    return true;
  }
  return false;
}

// The base class lists its procedures first, whatever the flags. The cell events follow only when
// dpEvents is set, and one that has no procedure is listed only when dpUnimplementedEvents is set
// too.
void CTableInstrument::DescribeEvents(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  if (e == nullptr || !(flags & qk_vinst::dpEvents)) return;
  const INT ids[2] = {OnCellDataEnteredId, OnCellDataChangedId};
  for (std::size_t i = 0; i < 2; ++i) {
    const bool defined = ids[i] != qk_vinst::kNoEventProcedure;
    if (!defined && !(flags & qk_vinst::dpUnimplementedEvents)) continue;
    e->Signature(defined, qk_desc::pekEvent, TextHigh(kTableEvents[i].Signature), kTableEvents[i].Signature,
                 TextHigh(kTableEvents[i].Parameters), kTableEvents[i].Parameters);
  }
}

// --- Description --------------------------------------------------------------------------------

void CTableInstrument::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  switch (part) {
    case kTopPart: {
      DescribeKeywordEquIcon(e, TextHigh(kwWIN_ICON), kwWIN_ICON, TextHigh(htWIN_ICON), htWIN_ICON, kFileNameHigh,
                             IconFile, IconConst);
      Rule(qk_desc::stBlock, kDescriptionPart, TextHigh(kwTABLE_DESCRIPTION), kwTABLE_DESCRIPTION,
           TextHigh(htTABLE_DESCRIPTION), htTABLE_DESCRIPTION, kSingleBlock, qk_desc::eaNone, 0, "", nullptr, e);
      // Announces one block per record: a list of three gives the attributes 6, 10 and 10. An
      // empty list still gives one block, with the value 4, so that the inspector has a place to
      // show it.
      const auto blocks = [&](vlist::CList& list, DWORD itemPart, const char* kw, const char* hint) {
        if (list.first == nullptr) {
          Rule(qk_desc::stBlock, itemPart, TextHigh(kw), kw, TextHigh(hint), hint, kEmptyList, qk_desc::eaNone, 0, "",
               nullptr, e);
        }
        // Each record's block describes it as the list's current one; the
        // last stays current, as the inspector finds it.
        for (vlist::CListElem* i = list.first; i != nullptr; i = i->next) {
          list.Locate(i);
          Rule(qk_desc::stBlock, itemPart, TextHigh(kw), kw, TextHigh(hint), hint,
               i == list.first ? kFirstRecord : kFurtherRecord, qk_desc::eaNone, 0, "", nullptr, e);
        }
      };
      blocks(ItemExpressions, kItemExprPart, kwITEM_EXPR, htITEM_EXPR);
      blocks(ItemElements, kItemElementPart, kwITEM_ELEMENT, htITEM_ELEMENT);
      // The errors block is written when it holds an entry: an empty one
      // was never written by the author.
      bool reported = Receivers.first != nullptr;
      for (DWORD i = 0; i < kErrorElements && !reported; ++i)
        reported = ErrorElements[i] != qk_expr::kEmptyReference;
      Rule(qk_desc::stBlock, kErrorsPart, TextHigh(kwERRORS), kwERRORS, TextHigh(htERRORS), htERRORS,
           reported ? kSingleBlock : 0, qk_desc::eaNone, 0, "", nullptr, e);
      return;
    }
    case kDescriptionPart:
      // The first flag tells whether there is anything to show: the setting is on, or its value
      // does not come from a literal. The second is the value itself. Off as a plain literal is
      // the default and raises neither.
      DescribeKeywordEquBoolean(e, TextHigh(kwEDITABLE), kwEDITABLE, TextHigh(htEDITABLE), htEDITABLE,
                                Editable != 0 || EditableConst != qk_vinst::kLiteralConst, Editable != 0,
                                EditableConst);
      DescribeKeywordEquBitset(e, TextHigh(kwTABLE_LOOK), kwTABLE_LOOK, TextHigh(htTABLE_LOOK), htTABLE_LOOK,
                               TableLook != 0, TableLook, TextHigh(kTableLookNames), kTableLookNames,
                               TextHigh(kTableLookNames), kTableLookNames);
      DescribeKeywordEquFile(e, TextHigh(kwTEMPLATE_FILE), kwTEMPLATE_FILE, TextHigh(htTEMPLATE_FILE),
                             htTEMPLATE_FILE, kFileNameHigh, TemplateFile, TextHigh(kTemplateFilter), kTemplateFilter,
                             TemplateConst);
      DescribeKeywordEquExpression(e, TextHigh(kwSAVE_FILE_NAME), kwSAVE_FILE_NAME, TextHigh(htSAVE_FILE_NAME),
                                   htSAVE_FILE_NAME, SaveFileName);
      DescribeKeywordEquExpression(e, TextHigh(kwSAVE_FILE), kwSAVE_FILE, TextHigh(htSAVE_FILE), htSAVE_FILE,
                                   SaveFileExpr);
      DescribeKeywordEquExpression(e, TextHigh(kwPRINT), kwPRINT, TextHigh(htPRINT), htPRINT, PrintExpr);
      DescribeKeywordEquDataElement(e, TextHigh(kwPRINTING), kwPRINTING, TextHigh(htPRINTING), htPRINTING, Printing,
                                    PrintingIndex, kWrittenElement);
      return;
    case kItemExprPart:
    case kItemElementPart:
      DescribeItem(part, e);
      return;
    case kErrorsPart:
      DescribeKeywordEquReceivers(e, TextHigh(kwRECEIVERS), kwRECEIVERS, TextHigh(htRECEIVERS), htRECEIVERS,
                                  &Receivers);
      for (DWORD i = 0; i < kErrorElements; ++i)
        DescribeKeywordEquDataElement(e, TextHigh(kErrorKeywords[i]), kErrorKeywords[i], TextHigh(kErrorHints[i]),
                                      kErrorHints[i], ErrorElements[i], ErrorIndexes[i], kWrittenElement);
      return;
    default:
      return;
  }
}

// Both kinds of record are described here, because they share the condition, the cell's position
// and the recalculation. Only element records have the reading switch at the start and the
// element, array and index entries at the end.
void CTableInstrument::DescribeItem(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  // The list's current record; an empty list describes one of the defaults.
  const bool element = part == kItemElementPart;
  // Stays null for an empty list. The entries are then described from the local defaults, which
  // live until the function returns.
  const vlist::CListElem* current = element ? ItemElements.current : ItemExpressions.current;
  TTableItem defaults;
  const TTableItem& item = current != nullptr ? *static_cast<const TTableItem*>(current) : defaults;
  if (element)
    DescribeKeywordEquBoolean(e, TextHigh(kwGET_DATA), kwGET_DATA, TextHigh(htGET_DATA), htGET_DATA,
                              item.GetData != 0 || item.GetDataConst != qk_vinst::kLiteralConst, item.GetData != 0,
                              item.GetDataConst);
  DescribeKeywordEquExpression(e, TextHigh(kwCONDITION), kwCONDITION, TextHigh(htCONDITION), htCONDITION,
                               item.Condition);
  DescribeKeywordEquExpression(e, TextHigh(kwLAYER), kwLAYER, TextHigh(htLAYER), htLAYER, item.Layer);
  DescribeKeywordEquExpression(e, TextHigh(kwROW), kwROW, TextHigh(htROW), htROW, item.Row);
  DescribeKeywordEquExpression(e, TextHigh(kwCOLUMN), kwCOLUMN, TextHigh(htCOLUMN), htCOLUMN, item.Column);
  // The test runs the other way round than for GetData: here it is 0, no recalculation, that has
  // to be shown, and a literal 1 that passes as the default.
  DescribeKeywordEquBoolean(e, TextHigh(kwRECALCULATE), kwRECALCULATE, TextHigh(htRECALCULATE), htRECALCULATE,
                            item.Recalculate == 0 || item.RecalculateConst != qk_vinst::kLiteralConst,
                            item.Recalculate != 0, item.RecalculateConst);
  if (!element) {
    DescribeKeywordEquExpression(e, TextHigh(kwEXPRESSION), kwEXPRESSION, TextHigh(htEXPRESSION), htEXPRESSION,
                                 item.Expression);
    return;
  }
  // No index expression is passed with the element; the range of indexes has its own two entries
  // below.
  DescribeKeywordEquDataElement(e, TextHigh(kwDATA_ELEMENT), kwDATA_ELEMENT, TextHigh(htDATA_ELEMENT),
                                htDATA_ELEMENT, item.DataElement, nullptr, kReadElement);
  // The names are counted from 0 and the values from aaLayers, so the difference picks the name.
  // aaColumns counts as the default and does not raise the flag.
  DescribeKeywordEquIdentifier(e, TextHigh(kwARRAYS_ACCESS), kwARRAYS_ACCESS, TextHigh(htARRAYS_ACCESS),
                               htARRAYS_ACCESS, item.ArraysAccess != aaColumns, item.ArraysAccess - aaLayers,
                               TextHigh(kArraysAccessNames), kArraysAccessNames);
  DescribeKeywordEquExpression(e, TextHigh(kwINDEX_FROM), kwINDEX_FROM, TextHigh(htINDEX_FROM), htINDEX_FROM,
                               item.IndexFrom);
  DescribeKeywordEquExpression(e, TextHigh(kwINDEX_TO), kwINDEX_TO, TextHigh(htINDEX_TO), htINDEX_TO, item.IndexTo);
}

}  // namespace vi_gridbox
