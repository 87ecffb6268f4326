// The print page pane, its check frames and sample view, and the print
// page dialog (vi_dlg/printpage.h).
#include "vi_dlg/printpage.h"

#include <algorithm>
#include <iterator>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "utilkit/rect.h"
#include "qk_net/utc.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/form.h"
#include "vi_dlg/groupchange.h"
#include "vi_dlg/texts.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vwin.h"

namespace vi_dlg {

namespace {

// Runs the modal dialog in which the user edits a print setup. The pane works on its own state,
// the edit boxes, check frames and LineFonts, and StoreToSetup copies it into the setup on OK or
// Enter, so Cancel leaves the setup as it was. Shortcut keys and tool buttons become the same four
// commands, which act on the line box that has the focus. A change of focus or of the focused text
// also refreshes the sample. The dialog needs Build before RunModal, and Done before it goes out
// of scope.
constexpr char kPageSection[] = "data_viewer";
constexpr char kPageCommonSection[] = "common";
constexpr DWORD kPageLineHigh = 255;
constexpr INT kPageMargin = 5;
constexpr INT kCountBoxWidth = 60;
constexpr INT kCountLabelDrop = 3;
constexpr INT kGroupRoom = 40;
constexpr INT kToolsDrop = 10;
constexpr INT kFrameDrop = 8;
constexpr INT kBoxRise = 3;
constexpr INT kSampleHeight = 80;
constexpr INT kCheckAt = 10;
constexpr INT kLineGap = 15;
constexpr INT kPageButtonWidth = 70;
constexpr INT kPageButtonHeight = 24;
constexpr INT kPageButtonsFromRight = 75;
constexpr INT kPageOKY = 10;
constexpr INT kPageCancelY = 40;
constexpr std::int32_t kFirstPageMax = 0x7FFFFFFF;
// The keys the pane turns into its tool commands.
constexpr std::uint32_t kKeyFont = vcore::MakeKeyCode('F', 'F' - '@', vcore::kcCtrl);
constexpr std::uint32_t kKeyPage = vcore::MakeKeyCode('N', 'N' - '@', vcore::kcCtrl);
constexpr std::uint32_t kKeyDate = vcore::MakeKeyCode('D', 'D' - '@', vcore::kcCtrl);
constexpr std::uint32_t kKeyTime = vcore::MakeKeyCode('T', 'T' - '@', vcore::kcCtrl);
// The order matters: Init pairs these with kPageToolIcons and the shortcut hints by index.
constexpr DWORD kPageCommands[4] = {cmLineFont, cmInsertPage, cmInsertDate, cmInsertTime};

// Null until SetPageIconSource is called, and the tools then get null icons. It is read while a
// pane is built, so a later change does not reach a pane already open.
TPageIconSource gIconSource = nullptr;

TRunText PageText(const char* key, const char* fallback, const char* section = kPageSection) {
  return RunText(section, key, fallback);
}

}  // namespace

void SetPageIconSource(TPageIconSource source) { gIconSource = source; }

// --- The check frame -------------------------------------------------------------------------------

CCheckFrame::CCheckFrame() { GCKind = 17; }

CCheckFrame::~CCheckFrame() { delete Box; }

void CCheckFrame::Init(const view::TRect& rect, DWORD textHigh, const char* text, std::int32_t hotPos) {
  view::CNodeView::Init(rect);
  std::string t(text, ::strnlen(text, textHigh + 1));
  Box = new vcont::CCheckBox;
  Box->Init(view::TRect{kCheckAt, 0, 0, 0}, t.c_str());
  Box->SetHotPos(hotPos);
  RegisterFirst(Box);
  Rect.h = Box->Rect.h;
  FontHeight = vgr::GetTextD(Box->GetPGContext(vcont::gckCheck)->Font);
}

void CCheckFrame::Done() {
  if (Box != nullptr) {
    Box->Done();
    delete Box;
    Box = nullptr;
  }
  view::CNodeView::Done();
}

// Draws a two-tone line broken by the check box. The colours go into a local copy of the context,
// so the shared one stays unchanged; the saved context must be set back before the return, as the
// copy dies with this call.
void CCheckFrame::PaintView() {
  vgr::TGContext* gc = GetPGContext(GCKind);
  vgr::TGContext look = *gc;
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::SetGContext(&look);
  vgr::BoxFill(0, 0, Rect.w, Rect.h, false);
  if ((Options & (1u << 3)) != 0) vgr::Box(0, 0, Rect.w, Rect.h);
  const INT y = FontHeight / 2;
  // The box starts at 10, so with a width of 80 it ends at 90 and the line goes on at 95.
  const INT after = (Box != nullptr ? Box->Rect.w : 0) + kLineGap;
  look.InkColor = gc->BShadow;
  vgr::Line(0, y, kPageMargin, y);
  vgr::Line(after, y, Rect.w - 1, y);
  look.InkColor = gc->TShadow;
  vgr::Line(0, y + 1, kPageMargin, y + 1);
  vgr::Line(after, y + 1, Rect.w - 1, y + 1);
  vgr::SetGContext(saved);
}

bool CCheckFrame::IsChecked() { return Box != nullptr && Box->Checked(); }

void CCheckFrame::SetChecked(bool on) {
  if (Box == nullptr) return;
  Box->SetChecked(on);
  Box->InvalidateView();
}

// --- The sample view --------------------------------------------------------------------------------

void CPageSampleView::Init(const view::TRect& rect) {
  view::CView::Init(rect);
  Font = vgr::DefaultFont();
  // The bias is in minutes and a Julian date counts days, hence 1440: a bias of -120 moves the
  // time two hours forward.
  const double now = qk_def::GetCurrentJD() - double(qk_def::GetCurrentUTCBias()) / 1440.0;
  FormatLocaleDate(now, sizeof DateText - 1, DateText);
  FormatDayTime(kPrintTimePicture, now, sizeof TimeText - 1, TimeText);
}

// Expands once into Sample, so painting only has to draw it. No file name is given, and @N stays
// visible as typed.
void CPageSampleView::Expand(DWORD textHigh, const char* text) {
  ExpandPlaceholders(textHigh, text, kSamplePage, DateText, TimeText, nullptr, sizeof Sample - 1, Sample);
}

void CPageSampleView::SetSample(DWORD textHigh, const char* text, vgr::TColor color, vgr::HFONT font,
                                DWORD justify) {
  Color = color;
  Font = font != nullptr ? font : vgr::DefaultFont();
  Justify = justify;
  Expand(textHigh, text);
  InvalidateView();
}

void CPageSampleView::SetText(DWORD textHigh, const char* text) {
  Expand(textHigh, text);
  InvalidateView();
}

void CPageSampleView::SetFont(vgr::HFONT font) {
  Font = font != nullptr ? font : vgr::DefaultFont();
  InvalidateView();
}

void CPageSampleView::PaintView() {
  vgr::TGContext look = *GetPGContext(GCKind);
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::SetGContext(&look);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  if (Sample[0] != '\0') {
    look.Font = Font;
    look.TextColor = Color;
    look.TextJustify = Justify;
    vgr::OutTextXYWD(0, 0, Rect.w, Rect.h, sizeof Sample - 1, Sample);
  }
  vgr::SetGContext(saved);
}

// --- The pane -----------------------------------------------------------------------------------------

CPrintPagePane::~CPrintPagePane() {
  // A font still marked Chosen was picked here but not stored, so it belongs to the pane and is
  // released; the other entries are not the pane's to release.
  for (INT i = 0; i < kPageLineBoxes; ++i)
    if (Chosen[i]) vgr::ReleaseFont(LineFonts[i]);
  for (view::CView* v : owned_) delete v;
}

// Takes ownership: the pane's Done shuts the view down and its destructor deletes it. The OK and
// Cancel buttons are members of the dialog and so are registered directly, not through here.
view::CView* CPrintPagePane::Own(view::CView* v) {
  owned_.push_back(v);
  Register(v);
  return v;
}

CPrintLine& CPrintPagePane::LineOf(INT index) const {
  CHeaderFooter& hf = index < 6 ? Setup->Header : Setup->Footer;
  const INT k = index % 6;
  return hf.Parts[k % 3].Lines[k / 3];
}

// Lays the views out from top to bottom with y as the running edge. setup and fonts are kept as
// pointers, so both must live until StoreToSetup has run.
void CPrintPagePane::Init(const view::TRect& rect, bool tableMode, CPrintSetup* setup, CFontKeeper* fonts) {
  view::CDBNodeView::Init(rect);
  Setup = setup;
  Fonts = fonts;
  const INT W = rect.w;
  const vgr::HFONT font = vgr::DefaultFont();
  const INT textH = vgr::GetTextD(font);

  // 1. The first page number and its label.
  const TRunText first = PageText("_FirstPageNum", "Číslo první stránky: "_cz);
  const INT labelW = vgr::GetTextW(font, kPageLineHigh, first.Text.c_str());
  view::TRect box{labelW + 10, kPageMargin, kCountBoxWidth, textH + 6};
  utilkit::ScaleToDisplay(box.w, box.h);
  FirstPage = new vcont::CIntegerCountBox;
  // The count box takes a signed number; without the limit a page number above 0x7FFFFFFF would
  // turn negative in the cast.
  FirstPage->Init(box, std::int32_t(std::min<DWORD>(setup->FirstPageNumber, DWORD(kFirstPageMax))), 1,
                  kFirstPageMax, 1);
  auto* firstLabel = new vcont::CSelectableText;
  firstLabel->Init(view::TRect{kPageMargin, box.y + kCountLabelDrop, labelW, textH}, first.Text.c_str(), FirstPage);
  Own(firstLabel);
  Own(FirstPage);
  INT y = box.y + box.h;

  // 2. The chart-size group (the 3D chart is not fitted to the page).
  if (!tableMode && !vi_cdeview::Is3DViewerForm()) {
    // The size group is made only here; without it, StoreToSetup leaves Zooming alone.
    const TRunText title = PageText("_ChartSize", "Velikost");
    const TRunText shrink = PageText("_ShrinkPage", "Přizpůsobit tiskové ploše"_cz);
    const TRunText fit = PageText("_FitPage", "Vyplnit tiskovou plochu");
    const INT gw = std::max(vgr::GetTextW(font, kPageLineHigh, shrink.Text.c_str()),
                            vgr::GetTextW(font, kPageLineHigh, fit.Text.c_str())) + kGroupRoom;
    SizeGroup = new vcont::CButtonGroup;
    SizeGroup->Init(view::TRect{kPageMargin, y + kPageMargin, gw, 0}, title.Text.c_str());
    SizeGroup->SetHotPos(title.HotPos < 0 ? 0 : title.HotPos);
    SizeGroup->AddRadioButton(kPageLineHigh, shrink.Text.c_str(), setup->Zooming != 1);
    SizeGroup->AddRadioButton(kPageLineHigh, fit.Text.c_str(), setup->Zooming == 1);
    Own(SizeGroup);
    y = SizeGroup->Rect.y + SizeGroup->Rect.h;
  }

  // 3. The tool box.
  Tools = new vchart::CChartToolBox;
  Tools->Init(view::TRect{kPageMargin, y + kToolsDrop, 1, 1});
  const char* hints[4] = {"Ctrl+F", "Ctrl+N", "Ctrl+D", "Ctrl+T"};
  for (INT i = 0; i < 4; ++i)
    Tools->AddTool(gIconSource != nullptr ? gIconSource(kPageToolIcons[i], false) : nullptr,
                   gIconSource != nullptr ? gIconSource(kPageToolIcons[i], true) : nullptr, kPageCommands[i],
                   hints[i]);
  Tools->Layout();
  // Sets the width for four buttons but keeps the height found after Layout, so it has to follow
  // that call.
  Tools->NewRect(view::TRect{kPageMargin, y + kToolsDrop, 4 * vtool::CToolBox::kButtonW + 8, Tools->Rect.h});
  Own(Tools);
  y = Tools->Rect.y + Tools->Rect.h;

  // 4. The columns and their headings.
  const TRunText rows[3] = {PageText("_1stRow", "1. řádek"_cz), PageText("_2ndRow", "2. řádek"_cz),
                            PageText("_3rdRow", "3. řádek"_cz)};
  INT L = 0;
  for (const TRunText& r : rows) L = std::max(L, vgr::GetTextW(font, kPageLineHigh, r.Text.c_str()));
  // Three columns share what is left beside the row labels and 25 for the gaps. With W = 500 and L
  // = 55, F is 420 / 3 = 140, the columns start at 65, 210 and 355, and the last ends at 495, 5
  // short of the edge.
  const INT F = (W - L - 25) / 3;
  const INT columnX[3] = {L + 10, L + 10 + F + 5, L + 10 + 2 * F + 10};
  const TRunText heads[3] = {PageText("_LeftPart", "Levý oddíl"_cz), PageText("_MiddlePart", "Prostřední oddíl"_cz),
                             PageText("_RightPart", "Pravý oddíl"_cz)};
  y += kPageMargin;
  for (INT c = 0; c < 3; ++c) {
    auto* h = new vcont::CStaticText;
    h->Init(view::TRect{columnX[c], y, F, textH}, heads[c].Text.c_str());
    Own(h);
  }
  y += textH;

  // 5 and 6. The header and the footer: a check frame and two rows.
  const TRunText header = PageText("_Header", "Záhlaví"_cz);
  const TRunText footer = PageText("_Footer", "Zápatí"_cz);
  const INT boxH = textH + 6;
  for (INT part = 0; part < 2; ++part) {
    auto* frame = new CCheckFrame;
    const TRunText& t = part == 0 ? header : footer;
    frame->Init(view::TRect{kPageMargin, y + kPageMargin, W - 10, 0}, kPageLineHigh, t.Text.c_str(), t.HotPos);
    frame->SetChecked((part == 0 ? setup->Header.Visible : setup->Footer.Visible) != 0);
    Own(frame);
    (part == 0 ? HeaderFrame : FooterFrame) = frame;
    y = frame->Rect.y + frame->Rect.h + kFrameDrop;
    for (INT line = 0; line < 2; ++line) {
      auto* label = new vcont::CStaticText;
      label->Init(view::TRect{kPageMargin, y, L, textH}, rows[line].Text.c_str());
      Own(label);
      for (INT c = 0; c < 3; ++c) {
        const INT index = part * 6 + line * 3 + c;
        auto* e = new vcont::CEditBox;
        e->Init(view::TRect{columnX[c], y - kBoxRise, F, boxH}, kPageLineHigh, LineOf(index).Text);
        // Brings the box's notices to the pane's ReceiveEvent, where a changed text updates the
        // sample.
        e->Receiver = this;
        Own(e);
        Lines[index] = e;
        LineFonts[index] = LineOf(index).Font;
      }
      y += boxH + kPageMargin;
    }
  }

  // 7. The sample.
  SampleView = new CPageSampleView;
  SampleView->Init(view::TRect{kPageMargin, y, W - 10, kSampleHeight});
  Own(SampleView);

  // 8. The first header box takes the focus.
  Current = Lines[0];
  Lines[0]->Select();
  FocusMoved();
}

// The views are only shut down here and deleted in the destructor, so their pointers remain valid
// while the base class finishes.
void CPrintPagePane::Done() {
  for (view::CView* v : owned_) v->Done();
  view::CDBNodeView::Done();
}

INT CPrintPagePane::FocusedLine() const {
  for (INT i = 0; i < kPageLineBoxes; ++i)
    if (Lines[i] != nullptr && Lines[i]->IsSelected()) return i;
  return -1;
}

void CPrintPagePane::ShowSample(INT index) {
  const INT column = index % 3;
  const DWORD justify = column == 0 ? kSampleLeft : column == 2 ? kSampleRight : kSampleCentre;
  SampleView->SetSample(kPageLineHigh, Lines[index]->Text().c_str(), 0, LineFonts[index], justify);
}

// Notes Current in lastFocus_, so that ReceiveEvent does not take the same move for a new one.
// Without a focused line box the tools are disabled, as their commands would have no target, and
// the sample is emptied.
void CPrintPagePane::FocusMoved() {
  const INT index = FocusedLine();
  lastFocus_ = Current;
  for (DWORD c : kPageCommands) {
    if (index >= 0) Tools->Enable(c);
    else Tools->Disable(c);
  }
  if (index >= 0) {
    ShowSample(index);
  } else {
    SampleView->SetSample(0, "", 0, nullptr, kSampleCentre);
  }
}

void CPrintPagePane::ChooseFont(INT index) {
  vgr::HFONT chosen = nullptr;
  vgr::TColor colour = 0;
  if (vdlg::GetFont(this, 0, LineFonts[index], 0, false, false, false, this, chosen, colour) != vcore::cmOK ||
      chosen == nullptr)
    return;
  // Releases only a font picked earlier in this pane and not yet stored; the one it started with
  // came from the setup, which still refers to it.
  if (Chosen[index]) vgr::ReleaseFont(LineFonts[index]);
  LineFonts[index] = chosen;
  Chosen[index] = true;
  SampleView->SetFont(chosen);
}

void CPrintPagePane::Insert(INT index, const char* text) {
  vcont::CEditBox& e = *Lines[index];
  std::string t = e.Text();
  const std::uint32_t at = std::min<std::uint32_t>(e.Caret(), std::uint32_t(t.size()));
  t.insert(at, text);
  // A result over 255 characters drops the whole insertion before the box is touched.
  if (t.size() > kPageLineHigh) return;
  e.SetText(t.c_str());
  // Puts the caret behind the inserted text: "Page " with the caret at 5 and "#" gives "Page #"
  // and 6.
  e.SetCaret(at + std::uint32_t(std::strlen(text)));
  e.InvalidateView();
  ShowSample(index);
}

void CPrintPagePane::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  if (event->Kind == vcore::evKeyDown) {
    // Drops the Shift state, so Ctrl+Shift+F works like Ctrl+F.
    const std::uint32_t key = vcore::FoldShift(event->Code) & ~vcore::kcShift;
    const DWORD command = key == kKeyFont ? cmLineFont : key == kKeyPage ? cmInsertPage
                        : key == kKeyDate ? cmInsertDate : key == kKeyTime ? cmInsertTime : 0;
    if (command != 0) {
      // Rewrites the event in place, so the key runs through the same switch as the tool buttons.
      event->Kind = vcore::evCommand;
      event->Code = command;
    }
  }
  if ((event->Kind & vcore::evAnyCommand) != 0) {
    const INT index = FocusedLine();
    switch (event->Code) {
      case cmFocusMoved:
        FocusMoved();
        StopEvent(event);
        return;
      case vcont::ncTextChanged:
        // Data tells which box changed; a change in a box without the focus leaves the sample
        // alone. The event then goes on to the base class.
        if (index >= 0 && event->Data == Lines[index]) SampleView->SetText(kPageLineHigh, Lines[index]->Text().c_str());
        break;
      case cmLineFont:
        if (index >= 0) ChooseFont(index);
        StopEvent(event);
        return;
      case cmInsertPage:
      case cmInsertDate:
      case cmInsertTime:
        if (index >= 0) Insert(index, event->Code == cmInsertPage ? "#" : event->Code == cmInsertDate ? "@D" : "@T");
        StopEvent(event);
        return;
      default: break;
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
  // The base class may have moved the focus while it handled the event, so the tools and the
  // sample are brought up to date.
  if (Current != lastFocus_) FocusMoved();
}

void CPrintPagePane::StoreToSetup() {
  if (Setup == nullptr) return;
  if (SizeGroup != nullptr) Setup->Zooming = (SizeGroup->GetValue() & 2u) != 0 ? 1 : 0;
  Setup->FirstPageNumber = DWORD(std::max(1, FirstPage->GetValue()));
  Setup->Header.Visible = HeaderFrame->IsChecked() ? 1 : 0;
  Setup->Footer.Visible = FooterFrame->IsChecked() ? 1 : 0;
  for (INT i = 0; i < kPageLineBoxes; ++i) {
    CPrintLine& line = LineOf(i);
    // strncpy writes no terminator when the text fills all 255 characters, so the next line sets
    // it; Text needs room for 256.
    std::strncpy(line.Text, Lines[i]->Text().c_str(), kPageLineHigh);
    line.Text[kPageLineHigh] = '\0';
    if (!Chosen[i]) continue;
    if (Fonts != nullptr) {
      Fonts->Take(line.Font, LineFonts[i]);
    } else {
      line.Font = LineFonts[i];
    }
    // The font has been handed over; with the flag cleared, neither the destructor nor a later
    // ChooseFont releases it.
    Chosen[i] = false;
  }
}

// --- The dialog ---------------------------------------------------------------------------------------------

namespace {

// Window that holds the pane and its two buttons as members, so none of them is deleted by hand.
// The buttons are registered with the pane and not with the window.
class CPrintPageDialog : public vwin::CWindow {
 public:
  void Build(bool tableMode, CPrintSetup& setup, CFontKeeper& fonts) {
    // The same condition as in CPrintPagePane::Init; the height chosen here must match whether the
    // size group is built.
    const bool sizeGroup = !tableMode && !vi_cdeview::Is3DViewerForm();
    INT cw = kPrintPageWidth, ch = sizeGroup ? kPrintPageHeight : kPrintPageTableHeight;
    utilkit::ScaleToDisplay(cw, ch);
    INT w = cw, h = ch;
    vcore::AdjustWindowSize(w, h, true, false, false);
    const TRunText title = PageText("_DoPrintPageTitle", "Nastavení tiskové strany"_cz);
    vwin::CWindow::Init(view::TRect{0, 0, w, h}, kPrintPageStyle, title.Text.c_str());
    FitClientSize(*this, cw, ch);
    Options |= view::ofStayOnTop;
    Pane.Init(view::TRect{0, 0, cw, ch}, tableMode, &setup, &fonts);
    Register(&Pane);
    const TRunText ok = PageText("_OK", vmsg::_OK, kPageCommonSection);
    const TRunText cancel = PageText("_Cancel", vmsg::_Cancel, kPageCommonSection);
    OK.Init(ScaledRect(kPrintPageWidth - kPageButtonsFromRight, kPageOKY, kPageButtonWidth, kPageButtonHeight),
            ok.Text.c_str(), vcore::cmOK, true);
    OK.SetHotPos(ok.HotPos < 0 ? 0 : ok.HotPos);
    Cancel.Init(ScaledRect(kPrintPageWidth - kPageButtonsFromRight, kPageCancelY, kPageButtonWidth,
                           kPageButtonHeight),
                cancel.Text.c_str(), vcore::cmCancel);
    Cancel.SetHotPos(cancel.HotPos < 0 ? 0 : cancel.HotPos);
    Pane.Register(&OK);
    Pane.Register(&Cancel);
  }
  // Enter is OK and Escape Cancel wherever the focus is (a line box keeps
  // Enter for itself otherwise).
  void PreviewInput(vcore::TEvent* event) override {
    if (event->Kind != vcore::evKeyDown) return;
    const DWORD vk = vcore::KeyVirtual(event->Code);
    if (vk != vcore::VK_RETURN && vk != vcore::VK_ESCAPE) return;
    StopEvent(event);
    if (vk == vcore::VK_RETURN) Pane.StoreToSetup();
    EndModal(vk == vcore::VK_RETURN ? vcore::cmOK : vcore::cmCancel);
  }
  // Close ends the dialog as Cancel does, and OK stores the pane before the modal loop ends. Tool
  // commands go to the pane, which stops them even when no line box has the focus. cmCancel has no
  // case here and goes to the base class.
  void ReceiveEvent(vcore::TEvent* event) override {
    if ((event->Kind & vcore::evAnyCommand) != 0 && event->Code == vcore::cmClose) {
      StopEvent(event);
      EndModal(vcore::cmCancel);
      return;
    }
    if ((event->Kind & vcore::evAnyCommand) != 0 &&
        std::find(std::begin(kPageCommands), std::end(kPageCommands), event->Code) != std::end(kPageCommands)) {
      Pane.ReceiveEvent(event);
      return;
    }
    if ((event->Kind & vcore::evAnyCommand) != 0 && event->Code == vcore::cmOK) {
      StopEvent(event);
      Pane.StoreToSetup();
      EndModal(vcore::cmOK);
      return;
    }
    vwin::CWindow::ReceiveEvent(event);
  }
  std::uint32_t Exec() override {
    SetWinTitle(std::string(WinTitle()).c_str());
    Pane.Select();
    Pane.Lines[0]->Select();
    Pane.FocusMoved();
    std::uint32_t answer = 0;
    // Other answers start the modal loop again. When the program is terminating the loop ends with
    // whatever answer there is, and the caller takes only cmOK as success.
    do answer = vwin::CWindow::Exec();
    while (answer != vcore::cmOK && answer != vcore::cmCancel && !view::Terminating());
    return answer;
  }
  // Goes from the inside out: the buttons, then the pane they are registered with, then the
  // window.
  void Done() override {
    Cancel.Done();
    OK.Done();
    Pane.Done();
    vwin::CWindow::Done();
  }

  CPrintPagePane Pane;
  vcont::CButton OK;
  vcont::CButton Cancel;
};

}  // namespace

// Returns true only when the dialog ended with cmOK, and the setup has been written by then.
// Without an owner the background view takes its place; with neither, the result is false and the
// setup is untouched.
bool ExecPrintPageDialog(view::CNodeView* owner, bool tableMode, const view::TRect& anchor, CPrintSetup& setup,
                         CFontKeeper& fonts) {
  if (owner == nullptr) owner = view::PBackground;
  if (owner == nullptr) return false;
  CPrintPageDialog dialog;
  dialog.Build(tableMode, setup, fonts);
  const view::TRect at = GroupChangePlace(anchor, dialog.Rect.w, dialog.Rect.h);
  dialog.MoveView(at.x, at.y);
  const bool ok = owner->RunModal(&dialog, view::rmAsIs) == vcore::cmOK;
  dialog.Done();
  return ok;
}

}  // namespace vi_dlg
