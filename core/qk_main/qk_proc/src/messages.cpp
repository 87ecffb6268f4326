// Texts of the procedure language.
#include "qk_proc/messages.h"

namespace qk_proc_ {

// Holds the Czech diagnostic texts of the procedure language as records that other files name.
// Refuse in parameters.cpp takes a record as an array reference and gets its length from the array
// type, so a text can change length without a change there. The "Očekáváno" texts list the tokens
// that would have been accepted at that point.
QK_RECORD(_Expected_identifier_or_rparen, "Očekáván identifikátor )");
QK_RECORD(_Expected_colon_or_comma, "Očekávána : ,");
// Given after the type of a parameter group, where a semicolon opens another group and a
// parenthesis ends the list.
QK_RECORD(_Expected_semicolon_or_rparen, "Očekáváno ; )");
QK_RECORD(_Expected_declaration, "Očekáváno begin var static const label");
QK_RECORD(_Must_return_value, "Procedura musí vracet návratovou hodnotu");
// Ends in a colon and a space, so that a name can follow; the next text stands alone.
QK_RECORD(_Label_not_placed, "Nedefinováno návěští: ");
QK_RECORD(_Undefined_label, "Nedefinované návěští");
QK_RECORD(_Label_placed_twice, "Vícenásobná definice návěští");
QK_RECORD(_Expected_then, "Očekáváno then");
QK_RECORD(_Expected_elsif_else_end, "Očekáváno elsif else end");
QK_RECORD(_Expected_else_end, "Očekáváno else end");
QK_RECORD(_Expected_do, "Očekáváno do");
QK_RECORD(_Expected_until, "Očekáváno until");
QK_RECORD(_Expected_numeric_variable, "Očekávána jednoduchá numerická proměnná");
QK_RECORD(_Expected_to, "Očekáváno to");
QK_RECORD(_Expected_by_do, "Očekáváno by do");
QK_RECORD(_Step_not_constant, "Výraz kroku cyklu musí být konstantní");
QK_RECORD(_Case_not_constant, "Výraz za 'case' musí být konstantní");
QK_RECORD(_Case_duplicated, "hodnota 'case' duplikována");
QK_RECORD(_Expected_case_else_end, "Očekávána case else end");
// Quotes the event name OnActivate, which must stay spelled as in ProcedureNames.
QK_RECORD(_Suspension_only_in_OnActivate, "Instrukce pause, yield a wait povoleny jen v proceduře OnActivate. Nastavte příznak \"independent_procedure_execution\" aby je bylo možno používat kdekoliv.");
QK_RECORD(_Suspension_not_with_result, "Instrukce pause, yield a wait nejsou povoleny v procedurách vracejících hodnotu.");
QK_RECORD(_Expected_array, "Očekáváno pole");
QK_RECORD(_Incompatible_types, "Nekompatibilní typy");
QK_RECORD(_Condition_always_true, "Výraz v podmínce vždy pravdivý");
QK_RECORD(_Condition_always_false, "Výraz v podmínce vždy nepravdivý");
QK_RECORD(_Unknown_instruction, "Interní chyba - Neznámá instrukce");
QK_RECORD(_Expected_end_procedure, "Očekáváno ; end_procedure");
// Opens a quote that the tails starting with an apostrophe close, with the procedure name in
// between.
QK_RECORD(_Procedure_head, "Procedure '");
QK_RECORD(_Event_not_offered_tail, "' není možno u tohoto přístroje použít");
QK_RECORD(_Wrong_event_parameters, "Špatné parametry systémové procedury: ");
QK_RECORD(_Procedure_redefined_tail, "' redefinován");
QK_RECORD(_Invisible_instrument_expressions, "Přístroj je neviditelný, výrazy ascend, descent, visibility a select budou ignorovány");

}  // namespace qk_proc_
