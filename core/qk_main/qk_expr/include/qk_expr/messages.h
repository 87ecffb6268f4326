// The message records of the expression module (namespace qk_expr_).
// Records follow the rules of qk_err/record.h.
#pragma once

#include "qk_err/record.h"

namespace qk_expr_ {

extern const char (&_Unknown_type)[12];
// Answers of the engine's operations that only the compiler supplies.
extern const char (&_Abstract_IdentifyDataElement)[53];
extern const char (&_Internal_RemapMethod)[36];
extern const char (&_Internal_Call)[29];
// Token errors without a message of their own.
extern const char (&_Internal_abstract_ReadChar)[54];
extern const char (&_Internal_ErrorCodeToErrorString)[41];
// Arguments that cannot be passed as the callee declares them.
extern const char (&_Expected_array)[34];
extern const char (&_Constant_cannot_be_passed_as_var)[47];
extern const char (&_Attributes_cannot_be_passed_as_var)[44];
extern const char (&_Expression_cannot_be_passed_as_var)[42];
// The expression parser, tree operations, evaluation and name conflicts.
extern const char (&_Syntax_error_in_expression)[28];
extern const char (&_Call_to_undefined_module)[39];
extern const char (&_Element_used_as_array)[46];
extern const char (&_Element_used_as_scalar)[50];
extern const char (&_Index_not_allowed)[40];
extern const char (&_Cannot_resolve_element_type)[36];
extern const char (&_Channel_in_index)[65];
extern const char (&_Internal_TestExpressionType)[44];
extern const char (&_Internal_InitializeExpression)[64];
extern const char (&_Error_evaluating_expression)[25];
extern const char (&_Wrong_expression_type)[48];
extern const char (&_Pure_virtual_called)[53];
extern const char (&_Real_to_string_failed)[59];
extern const char (&_Wrong_index_type)[54];
extern const char (&_Identifier_function_conflict)[41];
extern const char (&_Identifier_procedure_conflict)[52];
extern const char (&_Identifier_conflict_with_not_dataelement)[69];
extern const char (&_Identifier_const_var_conflict)[44];
extern const char (&_Qualified_identifier_conflicts_with_unqualified)[94];
extern const char (&_Unqualified_identifier_conflicts_with_qualified)[94];

// Prefixes of failed data element accesses.
extern const char (&_Cannot_read_element)[24];
extern const char (&_Cannot_write_element)[23];
extern const char (&_Cannot_mark_element)[24];
// Typed attribute readers of expressions.
extern const char (&_Internal_error_)[17];
extern const char (&_Type_collision_real)[27];
extern const char (&_Type_collision_boolean)[30];
extern const char (&_Type_collision_string)[29];

// Links (by-reference parameters).
extern const char (&_Var_targets_read_only_element)[120];
extern const char (&_Var_type_not_known)[47];

// Reading data element declarations.
extern const char (&_Expected_semicolon_comma_lcurly)[15];
extern const char (&_Abstract_ReadArrayHead)[60];
extern const char (&_Abstract_ReadSelfPositional)[65];
extern const char (&_Expected_opc_scope)[41];
extern const char (&_Importance_ignored)[58];
extern const char (&_Required_ignored)[45];
extern const char (&_Only_first_server_used)[83];
extern const char (&_Servers_ignored_in_local_section)[51];
extern const char (&_Wrong_channel_type)[21];
extern const char (&_Client_access_not_allowed_in_imported_section)[52];

}  // namespace qk_expr_
