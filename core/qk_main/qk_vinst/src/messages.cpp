// Texts of the instrument base.
#include "qk_vinst/messages.h"

namespace qk_vinst_ {

// Narrow literals hold the Czech letters in the encoding the source is compiled with. In UTF-8 a
// letter such as č takes two bytes, so a buffer limit counted in chars is reached sooner than the
// visible length suggests.
QK_RECORD(_Timer_in_panel, "Časovač nemůže být zaregistrován do panelu");
QK_RECORD(_Owning_panel_as_subordinate, "Vlastnící panel nelze registrovat jako vlastněný panel.");
QK_RECORD(_Panel_refuses_windows, "Vlastnící panel nepovoluje registraci přístrojů s oknem");
QK_RECORD(_Owning_timer_as_subordinate, "Nadřazený časovač nelze registrovat jako podřízený časovač.");
QK_RECORD(_Neither_timer_nor_panel, "Přístroj není ani časovač ani panel a nemůže registrovat jiné přístroje");
QK_RECORD(_Zero_time_step, "Přístroj má nulový časový krok");
QK_RECORD(_Timer_ignored_when_data_driven, "Parametr \"timer\" nemá ve vizualizačním módu význam a bude ignorován");
QK_RECORD(_Option_lower_obsolete, "Volba lower je zastaralá a bude ignorována");
QK_RECORD(_Unknown_driver, "Neznámý ovladač");
// ReadEquIcon2 puts the icon's file name in place of %1 and reports the result as a warning, so
// the placeholder has to survive a rewording.
QK_RECORD(_No_disabled_icon, "Nelze vytvořit ikonu pro vzhled \"zakázáno\" (%1)");
QK_RECORD(_Visibility_not_evaluated_at_start, "Podmínka viditelnosti obsahující kanály nebo externály nebude vyhodnocena při startu");
// The trailing space here and the leading space of the next text leave room for a name between the
// two halves.
QK_RECORD(_Recursive_call_prefix, "procedure ");
QK_RECORD(_Recursive_call_ignored, " volána rekurzivně - volání ignorováno");
// Adjacent literals join into one text. The space at the end of the first literal is what keeps
// the words at the seam apart, here and in the two longer texts below.
QK_RECORD(_OnActivate_not_callable,
          "Procedura OnActivate nemůže být explicitně volána. Nastavte příznak \"independent_procedure_execution\" "
          "aby ji bylo možno volat explicitně.");
QK_RECORD(_Event_procedure_not_called,
          "Událostní procedura není volána ani systémem, ani jiným přístroje ani tímto přístrojem. To může být chyba, "
          "například překlep ve jménu procedury nebo v typech parametrů procedury.");
QK_RECORD(_Driver_exception_while_waiting,
          "driver_exception přijat během čekání unitř příkazu pause nebo wait -- to může vést k nechtěnému chování "
          "procedury/ovladače");
QK_RECORD(_Lost_instrument_exception, "%T DEBUG only -- ztracena vyjimka od pristroje");
// From here to MarkRange the texts differ just in the operation named after the dash, which is
// what tells one internal error from another.
QK_RECORD(_Internal_SetDataElementIndex, "Internal error -- SetDataElementIndex");
QK_RECORD(_Internal_SetDataElement, "Internal error -- SetDataElement");
QK_RECORD(_Internal_GetDataElementIndex, "Internal error -- GetDataElementIndex");
QK_RECORD(_Internal_GetDataElement, "Internal error -- GetDataElement");
QK_RECORD(_Internal_MarkDataElementIndex, "Internal error -- MarkDataElementIndex");
QK_RECORD(_Internal_MarkDataElement, "Internal error -- MarkDataElement");
QK_RECORD(_Internal_MarkRangeIndex, "Internal error -- MarkRangeIndex");
QK_RECORD(_Internal_MarkRange, "Internal error -- MarkRange");
QK_RECORD(_Expected_identifier_end, "Očekáván identifikátor end;");

}  // namespace qk_vinst_
