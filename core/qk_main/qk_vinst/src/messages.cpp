// Texts of the instrument base.
#include "qk_vinst/messages.h"

namespace qk_vinst_ {

QK_RECORD(_Timer_in_panel, "Časovač nemůže být zaregistrován do panelu");
QK_RECORD(_Owning_panel_as_subordinate, "Vlastnící panel nelze registrovat jako vlastněný panel.");
QK_RECORD(_Panel_refuses_windows, "Vlastnící panel nepovoluje registraci přístrojů s oknem");
QK_RECORD(_Owning_timer_as_subordinate, "Nadřazený časovač nelze registrovat jako podřízený časovač.");
QK_RECORD(_Neither_timer_nor_panel, "Přístroj není ani časovač ani panel a nemůže registrovat jiné přístroje");
QK_RECORD(_Zero_time_step, "Přístroj má nulový časový krok");
QK_RECORD(_Timer_ignored_when_data_driven, "Parametr \"timer\" nemá ve vizualizačním módu význam a bude ignorován");
QK_RECORD(_Option_lower_obsolete, "Volba lower je zastaralá a bude ignorována");
QK_RECORD(_Unknown_driver, "Neznámý ovladač");
QK_RECORD(_No_disabled_icon, "Nelze vytvořit ikonu pro vzhled \"zakázáno\" (%1)");
QK_RECORD(_Visibility_not_evaluated_at_start, "Podmínka viditelnosti obsahující kanály nebo externály nebude vyhodnocena při startu");

}  // namespace qk_vinst_
