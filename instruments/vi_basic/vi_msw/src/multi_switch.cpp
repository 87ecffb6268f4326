// The multi_switch (vi_msw/multi_switch.h): its data, the reading of its
// section and items, the selection and the outputs, the procedures and
// events, colours, blinking, enabling and its description. The faces are
// in faces.cpp.
#include "vi_msw/multi_switch.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/signature.h"
#include "qk_main/log.h"
#include "qk_serv/wave_player.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/redir.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_basic/frame.h"
#include "vi_basic_/icons.h"
#include "vi_basic_/strings.h"
#include "views/vscreen.h"

namespace vi_msw {

using namespace qk::literals;
using vi_indic::kWordHigh;
using vi_indic::Refuse;
using vi_indic::TextHigh;

// The position of a name is the index of its colour in Colors and BlinkColors. ReadColors stores
// through the index found here, and DescribeProperties pairs these names with its hints, so a new
// or moved colour has to change in all of these places together.
const char* const ColorNames[kColorCount] = {"paper",        "ink",        "top_shadow",   "bottom_shadow",
                                             "select_paper", "select_ink", "border_paper", "border_ink"};

namespace {

constexpr char kOnIndex[] = "OnIndex#I";
constexpr char kOnIndexNames[] = "Index";
constexpr char kOnIndexOutput[] = "OnIndexOutput#Il";
constexpr char kOnIndexOutputNames[] = "Index Output";
// The colour entry `select` is select_ink.
constexpr char kSelectAlias[] = "select";
constexpr char kModeChoices[] = "slider;combo_box;select_box;check_box;radio_button;menu;menu_bar";
// The same words in the same order as kModeChoices. DescribeProperties passes Mode as the position
// in that list, so both lists and the md values have to stay in step.
const char* const kModeWords[kModeCount] = {"slider", "combo_box", "select_box", "check_box",
                                            "radio_button", "menu", "menu_bar"};
constexpr char kWavFilter[] = "*.wav";

// One callable procedure: its signature, and the names of its arguments separated by blanks. Names
// is empty for a procedure without arguments.
struct TProcedure {
  const char* Signature;
  const char* Names;
};
// The row of an entry is its method id: GetIdOfName searches the table by row, Invoke accepts ids
// below kProcedureCount, and RunProcedure switches on the pr constants. A row out of step with
// those constants would run the wrong procedure.
constexpr TProcedure kProcedures[kProcedureCount] = {
    {"SetIndex#C", "ItemIndex"},         {"DeselectAll#", ""},          {"DisableMenuItem#C", "ItemIndex"},
    {"EnableMenuItem#C", "ItemIndex"},   {"SetSelIndex#C", "ItemIndex"}, {"GetSelIndex##C", ""},
    {"SetItemText#Cs", "ItemIndex Text"},
};

// The arguments of OnIndexOutput.
enum : DWORD { argIndex = 0, argOutput, kOutputArguments };

// Inspector groups and attributes.
constexpr DWORD kItemPart = 19;
constexpr std::uint64_t kOutputAttributes = 0x170010;

// The stock contexts the default colours come from.
constexpr std::uint32_t kSelectionContext = 13;
// Settings of every context of the faces.
constexpr std::uint32_t kFaceJustify = vgr::tjLeft | vgr::tjTop;
// The context kind the instrument's own context starts from.
constexpr std::uint32_t kOwnContextKind = 15;

// Gives nullptr as long as the stock contexts are not ready, so each caller needs a fallback
// colour of its own.
const vgr::TGContext* Stock(std::uint32_t index) {
  return vcore::StockContextsReady() ? qk_tool::GetPQKGContext(index) : nullptr;
}

// Fills one drawing context for the faces. The look of a pressed part comes from the caller, which
// passes the top and bottom shadows exchanged. UpdateShadowAltColors comes last, when both shadow
// colours are in place.
void FillContext(vgr::TGContext& gc, vgr::HFONT font, DWORD frame, DWORD paper, DWORD top, DWORD bottom, DWORD ink) {
  gc.InkColor = frame;
  gc.PaperColor = paper;
  gc.TShadow = top;
  gc.BShadow = bottom;
  gc.TextColor = ink;
  gc.PaperMode = vgr::pmSolid;
  gc.Pattern = vgr::GetStockPattern(vgr::spSolid);
  gc.Font = font;
  gc.TextJustify = kFaceJustify;
  gc.WriteMode = vgr::wmPaint;
  gc.InkStyle = vgr::isSolid;
  vgr::UpdateShadowAltColors(&gc);
}

}  // namespace

// Takes the size of the instrument's icon. The constructor uses it for the first rectangle and
// InitData for the minimum and maximum size.
qk_vinst::TPoint PlaceholderSize() {
  INT w = 0, h = 0;
  vgr::GetIconSize(vi_basic_::PiconMSwSl, w, h);
  return {w, h};
}

// Fills all kColorCount entries of the record, each from a stock context or, when that is missing,
// from a fixed colour. DescribeProperties calls it again to find out which colours differ from the
// defaults, so its result also decides what counts as defined.
void GetDefaultColors(DWORD* record, bool blink) {
  const vgr::TGContext* frame = Stock(vi_basic::kFrameContext);
  const vgr::TGContext* edit = Stock(vi_basic::kEditBoxContext);
  const vgr::TGContext* select = Stock(kSelectionContext);
  record[ccBorderPaper] = frame ? frame->PaperColor : vi_basic::kDefaultFaceColor;
  record[ccPaper] = edit ? edit->PaperColor : vi_basic::kDefaultEditBoxPaperColor;
  record[ccInk] = edit ? edit->InkColor : 0x000000;
  // The shadows are taken crosswise from the edit box context: its bottom shadow becomes the top
  // shadow here, and the next line does the reverse.
  record[ccTopShadow] = edit ? edit->BShadow : vi_basic::kDefaultDarkFrameColor;
  record[ccBottomShadow] = edit ? edit->TShadow : vi_basic::kDefaultLightFrameColor;
  record[ccSelectPaper] = select ? select->PaperColor : 0x800000;
  record[ccSelectInk] = select ? select->InkColor : 0xFFFFFF;
  record[ccBorderInk] = edit ? edit->InkColor : 0x000000;
  // The blinking record differs from the normal one only in paper and ink. With the fixed colours,
  // the ink 0x000000 becomes the paper and the edit box paper becomes the ink.
  if (blink) std::swap(record[ccPaper], record[ccInk]);
}

// --- Construction and reset -----------------------------------------------------------------

CMultiSwitch::CMultiSwitch() {
  SystemMethods = kMultiSwitchSystemMethods;
  SystemEvents = kMultiSwitchSystemEvents;
  Options |= kMultiSwitchViewOption;
  State |= kMultiSwitchViewState;
  // The own context is requested before InitData runs, because ColorSettings, called from there,
  // fills PGContext when it is set.
  MakeOwnContext(kOwnContextKind);
  const qk_vinst::TPoint size = PlaceholderSize();
  Rect.w = size.x;
  Rect.h = size.y;
  // CurrentColors has to point at a record before anything calls ColorSettings, which reads its
  // colours through this pointer.
  CurrentColors = Colors;
  InitData();
}

CMultiSwitch::~CMultiSwitch() { InitData(); }

// Releases what an item holds: its output expression and its controls. With freeRecord the record
// goes too and the caller's pointer becomes null. That is for an item not yet in Items, since
// nothing is unlinked here; for a linked item pass false and leave the record to
// Items.DisposeList.
void CMultiSwitch::DisposeItem(CMultiSwitchItem*& item, bool freeRecord) {
  if (item == nullptr) return;
  if (item->OutputExpr != nullptr) FreeExpression(item->OutputExpr);
  DisposeControls(item);
  if (!freeRecord) return;
  void* record = item;
  rtbase::StorageFree(record);
  item = nullptr;
}

// Ends and deletes the radio button and the check box of an item. Both pointers are cleared
// afterwards, because the rest of the class takes a non-null pointer as a live control.
void CMultiSwitch::DisposeControls(CMultiSwitchItem* item) {
  for (view::CView* control : {static_cast<view::CView*>(item->Radio), static_cast<view::CView*>(item->Check)})
    if (control != nullptr) {
      control->Done();
      delete control;
    }
  item->Radio = nullptr;
  item->Check = nullptr;
}

void CMultiSwitch::DisposeList() {
  if (List == nullptr) return;
  // An open drop-down list is closed first, while the list object that owns the call still exists.
  if (List->Dropped()) List->Drop(false);
  List->Done();
  delete List;
  List = nullptr;
}

// Releases everything the instrument holds and puts each setting back to its default. The
// constructor, ReadSelf, Done and the destructor all use it, so a new member that owns something
// must be released here and left in a state that a second run can meet.
void CMultiSwitch::InitData() {
  if (BlinkExpr != nullptr) FreeExpression(BlinkExpr);
  // Only the contents of the items go here. The records must survive the loop, because e->next is
  // read after DisposeItem; Items.DisposeList releases them afterwards.
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CMultiSwitchItem*>(e);
    DisposeItem(item, false);
  }
  Items.DisposeList();
  DisposeList();
  Mode = mdSlider;
  Receivers.DisposeList();
  fonts_.Release();
  Font = vgr::DefaultFont();
  CurrentIndex = PreviousIndex = 1;
  // Highest below lowest makes an empty range, which suits the item count of zero.
  LowestIndex = 1;
  HighestIndex = 0;
  ItemCount = 0;
  // Font has to be set by now, as the height is measured from it.
  ItemHeight = vgr::GetTextD(Font);
  WidestItem = kDefaultWidestItem;
  ThumbHeight = kDefaultThumbHeight;
  Sound[0] = '\0';
  SoundConst = qk_vinst::kLiteralConst;
  GetDefaultColors(Colors, false);
  GetDefaultColors(BlinkColors, true);
  CurrentColors = Colors;
  // Runs after the font, the default colours and CurrentColors are set, since it copies all three
  // into the contexts.
  ColorSettings();
  BlinkRate = qk_vinst::kBlinkNormal;
  AutoUpdate = 0;
  MinimumSize = MaximumSize = PlaceholderSize();
  Disabled = 0;
  if (Overlay != nullptr) {
    Overlay->Done();
    delete Overlay;
    Overlay = nullptr;
  }
  MouseLook = 1;
  // -1 means that no procedure is attached to the event; SetOutput tests for it before each call.
  OnIndexOutputId = OnIndexId = -1;
  stepping_ = 0;
  dragging_ = false;
}

// The instrument's own parts are released before the base class ends, while the view they belong
// to is still there.
void CMultiSwitch::Done() {
  InitData();
  CInstrument::Done();
}

// Rebuilds the contexts from CurrentColors and Font. The contexts hold copies, so a new colour or
// font does not reach them until this has run; the font entry, Blink and InstrumentSetColor call
// it for that reason.
void CMultiSwitch::ColorSettings() {
  const DWORD* c = CurrentColors;
  FillContext(Contexts[gcItem], Font, c[ccInk], c[ccPaper], c[ccTopShadow], c[ccBottomShadow], c[ccInk]);
  // The pressed contexts use the same colours with the two shadows exchanged, which turns a raised
  // edge into a sunken one.
  FillContext(Contexts[gcPressedItem], Font, c[ccInk], c[ccPaper], c[ccBottomShadow], c[ccTopShadow], c[ccInk]);
  // The instrument's own context carries the border colours, unlike the item contexts, which use
  // paper and ink.
  if (PGContext != nullptr)
    FillContext(*PGContext, Font, c[ccBorderInk], c[ccBorderPaper], c[ccTopShadow], c[ccBottomShadow],
                c[ccBorderInk]);
  FillContext(Contexts[gcPressedBorder], Font, c[ccBorderInk], c[ccBorderPaper], c[ccBottomShadow], c[ccTopShadow],
              c[ccBorderInk]);
  FillContext(Contexts[gcPressedListItem], Font, c[ccInk], c[ccPaper], c[ccBottomShadow], c[ccTopShadow], c[ccInk]);
  FillContext(Contexts[gcSelectedItem], Font, c[ccSelectInk], c[ccSelectPaper], c[ccBottomShadow], c[ccTopShadow],
              c[ccSelectInk]);
}

// --- Reading ---------------------------------------------------------------------------------------

bool CMultiSwitch::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // Drops whatever an earlier reading left, so that items do not add up and entries missing from
  // the section get their defaults.
  InitData();
  // Stands when the section gives no rectangle.
  view::TRect rect{0, 0, kDefaultWidth, kDefaultHeight};
  // Number of the item about to be read, counted from 1. It grows only after an item was read
  // completely, so it matches the position the item gets in Items.
  DWORD number = 1;
  const bool read = ReadSectionEntries(
      high, err,
      [&] {
        INT x = 0, y = 0, w = 0, h = 0;
        if (!ReadEquRectangle(high, err, x, y, w, h)) return false;
        rect = {x, y, w, h};
        return true;
      },
      [&](const char* word) {
        if (std::strcmp(word, vi_basic_::kwITEM) == 0) {
          if (!ReadItem(high, err, number)) return false;
          ++number;
          return true;
        }
        return ReadEntry(high, err, word);
      });
  if (!read) return false;
  // The outputs are registered after the whole section was read, because auto_update may stand
  // behind the items it applies to.
  if (AutoUpdate)
    for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
      auto* item = static_cast<CMultiSwitchItem*>(e);
      // An item without an output has nothing to read back.
      if (item->Output == qk_expr::kEmptyReference) continue;
      qk_expr::CDataElement* element = qk_expr::GetDEElem(item->Output);
      // Only elements that can be read on demand are registered; an unknown element or one of
      // another kind is passed over without an error.
      if (element == nullptr || !(element->Kind & qk_expr::dkReadableOnDemand)) continue;
      // The attribute index is looked up only for a reference that names an attribute; a plain
      // element is registered with 0.
      const DWORD attribute =
          (qk_expr::GetDEKind(item->Output) & qk_expr::rfAttribute) ? qk_attr::GetAttributeIndex1(item->Output) : 0;
      AddToDataElementList(qk_vinst::deRead, element, attribute, item->OutputExpr);
    }
  // Comes last, since the face depends on the mode, the font and the items read above.
  BuildSelf(rect);
  return true;
}

// Reads one entry of the section other than the rectangle and the items. The word has been
// consumed already, so each branch goes on with what follows it. A word that matches no branch is
// refused, which ends the reading.
bool CMultiSwitch::ReadEntry(DWORD high, char* err, const char* word) {
  const std::string_view w(word);
  if (w == vi_basic_::kwAUTO_UPDATE) {
    AutoUpdate = 1;
    return ReadSemicolon(high, err);
  }
  if (w == vi_basic_::kwCOLORS) return ReadColors(high, err, Colors, vi_basic_::kwEND_COLORS);
  if (w == vi_basic_::kwBLINK_COLORS) return ReadColors(high, err, BlinkColors, vi_basic_::kwEND_BLINK_COLORS);
  if (w == vi_basic_::kwRECEIVERS) return ReadEquReceivers(high, err, Receivers);
  if (w == vi_basic_::kwFONT) {
    const bool ok = vi_indic::ReadFontEntry(*this, high, err, Font, fonts_);
    // The contexts carry the font, so they are refilled at once, whether or not the entry was read
    // to its end.
    ColorSettings();
    return ok;
  }
  if (w == vi_basic_::kwSOUND) return ReadSound(high, err);
  if (w == vi_basic_::kwMODE) return vi_indic::ReadChoiceEntry(*this, high, err, kModeWords, kModeCount, Mode);
  if (w == vi_basic_::kwBLINK) {
    // A second blink expression is refused, because reading it into BlinkExpr would lose the one
    // already held there.
    if (BlinkExpr != nullptr)
      return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
    return ReadEquExpression(high, err, BlinkExpr, qk_def::vtBoolean);
  }
  if (w == vi_basic_::kwBLINK_RATE) return ReadEquBlinkRate(high, err, BlinkRate);
  return Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
}

// Reads colour entries into the given record until endWord and its semicolon. Colours that are not
// named keep their value, a repeated name takes the later colour, and after an error the colours
// read so far stay in the record.
bool CMultiSwitch::ReadColors(DWORD high, char* err, DWORD* record, const char* endWord) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[kWordHigh + 1] = "";
    if (!vi_indic::ReadWord(*this, high, err, word)) return false;
    if (std::strcmp(word, endWord) == 0) return ReadSemicolon(high, err);
    INT i = vi_indic::ColorIndex(ColorNames, kColorCount, kWordHigh, word);
    // The alias is tried only when the word is none of ColorNames, so it cannot hide a real colour
    // name.
    if (i < 0 && std::strcmp(word, kSelectAlias) == 0) i = INT(ccSelectInk);
    if (i < 0) return Refuse(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
    if (!ReadEquColor(high, err, record[i])) return false;
  }
}

// The entry is read into local variables first; if that fails, Sound and SoundConst keep their
// former values.
bool CMultiSwitch::ReadSound(DWORD high, char* err) {
  char name[kSoundHigh + 1] = "";
  DWORD ref = qk_vinst::kLiteralConst;
  if (!ReadEquFile(high, err, kSoundFill, name, ref)) return false;
  SoundConst = ref;
  // The full path when the redirection finds the file, else the name.
  char found[kSoundHigh + 1] = "";
  if (name[0] != '\0' && PRed != nullptr && PRed->GetFullPath(kSoundHigh, name, kSoundFill, found))
    rtbase::StrAssign(kSoundFill, Sound, kSoundHigh, found);
  else
    rtbase::StrAssign(kSoundFill, Sound, kSoundHigh, name);
  return true;
}

// Reads one item block. The new item belongs to this function until it is appended to Items, so
// every failure before that point has to go through fail, which releases the record together with
// an expression already read.
bool CMultiSwitch::ReadItem(DWORD high, char* err, DWORD number) {
  auto* item = utilkit::StorageNew<CMultiSwitchItem>();
  const auto fail = [&] {
    DisposeItem(item, true);
    return false;
  };
  if (!ReadBlockStart(high, err)) return fail();
  for (;;) {
    char word[kWordHigh + 1] = "";
    if (!vi_indic::ReadWord(*this, high, err, word)) return fail();
    const std::string_view w(word);
    if (w == vi_basic_::kwEND_ITEM) {
      if (!ReadSemicolon(high, err)) return fail();
      // The item joins the list only after the closing semicolon, so a half-read item never shows
      // up in Items or ItemCount.
      Items.Append(item);
      ++ItemCount;
      return true;
    }
    if (w == vi_basic_::kwOUTPUT) {
      // The output must be boolean and writable, because SetOutput writes the state of the item
      // into it.
      if (!ReadEquDataElement(high, err, item->Output, item->OutputExpr, qk_def::vtBoolean, qk_vinst::kAccessWrite))
        return fail();
    } else if (w == vi_basic_::kwTEXT) {
      DWORD ref = qk_vinst::kLiteralConst;
      if (!ReadEqu(high, err) || !ReadString(high, err, true, kItemTextFill, item->Text, ref) ||
          !ReadSemicolon(high, err))
        return fail();
      item->TextConst = INT(ref);
    } else if (w == vi_basic_::kwSELECTED) {
      if (!ReadSemicolon(high, err)) return fail();
      item->Selected = 1;
      if (CurrentIndex == 1) CurrentIndex = number;
    } else {
      Refuse(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
      return fail();
    }
  }
}

// --- Items and the selection ------------------------------------------------------------------

CMultiSwitchItem* CMultiSwitch::ItemAt(DWORD number) {
  // Items are numbered from 1. Number 0 and numbers above the count give nullptr, which the
  // callers use as their range check.
  DWORD n = 1;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++n)
    if (n == number) return static_cast<CMultiSwitchItem*>(e);
  return nullptr;
}

DWORD CMultiSwitch::GetSelIndex() {
  // Answers the lowest selected number, also when several check boxes are set: with items 2 and 4
  // selected it is 2. Without a selection the answer is 1, so 1 alone does not prove that item 1
  // is selected.
  DWORD n = 1;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++n)
    if (static_cast<CMultiSwitchItem*>(e)->Selected) return n;
  return 1;
}

CMultiSwitchItem* CMultiSwitch::AddItem(const char* text) {
  // The new item belongs to Items; the pointer returned is only for further settings. No control
  // and no list entry is made for it here.
  auto* item = utilkit::StorageNew<CMultiSwitchItem>();
  rtbase::StrAssign(kItemTextFill, item->Text, kItemTextHigh, text);
  Items.Append(item);
  ++ItemCount;
  return item;
}

void CMultiSwitch::SelectIndex(DWORD number) {
  // An unknown number leaves the selection alone and sends nothing out.
  if (ItemAt(number) == nullptr) return;
  DWORD n = 1;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++n) {
    auto* item = static_cast<CMultiSwitchItem*>(e);
    // In check_box mode the item is added to the selection, in the other modes it replaces it.
    // With item 1 selected, number 3 gives 1 and 3 as check boxes, but only 3 on a slider.
    if (n == number)
      item->Selected = 1;
    else if (Mode != mdCheckBox)
      item->Selected = 0;
  }
  // The face is brought into line before SetOutput, so procedures called from there already meet
  // the new selection.
  UpdateSelection();
  SetOutput(true, true, true);
  Repaint();
}

void CMultiSwitch::SelectOnly(DWORD number) {
  // Unlike SelectIndex, this clears the other items in check_box mode too and writes no outputs,
  // calls no events and tells no receivers.
  if (ItemAt(number) == nullptr) return;
  DWORD n = 1;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++n)
    static_cast<CMultiSwitchItem*>(e)->Selected = n == number ? 1 : 0;
  UpdateSelection();
  Repaint();
}

void CMultiSwitch::UpdateSelection() {
  // Brings the Selected flags into a valid state and carries them to the face. The first selected
  // item wins; outside check_box mode later ones are cleared. With flags on 2 and 4, a slider
  // keeps 2 and drops 4.
  CMultiSwitchItem* first = nullptr;
  DWORD firstNumber = 0, n = 1;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++n) {
    auto* item = static_cast<CMultiSwitchItem*>(e);
    if (!item->Selected) continue;
    if (first == nullptr) {
      first = item;
      firstNumber = n;
    } else if (Mode != mdCheckBox) {
      item->Selected = 0;
    }
  }
  // Without a selection item 1 is taken, in check_box mode as well. Only the two menu modes may
  // stay without one, and an empty item list is left as it is.
  if (first == nullptr && Mode != mdMenu && Mode != mdMenuBar && Items.first != nullptr) {
    first = static_cast<CMultiSwitchItem*>(Items.first);
    first->Selected = 1;
    firstNumber = 1;
  }
  // Changes are painted only when the instrument has an owner and is visible; the state itself is
  // updated in any case.
  const bool shown = PVOwner != nullptr && IsShown();
  switch (Mode) {
    case mdCheckBox:
      for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
        auto* item = static_cast<CMultiSwitchItem*>(e);
        if (item->Check != nullptr) item->Check->SetChecked(item->Selected != 0);
      }
      break;
    case mdRadioButton:
      for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
        auto* item = static_cast<CMultiSwitchItem*>(e);
        if (item->Radio != nullptr) item->Radio->SetChecked(item == first);
      }
      break;
    case mdComboBox:
    case mdSelectBox:
      if (List != nullptr) {
        // The list counts from 0 and uses -1 for no selection, so item 3 becomes 2.
        List->SetSel(first != nullptr ? INT(firstNumber) - 1 : -1);
        if (shown) List->InvalidateView();
      }
      break;
    case mdSlider:
      // The old index is kept before CurrentIndex moves, so that the place the thumb leaves is
      // still known when it is painted.
      PreviousIndex = CurrentIndex;
      if (first != nullptr) CurrentIndex = firstNumber;
      // The thumb sits 4 below the top of its item's row. With an ItemHeight of 20, item 3 gives 2
      // * 20 + 4 = 44.
      ThumbRect.y = INT(CurrentIndex - 1) * ItemHeight + 4;
      if (shown) PaintThumb(false);
      break;
    case mdMenu:
    case mdMenuBar:
      PreviousIndex = CurrentIndex;
      if (first != nullptr) CurrentIndex = firstNumber;
      // A menu without a selection keeps none: the highlight only follows one.
      if (shown && first != nullptr) SelectMenuItem();
      break;
    default:
      break;
  }
  // The overlay lies over the face, so it has to be drawn again after the face below it has
  // changed.
  if (Disabled && Overlay != nullptr) Overlay->InvalidateView();
}

// --- Outputs ---------------------------------------------------------------------------------------

void CMultiSwitch::SetOutput(bool setOutput, bool callReceivers, bool callProcedures) {
  // A selected item that is disabled blocks the whole output: no event, no written value, no sound
  // and no receivers, for the other items too. The check runs before the main loop so that nothing
  // is half done.
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CMultiSwitchItem*>(e);
    if (item->Selected && item->Disabled) return;
  }
  DWORD n = 1;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++n) {
    auto* item = static_cast<CMultiSwitchItem*>(e);
    // Every item is handled, not just the selected one. With item 2 of 3 selected, the outputs get
    // false, true, false, unless OnIndexOutput changes a value.
    BYTE value = item->Selected ? 1 : 0;
    // For each item OnIndex comes first, and only if it is selected; OnIndexOutput follows for
    // every item, and the write comes last because it uses that procedure's answer.
    if (item->Selected && callProcedures && OnIndexId != -1) {
      qk_def::TValue index{};
      qk_def::SetValueLongReal(&index, double(n));
      vi_indic::CallEvent(*this, OnIndexId, &index);
      qk_def::DoneValue(&index);
    }
    if (callProcedures && OnIndexOutputId != -1) {
      qk_def::TValue args[kOutputArguments]{};
      qk_def::SetValueLongReal(&args[argIndex], double(n));
      qk_def::SetValueBoolean(&args[argOutput], value);
      vi_indic::CallEvent(*this, OnIndexOutputId, args);
      // The procedure may change the value to be written. Only the output is affected, the
      // Selected flag of the item stays; an argument that is no longer boolean is ignored.
      if (args[argOutput].Type == qk_def::vtBoolean) value = args[argOutput].Boolean ? 1 : 0;
      for (qk_def::TValue& a : args) qk_def::DoneValue(&a);
    }
    if (setOutput) {
      qk_def::TValue out{};
      qk_def::SetValueBoolean(&out, value);
      SetDataElement(item->Output, item->OutputExpr, out);
    }
  }
  // The player's answer is dropped, so the receivers are told even when the sound could not be
  // played.
  if (Sound[0] != '\0' && qk_main::WavePlayer != nullptr)
    (void)qk_main::WavePlayer->PlayWaveFile(rtbase::StrLength(kSoundHigh, Sound), Sound, PRed);
  if (callReceivers) MultipleInstrumentsException(Receivers, 0);
}

void CMultiSwitch::Output() {
  // SetOutput may call procedures, so it runs inside a stack frame of its own, as RunProcedure
  // does in Invoke. Push and pop have to stay paired.
  PushStackFrame(false);
  SetOutput(true, true, true);
  PopStackFrame();
}

// Takes the Selected flags from the current values of the outputs. An item without an output, or
// whose value is not boolean, keeps its flag. Several flags may be set afterwards, so the caller
// has to run UpdateSelection when changed comes back true.
void CMultiSwitch::ReadOutputs(bool& changed) {
  changed = false;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CMultiSwitchItem*>(e);
    if (item->Output == qk_expr::kEmptyReference) continue;
    qk_def::TValue v{};
    GetDataElement(item->Output, item->OutputExpr, &v);
    if (v.Type == qk_def::vtBoolean) {
      const BYTE flag = v.Boolean ? 1 : 0;
      if (flag != item->Selected) changed = true;
      item->Selected = flag;
    }
    qk_def::DoneValue(&v);
  }
}

// Treats the outputs as input first and then passes the result on as far as the three flags allow.
// SetOutput is called even if nothing changed.
void CMultiSwitch::InstrumentUpdate(bool setOutput, bool callReceivers, bool callProcedures) {
  bool changed = false;
  ReadOutputs(changed);
  if (changed) {
    UpdateSelection();
    // In these modes the instrument draws the items itself, so its whole view is repainted; the
    // other modes show the change through their list or controls.
    if ((Mode == mdSlider || Mode == mdMenu || Mode == mdMenuBar) && PVOwner != nullptr && IsShown())
      InvalidateView();
  }
  SetOutput(setOutput, callReceivers, callProcedures);
}

void CMultiSwitch::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (AutoUpdate) {
    const bool listMode = Mode == mdComboBox || Mode == mdSelectBox;
    // The list's choice stands while its drop-down list is open.
    if (!listMode || (List != nullptr && List->List != nullptr && !List->Dropped()))
      InstrumentUpdate(false, false, false);
  }
  // The blink condition is applied on every action, with or without auto_update.
  vi_indic::ApplyBlinkCondition(*this, BlinkExpr, BlinkRate);
}

bool CMultiSwitch::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  // The selection is settled before it is sent out, so the outputs start in agreement with what
  // the instrument shows.
  UpdateSelection();
  SetOutput(true, true, true);
  return true;
}

// --- Procedures ------------------------------------------------------------------------------------

DWORD CMultiSwitch::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                                char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  // The methods of the base class come first; the own table is searched only when they give no
  // match and a signature was passed.
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return FindOwnProcedure(
      kProcedureCount, [](DWORD i) { return kProcedures[i].Signature; }, nameHigh, signature, false, sigHigh, declared);
}

bool CMultiSwitch::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                          char* errText) {
  // Ids from kProcedureMethodBase upwards belong to the base class, ids below kProcedureCount are
  // rows of kProcedures, and anything between is refused.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId >= kProcedureCount) return false;
  // Only DeselectAll and GetSelIndex take no arguments, so only they may come with a null pointer.
  // A new procedure without arguments has to be added to this test.
  if (methodId != prDeselectAll && methodId != prGetSelIndex && arguments == nullptr) return false;
  PushStackFrame(false);
  RunProcedure(methodId, arguments, result);
  PopStackFrame();
  return true;
}

// Runs an own procedure. Invoke has checked the id and the argument pointer and has pushed the
// stack frame; the number of arguments follows from the signature in kProcedures and is not
// checked again.
void CMultiSwitch::RunProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result) {
  switch (id) {
    case prSetIndex:
      SelectIndex(qk_expr::ValueToCard32(arguments[0]));
      break;
    case prDeselectAll:
      // The controls are cleared one by one here instead of through UpdateSelection, which would
      // select item 1 again in every mode but the menus.
      for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
        auto* item = static_cast<CMultiSwitchItem*>(e);
        item->Selected = 0;
        if (item->Check != nullptr) item->Check->SetChecked(false);
        if (item->Radio != nullptr) item->Radio->SetChecked(false);
      }
      SetOutput(true, true, true);
      Repaint();
      break;
    case prDisableMenuItem:
    case prEnableMenuItem: {
      CMultiSwitchItem* item = ItemAt(qk_expr::ValueToCard32(arguments[0]));
      if (item == nullptr) break;
      const bool off = id == prDisableMenuItem;
      // The flag is kept apart from the state of the whole instrument: InstrumentEnable restores
      // the controls from it, and SetOutput stays silent while such an item is selected.
      item->Disabled = off ? 1 : 0;
      if (item->Check != nullptr) item->Check->SetDisable(off);
      if (item->Radio != nullptr) item->Radio->SetDisable(off);
      Repaint();
      break;
    }
    case prSetSelIndex:
      SelectOnly(qk_expr::ValueToCard32(arguments[0]));
      break;
    case prGetSelIndex:
      qk_def::SetValueCard32(&result, GetSelIndex());
      break;
    case prSetItemText:
      // A text that is no string leaves the item as it is.
      if (arguments[1].Type == qk_def::vtString) {
        char text[kItemTextHigh + 1] = "";
        qk_expr::ValueToString(arguments[1], kItemTextFill, text);
        SetItemText(qk_expr::ValueToCard32(arguments[0]), text);
      }
      break;
    default:
      break;
  }
}

void CMultiSwitch::SetItemText(DWORD number, const char* text) {
  CMultiSwitchItem* item = ItemAt(number);
  if (item == nullptr || text == nullptr) return;
  rtbase::StrAssign(kItemTextFill, item->Text, kItemTextHigh, text);
  if ((Mode == mdComboBox || Mode == mdSelectBox) && List != nullptr) {
    // The selection is read before the entry is replaced and set again afterwards, so that
    // changing a text does not change the choice.
    const INT selected = List->GetSel();
    List->DeleteIndex(INT(number));
    List->InsertString(INT(number), item->Text);
    List->ListUpdated();
    List->SetSel(selected);
  } else if (Mode == mdCheckBox && item->Check != nullptr) {
    item->Check->Init(item->Check->Rect, item->Text, item->Selected != 0);
  } else if (Mode == mdRadioButton && item->Radio != nullptr) {
    item->Radio->Init(item->Radio->Rect, item->Text, item->Radio->Checked());
  }
  Repaint();
}

void CMultiSwitch::Repaint() {
  // Without an owner there is no place to paint, so the procedures may change items before the
  // instrument is inserted anywhere.
  if (PVOwner != nullptr) InvalidateView();
}

void CMultiSwitch::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  vi_indic::DescribeEvent(e, flags, OnIndexId, kOnIndex, kOnIndexNames);
  vi_indic::DescribeEvent(e, flags, OnIndexOutputId, kOnIndexOutput, kOnIndexOutputNames);
  if (e == nullptr || !(flags & qk_vinst::dpMethods)) return;
  // The table searched by GetIdOfName is also the one described here, so a new row becomes
  // callable and visible at once.
  for (const TProcedure& p : kProcedures)
    e->Signature(true, qk_desc::pekMethod, TextHigh(p.Signature), p.Signature, TextHigh(p.Names), p.Names);
}

// --- Colours, blinking, enabling -----------------------------------------------------------------

void CMultiSwitch::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  vi_indic::SetNamedColor(ColorNames, kColorCount, Colors, BlinkColors, nameHigh, colorName, blink, color);
  // The colour was changed in a record, but drawing uses the contexts, so they are refilled before
  // the repaint.
  ColorSettings();
  Repaint();
}

DWORD CMultiSwitch::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_indic::GetNamedColor(ColorNames, kColorCount, Colors, BlinkColors, nameHigh, colorName, blink);
}

void CMultiSwitch::Blink(bool on) {
  // Blinking only moves the pointer between the two records. The contexts must be refilled before
  // the repaint, or the old phase would be drawn again.
  CurrentColors = on ? BlinkColors : Colors;
  ColorSettings();
  CInstrument::Blink(on);
  Repaint();
  // An open drop-down list is a view of its own and is not reached by repainting the instrument.
  if ((Mode == mdComboBox || Mode == mdSelectBox) && List != nullptr && List->List != nullptr && List->Dropped())
    List->List->InvalidateView();
}

bool CMultiSwitch::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = MinimumSize;
  maximum = MaximumSize;
  return true;
}

void CMultiSwitch::InstrumentDisable() {
  // A second call must not get past this point, as it would create another overlay and lose the
  // pointer to the first.
  if (Disabled) return;
  // Lists, check boxes and radio buttons are disabled through their own controls. The modes the
  // instrument draws itself have none and get an overlay instead.
  switch (Mode) {
    case mdComboBox:
    case mdSelectBox:
      if (List != nullptr) List->SetDisable(true);
      break;
    case mdCheckBox:
    case mdRadioButton:
      for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
        auto* item = static_cast<CMultiSwitchItem*>(e);
        if (item->Check != nullptr) item->Check->SetDisable(true);
        if (item->Radio != nullptr) item->Radio->SetDisable(true);
      }
      break;
    default:
      Overlay = new vi_basic::CDisabledView;
      // The rectangle starts at 0, 0 because it is relative to the instrument, and it covers the
      // whole of it.
      Overlay->Init(view::TRect{0, 0, Rect.w, Rect.h});
      Overlay->Options &= ~view::ofSelectable;
      RegisterFirst(Overlay);
      Overlay->Show();
      break;
  }
  Disabled = 1;
}

// Undoes every form of disabling without asking for the mode; whatever does not exist is skipped.
void CMultiSwitch::InstrumentEnable() {
  if (!Disabled) return;
  if (List != nullptr) List->SetDisable(false);
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CMultiSwitchItem*>(e);
    // Controls return to the state of their item, not simply to enabled. After DisableMenuItem for
    // item 2, disabling and enabling the instrument leaves item 2 disabled.
    if (item->Check != nullptr) item->Check->SetDisable(item->Disabled != 0);
    if (item->Radio != nullptr) item->Radio->SetDisable(item->Disabled != 0);
  }
  if (Overlay != nullptr) {
    Overlay->Done();
    delete Overlay;
    Overlay = nullptr;
  }
  Disabled = 0;
  Repaint();
}

// --- Description -----------------------------------------------------------------------------------

void CMultiSwitch::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  switch (part) {
    case vi_indic::kMainPart: {
      DescribeKeywordEquExpression(e, TextHigh(vi_basic_::kwBLINK), vi_basic_::kwBLINK, TextHigh(vi_basic_::kwBLINKc),
                                   vi_basic_::kwBLINKc, BlinkExpr);
      DescribeBlinkRate(e, TextHigh(vi_basic_::kwBLINK_RATEc), vi_basic_::kwBLINK_RATEc, BlinkRate);
      DescribeKeywordEquIdentifier(e, TextHigh(vi_basic_::kwMODE), vi_basic_::kwMODE, TextHigh(vi_basic_::kwMODEc),
                                   vi_basic_::kwMODEc, Mode != mdSlider, Mode, TextHigh(kModeChoices), kModeChoices);
      DescribeKeywordEquFile(e, TextHigh(vi_basic_::kwSOUND), vi_basic_::kwSOUND, TextHigh(vi_basic_::kwSOUNDc),
                             vi_basic_::kwSOUNDc, kSoundHigh, Sound, TextHigh(kWavFilter), kWavFilter, SoundConst);
      DescribeKeywordEquFont(e, TextHigh(vi_basic_::kwFONT), vi_basic_::kwFONT, TextHigh(vi_basic_::kwFONTc),
                             vi_basic_::kwFONTc, Font != vgr::DefaultFont(), Font, false, true);
      DescribeKeywordEquReceivers(e, TextHigh(vi_basic_::kwRECEIVERS), vi_basic_::kwRECEIVERS,
                                  TextHigh(vi_basic_::kwRECEIVERSc), vi_basic_::kwRECEIVERSc, &Receivers);
      DescribeFlag(e, TextHigh(vi_basic_::kwAUTO_UPDATE), vi_basic_::kwAUTO_UPDATE,
                   TextHigh(vi_basic_::kwAUTO_UPDATEc), vi_basic_::kwAUTO_UPDATEc, AutoUpdate != 0);
      // Whether a colour was given in the section is not recorded, so it is judged by comparing
      // with the defaults. A colour written out with its default value therefore counts as not
      // defined.
      DWORD defaults[kColorCount], blinkDefaults[kColorCount];
      GetDefaultColors(defaults, false);
      GetDefaultColors(blinkDefaults, true);
      bool changed = false, blinkChanged = false;
      for (DWORD i = 0; i < kColorCount; ++i) {
        changed = changed || Colors[i] != defaults[i];
        blinkChanged = blinkChanged || BlinkColors[i] != blinkDefaults[i];
      }
      Rule(qk_desc::stBlock, vi_indic::kColorsPart, TextHigh(vi_basic_::kwCOLORS), vi_basic_::kwCOLORS,
           TextHigh(vi_indic::kHintColors), vi_indic::kHintColors,
           vi_indic::kColorsGroupAttributes | (changed ? qk_vinst::rfDefined : 0), qk_desc::eaNone, 0, "", nullptr,
           e);
      Rule(qk_desc::stBlock, vi_indic::kBlinkColorsPart, TextHigh(vi_basic_::kwBLINK_COLORS),
           vi_basic_::kwBLINK_COLORS, TextHigh(vi_indic::kHintBlinkColors), vi_indic::kHintBlinkColors,
           vi_indic::kBlinkColorsGroupAttributes | (blinkChanged ? qk_vinst::rfDefined : 0), qk_desc::eaNone, 0, "",
           nullptr, e);
      // Without items one empty item block is described, so that the group still appears.
      // describedItem_ is null then, and the kItemPart case falls back to an empty item.
      if (Items.first == nullptr) {
        describedItem_ = nullptr;
        Rule(qk_desc::stBlock, kItemPart, TextHigh(vi_basic_::kwITEM), vi_basic_::kwITEM, TextHigh(vi_basic_::kwITEMc),
             vi_basic_::kwITEMc, vi_indic::kEmptyItemAttributes, qk_desc::eaNone, 0, "", nullptr, e);
      }
      for (vlist::CListElem* l = Items.first; l != nullptr; l = l->next) {
        // The part number is the same for all items, so describedItem_ tells the kItemPart case
        // which one is meant while Rule runs. It is cleared after the loop to leave no pointer to
        // an item that may be released later.
        describedItem_ = static_cast<CMultiSwitchItem*>(l);
        Rule(qk_desc::stBlock, kItemPart, TextHigh(vi_basic_::kwITEM), vi_basic_::kwITEM, TextHigh(vi_basic_::kwITEMc),
             vi_basic_::kwITEMc, l == Items.first ? vi_indic::kFirstItemAttributes : vi_indic::kFurtherItemAttributes,
             qk_desc::eaNone, 0, "", nullptr, e);
      }
      describedItem_ = nullptr;
      break;
    }
    case vi_indic::kColorsPart:
    case vi_indic::kBlinkColorsPart: {
      const bool blink = part == vi_indic::kBlinkColorsPart;
      DWORD defaults[kColorCount];
      GetDefaultColors(defaults, blink);
      // In the order of ColorNames, as both are read with the same index below.
      const char* const hints[kColorCount] = {vi_basic_::kwPAPERc,        vi_basic_::kwINKc,
                                              vi_basic_::kwTOP_SHADOWc,   vi_basic_::kwBOTTOM_SHADOWc,
                                              vi_basic_::kwSELECT_PAPERc, vi_basic_::kwSELECT_INKc,
                                              vi_basic_::kwBORDER_PAPERc, vi_basic_::kwBORDER_INKc};
      const DWORD* record = blink ? BlinkColors : Colors;
      for (DWORD i = 0; i < kColorCount; ++i)
        DescribeKeywordEquColor(e, TextHigh(ColorNames[i]), ColorNames[i], TextHigh(hints[i]), hints[i], record[i],
                                defaults[i]);
      break;
    }
    case kItemPart: {
      // Supplies default values when no item is being described, so the lines below need no null
      // checks.
      CMultiSwitchItem empty;
      const CMultiSwitchItem& item = describedItem_ != nullptr ? *describedItem_ : empty;
      DescribeKeywordEquDataElement(e, TextHigh(vi_basic_::kwOUTPUT), vi_basic_::kwOUTPUT,
                                    TextHigh(vi_basic_::kwOUTPUTc), vi_basic_::kwOUTPUTc, item.Output,
                                    item.OutputExpr, kOutputAttributes);
      DescribeKeywordEquString(e, TextHigh(vi_basic_::kwTEXT), vi_basic_::kwTEXT, TextHigh(vi_basic_::kwTEXTc),
                               vi_basic_::kwTEXTc, item.Text[0] != '\0', TextHigh(item.Text), item.Text,
                               DWORD(item.TextConst));
      DescribeFlag(e, TextHigh(vi_basic_::kwSELECTED), vi_basic_::kwSELECTED, TextHigh(vi_basic_::kwSELECTEDc),
                   vi_basic_::kwSELECTEDc, item.Selected != 0);
      break;
    }
    default:
      break;
  }
}

// --- Samples, maker and module ----------------------------------------------------------------------

void AddSampleItems(CMultiSwitch& instrument) {
  // Mode has to be set before the call, as it decides between two and four items. Counting from 1
  // makes the text agree with the item number: "item 1" is item 1.
  const DWORD count = instrument.Mode == mdMenuBar ? 2 : 4;
  for (DWORD i = 1; i <= count; ++i) instrument.AddItem(("item " + std::to_string(i)).c_str());
}

void BuildSample(CMultiSwitch& instrument, INT x, INT y) {
  // Call it after the mode is set and the items are added. Only the two list modes get a fixed
  // size; the others pass zero width and height to BuildSelf.
  const bool list = instrument.Mode == mdComboBox || instrument.Mode == mdSelectBox;
  instrument.BuildSelf(view::TRect{x, y, list ? kPaletteListWidth : 0, list ? kPaletteListHeight : 0});
}

qk_vinst::CInstrument* MakeMultiSwitch() {
  // The modules below are set up before the constructor runs, since it already asks for the icon
  // size, the font and the stock colours. The caller owns the new object.
  Init_();
  return new CMultiSwitch;
}

void Init_() {
  static int runs = 0;
  // The counter is raised before the other modules are called, so a call that comes back here
  // during the set-up returns at once.
  if (runs++ != 0) return;
  qk_cont::Init_();
  vi_basic::Init_();
}

}  // namespace vi_msw
