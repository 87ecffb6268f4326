// The HTML viewer's find, settings and history dialogs (module
// dv_markupd) with the colour samples of the settings dialog.
#include "dv_markup/dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dv_markup/texts.h"
#include "dv_markup/urls.h"
#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/view.h"

using namespace qk::literals;

namespace dv_markupd {

namespace {

// The label of the replace text (the replace mode is never used by the
// viewer; the dialog keeps it).
const char* const kReplaceLabel = "Replace";
// A FILE URL that names no file.
constexpr char kFileURLRoot[] = "FILE:///";

// Heights of a control line and a button; controls of a group lie below
// its title.
constexpr std::int32_t kRowHeight = 20;
constexpr std::int32_t kButtonHeight = 25;
constexpr std::int32_t kGroupTitle = 14;
// The find dialog's places.
constexpr std::int32_t kEditX = 96, kEditW = 235, kFindY = 10, kReplaceY = 44;
constexpr std::int32_t kLabelX = 8, kLabelW = 110;
constexpr std::int32_t kButtonX = 339, kButtonW = 80, kOkY = 6, kCancelY = 40;
// The heights follow from the rows inside: two rows need 14 + 2 * 20 = 54 of 59, four rows 14 + 4
// * 20 = 94 of 99. Another check box needs a taller group.
constexpr std::int32_t kGroupY = 41, kReplaceGroupY = 78, kGroupH = 59, kReplaceGroupH = 99;
constexpr std::int32_t kOptionsX = 8, kOptionsW = 175, kScopeX = 191, kScopeW = 140;
constexpr std::int32_t kCheckW = 165, kRadioW = 130, kInGroupX = 5, kInGroupStep = 20;
// The settings dialog's places.
constexpr std::int32_t kCheckX = 6, kSmoothY = 5, kUnderlinedY = 27, kUseDefaultY = 49, kSettingsCheckW = 370;
constexpr std::int32_t kColorsX = 6, kColorsY = 71, kColorsW = 378, kColorsH = 126;
// Given in dialog coordinates like the radio buttons, yet it has to fit in the colours group: it
// ends at 158 + 36 = 194, and the group at 71 + 126 = 197.
constexpr std::int32_t kColorBoxX = 10, kColorBoxY = 158, kColorBoxW = 256, kColorBoxH = 36;
constexpr std::int32_t kSettingsButtonX = 390, kSettingsOkY = 8, kSettingsCancelY = 41;
constexpr std::int32_t kRadioTextW = 150;
// The close command, answered as Cancel.
constexpr std::uint32_t cmCloseWindow = 33;
// The history dialog's places.
constexpr std::int32_t kListMargin = 5, kListRightGap = 105;
// Measured back from the window's right edge, so the buttons follow it on a resize; with a width
// of 80 they end 13 short of it.
constexpr std::int32_t kHistoryButtonRight = 93, kGoToY = 5, kHistoryCancelY = 35;

// A radio button of the colours, its sample and the colour it stands for.
struct TColorRow {
  std::int32_t radioX, y, sampleX;
  const char* const* text;
  std::uint32_t color;
};
// The row number is the index into Radios and Samples, while color is the index into the settings'
// Colors; the two orders are separate and must not be mixed. Labels are held by address, so the
// text is read when the dialog is set up.
const TColorRow kColorRows[dv_markup::kColorCount] = {
    {10, 86, 169, &dv_markup_::sImageFrame, dv_markup::ciImageFrame},
    {10, 108, 169, &dv_markup_::sBackground, dv_markup::ciPaper},
    {10, 130, 169, &dv_markup_::sText, dv_markup::ciText},
    {199, 86, 358, &dv_markup_::sNonaccessedLink, dv_markup::ciLink},
    {199, 108, 358, &dv_markup_::sAccessedLink, dv_markup::ciVisitedLink},
    {199, 130, 358, &dv_markup_::sPressedLink, dv_markup::ciPressedLink},
};
// The order the selected radio button is looked for when a colour is chosen.
constexpr std::uint32_t kChoiceOrder[dv_markup::kColorCount] = {
    dv_markup::ciText,         dv_markup::ciPaper,        dv_markup::ciImageFrame,
    dv_markup::ciPressedLink, dv_markup::ciVisitedLink, dv_markup::ciLink};

bool IsCloseBox(const vcore::TEvent* e) { return e->Kind == vcore::evBroadcast && e->Code == vcore::cmClose; }

// Runs a window until it ends with OK or Cancel.
std::uint32_t RunUntilAnswer(vwin::CWindow& w) {
  // The qualified call below runs the window's own loop. The dialogs' Exec methods are built on
  // this function, so going through them from here would recurse.
  std::uint32_t result = 0;
  // An answer other than OK or Cancel starts the loop again, so callers have just two results to
  // handle.
  do result = w.vwin::CWindow::Exec();
  while (result != vcore::cmOK && result != vcore::cmCancel);
  return result;
}

// The window's client area as the body's rectangle.
void InitBody(vwin::CWindow& w, view::CNodeView& body) {
  std::int32_t cw = 0, ch = 0;
  // The window must already be initialised, as its client size sets the size of the body.
  w.GetClientSize(cw, ch);
  body.Init(vcore::TRect{0, 0, cw, ch});
  w.Register(&body);
}

// The buffer needs high + 1 bytes, because the terminator comes after the last character allowed.
// With high 10 and a text of 25 characters, 10 are copied and buffer[10] gets the zero. A null
// buffer means the caller does not want the text.
void CopyBack(const std::string& text, std::uint32_t high, char* buffer) {
  if (!buffer) return;
  const std::size_t n = std::min<std::size_t>(text.size(), std::min(high, kFindTextHigh));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

std::uint32_t RunDialog(vwin::CWindow& dialog) {
  // With a background view the dialog runs as its modal child; without one it runs its own loop.
  // Both ways return the dialog's result.
  if (view::PBackground) return view::PBackground->RunModal(&dialog, view::rmAsIs);
  return dialog.Exec();
}

// --- Find ----------------------------------------------------------------------------------------

void CHTMLFindDialog::Init(std::int32_t x, std::int32_t y, std::uint32_t findHigh, char* find,
                           std::uint32_t replaceHigh, char* replace, std::uint32_t* options, bool replaceMode) {
  // The pointers are kept, not the texts: find, replace and options must stay valid until Exec has
  // returned, since the answers are written through them.
  findHigh_ = findHigh;
  find_ = find;
  replaceHigh_ = replaceHigh;
  replace_ = replace;
  options_ = options;
  replaceMode_ = replaceMode;
  const std::int32_t f = vcore::HeightOfFrame;
  vwin::CWindow::Init(vcore::TRect{x, y, kFindW, replaceMode ? kReplaceH : kFindH}, kFindStyle,
                      replaceMode ? dv_note_::_ReplaceTitle : dv_note_::_FindTitle);
  InitBody(*this, body_);

  // The box takes no more than the caller's buffer or the dialog's own limit, whichever is
  // smaller, and CopyBack cuts to the same limit. A null find starts with an empty box.
  FindBox.Init(vcore::TRect{kEditX, kFindY, kEditW, kRowHeight}, std::min(findHigh, kFindTextHigh), find ? find : "");
  FindLabel.Init(vcore::TRect{kLabelX, f + kFindY, kLabelW, kRowHeight}, dv_note_::_Find);
  body_.Register(&FindLabel);
  body_.Register(&FindBox);
  if (replaceMode) {
    ReplaceBox.Init(vcore::TRect{kEditX, kReplaceY, kEditW, kRowHeight}, std::min(replaceHigh, kFindTextHigh),
                    replace ? replace : "");
    ReplaceLabel.Init(vcore::TRect{kLabelX, f + kReplaceY, kLabelW, kRowHeight}, kReplaceLabel);
    body_.Register(&ReplaceLabel);
    body_.Register(&ReplaceBox);
  }
  Ok.Init(vcore::TRect{kButtonX, kOkY, kButtonW, kButtonHeight}, vmsg_::_OK, vcore::cmOK, true);
  Cancel.Init(vcore::TRect{kButtonX, kCancelY, kButtonW, kButtonHeight}, vmsg_::_Cancel, vcore::cmCancel);
  body_.Register(&Ok);
  body_.Register(&Cancel);

  const std::int32_t gy = replaceMode ? kReplaceGroupY : kGroupY, gh = replaceMode ? kReplaceGroupH : kGroupH;
  Options.Init(vcore::TRect{kOptionsX, gy, kOptionsW, gh}, dv_note_::_FindOptions);
  vcont::CCheckBox* checks[4] = {&CaseSensitive, &WholeWords, &Prompt, &ReplaceAll};
  const char* checkTexts[4] = {dv_note_::_CaseSens, dv_note_::_WholeWords, dv_note_::_PromptOnRep,
                               dv_note_::_ReplaceAll};
  // Order matters: the first two checks serve both modes and the last two only replacing. In find
  // mode Prompt and ReplaceAll are neither set up nor registered.
  for (int i = 0; i < (replaceMode ? 4 : 2); ++i) {
    checks[i]->Init(vcore::TRect{kInGroupX, kGroupTitle + i * kInGroupStep, kCheckW, kRowHeight}, checkTexts[i]);
    Options.Register(checks[i]);
  }
  Scope.Init(vcore::TRect{kScopeX, gy, kScopeW, gh}, dv_note_::_FindScope);
  WholeText.Init(vcore::TRect{kInGroupX, kGroupTitle, kRadioW, kRowHeight}, dv_note_::_Global);
  SelectedText.Init(vcore::TRect{kInGroupX, kGroupTitle + kInGroupStep, kRadioW, kRowHeight}, dv_note_::_SelText);
  Scope.Register(&WholeText);
  Scope.Register(&SelectedText);
  body_.Register(&Options);
  body_.Register(&Scope);

  // One word carries both groups: the low bits are the check boxes, and the scope choice starts at
  // kFindScopeShift. Exec packs them back the same way, so a change to either mask or the shift
  // affects both places. Null options start as 0.
  const std::uint32_t o = options ? *options : 0;
  Options.SetValue(o & kFindOptionBits);
  Scope.SetValue((o >> kFindScopeShift) & kFindScopeBits);
  Current = &FindBox;
}

std::uint32_t CHTMLFindDialog::Exec() {
  const std::uint32_t result = RunUntilAnswer(*this);
  // Cancel leaves the caller's buffers and options as they were. In find mode the replace buffer
  // is left alone even on OK.
  if (result == vcore::cmOK) {
    CopyBack(FindBox.Text(), findHigh_, find_);
    if (replaceMode_) CopyBack(ReplaceBox.Text(), replaceHigh_, replace_);
    if (options_)
      *options_ = (Options.GetValue() & kFindOptionBits) | ((Scope.GetValue() & kFindScopeBits) << kFindScopeShift);
  }
  return result;
}

void CHTMLFindDialog::Done() {
  // Controls come before the groups that hold them, then the body, and the window last, so a
  // container is finished only after its contents.
  for (view::CView* v : std::initializer_list<view::CView*>{&CaseSensitive, &WholeWords, &Prompt, &ReplaceAll,
                                                            &WholeText, &SelectedText, &Options, &Scope, &FindLabel,
                                                            &FindBox, &ReplaceLabel, &ReplaceBox, &Ok, &Cancel,
                                                            &body_})
    v->Done();
  vwin::CWindow::Done();
}

// --- Colour samples ---------------------------------------------------------------------------------

void CColorSample::Init(const vcore::TRect& rect, vcont::CRadioButton* radio, vgr::TColor color) {
  view::CView::Init(rect);
  // The sample does not take the selection itself; a click on it is handed to its radio button.
  Options &= ~view::ofSelectable;
  // Borrowed, not owned. It may be null, and then ReceiveEvent leaves clicks to the base view.
  Radio = radio;
  Color = color;
}

void CColorSample::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evMouseDown && Radio) {
    // The radio's own press checks it and unchecks its neighbours.
    vcore::TEvent key;
    // A made-up press of the space bar lets the radio button do its usual work, including the
    // notice to its receiver, on which the settings dialog updates the colour box. Setting the
    // check mark directly would bypass that.
    key.Kind = vcore::evKeyDown;
    key.Code = vcore::MakeKeyCode(vcore::VK_SPACE, ' ');
    Radio->ReceiveEvent(&key);
    // The click has been used up here and must not be handled a second time as a press on the
    // sample.
    StopEvent(event);
    return;
  }
  view::CView::ReceiveEvent(event);
}

void CColorSample::PaintView() {
  vgr::SetGCInkColor(0);
  // Color is read afresh at each painting, so whoever changes it has to call InvalidateView for
  // the new colour to show.
  vgr::SetGCPaperColor(Color);
  vgr::FrameFill(0, 0, Rect.w, Rect.h, 1);
}

// --- Settings ------------------------------------------------------------------------------------

void CHTMLSettingsDialog::Init(std::int32_t x, std::int32_t y, dv_markup::THTMLSettings* settings) {
  // Must not be null, as the starting values are read through it below, and must outlive the
  // dialog, because OK writes back to the same record.
  settings_ = settings;
  vwin::CWindow::Init(vcore::TRect{x, y, kSettingsW, kSettingsH}, kSettingsStyle, dv_markup_::sSettings);
  InitBody(*this, body_);
  const dv_markup::THTMLSettings& s = *settings;
  Smooth.Init(vcore::TRect{kCheckX, kSmoothY, kSettingsCheckW, kRowHeight}, dv_markup_::sScrolling,
              s.SmoothScrolling != 0);
  Underlined.Init(vcore::TRect{kCheckX, kUnderlinedY, kSettingsCheckW, kRowHeight},
                  dv_markup_::sShowLinksUnderlined, s.UnderlinedLinks != 0);
  UseDefault.Init(vcore::TRect{kCheckX, kUseDefaultY, kSettingsCheckW, kRowHeight},
                  dv_markup_::sAlwaysUseMyDefinedColor, s.UseDefaultColors != 0);
  body_.Register(&Smooth);
  body_.Register(&Underlined);
  body_.Register(&UseDefault);
  // The radio buttons, samples and the colour box lie in the "Barvy" box;
  // their places are the dialog's, so the box's own origin is taken off.
  ColorsBox.Init(vcore::TRect{kColorsX, kColorsY, kColorsW, kColorsH}, dv_markup_::sColors);
  body_.Register(&ColorsBox);
  // Takes the group's origin off the table's dialog coordinates: the fourth row's radio button at
  // 199, 86 lands at 199 - 6 = 193, 86 - 71 = 15 inside the group. Only row 0 starts checked.
  for (std::size_t i = 0; i < dv_markup::kColorCount; ++i) {
    const TColorRow& row = kColorRows[i];
    Radios[i].Init(vcore::TRect{row.radioX - kColorsX, row.y - kColorsY, kRadioTextW, kSampleSize}, *row.text,
                   i == 0);
    Samples[i].Init(vcore::TRect{row.sampleX - kColorsX, row.y - kColorsY, kSampleSize, kSampleSize}, &Radios[i],
                    s.Colors[row.color]);
    // Brings the radio button's change notice to this dialog's ReceiveEvent, which tells the
    // buttons apart by the event's Data.
    Radios[i].Receiver = this;
    ColorsBox.Register(&Radios[i]);
    ColorsBox.Register(&Samples[i]);
  }
  // Starts with the image frame colour because that is the colour of row 0, the button checked at
  // the start. If the first table row changes, this index has to follow.
  ColorBox.Init(vcore::TRect{kColorBoxX - kColorsX, kColorBoxY - kColorsY, kColorBoxW, kColorBoxH},
                s.Colors[dv_markup::ciImageFrame]);
  ColorBox.Receiver = this;
  ColorsBox.Register(&ColorBox);
  Ok.Init(vcore::TRect{kSettingsButtonX, kSettingsOkY, kButtonW, kButtonHeight}, vmsg_::_OK, vcore::cmOK, true);
  Cancel.Init(vcore::TRect{kSettingsButtonX, kSettingsCancelY, kButtonW, kButtonHeight}, vmsg_::_Cancel,
              vcore::cmCancel);
  body_.Register(&Ok);
  body_.Register(&Cancel);
}

void CHTMLSettingsDialog::ReceiveEvent(vcore::TEvent* event) {
  if (!event) return;
  // The close box arrives as a broadcast, not as a command, so it is answered here by ending the
  // dialog as Cancel.
  if (IsCloseBox(event)) {
    StopEvent(event);
    EndModal(vcore::cmCancel);
    return;
  }
  if (event->Kind & vcore::evAnyCommand) {
    if (event->Code == cmCloseWindow) {
      // Only the code is changed; the event goes on to the window below and is treated there like
      // the Cancel button.
      event->Code = vcore::cmCancel;
    } else if (event->Code == vcore::cmOK && settings_) {
      // Until OK, edits live in the samples and check boxes alone, which is why Cancel has nothing
      // to undo. The table maps each sample to its place in Colors: Samples[0] goes to
      // Colors[ciImageFrame].
      for (std::size_t i = 0; i < dv_markup::kColorCount; ++i)
        settings_->Colors[kColorRows[i].color] = Samples[i].Color;
      settings_->SmoothScrolling = Smooth.Checked() ? 1 : 0;
      settings_->UnderlinedLinks = Underlined.Checked() ? 1 : 0;
      settings_->UseDefaultColors = UseDefault.Checked() ? 1 : 0;
    } else if (event->Code == vcont::ncRadioChanged) {
      // The colour box offers the colour of the radio button selected.
      for (std::size_t i = 0; i < dv_markup::kColorCount; ++i)
        if (event->Data == &Radios[i] && Radios[i].Checked()) {
          // Only the button that is now checked sets the box; a notice from one that has just lost
          // its mark is ignored.
          ColorBox.SetColor(Samples[i].Color);
          ColorBox.InvalidateView();
        }
    } else if (event->Code == vcont::ncColorChosen && event->Data == &ColorBox) {
      // The chosen colour belongs to the checked radio button. Each colour in kChoiceOrder has a
      // row in the table, so the search always succeeds and its position is a valid index: ciText
      // is found in row 2 and tests Radios[2].
      for (std::uint32_t color : kChoiceOrder) {
        const auto at = static_cast<std::size_t>(
            std::find_if(std::begin(kColorRows), std::end(kColorRows),
                         [color](const TColorRow& r) { return r.color == color; }) -
            std::begin(kColorRows));
        if (!Radios[at].Checked()) continue;
        // Changes the sample only; the settings record receives the colour with OK.
        Samples[at].Color = ColorBox.Color();
        Samples[at].InvalidateView();
        break;
      }
    }
  }
  // Commands handled above are passed on too: OK has only stored the values so far, and ending the
  // dialog is left to the window.
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CHTMLSettingsDialog::Exec() { return RunUntilAnswer(*this); }

void CHTMLSettingsDialog::Done() {
  // Radio buttons and samples lie in ColorsBox, so they are finished before it.
  for (auto& r : Radios) r.Done();
  for (auto& s : Samples) s.Done();
  for (view::CView* v : std::initializer_list<view::CView*>{&Smooth, &Underlined, &UseDefault, &ColorsBox, &ColorBox,
                                                            &Ok, &Cancel, &body_})
    v->Done();
  vwin::CWindow::Done();
}

// --- History -------------------------------------------------------------------------------------

std::string HistoryLine(const dv_markupb::CBackListElem& entry) {
  // The length is bounded by the array size, since an entry that fills its array completely may
  // have no terminator.
  const std::string url(entry.EntryURL.data(), strnlen(entry.EntryURL.data(), entry.EntryURL.size()));
  const std::string title(entry.EntryTitle.data(), strnlen(entry.EntryTitle.data(), entry.EntryTitle.size()));
  // An entry whose URL is empty or the bare file root gets no line at all, even if it has a title.
  const bool hasURL = !url.empty() && url != kFileURLRoot;
  std::string line;
  // A title that merely repeats the URL is passed over, and the URL is shown whole further down.
  // Otherwise the part after the last '#' is shown: "Guide#Setup" gives "Setup", and "Guide" stays
  // as it is.
  if (hasURL && title != url) {
    const std::size_t hash = title.rfind('#');
    line = hash == std::string::npos ? title : title.substr(hash + 1);
  }
  // Also catches an empty title and one ending in '#', where the part after the mark is empty.
  if (line.empty() && hasURL) line = url;
  if (line.empty()) return line;
  // NormalizePath works in place on a character buffer, so the line is copied with a terminator of
  // its own. Titles pass through it as well as URLs.
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  dv_markupb::NormalizePath(static_cast<dv_markupb::DWORD>(line.size()), buffer.data(), false);
  // The result is read up to the first zero, so a line shortened by the call comes back at its new
  // length.
  return buffer.data();
}

void CHTMLHistoryDialog::Init(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, vlist::CList& list) {
  if (w == 0) w = kHistoryDefault;
  if (h == 0) h = kHistoryDefault;
  vwin::CWindow::Init(vcore::TRect{x, y, w, h}, kHistoryStyle, dv_markup_::sHistory);
  SetMinMaxSize(kHistoryMinW, kHistoryMinH, 0, 0);
  InitBody(*this, body_);
  // The controls start with empty rectangles; PlaceControls gives them their places at the end,
  // once all of them exist.
  List.Init(vcore::TRect{});
  List.Receiver = this;
  body_.Register(&List);
  for (vlist::CListElem* e = list.first; e; e = e->next) {
    auto* entry = static_cast<dv_markupb::CBackListElem*>(e);
    const std::string line = HistoryLine(*entry);
    // A line and its entry are added together or not at all, so a row number is also an index into
    // entries_. If the second of three entries has no line, rows 0 and 1 stand for the first and
    // third. The list box must therefore keep the order of insertion.
    if (line.empty()) continue;
    List.AddString(line.c_str());
    // Points into the caller's list, which must keep its elements for as long as the dialog or its
    // chosen entry is used.
    entries_.push_back(entry);
  }
  // With the first row selected, Go To works at once without a choice in the list.
  if (!entries_.empty()) List.SetSel(0);
  GoTo.Init(vcore::TRect{}, dv_markup_::sGoTo, vcore::cmOK, true);
  Cancel.Init(vcore::TRect{}, vmsg_::_Cancel, vcore::cmCancel);
  GoTo.Options |= view::ofSelectable;
  Cancel.Options |= view::ofSelectable;
  body_.Register(&GoTo);
  body_.Register(&Cancel);
  PlaceControls();
}

void CHTMLHistoryDialog::PlaceControls() {
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  body_.NewRect(vcore::TRect{0, 0, cw, ch});
  // The width counts from the whole window, the height from the client area. In a window 400 wide
  // the list runs from 5 to 300 and the buttons from 307 to 387. The lower bound of 0 stops a very
  // small window from giving negative sizes.
  List.NewRect(vcore::TRect{kListMargin, kListMargin, std::max(0, Rect.w - kListRightGap),
                            std::max(0, ch - 2 * kListMargin)});
  GoTo.NewRect(vcore::TRect{Rect.w - kHistoryButtonRight, kGoToY, kButtonW, kButtonHeight});
  Cancel.NewRect(vcore::TRect{Rect.w - kHistoryButtonRight, kHistoryCancelY, kButtonW, kButtonHeight});
}

void CHTMLHistoryDialog::NewRect(const vcore::TRect& rect) {
  // Goes first, because PlaceControls reads the new Rect and client size.
  vwin::CWindow::NewRect(rect);
  // Before the list belongs to a pane there is nothing to arrange; Init calls PlaceControls itself
  // when the controls are ready.
  if (List.Pane) PlaceControls();
}

void CHTMLHistoryDialog::ReceiveEvent(vcore::TEvent* event) {
  if (!event) return;
  if (IsCloseBox(event)) {
    StopEvent(event);
    EndModal(vcore::cmCancel);
    return;
  }
  // Confirming a row in the list counts as Go To. Data is compared so that the same notice from
  // another control does not end the dialog.
  if ((event->Kind & vcore::evAnyCommand) && event->Code == vcont::ncSelectionConfirmed && event->Data == &List) {
    StopEvent(event);
    EndModal(vcore::cmOK);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CHTMLHistoryDialog::Exec() {
  // Cleared first, so that a cancelled second run does not leave the choice of the first.
  chosen_ = nullptr;
  const std::uint32_t result = RunUntilAnswer(*this);
  const std::int32_t sel = List.GetSel();
  // OK alone does not guarantee an entry: with an empty list or no selection chosen_ stays null
  // while cmOK is returned, so callers must check both.
  if (result == vcore::cmOK && sel >= 0 && static_cast<std::size_t>(sel) < entries_.size()) chosen_ = entries_[sel];
  return result;
}

void CHTMLHistoryDialog::Done() {
  // The body holds the other controls and is therefore finished after them, with the window last.
  for (view::CView* v : std::initializer_list<view::CView*>{&List, &GoTo, &Cancel, &body_}) v->Done();
  vwin::CWindow::Done();
}

}  // namespace dv_markupd
