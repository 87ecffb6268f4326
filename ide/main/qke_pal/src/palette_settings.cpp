// The palette record of the environment's settings applied to the palette
// window and collected from it, and command 3050 (qke_pal/palette_settings.h).
#include "qke_pal/palette_settings.h"

#include "qk_main/core.h"
#include "qke_com/com_ide.h"
#include "qke_main/settings.h"
#include "qke_pal/palette_window.h"

namespace qke_pal {

namespace {

// The menu and tool box kind whose 3050 carries the shown mark.
constexpr DWORD kMarkedKind = 5;

// The two records keep the same flag members.
static_assert(DWORD(qke_main::plMinimized) == DWORD(psMinimized) && DWORD(qke_main::plMaximized) == DWORD(psMaximized) &&
              DWORD(qke_main::plStayOnTop) == DWORD(psStayOnTop) && DWORD(qke_main::plToolBar) == DWORD(psToolBar) &&
              DWORD(qke_main::plSmallIcons) == DWORD(psSmallIcons) && DWORD(qke_main::plShowText) == DWORD(psShowText));

// Null for a missing environment, a missing window, or a window of another type; the functions
// below rely on this one test.
CPaletteWindow* WindowOf(qke_com::CcomIDE* environment) {
  return environment != nullptr ? dynamic_cast<CPaletteWindow*>(environment->PaletteWindow) : nullptr;
}

}  // namespace

// The values pass over as they are, without range checks; a bad ratio or tree number reaches
// RestorePaletteState unchanged.
TPaletteState PaletteStateOf(const qke_main::TPaletteSettings& settings) {
  TPaletteState state;
  state.Rect = vcore::TRect{settings.Rect.x, settings.Rect.y, settings.Rect.width, settings.Rect.height};
  // Copied whole, which is right only as long as the static_assert above holds.
  state.Flags = settings.Flags;
  state.SpareWidth = settings.SpareWidth;
  state.SpareDepth = settings.SpareDepth;
  state.UpDownRatio = settings.UpDownRatio;
  state.LeftRightRatio = settings.LeftRightRatio;
  state.ActiveTab = std::int32_t(settings.ActiveTab);
  state.ActiveTree = std::int32_t(settings.ActiveTree);
  state.OpenedItems = settings.OpenedItems;
  return state;
}

// Overwrites every field it knows, so the state must be complete; CollectPaletteSettings fills it
// from the window first.
void PaletteSettingsOf(const TPaletteState& state, qke_main::TPaletteSettings& settings) {
  settings.Rect.Init(state.Rect.x, state.Rect.y, state.Rect.w, state.Rect.h);
  settings.Flags = state.Flags;
  settings.SpareWidth = state.SpareWidth;
  settings.SpareDepth = state.SpareDepth;
  settings.UpDownRatio = state.UpDownRatio;
  settings.LeftRightRatio = state.LeftRightRatio;
  settings.ActiveTab = DWORD(state.ActiveTab);
  settings.ActiveTree = DWORD(state.ActiveTree);
  settings.OpenedItems = state.OpenedItems;
}

void ApplyPaletteSettings(qke_com::CcomIDE* environment, const qke_main::TPaletteSettings& settings) {
  RestorePaletteState(environment, PaletteStateOf(settings));
}

void CollectPaletteSettings(qke_com::CcomIDE* environment, qke_main::TPaletteSettings& settings) {
  // A window that has not taken the record yet (never shown since it was
  // made) holds nothing of it: the record stays.
  if (WindowOf(environment) == nullptr || (environment->State & qke_com::stPaletteRectPending) != 0) return;
  TPaletteState state;
  SavePaletteState(environment, state);
  PaletteSettingsOf(state, settings);
}

// The record is applied whether or not the palette is shown; only the showing depends on
// stPaletteShown.
void RecreatePaletteWindow(qke_com::CcomIDE* environment, const qke_main::TPaletteSettings& saved) {
  if (environment == nullptr) return;
  CPaletteWindow* w = WindowOf(environment);
  if (w == nullptr) w = CreatePaletteWindow(environment);
  ApplyPaletteSettings(environment, saved);
  // A hidden palette takes the record again when it is shown.
  if ((environment->State & qke_com::stPaletteShown) == 0) return;
  // The record has just been applied, so the next command 3050 must not apply it over what the
  // user has changed since.
  environment->State &= ~qke_com::stPaletteRectPending;
  // A window without an owner is put into the background before it is shown.
  if (w->Owner == nullptr && qk_main::PBackground != nullptr) qk_main::PBackground->RegisterFirst(w);
  w->Show();
}

// Three cases: not shown leads to showing, shown but minimized to restoring, and shown normally to
// hiding.
void TogglePaletteWindow(qke_com::CcomIDE* environment, const qke_main::TPaletteSettings& saved) {
  if (environment == nullptr) return;
  CPaletteWindow* w = WindowOf(environment);
  // The flag alone is not enough: with the flag set but the window gone, a new window is made.
  const bool shown = (environment->State & qke_com::stPaletteShown) != 0 && w != nullptr;
  if (!shown || w->WinState() == vwin::wstMinimized) {
    if (w == nullptr) w = CreatePaletteWindow(environment);
    environment->State |= qke_com::stPaletteShown;
    environment->CheckCommand(kMarkedKind, cmShowPalette);
    if (w->Owner == nullptr && qk_main::PBackground != nullptr) qk_main::PBackground->RegisterFirst(w);
    // Restoring precedes the saved record, so the state the record brings is the last one set.
    if (w->WinState() == vwin::wstMinimized) w->Restore();
    // Only a window still waiting for its rectangle takes the record. One that was hidden and is
    // shown again keeps the place and state it had.
    if ((environment->State & qke_com::stPaletteRectPending) != 0) {
      ApplyPaletteSettings(environment, saved);
      environment->State &= ~qke_com::stPaletteRectPending;
    }
    w->Select();
    w->Show();
    return;
  }
  HidePaletteWindow(environment);
}

// The window is hidden and taken from its owner but not disposed of: PaletteWindow still points to
// it, and TogglePaletteWindow finds the same window again.
void HidePaletteWindow(qke_com::CcomIDE* environment) {
  if (environment == nullptr) return;
  CPaletteWindow* w = WindowOf(environment);
  if ((environment->State & qke_com::stPaletteShown) == 0 || w == nullptr) return;
  // The bubble help goes first, while the window is still shown and has its owner.
  w->Palette.RemoveBubble();
  w->SetSelect(false);
  w->Hide();
  if (w->Owner != nullptr) w->Owner->Forget(w);
  // The menu mark and the flag change together, here and in TogglePaletteWindow, so the mark
  // agrees with what the next command will do.
  environment->UncheckCommand(kMarkedKind, cmShowPalette);
  environment->State &= ~qke_com::stPaletteShown;
}

}  // namespace qke_pal
