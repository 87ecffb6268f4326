// The recipe's views (vi_rcp/recipe.h): the form's edit and number boxes
// with the recipe's contexts, the status bar of its window, and the go-to
// and find dialogs.
#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_err/record.h"
#include "qk_main/core.h"
#include "qk_serv/run_messages.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "utilkit/rect.h"
#include "vi_frame/reading.h"
#include "vi_rcp/recipe.h"
#include "views/vgr.h"
#include "views/vmsg.h"

namespace vi_rcp {

namespace {

using vi_frame::TextHigh;

constexpr std::uint32_t kStatusContext = 16;
constexpr INT kStatusPadding = 16;
constexpr INT kStatusTextX = 8;
// The left field is made wide enough for this text and does not grow later, however long the shown
// numbers become.
constexpr char kWidestRecordText[] = "999999:999999";

}  // namespace

// --- The edit and number boxes -----------------------------------------------------------------

void CRecipeNumberBox::Init(const view::TRect& rect, DWORD places) {
  // The limits are both 0 until SetRange is called. A SetValue or GetValue before that clamps any
  // number to 0, so SetRange has to come first.
  vcont::CCountBox::Init(rect, kTextHigh, "");
  decimals = std::min(places, kMostDecimals);
}

// Writes value into the box's text with the set number of decimals. UpdateText later reads that
// same text back, so the digits not shown are lost then: with two decimals, 1.23456 comes back as
// 1.23.
void CRecipeNumberBox::ShowValue() {
  // A zero byte past the room: a number cut to it stays terminated.
  char text[kTextHigh + 2] = {};
  bool ok = true;
  rtbase::FixLngRealToStr(INT(decimals), value, kTextHigh, text, ok);
  SetText(text);
  InvalidateView();
}

void CRecipeNumberBox::SetRange(double x, double stepBy, double low, double high, bool wrapRound) {
  // The value is fitted to the new range, not to the old one: 150 with the range 0 to 100 becomes
  // 100.
  value = x < low ? low : x > high ? high : x;
  ShowValue();
  step = stepBy;
  minimum = low;
  maximum = high;
  wrap = wrapRound ? 1 : 0;
  ShowValue();
}

void CRecipeNumberBox::SetValue(double x) {
  // std::clamp is undefined when its low bound exceeds the high one, so the upper bound is raised
  // to minimum first. A reversed range of 10 to 5 then gives 10.
  value = std::clamp(x, minimum, std::max(minimum, maximum));
  ShowValue();
}

double CRecipeNumberBox::GetValue() {
  // Text typed but not yet taken over counts, so the caller need not wait for the box to lose the
  // focus.
  UpdateText();
  return value;
}

void CRecipeNumberBox::UpdateText() {
  std::string text = Text();
  if (text.size() > kTextHigh) text.resize(kTextHigh);
  // StrToReal takes the last index of the text, size less one. An empty text must not get that
  // far, as the subtraction would wrap round to a huge number.
  bool ok = !text.empty();
  const double x = ok ? rtbase::StrToReal(DWORD(text.size() - 1), text.c_str(), ok) : 0.0;
  if (ok) {
    // With the range 0 to 100, a typed 250 is kept as 100. A text that is no number skips this
    // block, and ShowValue then puts the previous value back.
    const double kept = std::clamp(x, minimum, std::max(minimum, maximum));
    if (kept != value) value = kept;
  }
  ShowValue();
}

void CRecipeNumberBox::StepUp() {
  if (!Enabled()) return;
  // Typed text is taken over first, so the step starts from what the operator sees and not from an
  // older value.
  UpdateText();
  // With a value of 95, a step of 10 and a maximum of 100, the box stays at 95, or goes to minimum
  // when wrap is set. The excess of 5 is not carried over.
  if (value + step > maximum) {
    if (!wrap) return;
    value = minimum;
  } else {
    value += step;
  }
  ShowValue();
  // The base's step runs only after value and text have changed. A step stopped at the limit
  // returns earlier and does not reach it.
  vcont::CCountBox::StepUp();
}

void CRecipeNumberBox::StepDown() {
  if (!Enabled()) return;
  UpdateText();
  // Mirrors StepUp: 5 less a step of 10 falls below 0, so the box stays at 5 or wraps to maximum.
  if (value - step < minimum) {
    if (!wrap) return;
    value = maximum;
  } else {
    value -= step;
  }
  ShowValue();
  vcont::CCountBox::StepDown();
}

// --- The status bar ----------------------------------------------------------------------------

void CRecipeStatusBar::Init(const view::TRect& rect, const vi_arxb::CDBFTable* records, const char* file) {
  // Only the pointers are kept, and the texts are made anew at each painting. The table and the
  // file name must therefore outlive the bar, and a change shows at its next repaint.
  table = records;
  dataFile = file;
  GCKind = kStatusContext;
  vgr::TGContext* gc = GetPGContext(kStatusContext);
  // PaintView chooses its font by the same rule. If the two differed, the width measured here
  // would not fit the text drawn there.
  const vgr::HFONT font = gc != nullptr && gc->Font != nullptr ? gc->Font : vgr::DefaultFont();
  fieldWidth = vgr::GetTextW(font, TextHigh(kWidestRecordText), kWidestRecordText) + kStatusPadding;
  // The caller's height is ignored: the bar is as high as the font plus 2, since PaintView draws
  // its text from y 1.
  view::CView::Init({rect.x, rect.y, rect.w, vgr::GetTextD(font) + 2});
}

std::string CRecipeStatusBar::RecordText() const {
  const DWORD current = table != nullptr ? table->GetRecordNumber() : 0;
  const DWORD count = table != nullptr ? table->GetRecordCount() : 0;
  return std::to_string(current) + ":" + std::to_string(count);
}

std::string CRecipeStatusBar::FileNameText() const {
  if (dataFile == nullptr) return "";
  const std::string path(dataFile, ::strnlen(dataFile, kDateHigh));
  // A name without a separator is used whole, and a path ending in one gives an empty name, which
  // PaintView does not draw.
  const std::size_t cut = path.find_last_of("\\/");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (name.size() > 31) name.resize(31);
  return name;
}

void CRecipeStatusBar::PaintView() {
  vgr::TGContext* gc = GetPGContext(kStatusContext);
  if (gc != nullptr) vgr::SetGContext(gc);
  const vgr::HFONT font = gc != nullptr && gc->Font != nullptr ? gc->Font : vgr::DefaultFont();
  vgr::SetGCTextJustify(vgr::tjLeft | vgr::tjTop);
  const std::string record = RecordText();
  vgr::BorderFrame(0, 0, fieldWidth, Rect.h, 1, 5);
  // RecordText is never empty, being "0:0" at the least without a table, so size less one cannot
  // wrap round here. The file name can be empty and is tested before it is drawn.
  const INT w = vgr::GetTextW(font, DWORD(record.size() - 1), record.c_str());
  // Centres the text in the left field: a width of 100 and a text of 40 start it at 30.
  vgr::OutTextXY((fieldWidth - w) / 2, 1, DWORD(record.size() - 1), record.c_str());
  vgr::BorderFrame(fieldWidth, 0, Rect.w - fieldWidth, Rect.h, 1, 5);
  const std::string name = FileNameText();
  if (!name.empty()) vgr::OutTextXY(fieldWidth + kStatusTextX, 1, DWORD(name.size() - 1), name.c_str());
}

// --- The dialogs -------------------------------------------------------------------------------

namespace {

using namespace qk::literals;

constexpr std::uint32_t kDialogStyle = 0xB03;
constexpr DWORD kDialogTextHigh = 255;

QK_RECORD(_GoToTitle, "Jdi na");
QK_RECORD(_GoToRecipeNumber, "Číslo receptury");
QK_RECORD(_GoToFirst, "První");
QK_RECORD(_GoToLast, "Poslední");
QK_RECORD(_FindTitle, "Vyhledat");
QK_RECORD(_FindItem, "Položka");
QK_RECORD(_FindValue, "Hodnota");
QK_RECORD(_FindIgnoreCase, "Ignorovat velikost");
QK_RECORD(_FindSubStr, "Vyhledat podřetězec");

const char kRecipeSection[] = "recipe";
const char kCommonSection[] = "common";

// Looks the key up in the section the shared scanner stands in, with standard handed along as the
// text to fall back on. DialogSection has to be called before it, and the same holds for
// DialogHot.
std::string DialogText(const char* key, const char* standard) {
  return qk_main::RunMsgScanner.GetKeyPMsg(TextHigh(key), key, TextHigh(standard), standard);
}

INT DialogHot(const char* key, DWORD standard) {
  return INT(qk_main::RunMsgScanner.GetKeyHotPos(TextHigh(key), key, standard));
}

// The section is a state of the one scanner in qk_main and stays set until the next call, so code
// that switches it for a while has to switch it back.
void DialogSection(const char* section) { qk_main::RunMsgScanner.Scanner.SetSection(TextHigh(section), section); }

// Works on copies because ScaleToDisplay changes its arguments in place, taking a horizontal and a
// vertical value at a time.
view::TRect Scaled(INT x, INT y, INT w, INT h) {
  INT sx = x, sy = y, sw = w, sh = h;
  utilkit::ScaleToDisplay(sx, sy);
  utilkit::ScaleToDisplay(sw, sh);
  return {sx, sy, sw, sh};
}

// The dialog's window made of the given client size (design units): its
// controls are placed in the client area, so the title bar and the frame
// come on top of it.
void InitDialogWindow(vwin::CWindow& dialog, INT x, INT y, INT w, INT h, const std::string& title) {
  // Only the size is in design units; x and y are used as they come.
  utilkit::ScaleToDisplay(w, h);
  dialog.vwin::CWindow::Init({x, y, w, h}, kDialogStyle, title.c_str());
  std::int32_t cw = 0, ch = 0;
  dialog.GetClientSize(cw, ch);
  // The window is first made with the wanted client size as its outer size, then grown by what the
  // frame took. If a window 310 wide has a client area of 304, it becomes 316 wide.
  dialog.NewRect({x, y, w + (w - cw), h + (h - ch)});
}

// A button of a dialog (owned by the dialog's node, ended with it).
vcont::CButton* AddButton(vwin::CWindow& dialog, INT x, INT y, INT w, const std::string& text, INT hot,
                          std::uint32_t command, bool isDefault) {
  auto* b = new vcont::CButton;
  b->Init(Scaled(x, y, w, 24), text.c_str(), command, isDefault);
  b->SetHotPos(hot);
  // Makes the dialog the receiver of the button's command, which is how cmGoToFirst and cmGoToLast
  // reach CRecipeGoToDialog::ReceiveEvent.
  b->Receiver = &dialog;
  dialog.Register(b);
  return b;
}

void AddOkCancel(vwin::CWindow& dialog) {
  // The two button texts are kept in the common section, so the scanner is moved there and then
  // back to the recipe's section, where both dialogs read their other texts.
  DialogSection(kCommonSection);
  AddButton(dialog, 220, 6, 80, DialogText("_OK", vmsg_::_OK), DialogHot("_OKP", 0), vcore::cmOK, true);
  AddButton(dialog, 220, 40, 80, DialogText("_Cancel", vmsg_::_Cancel), DialogHot("_CancelP", 0), vcore::cmCancel,
            false);
  DialogSection(kRecipeSection);
}

vcont::CSelectableText* AddLabel(vwin::CWindow& dialog, INT x, INT y, const std::string& text, INT hot,
                                 view::CView* control) {
  auto* label = new vcont::CSelectableText;
  // Only the position is scaled. The width and height are measured from the text in the default
  // font, so a longer text from the scanner widens its label.
  view::TRect r = Scaled(x, y, 0, 0);
  r.w = vgr::GetTextW(vgr::DefaultFont(), DWORD(text.size()), text.c_str()) + 4;
  r.h = vgr::GetTextD(vgr::DefaultFont());
  label->Init(r, text.c_str(), control);
  label->SetHotPos(hot);
  dialog.Register(label);
  return label;
}

// The close request becomes Cancel.
bool CloseToCancel(vwin::CWindow& dialog, vcore::TEvent* event) {
  // False leaves the event untouched, for the caller to pass on to the base. True means it has
  // been dealt with and the caller must stop there.
  if (event == nullptr || (event->Kind & vcore::evAnyCommand) == 0 || event->Code != vcore::cmClose) return false;
  dialog.StopEvent(event);
  vcore::TEvent cancel;
  cancel.Kind = vcore::evBroadcast;
  cancel.Code = vcore::cmCancel;
  // The qualified call goes straight to the window's own handling and not back through the
  // dialog's override.
  dialog.vwin::CWindow::ReceiveEvent(&cancel);
  return true;
}

std::uint32_t RunDialog(vwin::CWindow& dialog) {
  std::uint32_t answer = 0;
  // The qualified name matters: both dialogs override Exec and call RunDialog from it, so a
  // virtual call here would recurse without end. The loop runs the window again when it ends with
  // any answer other than OK or Cancel.
  do answer = dialog.vwin::CWindow::Exec();
  while (answer != vcore::cmOK && answer != vcore::cmCancel);
  return answer;
}

}  // namespace

void CRecipeGoToDialog::Init(INT x, INT y, DWORD* recordNumber) {
  number = recordNumber;
  // Kept apart from *number because Exec overwrites that on OK, while the Last button needs the
  // count.
  recordCount = *recordNumber;
  DialogSection(kRecipeSection);
  InitDialogWindow(*this, x, y, 310, 77, DialogText("_GoToTitle", _GoToTitle));
  numberBox = new vcont::CIntegerCountBox;
  // The upper limit is at least 1, so an empty table does not give the box a range of 1 to 0.
  numberBox->Init(Scaled(110, 13, 90, 24), 1, 1, INT(std::max<DWORD>(recordCount, 1)), 1);
  numberBox->SetMask("#####");
  Register(numberBox);
  AddLabel(*this, 15, 16, DialogText("_GoToRecipeNumber", _GoToRecipeNumber), DialogHot("_GoToRecipeNumberP", 0),
           numberBox);
  AddButton(*this, 10, 40, 95, DialogText("_GoToFirst", _GoToFirst), DialogHot("_GoToFirstP", 0), cmGoToFirst,
            false);
  AddButton(*this, 110, 40, 95, DialogText("_GoToLast", _GoToLast), DialogHot("_GoToLastP", 2), cmGoToLast, false);
  AddOkCancel(*this);
}

void CRecipeGoToDialog::ReceiveEvent(vcore::TEvent* event) {
  if (CloseToCancel(*this, event)) return;
  // First and Last only put their number into the box; the dialog stays open until OK or Cancel.
  // While there is no box yet, these commands go on to the base.
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0 &&
      (event->Code == cmGoToFirst || event->Code == cmGoToLast) && numberBox != nullptr) {
    numberBox->SetValue(event->Code == cmGoToFirst ? 1 : INT(recordCount));
    StopEvent(event);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CRecipeGoToDialog::Exec() {
  const std::uint32_t answer = RunDialog(*this);
  // After Cancel *number still holds the record count it came in with, so the caller has to look
  // at the answer before using it as a record number.
  if (answer == vcore::cmOK && numberBox != nullptr && number != nullptr) *number = DWORD(numberBox->GetValue());
  return answer;
}

// The pointers are kept and written to in Exec, so the caller's buffers must live until then. item
// needs room for 64 characters and text for 256, the closing zero included.
void CRecipeFindDialog::Init(INT x, INT y, vlist::CList& items, char* item, char* text, bool* ignore, bool* sub) {
  itemText = item;
  value = text;
  ignoreCase = ignore;
  substring = sub;
  DialogSection(kRecipeSection);
  InitDialogWindow(*this, x, y, 310, 110, DialogText("_FindTitle", _FindTitle));
  itemBox = new vcont::CComboBox;
  itemBox->Init(Scaled(70, 10, 140, 24));
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    const auto* i = static_cast<const CRecipeItem*>(e);
    // An item is offered by its label, or by its name when it has none. The chosen text may thus
    // be either, and whoever looks the item up must compare it by the same rule.
    itemBox->AddString(i->labelText[0] != '\0' ? i->labelText : i->name);
  }
  itemBox->SetSelIndex(1);
  Register(itemBox);
  AddLabel(*this, 15, 13, DialogText("_FindItem", _FindItem), DialogHot("_FindItemP", 0), itemBox);
  // Empties the caller's buffer at once, to agree with the empty box. After Cancel value is
  // therefore empty, while the item text and the two options are as they were.
  value[0] = '\0';
  valueBox = new vcont::CEditBox;
  valueBox->Init(Scaled(71, 35, 140, 24), kValueHigh, "");
  Register(valueBox);
  AddLabel(*this, 15, 39, DialogText("_FindValue", _FindValue), DialogHot("_FindValueP", 0), valueBox);
  ignoreCaseBox = new vcont::CCheckBox;
  ignoreCaseBox->Init(Scaled(10, 60, 0, 0), DialogText("_FindIgnoreCase", _FindIgnoreCase).c_str(), false);
  ignoreCaseBox->SetHotPos(DialogHot("_FindIgnoreCaseP", 0));
  Register(ignoreCaseBox);
  substringBox = new vcont::CCheckBox;
  substringBox->Init(Scaled(10, 80, 0, 0), DialogText("_FindSubStr", _FindSubStr).c_str(), false);
  substringBox->SetHotPos(DialogHot("_FindSubStrP", 0));
  Register(substringBox);
  AddOkCancel(*this);
}

void CRecipeFindDialog::ReceiveEvent(vcore::TEvent* event) {
  if (CloseToCancel(*this, event)) return;
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CRecipeFindDialog::Exec() {
  const std::uint32_t answer = RunDialog(*this);
  if (answer != vcore::cmOK) return answer;
  const std::string item = itemBox->GetText();
  // StrAssign takes the last index of the source: 4 for a text of 5 characters. For an empty text
  // the maximum gives 0, where the closing zero stands, instead of a wrapped huge index.
  rtbase::StrAssign(kLabelHigh, itemText, DWORD(std::max<std::size_t>(item.size(), 1) - 1), item.c_str());
  itemText[kLabelHigh] = '\0';
  const std::string text = valueBox->Text();
  rtbase::StrAssign(kValueHigh, value, DWORD(std::max<std::size_t>(text.size(), 1) - 1), text.c_str());
  // Closes the text even when it fills the whole buffer.
  value[kValueHigh] = '\0';
  *ignoreCase = ignoreCaseBox->Checked();
  *substring = substringBox->Checked();
  return answer;
}

}  // namespace vi_rcp
