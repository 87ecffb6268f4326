// The message records of the expression module.
#include "qk_expr/messages.h"

namespace qk_expr_ {

// Gives the module its fixed message texts, one QK_RECORD for each: Czech ones for conditions in a
// user's source or data, English ones for internal errors. The parser passes a record whole to
// SayRecord, or joins it with a name into one line. Such joining is why some texts open or close
// with a colon, a comma or a blank: that punctuation is part of the layout, so a reworded text has
// to keep it.
QK_RECORD(_Unknown_type, "Neznámý typ");
QK_RECORD(_Abstract_IdentifyDataElement, "Internal Error - abstract IdentifyDataElement called");
QK_RECORD(_Internal_RemapMethod, "Internal error: qk_expr.RemapMethod");
QK_RECORD(_Internal_Call, "Internal Error: qk_expr.Call");
QK_RECORD(_Internal_abstract_ReadChar, "Internal error -- abstract TapeReader.ReadChar called");
QK_RECORD(_Internal_ErrorCodeToErrorString, "Internal error -- ErrorCodeToErrorString");
QK_RECORD(_Expected_array, "Očekáván datový element typu pole");
QK_RECORD(_Constant_cannot_be_passed_as_var, "Konstanta nemůže být předána jako var parametr");
QK_RECORD(_Attributes_cannot_be_passed_as_var, "Atribut nemůže být předán jako var parametr");
QK_RECORD(_Expression_cannot_be_passed_as_var, "Výraz nemůže být předán jako var parametr");
// CParser::Fail reports this text, so it stands for nesting beyond kMaxExpressionDepth as well as
// for a token that cannot begin an operand.
QK_RECORD(_Syntax_error_in_expression, "Syntaktická chyba ve výrazu");
QK_RECORD(_Call_to_undefined_module, "Volání procedury nedefinovaného modulu");
// Concerns an element whose shape is fixed by its first use: x[1] makes x an array, and a later
// plain x gets this message. The next record is the opposite case, a plain x first and x[1] after
// it.
QK_RECORD(_Element_used_as_array, "Tento datový element již byl použit jako pole");
QK_RECORD(_Element_used_as_scalar, "Tento datový element již byl použit jako skalární");
// Finalize picks this over _Element_used_as_scalar when the element lacks the dkShapeByUse bit, so
// its scalar shape did not come from an earlier use.
QK_RECORD(_Index_not_allowed, "Nelze indexovat skalární datový element");
QK_RECORD(_Cannot_resolve_element_type, "Nelze zjistit typ datového elementu");
QK_RECORD(_Channel_in_index, ": kanály a vzdálené datové elementy nemohou být použity v indexu");
QK_RECORD(_Internal_TestExpressionType, "Internal error - qk_expr.TestExpressionType");
QK_RECORD(_Internal_InitializeExpression, "Internal error: qk_expr.InitializeExpression.InitializeInternal");
QK_RECORD(_Error_evaluating_expression, "Chyba vyčíslení výrazu: ");
QK_RECORD(_Wrong_expression_type, "Internal error: qk_expr - wrong expression type");
QK_RECORD(_Pure_virtual_called, "Internal error: qk_expr - pure virtual method called");
QK_RECORD(_Real_to_string_failed, "Internal error: qk_expr - failed real to string conversion");
QK_RECORD(_Wrong_index_type, "Internal error: qk_expr - wrong index expression type");
QK_RECORD(_Identifier_function_conflict, "Konflikt identifikátoru se jménem funkce");
QK_RECORD(_Identifier_procedure_conflict, "Konflikt identifikátoru s klíčovým slovem procedury");
QK_RECORD(_Identifier_conflict_with_not_dataelement, "Konflikt identifikátoru se jménem modulu, ovladače nebo datové sekce");
QK_RECORD(_Identifier_const_var_conflict, "Konflikt identifikátoru s datovým elementem");
QK_RECORD(_Qualified_identifier_conflicts_with_unqualified, "Nelze použít kvalifikovaný identifikátor -- identifikátor již existuje jako nekvalifikovaný: ");
QK_RECORD(_Unqualified_identifier_conflicts_with_qualified, "Nelze použít nekvalifikovaný identifikátor -- identifikátor již existuje jako kvalifikovaný: ");

// Like the two records after it, ends in a comma and a blank so that further text can follow on
// the same line.
QK_RECORD(_Cannot_read_element, "Nelze přečíst element, ");
QK_RECORD(_Cannot_write_element, "Nelze zapsat element, ");
QK_RECORD(_Cannot_mark_element, "Nelze označit element, ");
QK_RECORD(_Internal_error_, "Internal error: ");
QK_RECORD(_Type_collision_real, "kolize typů, očekáván real");
QK_RECORD(_Type_collision_boolean, "kolize typů, očekáván boolean");
QK_RECORD(_Type_collision_string, "kolize typů, očekáván string");

QK_RECORD(_Var_targets_read_only_element, "'var' parametr míří na datový element určený jen pro čtení. Požadovaná hodnota nemůže být do datového elementu zapsána.");
// The leading blank keeps the first word apart from whatever text is put in front.
QK_RECORD(_Var_type_not_known, " datového elementu \"var\" nemá předem známý typ");

QK_RECORD(_Expected_semicolon_comma_lcurly, "Očekáván ; , {");
QK_RECORD(_Abstract_ReadArrayHead, "Internal error -- abstract DataElement.ReadArrayHead called");
QK_RECORD(_Abstract_ReadSelfPositional, "Internal error -- abstract DataElement.ReadSelfPositional called");
QK_RECORD(_Expected_opc_scope, "Očekáváno shared_locally shared_remotely");
QK_RECORD(_Importance_ignored, "Atribut importance je v nesynchronizované sekci ignorován");
QK_RECORD(_Required_ignored, "Atribut required je v místní sekci ignorován");
QK_RECORD(_Only_first_server_used, "Bude použit pouze první atribut server, ostatní jsou v external sekcích ignorovány");
QK_RECORD(_Servers_ignored_in_local_section, "Atributy server jsou v místních sekcích ignorovány");
QK_RECORD(_Wrong_channel_type, "Nesprávný typ kanálu");
QK_RECORD(_Client_access_not_allowed_in_imported_section, "Atribut client_access není v dovážené sekci povolen");

}  // namespace qk_expr_
