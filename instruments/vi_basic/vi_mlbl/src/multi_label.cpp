// The multi_label (vi_mlbl/multi_label.h): reset, reading of its section
// and items, sizing, activation and selection, procedures and events,
// painting, colours, blinking and its description.
#include "vi_mlbl/multi_label.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_basic/shared.h"
#include "vi_basic_/icons.h"
#include "vi_basic_/strings.h"
#include "vi_indic/paint.h"
#include "views/vtape.h"
#include "views/vview.h"

namespace vi_mlbl {

using namespace qk::literals;
using vi_indic::kWordHigh;
using vi_indic::Refuse;
using vi_indic::TextHigh;
using vi_lbl::IsVertical;

namespace {

// The text after # is the parameter signature. ReadSelf looks both events up by these strings
// through EventId, and DescribeProcedures announces them by the same ones, so the constants keep
// the two places in step.
constexpr char kOnIndex[] = "OnIndex#I";
constexpr char kOnIndexNames[] = "Index";
constexpr char kOnIndexOutput[] = "OnIndexOutput#Il";
// The names stand in the order of argIndex and argOutput below, which is the order in which Action
// fills the arguments.
constexpr char kOnIndexOutputNames[] = "Index Output";
constexpr char kItemIndexNames[] = "ItemIndex";

// The procedures' signatures, by id from 1; the first three are told to
// the development environment.
constexpr const char* kSignatures[kLastProcedure] = {
    "SetIndex#n", "SetLook#n", "GetIndex#&n", "GetPosition#&n&n", "GetPosition#&n&n&n&n", "Update#", "Update#l",
};
// DescribeProcedures gives each announced procedure the single parameter name in kItemIndexNames.
// This works because the first three signatures have exactly one parameter; raising the count
// would bring in GetPosition with two.
constexpr DWORD kAnnouncedProcedures = 3;

// Inspector groups of one item.
constexpr DWORD kItemPart = 19;
// The order is shared by position with the slots in StoreColor and with the hints, colors and
// defaults arrays of the item part in DescribeProperties. A new or moved name has to change in all
// of them.
const char* const kItemColorNames[] = {"paper", "ink", "blink_paper", "blink_ink"};

// The arguments of OnIndexOutput.
enum : DWORD { argIndex = 0, argOutput, kOutputArguments };

vgr::TIcon DefaultIcon() { return vi_basic_::PiconMLabel40; }

qk_vinst::TPoint IconSize(vgr::TIcon icon) {
  INT w = 0, h = 0;
  vgr::GetIconSize(icon, w, h);
  return {w, h};
}

// Looks the word up among the item's colour names and hands back the address of the matching
// field, so the caller can read the colour straight into the item. For any other word target stays
// as it was and the answer is false, which lets ReadItemEntry go on trying other meanings.
bool StoreColor(CMultiLabelItem* item, const char* word, DWORD*& target) {
  DWORD* const slots[] = {&item->Paper, &item->Ink, &item->BlinkPaper, &item->BlinkInk};
  for (DWORD i = 0; i < std::size(kItemColorNames); ++i)
    if (std::strcmp(word, kItemColorNames[i]) == 0) {
      target = slots[i];
      return true;
    }
  return false;
}

}  // namespace

// A new item counts as an icon item of the default icon's size until entries change it.
// CalcItemSizes later replaces Size with one that includes the frame.
CMultiLabelItem::CMultiLabelItem() : Icon(DefaultIcon()), Size(IconSize(DefaultIcon())) {}

CMultiLabel::CMultiLabel() {
  InstrumentOptions = (InstrumentOptions | kMultiLabelInstrumentOptions) & ~qk_vinst::ioFixedSize;
  SystemEvents = kMultiLabelSystemEvents;
  SystemMethods = kMultiLabelSystemMethods;
  WinOptions &= ~(qk_vinst::woZoom | qk_vinst::woMaximize);
  // The rectangle, ContentSize and WriteElements are set here because Reset leaves them alone.
  // Reset also runs in the middle of ReadSelf, where the rectangle the base has read must survive.
  const qk_vinst::TPoint size = IconSize(DefaultIcon());
  Rect.w = size.x;
  Rect.h = size.y;
  ContentSize = size;
  WriteElements = 1;
  Reset();
}

// Within the destructor virtual calls stay in this class, so the DisposeItem that Reset calls here
// is CMultiLabel's own, even for a derived object.
CMultiLabel::~CMultiLabel() { Reset(); }

vgr::TIcon CMultiLabel::ShownItemIcon() const { return ItemIcon != nullptr ? ItemIcon : DefaultIcon(); }

void CMultiLabel::Reset() {
  // The loop goes over the addresses of the three fields, so FreeExpression is handed the field
  // itself and not a copy of the pointer.
  for (qk_expr::TExprTreeRecord** e : {&BlinkExpr, &XExpr, &YExpr})
    if (*e != nullptr) FreeExpression(*e);
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CMultiLabelItem*>(e);
    // Only the contents of the item are freed here. The record must live on because the loop still
    // reads its next pointer; DisposeList takes care of the whole list afterwards.
    DisposeItem(item, false);
  }
  Items.DisposeList();
  // The fonts go after the items, since the text lines freed above refer to them.
  fonts_.Release();
  BaseOrigin = {0, 0};
  CurrentSize = {0, 0};
  HiddenForNoItem = 0;
  HideWithoutItem = 1;
  Frame = 0;
  FrameConst = -1;
  vi_lbl::FillLabelColors(Colors, vi_lbl::LabelColors);
  vi_lbl::FillLabelColors(BlinkColors, vi_lbl::LabelBlinkColors);
  // CurrentColors points into this object's own arrays. PaintItem compares it with BlinkColors to
  // tell the blink phase, so it must point to one of the two blocks and never to a copy.
  CurrentColors = Colors;
  BlinkRate = qk_vinst::kBlinkNormal;
  PaintOffset = {0, 0};
  Transparent = 0;
  Justify = vi_lbl::jsLeft;
  Direction = vi_lbl::tdNormal;
  ExplicitSize = 1;
  OnIndexId = -1;
  OnIndexOutputId = -1;
}

void CMultiLabel::Done() {
  Reset();
  CInstrument::Done();
}

// Frees what the item owns before the record itself, because StorageFree is given a bare pointer
// and the item could no longer be reached afterwards. Null is accepted. With freeRecord false the
// item stays allocated, and its caller must not use the freed expressions again.
void CMultiLabel::DisposeItem(CMultiLabelItem*& item, bool freeRecord) {
  if (item == nullptr) return;
  vi_indic::FreeTextLines(item->Lines);
  if (item->Condition != nullptr) FreeExpression(item->Condition);
  if (item->IndexExpr != nullptr) FreeExpression(item->IndexExpr);
  if (!freeRecord) return;
  void* record = item;
  rtbase::StorageFree(record);
  item = nullptr;
}

// --- Reading ---------------------------------------------------------------------------------------

bool CMultiLabel::ReadSelf(DWORD high, char* err) {
  // The base reads first and Reset follows, so a failure in the base returns before this class
  // drops its items and expressions. After Reset a second reading starts from defaults and does
  // not add to the earlier items.
  if (!CInstrument::ReadSelf(high, err)) return false;
  Reset();
  // One font variable serves the whole section and is passed on by reference to every item. A font
  // changed while one item is read therefore stays in force for the items after it.
  vgr::HFONT font = vgr::DefaultFont();
  view::TRect rect{0, 0, Rect.w, Rect.h};
  // Reset has just set this to 1. During reading the size counts as explicit only once
  // ReadOwnPosition meets the form with four numbers.
  ExplicitSize = 0;
  const bool read = ReadSectionEntries(
      high, err,
      [&] { return ReadOwnPosition(high, err, rect); },
      [&](const char* word) { return ReadEntry(high, err, word, font); });
  if (!read) return false;
  // Measuring waits until the whole section is read, because frame, text direction and fixed_size
  // may stand after the items and all of them change the sizes.
  CalcItemSizes(rect);
  // An id of -1 means that the application has no such procedure; Action tests for it before each
  // call.
  OnIndexId = vi_indic::EventId(*this, kOnIndex);
  OnIndexOutputId = vi_indic::EventId(*this, kOnIndexOutput);
  return true;
}

// = x, y ; or = x, y, width, height ; (whole numbers, no constants).
bool CMultiLabel::ReadOwnPosition(DWORD high, char* err, view::TRect& rect) {
  DWORD ref = qk_vinst::kLiteralConst;
  // Width and height start from the given rectangle, so the short form "= x, y ;" keeps the size
  // that was there.
  INT x = 0, y = 0, w = rect.w, h = rect.h;
  if (!ReadEqu(high, err) || !ReadInteger(high, err, false, x, ref) || !ReadComma(high, err) ||
      !ReadInteger(high, err, false, y, ref))
    return false;
  vtape::TToken t;
  // The token is only looked at here. ReadComma or ReadSemicolon below reads the same token again,
  // and that choice separates the short form from the long one.
  if (!ReadToken(high, err, t, true)) return false;
  if (t.Kind == vtape::tkComma) {
    if (!ReadComma(high, err) || !ReadInteger(high, err, false, w, ref) || !ReadComma(high, err) ||
        !ReadInteger(high, err, false, h, ref))
      return false;
    ExplicitSize = 1;
  }
  if (!ReadSemicolon(high, err)) return false;
  // Taken after the semicolon, so the offset lies behind the complete position entry. The compiler
  // pointer may be null, and then nothing is recorded.
  if (PCompiler != nullptr) PCompiler->PlacePosition = INT(GetCurrentTapeReaderOffset());
  rect = {x, y, w, h};
  AdjustRectToOrigin(rect);
  return true;
}

bool CMultiLabel::ReadEntry(DWORD high, char* err, const char* word, vgr::HFONT& font) {
  const std::string_view w(word);
  if (w == vi_basic_::kwX_POSITION || w == vi_basic_::kwY_POSITION) {
    // A reference to the chosen field lets both words share the check for a second definition and
    // the reading. Without that check a repeated entry would overwrite the pointer and lose the
    // first tree.
    qk_expr::TExprTreeRecord*& tree = w == vi_basic_::kwX_POSITION ? XExpr : YExpr;
    if (tree != nullptr)
      return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
    return ReadEquExpression(high, err, tree, qk_def::vtLongReal);
  }
  if (w == vi_basic_::kwFRAME) {
    DWORD constant = qk_vinst::kLiteralConst;
    // Frame may be negative. Its sign is passed on to PaintTextFrame, while sizing and text
    // placement use the absolute value as the width of the border.
    if (!ReadEqu(high, err) || !ReadInteger(high, err, true, Frame, constant) || !ReadSemicolon(high, err))
      return false;
    FrameConst = INT(constant);
    return true;
  }
  if (w == vi_basic_::kwTRANSPARENT) {
    Transparent = 1;
    Options |= vi_indic::kTransparentViewOption;
    return ReadSemicolon(high, err);
  }
  if (w == vi_basic_::kwFIXED_SIZE) {
    // Clearing ExplicitSize sends SelectItem down its resizing branch, where ioFixedSize then
    // keeps the present width and height. The texts are measured as well, so the fixed rectangle
    // is large enough for the largest text.
    ExplicitSize = 0;
    InstrumentOptions |= qk_vinst::ioFixedSize;
    return ReadSemicolon(high, err);
  }
  if (w == vi_basic_::kwBLINK_RATE) return ReadEquBlinkRate(high, err, BlinkRate);
  if (w == vi_basic_::kwCOLORS)
    return vi_indic::ReadColorBlock(*this, high, err, vi_lbl::LabelColorNames, vi_lbl::kLabelColors, Colors,
                                    vi_basic_::kwEND_COLORS);
  if (w == vi_basic_::kwBLINK_COLORS)
    return vi_indic::ReadColorBlock(*this, high, err, vi_lbl::LabelColorNames, vi_lbl::kLabelColors, BlinkColors,
                                    vi_basic_::kwEND_BLINK_COLORS);
  if (w == vi_basic_::kwDRIVER_EXCEPTION) return ReadEquDriverException(high, err);
  if (w == vi_basic_::kwJUSTIFY)
    return vi_indic::ReadChoiceEntry(*this, high, err, vi_lbl::JustifyWords, vi_lbl::kJustifyWords, Justify);
  if (w == vi_basic_::kwTEXT_DIRECTION)
    return vi_indic::ReadChoiceEntry(*this, high, err, vi_lbl::DirectionWords, vi_lbl::kDirectionWords, Direction);
  // The item block is read by ReadItem, which adds the finished item to the list, so the order of
  // the blocks in the source is the item numbering used everywhere else.
  if (w == vi_basic_::kwITEM) return ReadItem(high, err, font);
  if (w == vi_basic_::kwBLINK) {
    if (BlinkExpr != nullptr)
      return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
    return ReadEquExpression(high, err, BlinkExpr, qk_def::vtBoolean);
  }
  return Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
}

// Until end_item and its semicolon are read the item belongs to this function alone. It joins
// Items only when complete, so a failed reading never leaves a half-read item in the list.
bool CMultiLabel::ReadItem(DWORD high, char* err, vgr::HFONT& font) {
  auto* item = utilkit::StorageNew<CMultiLabelItem>();
  // A derived class may have set its own starting icon. Size has to follow the icon, as the
  // constructor measured the default one.
  if (ItemIcon != nullptr) {
    item->Icon = ItemIcon;
    item->Size = IconSize(ItemIcon);
  }
  // Every failing path leaves through here, so the lines and expressions read so far are freed
  // together with the record.
  const auto fail = [&] {
    DisposeItem(item, true);
    return false;
  };
  if (!ReadBlockStart(high, err)) return fail();
  for (;;) {
    char word[kWordHigh + 1] = "";
    if (!vi_indic::ReadWord(*this, high, err, word)) return fail();
    if (std::strcmp(word, vi_basic_::kwEND_ITEM) == 0) {
      if (!ReadSemicolon(high, err)) return fail();
      Items.Append(item);
      return true;
    }
    if (!ReadItemEntry(high, err, word, item, font)) return fail();
  }
}

// Fixed words are tried first, then the colour names, then "expression". What remains is taken as
// the name of a data element that receives the item's result, so a data element with the name of
// one of these words cannot be written here.
bool CMultiLabel::ReadItemEntry(DWORD high, char* err, const char* word, CMultiLabelItem* item, vgr::HFONT& font) {
  const std::string_view w(word);
  if (w == vi_basic_::kwICON) {
    vgr::TIconObj* icon = nullptr;
    DWORD constant = qk_vinst::kLiteralConst;
    if (!ReadEquIcon(high, err, vi_indic::kIconFileHigh, item->IconFile, icon, constant)) return false;
    item->IconConst = INT(constant);
    // When no icon comes back, the item keeps the one it started with, so Icon is not replaced by
    // null.
    if (icon != nullptr) item->Icon = icon;
    return true;
  }
  if (w == vi_basic_::kwTEXT_LIST)
    return vi_indic::ReadTextListBlock(*this, high, err, vi_basic_::kwEND_TEXT_LIST, item->Lines, font, fonts_);
  if (w == vi_basic_::kwFONT) return vi_indic::ReadFontEntry(*this, high, err, font, fonts_);
  if (w == vi_basic_::kwTEXT) return vi_indic::ReadTextEntry(*this, high, err, item->Lines, font);
  DWORD* color = nullptr;
  if (StoreColor(item, word, color)) return ReadEquColor(high, err, *color);
  if (w == vi_basic_::kwEXPRESSION) {
    if (item->Condition != nullptr)
      return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
    return ReadEquExpression(high, err, item->Condition, qk_def::vtBoolean);
  }
  // A data element receiving the item's result, and its condition.
  if (item->Condition != nullptr) {
    // The item already has its condition, so this word cannot start another. The check only
    // chooses the message: a valid data element name reports a second definition, anything else an
    // unknown identifier.
    if (CheckDataElementName2(kWordHigh, word))
      return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
    return Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
  }
  DWORD type = 0;
  // Fills the output reference, the condition and the index expression in one step. If the type
  // then turns out not to be boolean, they already hang on the item and ReadItem's failure path
  // frees them.
  if (!ReadDataElementEquExpression(high, err, kWordHigh, word, item->Output, item->Condition, item->IndexExpr, type))
    return false;
  if (type != qk_def::vtBoolean)
    return Refuse(high, err, qk_err::High(qk_err_::_Type_mismatch), qk_err_::_Type_mismatch);
  return true;
}

// --- Sizing ----------------------------------------------------------------------------------------

void CMultiLabel::CalcItemSizes(const view::TRect& rect) {
  // The frame takes this many pixels on each side, hence the 2 * a in every size below.
  const INT a = std::abs(Frame);
  // Text is measured when the size was not given, or when fixed_size asks for a rectangle that
  // suits the items. Otherwise the rectangle comes from the section and measuring the width is
  // skipped.
  const bool measured = !ExplicitSize || (InstrumentOptions & qk_vinst::ioFixedSize);
  // A text item of a vertical direction lies across: its size is kept
  // with width and height exchanged, so that the rectangle holds the
  // lines along its height.
  const bool vertical = IsVertical(Direction);
  // largestText is kept as width along the lines and height across them, also for vertical text.
  // The exchange for the rectangle happens once, at the end.
  qk_vinst::TPoint largestIcon{0, 0}, largestText{0, 0};
  bool allIcons = true;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CMultiLabelItem*>(e);
    if (item->Lines.IsEmpty()) {
      const qk_vinst::TPoint icon = IconSize(item->Icon);
      item->Size = {icon.x + 2 * a, icon.y + 2 * a};
      largestIcon = {std::max(largestIcon.x, item->Size.x), std::max(largestIcon.y, item->Size.y)};
      continue;
    }
    allIcons = false;
    INT widest = 0, height = 0;
    for (vlist::CListElem* l = item->Lines.first; l != nullptr; l = l->next) {
      auto* line = static_cast<vi_basic::CTextListElem*>(l);
      // One is taken off TextSize to leave out the end of the text. The test for zero is needed
      // because the type is unsigned and 0 - 1 would become a huge count.
      const DWORD count = line->TextSize != 0 ? line->TextSize - 1 : 0;
      widest = measured ? std::max(widest, vgr::GetTextW2(line->Font, count, line->Text)) : Rect.w;
      height += vgr::GetTextD(line->Font);
    }
    const INT width = widest + 2 * a + kItemLinesMargin;
    item->Size = {width, height + 2 * a};
    // The rectangle holds the frame across as it does along the lines:
    // without the frame's room the item's last line would be cut.
    largestText = {std::max(largestText.x, item->Size.x), std::max(largestText.y, item->Size.y)};
    if (vertical && measured) item->Size = {item->Size.y, item->Size.x};
  }
  view::TRect r = rect;
  if (Items.first != nullptr) {
    // PaintView shows the first item as long as none is selected, so its size is the one
    // SelectItem has to compare with first.
    CurrentSize = static_cast<CMultiLabelItem*>(Items.first)->Size;
    ContentSize = CurrentSize;
  } else {
    // Without items the icon decides the size, even if the position entry gave a width and height.
    const qk_vinst::TPoint icon = IconSize(ShownItemIcon());
    r.w = icon.x + 2 * a;
    r.h = icon.y + 2 * a;
  }
  if (Items.first != nullptr && allIcons && !ExplicitSize) {
    r.w = largestIcon.x;
    r.h = largestIcon.y;
  } else if (Items.first != nullptr && measured) {
    // Continuing the example of 60 by 36, a vertical label gets a rectangle 36 wide and 60 high.
    r.w = vertical ? largestText.y : largestText.x;
    r.h = vertical ? largestText.x : largestText.y;
  }
  NewRect(r);
  // Read back from Rect and not from r, so the origin matches what NewRect really set. Action
  // compares the position expressions with this point to find out whether the view has to move.
  BaseOrigin = {Rect.x, Rect.y};
}

// --- Running ---------------------------------------------------------------------------------------

bool CMultiLabel::NeedsTiming() { return Items.first != nullptr; }

// Gives the fallback when there is no expression, so a label without position expressions compares
// equal to its base origin and never counts as moved.
bool CMultiLabel::Coordinate(qk_expr::TExprTreeRecord* expression, INT fallback, INT& out) {
  if (expression == nullptr) {
    out = fallback;
    return true;
  }
  qk_def::TValue v{};
  EvaluateExpression(expression, qk_def::vtLongReal, v);
  const bool number = v.Type == qk_def::vtLongReal;
  // The number is copied out before DoneValue ends the value.
  const double x = number ? v.LongReal : 0.0;
  qk_def::DoneValue(&v);
  // Only a finite number that a coordinate holds is converted.
  if (!number || !std::isfinite(x) || x <= double(std::numeric_limits<INT>::min()) - 1.0 ||
      x >= double(std::numeric_limits<INT>::max()) + 1.0)
    return false;
  // The conversion cuts towards zero, 12.9 to 12 and -3.7 to -3. That is why the limits above
  // reach almost one beyond the range: with 32 bits 2147483647.5 still fits, while 2147483648.0 is
  // refused. Converting a number outside the range would be undefined behaviour.
  out = INT(x);
  return true;
}

// One run of the label: position first, then the items in order, then blinking. It is reached
// through the base's activation as well as from the Update procedures.
void CMultiLabel::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  INT x = 0, y = 0;
  // A coordinate that cannot be used ends the run before any condition is evaluated, so selection,
  // outputs and events stay as they are. Y is not evaluated when X has already failed.
  if (!Coordinate(XExpr, BaseOrigin.x, x) || !Coordinate(YExpr, BaseOrigin.y, y)) return;
  const bool moved = x != BaseOrigin.x || y != BaseOrigin.y;
  if (PVOwner == nullptr) return;
  if (Items.first != nullptr) {
    bool found = false, firstTrue = false;
    // Before the first condition an item without one holds.
    BYTE result = 1;
    // position numbers all items, counted only those with a condition. With conditions on the
    // first and third of three items, the third reports 3 to OnIndex but 2 to OnIndexOutput.
    INT position = 1, counted = 1;
    for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++position) {
      auto* item = static_cast<CMultiLabelItem*>(e);
      // Items without a condition skip this block: they keep the result of the item before, call
      // no event and write no data element.
      if (item->Condition != nullptr) {
        qk_def::TValue v{};
        EvaluateExpression(item->Condition, qk_def::vtBoolean, v);
        const bool boolean = v.Type == qk_def::vtBoolean;
        result = boolean && v.Boolean ? 1 : 0;
        qk_def::DoneValue(&v);
        // A condition that gave no boolean ends the run here. The items after it, the hiding and
        // the blink condition are not touched.
        if (!boolean) return;
        if (OnIndexOutputId != -1) {
          qk_def::TValue args[kOutputArguments]{};
          qk_def::SetValueLongReal(&args[argIndex], double(counted));
          qk_def::SetValueBoolean(&args[argOutput], result);
          vi_indic::CallEvent(*this, OnIndexOutputId, args);
          // The event procedure may change its second argument, and the changed value then counts
          // for the selection, for OnIndex and for the data element. A value that is no longer
          // boolean is ignored.
          if (args[argOutput].Type == qk_def::vtBoolean) result = args[argOutput].Boolean ? 1 : 0;
          for (qk_def::TValue& a : args) qk_def::DoneValue(&a);
        }
        ++counted;
        // firstTrue lets OnIndex run at most once in a run, for the first condition that holds
        // after OnIndexOutput had its say.
        if (result && !firstTrue) {
          if (OnIndexId != -1) {
            qk_def::TValue index{};
            qk_def::SetValueLongReal(&index, double(position));
            vi_indic::CallEvent(*this, OnIndexId, &index);
            qk_def::DoneValue(&index);
          }
          firstTrue = true;
        }
        // Each item with a condition writes its own result, also after an item was chosen. Several
        // outputs can therefore be true while only one item is shown.
        if (WriteElements) {
          qk_def::TValue out{};
          qk_def::SetValueBoolean(&out, result);
          SetDataElement(item->Output, item->IndexExpr, out);
        }
      }
      // After the choice the remaining items only lose their mark. If the view paints in between,
      // an old selection further down may still be marked, but PaintView takes the first marked
      // item, which is the new one.
      if (found)
        item->Selected = 0;
      else
        SelectItem(item, x, y, moved, result != 0, found);
    }
    // No move takes place when nothing is selected. BaseOrigin keeps the old point, so the next
    // run that selects an item still sees the difference and moves the view.
    if (!found) HideForNoItem();
  } else if (moved) {
    MoveTo(x, y);
  }
  vi_indic::ApplyBlinkCondition(*this, BlinkExpr, BlinkRate);
}

void CMultiLabel::MoveTo(INT x, INT y) {
  vi_indic::OffXor(this);
  // The view moves by the difference and is not set to (x, y), so an offset between Rect and the
  // base origin is kept: with Rect.x 110, origin 100 and a new x of 130 the view goes to 140.
  MoveView(Rect.x + (x - BaseOrigin.x), Rect.y + (y - BaseOrigin.y));
  BaseOrigin = {x, y};
}

void CMultiLabel::HideForNoItem() {
  // The mark makes repeated runs without an item cheap and tells ShowAgain that the hiding was
  // done here.
  if (!HideWithoutItem || HiddenForNoItem) return;
  view::CView* shown = vi_indic::ShownView(*this);
  shown->Hide();
  shown->SetDisable(true);
  HiddenForNoItem = 1;
}

void CMultiLabel::ShowAgain() {
  // Only a view hidden by HideForNoItem is brought back; one hidden for another reason is left
  // alone.
  if (!HiddenForNoItem) return;
  HiddenForNoItem = 0;
  vi_indic::PutBack(vi_indic::ShownView(*this));
}

// Sets found but never clears it, so callers start with false and stop calling once it is true.
// Resizing, repainting and moving happen only for a selected item.
void CMultiLabel::SelectItem(CMultiLabelItem* item, INT x, INT y, bool moved, bool select, bool& found) {
  if (!select) {
    item->Selected = 0;
    return;
  }
  ShowAgain();
  found = true;
  // The item is already on show, so repainting is skipped and at most the place changes. This
  // keeps the timed runs from flickering.
  if (item->Selected) {
    if (moved) MoveTo(x, y);
    return;
  }
  item->Selected = 1;
  // With an explicit size, or when the new item is as large as the one shown before, the rectangle
  // stays and a repaint is enough.
  if (ExplicitSize || (item->Size.x == CurrentSize.x && item->Size.y == CurrentSize.y)) {
    vi_indic::RepaintInPlace(*this, Transparent != 0, true);
    if (moved) MoveTo(x, y);
  } else {
    // With fixed_size the rectangle keeps its size; it still follows the
    // position expressions, since the base origin takes the new place and
    // a view not moved now would never follow.
    const bool fixed = (InstrumentOptions & qk_vinst::ioFixedSize) != 0;
    vi_indic::Resize(*this, moved, x, y, fixed ? Rect.w : item->Size.x, fixed ? Rect.h : item->Size.y);
    // Resize has already been given the new place, so only the origin is brought up to date;
    // MoveTo would shift the view a second time.
    if (moved) BaseOrigin = {x, y};
  }
  // Stored last, because the comparison above needs the size of the item shown before.
  CurrentSize = item->Size;
}

// Selects by number without evaluating conditions or calling events, so the next Action may choose
// another item. Zero or a number beyond the list matches nothing and leads to hiding. The
// coordinates 0, 0 have no effect because moved is false.
void CMultiLabel::SetLook(DWORD number) {
  if (PVOwner == nullptr) return;
  bool found = false;
  DWORD position = 1;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++position) {
    auto* item = static_cast<CMultiLabelItem*>(e);
    if (found)
      item->Selected = 0;
    else
      SelectItem(item, 0, 0, false, position == number, found);
  }
  if (!found) HideForNoItem();
}

// Before the first run no item is marked and the answer is 0, although PaintView already shows the
// first item.
DWORD CMultiLabel::SelectedNumber() {
  DWORD position = 1;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++position)
    if (static_cast<CMultiLabelItem*>(e)->Selected) return position;
  return 0;
}

// --- Procedures ------------------------------------------------------------------------------------

DWORD CMultiLabel::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                               char* declared) {
  // The base's names go first; the own table is searched only when the base finds nothing.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  const DWORD own = FindOwnProcedure(
      kLastProcedure, [](DWORD i) { return kSignatures[i]; }, nameHigh, signature, false, sigHigh, declared);
  // The table counts from 0 and the ids from 1: GetIndex stands at 2 and becomes 3, prGetIndex.
  // The value for "not found" must pass without the addition, or it would turn into another id.
  return own == qk_vinst::kNoMethod ? own : own + 1;
}

bool CMultiLabel::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                         char* errText) {
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId == 0 || methodId > kLastProcedure) return false;
  // Update is the only procedure without parameters; the others read at least arguments[0].
  if (methodId != prUpdate && arguments == nullptr) return false;
  // Nothing between the push and the pop returns early, so the stack frame is removed on every
  // normal path. A new return has to keep this pairing.
  PushStackFrame(false);
  RunProcedure(methodId, arguments);
  PopStackFrame();
  return true;
}

void CMultiLabel::RunProcedure(DWORD id, qk_def::TValue* arguments) {
  switch (id) {
    case prSetIndex: {
      // Writes the outputs as if only this item's condition held, then shows it. Number 2 of three
      // items writes false, true, false; number 9 writes false three times and the view is hidden.
      const DWORD number = qk_expr::ValueToCard32(arguments[0]);
      DWORD position = 1;
      for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++position) {
        auto* item = static_cast<CMultiLabelItem*>(e);
        qk_def::TValue out{};
        qk_def::SetValueBoolean(&out, position == number ? 1 : 0);
        SetDataElement(item->Output, item->IndexExpr, out);
      }
      SetLook(number);
      break;
    }
    case prSetLook:
      SetLook(qk_expr::ValueToCard32(arguments[0]));
      break;
    case prGetIndex:
      qk_expr::AssignValueLongRealEx(&arguments[0], double(SelectedNumber()), this);
      break;
    // Both forms share the first two results; the rectangle form adds width and height. The
    // arguments are references that receive the values, so the longer form needs four of them.
    case prGetPosition:
    case prGetRectangle:
      qk_expr::AssignValueLongRealEx(&arguments[0], Rect.x, this);
      qk_expr::AssignValueLongRealEx(&arguments[1], Rect.y, this);
      if (id == prGetRectangle) {
        qk_expr::AssignValueLongRealEx(&arguments[2], Rect.w, this);
        qk_expr::AssignValueLongRealEx(&arguments[3], Rect.h, this);
      }
      break;
    case prUpdate:
      WriteElements = 1;
      Action(0);
      break;
    case prUpdateWrite:
      // The choice holds for this single run. It is set back to 1 afterwards so that later
      // activations write their data elements again.
      WriteElements = qk_expr::ValueToBoolean(arguments[0]) ? 1 : 0;
      Action(0);
      WriteElements = 1;
      break;
    default:
      break;
  }
}

// --- Colours and painting --------------------------------------------------------------------------

void CMultiLabel::Blink(bool on) {
  // The colour block is switched before the view is invalidated, so the following paint already
  // sees the new phase.
  CurrentColors = on ? BlinkColors : Colors;
  CInstrument::Blink(on);
  InvalidateView();
}

void CMultiLabel::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  // Both colour blocks are handed over and blink tells which one is meant. Text items with colours
  // of their own still use those in PaintItem.
  vi_indic::SetNamedColor(vi_lbl::LabelColorNames, vi_lbl::kLabelColors, Colors, BlinkColors, nameHigh, colorName,
                          blink, color);
  InvalidateView();
}

DWORD CMultiLabel::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_indic::GetNamedColor(vi_lbl::LabelColorNames, vi_lbl::kLabelColors, Colors, BlinkColors, nameHigh,
                                 colorName, blink);
}

bool CMultiLabel::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  if (kind != vi_indic::kInfoFiles) return false;
  // index counts all items from 0, text items included, so it matches the list and not the number
  // of icons. An index past the end answers false.
  DWORD position = 0;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++position)
    if (position == index) return vi_indic::CopyFileNameInfo(static_cast<CMultiLabelItem*>(e)->IconFile, capacity, out);
  return false;
}

void CMultiLabel::PaintView() {
  CMultiLabelItem* shown = nullptr;
  for (vlist::CListElem* e = Items.first; e != nullptr && shown == nullptr; e = e->next)
    if (static_cast<CMultiLabelItem*>(e)->Selected) shown = static_cast<CMultiLabelItem*>(e);
  // Nothing is selected before the first run, so the first item stands in for it.
  if (shown == nullptr) shown = static_cast<CMultiLabelItem*>(Items.first);
  if (shown != nullptr) {
    PaintItem(shown);
    return;
  }
  vi_indic::CPaintContext context;
  vgr::SetGCPaperColor(CurrentColors[vi_lbl::lcPaper]);
  if (!Transparent || TransparencyDisabled()) vgr::Rectangle(0, 0, Rect.w, Rect.h);
  const qk_vinst::TPoint icon = IconSize(ShownItemIcon());
  // The icon is centred: in a rectangle 60 wide an icon of 40 starts at 10.
  vgr::PutIcon((Rect.w - icon.x) / 2 + PaintOffset.x, (Rect.h - icon.y) / 2 + PaintOffset.y, ShownItemIcon());
}

void CMultiLabel::PaintItem(CMultiLabelItem* item) {
  vi_indic::CPaintContext context;
  const INT a = std::abs(Frame);
  const bool opaque = !Transparent || TransparencyDisabled();
  // The phase is read from the pointer set by Blink, so the item's normal or blink colours always
  // go with the instrument's block in use.
  const bool blinkPhase = CurrentColors == BlinkColors;
  DWORD paper = CurrentColors[vi_lbl::lcPaper];
  if (item->Lines.IsEmpty()) {
    // An icon item takes its paper from the instrument; the item's own colours are used for text
    // only.
    vi_lbl::PaintTextFrame(Frame, paper, CurrentColors[vi_lbl::lcTopShadow], CurrentColors[vi_lbl::lcBottomShadow],
                           opaque, Rect.w, Rect.h);
    const qk_vinst::TPoint icon = IconSize(item->Icon);
    vgr::PutIcon((Rect.w - icon.x) / 2 + PaintOffset.x, (Rect.h - icon.y) / 2 + PaintOffset.y, item->Icon);
    return;
  }
  DWORD ink = CurrentColors[vi_lbl::lcInk];
  if (!blinkPhase) {
    // A colour equal to its default counts as not set, so the instrument's colour stays in force,
    // also when the default was written out in the section.
    if (item->Paper != kItemPaper) paper = item->Paper;
    if (item->Ink != kItemInk) ink = item->Ink;
  } else {
    if (item->BlinkPaper != kItemBlinkPaper) paper = item->BlinkPaper;
    if (item->BlinkInk != kItemBlinkInk) ink = item->BlinkInk;
  }
  vgr::SetGCTextColor(ink);
  vi_lbl::PaintTextFrame(Frame, paper, CurrentColors[vi_lbl::lcTopShadow], CurrentColors[vi_lbl::lcBottomShadow],
                         opaque, Rect.w, Rect.h);
  INT widest = 0, height = 0;
  vi_indic::MeasureTextLines(item->Lines, widest, height);
  (void)widest;
  // The direction in which the lines are stacked: the width for vertical text, the height
  // otherwise.
  const INT across = IsVertical(Direction) ? Rect.w : Rect.h;
  // Centres the block of lines inside the frame. With 100 across, a border of 2 and lines of 32 in
  // all it starts at 2 + (100 - 36) / 2 = 34. If the lines need more than there is, the start
  // becomes negative and both ends are cut alike.
  const INT start = a + (across - (height + 2 * a)) / 2 + PaintOffset.x;
  vi_lbl::PaintTextLines(item->Lines, Justify, Direction, a, start, PaintOffset.x, Rect.w, Rect.h);
}

// --- Description -----------------------------------------------------------------------------------

void CMultiLabel::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  switch (part) {
    case vi_indic::kMainPart: {
      DescribeKeywordEquExpression(e, TextHigh(vi_basic_::kwBLINK), vi_basic_::kwBLINK, TextHigh(vi_basic_::kwBLINKc),
                                   vi_basic_::kwBLINKc, BlinkExpr);
      DescribeBlinkRate(e, TextHigh(vi_basic_::kwBLINK_RATEc), vi_basic_::kwBLINK_RATEc, BlinkRate);
      DescribeKeywordEquExpression(e, TextHigh(vi_basic_::kwX_POSITION), vi_basic_::kwX_POSITION,
                                   TextHigh(vi_basic_::kwX_POSITIONc), vi_basic_::kwX_POSITIONc, XExpr);
      DescribeKeywordEquExpression(e, TextHigh(vi_basic_::kwY_POSITION), vi_basic_::kwY_POSITION,
                                   TextHigh(vi_basic_::kwY_POSITIONc), vi_basic_::kwY_POSITIONc, YExpr);
      DescribeKeywordEquInteger(e, TextHigh(vi_basic_::kwFRAME), vi_basic_::kwFRAME, TextHigh(vi_basic_::kwFRAMEc),
                                vi_basic_::kwFRAMEc, Frame != 0, Frame, DWORD(FrameConst));
      DescribeFlag(e, TextHigh(vi_basic_::kwTRANSPARENT), vi_basic_::kwTRANSPARENT,
                   TextHigh(vi_basic_::kwTRANSPARENTc), vi_basic_::kwTRANSPARENTc, Transparent != 0);
      DescribeFlag(e, TextHigh(vi_basic_::kwFIXED_SIZE), vi_basic_::kwFIXED_SIZE, TextHigh(vi_basic_::kwFIXED_SIZEc),
                   vi_basic_::kwFIXED_SIZEc, (InstrumentOptions & qk_vinst::ioFixedSize) != 0);
      DescribeKeywordEquIdentifier(e, TextHigh(vi_basic_::kwJUSTIFY), vi_basic_::kwJUSTIFY,
                                   TextHigh(vi_basic_::kwJUSTIFYc), vi_basic_::kwJUSTIFYc, Justify != vi_lbl::jsLeft,
                                   Justify, TextHigh(vi_lbl::kJustifyChoices), vi_lbl::kJustifyChoices);
      DescribeKeywordEquIdentifier(e, TextHigh(vi_basic_::kwTEXT_DIRECTION), vi_basic_::kwTEXT_DIRECTION,
                                   TextHigh(vi_basic_::kwTEXT_DIRECTIONc), vi_basic_::kwTEXT_DIRECTIONc,
                                   Direction != vi_lbl::tdNormal, Direction, TextHigh(vi_lbl::kDirectionChoices),
                                   vi_lbl::kDirectionChoices);
      if (Items.first == nullptr) {
        // Without items one empty group is still offered, and the null pointer makes the item part
        // describe it with default values.
        describedItem_ = nullptr;
        Rule(qk_desc::stBlock, kItemPart, TextHigh(vi_basic_::kwITEM), vi_basic_::kwITEM, TextHigh(vi_basic_::kwITEMc),
             vi_basic_::kwITEMc, vi_indic::kEmptyItemAttributes, qk_desc::eaNone, 0, "", nullptr, e);
      }
      for (vlist::CListElem* l = Items.first; l != nullptr; l = l->next) {
        // Must be set before Rule, since the item part knows its item only through this field.
        describedItem_ = static_cast<CMultiLabelItem*>(l);
        Rule(qk_desc::stBlock, kItemPart, TextHigh(vi_basic_::kwITEM), vi_basic_::kwITEM, TextHigh(vi_basic_::kwITEMc),
             vi_basic_::kwITEMc, l == Items.first ? vi_indic::kFirstItemAttributes : vi_indic::kFurtherItemAttributes,
             qk_desc::eaNone, 0, "", nullptr, e);
      }
      // Cleared so that no pointer to an item stays behind that a later Reset would free.
      describedItem_ = nullptr;
      vi_lbl::DescribeLabelColorGroups(*this, e, Colors, BlinkColors);
      break;
    }
    case vi_indic::kColorsPart:
    case vi_indic::kBlinkColorsPart:
      vi_lbl::DescribeLabelColorBlock(*this, e, part == vi_indic::kBlinkColorsPart ? BlinkColors : Colors,
                                      part == vi_indic::kBlinkColorsPart ? vi_lbl::LabelBlinkColors
                                                                         : vi_lbl::LabelColors);
      break;
    case kItemPart: {
      // Stands in when no item is given, so the entries below can read their defaults without
      // testing for null.
      CMultiLabelItem empty;
      CMultiLabelItem& item = describedItem_ != nullptr ? *describedItem_ : empty;
      DescribeKeywordDataElementEquExpression(e, TextHigh(vi_basic_::kwEXPRESSION), vi_basic_::kwEXPRESSION,
                                              TextHigh(vi_basic_::kwEXPRESSIONc), vi_basic_::kwEXPRESSIONc,
                                              item.Output, item.IndexExpr, vi_indic::kElementEntryAttributes,
                                              item.Condition);
      DescribeKeywordEquIcon(e, TextHigh(vi_basic_::kwICON), vi_basic_::kwICON, TextHigh(vi_basic_::kwICONc),
                             vi_basic_::kwICONc, vi_indic::kIconFileHigh, item.IconFile, DWORD(item.IconConst));
      // The lines may belong to the local empty item, so this pointer must not outlive the block;
      // it is set back to null before leaving.
      describedLines_ = &item.Lines;
      Rule(qk_desc::stBlock, vi_lbl::kTextListPart, TextHigh(vi_basic_::kwTEXT_LIST), vi_basic_::kwTEXT_LIST,
           TextHigh(vi_basic_::kwTEXT_LISTc), vi_basic_::kwTEXT_LISTc, item.Lines.IsEmpty() ? 0 : qk_vinst::rfDefined,
           qk_desc::eaNone, 0, "", nullptr, e);
      const char* const hints[] = {vi_basic_::kwPAPERc, vi_basic_::kwINKc, vi_basic_::kwBLINK_PAPERc,
                                   vi_basic_::kwBLINK_INKc};
      const DWORD colors[] = {item.Paper, item.Ink, item.BlinkPaper, item.BlinkInk};
      // The same constants decide in PaintItem whether a colour counts as set, so the inspector
      // and the painting agree on what a default is.
      const DWORD defaults[] = {kItemPaper, kItemInk, kItemBlinkPaper, kItemBlinkInk};
      for (DWORD i = 0; i < std::size(kItemColorNames); ++i)
        DescribeKeywordEquColor(e, TextHigh(kItemColorNames[i]), kItemColorNames[i], TextHigh(hints[i]), hints[i],
                                colors[i], defaults[i]);
      describedLines_ = nullptr;
      break;
    }
    case vi_lbl::kTextListPart: {
      vlist::CList none;
      // Without a list from the item part an empty one is described. describedLine_ is handed over
      // so that the line part below can find the line it has to describe.
      vi_indic::DescribeLineItems(*this, e, describedLines_ != nullptr ? *describedLines_ : none, vi_lbl::kLinePart,
                                  describedLine_);
      break;
    }
    case vi_lbl::kLinePart:
      vi_indic::DescribeLine(*this, e, describedLine_);
      break;
    default:
      break;
  }
}

void CMultiLabel::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  vi_indic::DescribeEvent(e, flags, OnIndexId, kOnIndex, kOnIndexNames);
  vi_indic::DescribeEvent(e, flags, OnIndexOutputId, kOnIndexOutput, kOnIndexOutputNames);
  if (e == nullptr || !(flags & qk_vinst::dpMethods)) return;
  for (DWORD i = 0; i < kAnnouncedProcedures; ++i)
    e->Signature(true, qk_desc::pekMethod, TextHigh(kSignatures[i]), kSignatures[i], TextHigh(kItemIndexNames),
                 kItemIndexNames);
}

qk_vinst::CInstrument* MakeMultiLabel() {
  // Must come before the constructor, whose Reset copies the colour tables of vi_lbl into the new
  // instrument.
  Init_();
  return new CMultiLabel;
}

void Init_() {
  // The counter makes repeated calls harmless: only the first one goes on to vi_lbl, so every
  // maker may call Init_ without asking.
  static int runs = 0;
  if (runs++ != 0) return;
  vi_lbl::Init_();
}

}  // namespace vi_mlbl
