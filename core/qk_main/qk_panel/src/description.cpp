// The panel's self-description (its entries for the inspector and the
// source writer, its procedures), the files it names and its printing.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_panel/panel.h"
#include "qk_proc/parameters.h"
#include "qk_tool/colors.h"
#include "qk_vinst/description.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/vwin.h"

namespace qk_panel {

using namespace qk::literals;

namespace {

// Description parts: the panel's entries, one item, the two colour blocks.
constexpr DWORD kPartPanel = qk_vinst::kFirstClassPart;
// DescribeProperties passes these numbers to Rule for the item and colour blocks, and its own
// switch answers the same numbers with each block's contents.
constexpr DWORD kPartItem = kPartPanel + 1;
constexpr DWORD kPartColors = kPartPanel + 2;
constexpr DWORD kPartBlinkColors = kPartPanel + 3;

// The kind of GetInstrumentInfo query that lists the files a panel uses,
// and the indexes of its answers.
constexpr DWORD kInfoFiles = 0;
constexpr DWORD kInfoDataViewFile = 0;
constexpr DWORD kInfoIconFile = 1;

// The print parameters' mode word and the printer context flags of the
// panel's print procedures.
constexpr std::uint32_t kPanelPrintMode = 2;
constexpr std::uint32_t kPanelPrintGCFlags = 0x8010;

constexpr char kwModeWord[] = "mode";
constexpr char kModeChoices[] = "normal;window_less;off_screen";
constexpr char kwIconWord[] = "icon";
constexpr char kwDvIdWord[] = "dv_id";
constexpr char kwDvFileWord[] = "dv_file";
constexpr char kwBlinkWord[] = "blink";
constexpr char kwMinimizeWord[] = "minimize";
constexpr char kwDvPageWord[] = "dv_page";
constexpr char kwDvLogPosXWord[] = "dv_logpos_x";
constexpr char kwDvLogPosYWord[] = "dv_logpos_y";
constexpr char kwItemWord[] = "item";
constexpr char kwRectWord[] = "rect";
constexpr char kwOutputWord[] = "output";
constexpr char kwReceiversWord[] = "receivers";
constexpr char kwColorsWord[] = "colors";
constexpr char kwBlinkColorsWord[] = "blink_colors";
constexpr char kwColorWord[] = "color";

// A flag's word and hint, in the order they are described.
struct TFlagDescription {
  // An index into both Flags, which holds the value, and FlagExprs, which holds the expression if
  // one was kept.
  DWORD Flag;
  const char* Word;
  const char* Hint;
};
// The rows set the order in which DescribeProperties lists the flags. pfStayOnTop is absent since
// that method describes it separately, after the DataView expressions.
const TFlagDescription kFlagDescriptions[] = {
    {pfContainer, "container", "DataView v kontejneru"_cz},
    {pfFollowScrollbars, "follow_scrollbars", "Přístroje budou sledovat pohyb rolovacích lišt"_cz},
    {pfDisableControls, "disable_controls", "Zakázat ovládací prvky kontejneru"_cz},
    {pfDisableScrollbars, "disable_scrollbars", "Zakázat rolovací lišty kontejneru"_cz},
    {pfLoadOnShow, "load_on_show", "Obsah DataView zaveden až při zobrazení"_cz},
    {pfDitherBitmaps, "dither_bitmaps", "Povolit ditrování barevných bitmap na pozadí panelu"_cz},
    {pfAllowMouseWheel, "allow_mouse_wheel", "Povolit šíření událostí kolečka myši k přístrojům"_cz},
};

const char* const kHintMode = "Způsob překreslování panelu a přístrojů do panelu vložených"_cz;
const char* const kHintIcon = "Soubor s ikonou pozadí"_cz;
const char* const kHintDvId = "DataView identifikátor typu"_cz;
const char* const kHintDvFile = "DataView soubor"_cz;
const char* const kHintBlinkRate = "Frekvence blikání"_cz;
const char* const kHintBlink = "Podmínka blikání"_cz;
const char* const kHintMinimize = "Minimalizace"_cz;
const char* const kHintDvPage = "Výraz nastavující stranu DataView"_cz;
const char* const kHintDvLogPosX = "Výraz nastavující x-souřadnici DataView"_cz;
const char* const kHintDvLogPosY = "Výraz nastavující y-souřadnici DataView"_cz;
const char* const kHintStayOnTop = "Panel vždy nad ostatními okny, přístroji a panely"_cz;
const char* const kHintItems = "Seznam aktivních obdélníků (citlivých na kliknutí myší)"_cz;
const char* const kHintReceivers = "Seznam jmen objektů přijímajících zprávy"_cz;
const char* const kHintColors = "Nastavení barev"_cz;
const char* const kHintBlinkColors = "Nastavení alternativních barev"_cz;
const char* const kHintRect = "Obdélník vztažený k panelu"_cz;
const char* const kHintOutput = "Data element, který se má nastavit po kliknutí"_cz;
const char* const kHintColor = "Barva panelu"_cz;
const char* const kHintBlinkColor = "Barva panelu při blikání"_cz;

// The panel's procedures listed to the development environment (ids 1 to
// 17) with their parameter names, and its event procedure.
struct TProcedureDescription {
  // The procedure's name up to "#", then its parameters; "&" marks one the procedure writes to, as
  // DVGetPos does with both coordinates in InvokeDataView.
  const char* Signature;
  // One name for each parameter, separated by spaces: "DVSetPos#II" goes with "PosX PosY". Empty
  // when there are no parameters.
  const char* Names;
};
// Procedures with the same name are told apart by the parameters after "#", as the two SetColor
// and the two Print rows show.
constexpr TProcedureDescription kDescribedProcedures[] = {
    {"StayOnTop#l", "StayOnTopFlag"},
    {"SetColor#C", "IndexColor"},
    {"SetColor#bbb", "Red Gree Blue"},
    {"GetState#&l&l&l", "Selected Minimized Maximized"},
    {"Print#", ""},
    {"Print#l", "Portrait"},
    {"DVNewFile#s", "FileName"},
    {"DVNewType#s", "FileName"},
    {"DVOpen#s", "FileName"},
    {"DVClear#", ""},
    {"DVSetPos#II", "PosX PosY"},
    {"DVSetPage#I", "Page"},
    {"DVGetPos#&I&I", "PosX PosY"},
    {"DVGetPage#&I", "Page"},
    {"DVPlay#", ""},
    {"DVPlayRepeat#", ""},
    {"DVStop#", ""},
};
constexpr char kOnIndexDescribed[] = "OnIndex#C";
constexpr char kOnIndexNames[] = "index";
constexpr char kOnIndexName[] = "OnIndex";

// The highest index of a text (0 for an empty one, as the kit reads it).
DWORD PanelHigh(const char* text) {
  // "mode" has four characters and gives 3. An empty text and one of a single character both give
  // 0, so the number alone cannot tell them apart.
  const std::size_t n = std::strlen(text);
  return n ? DWORD(n - 1) : 0;
}

// The Windows face colour, the default of both colours.
DWORD FaceColor() {
  DWORD face = kPanelFallbackColor;
  // The fallback is assigned again because face is handed to the query, which may have changed it
  // before failing.
  if (!qk_tool::GetWindowsColor(kPanelFaceColorIndex, face)) face = kPanelFallbackColor;
  return face;
}

// Passes every procedure on to the enumerator it wraps except one
// procedure object reported as an own (private) procedure.
class CWithoutOwnProcedure : public qk_desc::CProcedureEnumerator {
 public:
  // Holds a reference, so the wrapped enumerator must outlive this object; DescribeProcedures uses
  // it for the length of one call. A null dropped filters nothing.
  CWithoutOwnProcedure(qk_desc::CProcedureEnumerator& target, void* dropped) : target_(target), dropped_(dropped) {}
  void EnumeratedSignature2(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature, DWORD namesHigh,
                            const char* names, const vdstr::TDStringA* description, void* procedure) override {
    // Both the procedure object and the private kind must match; the same object reported with
    // another kind still passes.
    if (dropped_ && procedure == dropped_ && qk_desc::PEKSetToPEK(kinds) == qk_desc::pekPrivate) return;
    target_.EnumeratedSignature2(implemented, kinds, sigHigh, signature, namesHigh, names, description, procedure);
  }

 private:
  qk_desc::CProcedureEnumerator& target_;
  void* dropped_;
};

}  // namespace

// Describes one part per call: the part number picks the entries, and an unknown part or a null
// enumerator gives none. The panel part announces the item and colour blocks by their own part
// numbers, and describedItem_ carries over to the item part which item is meant.
void CPanel::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (!e) return;
  const DWORD face = FaceColor();
  switch (part) {
    case kPartPanel: {
      DescribeKeywordEquIdentifier(e, PanelHigh(kwModeWord), kwModeWord, PanelHigh(kHintMode), kHintMode,
                                   Mode != pmNormal, Mode, PanelHigh(kModeChoices), kModeChoices);
      DescribeKeywordEquIcon(e, PanelHigh(kwIconWord), kwIconWord, PanelHigh(kHintIcon), kHintIcon, kPanelFileHigh,
                             IconFile, IconConst);
      const std::string_view id = GetDataViewId();
      // PanelHigh needs a terminated text. DVNewType can fill DataViewId to its last byte without
      // a terminator, so the id is copied into a string first.
      const std::string idText(id);
      DescribeKeywordEquDataViewId(e, PanelHigh(kwDvIdWord), kwDvIdWord, PanelHigh(kHintDvId), kHintDvId,
                                   !id.empty(), PanelHigh(idText.c_str()), idText.c_str());
      DescribeKeywordEquFile(e, PanelHigh(kwDvFileWord), kwDvFileWord, PanelHigh(kHintDvFile), kHintDvFile,
                             kPanelFileHigh, DataViewFile, 0, "", DataViewFileConst);
      for (const TFlagDescription& f : kFlagDescriptions) {
        // A flag written bare keeps no expression: it is described by its value.
        if (FlagExprs[f.Flag])
          DescribeKeywordEquExpression(e, PanelHigh(f.Word), f.Word, PanelHigh(f.Hint), f.Hint, FlagExprs[f.Flag]);
        else
          DescribeKeywordEquBoolean(e, PanelHigh(f.Word), f.Word, PanelHigh(f.Hint), f.Hint, Flags[f.Flag] != 0,
                                    Flags[f.Flag] != 0, qk_vinst::kLiteralConst);
      }
      DescribeBlinkRate(e, PanelHigh(kHintBlinkRate), kHintBlinkRate, BlinkRate);
      DescribeKeywordEquExpression(e, PanelHigh(kwBlinkWord), kwBlinkWord, PanelHigh(kHintBlink), kHintBlink,
                                   BlinkExpr);
      DescribeKeywordEquExpression(e, PanelHigh(kwMinimizeWord), kwMinimizeWord, PanelHigh(kHintMinimize),
                                   kHintMinimize, MinimizeExpr);
      DescribeKeywordEquExpression(e, PanelHigh(kwDvPageWord), kwDvPageWord, PanelHigh(kHintDvPage), kHintDvPage,
                                   PageExpr);
      DescribeKeywordEquExpression(e, PanelHigh(kwDvLogPosXWord), kwDvLogPosXWord, PanelHigh(kHintDvLogPosX),
                                   kHintDvLogPosX, LogPosXExpr);
      DescribeKeywordEquExpression(e, PanelHigh(kwDvLogPosYWord), kwDvLogPosYWord, PanelHigh(kHintDvLogPosY),
                                   kHintDvLogPosY, LogPosYExpr);
      {
        // The same choice between expression and plain value as in the flag loop above; it stands
        // apart to keep its place after the DataView expressions.
        const char* word = "stay_on_top";
        if (FlagExprs[pfStayOnTop])
          DescribeKeywordEquExpression(e, PanelHigh(word), word, PanelHigh(kHintStayOnTop), kHintStayOnTop,
                                       FlagExprs[pfStayOnTop]);
        else
          DescribeKeywordEquBoolean(e, PanelHigh(word), word, PanelHigh(kHintStayOnTop), kHintStayOnTop,
                                    Flags[pfStayOnTop] != 0, Flags[pfStayOnTop] != 0, qk_vinst::kLiteralConst);
      }
      // A panel without items still gets one item entry, with 0 in place of rfDefined, so the
      // keyword is listed although no item is defined.
      if (!Items.first) {
        describedItem_ = nullptr;
        Rule(qk_desc::stBlock, kPartItem, PanelHigh(kwItemWord), kwItemWord, PanelHigh(kHintItems), kHintItems, 0,
             qk_desc::eaNone, 0, "", nullptr, e);
      }
      for (vlist::CListElem* l = Items.first; l; l = l->next) {
        // The part number alone does not tell which item a block stands for, so the item is put in
        // describedItem_ before Rule is called with kPartItem.
        describedItem_ = static_cast<CPanelItem*>(l);
        Rule(qk_desc::stBlock, kPartItem, PanelHigh(kwItemWord), kwItemWord, PanelHigh(kHintItems), kHintItems,
             qk_vinst::rfDefined, qk_desc::eaNone, 0, "", nullptr, e);
      }
      // Reset so that a later request for kPartItem describes an empty item and does not use a
      // pointer left from this walk, whose item may be gone by then.
      describedItem_ = nullptr;
      DescribeKeywordEquReceivers(e, PanelHigh(kwReceiversWord), kwReceiversWord, PanelHigh(kHintReceivers),
                                  kHintReceivers, &Receivers);
      // Each colour block counts as defined when its colour differs from the Windows face colour
      // at this moment, so a colour that happens to equal it is described as the default.
      Rule(qk_desc::stBlock, kPartColors, PanelHigh(kwColorsWord), kwColorsWord, PanelHigh(kHintColors), kHintColors,
           Color != face ? qk_vinst::rfDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stBlock, kPartBlinkColors, PanelHigh(kwBlinkColorsWord), kwBlinkColorsWord,
           PanelHigh(kHintBlinkColors), kHintBlinkColors, BlinkColor != face ? qk_vinst::rfDefined : 0,
           qk_desc::eaNone, 0, "", nullptr, e);
      break;
    }
    case kPartItem: {
      const CPanelItem empty;
      const CPanelItem& item = describedItem_ ? *describedItem_ : empty;
      // The rectangle below counts as given if both sides are positive; a width of 40 with a
      // height of 0 does not.
      const view::TRect rect{item.X, item.Y, item.Width, item.Height};
      DescribeKeywordEquRect(e, PanelHigh(kwRectWord), kwRectWord, PanelHigh(kHintRect), kHintRect,
                             item.Width > 0 && item.Height > 0, rect);
      DescribeKeywordEquDataElement(e, PanelHigh(kwOutputWord), kwOutputWord, PanelHigh(kHintOutput), kHintOutput,
                                    item.Output, item.OutputIndex, 0);
      break;
    }
    case kPartColors:
      DescribeKeywordEquColor(e, PanelHigh(kwColorWord), kwColorWord, PanelHigh(kHintColor), kHintColor, Color, face);
      break;
    case kPartBlinkColors:
      DescribeKeywordEquColor(e, PanelHigh(kwColorWord), kwColorWord, PanelHigh(kHintBlinkColor), kHintBlinkColor,
                              BlinkColor, face);
      break;
    default:
      break;
  }
}

void CPanel::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (!e) return;
  qk_proc::CProcedureListElem* onIndex = nullptr;
  for (vlist::CListElem* l = Procedures.first; l && !onIndex; l = l->next) {
    auto* p = static_cast<qk_proc::CProcedureListElem*>(l);
    const std::string_view decoration(p->Decoration);
    // Compares the part before "#", so "OnIndex#C" matches and "OnIndexed#C" does not. Without a
    // "#" find gives npos and the whole text is compared. The loop ends at the first match.
    if (decoration.substr(0, decoration.find('#')) == kOnIndexName) onIndex = p;
  }
  // The base lists a written OnIndex among the instrument's own procedures;
  // it is the panel's event procedure and is listed below as one instead.
  CWithoutOwnProcedure filtered(*e, onIndex ? onIndex->Procedure : nullptr);
  // The base reports through the filter, which must live until this call returns; the panel's own
  // entries below go straight to e.
  CInstrument::DescribeProcedures(flags, &filtered);
  if ((flags & qk_vinst::dpMethods))
    for (const TProcedureDescription& p : kDescribedProcedures)
      e->Signature(true, qk_desc::pekMethod, PanelHigh(p.Signature), p.Signature, PanelHigh(p.Names), p.Names);
  if (!(flags & qk_vinst::dpEvents)) return;
  // A written OnIndex is reported as implemented, with its own decoration and procedure object. An
  // unwritten one is listed with the standard signature if dpUnimplementedEvents asks for it,
  // marked as not implemented.
  if (onIndex)
    e->SystemSignature(true, qk_desc::pekEvent, PanelHigh(onIndex->Decoration), onIndex->Decoration, 0, "",
                       onIndex->Procedure);
  else if (flags & qk_vinst::dpUnimplementedEvents)
    e->SignatureEx(false, qk_desc::pekEvent, PanelHigh(kOnIndexDescribed), kOnIndexDescribed, PanelHigh(kOnIndexNames),
                   kOnIndexNames, qk_desc::pekfBuiltInEvents);
}

// The argument out is the first byte of a buffer of capacity bytes. Capacity 0 is refused because
// there is no room for the terminator and capacity - 1 would wrap round. False means a wrong kind,
// index or capacity; an unset file name returns true with an empty text.
bool CPanel::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  if (kind != kInfoFiles || capacity == 0) return false;
  const char* name = nullptr;
  if (index == kInfoDataViewFile) name = DataViewFile;
  else if (index == kInfoIconFile) name = IconFile;
  else return false;
  // Cut to the buffer, always terminated.
  char* buffer = reinterpret_cast<char*>(&out);
  // With capacity 8, "photo.bmp" is cut to "photo.b" and the eighth byte takes the terminator.
  const DWORD length = std::min(rtbase::StrLength(kPanelFileHigh, name), capacity - 1);
  std::memcpy(buffer, name, length);
  buffer[length] = '\0';
  return true;
}

// Prints the panel's own window, or the panel itself if it has none. With choose false DoPrint
// gets no parameters and portrait has no effect; with choose true the orientation is set on the
// default parameters.
bool CPanel::Print(bool choose, bool portrait) {
  view::CView* target = OwnWindow();
  if (!target) target = this;
  if (!choose) return target->DoPrint(nullptr) != 0;
  vgr::TPrintParam param;
  if (!InitDefaultPrintParam(&param)) return false;
  // Changes the orientation bit alone, leaving the other default options as they are.
  if (portrait) param.Options &= ~vgr::poLandscape;
  else param.Options |= vgr::poLandscape;
  param.Mode = kPanelPrintMode;
  // Print runs if InitPrintGC succeeded, but DonePrintParam follows either way. The early return
  // above skips it, since the parameters were not set up then.
  bool printed = vgr::InitPrintGC(&param, kPanelPrintGCFlags) && target->Print(&param) != 0;
  DonePrintParam(&param);
  return printed;
}

}  // namespace qk_panel
