// The message records of the expression module.
#include "qk_expr/messages.h"

namespace qk_expr_ {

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

QK_RECORD(_Cannot_read_element, "Nelze přečíst element, ");
QK_RECORD(_Cannot_write_element, "Nelze zapsat element, ");
QK_RECORD(_Cannot_mark_element, "Nelze označit element, ");
QK_RECORD(_Internal_error_, "Internal error: ");
QK_RECORD(_Type_collision_real, "kolize typů, očekáván real");
QK_RECORD(_Type_collision_boolean, "kolize typů, očekáván boolean");
QK_RECORD(_Type_collision_string, "kolize typů, očekáván string");

}  // namespace qk_expr_
