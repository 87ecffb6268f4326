// The zoom combo box of the drawing tab's tool bar and the colour pop-up
// with the named colours.
#include "vi_cnvsi/pickers.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "rtbase/str.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvsi/tool_palette.h"
#include "views/vscreen.h"

namespace vi_cnvsi {

using vcore::TRect;

namespace {

// Fills the zoom combo and runs a modal pop-up that joins a list of named colours with a colour
// grid. DoTableColorPopUp falls back to the plain grid when the instrument has no named colours;
// otherwise it lays the pop-up out, fits it on the screen, runs it and copies the result out on
// cmOK. Inside the pop-up, a pick in the grid moves the list back to the individual item, while a
// named item ends the run. GetResult must be called before the pop-up is deleted, because it reads
// the two child controls.
const char* const kZoomSteps[] = {"25%", "50%", "75%", "100%", "150%", "200%", "300%", "400%", "500%"};

// Every character of the code page but the digits and "%".
std::string RefusedZoomChars() {
  std::string s;
  // Starts at 1, because a zero character would end the string that Init passes on through
  // c_str().
  for (int c = 1; c < 256; ++c)
    if (!(c >= '0' && c <= '9') && c != '%') s += char(c);
  return s;
}

}  // namespace

void CZoomComboBox::Init() {
  CComboBox::Init(TRect{0, 0, kZoomComboWidth, kZoomComboHeight}, 0x10001, kZoomComboLines);
  if (Edit) {
    Edit->SetRefusedChars(RefusedZoomChars().c_str());
    Edit->SetOptions(Edit->Options() | vcont::eoNotifyOnEnter);
  }
  for (const char* step : kZoomSteps) AddString(step);
  SetSelIndex(kZoomComboDefault);
}

void CZoomComboBox::ReceiveEvent(vcore::TEvent* event) {
  // Worked out before the base class runs, since its handling may change or clear the event.
  const bool chosen = event && event->Kind == vcore::evCommand && List && event->Data == List &&
                      event->Code == vcont::ncSelectionConfirmed;
  CComboBox::ReceiveEvent(event);
  // A pick from the list is reported as ncTextChanged, so a receiver can treat it like a typed
  // zoom.
  if (chosen) vcont::SendNotification(vcont::ReportTarget(this, Receiver), this, vcont::ncTextChanged);
}

void CZoomComboBox::SetZoomText(const char* text) {
  SetTextString(text ? text : "");
  DisplayUpdate();
}

// The buffer must hold high + 1 bytes. With high 3, "100%" is cut to "100" and four bytes are
// written, the terminator included.
void CZoomComboBox::GetZoomText(DWORD high, char* text) {
  if (!text) return;
  const std::string t = GetText().substr(0, high);
  std::memcpy(text, t.c_str(), t.size() + 1);
}

// --- Colour pop-up with the named colours ------------------------------------------------------

namespace {

const char* const kIndividualColour = "<Individuální barva>"_cz;
constexpr INT kPopUpMargin = 4;
constexpr INT kPopUpGap = 3;
constexpr INT kPopUpComboHeight = 20;
constexpr std::uint32_t kListOnlyStyle = 0x70001;
constexpr std::uint32_t kPopUpFrameStyle = 12;

}  // namespace

CTableColorPopUp::~CTableColorPopUp() {
  for (view::CView* v : {static_cast<view::CView*>(Combo), static_cast<view::CView*>(ColorBox)}) {
    if (!v) continue;
    // The owner drops the child before it is deleted, so that it keeps no pointer to a dead view.
    if (v->Owner) v->Owner->Forget(v);
    delete v;
  }
}

// Can run again on the same pop-up: the controls are created once, while sizes, colour and list
// are set anew on each call.
void CTableColorPopUp::Layout(INT x, INT y, vgr::TColor colour, vi_cnvs::CDrawColorEntry* entry,
                              vi_cnvs::CDrawHost* instrument) {
  Instrument = instrument;
  if (!Instrument) entry = nullptr;
  CView::Init(TRect{x, y, 1, 1});
  if (!ColorBox) {
    ColorBox = new vcolor::CColorBoxWin;
    ColorBox->Init(TRect{}, 1);
    ColorBox->Options |= vcolor::CColorBoxWin::ofColorGridConfirms;
    ColorBox->Receiver = this;
    Register(ColorBox);
  }
  // The grid was given an empty rectangle, so its size is read back here and sets the width of the
  // combo and of the whole pop-up.
  const INT cw = ColorBox->Rect.w, chh = ColorBox->Rect.h;
  if (!Combo) {
    Combo = new vcont::CComboBox;
    Combo->Init(TRect{kPopUpMargin, kPopUpMargin, cw, kPopUpComboHeight}, kListOnlyStyle, kPopUpComboLines);
    Combo->Receiver = this;
    Register(Combo);
  }
  ColorBox->NewRect(TRect{kPopUpMargin, Combo->Rect.y + Combo->Rect.h + kPopUpGap, cw, chh});
  // The 11 is the top and bottom margins plus the gap, 4 + 3 + 4. It has to follow kPopUpMargin
  // and kPopUpGap if they change.
  NewRect(TRect{x, y, cw + 2 * kPopUpMargin, Combo->Rect.h + chh + 11});
  ColorBox->SetColorSelect(colour);
  Combo->DeleteList();
  Combo->AddString(kIndividualColour, EditorIcon(kIconNamedColor));
  Combo->AddString("");
  INT selected = kIndividualItem;
  // Named colours are numbered from here, so kFirstNamedItem has to match the position after the
  // two items added above.
  INT index = kFirstNamedItem;
  if (Instrument && Instrument->ColorTable)
    for (vlist::CListElem* e = Instrument->ColorTable->first; e; e = e->next, ++index) {
      auto* c = static_cast<vi_cnvs::CDrawColorEntry*>(e);
      char name[kNamedColorHigh + 1] = "";
      rtbase::StrAssign(kNamedColorHigh, name, vi_cnvs::kColorNameHigh, c->Name);
      Combo->AddString(name);
      // Matched by pointer. An entry that is not in the table leaves the individual item selected.
      if (c == entry) selected = index;
    }
  Combo->ListUpdated();
  Combo->SetSelIndex(selected);
  if (entry)
    Combo->Select();
  else
    ColorBox->Select();
}

void CTableColorPopUp::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    if (event->Code == vcont::ncColorChosen && ColorBox && event->Data == ColorBox) {
      // A colour from the grid is no longer a named one. The run goes on, so GetResult later finds
      // the individual item and reads the grid.
      if (Combo && Combo->GetSelIndex() != kIndividualItem) Combo->SetSelIndex(kIndividualItem);
      StopEvent(event);
      return;
    }
    if (Combo && event->Data == Combo &&
        (event->Code == vcont::ncTextChanged || event->Code == vcont::ncSelectionMoved ||
         event->Code == vcont::ncSelectionConfirmed)) {
      StopEvent(event);
      // A named colour closes the pop-up at once.
      if (Combo->GetSelIndex() >= kFirstNamedItem) view::EndModalRun(this, vcore::cmOK);
      return;
    }
    if (event->Code == vcore::cmOK || event->Code == vcore::cmCancel) {
      // Kept aside because StopEvent comes before the code is used.
      const DWORD code = event->Code;
      StopEvent(event);
      view::EndModalRun(this, code);
      return;
    }
  }
  if (event->Kind == vcore::evKeyDown) {
    const DWORD vk = vcore::KeyVirtual(event->Code);
    if (vk == vcore::VK_ESCAPE || vk == vcore::VK_RETURN) {
      StopEvent(event);
      view::EndModalRun(this, vk == vcore::VK_ESCAPE ? vcore::cmCancel : vcore::cmOK);
      return;
    }
  }
  view::CNodeView::ReceiveEvent(event);
}

void CTableColorPopUp::PaintView() {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::BorderFrame(0, 0, Rect.w, Rect.h, 2, kPopUpFrameStyle | vgr::bfFill);
}

// Sets entry to null unless a named colour is selected and found. If the grid has no colour
// either, the caller's colour stays as it was.
void CTableColorPopUp::GetResult(vgr::TColor& colour, vi_cnvs::CDrawColorEntry*& entry) {
  entry = nullptr;
  const INT sel = Combo ? Combo->GetSelIndex() : 0;
  const vgr::TColor grid = ColorBox ? ColorBox->GetSelColor() : vcolor::CColorBoxWin::kNoColor;
  if (Instrument && sel >= kFirstNamedItem) {
    const std::string name = Combo->GetString(sel);
    for (vlist::CListElem* e = Instrument->ColorTable ? Instrument->ColorTable->first : nullptr; e; e = e->next) {
      auto* c = static_cast<vi_cnvs::CDrawColorEntry*>(e);
      if (rtbase::StrEqual(kNamedColorHigh, c->Name, DWORD(name.size()), name.c_str())) {
        entry = c;
        colour = c->Record.Design;
        return;
      }
    }
  }
  if (grid != vcolor::CColorBoxWin::kNoColor) colour = grid;
}

DWORD DoTableColorPopUp(view::CNodeView* owner, vi_cnvs::CDrawHost* instrument, const TPopUpAnchor& anchor,
                        vgr::TColor& colour, vi_cnvs::CDrawColorEntry*& entry) {
  if (!owner) return vcore::cmCancel;
  INT ax = anchor.X, ay = anchor.Y;
  owner->ConvertToAbs(ax, ay);
  INT ox = 0, oy = 0;
  owner->ConvertToAbs(ox, oy);
  const bool named = instrument && instrument->ColorTable && instrument->ColorTable->first;
  if (!named) {
    // Cleared before the run, so entry is null here even when the user cancels.
    entry = nullptr;
    return vcolor::DoColorBoxPopUp(ax, ay, colour);
  }
  auto* popUp = new CTableColorPopUp;
  popUp->Layout(ax, ay, colour, entry, instrument);
  INT x = ax, y = ay;
  if (x + popUp->Rect.w > vcore::ScreenWidth) x = vcore::ScreenWidth - popUp->Rect.w;
  // Flips the pop-up above the cell. With a cell from 700 to 720, Step 20, a pop-up 150 high and a
  // screen of 768, y becomes 720 - 170 = 550 and the pop-up ends at 700.
  if (y + popUp->Rect.h > vcore::ScreenDepth) y -= anchor.Step + popUp->Rect.h;
  // The fitting was done in screen coordinates; subtracting the owner's origin turns them back
  // into the owner's own.
  popUp->NewRect(TRect{x - ox, y - oy, popUp->Rect.w, popUp->Rect.h});
  const DWORD result = owner->RunModal(popUp, view::rmAsIs);
  if (result == vcore::cmOK) popUp->GetResult(colour, entry);
  popUp->Done();
  delete popUp;
  return result;
}

}  // namespace vi_cnvsi
