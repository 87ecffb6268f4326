// The local data sheet's texts (qk_ild_/ild_.h).
#include "qk_ild_/ild_.h"

namespace qk_ild_ {

namespace {
// Each file keeps its own counter in an unnamed namespace, so this one is separate from the
// sheet's.
int gInitCalls = 0;
}  // namespace

// The records are constants and need no preparation, so there is nothing to do but count.
void Init_() { ++gInitCalls; }

// The sizes declared in the header count one byte per character plus the terminator: 8 + 1 = 9
// here. A changed text needs its declared size changed with it.
QK_RECORD(_AddNewRow, "<přidat>");
QK_RECORD(_ScalarVariables, "Proměnné");
QK_RECORD(_ArrayVariables, "Pole proměnných");
QK_RECORD(_BufferVariables, "Proměnné typu buffer");
// AddElement joins this with "_" and a number, as in nová_1.
QK_RECORD(_NewConst, "nová");
QK_RECORD(_NewVar, "nová");
QK_RECORD(_NewStatic, "nová");
QK_RECORD(_NewDataElement, "nový");
QK_RECORD(_Tab_Constants, "Konstanty");
QK_RECORD(_Tab_Variables, "Proměnné");
QK_RECORD(_Tab_Statics, "Statické proměnné");
QK_RECORD(_Constants, "Konstanty");
QK_RECORD(_Name, "Jméno");
QK_RECORD(_Type, "Typ");
QK_RECORD(_Value, "Hodnota");
QK_RECORD(_Note, "Poznámka");
QK_RECORD(_Length, "Délka");
QK_RECORD(_MinIndex, "Min. index");
QK_RECORD(_MaxIndex, "Max. index");
QK_RECORD(_InvalidIndex, "Neplatný index");
QK_RECORD(_NewDataSection, "nová_sekce");
QK_RECORD(_ConstComment, "Konstanta obsahuje hodnotu, kterou nelze za běhu aplikace měnit. Jméno konstanty musí být jedinečné, nesmí začínat číslicí a nesmí obsahovat mezery.");
QK_RECORD(_VarComment, "Proměnná obsahuje data zadaného typu. Tato data lze za běhu aplikace měnit. Jméno proměnné musí být jedinečné, nesmí začínat číslicí a nesmí obsahovat mezery.");

}  // namespace qk_ild_
