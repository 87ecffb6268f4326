// Texts of the compiler's instrument side.
#include "qk_comp/instrument_messages.h"

namespace qk_comp_ {

// Holds the message texts of the compiler's instrument side, which other code uses by record name.
// Lengths are taken from the records themselves, as CallPut does from the array type, so a text
// can change length without its users changing.
QK_RECORD(_Cannot_create_instrument, "Nelze vytvořit virtuální přístroj");
QK_RECORD(_Startup_redefined, "Přístroj 'startup' redefinován");
QK_RECORD(_Terminate_redefined, "Přístroj 'terminate' redefinován");
QK_RECORD(_Name_redefined, "Jméno redefinováno");
QK_RECORD(_Reserved_instrument_name, "Nelze vytvořit přístroj rezervované třídy");
QK_RECORD(_Invisible_panel, "Neviditelný panel je nepřípustný");
QK_RECORD(_Unknown_timer, "Neznámý časovač");
QK_RECORD(_Timer_is_not_selector, "Časovač není selektor");
QK_RECORD(_Unknown_selector_case, "Neznámá větev selektoru");
QK_RECORD(_Selector_case_required, "Požadována větev selektoru");
QK_RECORD(_Unknown_owner, "Neznámý vlastník");
// Given as a warning by RegisterToTimer, so the section still compiles.
QK_RECORD(_Instrument_not_timed, "Přístroj nevykonává žádnou akci závislou na aktivaci, nebude proto časován");
QK_RECORD(_Stay_on_top_only_on_background, "stay_on_top volbu lze použít jen u panelů na pozadí");
QK_RECORD(_Ambiguous_called_instrument, "Existuje více volaných přístrojů, nelze rozhodnout, který z nich má být volán");
QK_RECORD(_Called_instrument_missing, "Volaný přístroj neexistuje");
QK_RECORD(_Cannot_activate_by_exceptions, "Přístroj nelze aktivovat výjimkami");
// A warning for an instrument that is too small for a normal window but large enough for a tool
// window.
QK_RECORD(_Windowed_instrument_uses_tool_window, "Přístroj je příliš malý a nemůže být umístěn do normálního okna, místo něj bude použito nástrojové okno (tool window).");
QK_RECORD(_Compiler_at_work, "Činnost překladače");
QK_RECORD(_Disposing_old_data, "Rušení starých dat");
QK_RECORD(_Removing_drivers, "Odstraňují se ovladače");
QK_RECORD(_May_take_minutes, "Akce může trvat až několik minut...");
// RemapMethod gives this when the administrator returns no instrument for the id.
QK_RECORD(_Internal_error_RemapMethod, "Internal error -- RemapMethod");

}  // namespace qk_comp_
