// The catalogue of functions, operators and quick buttons of the
// expression editor (qk_iex/catalogue.h).
#include "qk_iex/catalogue.h"

#include "qk/cp1250.h"

namespace qk_iex {

using namespace qk::literals;

// Holds the constant tables that the expression editor offers to the user and looks rows up in
// them by group and position. Two templates, one counting and one fetching, serve the function and
// operator tables alike, behind thin wrappers that check the group number first. Group 0 stands
// for the whole table, rows count from 1, and a miss gives 0 or null, so a caller can walk from
// row 1 up to the count. Returned pointers lead into the tables themselves and must not be freed.
// Row numbers follow the order of the initialisers.
const TFunctionRecord Functions[kFunctionCount] = {
    {fgMathematic, "abs", "abs( x : real ) : real", "Vrací absolutní hodnotu čísla x."_cz},
    {fgMathematic, "acos", "acos( x : real ) : real", "Vrací arkus kosinus čísla x v radiánech."_cz},
    {fgMathematic, "asin", "asin( x : real ) : real", "Vrací arkus sinus čísla x v radiánech."_cz},
    {fgMathematic, "atan", "atan( x : real ) : real", "Vrací arkus tangens čísla x v radiánech."_cz},
    {fgMathematic, "atan2", "atan2( x, y : real ) : real",
     "Vrací arkus tangens podílu x / y v radiánech s ohledem na kvadrant."_cz},
    {fgBits, "bitand", "bitand( set1, set2 : real ) : real",
     "Vrací bitový součin čísel (množin) set1 a set2."_cz},
    {fgBits, "bitclr", "bitclr( set, x : real ) : real", "Vrací číslo (množinu) set s vynulovaným bitem x."_cz},
    {fgBits, "bitget", "bitget( set, x : real ) : real",
     "Testuje bit x v čísle (množině) set. Je-li nastaven vrací 1, jinak vrací 0."_cz},
    {fgBits, "bitnot", "bitnot( set : real ) : real", "Vrací bitovou negaci čísla (množiny) set."_cz},
    {fgBits, "bitor", "bitor( set1, set2 : real ) : real", "Vrací bitový součet čísel (množin) set1 a set2."_cz},
    {fgBits, "bitset", "bitset( set, x : real ) : real", "Vrací číslo (množinu) set s nastaveným bitem x."_cz},
    {fgBits, "bitshl", "bitshl( set, x : real ) : real", "Vrací číslo (množinu) set posunuté o x bitů doleva."_cz},
    {fgBits, "bitshr", "bitshr( set, x : real ) : real",
     "Vrací číslo (množinu) set posunuté o x bitů doprava."_cz},
    {fgBits, "bitxor", "bitxor( set1, set2 : real ) : real",
     "Vrací bitový exkluzivní součet čísel (množin) set1 a set2."_cz},
    {fgText, "caps", "caps( s : string ) : string", "Vrací řetězec s převedený na velká písmena."_cz},
    {fgMathematic, "ceil", "ceil( x : real ) : real", "Vrací nejmenší celé číslo, které není menší než x."_cz},
    {fgConversion, "char", "char( x : real ) : string", "Vrací řetězec ze znaku s kódem x."_cz},
    {fgText, "concat", "concat( s1, s2 : string ) : string", "Vrací řetězec s1 spojený s řetězcem s2."_cz},
    {fgMathematic, "cos", "cos( x : real ) : real", "Vrací kosinus úhlu x zadaného v radiánech."_cz},
    {fgMathematic, "cosh", "cosh( x : real ) : real", "Vrací hyperbolický kosinus čísla x."_cz},
    {fgText, "delete", "delete( s : string; p, l : real ) : string",
     "Vrací řetězec s, z něhož je od pozice p vypuštěno l znaků."_cz},
    {fgMathematic, "exp", "exp( x : real ) : real", "Vrací e umocněné na x."_cz},
    {fgMathematic, "floor", "floor( x : real ) : real", "Vrací největší celé číslo, které není větší než x."_cz},
    {fgMathematic, "frac", "frac( x : real ) : real", "Vrací desetinnou část čísla x."_cz},
    {fgHelp, "hiindex", "hiindex( a : array ) : longint", "Vrací největší index pole a"_cz},
    {fgText, "insert", "insert( s1, s2 : string, p : real ) : string",
     "Vrací řetězec s1, do něhož je na pozici p vložen řetězec s2."_cz},
    {fgText, "item", "item( s, d : string, n : real ) : string",
     "Vrací n-tý podřetězec z řetězce s oddělený znaky v řetězci d."_cz},
    {fgHelp, "last_error", "last_error() : longcard", "Vrací kód chyby naposledy vyhodnocovaného výrazu"_cz},
    {fgText, "length", "length( s : string ) : real", "Vrací počet znaků řetězce s."_cz},
    {fgMathematic, "ln", "ln( x : real ) : real", "Vrací přirozený logaritmus čísla x."_cz},
    {fgMathematic, "log", "log( x : real ) : real", "Vrací dekadický logaritmus čísla x."_cz},
    {fgHelp, "loindex", "loindex( a : array ) : longint", "Vrací nejmenší index pole a"_cz},
    {fgText, "lows", "lows( s : string ) : string", "Vrací řetězec s převedený na malá písmena."_cz},
    {fgText, "ltrim", "ltrim( s : string ) : string", "Vrací řetězec s bez mezer na jeho začátku."_cz},
    {fgMathematic, "max2", "max2( x, y : real ) : real", "Vrací větší z čísel x a y."_cz},
    {fgMathematic, "min2", "min2( x, y : real ) : real", "Vrací menší z čísel x a y."_cz},
    {fgConversion, "ord", "ord( s : string ) : real", "Vrací kód prvního znaku řetězce s."_cz},
    {fgText, "pos", "pos( s1, s2 : string ) : real",
     "Vrací pozici řetězce s2 v řetězci s1. (Počítáno od 0). Pokud není s2 v s1 obsažen, vrací -1.0."_cz},
    {fgMathematic, "pow", "pow( x, y : real ) : real", "Vrací číslo x umocněné na y."_cz},
    {fgMathematic, "rand", "rand() : real", "Vrací náhodné číslo z intervalu od 0 do 1."_cz},
    {fgText, "replace", "replace( where, with : string; pos : longcard ) : string",
     "Nahradí v řetězci where podřetězec počínaje pozicí pos o délce rovné délce řetězce with řetězcem with"_cz},
    {fgMathematic, "round", "round( x : real ) : real", "Vrací číslo x zaokrouhlené na celé číslo."_cz},
    {fgMathematic, "round2", "round2( x, y : real ) : real", "Vrací zaokrouhlené číslo x na řád y."_cz},
    {fgText, "rtrim", "rtrim( s : string ) : string", "Vrací řetězec s bez mezer na jeho konci."_cz},
    {fgMathematic, "sin", "sin( x : real ) : real", "Vrací sinus úhlu x zadaného v radiánech."_cz},
    {fgMathematic, "sinh", "sinh( x : real ) : real", "Vrací hyperbolický sinus čísla x."_cz},
    {fgMathematic, "sgn", "sgn( x : real ) : real", "Vrací znaménko čísla x: -1, 0 nebo 1."_cz},
    {fgText, "slice", "slice( s : string; p, l : real ) : string",
     "Vrací l znaků řetězce s počínaje pozicí p."_cz},
    {fgMathematic, "sqrt", "sqrt( x : real ) : real", "Vrací druhou odmocninu čísla x."_cz},
    {fgConversion, "str", "str( x, base : real ) : string",
     "Vrací číslo x převedené na řetězec v soustavě o základu base."_cz},
    {fgConversion, "stre", "stre( x, prec : real ) : string",
     "Vrací číslo x převedené na řetězec v semilogaritmickém tvaru s přesností prec."_cz},
    {fgConversion, "strf", "strf( x : real; format : string ) : string",
     "Vrací číslo x převedené na řetězec formátovaný podle masky uvedené v parametru format"_cz},
    {fgText, "subst", "subst( where, what, with : string ) : string",
     "Vrací řetězec where, v němž je každý výskyt řetězce what nahrazen řetězcem with."_cz},
    {fgMathematic, "tan", "tan( x : real ) : real", "Vrací tangens úhlu x zadaného v radiánech."_cz},
    {fgMathematic, "tanh", "tanh( x : real ) : real", "Vrací hyperbolický tangens čísla x."_cz},
    {fgText, "trim", "trim( s : string ) : string", "Vrací řetězec s bez mezer na jeho začátku a konci."_cz},
    {fgMathematic, "trunc", "trunc( x : real ) : real", "Vrací celou část čísla x."_cz},
    {fgConversion, "val", "val( s : string; base : real ) : real",
     "Vrací číslo zapsané v řetězci s v soustavě o základu base."_cz},
};

// Each Text keeps a blank on both sides, unlike the bare texts in Buttons. The sign and the word
// form of a logical operation are separate rows, so both can be picked. Only descriptions with
// accented letters carry the _cz suffix. More initialisers than kOperatorCount would not compile,
// while fewer would leave zero-filled rows at the end that group 0 still counts, so the constant
// has to change together with the table.
const TOperatorRecord Operators[kOperatorCount] = {
    {ogArithmetic, " + ", "Sčítání"_cz},
    {ogArithmetic, " - ", "Odčítání"_cz},
    {ogArithmetic, " * ", "Násobení"_cz},
    {ogArithmetic, " / ", "Dělení"_cz},
    {ogArithmetic, " % ", "Modulo"},
    {ogRelational, " = ", "Rovno"},
    {ogRelational, " < ", "Menší"_cz},
    {ogRelational, " <= ", "Menší nebo rovno"_cz},
    {ogRelational, " >= ", "Větší nebo rovno"_cz},
    {ogRelational, " > ", "Větší"_cz},
    {ogRelational, " <> ", "Různé"_cz},
    {ogLogical, " & ", "Logický součin"_cz},
    {ogLogical, " | ", "Logický součet"_cz},
    {ogLogical, " ^ ", "Exkluzivní součet"_cz},
    {ogLogical, " ~ ", "Negace"},
    {ogLogical, " and ", "Logický součin"_cz},
    {ogLogical, " or ", "Logický součet"_cz},
    {ogLogical, " xor ", "Exkluzivní součet"_cz},
    {ogLogical, " not ", "Negace"},
};

// The command codes run without a gap from 1010 to 1024. The editor window makes one button per
// row, in this order, and turns a code of its quick-button range back into Text through
// ButtonOfCommand, so every code of that range needs a row here.
const TButtonRecord Buttons[kButtonCount] = {
    {"+", 1010}, {"-", 1011},  {"*", 1012},  {"/", 1013},  {"(", 1014}, {")", 1015},  {"[", 1016}, {"]", 1017},
    {"=", 1018}, {"<", 1019}, {"<=", 1020}, {">=", 1021}, {">", 1022}, {"<>", 1023}, {"'", 1024},
};

namespace {

// Takes the table as a reference to an array, so N is deduced and the loop covers all of it; a
// plain pointer would carry no length. In Operators, ogRelational gives 6.
template <class T, DWORD N>
DWORD Rows(const T (&table)[N], DWORD group) {
  DWORD n = 0;
  // Group 0 passes every row without a look at its Group, so a real group needs a nonzero number
  // to be filtered.
  for (const T& r : table)
    if (group == 0 || r.Group == group) ++n;
  return n;
}

// Finds the requested match by counting its own copy of row down, so no filtered list is built and
// the tables stay untouched.
template <class T, DWORD N>
const T* Row(const T (&table)[N], DWORD group, DWORD row) {
  // Rows count from 1. As DWORD is unsigned, a row of 0 would wrap to a huge number at the first
  // match and give null only after a useless full scan.
  if (row == 0) return nullptr;
  // The && stops at a row of another group, so row drops only on a match. With ogRelational and
  // row 2, the five arithmetic rows leave it at 2, "=" brings it to 1, and "<" brings it to 0 and
  // is returned. With group 0, row 7 reaches the same record.
  for (const T& r : table)
    if ((group == 0 || r.Group == group) && --row == 0) return &r;
  // Reached when row exceeds the number of matches, for example row 4 of fgHelp, which has three
  // functions.
  return nullptr;
}

}  // namespace

// The bound is inclusive, so kFunctionGroups is itself a valid group. A larger number reads as an
// empty group, not as an error.
DWORD FunctionRows(DWORD group) { return group <= kFunctionGroups ? Rows(Functions, group) : 0; }
DWORD OperatorRows(DWORD group) { return group <= kOperatorGroups ? Rows(Operators, group) : 0; }
// Applies the same group test as FunctionRows, so count and rows agree: for fgBits, rows 1 to 9
// give bitand to bitxor and row 10 gives null.
const TFunctionRecord* FunctionRow(DWORD group, DWORD row) {
  return group <= kFunctionGroups ? Row(Functions, group, row) : nullptr;
}
// A new operator group needs kOperatorGroups raised, or its rows can be reached through group 0
// alone.
const TOperatorRecord* OperatorRow(DWORD group, DWORD row) {
  return group <= kOperatorGroups ? Row(Operators, group, row) : nullptr;
}

// Compares codes instead of computing an index, so the table may be reordered freely. The first
// match wins, hence codes must be unique; 1020 finds "<=".
const TButtonRecord* ButtonOfCommand(DWORD command) {
  for (const TButtonRecord& b : Buttons)
    if (b.Command == command) return &b;
  return nullptr;
}

}  // namespace qk_iex
