// The HTML viewer's three modal dialogs (module dv_markupd): find,
// settings (display options and the six colours) and history.
//
// Each dialog is made with Init, run modally (from the background view, or
// by Exec alone when there is none) and ended with Done by its caller.
// Results: vcore::cmOK (4) or vcore::cmCancel (5).
//
// The find dialog edits a caller's text buffer and option set: OK writes
// the text back (at most 255 characters, or the buffer's highest index)
// and rebuilds the option set from its two groups, clearing every other
// bit. The settings dialog edits a copy of the viewer's THTMLSettings,
// written only by OK. The history dialog lists the back-list entries that
// have a line to show and keeps, for each line, the entry it stands for,
// so that Chosen() names the entry the user picked.
//
// Ownership: the dialogs own their controls; the history dialog does not
// own the entries it lists (they must outlive it). Threads: GUI thread
// only. Errors: none; Cancel, the close box and command 33 leave the
// caller's data as it was.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dv_markup/records.h"
#include "dv_markup/viewer.h"
#include "utilkit/list.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace dv_markupd {

// --- Find ----------------------------------------------------------------------------------------
inline constexpr std::int32_t kFindW = 427, kFindH = 109, kReplaceH = 185;
inline constexpr std::uint32_t kFindStyle = 0xB02;
// The option bits the two groups hold.
inline constexpr std::uint32_t kFindOptionBits = 0x0F;
inline constexpr std::uint32_t kFindScopeShift = 4;
inline constexpr std::uint32_t kFindScopeBits = 0x7;
inline constexpr std::uint32_t kFindTextHigh = 255;

class CHTMLFindDialog : public vwin::CWindow {
 public:
  // The window at (x, y) on the find text (and, in replace mode, the
  // replace text) and the option set; replaceHigh and replace are used only
  // in replace mode.
  void Init(std::int32_t x, std::int32_t y, std::uint32_t findHigh, char* find, std::uint32_t replaceHigh,
            char* replace, std::uint32_t* options, bool replaceMode);
  void Done() override;
  // Runs until OK or Cancel; OK stores the texts and the options.
  std::uint32_t Exec() override;

  vcont::CEditBox FindBox, ReplaceBox;
  vcont::CStaticText FindLabel, ReplaceLabel;
  vcont::CButton Ok, Cancel;
  vcont::CButtonGroup Options, Scope;
  vcont::CCheckBox CaseSensitive, WholeWords, Prompt, ReplaceAll;
  vcont::CRadioButton WholeText, SelectedText;

 private:
  view::CNodeView body_;
  std::uint32_t findHigh_ = 0, replaceHigh_ = 0;
  char* find_ = nullptr;
  char* replace_ = nullptr;
  std::uint32_t* options_ = nullptr;
  bool replaceMode_ = false;
};

// --- Settings ------------------------------------------------------------------------------------
inline constexpr std::int32_t kSettingsW = 477, kSettingsH = 202;
inline constexpr std::uint32_t kSettingsStyle = 0xB03;
inline constexpr std::int32_t kSampleSize = 15;

// A colour sample: its colour in a one-pixel frame; a press selects the
// radio button it belongs to.
class CColorSample : public view::CView {
 public:
  void Init(const vcore::TRect& rect, vcont::CRadioButton* radio, vgr::TColor color);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  vcont::CRadioButton* Radio = nullptr;
  vgr::TColor Color = 0xFFFFFF;
};

class CHTMLSettingsDialog : public vwin::CWindow {
 public:
  // The window at (x, y) editing settings (kept by the caller).
  void Init(std::int32_t x, std::int32_t y, dv_markup::THTMLSettings* settings);
  void Done() override;
  // OK (4) writes the samples and check boxes into the settings; 33 counts
  // as Cancel (5); a colour chosen in the colour box (85) goes to the
  // sample of the selected radio button.
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;

  vcont::CCheckBox Smooth, Underlined, UseDefault;
  vcont::CButtonGroup ColorsBox;
  std::array<vcont::CRadioButton, dv_markup::kColorCount> Radios;
  std::array<CColorSample, dv_markup::kColorCount> Samples;
  vcolor::CColorBox ColorBox;
  vcont::CButton Ok, Cancel;

 private:
  view::CNodeView body_;
  dv_markup::THTMLSettings* settings_ = nullptr;
};

// --- History -------------------------------------------------------------------------------------
inline constexpr std::int32_t kHistoryDefault = 300;
inline constexpr std::int32_t kHistoryMinW = 150, kHistoryMinH = 120;
inline constexpr std::uint32_t kHistoryStyle = 0xB07;

// The line that stands for a back-list entry (empty: the entry is not
// listed).
std::string HistoryLine(const dv_markupb::CBackListElem& entry);

class CHTMLHistoryDialog : public vwin::CWindow {
 public:
  // The window at (x, y), w x h (0 gives 300), listing the entries of list.
  void Init(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, vlist::CList& list);
  void Done() override;
  void NewRect(const vcore::TRect& rect) override;
  // A double click in the list (74) ends the run as OK.
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs until OK or Cancel and notes the selected line.
  std::uint32_t Exec() override;
  // The entry of the selected line after OK (null: none).
  dv_markupb::CBackListElem* Chosen() const { return chosen_; }
  // The entries in the order of the list's lines.
  const std::vector<dv_markupb::CBackListElem*>& Entries() const { return entries_; }

  vcont::CListBox List;
  vcont::CButton GoTo, Cancel;

 private:
  void PlaceControls();
  view::CNodeView body_;
  std::vector<dv_markupb::CBackListElem*> entries_;
  dv_markupb::CBackListElem* chosen_ = nullptr;
};

// Runs a dialog modally from the background (from the dialog alone when
// there is none) and gives its result.
std::uint32_t RunDialog(vwin::CWindow& dialog);

}  // namespace dv_markupd
