// The align and arrange dialog (namespace qke_dlg): a modeless tool window
// in which the engineer chooses how the instruments selected in the layout
// editor are aligned, spread or sized. "Zarovnat" stores the choice into
// the align settings and sends command 3055 (kind 0x2000) to the receiver,
// which carries it out; the dialog stays open. Closing stores the choice
// too, and the dialog's position and stay-on-top state.
//
// At most one dialog is open; ShowAlignDialog opens it or brings the open
// one to the front.
//
// Ownership: the dialog belongs to this module from ShowAlignDialog until it
// is closed (the close ends and frees it after the current event); the
// settings records stay their owner's and must outlive it. Threads: the GUI
// thread.
#pragma once

#include <cstdint>
#include <vector>

#include "qke_dlg/align_settings.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace qke_lay {
struct TLayoutSettings;
}

namespace qke_dlg {

// The command sent to the receiver, and the dialog's own commands.
inline constexpr std::uint32_t kAlignCommand = 3055;
inline constexpr std::uint32_t kCmAlign = 4;
inline constexpr std::uint32_t kCmClose = 33;
// Design sizes: the default and the smallest.
inline constexpr std::int32_t kAlignDialogW = 375, kAlignDialogH = 428;
inline constexpr std::int32_t kAlignDialogMinW = 220, kAlignDialogMinH = 80;
// The pages.
enum : std::uint32_t { apHorizontal = 0, apVertical = 1, apSizes = 2, kAlignPages = 3 };

// One option of a page: its bit of "align to", its radio (or check box),
// the count box that goes with it (or null).
struct TAlignOption {
  std::uint32_t Bit = 0;
  vcont::CCheckBox* Button = nullptr;
  vcont::CIntegerCountBox* Count = nullptr;
};

class CAlignDialog : public vwin::CWindow {
 public:
  CAlignDialog(TAlignSettings& settings, const qke_lay::TLayoutSettings& layout, view::CEventHandler* receiver);
  ~CAlignDialog() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void Done() override;

  // The controls' states into the settings.
  void Store();
  // Enables or disables "Zarovnat".
  void EnableAlign(bool on);
  // The page shown, -1 for none.
  std::int32_t ShownPage() const { return shown_; }

  // The controls (public for the environment's tests and tools).
  vcont::CRadioButton Mode[kAlignPages];
  vcont::CButton AlignButton, CloseButton;
  vcont::CButtonGroup Pages[kAlignPages];
  view::CNodeView OrderArea;
  view::CNodeView SizeGroups[2];  // the widths and the heights of the sizes page
  vcont::CRadioButton OrderAuto, OrderLeftRight, OrderTopDown;
  vcont::CCheckBox PositionsToGrid, SizesToGrid;
  vcont::CStaticText OrderText;
  vcont::CIntegerCountBox HDistance, VDistance, Width, Depth;
  std::vector<TAlignOption> Choices;  // every option of the pages
  // The option of a bit, or null.
  TAlignOption* Option(std::uint32_t bit);

  TAlignSettings& Settings;
  view::CEventHandler* Receiver = nullptr;

 private:
  void Build(const qke_lay::TLayoutSettings& layout);
  void ShowPage(std::int32_t page);
  void OptionChosen(TAlignOption& option);
  void SetOrderEnabled(bool on);
  bool PageHasDistribution(std::int32_t page);
  std::int32_t PageOf(std::uint32_t bit) const;
  std::vector<view::CView*> owned_;  // the rows' icons
  std::int32_t shown_ = -1;
};

// Opens the dialog over the parent (registered as its first child) with
// the records it edits and the receiver of its command, or brings the open
// one to the front; then stores its stay-on-top state and position.
void ShowAlignDialog(view::CNodeView* parent, view::CEventHandler* receiver, TAlignSettings& settings,
                     const qke_lay::TLayoutSettings& layout);
// The same with the environment window's records.
void ShowAlignDialog(view::CNodeView* parent, view::CEventHandler* receiver);
// Enables or disables "Zarovnat" of the open dialog; nothing without one.
void EnableAlignCommand(bool enable);
// The open dialog, or null.
CAlignDialog* OpenAlignDialog();

}  // namespace qke_dlg
