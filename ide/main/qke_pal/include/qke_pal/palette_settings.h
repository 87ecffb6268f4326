// The environment's side of the palette window: the palette record of its
// settings (section "instruments palette", kept by the main window)
// applied to the window and collected from it, command 3050, which shows
// the window (making it on first use) or hides it, and the window made
// anew after a scan of the instrument libraries.
//
// Ownership: the window is the environment's (its PaletteWindow); the
// record is the caller's. Threads: the GUI thread. Errors: none; without
// a palette window Collect leaves the record as it is and Apply does
// nothing.
#pragma once

namespace qke_com {
class CcomIDE;
}
namespace qke_main {
struct TPaletteSettings;
}

namespace qke_pal {

struct TPaletteState;

// The settings' palette record as the palette's state and back: the one
// reader and writer of section "instruments palette" (palette_state.h)
// serves the settings through them.
TPaletteState PaletteStateOf(const qke_main::TPaletteSettings& settings);
void PaletteSettingsOf(const TPaletteState& state, qke_main::TPaletteSettings& settings);

void ApplyPaletteSettings(qke_com::CcomIDE* environment, const qke_main::TPaletteSettings& settings);
void CollectPaletteSettings(qke_com::CcomIDE* environment, qke_main::TPaletteSettings& settings);
// Command 3050: a palette that is not shown, or shown but minimized, is
// shown (made first when there is none; the saved record applied while
// the environment's rectangle is pending), otherwise it is hidden.
void TogglePaletteWindow(qke_com::CcomIDE* environment, const qke_main::TPaletteSettings& saved);
// Hides a palette window that is shown (minimized or not) as command 3050
// does; nothing when none is shown.
void HidePaletteWindow(qke_com::CcomIDE* environment);
// After the instrument libraries were scanned again: the palette window
// made anew when it is missing, the saved record applied, and shown when
// the environment shows its palette.
void RecreatePaletteWindow(qke_com::CcomIDE* environment, const qke_main::TPaletteSettings& saved);

}  // namespace qke_pal
