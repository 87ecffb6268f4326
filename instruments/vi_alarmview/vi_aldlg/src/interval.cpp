// The inspector's cell of a duration (vi_aldlg/interval.h).
#include "vi_aldlg/interval.h"

#include <cctype>
#include <cstring>
#include <string>

#include "qk_tool/literals.h"
#include "rtbase/str.h"
#include "vchtool/duration.h"
#include "vi_aldlg/content.h"

namespace vi_aldlg {

namespace {

// The combo box grows with the cell's width and height.
constexpr std::uint32_t kIntervalComboResize = view::rsRight | view::rsBottom;

// Null is copied as an empty string; otherwise at most fromHigh characters of the source are
// considered.
void CopyIntervalText(DWORD high, char* to, DWORD fromHigh, const char* from) {
  rtbase::StrAssign(high, to, from != nullptr ? rtbase::StrLength(fromHigh, from) : 0, from != nullptr ? from : "");
}

// Empty text is not a number, so no unit is added to it. The cast is needed because isdigit is
// undefined for negative char values.
bool IsBareNumber(const char* text) {
  if (text[0] == 0) return false;
  for (const char* c = text; *c != 0; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
  return true;
}

}  // namespace

// Compares the parsed days, hours, minutes and seconds, so texts that differ only in spelling are
// equal. The zeros set beforehand make a field the parser leaves alone compare as 0.
bool SameDuration(const char* a, const char* b) {
  int d1 = 0, h1 = 0, m1 = 0, s1 = 0, d2 = 0, h2 = 0, m2 = 0, s2 = 0;
  vchtool::ParseDuration(a, d1, h1, m1, s1);
  vchtool::ParseDuration(b, d2, h2, m2, s2);
  return d1 == d2 && h1 == h2 && m1 == m2 && s1 == s2;
}

CIntervalCellEdit::CIntervalCellEdit() {
  // Not of the pop-up kind: the combo box's drop-down is the cell's pane.
  Options = 0;
}

CIntervalCellEdit::~CIntervalCellEdit() { delete Combo; }

void CIntervalCellEdit::Init(DWORD keyHigh, const char* key, DWORD hintHigh, const char* hint, DWORD valueHigh,
                             const char* value, DWORD defaultHigh, const char* defaultText) {
  CopyIntervalText(kIntervalTextHigh, Key, keyHigh, key);
  CopyIntervalText(kIntervalTextHigh, Hint, hintHigh, hint);
  CopyIntervalText(kIntervalTextHigh, Value, valueHigh, value);
  CopyIntervalText(kIntervalTextHigh, DefaultText, defaultHigh, defaultText);
  // Without the pop-up option the base makes no pop-up box.
  qk_sdi::CCellEditPane::Init(vcore::TRect{0, 0, kIntervalCellWidth, 0}, 0, "", false);
  Combo = new vi_dlg::CDurationCombo;
  // A height set before Init wins over the default; -1 means that none was set.
  Combo->Init(this, vcore::TRect{0, 0, Rect.w, Height != -1 ? Height : kIntervalComboHeight}, Hint, Value,
              DefaultText);
  Register(Combo);
  Combo->ShowText();
  NewRect(vcore::TRect{Rect.x, Rect.y, Rect.w, Combo->Rect.h});
  Combo->Resize = kIntervalComboResize;
}

void CIntervalCellEdit::Done() {
  DisposeCellCombo(*this, Combo);
  qk_sdi::CCellEditPane::Done();
}

// Compares the text shown now with the stored value, so a change counts before it is taken and is
// undone by typing the old duration again.
BOOLEAN CIntervalCellEdit::IsModified() {
  if (Combo != nullptr) {
    char shown[kIntervalTextHigh + 1] = {};
    Combo->GetText(kIntervalTextHigh, shown);
    Modified = !SameDuration(shown, Value);
  }
  return Modified;
}

// The clone gets the stored value, not text still being edited.
void CIntervalCellEdit::CreateClone(qk_sdi::CEditPane*& pane) {
  auto* clone = new CIntervalCellEdit;
  clone->Init(kIntervalTextHigh, Key, kIntervalTextHigh, Hint, kIntervalTextHigh, Value, kIntervalTextHigh,
              DefaultText);
  pane = clone;
}

// Puts the stored value back into the box, dropping text that was never taken.
BOOLEAN CIntervalCellEdit::Activate(qk_vinst::CInstrument*, DWORD, char* message) {
  if (message != nullptr) message[0] = 0;
  Modified = false;
  if (Combo != nullptr) {
    CopyIntervalText(vi_dlg::kDurationHigh, Combo->Text, kIntervalTextHigh, Value);
    Combo->ShowText();
    Combo->DisplayUpdate();
  }
  return 1;
}

BOOLEAN CIntervalCellEdit::Deactivate(DWORD, char*) {
  if (Combo == nullptr) return 1;
  char shown[kIntervalTextHigh + 1] = {};
  Combo->GetText(kIntervalTextHigh, shown);
  // Has to come before Value is overwritten below, or there would be nothing left to compare with.
  if (!SameDuration(shown, Value)) Modified = true;
  CopyIntervalText(kIntervalTextHigh, Value, kIntervalTextHigh, shown);
  // An emptied box falls back to the default text instead of leaving the cell without a duration.
  if (Value[0] == 0) CopyIntervalText(kIntervalTextHigh, Value, kIntervalTextHigh, DefaultText);
  // The box shows what the cell keeps (the default for what came out empty).
  CopyIntervalText(vi_dlg::kDurationHigh, Combo->Text, kIntervalTextHigh, Value);
  Combo->ShowText();
  return 1;
}

void CIntervalCellEdit::WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) {
  WriteComboCell(*this, kIntervalTextHigh, enumerator);
}

// Kept for a combo box made later by Init, and applied at once to an existing one.
void CIntervalCellEdit::SetHeight(int height) {
  Height = height;
  SetComboCellHeight(Combo, height);
}

// Gives the duration as a string literal, from the box when there is one and otherwise from the
// stored value.
void CIntervalCellEdit::GetCellString(DWORD high, char* text) {
  if (text == nullptr) return;
  // The text is cut to kIntervalTextHigh - 1 characters, so the "s" that may be added still fits:
  // "90" becomes "90s".
  char shown[kIntervalTextHigh + 2] = {};
  if (Combo != nullptr)
    Combo->GetText(kIntervalTextHigh - 1, shown);
  else
    CopyIntervalText(kIntervalTextHigh - 1, shown, kIntervalTextHigh, Value);
  // A bare number counts seconds.
  if (IsBareNumber(shown)) std::strcat(shown, "s");
  qk_tool::StringToStringLiteral(high, text, kIntervalTextHigh, shown);
}

}  // namespace vi_aldlg
