// The messages of the table's procedure language (CP1250).
#pragma once

#include "qk/cp1250.h"

namespace sw_comp::texts {

// Tokens.
inline constexpr const char* kExpectedSemicolon = "Očekáván ;"_cz;
// A message that lists several tokens means that one of them has to come next. ReadColonSemicolon
// accepts either ":" or ";" and leaves the one it found in token for the caller to tell apart.
inline constexpr const char* kExpectedColonSemicolon = "Očekávána : ;"_cz;
// Besides a wrong token, this covers a text that ends right after a data element: ReadDataElement
// then returns false with an empty message and ReadDataElementEquExpressionWOS fills this one in.
inline constexpr const char* kExpectedEqu = "Očekáváno ="_cz;
inline constexpr const char* kExpectedComma = "Očekávána ,"_cz;
inline constexpr const char* kExpectedPoint = "Očekávána ."_cz;
// Raised for a missing name, and also when a token that is no identifier stands where a
// declaration section expects a name or a section word.
inline constexpr const char* kExpectedIdentifier = "Očekáván identifikátor"_cz;
inline constexpr const char* kExpectedString = "Očekáván řetězec"_cz;
inline constexpr const char* kExpectedNumber = "Očekáváno číslo"_cz;
inline constexpr const char* kExpectedColon = "Očekávána :"_cz;
inline constexpr const char* kExpectedLParen = "Očekávána ("_cz;
inline constexpr const char* kExpectedRParen = "Očekávána )"_cz;
inline constexpr const char* kExpectedLBracket = "Očekávána ["_cz;
inline constexpr const char* kExpectedRBracket = "Očekávána ]"_cz;
inline constexpr const char* kExpectedRange = "Očekávána .."_cz;
// The typed readers report this and the next three texts in place of the finer message of
// GetTypeValue, which they drop.
inline constexpr const char* kExpectedReal = "Očekáváno real číslo"_cz;
inline constexpr const char* kExpectedInteger = "Očekáváno integer číslo"_cz;
inline constexpr const char* kExpectedCardinal = "Očekáváno cardinal číslo"_cz;
inline constexpr const char* kExpectedTrueFalse = "Očekáváno true false"_cz;
inline constexpr const char* kUnknownType = "Neznámý typ"_cz;
// Reported when a value or an expression exists but does not convert to the type asked for, for
// example a constant whose conversion gives an error or a cleared value.
inline constexpr const char* kWrongType = "Nesprávný typ"_cz;
// Kept apart from kWrongType: ReadAnyExpression uses it when the engine accepted the expression
// but gives its kind as 0.
inline constexpr const char* kBadType = "Chybný typ"_cz;
// The token is a number but its digits do not fit the form of the type, for example "1.5" where
// GetTypeValue wants an integer type.
inline constexpr const char* kWrongNumber = "Nesprávné číslo"_cz;
// The clash is tested on the name after it is cut to kNameHigh, so two long names that differ only
// past that point count as the same.
inline constexpr const char* kRedefined = "Identifikátor redefinován"_cz;
inline constexpr const char* kExpectedConstValue = "Očekáváno číslo řetězec true false"_cz;
inline constexpr const char* kExpectedOf = "Očekáváno of"_cz;
// Given by DisposeLabelList when a label is dropped with patches still pending. The label's name
// is not part of the text; it goes to a second buffer.
inline constexpr const char* kUndefinedLabelAtEnd = "Nedefinováno návěští"_cz;
inline constexpr const char* kUnknownDataElement = "Neznámý datový element"_cz;
inline constexpr const char* kExpectedCommaRParen = "Očekávána , )"_cz;
inline constexpr const char* kCannotEncode = "Nelze zakódovat signatura procedure"_cz;

// Statements.
inline constexpr const char* kExpectedDo = "Očekáváno do"_cz;
inline constexpr const char* kExpectedEnd = "Očekáváno end"_cz;
inline constexpr const char* kExpectedUntil = "Očekáváno until"_cz;
inline constexpr const char* kUndefinedLabel = "Nedefinované návěští"_cz;
inline constexpr const char* kExpectedCounter = "Očekávána jednoduchá numerická proměnná"_cz;
inline constexpr const char* kExpectedTo = "Očekáváno to"_cz;
inline constexpr const char* kExpectedByDo = "Očekáváno by do"_cz;
inline constexpr const char* kStepNotConstant = "Výraz kroku cyklu není konstantní"_cz;
inline constexpr const char* kExpectedThen = "Očekáváno then"_cz;
inline constexpr const char* kExpectedElsifElseEnd = "Očekáváno elsif else end"_cz;
inline constexpr const char* kExpectedElseEnd = "Očekáváno else end"_cz;
inline constexpr const char* kLabelTwice = "Vícenásobná definice návěští"_cz;
// The limit is spelled out inside the text, so a change of the code size limit has to be made here
// too.
inline constexpr const char* kCodeTooLong = "Program příliš dlouhý (kód překročil 256KB)"_cz;
inline constexpr const char* kExpectedDeclaration = "Očekáváno begin var static const label"_cz;
inline constexpr const char* kInputChannel = "Nelze zapisovat do vstupního kanálu"_cz;
inline constexpr const char* kVarNotInTree =
    "Interní chyba - Proměnná přečtená ReadDataElement nenalezena ve VarTree"_cz;
inline constexpr const char* kArrayNotInTree =
    "Interní chyba - Pole přečtené ReadDataElement nenalezeno ve ArrayTree"_cz;
inline constexpr const char* kNoSuchMethod = "Volání neexistující metody"_cz;
inline constexpr const char* kNotAllowedHere = "Výraz zde není povolen"_cz;

// Programs.
inline constexpr const char* kUnknownKeyword = "Neznámé klíčové slovo"_cz;
inline constexpr const char* kExpectedSemicolonEnd = "Očekáváno ; end"_cz;
inline constexpr const char* kExpectedEndProcedure = "Očekáváno end_procedure"_cz;
inline constexpr const char* kExpectedIdentifierRParen = "Očekáván identifikátor )"_cz;
inline constexpr const char* kExpectedColonComma = "Očekávána : ,"_cz;
inline constexpr const char* kExpectedSemicolonRParen = "Očekáváno ; )"_cz;
// Opens a quote that kRedefinedQuote closes, so a name has to be placed between the two pieces.
inline constexpr const char* kProcedureQuote = "Procedure '"_cz;
inline constexpr const char* kRedefinedQuote = "' redefinován"_cz;

// Calls and runs.
inline constexpr const char* kCallFailed = "Chyba při volání procedury"_cz;
// Ends in a separator and a space, so that a detail can be appended directly; kCallFailed is the
// form that stands alone.
inline constexpr const char* kCallFailedPrefix = "Chyba při volání procedury -- "_cz;
inline constexpr const char* kArgumentFailed = "Chyba při vyčíslení parametru procedury "_cz;
inline constexpr const char* kProcedureWord = "procedure "_cz;
// The spaces at both ends belong to the text: it joins a name before it and an argument number
// after it.
inline constexpr const char* kCannotPass = " nelze předat argument č. "_cz;
inline constexpr const char* kUnknownInstruction = "Interní chyba - Neznámá instrukce"_cz;

}  // namespace sw_comp::texts
