// The texts of the procedure language: the messages of the header reader,
// the procedure compiler, the interpreter and the instrument's procedure
// reading (records as in qk_err/record.h).
#pragma once

#include "qk_err/record.h"

namespace qk_proc_ {

// The bound is part of each reference's type, so the array it is bound to must have the same size,
// and a text that changes length needs its number changed here too. The size counts the closing
// zero: "Očekávána : ," has 13 characters, which at one byte each gives the 14 of
// _Expected_colon_or_comma.
extern const char (&_Expected_identifier_or_rparen)[25];
extern const char (&_Expected_colon_or_comma)[14];
extern const char (&_Expected_semicolon_or_rparen)[14];
extern const char (&_Expected_declaration)[39];
extern const char (&_Must_return_value)[41];
extern const char (&_Label_not_placed)[23];
extern const char (&_Undefined_label)[21];
extern const char (&_Label_placed_twice)[29];
extern const char (&_Expected_then)[15];
extern const char (&_Expected_elsif_else_end)[25];
extern const char (&_Expected_else_end)[19];
extern const char (&_Expected_do)[13];
extern const char (&_Expected_until)[16];
extern const char (&_Expected_numeric_variable)[40];
extern const char (&_Expected_to)[13];
extern const char (&_Expected_by_do)[16];
extern const char (&_Step_not_constant)[38];
extern const char (&_Case_not_constant)[36];
extern const char (&_Case_duplicated)[27];
extern const char (&_Expected_case_else_end)[24];
extern const char (&_Suspension_only_in_OnActivate)[155];
extern const char (&_Suspension_not_with_result)[81];
extern const char (&_Expected_array)[15];
extern const char (&_Incompatible_types)[20];
extern const char (&_Condition_always_true)[31];
extern const char (&_Condition_always_false)[33];
// The interpreter gives this text in three cases: an operation code above the last known one, an
// instruction pointer past the code block, and an instruction whose operands would run over the
// end of the block.
extern const char (&_Unknown_instruction)[34];
extern const char (&_Expected_end_procedure)[26];
extern const char (&_Procedure_head)[12];
extern const char (&_Event_not_offered_tail)[39];
extern const char (&_Wrong_event_parameters)[39];
extern const char (&_Procedure_redefined_tail)[14];
extern const char (&_Invisible_instrument_expressions)[86];

}  // namespace qk_proc_
